#include "driver/files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

namespace league {

namespace fs = std::filesystem;

namespace {

// How many names a temporary file tries before the write counts as failed.
constexpr int kTemporaryNameAttempts = 100;

#ifdef _WIN32
// A virus scanner or an indexer often holds a file that was just written
// open for a moment, and a replace fails while it does.
constexpr int kReplaceAttempts = 10;
#else
constexpr int kReplaceAttempts = 1;
#endif
constexpr auto kReplaceRetryPause = std::chrono::milliseconds(10);

// "~INFO_lions.1.tmp" beside "INFO_lions". No report begins with "~".
std::string temporary_name(const std::string& target, int attempt) {
  const fs::path path(target);
  fs::path temporary = path.parent_path();
  temporary /= "~" + path.filename().string() + "." +
               std::to_string(attempt) + ".tmp";
  return temporary.string();
}

// Creates a new file under a free temporary name; never opens an existing
// one.
std::FILE* create_temporary(const std::string& target, const NameInUse& in_use,
                            std::string& name) {
  for (int attempt = 1; attempt <= kTemporaryNameAttempts; ++attempt) {
    name = temporary_name(target, attempt);
    if (in_use(name)) continue;
    errno = 0;
    if (std::FILE* file = std::fopen(name.c_str(), "wbx")) return file;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

bool write_all(std::FILE* file, std::string_view bytes) {
  // Unbuffered: the whole report goes to the system in one write.
  std::setvbuf(file, nullptr, _IONBF, 0);
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

bool move_over(const std::string& from, const std::string& to) {
  for (int attempt = 1;; ++attempt) {
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) return true;
    if (attempt == kReplaceAttempts) return false;
    std::this_thread::sleep_for(kReplaceRetryPause);
  }
}

}  // namespace

bool open_for_reading(const std::string& name, std::ifstream& in) {
  std::error_code error;
  if (fs::is_directory(name, error)) return false;
  in.open(name, std::ios::in | std::ios::binary);
  return in.is_open();
}

bool replace_file(const std::string& target, std::string_view bytes,
                  const NameInUse& in_use) {
  std::string temporary;
  std::FILE* file = create_temporary(target, in_use, temporary);
  if (file == nullptr) return false;
  if (write_all(file, bytes) && move_over(temporary, target)) return true;
  std::error_code ignored;
  fs::remove(temporary, ignored);
  return false;
}

}  // namespace league
