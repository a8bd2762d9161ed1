#include "driver/files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#endif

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
  const std::size_t folder_end = target.find_last_of("/\\");
  const std::size_t file_start =
      folder_end == std::string::npos ? 0 : folder_end + 1;
  return target.substr(0, file_start) + "~" + target.substr(file_start) + "." +
         std::to_string(attempt) + ".tmp";
}

// Opens a new file for writing, failing with errno EEXIST when a file of
// that name exists already: an existing file is never opened.
std::FILE* create_new_file(const std::string& name) {
#ifdef _WIN32
  // The Windows C runtime ignores the "x" of fopen.
  int descriptor = -1;
  if (_wsopen_s(&descriptor, file_path(name).c_str(),
                _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYNO,
                _S_IREAD | _S_IWRITE) != 0) {
    return nullptr;
  }
  std::FILE* file = _fdopen(descriptor, "wb");
  if (file == nullptr) _close(descriptor);
  return file;
#else
  return std::fopen(file_path(name).c_str(), "wbx");
#endif
}

std::FILE* create_temporary(const std::string& target, const NameInUse& in_use,
                            std::string& name) {
  for (int attempt = 1; attempt <= kTemporaryNameAttempts; ++attempt) {
    name = temporary_name(target, attempt);
    if (in_use(name)) continue;
    errno = 0;
    if (std::FILE* file = create_new_file(name)) return file;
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
    fs::rename(file_path(from), file_path(to), error);
    if (!error) return true;
    if (attempt == kReplaceAttempts) return false;
    std::this_thread::sleep_for(kReplaceRetryPause);
  }
}

}  // namespace

fs::path file_path(const std::string& name) {
#ifdef _WIN32
  if (name.empty()) return {};
  const int size = static_cast<int>(name.size());
  const int wide_size =
      MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), size, wide.data(), wide_size);
  return fs::path(wide);
#else
  return fs::path(name);
#endif
}

bool open_for_reading(const std::string& name, std::ifstream& in) {
  in.open(file_path(name), std::ios::in | std::ios::binary);
  return in.is_open();
}

bool replace_file(const std::string& target, std::string_view bytes,
                  const NameInUse& in_use) {
  std::string temporary;
  std::FILE* file = create_temporary(target, in_use, temporary);
  if (file == nullptr) return false;
  if (write_all(file, bytes) && move_over(temporary, target)) return true;
  std::error_code ignored;
  fs::remove(file_path(temporary), ignored);
  return false;
}

}  // namespace league
