// The file system on POSIX systems.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

#include "driver/files.h"

namespace league {

namespace fs = std::filesystem;

namespace {

int descriptor_of(std::intptr_t handle) { return static_cast<int>(handle); }

// Errors that mean there is no file of that name to read.
bool means_missing(int error) {
  return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG ||
         error == ENXIO || error == EISDIR;
}

int open_retrying(const char* name, int flags, mode_t mode = 0) {
  int descriptor;
  do {
    descriptor = ::open(name, flags, mode);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

bool write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The temporary file that an interruption removes: its name is copied here
// beforehand, since a signal handler may not allocate.
char pending_temporary[4096];
volatile std::sig_atomic_t pending_armed = 0;

extern "C" void on_interruption(int) {
  detail::remove_pending_temporary();
  _exit(1);
}

}  // namespace

fs::path file_path(const std::string& name) { return fs::path(name); }

OpenResult InputFile::open_regular(const std::string& name,
                                   std::intptr_t& handle) {
  const int descriptor =
      open_retrying(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    return means_missing(errno) ? OpenResult::kMissing
                                : OpenResult::kUnreadable;
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    ::close(descriptor);
    return OpenResult::kUnreadable;
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return OpenResult::kMissing;
  }
  handle = descriptor;
  return OpenResult::kOpened;
}

std::int64_t InputFile::read_some(std::intptr_t handle, char* into,
                                  std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(descriptor_of(handle), into, count);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

void InputFile::close() {
  if (handle_ != kClosed) ::close(descriptor_of(handle_));
  handle_ = kClosed;
}

bool FileReplacer::replace_resolved(const fs::path& target,
                                    std::string_view bytes) {
  struct stat old {};
  const bool had_old = ::lstat(target.c_str(), &old) == 0;
  if (!had_old && errno != ENOENT) return false;
  // A write-protected report stays as it is, for root too.
  if (had_old && (S_ISDIR(old.st_mode) || (old.st_mode & S_IWUSR) == 0)) {
    return false;
  }
  fs::path temporary;
  int descriptor = -1;
  // Names are tried until one is free; a taken name alone never fails.
  for (int attempt = 0; attempt < 1'000'000 && descriptor < 0; ++attempt) {
    temporary = next_temporary(target.parent_path());
    // Armed first, so that no moment passes with the file on the disk and
    // unknown to the handler. A name of ours that is taken is no league
    // file: a killed run's leftover, which may go.
    detail::remove_on_interruption(temporary);
    descriptor = open_retrying(temporary.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int error = errno;
    if (descriptor >= 0) break;
    detail::remove_on_interruption({});
    if (error != EEXIST) return false;
  }
  if (descriptor < 0) return false;
  const bool mode_kept =
      !had_old || ::fchmod(descriptor, old.st_mode & 0777) == 0;
  const bool flushed =
      mode_kept && write_all(descriptor, bytes) && ::fdatasync(descriptor) == 0;
  const bool closed = ::close(descriptor) == 0;
  const bool replaced =
      flushed && closed && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!replaced) ::unlink(temporary.c_str());
  detail::remove_on_interruption({});
  return replaced;
}

void FileReplacer::sync_folders() {
  for (const fs::path& folder : folders_to_sync_) {
    const int descriptor = open_retrying(folder.empty() ? "." : folder.c_str(),
                                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) continue;
    ::fsync(descriptor);
    ::close(descriptor);
  }
  folders_to_sync_.clear();
}

void remove_leftover_temporaries(const NameInUse& in_use) {
  std::error_code error;
  for (fs::directory_iterator entry(".", error);
       !error && entry != fs::directory_iterator(); entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!is_temporary_name(name) || in_use(name)) continue;
    std::error_code ignored;
    if (entry->is_regular_file(ignored)) fs::remove(entry->path(), ignored);
  }
}

RunLock::RunLock() {
  const int descriptor = open_retrying(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
  }
  handle_ = descriptor;
}

RunLock::~RunLock() {
  if (handle_ >= 0) ::close(descriptor_of(handle_));
}

void install_interruption_handling() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction stop {};
  stop.sa_handler = on_interruption;
  sigfillset(&stop.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    ::sigaction(signal, &stop, nullptr);
  }
}

namespace detail {

void remove_on_interruption(const fs::path& temporary) {
  pending_armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::string& name = temporary.native();
  // A name too long for the buffer is left to the next run's clean-up.
  if (name.empty() || name.size() >= sizeof pending_temporary) return;
  std::memcpy(pending_temporary, name.c_str(), name.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  pending_armed = 1;
}

void remove_pending_temporary() {
  if (pending_armed == 0) return;
  pending_armed = 0;
  ::unlink(pending_temporary);
}

}  // namespace detail

}  // namespace league
