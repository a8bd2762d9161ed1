/*
 * Holds a whole league in maps and sets and answers the calls of LeagueFiles from them, without
 * touching the disk. A call first turns its path into a name relative to the league's folder, then
 * finds the stored file or folder, with capitals ignored if the league is set so. The lookup
 * helpers take no lock themselves: `mutex_` is held by the call that uses them. An open file is an
 * entry under its handle; a reader has its own copy of the bytes, while a writer has just the name
 * and adds to the stored file. The run's lock has a mutex and a condition of its own, so waiting
 * for it does not block file calls.
 */
#include "files/memory_files.h"

#include <algorithm>

namespace league {

namespace fs = std::filesystem;

namespace {

// The league name of a path from the league's folder.
std::string relative_name(const fs::path& path) {
  // Works on the text alone: "INFO_sub/../a" becomes "a" whether or not the folder exists.
  std::string name = path.lexically_normal().generic_string();
  while (name.starts_with("./")) name.erase(0, 2);
  // The league's own folder has the empty name, which has_folder() always accepts.
  if (name == ".") name.clear();
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name;
}

// Cuts at the last slash: "a/b/c" gives "a/b", and a bare "a" gives the empty name of the league's
// own folder.
std::string folder_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

// The folder part as names_in_folder() is given it ("INFO_sub/"), as a
// folder's name ("INFO_sub").
std::string folder_name(const std::string& folder_part) {
  return relative_name(fs::path(folder_part));
}

// One for each thread, and shared by the MemoryFiles objects that thread uses, as errno is.
thread_local FileFailure memory_failure = FileFailure::kOther;

}  // namespace

// Written out because a mutex cannot be copied: the members start fresh and the assignment fills
// in the league.
MemoryFiles::MemoryFiles(const MemoryFiles& other) { *this = other; }

MemoryFiles& MemoryFiles::operator=(const MemoryFiles& other) {
  // Needed before the locks: with one object on both sides the same mutex would be locked twice.
  if (this == &other) return *this;
  // Takes both mutexes without deadlock, even when another thread assigns the two the other way
  // round.
  const std::scoped_lock lock(mutex_, other.mutex_);
  files = other.files;
  folders = other.folders;
  unreadable = other.unreadable;
  read_only = other.read_only;
  read_only_folders = other.read_only_folders;
  blocked = other.blocked;
  case_insensitive = other.case_insensitive;
  folder = other.folder;
  clock = other.clock;
  minutes_from_utc = other.minutes_from_utc;
  // The counts go along, but open files, handle numbers, identities and the run's lock stay each
  // object's own: a handle from `other` opens nothing here.
  reads_ = other.reads_;
  flushes_ = other.flushes_;
  return *this;
}

// Counts the tries in open_regular(), those that find no file or an unreadable one included.
std::size_t MemoryFiles::reads() const {
  const std::lock_guard lock(mutex_);
  return reads_;
}

std::size_t MemoryFiles::flushes() const {
  const std::lock_guard lock(mutex_);
  return flushes_;
}

// Returns false so that `return failure()` and `condition || failure()` set the cause and the
// result in one step.
bool MemoryFiles::failure() {
  memory_failure = FileFailure::kOther;
  return false;
}

FileFailure MemoryFiles::last_failure() { return memory_failure; }

void MemoryFiles::wait(std::chrono::milliseconds) {}

std::string MemoryFiles::name_of(const fs::path& path) const {
  // Asks for a root directory and not is_absolute(), because on Windows "/league/a" has no drive
  // and so is not absolute.
  if (!path.has_root_directory()) return relative_name(path);
  // With the league in "/league", "/league/INFO_sub/a" gives "INFO_sub/a". "/other/a" gives
  // "../other/a", whose first part shows that it lies outside.
  const fs::path inside =
      path.lexically_normal().lexically_relative(fs::path(folder));
  // Outside the league: a name that no file of it has.
  if (inside.empty() || *inside.begin() == "..") return path.generic_string();
  return relative_name(inside);
}

std::string MemoryFiles::key_of(const std::string& name) const {
  return case_insensitive ? ascii_lowercase(name) : name;
}

// Returns the name as stored, which may differ from `name` in capitals, so callers use the result
// and not `name` as the key into `files`. Empty means no such file. The exact spelling is tried
// first, which saves the walk through the files.
std::string MemoryFiles::file_named(const std::string& name) const {
  if (files.contains(name)) return name;
  if (!case_insensitive) return {};
  for (const auto& [file, bytes] : files) {
    if (same_ignoring_case(file, name)) return file;
  }
  return {};
}

// A folder exists if it is listed in `folders` or if a file lies below it: "INFO_sub/a" is enough
// for "INFO_sub". The slash at the end of the key keeps "INFO_subway/a" from counting.
bool MemoryFiles::has_folder(const std::string& folder) const {
  if (folder.empty()) return true;
  const std::string key = key_of(folder) + "/";
  return std::any_of(folders.begin(), folders.end(),
                     [&](const std::string& known) {
                       return key_of(known) == key_of(folder);
                     }) ||
         std::any_of(files.begin(), files.end(), [&](const auto& file) {
           return key_of(file.first).starts_with(key);
         });
}

// Takes no lock here, because the calls that read_whole_file() makes on this object lock `mutex_`
// themselves.
OpenResult MemoryFiles::read(const std::string& name, FileBuffer& buffer) {
  return read_whole_file(name, buffer, *this);
}

std::vector<std::string> MemoryFiles::names_in_folder(
    const std::string& folder) {
  const std::lock_guard lock(mutex_);
  std::set<std::string> names;
  const std::string prefix = folder_name(folder);
  const std::string start = prefix.empty() ? "" : prefix + "/";
  const auto add = [&](const std::string& name) {
    if (!name.starts_with(start) || name.size() == start.size()) return;
    const std::string rest = name.substr(start.size());
    // Keeps the first part below the folder: for "INFO_sub/", both "INFO_sub/a/x" and
    // "INFO_sub/a/y" give "a", which the set holds once. Without a further slash the whole rest is
    // taken.
    names.insert(rest.substr(0, rest.find('/')));
  };
  for (const auto& [name, bytes] : files) add(name);
  for (const std::string& name : folders) add(name);
  return {names.begin(), names.end()};
}

EntryKind MemoryFiles::entry_kind(const std::string& name) {
  const std::lock_guard lock(mutex_);
  const std::string normal = name_of(fs::path(name));
  if (!file_named(normal).empty()) return EntryKind::kFile;
  // The league's own folder, with its empty name, is reported as kNone although has_folder()
  // accepts it.
  return has_folder(normal) && !normal.empty() ? EntryKind::kFolder
                                               : EntryKind::kNone;
}

WriteBlock MemoryFiles::write_block(const std::string& name) {
  const std::lock_guard lock(mutex_);
  // An answer set in `blocked` goes before what the league itself shows, and is looked up under
  // the name just as the caller wrote it.
  const auto found = blocked.find(name);
  if (found != blocked.end()) return found->second;
  const std::string normal = name_of(fs::path(name));
  const std::string file = file_named(normal);
  if (file.empty() && has_folder(normal)) return WriteBlock::kIsAFolder;
  if (!file.empty() && read_only.contains(file)) return WriteBlock::kReadOnly;
  const std::string folder = folder_of(normal);
  if (!has_folder(folder)) return WriteBlock::kNoFolder;
  if (read_only_folders.contains(folder)) return WriteBlock::kFolderReadOnly;
  return WriteBlock::kNone;
}

std::string MemoryFiles::file_key(const std::string& name) {
  const std::lock_guard lock(mutex_);
  return key_of(name_of(fs::path(name)));
}

std::string MemoryFiles::folder_shown() { return folder; }

OpenResult MemoryFiles::open_regular(const fs::path& path, FileHandle& handle,
                                     std::uint64_t& size) {
  const std::lock_guard lock(mutex_);
  // Counted before anything is checked, so a failed try counts too.
  ++reads_;
  const std::string name = name_of(path);
  // Looked at before the file is sought: a name marked unreadable is kUnreadable even if no file
  // has it.
  if (std::any_of(unreadable.begin(), unreadable.end(),
                  [&](const std::string& file) {
                    return key_of(file) == key_of(name);
                  })) {
    failure();
    return OpenResult::kUnreadable;
  }
  const std::string file = file_named(name);
  if (file.empty()) return OpenResult::kMissing;
  handle = next_handle_++;
  OpenFile& opened = open_[handle];
  opened.name = file;
  // A copy, so a file replaced, changed or removed later does not alter what this handle reads.
  opened.bytes = files.at(file);
  size = opened.bytes.size();
  return OpenResult::kOpened;
}

std::int64_t MemoryFiles::read_some(FileHandle handle, char* into,
                                    std::size_t count) {
  const std::lock_guard lock(mutex_);
  const auto found = open_.find(handle);
  if (found == open_.end() || found->second.writing) {
    failure();
    return -1;
  }
  OpenFile& file = found->second;
  // At the end nothing is left and the result is 0. Ten bytes read four at a time give 4, 4, 2 and
  // 0.
  const std::size_t got = std::min(count, file.bytes.size() - file.read_at);
  file.bytes.copy(into, got, file.read_at);
  file.read_at += got;
  return static_cast<std::int64_t>(got);
}

bool MemoryFiles::close_file(FileHandle handle) {
  const std::lock_guard lock(mutex_);
  // A handle that is unknown or already closed erases nothing and counts as a failure.
  if (open_.erase(handle) == 0) return failure();
  return true;
}

bool MemoryFiles::may_replace(const fs::path& target, bool& had_old,
                              KeptFromOld&) {
  const std::lock_guard lock(mutex_);
  const std::string name = name_of(target);
  const std::string file = file_named(name);
  had_old = !file.empty();
  // A missing file may be made unless a folder has its name.
  if (!had_old) return !has_folder(name) || failure();
  return !read_only.contains(file) || failure();
}

Created MemoryFiles::create_new(const fs::path& path, bool, const KeptFromOld&,
                                FileHandle& handle) {
  const std::lock_guard lock(mutex_);
  const std::string name = name_of(path);
  if (!file_named(name).empty() || (has_folder(name) && !name.empty())) {
    // Sets no cause: a taken name is an answer of its own, not a failure.
    return Created::kNameTaken;
  }
  const std::string folder = folder_of(name);
  if (!has_folder(folder) || read_only_folders.contains(folder)) {
    failure();
    return Created::kFailed;
  }
  // Makes the empty file at once, so the name is taken before the first byte is written.
  files[name];
  handle = next_handle_++;
  OpenFile& created = open_[handle];
  created.name = name;
  created.writing = true;
  return Created::kCreated;
}

bool MemoryFiles::write_bytes(FileHandle handle, std::string_view bytes) {
  const std::lock_guard lock(mutex_);
  const auto found = open_.find(handle);
  if (found == open_.end() || !found->second.writing) return failure();
  // Looked up anew for each write, since the handle holds a name and no bytes. move_over(),
  // exchange() and rename_folder() therefore have to keep that name up to date.
  const auto file = files.find(found->second.name);
  if (file == files.end()) return failure();  // removed while open
  file->second += bytes;
  return true;
}

bool MemoryFiles::flush(FileHandle handle) {
  const std::lock_guard lock(mutex_);
  if (!open_.contains(handle)) return failure();
  // There is nothing to write through; the count is the one effect, and only flushes of an open
  // handle add to it.
  ++flushes_;
  return true;
}

bool MemoryFiles::move_over(const fs::path& from, const fs::path& to) {
  const std::lock_guard lock(mutex_);
  const std::string source = file_named(name_of(from));
  const std::string target_name = name_of(to);
  if (source.empty() || !has_folder(folder_of(target_name))) return failure();
  std::string target = file_named(target_name);
  if (target.empty()) {
    if (has_folder(target_name)) return failure();
    // If a file is already there, its stored spelling is kept; the spelling asked for is used for
    // a new name alone.
    target = target_name;
  }
  if (source == target) return true;
  std::string bytes = std::move(files.at(source));
  files.erase(source);
  files[target] = std::move(bytes);
  // Marks go with the file, and those of the replaced file end with it: a read-only "t" moved over
  // an unreadable "a" leaves "a" read-only and readable.
  for (std::set<std::string>* marks : {&unreadable, &read_only}) {
    const bool marked = marks->erase(source) == 1;
    marks->erase(target);
    if (marked) marks->insert(target);
  }
  // An open file keeps its bytes; a writer writes on under the new name.
  for (auto& [open_handle, open] : open_) {
    if (open.name == source) open.name = target;
  }
  return true;
}

Exchanged MemoryFiles::exchange(const fs::path& a, const fs::path& b) {
  const std::lock_guard lock(mutex_);
  const std::string first = file_named(name_of(a));
  const std::string second = file_named(name_of(b));
  if (first.empty() || second.empty()) {
    failure();
    return Exchanged::kFailed;
  }
  std::swap(files.at(first), files.at(second));
  // Both marks are taken off before either is put back. If `second` were marked as soon as `first`
  // was cleared, the next erase would find that new mark and return it to `first`.
  for (std::set<std::string>* marks : {&unreadable, &read_only}) {
    const bool first_marked = marks->erase(first) == 1;
    const bool second_marked = marks->erase(second) == 1;
    if (first_marked) marks->insert(second);
    if (second_marked) marks->insert(first);
  }
  for (auto& [open_handle, open] : open_) {
    if (open.name == first) {
      // The other case must be an `else`, or a name just changed to `second` would be changed
      // straight back.
      open.name = second;
    } else if (open.name == second) {
      open.name = first;
    }
  }
  return Exchanged::kExchanged;
}

bool MemoryFiles::rename_folder(const fs::path& from, const fs::path& to) {
  const std::lock_guard lock(mutex_);
  const std::string source = name_of(from);
  const std::string target = name_of(to);
  // The target must be free of both files and folders, and its parent must exist; nothing is
  // merged or made on the way.
  if (source.empty() || !has_folder(source) || has_folder(target) ||
      !file_named(target).empty() || !has_folder(folder_of(target))) {
    return failure();
  }
  // Matches the folder itself and what lies below it; the slash keeps "INFO_subway" out when
  // "INFO_sub" is moved.
  const auto moved = [&](const std::string& name) {
    return key_of(name) == key_of(source) ||
           key_of(name).starts_with(key_of(source) + "/");
  };
  const auto renamed = [&](const std::string& name) {
    // Cuts by length, which works for other capitals too, as lowercasing ASCII letters keeps the
    // length. Moving "INFO_sub" to "old" turns "INFO_sub/a" into "old/a".
    return target + name.substr(source.size());
  };
  // Built anew, because the keys of a map cannot be changed in place.
  std::map<std::string, std::string> kept_files;
  for (auto& [name, bytes] : files) {
    kept_files[moved(name) ? renamed(name) : name] = std::move(bytes);
  }
  files = std::move(kept_files);
  for (std::set<std::string>* names :
       {&folders, &unreadable, &read_only, &read_only_folders}) {
    std::set<std::string> kept_names;
    for (const std::string& name : *names) {
      kept_names.insert(moved(name) ? renamed(name) : name);
    }
    *names = std::move(kept_names);
  }
  for (auto& [handle, open] : open_) {
    if (moved(open.name)) open.name = renamed(open.name);
  }
  return true;
}

bool MemoryFiles::make_folder(const fs::path& path) {
  const std::lock_guard lock(mutex_);
  const std::string name = name_of(path);
  // Makes one level at a time: the parent has to exist already.
  if (name.empty() || has_folder(name) || !file_named(name).empty() ||
      !has_folder(folder_of(name))) {
    return failure();
  }
  folders.insert(name);
  return true;
}

bool MemoryFiles::remove_folder(const fs::path& path) {
  const std::lock_guard lock(mutex_);
  const std::string name = name_of(path);
  const std::string inside = key_of(name) + "/";
  const bool empty = std::none_of(
      files.begin(), files.end(),
      [&](const auto& file) { return key_of(file.first).starts_with(inside); });
  const bool holds_folder = std::any_of(
      folders.begin(), folders.end(),
      [&](const std::string& f) { return key_of(f).starts_with(inside); });
  // A folder known just through its files is never empty, so what gets past here is listed in
  // `folders`. The league's own folder cannot be removed.
  if (name.empty() || !has_folder(name) || !empty || holds_folder) {
    return failure();
  }
  std::erase_if(
      folders, [&](const std::string& f) { return key_of(f) == key_of(name); });
  return true;
}

void MemoryFiles::remove_file(const fs::path& path) {
  const std::lock_guard lock(mutex_);
  const std::string file = file_named(name_of(path));
  if (file.empty()) return;
  files.erase(file);
  // The marks go too, so a new file of this name starts without them. A writer still open on the
  // old one fails at its next write.
  unreadable.erase(file);
  read_only.erase(file);
}

bool MemoryFiles::sync_folder(const fs::path& folder) {
  const std::lock_guard lock(mutex_);
  return has_folder(name_of(folder)) || failure();
}

KeepResult MemoryFiles::hard_link(const fs::path&, const fs::path&,
                                  bool& supported) {
  // No links in memory: the kept file is a copy, as on FAT.
  supported = false;
  return KeepResult::kFailed;
}

bool MemoryFiles::ignores_case(const fs::path&) { return case_insensitive; }

bool MemoryFiles::share_like_league_folder(const fs::path&) { return true; }

LockFailure MemoryFiles::lock_folder(const std::function<void()>& on_wait,
                                     FolderLock& lock) {
  std::unique_lock guard(lock_mutex_);
  if (locked_) {
    // Freed during the callback, which is the caller's code: unlock_folder() needs this mutex and
    // would otherwise be held up until it returns.
    guard.unlock();
    on_wait();
    guard.lock();
    // Tests before sleeping and after each wake-up: the lock may have been freed during the
    // callback, or another waiter may have taken it first.
    lock_freed_.wait(guard, [this] { return !locked_; });
  }
  locked_ = true;
  lock = {};
  lock.file = 0;  // held: no file of the disk stands for it
  return LockFailure::kNone;
}

void MemoryFiles::unlock_folder(FolderLock& lock) {
  // Without this test, a lock that holds nothing would free the one another run holds.
  if (lock.held()) {
    const std::lock_guard guard(lock_mutex_);
    locked_ = false;
    lock_freed_.notify_all();
  }
  lock = {};
}

bool MemoryFiles::is_folder(const fs::path& path) {
  const std::lock_guard lock(mutex_);
  return has_folder(name_of(path));
}

std::vector<fs::path> MemoryFiles::folder_entries(const fs::path& folder) {
  const std::string name = name_of(folder);
  std::vector<fs::path> entries;
  // names_in_folder() takes `mutex_` itself, so it must not be held here.
  for (const std::string& entry : names_in_folder(name)) {
    entries.push_back(folder / entry);
  }
  return entries;
}

bool MemoryFiles::is_plain_file(const fs::path& path) {
  const std::lock_guard lock(mutex_);
  return !file_named(name_of(path)).empty();
}

bool MemoryFiles::identify(const fs::path& path, FileIdentity& identity) {
  const std::lock_guard lock(mutex_);
  const std::string name = name_of(path);
  if (file_named(name).empty() && !has_folder(name)) return failure();
  // Names are numbered from 1 as they are first asked about. try_emplace() keeps a number already
  // given, so a name has the same identity each time, and so do its other spellings where capitals
  // are ignored.
  const std::uint64_t next = identities_.size() + 1;
  identity.device = 1;
  identity.file = identities_.try_emplace(key_of(name), next).first->second;
  return true;
}

fs::path MemoryFiles::working_folder() { return fs::path(folder); }

bool MemoryFiles::enter_folder(const fs::path& entered) {
  // Only the league's own folder, whose name is empty, can be entered, and entering it changes
  // nothing.
  return name_of(absolute(entered)).empty();
}

fs::path MemoryFiles::absolute(const fs::path& path) {
  return path.has_root_directory() ? path : fs::path(folder) / path;
}

bool MemoryFiles::resolve(const fs::path& path, fs::path& resolved) {
  resolved = absolute(path).lexically_normal();
  // "/league/." is the folder itself, "/league", as the disk tells it.
  if (!resolved.has_filename() && resolved.has_relative_path()) {
    // A trailing slash shows as an empty file name, and the parent path is the same path without
    // it.
    resolved = resolved.parent_path();
  }
  return true;
}

std::int64_t MemoryFiles::now() { return clock; }

LocalTime MemoryFiles::local_time(std::int64_t seconds) {
  return time_in_zone(seconds, minutes_from_utc);
}

}  // namespace league
