/*
 * Hands each call to the method of the same name on inner_, with the arguments unchanged, and
 * returns its result as it came. Nothing is checked, cached or translated on the way, so handles,
 * locks and failure codes all belong to inner_. A handle or lock obtained through one method
 * therefore has to go back through this object or inner_ itself, not to an unrelated one.
 */
#include "files/forwarding_files.h"

namespace league {

namespace fs = std::filesystem;

// The steps that inner_ takes to read are calls on inner_ itself: they do not come back through
// open_regular() or read_some() of this object, so a change to those two does not affect this
// call.
OpenResult ForwardingFiles::read(const std::string& name, FileBuffer& buffer) {
  return inner_.read(name, buffer);
}

std::vector<std::string> ForwardingFiles::names_in_folder(
    const std::string& folder) {
  return inner_.names_in_folder(folder);
}

EntryKind ForwardingFiles::entry_kind(const std::string& name) {
  return inner_.entry_kind(name);
}

WriteBlock ForwardingFiles::write_block(const std::string& name) {
  return inner_.write_block(name);
}

std::string ForwardingFiles::file_key(const std::string& name) {
  return inner_.file_key(name);
}

std::string ForwardingFiles::folder_shown() { return inner_.folder_shown(); }

OpenResult ForwardingFiles::open_regular(const fs::path& path,
                                         FileHandle& handle,
                                         std::uint64_t& size) {
  return inner_.open_regular(path, handle, size);
}

// One call may bring less than count: DiskFiles on Windows asks for at most 1 << 30 bytes at a
// time, so 3 GiB takes at least three calls. It returns -1 on failure.
std::int64_t ForwardingFiles::read_some(FileHandle handle, char* into,
                                        std::size_t count) {
  return inner_.read_some(handle, into, count);
}

bool ForwardingFiles::close_file(FileHandle handle) {
  return inner_.close_file(handle);
}

bool ForwardingFiles::may_replace(const fs::path& target, bool& had_old,
                                  KeptFromOld& kept) {
  return inner_.may_replace(target, had_old, kept);
}

// had_old and kept are what may_replace() filled in for the target; on Windows they carry, for
// example, a hidden attribute from the old file to the new one.
Created ForwardingFiles::create_new(const fs::path& path, bool had_old,
                                    const KeptFromOld& kept,
                                    FileHandle& handle) {
  return inner_.create_new(path, had_old, kept, handle);
}

bool ForwardingFiles::write_bytes(FileHandle handle, std::string_view bytes) {
  return inner_.write_bytes(handle, bytes);
}

bool ForwardingFiles::flush(FileHandle handle) { return inner_.flush(handle); }

bool ForwardingFiles::move_over(const fs::path& from, const fs::path& to) {
  return inner_.move_over(from, to);
}

// kUnsupported passes through as it is, and Windows always gives it; no fallback is tried here.
Exchanged ForwardingFiles::exchange(const fs::path& a, const fs::path& b) {
  return inner_.exchange(a, b);
}

bool ForwardingFiles::rename_folder(const fs::path& from, const fs::path& to) {
  return inner_.rename_folder(from, to);
}

bool ForwardingFiles::make_folder(const fs::path& path) {
  return inner_.make_folder(path);
}

bool ForwardingFiles::remove_folder(const fs::path& path) {
  return inner_.remove_folder(path);
}

void ForwardingFiles::remove_file(const fs::path& path) {
  inner_.remove_file(path);
}

bool ForwardingFiles::sync_folder(const fs::path& folder) {
  return inner_.sync_folder(folder);
}

// supported is set by inner_ and separates a file system without links from other failures, as
// both come back as kFailed.
KeepResult ForwardingFiles::hard_link(const fs::path& existing,
                                      const fs::path& link, bool& supported) {
  return inner_.hard_link(existing, link, supported);
}

bool ForwardingFiles::share_like_league_folder(const fs::path& made) {
  return inner_.share_like_league_folder(made);
}

bool ForwardingFiles::read_link(const fs::path& path, fs::path& target) {
  return inner_.read_link(path, target);
}

bool ForwardingFiles::is_folder(const fs::path& path) {
  return inner_.is_folder(path);
}

bool ForwardingFiles::is_plain_file(const fs::path& path) {
  return inner_.is_plain_file(path);
}

std::vector<fs::path> ForwardingFiles::folder_entries(const fs::path& folder) {
  return inner_.folder_entries(folder);
}

bool ForwardingFiles::list_folder(const fs::path& folder,
                                  FolderListing& listing) {
  return inner_.list_folder(folder, listing);
}

bool ForwardingFiles::identify(const fs::path& path, FileIdentity& identity) {
  return inner_.identify(path, identity);
}

bool ForwardingFiles::ignores_case(const fs::path& folder) {
  return inner_.ignores_case(folder);
}

// on_wait runs inside this call, and on Windows again after every pause while another run holds
// the lock, so it must bear being called many times.
LockFailure ForwardingFiles::lock_folder(const std::function<void()>& on_wait,
                                         FolderLock& lock) {
  return inner_.lock_folder(on_wait, lock);
}

void ForwardingFiles::unlock_folder(FolderLock& lock) {
  inner_.unlock_folder(lock);
}

bool ForwardingFiles::give_up_lock_file(FolderLock& lock) {
  return inner_.give_up_lock_file(lock);
}

// On Windows this reads the calling thread's last error, so ask right after the failed call: a
// system call added in between, here or in a caller, could overwrite it.
FileFailure ForwardingFiles::last_failure() { return inner_.last_failure(); }

void ForwardingFiles::wait(std::chrono::milliseconds pause) {
  inner_.wait(pause);
}

fs::path ForwardingFiles::working_folder() { return inner_.working_folder(); }

bool ForwardingFiles::enter_folder(const fs::path& folder) {
  return inner_.enter_folder(folder);
}

fs::path ForwardingFiles::absolute(const fs::path& path) {
  return inner_.absolute(path);
}

bool ForwardingFiles::resolve(const fs::path& path, fs::path& resolved) {
  return inner_.resolve(path, resolved);
}

std::int64_t ForwardingFiles::now() { return inner_.now(); }

// The moment comes from the caller and now() is not asked again, so one reading can serve several
// uses.
LocalTime ForwardingFiles::local_time(std::int64_t seconds) {
  return inner_.local_time(seconds);
}

}  // namespace league
