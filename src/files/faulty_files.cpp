/*
 * Stands between file code and another LeagueFiles so that chosen calls fail or fall short. Nearly
 * every override follows one path: next_call() numbers the call and looks for a planned fault,
 * then the call either goes to the inner files or is refused through failed(). The plan, the
 * counts and the recorded pauses belong to the object and are guarded by its mutex, while the
 * cause of the last fault is kept per thread. last_failure() joins the two sources, which is why
 * results of the inner files go through passed().
 */
#include "files/faulty_files.h"

#include <algorithm>

namespace league {

namespace fs = std::filesystem;

namespace {

// The fault that the last call on this thread met, as errno would keep
// it: which FaultyFiles put it in, and its cause.
thread_local const FaultyFiles* faulted_by = nullptr;
// Means something only while faulted_by is set, so passed() need not reset it.
thread_local FileFailure faulted_cause = FileFailure::kOther;

// The enumerators serve as indexes into calls_: kOpen is 0 and kExchange 16, so kFileCallKinds
// must grow with the enum.
std::size_t index_of(FileCall kind) { return static_cast<std::size_t>(kind); }

// What the inner files did: a failure there is the cause to tell.
bool passed(bool succeeded) {
  // Without this, an earlier planned fault on this thread would hide the real cause. A success
  // leaves the old cause standing, as errno does.
  if (!succeeded) faulted_by = nullptr;
  return succeeded;
}

}  // namespace

// The range is kept with both ends included: nth 3 with times 2 covers calls 3 and 4. Calls made
// before the plan count too, since numbering starts with the object.
void FaultyFiles::fail(FileCall kind, std::size_t nth, FileFailure cause,
                       std::size_t times) {
  if (times == 0) return;
  const std::lock_guard lock(mutex_);
  planned_.push_back({kind, nth, nth + times - 1, Fault::kFail, cause});
}

// Only read_some() and write_bytes() tell shortening from failing; for the other kinds a planned
// shortening acts as a plain failure.
void FaultyFiles::shorten(FileCall kind, std::size_t nth, FileFailure cause) {
  const std::lock_guard lock(mutex_);
  planned_.push_back({kind, nth, nth, Fault::kShorten, cause});
}

std::size_t FaultyFiles::calls(FileCall kind) const {
  const std::lock_guard lock(mutex_);
  return calls_[index_of(kind)];
}

std::vector<std::chrono::milliseconds> FaultyFiles::waits() const {
  const std::lock_guard lock(mutex_);
  return waits_;
}

// The lock covers the counting and the lookup but not the inner call that follows, so slow flushes
// can still overlap.
FaultyFiles::Decision FaultyFiles::next_call(FileCall kind) {
  const std::lock_guard lock(mutex_);
  const std::size_t number = ++calls_[index_of(kind)];
  // Where plans overlap, the one added first decides.
  for (const Planned& planned : planned_) {
    if (planned.kind == kind && number >= planned.first &&
        number <= planned.last) {
      return {planned.fault, planned.cause};
    }
  }
  return {};
}

void FaultyFiles::failed(FileFailure cause) {
  faulted_by = this;
  faulted_cause = cause;
}

FileFailure FaultyFiles::last_failure() {
  // Comparing with this object keeps a fault put in by another FaultyFiles on the same thread from
  // being told as ours.
  return faulted_by == this ? faulted_cause : inner().last_failure();
}

void FaultyFiles::wait(std::chrono::milliseconds pause) {
  const std::lock_guard lock(mutex_);
  waits_.push_back(pause);
}

// Runs the shared reading code on this object instead of forwarding, so that the open, read and
// close inside it are counted and can fail.
OpenResult FaultyFiles::read(const std::string& name, FileBuffer& buffer) {
  return read_whole_file(name, buffer, *this);
}

std::vector<std::string> FaultyFiles::names_in_folder(
    const std::string& folder) {
  const Decision decision = next_call(FileCall::kList);
  if (decision.fault == Fault::kNone) return inner().names_in_folder(folder);
  failed(decision.cause);
  return {};
}

OpenResult FaultyFiles::open_regular(const fs::path& path, FileHandle& handle,
                                     std::uint64_t& size) {
  const Decision decision = next_call(FileCall::kOpen);
  if (decision.fault == Fault::kNone) {
    const OpenResult opened = inner().open_regular(path, handle, size);
    passed(opened == OpenResult::kOpened);
    return opened;
  }
  // Handle and size are left untouched here, as the inner files are never asked.
  failed(decision.cause);
  return decision.cause == FileFailure::kNoDescriptor
             ? OpenResult::kNoDescriptor
             : OpenResult::kUnreadable;
}

std::int64_t FaultyFiles::read_some(FileHandle handle, char* into,
                                    std::size_t count) {
  const Decision decision = next_call(FileCall::kRead);
  switch (decision.fault) {
    case Fault::kNone:
      break;
    case Fault::kShorten:
      // At least one byte is asked for, because a result of 0 would look like the end of the file:
      // 4097 becomes 2048, and 1 stays 1.
      count = std::max<std::size_t>(1, count / 2);
      break;
    case Fault::kFail:
      failed(decision.cause);
      return -1;
  }
  const std::int64_t got = inner().read_some(handle, into, count);
  passed(got >= 0);
  return got;
}

bool FaultyFiles::close_file(FileHandle handle) {
  const Decision decision = next_call(FileCall::kClose);
  // The inner close comes first even when a fault is planned, or the handle would stay open. The
  // planned cause is set afterwards and so wins over one from the inner files.
  const bool closed = passed(inner().close_file(handle));
  if (decision.fault == Fault::kNone) return closed;
  failed(decision.cause);
  return false;
}

// No fault of its own, but a failure of the inner files is theirs to tell.
bool FaultyFiles::may_replace(const fs::path& target, bool& had_old,
                              KeptFromOld& kept) {
  return passed(inner().may_replace(target, had_old, kept));
}

Created FaultyFiles::create_new(const fs::path& path, bool had_old,
                                const KeptFromOld& kept, FileHandle& handle) {
  const Decision decision = next_call(FileCall::kCreate);
  if (decision.fault == Fault::kNone) {
    const Created created = inner().create_new(path, had_old, kept, handle);
    passed(created == Created::kCreated);
    return created;
  }
  failed(decision.cause);
  // Not kNameTaken, which would make FileReplacer::stage() go on to another temporary name instead
  // of giving up.
  return Created::kFailed;
}

bool FaultyFiles::write_bytes(FileHandle handle, std::string_view bytes) {
  const Decision decision = next_call(FileCall::kWrite);
  switch (decision.fault) {
    case Fault::kNone:
      return passed(inner().write_bytes(handle, bytes));
    case Fault::kShorten:
      // Of 5 bytes, 2 are written. If even that half fails in the inner files, their cause is told
      // and not the planned one.
      if (!passed(
              inner().write_bytes(handle, bytes.substr(0, bytes.size() / 2)))) {
        return false;
      }
      break;
    case Fault::kFail:
      break;
  }
  failed(decision.cause);
  return false;
}

// A commit flushes from several threads, and numbers go out in order of arrival, so with more than
// one file the nth flush need not be that of the nth file.
bool FaultyFiles::flush(FileHandle handle) {
  const Decision decision = next_call(FileCall::kFlush);
  if (decision.fault == Fault::kNone) return passed(inner().flush(handle));
  failed(decision.cause);
  return false;
}

// FileReplacer tries a busy rename again, and each try is a call of its own: kBusy for calls 1 to
// 3 records pauses of 10, 20 and 40 ms, and the fourth try reaches the inner files.
bool FaultyFiles::move_over(const fs::path& from, const fs::path& to) {
  const Decision decision = next_call(FileCall::kRename);
  if (decision.fault == Fault::kNone)
    return passed(inner().move_over(from, to));
  failed(decision.cause);
  return false;
}

Exchanged FaultyFiles::exchange(const fs::path& a, const fs::path& b) {
  const Decision decision = next_call(FileCall::kExchange);
  // Refused exchanges are still counted, but they win over a planned fault and set no cause.
  if (exchanges_refused_) return Exchanged::kUnsupported;
  if (decision.fault == Fault::kNone) {
    const Exchanged done = inner().exchange(a, b);
    // kUnsupported is an answer and not a failure, so it leaves the last cause alone.
    passed(done != Exchanged::kFailed);
    return done;
  }
  failed(decision.cause);
  return Exchanged::kFailed;
}

bool FaultyFiles::rename_folder(const fs::path& from, const fs::path& to) {
  const Decision decision = next_call(FileCall::kRenameFolder);
  if (decision.fault == Fault::kNone) {
    return passed(inner().rename_folder(from, to));
  }
  failed(decision.cause);
  return false;
}

bool FaultyFiles::make_folder(const fs::path& path) {
  const Decision decision = next_call(FileCall::kMakeFolder);
  if (decision.fault == Fault::kNone) return passed(inner().make_folder(path));
  failed(decision.cause);
  return false;
}

bool FaultyFiles::remove_folder(const fs::path& path) {
  const Decision decision = next_call(FileCall::kRemoveFolder);
  if (decision.fault == Fault::kNone)
    return passed(inner().remove_folder(path));
  failed(decision.cause);
  return false;
}

// With no result to return, a planned fault shows only in last_failure() and in the file still
// being there.
void FaultyFiles::remove_file(const fs::path& path) {
  const Decision decision = next_call(FileCall::kRemove);
  if (decision.fault == Fault::kNone) {
    inner().remove_file(path);
  } else {
    failed(decision.cause);
  }
}

// FileReplacer repeats a sync that lacks a descriptor up to 5 times, so kNoDescriptor must cover 6
// calls in a row to make it give up.
bool FaultyFiles::sync_folder(const fs::path& folder) {
  const Decision decision = next_call(FileCall::kSyncFolder);
  if (decision.fault == Fault::kNone)
    return passed(inner().sync_folder(folder));
  failed(decision.cause);
  return false;
}

bool FaultyFiles::share_like_league_folder(const fs::path& made) {
  const Decision decision = next_call(FileCall::kShare);
  if (decision.fault == Fault::kNone) {
    return passed(inner().share_like_league_folder(made));
  }
  failed(decision.cause);
  return false;
}

LockFailure FaultyFiles::lock_folder(const std::function<void()>& on_wait,
                                     FolderLock& lock) {
  const Decision decision = next_call(FileCall::kLock);
  if (decision.fault == Fault::kNone) return inner().lock_folder(on_wait, lock);
  failed(decision.cause);
  // The caller must not be left with a lock it held in this variable before; on_wait is not called
  // either.
  lock = {};
  switch (decision.cause) {
    case FileFailure::kNoRoom:
      return LockFailure::kNoRoom;
    case FileFailure::kNoDescriptor:
      return LockFailure::kNoDescriptor;
    default:
      return LockFailure::kCannotCreate;
  }
}

KeepResult FaultyFiles::hard_link(const fs::path& existing,
                                  const fs::path& link, bool& supported) {
  const Decision decision = next_call(FileCall::kLink);
  if (decision.fault == Fault::kNone) {
    const KeepResult linked = inner().hard_link(existing, link, supported);
    passed(linked == KeepResult::kKept);
    return linked;
  }
  failed(decision.cause);
  // Says that links work here and this one failed. With false, FileReplacer::keep_file() would
  // fall back to a copy and the fault would go unnoticed.
  supported = true;
  return KeepResult::kFailed;
}

// Shares the kList count with names_in_folder(), so a plan for the nth listing counts both. A
// failed listing looks like an empty folder unless last_failure() is asked.
std::vector<fs::path> FaultyFiles::folder_entries(const fs::path& folder) {
  const Decision decision = next_call(FileCall::kList);
  if (decision.fault == Fault::kNone) return inner().folder_entries(folder);
  failed(decision.cause);
  return {};
}

}  // namespace league
