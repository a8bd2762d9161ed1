#include "driver/files.h"

#include <filesystem>
#include <system_error>

namespace league {

bool open_for_reading(const std::string& name, std::ifstream& in) {
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) return false;
  in.open(name, std::ios::in | std::ios::binary);
  return in.is_open();
}

}  // namespace league
