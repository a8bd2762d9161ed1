// A fault shim for end-to-end tests, loaded with LD_PRELOAD: it makes
// chosen C library calls fail the way a hostile system makes them fail.
//   LEAGUE_FAIL_THREADS=N  pthread_create succeeds N times, then EAGAIN
//   LEAGUE_FAIL_FSYNC=1    fsync fails with EIO (the folder sync; the
//                          files themselves are flushed with fdatasync);
//                          =EINVAL, with EINVAL, as where a file system
//                          cannot sync a folder
//   LEAGUE_FAIL_FLOCK=1    flock, and fcntl's locks, fail with ENOLCK, as
//                          on a network file system without locks
//   LEAGUE_FAIL_FDATASYNC=1  fdatasync (each report's flush) fails with EIO
//   LEAGUE_SLOW_FDATASYNC_MS=N  each fdatasync takes N ms longer
//   LEAGUE_FAIL_READ=NAME  reads of the file NAME (a last component) fail
//                          half-way: the first gives a few bytes, the
//                          next fails with EIO
//   LEAGUE_EMFILE_ONCE=NAME  the first open of the file NAME (a last
//                          component) fails with EMFILE
//   LEAGUE_BUSY_WHILE=FILE opens of ~league.lock fail with EBUSY, and
//                          links to that name with EEXIST, while FILE
//                          exists, as on a share a Windows run holds
//   LEAGUE_HIDE_FILE_LIMIT=1  getrlimit tells of no limit of open files,
//                          so that the real one is met unannounced
//   LEAGUE_FAIL_MALLOC=N   the Nth malloc, counted from the first open(),
//                          fails with ENOMEM (once: the rest succeed)
//   LEAGUE_MALLOC_COUNT=FILE  writes how many mallocs were counted so, at
//                          the end of the process
//   LEAGUE_ENOSPC_FDATASYNC_ONCE=1  the first fdatasync fails with ENOSPC
//   LEAGUE_ENOSPC_CLOSE_ONCE=1  the first close of a temporary file
//                          ("~league-...") fails with ENOSPC, as NFS
//                          reports a full disk
//   LEAGUE_EMFILE_FOLDER_ONCE=1  the first open of a folder after a rename
//                          fails with EMFILE
//   LEAGUE_LOCK_LOG=FILE   appends "made MODE GROUP" (the mode in octal)
//                          whenever an open or a link gives a file the name
//                          ~league.lock, as the name shows it at once
//   LEAGUE_FAIL_LISTING=open  listing the working folder (opendir of ".")
//                          fails with EACCES; =read, the listing opens
//                          and its first readdir fails with EIO; =status,
//                          the status of the listing's folder (fstat of
//                          its descriptor) fails with EIO
//   LEAGUE_CALL_LOG=FILE   appends "flushed NAME" when an fdatasync returns,
//                          "renamed NAME" when a rename begins (NAME: the
//                          file's last component) and "synced FOLDER" when
//                          an fsync returns
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

namespace {

template <typename Function>
Function next_definition(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool chosen(const char* variable) { return std::getenv(variable) != nullptr; }

std::atomic<long> threads_started{0};

// Mallocs are counted from the first open(): what the C and C++ runtimes
// allocate before main() is no part of the tool.
std::atomic<bool> counting_mallocs{false};
std::atomic<long> mallocs_counted{0};
std::atomic<bool> renamed_once{false};

// Read once, before any malloc is failed: getenv allocates nothing, but a
// failed malloc inside the shim's own work would be counted.
long malloc_to_fail() {
  static const long chosen_malloc = [] {
    const char* number = std::getenv("LEAGUE_FAIL_MALLOC");
    return number == nullptr ? 0L : std::atol(number);
  }();
  return chosen_malloc;
}

bool once(std::atomic<bool>& done) { return !done.exchange(true); }

// The file that a descriptor stands for, as the kernel names it.
std::string path_of(int descriptor) {
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length))
                    : std::string();
}

std::string last_component(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One line, appended whole (O_APPEND), so that lines from several threads
// never mix.
void log_call(const char* what, const std::string& name) {
  const char* log = std::getenv("LEAGUE_CALL_LOG");
  if (log == nullptr) return;
  const int saved_errno = errno;
  const std::string line = std::string(what) + " " + name + "\n";
  const int out = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (out >= 0) {
    if (::write(out, line.data(), line.size()) < 0) {
      // Nothing to be done: the test then finds the line missing.
    }
    ::close(out);
  }
  errno = saved_errno;
}

bool names_the_lock_file(const char* path) {
  const char* const slash = std::strrchr(path, '/');
  return std::strcmp(slash == nullptr ? path : slash + 1, "~league.lock") == 0;
}

// The mode and group that a file just given the lock's name shows. No
// allocation: opens are made under the malloc sweep too.
void log_lock_file_made(const char* path) {
  const char* log = std::getenv("LEAGUE_LOCK_LOG");
  if (log == nullptr || !names_the_lock_file(path)) return;
  const int saved_errno = errno;
  struct stat made {};
  if (::lstat(path, &made) == 0) {
    char line[64];
    const int length =
        std::snprintf(line, sizeof line, "made %04o %u\n",
                      static_cast<unsigned>(made.st_mode & 07777),
                      static_cast<unsigned>(made.st_gid));
    const int out =
        ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out >= 0 && length > 0) {
      if (::write(out, line, static_cast<size_t>(length)) < 0) {
        // The test then finds the line missing.
      }
    }
    if (out >= 0) ::close(out);
  }
  errno = saved_errno;
}

void write_malloc_count() {
  const char* file = std::getenv("LEAGUE_MALLOC_COUNT");
  if (file == nullptr) return;
  counting_mallocs.store(false);
  const std::string count = std::to_string(mallocs_counted.load()) + "\n";
  const int out = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return;
  if (::write(out, count.data(), count.size()) < 0) {
    // The test then finds no count.
  }
  ::close(out);
}

}  // namespace

// The definitions take the C library's own declarations, whose parameter
// names are reserved ones.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" {

// glibc's own malloc, by its reserved name.
void* __libc_malloc(size_t size);  // NOLINT(bugprone-reserved-identifier)

void* malloc(size_t size) {
  if (counting_mallocs.load(std::memory_order_relaxed)) {
    const long number = mallocs_counted.fetch_add(1) + 1;
    if (number == malloc_to_fail()) {
      errno = ENOMEM;
      return nullptr;
    }
  }
  return __libc_malloc(size);  // NOLINT(bugprone-reserved-identifier)
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                   void* (*start)(void*), void* argument) {
  using Create =
      int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create create = next_definition<Create>("pthread_create");
  if (const char* most = std::getenv("LEAGUE_FAIL_THREADS")) {
    if (threads_started.fetch_add(1) >= std::atol(most)) return EAGAIN;
  }
  return create(thread, attributes, start, argument);
}

int fsync(int descriptor) {
  using Sync = int (*)(int);
  static const Sync sync = next_definition<Sync>("fsync");
  if (const char* failure = std::getenv("LEAGUE_FAIL_FSYNC")) {
    errno = std::strcmp(failure, "EINVAL") == 0 ? EINVAL : EIO;
    return -1;
  }
  const int result = sync(descriptor);
  if (chosen("LEAGUE_CALL_LOG")) log_call("synced", path_of(descriptor));
  return result;
}

int fdatasync(int descriptor) {
  using Sync = int (*)(int);
  static const Sync sync = next_definition<Sync>("fdatasync");
  if (const char* slower = std::getenv("LEAGUE_SLOW_FDATASYNC_MS")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(slower)));
  }
  if (chosen("LEAGUE_FAIL_FDATASYNC")) {
    errno = EIO;
    return -1;
  }
  static std::atomic<bool> enospc_given{false};
  if (chosen("LEAGUE_ENOSPC_FDATASYNC_ONCE") && once(enospc_given)) {
    errno = ENOSPC;
    return -1;
  }
  const int result = sync(descriptor);
  if (chosen("LEAGUE_CALL_LOG")) {
    log_call("flushed", last_component(path_of(descriptor)));
  }
  return result;
}

int open(const char* path, int flags, ...) {
  using Open = int (*)(const char*, int, ...);
  static const Open open_next = next_definition<Open>("open");
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  static std::atomic<bool> started{false};
  if (once(started)) {
    counting_mallocs.store(true);
    std::atexit(write_malloc_count);
  }
  // No allocation here: a malloc that the sweep fails would throw out of
  // the C library's open.
  const char* const slash = std::strrchr(path, '/');
  const std::string_view name = slash == nullptr ? path : slash + 1;
  if (const char* only = std::getenv("LEAGUE_EMFILE_ONCE")) {
    static std::atomic<bool> failed{false};
    if (name == only && once(failed)) {
      errno = EMFILE;
      return -1;
    }
  }
  static std::atomic<bool> folder_failed{false};
  if ((flags & O_DIRECTORY) != 0 && chosen("LEAGUE_EMFILE_FOLDER_ONCE") &&
      renamed_once.load() && once(folder_failed)) {
    errno = EMFILE;
    return -1;
  }
  if (const char* marker = std::getenv("LEAGUE_BUSY_WHILE")) {
    if (name == "~league.lock" && ::access(marker, F_OK) == 0) {
      errno = EBUSY;
      return -1;
    }
  }
  const int descriptor = open_next(path, flags, mode);
  if (descriptor >= 0 && (flags & O_CREAT) != 0) log_lock_file_made(path);
  return descriptor;
}

int link(const char* existing, const char* made) {
  using Link = int (*)(const char*, const char*);
  static const Link link_next = next_definition<Link>("link");
  if (const char* marker = std::getenv("LEAGUE_BUSY_WHILE")) {
    if (names_the_lock_file(made) && ::access(marker, F_OK) == 0) {
      errno = EEXIST;
      return -1;
    }
  }
  const int result = link_next(existing, made);
  if (result == 0) log_lock_file_made(made);
  return result;
}

int getrlimit(int resource, struct rlimit* limit) {
  using Get = int (*)(int, struct rlimit*);
  static const Get get = next_definition<Get>("getrlimit");
  const int result = get(resource, limit);
  if (result == 0 && resource == RLIMIT_NOFILE &&
      chosen("LEAGUE_HIDE_FILE_LIMIT")) {
    limit->rlim_cur = RLIM_INFINITY;
    limit->rlim_max = RLIM_INFINITY;
  }
  return result;
}

ssize_t read(int descriptor, void* into, size_t count) {
  using Read = ssize_t (*)(int, void*, size_t);
  static const Read read_next = next_definition<Read>("read");
  static std::atomic<int> reads_of_failing{0};
  const char* failing = std::getenv("LEAGUE_FAIL_READ");
  if (failing != nullptr && last_component(path_of(descriptor)) == failing) {
    constexpr size_t kFirstBytes = 8;
    if (reads_of_failing.fetch_add(1) > 0) {
      errno = EIO;
      return -1;
    }
    count = count < kFirstBytes ? count : kFirstBytes;
  }
  return read_next(descriptor, into, count);
}

// The working folder's listing, while LEAGUE_FAIL_LISTING makes its reads
// or its status fail.
std::atomic<DIR*> failing_listing{nullptr};

DIR* opendir(const char* name) {
  using Opendir = DIR* (*)(const char*);
  static const Opendir opendir_next = next_definition<Opendir>("opendir");
  const char* failing = std::getenv("LEAGUE_FAIL_LISTING");
  if (failing == nullptr || std::strcmp(name, ".") != 0) {
    return opendir_next(name);
  }
  if (std::strcmp(failing, "open") == 0) {
    errno = EACCES;
    return nullptr;
  }
  DIR* const listing = opendir_next(name);
  failing_listing.store(listing);
  return listing;
}

struct dirent* readdir(DIR* listing) {
  using Readdir = struct dirent* (*)(DIR*);
  static const Readdir readdir_next = next_definition<Readdir>("readdir");
  const char* failing = std::getenv("LEAGUE_FAIL_LISTING");
  if (listing == failing_listing.load() && failing != nullptr &&
      std::strcmp(failing, "read") == 0) {
    errno = EIO;
    return nullptr;
  }
  return readdir_next(listing);
}

int fstat(int descriptor, struct stat* status) {
  using Fstat = int (*)(int, struct stat*);
  static const Fstat fstat_next = next_definition<Fstat>("fstat");
  const char* failing = std::getenv("LEAGUE_FAIL_LISTING");
  DIR* const listing = failing_listing.load();
  if (listing != nullptr && failing != nullptr &&
      std::strcmp(failing, "status") == 0 && descriptor == dirfd(listing)) {
    errno = EIO;
    return -1;
  }
  return fstat_next(descriptor, status);
}

int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static const Rename move = next_definition<Rename>("rename");
  if (chosen("LEAGUE_CALL_LOG")) log_call("renamed", last_component(from));
  renamed_once.store(true);
  return move(from, to);
}

int close(int descriptor) {
  using Close = int (*)(int);
  static const Close close_next = next_definition<Close>("close");
  static std::atomic<bool> enospc_given{false};
  const bool fail =
      chosen("LEAGUE_ENOSPC_CLOSE_ONCE") &&
      last_component(path_of(descriptor)).rfind("~league-", 0) == 0 &&
      once(enospc_given);
  const int result = close_next(descriptor);
  if (!fail) return result;
  errno = ENOSPC;
  return -1;
}

int flock(int descriptor, int operation) {
  using Lock = int (*)(int, int);
  static const Lock lock = next_definition<Lock>("flock");
  if (chosen("LEAGUE_FAIL_FLOCK")) {
    errno = ENOLCK;
    return -1;
  }
  return lock(descriptor, operation);
}

// fcntl's locks, for a shim that means no locks at all: the other commands
// pass on, their argument (an int or a pointer) as the C library takes it.
int fcntl(int descriptor, int command, ...) {
  using Control = int (*)(int, int, ...);
  static const Control control = next_definition<Control>("fcntl");
  va_list arguments;
  va_start(arguments, command);
  void* const argument = va_arg(arguments, void*);
  va_end(arguments);
  const bool locks = command == F_SETLK || command == F_SETLKW ||
                     command == F_OFD_SETLK || command == F_OFD_SETLKW;
  if (locks && chosen("LEAGUE_FAIL_FLOCK")) {
    errno = ENOLCK;
    return -1;
  }
  return control(descriptor, command, argument);
}

}  // extern "C"
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
