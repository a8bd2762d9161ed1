// The file system on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "files/files.h"
#include "files/league_files.h"

namespace league {

namespace fs = std::filesystem;

namespace {

int descriptor_of(std::intptr_t handle) { return static_cast<int>(handle); }

// Errors that mean there is no file of that name to read.
bool means_missing(int error) {
  return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG ||
         error == ENXIO || error == EISDIR;
}

bool means_no_descriptor(int error) {
  return error == EMFILE || error == ENFILE;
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

// The temporary files that an interruption removes: their names are copied
// here beforehand, since a signal handler may not allocate. A name is
// nearly always short; the long table's pages are touched only by long
// names, so that the slots cost little memory.
constexpr std::size_t kShortNameMax = 64;
constexpr std::size_t kLongNameMax = 1024;
char short_temporary[detail::kInterruptionSlots][kShortNameMax];
char long_temporary[detail::kInterruptionSlots][kLongNameMax];

// What a slot holds: nothing, or a name in one of the two tables.
enum Pending : int { kNothing, kShortName, kLongName };
std::atomic<int> pending[detail::kInterruptionSlots];
static_assert(std::atomic<int>::is_always_lock_free,
              "a signal handler reads the slots");

std::atomic<std::uint64_t> file_flushes{0};
std::atomic<std::uint64_t> folder_flushes{0};

// `result`, the result of a flush, counted in `flushes`.
bool counted(std::atomic<std::uint64_t>& flushes, bool result) {
  flushes.fetch_add(1, std::memory_order_relaxed);
  return result;
}

// The descriptor of the lock file this process holds, -1 when none: an
// interruption removes the file as the end of the run would. Whether it
// is a lock file made exclusively, which holds its owner's name.
std::atomic<int> held_lock_file{-1};
std::atomic<bool> held_lock_file_is_exclusive{false};

constexpr char kLockFile[] = "~league.lock";

// Whether `descriptor` is still the file of the lock file's name: the run
// before may have removed it after we opened it and before we locked it.
// Safe in a signal handler.
bool still_named(int descriptor) {
  struct stat held {};
  struct stat named {};
  return ::fstat(descriptor, &held) == 0 && ::lstat(kLockFile, &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Removes the lock file that `descriptor` holds, while it still holds it,
// so that a run waiting on it finds it gone and makes its own. A locked
// lock file is always empty: a file of that name with something in it is
// no lock file, and stays; one made exclusively is this run's own, its
// owner written in it. Safe in a signal handler.
void remove_lock_file(int descriptor, bool exclusive) {
  struct stat held {};
  if (::fstat(descriptor, &held) == 0 && (exclusive || held.st_size == 0) &&
      still_named(descriptor)) {
    ::unlink(kLockFile);
  }
}

extern "C" void on_interruption(int) {
  detail::remove_pending_temporaries();
  const int lock = held_lock_file.load();
  if (lock >= 0) remove_lock_file(lock, held_lock_file_is_exclusive.load());
  _exit(1);
}

// Whether the process acts as root. Its user is asked once: the tools
// never change it.
bool runs_as_root() {
  static const bool root = ::geteuid() == 0;
  return detail::file_shortcuts() ? root : ::geteuid() == 0;
}

}  // namespace

fs::path file_path(const std::string& name) { return fs::path(name); }

std::uint64_t process_id() { return static_cast<std::uint64_t>(::getpid()); }

OpenResult DiskFiles::open_regular(const fs::path& path, FileHandle& handle,
                                   std::uint64_t& size) {
  OpenedStatus ignored;
  return open_regular(path, handle, size, ignored);
}

OpenResult DiskFiles::open_regular(const fs::path& path, FileHandle& handle,
                                   std::uint64_t& size, OpenedStatus& told) {
  told = {};
  const int descriptor =
      open_retrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    if (means_no_descriptor(errno)) return OpenResult::kNoDescriptor;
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
  size = static_cast<std::uint64_t>(status.st_size);
  told = {true, static_cast<std::uint32_t>(status.st_mode & 07777),
          static_cast<std::uint32_t>(status.st_uid),
          static_cast<std::uint32_t>(status.st_gid)};
  return OpenResult::kOpened;
}

std::int64_t DiskFiles::read_some(FileHandle handle, char* into,
                                  std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(descriptor_of(handle), into, count);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

bool DiskFiles::may_replace(const fs::path& target, bool& had_old,
                            KeptFromOld& kept) {
  struct stat old {};
  had_old = ::lstat(target.c_str(), &old) == 0;
  if (!had_old) return errno == ENOENT;
  // A link that is itself replaced keeps nothing: the new file is a file
  // of its own.
  if (S_ISLNK(old.st_mode)) {
    had_old = false;
    return true;
  }
  kept.mode = old.st_mode & 0777;
  kept.owner = static_cast<std::uint32_t>(old.st_uid);
  kept.group = static_cast<std::uint32_t>(old.st_gid);
  // A write-protected report stays as it is, for root too.
  return !S_ISDIR(old.st_mode) && (old.st_mode & S_IWUSR) != 0;
}

Created DiskFiles::create_new(const fs::path& path, bool had_old,
                              const KeptFromOld& kept, FileHandle& handle) {
  const int descriptor = open_retrying(
      path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    return errno == EEXIST ? Created::kNameTaken : Created::kFailed;
  }
  if (!had_old) {
    handle = descriptor;
    return Created::kCreated;
  }
  // What the file got: the same for every file made in its folder, where
  // the umask, the user and the folder's group do not change meanwhile.
  NewFileStatus made;
  if (kept.made_here != nullptr && kept.made_here->known) {
    made = *kept.made_here;
  } else if (struct stat status{}; ::fstat(descriptor, &status) == 0) {
    made = {true, static_cast<std::uint32_t>(status.st_mode & 0777),
            static_cast<std::uint32_t>(status.st_uid),
            static_cast<std::uint32_t>(status.st_gid)};
    if (kept.made_here != nullptr) *kept.made_here = made;
  }
  // A run as root gives the new file the old one's owner and group; any
  // other user may give it only its own, and leaves them.
  if (runs_as_root() &&
      (!made.known || made.owner != kept.owner || made.group != kept.group)) {
    (void)::fchown(descriptor, static_cast<uid_t>(kept.owner),
                   static_cast<gid_t>(kept.group));
  }
  if ((!made.known || made.mode != kept.mode) &&
      ::fchmod(descriptor, static_cast<mode_t>(kept.mode)) != 0) {
    ::close(descriptor);
    ::unlink(path.c_str());
    return Created::kFailed;
  }
  handle = descriptor;
  return Created::kCreated;
}

bool DiskFiles::write_bytes(FileHandle handle, std::string_view bytes) {
  return write_all(descriptor_of(handle), bytes);
}

bool DiskFiles::flush(FileHandle handle) {
  return counted(file_flushes, ::fdatasync(descriptor_of(handle)) == 0);
}

FileFailure DiskFiles::last_failure() {
  const int error = errno;
  if (error == ENOSPC || error == EDQUOT) return FileFailure::kNoRoom;
  if (means_no_descriptor(error)) return FileFailure::kNoDescriptor;
  return FileFailure::kOther;
}

bool DiskFiles::close_file(FileHandle handle) {
  return ::close(descriptor_of(handle)) == 0;
}

bool DiskFiles::move_over(const fs::path& from, const fs::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

Exchanged DiskFiles::exchange(const fs::path& a, const fs::path& b) {
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) ==
      0) {
    return Exchanged::kExchanged;
  }
  // No such call in the kernel, none in this file system (a share), or
  // two disks: nothing was changed.
  if (errno == ENOSYS || errno == EINVAL || errno == EXDEV ||
      errno == EOPNOTSUPP) {
    return Exchanged::kUnsupported;
  }
  return Exchanged::kFailed;
}

void DiskFiles::remove_file(const fs::path& path) { ::unlink(path.c_str()); }

bool DiskFiles::make_folder(const fs::path& path) {
  return ::mkdir(path.c_str(), 0777) == 0;
}

bool DiskFiles::remove_folder(const fs::path& path) {
  return ::rmdir(path.c_str()) == 0;
}

bool DiskFiles::rename_folder(const fs::path& from, const fs::path& to) {
  // The new name is one of a run's own: nothing else has it.
  return ::rename(from.c_str(), to.c_str()) == 0;
}

KeepResult DiskFiles::hard_link(const fs::path& existing, const fs::path& link,
                                bool& supported) {
  supported = true;
  if (::link(existing.c_str(), link.c_str()) == 0) return KeepResult::kKept;
  switch (errno) {
    case EEXIST:
      return KeepResult::kNameTaken;
    // Another disk; FAT and exFAT (EPERM), shares and other file systems
    // without links; a file with as many links as it may have.
    case EXDEV:
    case EPERM:
    case EOPNOTSUPP:
    case EMLINK:
      supported = false;
      return KeepResult::kFailed;
    default:
      return KeepResult::kFailed;
  }
}

bool DiskFiles::sync_folder(const fs::path& folder) {
  const char* const name = folder.empty() ? "." : folder.c_str();
  const int descriptor =
      open_retrying(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0 && errno == EACCES) {
    // A folder that may be written but not read cannot be opened to be
    // synced: everything is, which takes the renames with it (Linux waits
    // until it is on the disk).
    ::sync();
    return true;
  }
  if (descriptor < 0) return false;
  const bool synced =
      counted(folder_flushes, ::fsync(descriptor) == 0) || errno == EINVAL;
  ::close(descriptor);
  return synced;
}

bool folder_takes_new_files(const fs::path& folder) {
  const char* const path = folder.empty() ? "." : folder.c_str();
  if (::access(path, W_OK | X_OK) == 0) return true;
  return errno != EACCES && errno != EROFS && errno != EPERM;
}

std::size_t most_open_files() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 ||
      limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > std::numeric_limits<std::size_t>::max()) {
    return std::numeric_limits<std::size_t>::max();
  }
  return static_cast<std::size_t>(limit.rlim_cur);
}

std::vector<fs::path> DiskFiles::folder_entries(const fs::path& folder) {
  std::vector<fs::path> entries;
  DIR* const listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return entries;
  try {
    while (const dirent* entry = ::readdir(listing)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      entries.push_back(folder / name);
    }
  } catch (...) {
    ::closedir(listing);
    throw;
  }
  ::closedir(listing);
  return entries;
}

bool list_folder_identities(const fs::path& folder, FolderListing& listing) {
  DIR* const opened = ::opendir(folder.empty() ? "." : folder.c_str());
  if (opened == nullptr) return false;
  // Closed however the listing ends, a failed allocation included.
  const std::unique_ptr<DIR, int (*)(DIR*)> listed(opened, ::closedir);
  struct stat status {};
  if (::fstat(::dirfd(opened), &status) != 0) return false;
  listing = {};
  listing.folder = {static_cast<std::uint64_t>(status.st_dev),
                    static_cast<std::uint64_t>(status.st_ino)};
  errno = 0;
  while (const dirent* entry = ::readdir(opened)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // A file system that does not tell the kind (DT_UNKNOWN) lists
    // others only, each of which is then looked at.
    listing.add(
        name, entry->d_type == DT_REG,
        {listing.folder.device, static_cast<std::uint64_t>(entry->d_ino)});
  }
  // A listing cut short by an error tells nothing of the names it missed.
  if (errno != 0) return false;
  listing.sort();
  return true;
}

bool identify_file(const fs::path& path, FileIdentity& identity) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  identity.device = static_cast<std::uint64_t>(status.st_dev);
  identity.file = static_cast<std::uint64_t>(status.st_ino);
  return true;
}

std::string comparable_path(const fs::path& path) {
  return path.generic_string();
}

std::string comparable_name(const fs::path& name, bool ignoring_case) {
  return ignoring_case ? ascii_lowercase(name.native()) : name.native();
}

bool names_ignore_case_by_default() { return false; }

namespace {

// What the league folder grants its group, given to a new file or folder
// of mode `mode`: a file takes read and write (write needs read to be of
// use), a folder read, write and search, and the set-group-id bit that
// makes what is made in it the group's too.
mode_t shared_mode(mode_t mode, mode_t league_folder, bool is_folder) {
  mode_t granted = 0;
  if ((league_folder & S_IRGRP) != 0) granted |= S_IRGRP;
  if ((league_folder & S_IWGRP) != 0) granted |= S_IRGRP | S_IWGRP;
  if (is_folder) {
    if ((league_folder & (S_IXGRP | S_IWGRP)) != 0) granted |= S_IXGRP;
    granted |= league_folder & S_ISGID;
  }
  return (mode & 07777) | granted;
}

// The same, on the open file or folder `descriptor`.
bool share_open_file(int descriptor, const struct stat& league_folder) {
  struct stat made {};
  if (::fstat(descriptor, &made) != 0) return false;
  if (!S_ISREG(made.st_mode) && !S_ISDIR(made.st_mode)) return false;
  // Only a member of the group (or root) may give it: the group first,
  // since a new group clears a file's set-id bits.
  if (made.st_gid != league_folder.st_gid &&
      ::fchown(descriptor, static_cast<uid_t>(-1), league_folder.st_gid) != 0) {
    return false;
  }
  const mode_t wanted =
      shared_mode(made.st_mode, league_folder.st_mode, S_ISDIR(made.st_mode));
  if (::fchmod(descriptor, wanted) != 0) return false;
  // The system drops a set-group-id bit that this user may not set,
  // without an error.
  return ::fstat(descriptor, &made) == 0 && (made.st_mode & 07777) == wanted &&
         made.st_gid == league_folder.st_gid;
}

// The same by name, for a file its owner may not open: never through a
// link, which lchown and fchmodat refuse to follow.
bool share_by_name(const char* name, const struct stat& league_folder) {
  struct stat made {};
  if (::lstat(name, &made) != 0) return false;
  if (!S_ISREG(made.st_mode) && !S_ISDIR(made.st_mode)) return false;
  if (made.st_gid != league_folder.st_gid &&
      ::lchown(name, static_cast<uid_t>(-1), league_folder.st_gid) != 0) {
    return false;
  }
  const mode_t wanted =
      shared_mode(made.st_mode, league_folder.st_mode, S_ISDIR(made.st_mode));
  return ::fchmodat(AT_FDCWD, name, wanted, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::lstat(name, &made) == 0 && (made.st_mode & 07777) == wanted &&
         made.st_gid == league_folder.st_gid;
}

}  // namespace

bool DiskFiles::share_like_league_folder(const fs::path& made) {
  struct stat league_folder {};
  if (::stat(".", &league_folder) != 0) return false;
  const int descriptor = open_retrying(
      made.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    return errno == EACCES && share_by_name(made.c_str(), league_folder);
  }
  const bool shared = share_open_file(descriptor, league_folder);
  ::close(descriptor);
  return shared;
}

bool DiskFiles::probe_ignores_case(const fs::path& folder, bool& known) {
  known = false;
  DIR* const listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return false;
  bool ignoring = false;
  try {
    while (const dirent* entry = ::readdir(listing)) {
      const std::string swapped = ascii_case_swapped(entry->d_name);
      if (swapped == entry->d_name) continue;  // no letter to swap
      struct stat named {};
      struct stat other {};
      const int at = ::dirfd(listing);
      if (::fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0) {
        continue;
      }
      known = true;
      ignoring =
          ::fstatat(at, swapped.c_str(), &other, AT_SYMLINK_NOFOLLOW) == 0 &&
          named.st_dev == other.st_dev && named.st_ino == other.st_ino;
      break;
    }
  } catch (...) {
    ::closedir(listing);
    throw;
  }
  ::closedir(listing);
  return ignoring;
}

namespace {

bool means_no_locks(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS ||
         error == EINVAL;
}

LockFailure failure_to_open(int error, bool file_exists) {
  if (means_no_descriptor(error)) return LockFailure::kNoDescriptor;
  if (error == ENOSPC || error == EDQUOT) return LockFailure::kNoRoom;
  if (error == EACCES || error == EPERM) {
    return file_exists ? LockFailure::kAnotherUsersFile
                       : LockFailure::kCannotCreate;
  }
  if (error == ELOOP || error == EISDIR || error == ENXIO || error == ENODEV ||
      error == ETXTBSY) {
    return LockFailure::kNotAFile;
  }
  return LockFailure::kCannotCreate;
}

// The league folder's mode and group, which the lock file takes.
struct FolderShare {
  mode_t mode = 0;
  gid_t group = 0;
  bool known = false;
};

FolderShare league_folder_share() {
  struct stat folder {};
  FolderShare share;
  if (::stat(".", &folder) == 0) {
    share.mode = folder.st_mode;
    share.group = folder.st_gid;
    share.known = true;
  }
  return share;
}

// The new lock file's permission: readable by all, writable by whoever may
// write the folder, whatever the umask of the run that makes it.
mode_t lock_file_mode(const FolderShare& folder) {
  return 0644 | (folder.mode & 0022);
}

// Gives a new file of ours the folder's group, where this user may, and
// `mode`, which no umask narrows.
void share_new_file(int descriptor, const FolderShare& folder, mode_t mode) {
  struct stat made {};
  if (folder.known && ::fstat(descriptor, &made) == 0 &&
      made.st_gid != folder.group) {
    (void)::fchown(descriptor, static_cast<uid_t>(-1), folder.group);
  }
  (void)::fchmod(descriptor, mode);
}

// Errors of link() that mean the file system has no hard links (FAT,
// some shares), not that this one failed.
bool means_no_links(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS ||
         error == EXDEV || error == EMLINK;
}

// What an attempt to make the lock file did.
enum class LockMade { kMade, kNameTaken, kTryAgain, kFailed };

constexpr int kLockFlags = O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;

// At most what a small file of the system (or a lock file made
// exclusively) holds, read from `descriptor`: the number of bytes read.
std::size_t read_up_to(int descriptor, char* into, std::size_t most) {
  std::size_t got = 0;
  while (got < most) {
    const ssize_t read = ::read(descriptor, into + got, most - got);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    got += static_cast<std::size_t>(read);
  }
  return got;
}

// The first line of the small file `path`; empty where it cannot be read.
std::string_view first_line_of(const char* path, char* buffer,
                               std::size_t most) {
  const int descriptor = open_retrying(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return {};
  const std::size_t got = read_up_to(descriptor, buffer, most);
  ::close(descriptor);
  const std::string_view bytes(buffer, got);
  return bytes.substr(0, bytes.find('\n'));
}

constexpr std::size_t kProcFileMost = 1024;

// When the process `pid` started, in the system's ticks since it booted
// (Linux's /proc), so that a process id taken again by a later process is
// not taken for the one that wrote it; empty where it cannot be told.
std::string_view process_start(long long pid, char (&buffer)[kProcFileMost]) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%lld/stat", pid);
  const std::string_view line = first_line_of(path, buffer, sizeof buffer);
  // After the command's name in parentheses, which may hold anything:
  // the state, then 18 fields, then the start.
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string_view::npos) return {};
  std::string_view rest = line.substr(name_end + 1);
  for (int field = 3; field <= 22; ++field) {
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    if (field == 22) return rest.substr(0, end);
    rest.remove_prefix(end);
  }
  return {};
}

constexpr char kBootId[] = "/proc/sys/kernel/random/boot_id";

// Who holds a lock file made exclusively, as written in it:
//   pid 1234
//   host pitchside
//   boot 5e1f...        (where the system tells which boot it is)
//   started 48213       (where it tells when the process started)
struct LockOwner {
  std::string_view pid;
  std::string_view host;
  std::string_view boot;
  std::string_view started;
};

bool all_digits(std::string_view text) {
  return !text.empty() &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

// False when `bytes` are not such a list.
bool read_owner(std::string_view bytes, LockOwner& owner) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return false;
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return false;
    const std::string_view key = line.substr(0, space);
    const std::string_view value = line.substr(space + 1);
    if (key == "pid") owner.pid = value;
    if (key == "host") owner.host = value;
    if (key == "boot") owner.boot = value;
    if (key == "started") owner.started = value;
  }
  return all_digits(owner.pid) && owner.pid.size() <= 9 && !owner.host.empty();
}

// The names and bytes a run needs to take its lock, made before anything
// is: nothing allocates once a file of the run's own is on the disk.
struct LockNames {
  std::string temporary;  // what the lock file is made under
  std::string aside;      // where a stale lock file is moved to go
  std::string host;       // this system's name
  std::string boot;       // which boot of it this is; empty if unknown
  std::string owner;      // what a lock file made exclusively holds
};

LockNames lock_names() {
  LockNames names;
  const std::string tag = run_tag();
  names.temporary = temporary_name(tag, 0);
  names.aside = temporary_name(tag, 1);
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') {
    std::strcpy(host, "?");
  }
  names.host = host;
  char buffer[kProcFileMost];
  names.boot = first_line_of(kBootId, buffer, sizeof buffer);
  const long long pid = ::getpid();
  names.owner = "pid " + std::to_string(pid) + "\nhost " + names.host + "\n";
  if (!names.boot.empty()) names.owner += "boot " + names.boot + "\n";
  const std::string_view started = process_start(pid, buffer);
  if (all_digits(started)) {
    names.owner += "started ";
    names.owner += started;
    names.owner += "\n";
  }
  return names;
}

// Whether the process that made a lock file is gone: it ran on this
// system, and the system has restarted since, or no process has its id,
// or the one that has it started at another time. A lock file of another
// system's run is held for as long as it is there.
bool owner_is_gone(const LockOwner& owner, const LockNames& names) {
  if (owner.host != names.host) return false;
  if (!owner.boot.empty() && !names.boot.empty() && owner.boot != names.boot) {
    return true;
  }
  long long pid = 0;
  for (const char digit : owner.pid) pid = pid * 10 + (digit - '0');
  if (pid <= 0) return true;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
  char buffer[kProcFileMost];
  const std::string_view started = process_start(pid, buffer);
  return !owner.started.empty() && !started.empty() && owner.started != started;
}

// An empty file in the lock's place where it is taken by an exclusive
// file: one being made where there are no hard links (its owner writes
// itself into it at once), or one that an earlier version left. The same
// file still empty after a while is the latter.
struct EmptyLockSeen {
  dev_t device = 0;
  ino_t inode = 0;
  std::chrono::steady_clock::time_point first;
  bool seen = false;

  bool left_behind(const struct stat& status) {
    const auto now = std::chrono::steady_clock::now();
    if (!seen || status.st_dev != device || status.st_ino != inode) {
      *this = {status.st_dev, status.st_ino, now, true};
      return false;
    }
    return now - first >= std::chrono::seconds(1);
  }
};

// Removes the lock file `stale` that a gone run left, and only it: it is
// moved aside and removed only if it is that file. If another run has
// already removed it and made its own, that one is moved back.
void remove_stale_lock(const LockNames& names, const struct stat& stale) {
  const char* const aside = names.aside.c_str();
  if (::rename(kLockFile, aside) != 0) return;
  struct stat moved {};
  if (::lstat(aside, &moved) == 0 && moved.st_dev == stale.st_dev &&
      moved.st_ino == stale.st_ino) {
    ::unlink(aside);
    return;
  }
  if (::link(aside, kLockFile) == 0 || !means_no_links(errno)) {
    ::unlink(aside);
  } else {
    (void)::rename(aside, kLockFile);
  }
}

// What the lock file that another run made exclusively tells.
enum class OtherLock { kHeld, kGone, kFailed };

// Looks at the lock file in the lock's place, where locks are taken by
// making it: removed when the run that made it is gone. kFailed, with
// `failure` set, where it is no such file.
OtherLock look_at_exclusive_lock(const LockNames& names, LockFailure& failure,
                                 EmptyLockSeen& empty) {
  const int descriptor = open_retrying(kLockFile, O_RDONLY | kLockFlags);
  if (descriptor < 0) {
    if (errno == ENOENT) return OtherLock::kGone;
    // A Windows run on a shared folder holds it.
    if (errno == EBUSY) return OtherLock::kHeld;
    failure = failure_to_open(errno, true);
    return OtherLock::kFailed;
  }
  struct stat status {};
  char bytes[512];
  std::size_t size = 0;
  const bool regular = ::fstat(descriptor, &status) == 0 &&
                       S_ISREG(status.st_mode) &&
                       status.st_size <= static_cast<off_t>(sizeof bytes);
  if (regular) size = read_up_to(descriptor, bytes, sizeof bytes);
  ::close(descriptor);
  LockOwner owner;
  if (regular && size == 0) {
    if (!empty.left_behind(status)) return OtherLock::kHeld;
  } else if (!regular || !read_owner({bytes, size}, owner)) {
    failure = LockFailure::kNotAFile;
    return OtherLock::kFailed;
  } else if (!owner_is_gone(owner, names)) {
    return OtherLock::kHeld;
  }
  remove_stale_lock(names, status);
  return OtherLock::kGone;
}

// Makes the lock file under its own name where the file system has no
// hard links: the name shows it for a moment with the umask's mode, and
// empty.
LockMade make_lock_file_in_place(const LockNames& names, bool exclusive,
                                 int& descriptor) {
  const FolderShare folder = league_folder_share();
  const mode_t mode = lock_file_mode(folder);
  descriptor =
      open_retrying(kLockFile, O_RDWR | O_CREAT | O_EXCL | kLockFlags, mode);
  if (descriptor < 0) {
    return errno == EEXIST ? LockMade::kNameTaken : LockMade::kFailed;
  }
  share_new_file(descriptor, folder, mode);
  if (exclusive && !write_all(descriptor, names.owner)) {
    const int error = errno;
    ::close(descriptor);
    ::unlink(kLockFile);
    descriptor = -1;
    errno = error;
    return LockMade::kFailed;
  }
  return LockMade::kMade;
}

// Makes the lock file, open in `descriptor`, never over a file of its
// name. The name only ever shows the file with its final mode, group and
// bytes: the file is made under a temporary name, given them, and then
// linked to the lock's name, which a link never replaces. Where the file
// system keeps locks, the file is locked before it is named and stays
// empty; where it keeps none (`exclusive`), the file made so is the lock
// itself, and holds who made it. kFailed leaves errno set.
LockMade make_lock_file(const LockNames& names, int& descriptor,
                        bool& exclusive) {
  const FolderShare folder = league_folder_share();
  const mode_t mode = lock_file_mode(folder);
  const char* const temporary = names.temporary.c_str();
  // An interruption before it is linked or removed removes it.
  detail::remove_on_interruption(detail::kLockFileSlot, names.temporary);
  descriptor =
      open_retrying(temporary, O_RDWR | O_CREAT | O_EXCL | kLockFlags, 0600);
  if (descriptor < 0) {
    detail::remove_on_interruption(detail::kLockFileSlot, {});
    // No file can be made (a full disk, a folder we may not write): a
    // lock file that is there may still be locked, as a run always could.
    const int error = errno;
    struct stat named {};
    if (::lstat(kLockFile, &named) == 0) return LockMade::kNameTaken;
    errno = error;
    return LockMade::kFailed;
  }
  share_new_file(descriptor, folder, mode);
  exclusive =
      ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && means_no_locks(errno);
  const bool written = !exclusive || write_all(descriptor, names.owner);
  const bool linked = written && ::link(temporary, kLockFile) == 0;
  const int error = errno;
  ::unlink(temporary);
  detail::remove_on_interruption(detail::kLockFileSlot, {});
  if (linked) return LockMade::kMade;
  ::close(descriptor);
  descriptor = -1;
  errno = error;
  if (!written) return LockMade::kFailed;
  if (error == EEXIST) return LockMade::kNameTaken;
  // Another run's clean-up took the temporary file: a new try.
  if (error == ENOENT) return LockMade::kTryAgain;
  if (!means_no_links(error)) return LockMade::kFailed;
  return make_lock_file_in_place(names, exclusive, descriptor);
}

// Locks `descriptor`, calling `on_wait` before it waits for another run.
// 0, or -1 with errno set.
int lock_waiting(int descriptor, const std::function<void()>& on_wait) {
  if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return 0;
  if (errno != EWOULDBLOCK && errno != EINTR) return -1;
  on_wait();
  int locked;
  do {
    locked = ::flock(descriptor, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  return locked;
}

// The folder itself, locked; -1 where it cannot be opened (one that may be
// written but not listed) or locked (NFS locks only files open for
// writing). It needs no file of its own.
int lock_folder_itself(const std::function<void()>& on_wait) {
  const int descriptor = open_retrying(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return -1;
  if (lock_waiting(descriptor, on_wait) != 0) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

// Whether the process may open one more file beside the lock: a run that
// holds the lock and can read nothing would name teams.dir as missing.
bool leaves_a_descriptor(int lock) {
  const int spare = ::fcntl(lock, F_DUPFD_CLOEXEC, 0);
  if (spare < 0) return !means_no_descriptor(errno);
  ::close(spare);
  return true;
}

constexpr auto kLockPause = std::chrono::milliseconds(50);

// The lock file, opened to be locked: made by this run where there is
// none, else opened for writing where we may, as NFS wants for an
// exclusive lock, or for reading. Never through a link, never blocking on
// a FIFO, only an ordinary file. Where the file system keeps no locks
// (`exclusive`), the lock file that this run made is its lock, and one
// that another run made is waited for, or removed if that run is gone.
// -1, with `failure` set, where there is none to be had.
int open_lock_file(const LockNames& names, LockFailure& failure, bool& made,
                   bool& exclusive, const std::function<void()>& on_wait) {
  EmptyLockSeen empty;
  for (;;) {
    made = false;
    exclusive = false;
    bool exists = false;
    int descriptor = -1;
    const LockMade attempt = make_lock_file(names, descriptor, exclusive);
    if (attempt == LockMade::kMade) {
      made = true;
    } else if (attempt == LockMade::kTryAgain) {
      continue;
    } else if (attempt == LockMade::kNameTaken && exclusive) {
      const OtherLock other = look_at_exclusive_lock(names, failure, empty);
      if (other == OtherLock::kFailed) return -1;
      if (other == OtherLock::kHeld) {
        on_wait();
        std::this_thread::sleep_for(kLockPause);
      }
      continue;
    } else if (attempt == LockMade::kNameTaken) {
      exists = true;
      descriptor = open_retrying(kLockFile, O_RDWR | kLockFlags);
      if (descriptor < 0 && (errno == EACCES || errno == EPERM)) {
        descriptor = open_retrying(kLockFile, O_RDONLY | kLockFlags);
      }
      // Removed by the run before, between the two opens.
      if (descriptor < 0 && errno == ENOENT) continue;
    }
    // A Windows run on a shared folder holds the file open to itself: a
    // Linux client's open then fails as busy until that run ends.
    if (descriptor < 0 && errno == EBUSY) {
      on_wait();
      std::this_thread::sleep_for(kLockPause);
      continue;
    }
    if (descriptor < 0) {
      failure = failure_to_open(errno, exists);
      return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
      ::close(descriptor);
      failure = LockFailure::kNotAFile;
      return -1;
    }
    return descriptor;
  }
}

}  // namespace

namespace {

// Lets go of the lock file, removing it, and of the folder's own lock.
void let_go(FolderLock& lock) {
  if (lock.file != -1) {
    const int descriptor = descriptor_of(lock.file);
    held_lock_file.store(-1);
    remove_lock_file(descriptor, lock.exclusive_file);
    ::close(descriptor);
  }
  if (lock.folder != -1) ::close(descriptor_of(lock.folder));
  lock = {};
}

}  // namespace

LockFailure DiskFiles::lock_folder(const std::function<void()>& on_wait,
                                   FolderLock& lock) {
  lock = {};
  const LockNames names = lock_names();
  lock.folder = lock_folder_itself(on_wait);
  LockFailure failure = LockFailure::kNone;
  for (;;) {
    bool made = false;
    bool exclusive = false;
    const int descriptor =
        open_lock_file(names, failure, made, exclusive, on_wait);
    if (descriptor < 0) break;
    // Made exclusively, the file is the lock; else it is locked.
    if (!exclusive && lock_waiting(descriptor, on_wait) != 0) {
      const int error = errno;
      ::close(descriptor);
      // A file opened only for reading cannot be locked on some file
      // systems (NFS): it is another user's. One that keeps no locks on
      // another's lock file though it did on ours (it cannot be told who
      // made it) leaves the run to go on as one always did.
      failure = means_no_locks(error) ? LockFailure::kNone
                                      : LockFailure::kAnotherUsersFile;
      break;
    }
    if (still_named(descriptor)) {
      lock.file = descriptor;
      lock.made_file = made;
      lock.exclusive_file = exclusive;
      held_lock_file_is_exclusive.store(exclusive);
      held_lock_file.store(descriptor);
      if (leaves_a_descriptor(descriptor)) return LockFailure::kNone;
      failure = LockFailure::kNoDescriptor;
      break;
    }
    ::close(descriptor);  // a removed file locks nothing: the next one
  }
  // Without a free inode the folder's own lock holds alone; any other
  // failure stops the run, which lets go of the folder and the file too.
  if (failure == LockFailure::kNoRoom && lock.folder != -1) {
    failure = LockFailure::kNone;
  }
  if (failure != LockFailure::kNone) let_go(lock);
  return failure;
}

void DiskFiles::unlock_folder(FolderLock& lock) { let_go(lock); }

bool DiskFiles::give_up_lock_file(FolderLock& lock) {
  if (lock.file == -1 || lock.folder == -1 || !lock.made_file) return false;
  const int descriptor = descriptor_of(lock.file);
  held_lock_file.store(-1);
  remove_lock_file(descriptor, lock.exclusive_file);
  ::close(descriptor);
  lock.file = -1;
  return true;
}

void raise_open_file_limit() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 ||
      limit.rlim_cur >= limit.rlim_max) {
    return;
  }
  limit.rlim_cur = limit.rlim_max;
  (void)::setrlimit(RLIMIT_NOFILE, &limit);
}

void grow_heaps_in_large_steps() {
#ifdef __GLIBC__
  constexpr int kHeapStep = 4 << 20;
  if (detail::file_shortcuts()) (void)::mallopt(M_TOP_PAD, kHeapStep);
#endif
}

bool has_console_of_its_own() { return false; }

bool open_with_default_program(const std::filesystem::path&) { return false; }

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
    // What the caller ignores stays ignored: nohup, a script's background
    // job.
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) == 0 &&
        before.sa_handler == SIG_IGN) {
      continue;
    }
    ::sigaction(signal, &stop, nullptr);
  }
}

std::thread start_worker_thread(std::function<void()> work) {
  // A new thread starts with its creator's signal mask.
  sigset_t interruptions;
  sigemptyset(&interruptions);
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaddset(&interruptions, signal);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &interruptions, &before);
  std::thread worker;
  try {
    worker = std::thread(std::move(work));
  } catch (...) {
    // Not started (too many threads, no memory for its stack or its
    // state): the caller does the work itself.
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return worker;
}

namespace detail {

// Interruptions reach only the thread that creates temporary files, and
// a signal handler cannot wait: there is nothing to guard.
CreationGuard::CreationGuard() = default;
CreationGuard::~CreationGuard() = default;

void remove_on_interruption(std::size_t slot, const fs::path& temporary) {
  if (slot >= kInterruptionSlots) return;
  pending[slot].store(kNothing);
  const std::string& name = temporary.native();
  // A name too long for the buffer is left to the next run's clean-up.
  if (name.empty() || name.size() >= kLongNameMax) return;
  const bool is_short = name.size() < kShortNameMax;
  char* const copy = is_short ? short_temporary[slot] : long_temporary[slot];
  std::memcpy(copy, name.c_str(), name.size() + 1);
  pending[slot].store(is_short ? kShortName : kLongName);
}

std::uint64_t file_flushes_asked() { return file_flushes.load(); }
std::uint64_t folder_flushes_asked() { return folder_flushes.load(); }

void remove_pending_temporaries() {
  for (std::size_t slot = 0; slot < kInterruptionSlots; ++slot) {
    switch (pending[slot].exchange(kNothing)) {
      case kShortName:
        ::unlink(short_temporary[slot]);
        break;
      case kLongName:
        ::unlink(long_temporary[slot]);
        break;
      default:
        break;
    }
  }
}

}  // namespace detail

namespace detail {

void break_down_time(std::int64_t seconds, std::tm& local, std::tm& utc) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  localtime_r(&time, &local);
  gmtime_r(&time, &utc);
}

}  // namespace detail

bool slash_begins_options() { return false; }

}  // namespace league
