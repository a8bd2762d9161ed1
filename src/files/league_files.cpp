/*
 * Gives the answers of a LeagueFiles that overrides nothing, the lock a run holds, and the answers
 * of the real disk. The defaults refuse to open, make or rename anything, so a subclass supplies
 * just the calls it can serve. RunLock takes the folder's lock as it is made and lets go of it as
 * it is destroyed. The disk's calls use the forms of std::filesystem that report errors in a code,
 * and turn an error into false or an empty result. Where shared code does the work, DiskFiles
 * passes itself along, so that the lower calls come back to the same object.
 */
#include "files/league_files.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>
#include <thread>

namespace league {

namespace fs = std::filesystem;

// The object is made on the first call, and the language lets one thread alone make it. Callers
// therefore share one DiskFiles, with what it remembers about folders.
LeagueFiles& disk_files() {
  // Never destroyed: a thread may still use it while the process ends.
  static DiskFiles& files = *new DiskFiles;
  return files;
}

// Goes through the virtual read() of the subclass, then copies the bytes out, since the buffer
// ends with this call. `bytes` is overwritten even when the read fails, so the result has to be
// looked at first.
OpenResult LeagueFiles::read(const std::string& name, std::string& bytes) {
  FileBuffer buffer;
  const OpenResult opened = read(name, buffer);
  bytes.assign(buffer.bytes());
  return opened;
}

OpenResult LeagueFiles::open_regular(const fs::path& path, FileHandle& handle,
                                     std::uint64_t& size,
                                     OpenedStatus& status) {
  // Cleared before the open, so that a status used for an earlier file does not pass for this
  // one's.
  status = {};
  return open_regular(path, handle, size);
}

OpenResult LeagueFiles::open_regular(const fs::path&, FileHandle&,
                                     std::uint64_t&) {
  return OpenResult::kMissing;
}

std::int64_t LeagueFiles::read_some(FileHandle, char*, std::size_t) {
  // Not 0, which would read as the end of an empty file.
  return -1;
}

bool LeagueFiles::close_file(FileHandle) { return true; }

bool LeagueFiles::may_replace(const fs::path&, bool& had_old, KeptFromOld&) {
  // Set even though the answer is no, so that the caller never reads an unset value.
  had_old = false;
  return false;
}

Created LeagueFiles::create_new(const fs::path&, bool, const KeptFromOld&,
                                FileHandle&) {
  return Created::kFailed;
}

bool LeagueFiles::write_bytes(FileHandle, std::string_view) { return false; }

bool LeagueFiles::flush(FileHandle) { return false; }

bool LeagueFiles::move_over(const fs::path&, const fs::path&) { return false; }

bool LeagueFiles::rename_folder(const fs::path&, const fs::path&) {
  return false;
}

Exchanged LeagueFiles::exchange(const fs::path&, const fs::path&) {
  return Exchanged::kUnsupported;
}

bool LeagueFiles::make_folder(const fs::path&) { return false; }

bool LeagueFiles::remove_folder(const fs::path&) { return false; }

void LeagueFiles::remove_file(const fs::path&) {}

bool LeagueFiles::sync_folder(const fs::path&) { return false; }

KeepResult LeagueFiles::hard_link(const fs::path&, const fs::path&,
                                  bool& supported) {
  // Makes the result a plain failure; false would say that the file system has no links.
  supported = true;
  return KeepResult::kFailed;
}

bool LeagueFiles::share_like_league_folder(const fs::path&) { return false; }

LockFailure LeagueFiles::lock_folder(const std::function<void()>&,
                                     FolderLock&) {
  return LockFailure::kNone;
}

void LeagueFiles::unlock_folder(FolderLock& lock) { lock = {}; }

bool LeagueFiles::give_up_lock_file(FolderLock&) { return false; }

// A lock that cannot be had throws nothing here: the cause is kept in `failure_`. The wrapper
// passes on the first notice of waiting alone. It also takes an empty `on_wait`, so lock_folder()
// may call what it is given without a check, as MemoryFiles does. It refers to locals of this
// constructor, so lock_folder() must not keep it after it returns.
RunLock::RunLock(LeagueFiles& files, const std::function<void()>& on_wait)
    : files_(files) {
  bool told = false;
  const std::function<void()> wait_once = [&told, &on_wait] {
    if (!told && on_wait) on_wait();
    told = true;
  };
  failure_ = files_.lock_folder(wait_once, lock_);
}

// Runs after a failed lock_folder() too, so unlock_folder() has to accept a lock that holds
// nothing.
RunLock::~RunLock() { files_.unlock_folder(lock_); }

bool RunLock::give_up_lock_file() { return files_.give_up_lock_file(lock_); }

bool LeagueFiles::read_link(const fs::path&, fs::path&) { return false; }

bool LeagueFiles::list_folder(const fs::path&, FolderListing&) { return false; }

bool LeagueFiles::identify(const fs::path&, FileIdentity&) { return false; }

bool LeagueFiles::ignores_case(const fs::path&) {
  return names_ignore_case_by_default();
}

bool LeagueFiles::is_folder(const fs::path&) { return false; }

bool LeagueFiles::is_plain_file(const fs::path&) { return false; }

std::vector<fs::path> LeagueFiles::folder_entries(const fs::path&) {
  return {};
}

FileFailure LeagueFiles::last_failure() { return FileFailure::kOther; }

// Unlike the other defaults this one does its work, so a league that should not lose time to
// pauses overrides it.
void LeagueFiles::wait(std::chrono::milliseconds pause) {
  std::this_thread::sleep_for(pause);
}

fs::path LeagueFiles::working_folder() { return {}; }

bool LeagueFiles::enter_folder(const fs::path&) { return false; }

fs::path LeagueFiles::absolute(const fs::path& path) {
  if (path.is_absolute()) return path;
  const fs::path folder = working_folder();
  // Without a working folder the answer is empty, so that a relative path is never handed back as
  // an absolute one.
  return folder.empty() ? fs::path() : folder / path;
}

bool LeagueFiles::resolve(const fs::path&, fs::path&) { return false; }

std::int64_t LeagueFiles::now() { return 0; }

LocalTime LeagueFiles::local_time(std::int64_t seconds) {
  return time_in_zone(seconds, 0);
}

LocalTime time_in_zone(std::int64_t seconds, int minutes_from_utc) {
  namespace chrono = std::chrono;
  // Some 17,000 years either way: the calendar's years hold them, and no
  // sum below overflows.
  constexpr std::int64_t kFarthest = std::int64_t{1} << 39;
  seconds = std::clamp(seconds, -kFarthest, kFarthest);
  // The offset is added before the split into fields, so the calendar, which knows no zones,
  // yields local ones: 0 seconds with 120 minutes gives 1 January 1970, 02:00, and with -60 gives
  // 31 December 1969, 23:00.
  const chrono::sys_seconds moment{chrono::seconds(seconds) +
                                   chrono::minutes(minutes_from_utc)};
  // Rounds down, not towards zero: one hour before 1970 falls on 31 December at 23:00, where a
  // plain cast would give 1 January and a negative time of day.
  const chrono::sys_days day = chrono::floor<chrono::days>(moment);
  const chrono::year_month_day date{day};
  const chrono::hh_mm_ss clock{moment - day};
  const chrono::sys_days new_year{date.year() / chrono::January / 1};
  LocalTime time;
  std::tm& fields = time.fields;
  // std::tm counts years from 1900 and months from 0, so March 2024 is 124 and 2.
  fields.tm_year = static_cast<int>(date.year()) - 1900;
  fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  fields.tm_hour = static_cast<int>(clock.hours().count());
  fields.tm_min = static_cast<int>(clock.minutes().count());
  fields.tm_sec = static_cast<int>(clock.seconds().count());
  fields.tm_wday = static_cast<int>(chrono::weekday{day}.c_encoding());
  // Counted from 0: 1 February is day 31.
  fields.tm_yday = static_cast<int>((day - new_year).count());
  time.minutes_from_utc = minutes_from_utc;
  return time;
}

OpenResult DiskFiles::read(const std::string& name, FileBuffer& buffer) {
  return read_whole_file(name, buffer, *this);
}

// `target` is the path as the link holds it, which may be relative to the link's own folder.
bool DiskFiles::read_link(const fs::path& path, fs::path& target) {
  std::error_code error;
  if (!fs::is_symlink(path, error)) return false;
  target = fs::read_symlink(path, error);
  return !error;
}

bool DiskFiles::list_folder(const fs::path& folder, FolderListing& listing) {
  return list_folder_identities(folder, listing);
}

bool DiskFiles::identify(const fs::path& path, FileIdentity& identity) {
  return identify_file(path, identity);
}

// The mutex is not held while the disk is asked, so that a slow folder does not stop lookups of
// others. Two threads may then probe the same folder at once; emplace() keeps the first entry.
bool DiskFiles::ignores_case(const fs::path& folder) {
  {
    const std::lock_guard lock(case_mutex_);
    const auto known = folders_ignoring_case_.find(folder);
    if (known != folders_ignoring_case_.end()) return known->second;
  }
  bool told = false;
  bool ignoring = probe_ignores_case(folder, told);
  if (!told) ignoring = names_ignore_case_by_default();
  const std::lock_guard lock(case_mutex_);
  folders_ignoring_case_.emplace(folder, ignoring);
  return ignoring;
}

bool DiskFiles::is_folder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool DiskFiles::is_plain_file(const fs::path& path) {
  std::error_code error;
  // symlink_status() looks at the link itself, so a link to a regular file is not a plain one.
  return fs::is_regular_file(fs::symlink_status(path, error));
}

std::vector<std::string> DiskFiles::names_in_folder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  const fs::path path = folder.empty() ? fs::path(".") : file_path(folder);
  // increment() reports an error where ++ would throw. A listing that breaks off ends the loop,
  // and the names found so far are returned.
  for (fs::directory_iterator entry(path, error), end; !error && entry != end;
       entry.increment(error)) {
    try {
      names.push_back(entry->path().filename().string());
    } catch (const std::exception&) {
      // A name this system's code page cannot show is none a league file
      // can have.
    }
  }
  return names;
}

EntryKind DiskFiles::entry_kind(const std::string& name) {
  std::error_code error;
  const fs::file_status status = fs::status(file_path(name), error);
  // The status follows links, so a link that leads nowhere counts as no entry.
  if (!fs::exists(status)) return EntryKind::kNone;
  if (fs::is_regular_file(status)) return EntryKind::kFile;
  if (fs::is_directory(status)) return EntryKind::kFolder;
  return EntryKind::kOther;
}

WriteBlock DiskFiles::write_block(const std::string& name) {
  if (FileReplacer::may_stage(name, *this)) {
    // The run makes its temporary file in the folder, and renames it there.
    const fs::path folder = replacement_folder(name, *this);
    const std::string key = folder.string();
    auto known = folders_writable_.find(key);
    // Looked up before emplace(), whose arguments are worked out even for a key already there: the
    // folder would be tested again for each file in it.
    if (known == folders_writable_.end()) {
      known =
          folders_writable_.emplace(key, folder_takes_new_files(folder)).first;
    }
    return known->second ? WriteBlock::kNone : WriteBlock::kFolderReadOnly;
  }
  std::error_code error;
  const fs::path path = file_path(name);
  if (fs::is_directory(path, error)) return WriteBlock::kIsAFolder;
  const fs::path folder = path.parent_path();
  // A bare name such as "a.txt" has an empty parent, which stands for the working folder and needs
  // no test.
  if (!folder.empty() && !fs::is_directory(folder, error)) {
    return WriteBlock::kNoFolder;
  }
  return WriteBlock::kReadOnly;
}

std::string DiskFiles::file_key(const std::string& name) {
  // Qualified because the member of the same name hides the free function.
  return league::file_key(name, *this);
}

std::string DiskFiles::folder_shown() {
  const fs::path folder = working_folder();
  if (folder.empty()) return {};
  try {
    return folder.string();
  } catch (const std::exception&) {
    return {};
  }
}

fs::path DiskFiles::working_folder() {
  std::error_code error;
  fs::path folder = fs::current_path(error);
  if (error) return {};
  return folder;
}

bool DiskFiles::enter_folder(const fs::path& folder) {
  std::error_code error;
  fs::current_path(folder, error);
  // Lack of memory must not pass for a folder that cannot be entered. The working folder set here
  // is the whole process's, not this thread's.
  if (error == std::errc::not_enough_memory) throw std::bad_alloc();
  return !error;
}

fs::path DiskFiles::absolute(const fs::path& path) {
  std::error_code error;
  fs::path from_root = fs::absolute(path, error);
  if (error) return {};
  return from_root;
}

bool DiskFiles::resolve(const fs::path& path, fs::path& resolved) {
  std::error_code error;
  resolved = fs::weakly_canonical(path, error);
  return !error;
}

std::int64_t DiskFiles::now() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

LocalTime DiskFiles::local_time(std::int64_t seconds) {
  std::tm utc{};
  LocalTime time;
  detail::break_down_time(seconds, time.fields, utc);
  const std::tm& local = time.fields;
  // The offset from UTC, which Windows' %z does not give as digits.
  int days = local.tm_yday - utc.tm_yday;
  // Around New Year the days of the year cannot be subtracted: with 1 January 2025, 01:00 here and
  // 31 December 2024, 23:00 in UTC they give -365. The years give 1 day, and 1440 - 22 * 60 is 120
  // minutes.
  if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
  time.minutes_from_utc = days * 24 * 60 + (local.tm_hour - utc.tm_hour) * 60 +
                          (local.tm_min - utc.tm_min);
  return time;
}

}  // namespace league
