// The file system on Windows.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// shellapi.h needs what windows.h declares.

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "files/files.h"
#include "files/league_files.h"

namespace league {

namespace fs = std::filesystem;

namespace {

// The lock file of a run, in the league folder; the system deletes it when
// the run ends, however it ends.
constexpr wchar_t kLockFile[] = L"~league.lock";
constexpr auto kLockPause = std::chrono::milliseconds(50);

// Attributes that a replaced report keeps.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

HANDLE handle_of(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

bool is_busy(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool means_missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME ||
         error == ERROR_FILENAME_EXCED_RANGE || error == ERROR_DIRECTORY ||
         error == ERROR_BAD_NETPATH;
}

// A rename over a file that another program holds open fails with "access
// denied" as often as with a sharing violation: both tell of a busy file,
// which is tried again, and no other failure (the target's folder gone,
// the disk full).
bool renamed(BOOL moved) {
  if (moved != 0) return true;
  if (GetLastError() == ERROR_ACCESS_DENIED) {
    SetLastError(ERROR_SHARING_VIOLATION);
  }
  return false;
}

// The console handler runs on a thread of its own, beside the threads that
// create temporary files and arm their slots: it takes this lock, and so
// do they while a file is created and its slot written, so that it never
// misses a file being created nor reads a slot being rewritten.
std::recursive_mutex& interruption_lock() {
  static std::recursive_mutex lock;
  return lock;
}

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    constexpr std::size_t kMostAtOnce = 1 << 30;
    const DWORD size = static_cast<DWORD>(std::min(bytes.size(), kMostAtOnce));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), size, &written, nullptr) ||
        written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// The temporary files that an interruption removes. The console handler
// runs on a thread of its own: a slot's name is written only while the
// slot is not armed.
constexpr std::size_t kPendingNameMax = 1024;
wchar_t pending_temporary[detail::kInterruptionSlots][kPendingNameMax];
std::atomic<bool> pending_armed[detail::kInterruptionSlots];

std::atomic<std::uint64_t> file_flushes{0};
std::atomic<std::uint64_t> folder_flushes{0};

// `result`, the result of a flush, counted in `flushes`.
bool counted(std::atomic<std::uint64_t>& flushes, bool result) {
  flushes.fetch_add(1, std::memory_order_relaxed);
  return result;
}

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      // Held until the process ends: no file is created after this.
      interruption_lock().lock();
      detail::remove_pending_temporaries();
      ExitProcess(1);
    }
  }
  return FALSE;
}

// A name's bytes as UTF-16 in `code_page`; empty when `flags` reject them.
std::wstring widened(const std::string& name, UINT code_page, DWORD flags) {
  const int size = static_cast<int>(name.size());
  const int wide_size =
      MultiByteToWideChar(code_page, flags, name.data(), size, nullptr, 0);
  if (wide_size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(code_page, flags, name.data(), size, wide.data(),
                      wide_size);
  return wide;
}

bool has_byte_above_127(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) > 127;
  });
}

}  // namespace

// Notepad saves in UTF-8 by default, older editors in the code page: a name
// whose bytes above 127 are valid UTF-8 is read as UTF-8 (a name in a code
// page almost never is), any other in the system's code page.
fs::path file_path(const std::string& name) {
  if (name.empty()) return {};
  if (has_byte_above_127(name)) {
    std::wstring wide = widened(name, CP_UTF8, MB_ERR_INVALID_CHARS);
    if (!wide.empty()) return fs::path(std::move(wide));
  }
  return fs::path(widened(name, CP_ACP, 0));
}

// The attributes are not asked for with the open: no status is told.
OpenResult DiskFiles::open_regular(const fs::path& path, FileHandle& handle,
                                   std::uint64_t& size, OpenedStatus& told) {
  told = {};
  return open_regular(path, handle, size);
}

OpenResult DiskFiles::open_regular(const fs::path& path, FileHandle& handle,
                                   std::uint64_t& size) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Held by another program: the error stays for last_failure().
    if (is_busy(error)) return OpenResult::kUnreadable;
    if (means_missing(error)) return OpenResult::kMissing;
    if (error == ERROR_TOO_MANY_OPEN_FILES) return OpenResult::kNoDescriptor;
    // A folder does not open as a file.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return OpenResult::kMissing;
    }
    return OpenResult::kUnreadable;
  }
  // Devices (CON, AUX, COM1, NUL and the like) and pipes are no files.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return OpenResult::kMissing;
  }
  LARGE_INTEGER file_size{};
  size = GetFileSizeEx(file, &file_size) && file_size.QuadPart > 0
             ? static_cast<std::uint64_t>(file_size.QuadPart)
             : 0;
  handle = reinterpret_cast<std::intptr_t>(file);
  return OpenResult::kOpened;
}

std::int64_t DiskFiles::read_some(FileHandle handle, char* into,
                                  std::size_t count) {
  constexpr std::size_t kMostAtOnce = 1 << 30;
  DWORD got = 0;
  if (!ReadFile(handle_of(handle), into,
                static_cast<DWORD>(std::min(count, kMostAtOnce)), &got,
                nullptr)) {
    return -1;
  }
  return got;
}

bool DiskFiles::may_replace(const fs::path& target, bool& had_old,
                            KeptFromOld& kept) {
  const DWORD old = GetFileAttributesW(target.c_str());
  had_old = old != INVALID_FILE_ATTRIBUTES;
  if (!had_old) return GetLastError() == ERROR_FILE_NOT_FOUND;
  kept.mode = old & kKeptAttributes;
  return (old & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

Created DiskFiles::create_new(const fs::path& path, bool had_old,
                              const KeptFromOld& kept, FileHandle& handle) {
  const DWORD attributes = had_old && kept.mode != 0
                               ? static_cast<DWORD>(kept.mode)
                               : FILE_ATTRIBUTE_NORMAL;
  // Shared for deletion, so that an interruption can remove it.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            CREATE_NEW, attributes, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS
               ? Created::kNameTaken
               : Created::kFailed;
  }
  handle = reinterpret_cast<std::intptr_t>(file);
  return Created::kCreated;
}

bool DiskFiles::write_bytes(FileHandle handle, std::string_view bytes) {
  return write_all(handle_of(handle), bytes);
}

bool DiskFiles::flush(FileHandle handle) {
  return counted(file_flushes, FlushFileBuffers(handle_of(handle)) != 0);
}

FileFailure DiskFiles::last_failure() {
  const DWORD error = GetLastError();
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
    return FileFailure::kNoRoom;
  }
  if (error == ERROR_TOO_MANY_OPEN_FILES) return FileFailure::kNoDescriptor;
  if (is_busy(error)) return FileFailure::kBusy;
  return FileFailure::kOther;
}

bool DiskFiles::close_file(FileHandle handle) {
  return CloseHandle(handle_of(handle)) != 0;
}

bool DiskFiles::move_over(const fs::path& from, const fs::path& to) {
  return renamed(
      MoveFileExW(from.c_str(), to.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

void DiskFiles::remove_file(const fs::path& path) { DeleteFileW(path.c_str()); }

bool DiskFiles::make_folder(const fs::path& path) {
  return CreateDirectoryW(path.c_str(), nullptr) != 0;
}

// A link to a folder is removed so too.
bool DiskFiles::remove_folder(const fs::path& path) {
  return RemoveDirectoryW(path.c_str()) != 0;
}

bool DiskFiles::rename_folder(const fs::path& from, const fs::path& to) {
  // No MOVEFILE_REPLACE_EXISTING, which a folder does not take.
  return renamed(MoveFileExW(from.c_str(), to.c_str(), 0));
}

// Windows has no exchange of two names in one step: the caller writes
// one over the other instead.
Exchanged DiskFiles::exchange(const fs::path&, const fs::path&) {
  return Exchanged::kUnsupported;
}

KeepResult DiskFiles::hard_link(const fs::path& existing, const fs::path& link,
                                bool& supported) {
  supported = true;
  if (CreateHardLinkW(link.c_str(), existing.c_str(), nullptr) != 0) {
    return KeepResult::kKept;
  }
  switch (GetLastError()) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return KeepResult::kNameTaken;
    // Another volume; FAT and exFAT, shares and redirectors without links;
    // a file with as many links as it may have.
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
    case ERROR_TOO_MANY_LINKS:
    case ERROR_ACCESS_DENIED:
      supported = false;
      return KeepResult::kFailed;
    default:
      return KeepResult::kFailed;
  }
}

// MOVEFILE_WRITE_THROUGH waits for the data of a move that copies; a
// rename within a volume is a change of the folder, which NTFS writes to
// its journal and the journal to the disk when it sees fit. Flushing a
// handle to the folder writes the journal out up to now, this folder's
// renames included. A file system without such a flush (FAT, some network
// redirectors) says the call is not supported: its renames are then as
// durable as it makes them.
bool DiskFiles::sync_folder(const fs::path& folder) {
  // FILE_ADD_FILE is the right to make files in the folder, which the run
  // has had to make its temporary files; a flush needs no more.
  HANDLE handle =
      CreateFileW(folder.empty() ? L"." : folder.c_str(), FILE_ADD_FILE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool flushed = counted(folder_flushes, FlushFileBuffers(handle) != 0);
  if (!flushed) {
    const DWORD error = GetLastError();
    flushed = error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED;
  }
  CloseHandle(handle);
  return flushed;
}

bool folder_takes_new_files(const fs::path& folder) {
  // FILE_ADD_FILE is the right that making a temporary file there needs.
  HANDLE handle =
      CreateFileW(folder.empty() ? L"." : folder.c_str(), FILE_ADD_FILE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return true;
  }
  const DWORD error = GetLastError();
  return error != ERROR_ACCESS_DENIED && error != ERROR_WRITE_PROTECT;
}

// Handles have no limit that a run comes near.
std::size_t most_open_files() {
  return std::numeric_limits<std::size_t>::max();
}

// Lists the names of our pattern with the system's own search, which
// also works in folders whose paths pass 260 characters.
std::vector<fs::path> DiskFiles::folder_entries(const fs::path& folder) {
  std::vector<fs::path> entries;
  WIN32_FIND_DATAW found;
  const fs::path base = folder.empty() ? fs::path(L".") : folder;
  HANDLE search = FindFirstFileExW((base / L"*").c_str(), FindExInfoBasic,
                                   &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return entries;
  try {
    do {
      const std::wstring_view name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      entries.push_back(base / name);
    } while (FindNextFileW(search, &found));
  } catch (...) {
    FindClose(search);
    throw;
  }
  FindClose(search);
  return entries;
}

// FindFirstFile tells no file index: each name is looked at.
bool list_folder_identities(const fs::path&, FolderListing&) { return false; }

bool identify_file(const fs::path& path, FileIdentity& identity) {
  HANDLE file = CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  if (!known) return false;
  identity.device = information.dwVolumeSerialNumber;
  identity.file = (std::uint64_t{information.nFileIndexHigh} << 32) |
                  information.nFileIndexLow;
  return true;
}

namespace {

// Windows drops the dots and blanks that end a component of a path.
void drop_trailing_dots_and_blanks(std::wstring& component) {
  while (!component.empty() &&
         (component.back() == L'.' || component.back() == L' ') &&
         component != L"." && component != L"..") {
    component.pop_back();
  }
}

// Any bytes that keep names apart do as a key: UTF-8.
std::string key_bytes(const std::wstring& compared) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, compared.data(),
                                       static_cast<int>(compared.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string key(static_cast<std::size_t>(std::max(size, 0)), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, compared.data(),
                        static_cast<int>(compared.size()), key.data(), size,
                        nullptr, nullptr);
  }
  return key;
}

// Windows compares names in capitals, non-ASCII letters too.
void in_capitals(std::wstring& name) {
  if (!name.empty()) {
    CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  }
}

}  // namespace

std::string comparable_path(const fs::path& path) {
  std::wstring compared;
  std::wstring component;
  const auto end_component = [&compared, &component] {
    drop_trailing_dots_and_blanks(component);
    compared += component;
    component.clear();
  };
  for (wchar_t c : path.native()) {
    if (c == L'\\' || c == L'/') {
      end_component();
      compared += L'\\';
    } else {
      component += c;
    }
  }
  end_component();
  in_capitals(compared);
  return key_bytes(compared);
}

std::string comparable_name(const fs::path& name, bool ignoring_case) {
  std::wstring compared = name.native();
  drop_trailing_dots_and_blanks(compared);
  if (ignoring_case) in_capitals(compared);
  return key_bytes(compared);
}

bool names_ignore_case_by_default() { return true; }

// A new file or folder takes the rights of the folder it is made in
// (their access lists are inherited): nothing to give it.
bool DiskFiles::share_like_league_folder(const fs::path&) { return true; }

bool DiskFiles::probe_ignores_case(const fs::path& folder, bool& known) {
  known = false;
  WIN32_FIND_DATAW found;
  const fs::path base = folder.empty() ? fs::path(L".") : folder;
  HANDLE search = FindFirstFileExW((base / L"*").c_str(), FindExInfoBasic,
                                   &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool ignoring = false;
  try {
    do {
      std::wstring swapped = found.cFileName;
      for (wchar_t& c : swapped) {
        if (c >= L'A' && c <= L'Z') {
          c = static_cast<wchar_t>(c - L'A' + L'a');
        } else if (c >= L'a' && c <= L'z') {
          c = static_cast<wchar_t>(c - L'a' + L'A');
        }
      }
      if (swapped == found.cFileName) continue;  // no letter to swap
      FileIdentity named;
      FileIdentity other;
      if (!identify_file(base / found.cFileName, named)) continue;
      known = true;
      ignoring = identify_file(base / swapped, other) && named == other;
      break;
    } while (FindNextFileW(search, &found));
  } catch (...) {
    FindClose(search);
    throw;
  }
  FindClose(search);
  return ignoring;
}

namespace {

LockFailure failure_to_open(DWORD error) {
  if (error == ERROR_TOO_MANY_OPEN_FILES) return LockFailure::kNoDescriptor;
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
    return LockFailure::kNoRoom;
  }
  const DWORD attributes = GetFileAttributesW(kLockFile);
  if (attributes == INVALID_FILE_ATTRIBUTES) return LockFailure::kCannotCreate;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                     FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return LockFailure::kNotAFile;
  }
  return LockFailure::kAnotherUsersFile;
}

}  // namespace

LockFailure DiskFiles::lock_folder(const std::function<void()>& on_wait,
                                   FolderLock& held) {
  held = {};
  // Access is denied for a moment while the last run's lock file is being
  // deleted; for longer, the folder does not let us create it, or the file
  // is not ours to open, and the run stops.
  constexpr int kDeniedAttempts = 40;
  DWORD error = ERROR_ACCESS_DENIED;
  for (int denied = 0; denied < kDeniedAttempts;) {
    HANDLE lock = CreateFileW(
        kLockFile, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
        OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr);
    if (lock != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION information{};
      if (GetFileType(lock) != FILE_TYPE_DISK ||
          !GetFileInformationByHandle(lock, &information) ||
          (information.dwFileAttributes &
           (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseHandle(lock);
        return LockFailure::kNotAFile;
      }
      // Deleted when the handle closes, however the run ends; but a lock
      // file is always empty, and a file of that name with something in it
      // (a roster so named) is no lock file, and stays.
      LARGE_INTEGER size{};
      if (GetFileSizeEx(lock, &size) && size.QuadPart == 0) {
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        SetFileInformationByHandle(lock, FileDispositionInfo, &disposition,
                                   sizeof disposition);
      }
      held.file = reinterpret_cast<std::intptr_t>(lock);
      return LockFailure::kNone;
    }
    error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
      ++denied;
    } else if (is_busy(error)) {
      // Another run holds it: wait for as long as it runs.
      on_wait();
    } else {
      break;
    }
    std::this_thread::sleep_for(kLockPause);
  }
  return failure_to_open(error);
}

// The lock file is open to this run alone: there is no lock without it.
bool DiskFiles::give_up_lock_file(FolderLock&) { return false; }

void DiskFiles::unlock_folder(FolderLock& held) {
  if (held.file != -1) CloseHandle(handle_of(held.file));
  held = {};
}

// Windows sets no limit of open files that a program could raise.
void raise_open_file_limit() {}

void grow_heaps_in_large_steps() {}

std::uint64_t process_id() { return GetCurrentProcessId(); }

std::thread start_worker_thread(std::function<void()> work) {
  try {
    return std::thread(std::move(work));
  } catch (...) {
    return {};  // not started: the caller does the work itself
  }
}

bool has_console_of_its_own() {
  // A console that Windows made for this process has no other process on
  // it; one of a command prompt has the prompt too.
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

bool open_with_default_program(const std::filesystem::path& file) {
  // Only our own file, by its full path, with the verb "open": nothing
  // from a league file goes into what is started.
  const HINSTANCE result = ShellExecuteW(nullptr, L"open", file.c_str(),
                                         nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecuteW's documented test of success: a value above 32.
  return reinterpret_cast<std::intptr_t>(result) > 32;
}

void install_interruption_handling() {
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

namespace detail {

CreationGuard::CreationGuard() { interruption_lock().lock(); }
CreationGuard::~CreationGuard() { interruption_lock().unlock(); }

void remove_on_interruption(std::size_t slot, const fs::path& temporary) {
  if (slot >= kInterruptionSlots) return;
  const std::lock_guard guard(interruption_lock());
  pending_armed[slot].store(false);
  const std::wstring& name = temporary.native();
  // A name too long for the buffer is left to the next run's clean-up.
  if (name.empty() || name.size() >= kPendingNameMax) return;
  std::copy(name.begin(), name.end(), pending_temporary[slot]);
  pending_temporary[slot][name.size()] = L'\0';
  pending_armed[slot].store(true);
}

std::uint64_t file_flushes_asked() { return file_flushes.load(); }
std::uint64_t folder_flushes_asked() { return folder_flushes.load(); }

void remove_pending_temporaries() {
  for (std::size_t slot = 0; slot < kInterruptionSlots; ++slot) {
    if (pending_armed[slot].exchange(false)) {
      DeleteFileW(pending_temporary[slot]);
    }
  }
}

}  // namespace detail

namespace detail {

void break_down_time(std::int64_t seconds, std::tm& local, std::tm& utc) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  localtime_s(&local, &time);
  gmtime_s(&utc, &time);
}

}  // namespace detail

bool slash_begins_options() { return true; }

}  // namespace league
