// What the POSIX and the Windows file code share: reading a whole input
// file, the temporary names, links and the leftovers of killed runs.
#include "files/files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <new>
#include <random>
#include <system_error>
#include <thread>

#include "files/league_files.h"
#include "textfile/ascii.h"

namespace league {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryPrefix = "~league-";
constexpr std::string_view kTemporarySuffix = ".tmp";

// How many links are followed from a report to the file it stands for, as
// many as a POSIX system follows itself.
constexpr int kMaxLinksFollowed = 40;

// The file that `path` stands for once every symbolic link on the way is
// followed; `path` itself when it is no link or cannot be read as one.
fs::path resolve_links(LeagueFiles& files, fs::path path) {
  for (int hop = 0; hop < kMaxLinksFollowed; ++hop) {
    fs::path link;
    if (!files.read_link(path, link)) return path;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path;
}

// A virus scanner, an indexer or a folder-sync client often holds a file
// that was just written open, for a moment or for seconds (on Windows,
// where opening or replacing it fails while it does). Such failures are
// tried again, the pause doubling from 10 ms up to half a second, about
// six seconds in all.
constexpr int kBusyAttempts = 18;
constexpr auto kFirstBusyPause = std::chrono::milliseconds(10);
constexpr auto kLongestBusyPause = std::chrono::milliseconds(500);

// Runs `attempt` until it succeeds or fails for another cause than a busy
// file, kBusyAttempts times at most.
template <typename Attempt>
bool retry_while_busy(LeagueFiles& files, Attempt attempt) {
  auto pause = kFirstBusyPause;
  for (int tries = 1;; ++tries) {
    if (attempt()) return true;
    if (files.last_failure() != FileFailure::kBusy || tries == kBusyAttempts) {
      return false;
    }
    files.wait(pause);
    pause = std::min(pause * 2, kLongestBusyPause);
  }
}

// How often, and after what pause, a folder's sync that found no
// descriptor is tried again: the workers' reads may hold every descriptor
// for a moment, and once the renames are done only this stands between
// them and Complete.
constexpr int kRoomRetries = 5;
constexpr auto kRoomRetryPause = std::chrono::milliseconds(20);

bool sync_folder_retrying(LeagueFiles& files, const fs::path& folder) {
  for (int retry = 0;; ++retry) {
    if (files.sync_folder(folder)) return true;
    if (retry == kRoomRetries ||
        files.last_failure() != FileFailure::kNoDescriptor) {
      return false;
    }
    files.wait(kRoomRetryPause * (retry + 1));
  }
}

bool failed_for_room(LeagueFiles& files) {
  const FileFailure failure = files.last_failure();
  return failure == FileFailure::kNoRoom ||
         failure == FileFailure::kNoDescriptor;
}

bool move_over(LeagueFiles& files, const fs::path& from, const fs::path& to) {
  return retry_while_busy(files, [&] { return files.move_over(from, to); });
}

// The size of the folder part of a league name, as written: "INFO_sub/"
// of "INFO_sub/x".
std::size_t folder_part_size(std::string_view name) {
  const std::size_t folder_end = name.find_last_of("/\\");
  return folder_end == std::string_view::npos ? 0 : folder_end + 1;
}

std::string_view folder_prefix(std::string_view name) {
  return name.substr(0, folder_part_size(name));
}

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::atomic<bool> shortcuts{std::getenv("LEAGUE_EVERY_CALL") == nullptr};

}  // namespace

namespace detail {
bool file_shortcuts() { return shortcuts.load(std::memory_order_relaxed); }
void set_file_shortcuts(bool on) { shortcuts.store(on); }
}  // namespace detail

InputFile::~InputFile() { close(); }

OpenResult InputFile::open(const std::string& name) {
  // A name with a NUL byte would be cut there and open another file.
  if (name.empty() || name.find('\0') != std::string::npos) {
    close();
    return OpenResult::kMissing;
  }
  return open_path(file_path(name));
}

OpenResult InputFile::open_path(const fs::path& path) {
  close();
  OpenResult opened = OpenResult::kMissing;
  retry_while_busy(files_, [&] {
    opened = files_.open_regular(path, handle_, size_, status_);
    return opened != OpenResult::kUnreadable;
  });
  return opened;
}

void InputFile::close() {
  if (handle_ != kNoFile) files_.close_file(handle_);
  handle_ = kNoFile;
}

bool InputFile::read_all(FileBuffer& buffer) const {
  buffer.status_ = status_;
  std::string& storage = buffer.storage_;
  // Room for the whole file and one byte more, so that a single read takes
  // it all and the next finds its end; a file that grew takes more reads.
  constexpr std::uint64_t kFirstReadMost = std::uint64_t{1} << 30;
  const auto wanted = static_cast<std::size_t>(std::min(size_, kFirstReadMost));
  if (storage.size() < wanted + 1) storage.resize(wanted + 1);
  std::size_t filled = 0;
  for (;;) {
    // The whole size that the open found is the file as the run reads it:
    // one more read would only find its end. (A file that tells no size,
    // as some of the system's own do, is read to its end.)
    if (filled == size_ && size_ > 0 && size_ < kFirstReadMost &&
        detail::file_shortcuts()) {
      buffer.size_ = filled;
      return true;
    }
    if (filled == storage.size()) storage.resize(storage.size() * 2);
    const std::int64_t got = files_.read_some(handle_, storage.data() + filled,
                                              storage.size() - filled);
    if (got <= 0) {
      buffer.size_ = filled;
      return got == 0;
    }
    filled += static_cast<std::size_t>(got);
  }
}

OpenResult read_whole_file(const std::string& name, FileBuffer& buffer,
                           LeagueFiles& files) {
  buffer.assign({});
  InputFile file(files);
  const OpenResult opened = file.open(name);
  if (opened != OpenResult::kOpened) return opened;
  return file.read_all(buffer) ? OpenResult::kOpened : OpenResult::kUnreadable;
}

OpenResult read_whole_file(const std::string& name, std::string& bytes,
                           LeagueFiles& files) {
  FileBuffer buffer;
  const OpenResult read = read_whole_file(name, buffer, files);
  bytes.assign(buffer.bytes());
  return read;
}

void remove_leftover_temporaries(const fs::path& folder,
                                 const NameInUse& in_use, LeagueFiles& files) {
  for (const fs::path& entry : files.folder_entries(folder)) {
    std::string name;
    try {
      name = entry.filename().string();
    } catch (const std::system_error&) {
      continue;  // a name the code page cannot show is none of ours
    }
    if (!is_temporary_name(name) || in_use(entry.lexically_normal().string())) {
      continue;
    }
    // Only a file: a link, a folder or a FIFO of that name is not ours.
    if (files.is_plain_file(entry)) files.remove_file(entry);
  }
}

std::vector<fs::path> folder_entries(const fs::path& folder,
                                     LeagueFiles& files) {
  return files.folder_entries(folder);
}

void remove_tree(const fs::path& path, LeagueFiles& files) {
  fs::path target;
  if (files.read_link(path, target)) {
    files.remove_file(path);
    files.remove_folder(path);  // Windows removes a link to a folder so
    return;
  }
  if (files.is_folder(path)) {
    for (const fs::path& entry : files.folder_entries(path)) {
      remove_tree(entry, files);
    }
    files.remove_folder(path);
    return;
  }
  files.remove_file(path);
}

fs::path file_behind(const std::string& name, LeagueFiles& files) {
  return resolve_links(files, file_path(name));
}

fs::path replacement_folder(const std::string& name, LeagueFiles& files) {
  const fs::path folder = resolve_links(files, file_path(name)).parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

std::string file_key(const std::string& name, LeagueFiles& files) {
  return file_key(file_path(name), files);
}

namespace {

// `kind`, then the 16 bytes of `identity`.
std::string identity_key(char kind, const FileIdentity& identity) {
  std::string key(1, kind);
  for (std::uint64_t part : {identity.device, identity.file}) {
    for (int byte = 0; byte < 8; ++byte) {
      key += static_cast<char>((part >> (8 * byte)) & 0xFF);
    }
  }
  return key;
}

}  // namespace

std::string file_key(const fs::path& file, LeagueFiles& files) {
  FileIdentity identity;
  // The identity of a file that is there is that of the file at the end of
  // its links, which the system follows itself.
  if (detail::file_shortcuts() && files.identify(file, identity)) {
    return identity_key('\x01', identity);
  }
  const fs::path path = resolve_links(files, file);
  if (files.identify(path, identity)) return identity_key('\x01', identity);
  // Made absolute first: the normal form of a relative name that does not
  // exist yet would keep its spelling ("./x" and "x" two keys).
  const fs::path from_root = files.absolute(path);
  // A file not there yet, in a folder that is: the folder, however its
  // name is spelled, and the file's name as that folder compares names.
  const fs::path name = from_root.filename();
  const fs::path folder = from_root.parent_path();
  if (!from_root.empty() && !name.empty() && name != "." && name != ".." &&
      files.identify(folder, identity)) {
    return identity_key('\x02', identity) +
           comparable_name(name, files.ignores_case(folder));
  }
  fs::path absolute;
  if (!files.resolve(from_root, absolute)) {
    absolute = from_root.lexically_normal();
  }
  return "\x03" + comparable_path(absolute);
}

void FolderListing::add(std::string_view name, bool plain_file,
                        FileIdentity identity) {
  entries_.push_back({names_.size(), name.size(), plain_file, identity});
  names_.append(name);
}

void FolderListing::sort() {
  std::sort(entries_.begin(), entries_.end(),
            [this](const Entry& a, const Entry& b) {
              return name_of(a) < name_of(b);
            });
}

const FolderListing::Entry* FolderListing::find(std::string_view name) const {
  const auto found =
      std::lower_bound(entries_.begin(), entries_.end(), name,
                       [this](const Entry& entry, std::string_view wanted) {
                         return name_of(entry) < wanted;
                       });
  return found != entries_.end() && name_of(*found) == name ? &*found : nullptr;
}

LeagueFileKeys::LeagueFileKeys(LeagueFiles& files) : files_(files) {
  // A folder that ignores capitals may hold a name in other ones: the
  // listing cannot tell that the name is not there.
  listed_ = detail::file_shortcuts() && files.list_folder(".", listing_) &&
            !files.ignores_case(files.absolute(file_path("x")).parent_path());
}

LeagueFileKeys::Listed LeagueFileKeys::listed(
    const std::string& name, const FileIdentity** identity) const {
  if (!listed_) return Listed::kUnknown;
  const Path path = file_path(name);
  if (path.empty() || path.has_parent_path() || path.has_root_path() ||
      path == "." || path == "..") {
    return Listed::kUnknown;
  }
  // The listing's own bytes: only a system whose names are bytes lists.
  const FolderListing::Entry* entry = listing_.find(path.string());
  if (entry == nullptr) return Listed::kNothing;
  if (!entry->plain_file) return Listed::kOther;
  if (identity != nullptr) *identity = &entry->identity;
  return Listed::kPlainFile;
}

std::string LeagueFileKeys::key(const std::string& name) const {
  const FileIdentity* identity = nullptr;
  switch (listed(name, &identity)) {
    case Listed::kPlainFile:
      return identity_key('\x01', *identity);
    case Listed::kNothing:
      return identity_key('\x02', listing_.folder) +
             comparable_name(file_path(name), false);
    case Listed::kOther:
    case Listed::kUnknown:
      break;
  }
  return files_.file_key(name);
}

bool LeagueFileKeys::stays_in_league_folder(const std::string& name) const {
  const Listed kind = listed(name);
  return kind == Listed::kPlainFile || kind == Listed::kNothing;
}

namespace {

bool all_of_class(std::string_view text, bool (*in_class)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), in_class);
}

bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }

constexpr std::size_t kRandomDigits = 8;

}  // namespace

bool is_temporary_name(std::string_view name) {
  if (name.size() <= kTemporaryPrefix.size() + kTemporarySuffix.size() ||
      name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix ||
      name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix) {
    return false;
  }
  const std::string_view middle = name.substr(
      kTemporaryPrefix.size(),
      name.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
  // An earlier version's: a number alone.
  if (all_of_class(middle, is_digit)) return true;
  // Process id, random part, number.
  const std::size_t first_dash = middle.find('-');
  const std::size_t last_dash = middle.rfind('-');
  if (first_dash == std::string_view::npos ||
      last_dash != first_dash + 1 + kRandomDigits) {
    return false;
  }
  return all_of_class(middle.substr(0, first_dash), is_digit) &&
         all_of_class(middle.substr(first_dash + 1, kRandomDigits),
                      is_hex_digit) &&
         all_of_class(middle.substr(last_dash + 1), is_digit);
}

bool names_a_temporary_file(std::string_view name) {
  return is_temporary_name(name.substr(folder_part_size(name)));
}

std::string temporary_name(std::string_view run, std::uint64_t number) {
  std::string name(kTemporaryPrefix);
  name += run;
  name += '-';
  name += std::to_string(number);
  name += kTemporarySuffix;
  return name;
}

std::string run_tag() {
  // The random part keeps apart two runs with one process id on two
  // machines that share the folder; the time, a run on a system whose
  // random device is not random.
  std::uint64_t random =
      static_cast<std::uint64_t>(
          std::chrono::steady_clock::now().time_since_epoch().count()) ^
      static_cast<std::uint64_t>(
          std::chrono::system_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    random ^= (std::uint64_t{device()} << 32) | device();
  } catch (...) {
    // No random device: the clocks alone.
  }
  random ^= random >> 32;
  std::string tag = std::to_string(process_id());
  tag += '-';
  constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t digit = 0; digit < kRandomDigits; ++digit) {
    tag += kHex[(random >> (4 * digit)) & 0xF];
  }
  return tag;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

std::string ascii_lowercase(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = ascii_lower(c);
  return lower;
}

std::string ascii_case_swapped(std::string_view name) {
  std::string swapped(name);
  for (char& c : swapped) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    } else if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return swapped;
}

bool same_file_name(std::string_view a, std::string_view b,
                    bool ignoring_case) {
  return ignoring_case ? same_ignoring_case(a, b) : a == b;
}

bool same_file_name(std::string_view a, std::string_view b) {
  return same_file_name(a, b, names_ignore_case_by_default());
}

bool file_name_less(std::string_view a, std::string_view b,
                    bool ignoring_case) {
  if (!ignoring_case) return a < b;
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(ascii_lower(x)) <
               static_cast<unsigned char>(ascii_lower(y));
      });
}

bool file_name_less(std::string_view a, std::string_view b) {
  return file_name_less(a, b, names_ignore_case_by_default());
}

namespace detail {

// The threads that flush a commit's files, kept from one commit to the
// next: starting 64 threads for every batch costs more system calls than
// the batch's own file work. Each thread takes one share of every round.
class FlushCrew {
 public:
  FlushCrew() = default;
  ~FlushCrew() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  FlushCrew(const FlushCrew&) = delete;
  FlushCrew& operator=(const FlushCrew&) = delete;

  // Room for the threads of `shares` shares; may throw.
  void reserve(std::size_t shares) { threads_.reserve(shares); }

  // Runs share(0) to share(shares - 1) at once and returns when all are
  // done: share 0 here, the others on the crew's threads, a share whose
  // thread could not be started here too. After reserve(shares), never
  // throws for want of memory.
  void run(std::size_t shares, const std::function<void(std::size_t)>& share) {
    start_threads(shares - 1);
    const std::size_t on_crew = std::min(shares - 1, threads_.size());
    {
      const std::lock_guard lock(mutex_);
      share_ = &share;
      shares_on_crew_ = on_crew;
      unfinished_ = on_crew;
      ++round_;
    }
    if (on_crew > 0) start_.notify_all();
    share(0);
    for (std::size_t first = on_crew + 1; first < shares; ++first) {
      share(first);
    }
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return unfinished_ == 0; });
    share_ = nullptr;
  }

 private:
  void start_threads(std::size_t wanted) {
    while (threads_.size() < wanted && !failed_to_start_) {
      const std::size_t index = threads_.size();
      std::thread thread =
          start_worker_thread([this, index] { serve(index + 1); });
      if (!thread.joinable()) {
        failed_to_start_ = true;  // the caller takes the rest
        break;
      }
      threads_.push_back(std::move(thread));
    }
  }

  void serve(std::size_t share) {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      start_.wait(lock, [this, seen] { return stopping_ || round_ != seen; });
      if (stopping_) return;
      seen = round_;
      if (share > shares_on_crew_) continue;
      const std::function<void(std::size_t)>& work = *share_;
      lock.unlock();
      work(share);
      lock.lock();
      if (--unfinished_ == 0) finished_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable start_;     // a round began, or the crew stops
  std::condition_variable finished_;  // the last share of a round is done
  const std::function<void(std::size_t)>* share_ = nullptr;
  std::size_t shares_on_crew_ = 0;
  std::size_t unfinished_ = 0;
  std::uint64_t round_ = 0;
  bool stopping_ = false;
  bool failed_to_start_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace detail

namespace {

// Files a run holds open besides those it stages: the standard streams,
// the folder's lock, the files the workers read, and a margin.
constexpr std::size_t kOtherOpenFiles = 64;

// A batch may take the files that the others leave.
std::size_t staging_room() {
  const std::size_t open_files = most_open_files();
  if (open_files < kOtherOpenFiles + 1) return 1;
  return std::min(FileReplacer::kMaxStaged, open_files - kOtherOpenFiles);
}

}  // namespace

FileReplacer::FileReplacer(LeagueFiles& files, NameInUse in_use, Links links)
    : files_(files),
      in_use_(std::move(in_use)),
      links_(links),
      max_staged_(staging_room()),
      run_tag_(run_tag()) {
  // Room for every file of a batch, taken now: once a temporary file is on
  // the disk, nothing may fail before it is known to be staged.
  staged_.reserve(max_staged_);
}

FileReplacer::~FileReplacer() { discard(staged_, 0); }

bool FileReplacer::stage(const std::string& target, std::string_view bytes,
                         const OpenedStatus& old_file) {
  return stage(
      target, [bytes](const Appender& append) { return append(bytes); },
      old_file);
}

bool FileReplacer::stage(const std::string& target,
                         const std::function<bool(const Appender&)>& write,
                         const OpenedStatus& old_file) {
  lacked_room_ = false;
  if (staged_.size() == max_staged_) return false;
  league_folder_ = folder_prefix(target);
  bool had_old = false;
  KeptFromOld kept;
  fs::path resolved;
  if (old_file.known && detail::file_shortcuts()) {
    resolved = file_path(target);
    had_old = true;
    kept = {old_file.mode & 0777, old_file.owner, old_file.group};
    // A write-protected report stays as it is (the owner's write bit).
    constexpr std::uint32_t kOwnerWrite = 0200;
    if ((old_file.mode & kOwnerWrite) == 0) return false;
  } else if (!may_replace_target(target, resolved, had_old, kept)) {
    return false;
  }
  if (detail::file_shortcuts()) {
    kept.made_here = &status_of_new_files(resolved.parent_path());
  }
  // Below max_staged_, never more than kMaxStaged: a slot of its own.
  const std::size_t slot = staged_.size();
  static_assert(FileReplacer::kMaxStaged <= detail::kInterruptionSlots,
                "a staged file without a slot would outlive an interruption");
  // Names are tried until one is free; a taken name alone never fails.
  for (int attempt = 0; attempt < 1'000'000; ++attempt) {
    // Everything that allocates comes before the file is made.
    Staged entry{next_temporary(resolved.parent_path()), resolved, -1, slot};
    const fs::path& temporary = entry.temporary;
    // Armed first, so that no moment passes with the file on the disk and
    // unknown to the handler. A name of ours that is taken is no league
    // file: a killed run's leftover, which may go.
    FileHandle handle = kNoFile;
    bool appended = true;
    const Appender append = [&handle, &appended, this](std::string_view piece) {
      if (appended && !files_.write_bytes(handle, piece)) {
        appended = false;
        lacked_room_ = failed_for_room(files_);
      }
      return appended;
    };
    Created created = Created::kFailed;
    {
      const detail::CreationGuard guard;
      detail::remove_on_interruption(slot, temporary);
      created = files_.create_new(temporary, had_old, kept, handle);
    }
    if (created == Created::kCreated) {
      bool written = false;
      try {
        written = write(append) && appended;
      } catch (...) {  // what is not staged never happened
        files_.close_file(handle);
        files_.remove_file(temporary);
        detail::remove_on_interruption(slot, {});
        throw;
      }
      if (!written) {
        files_.close_file(handle);
        files_.remove_file(temporary);
        break;
      }
      entry.handle = handle;
      staged_.push_back(std::move(entry));  // within the reserved room
      return true;
    }
    detail::remove_on_interruption(slot, {});
    if (created == Created::kFailed) {
      lacked_room_ = failed_for_room(files_);
      return false;
    }
  }
  detail::remove_on_interruption(slot, {});
  return false;
}

bool FileReplacer::may_replace_target(const std::string& target,
                                      fs::path& resolved, bool& had_old,
                                      KeptFromOld& kept) {
  resolved = file_path(target);
  if (links_ == Links::kReplace) {
    return files_.may_replace(resolved, had_old, kept);
  }
  // An old file that the status shows is no link: it is the target itself,
  // and the one look at it is enough.
  bool may = false;
  const bool looked_first = detail::file_shortcuts();
  if (looked_first) {
    may = files_.may_replace(resolved, had_old, kept);
    if (had_old) return may;
  }
  fs::path behind = resolve_links(files_, resolved);
  if (looked_first && behind == resolved) return may;
  resolved = std::move(behind);
  had_old = false;
  kept = {};
  return files_.may_replace(resolved, had_old, kept);
}

bool FileReplacer::may_stage(const std::string& target, LeagueFiles& files) {
  if (detail::file_shortcuts()) {
    // An old file that the status shows is no link is the target itself,
    // in a folder that is there: the one look at it is enough.
    bool had_old = false;
    KeptFromOld kept;
    const bool may = files.may_replace(file_path(target), had_old, kept);
    if (had_old) return may;
  }
  const fs::path resolved = resolve_links(files, file_path(target));
  const fs::path folder =
      resolved.has_parent_path() ? resolved.parent_path() : fs::path(".");
  if (!files.is_folder(folder)) return false;
  bool had_old = false;
  KeptFromOld kept;
  return files.may_replace(resolved, had_old, kept);
}

std::size_t FileReplacer::commit() {
  lacked_room_ = false;
  return commit_files(staged_, lacked_room_, keeper_);
}

std::size_t FileReplacer::commit_files(std::vector<Staged>& batch,
                                       bool& lacked_room,
                                       ReplacedFileKeeper* keeper) {
  // Nothing staged: nothing to keep, flush, rename or sync.
  if (batch.empty()) return 0;
  // What a keeper asks for comes before any rename: the files it keeps
  // are on the disk before the first of them is replaced.
  if (keeper != nullptr && !keeper->commit_begins(batch.size())) {
    lacked_room = keeper->short_of_room();
    discard(batch, 0);
    keeper->commit_ended(0, 0);
    return 0;
  }
  bool own_flushed = true;
  // A flush waits for the disk; flushes that wait at the same time are
  // written together (ext4 takes them into one journal commit).
  constexpr std::size_t kFlushThreads = 64;
  const std::size_t threads = std::min(kFlushThreads, batch.size());
  LeagueFiles& files = files_;
  const auto flush_share = [&batch, &files, threads, keeper,
                            &own_flushed](std::size_t first) {
    if (keeper != nullptr && first == 0) own_flushed = keeper->flush_own();
    for (std::size_t i = first; i < batch.size(); i += threads) {
      // A file whose old one could not be kept is not renamed.
      if (keeper != nullptr && !keeper->keep(i, batch[i].target)) {
        batch[i].lacked_room = failed_for_room(files);
        continue;
      }
      batch[i].flushed = files.flush(batch[i].handle);
      // Asked on the thread that flushed: the cause is the thread's own.
      if (!batch[i].flushed) batch[i].lacked_room = failed_for_room(files);
    }
  };
  // Each folder renamed into, with the first file renamed into it; room
  // for all taken before anything is renamed.
  std::vector<std::pair<fs::path, std::size_t>> folders;
  folders.reserve(batch.size());
  if (!flushed_by_crew(threads, flush_share)) {
    JoiningThreads flushers(threads);
    for (std::size_t first = 0; first < threads; ++first) {
      std::thread flusher =
          start_worker_thread([&flush_share, first] { flush_share(first); });
      // A share whose thread did not start is flushed here.
      if (!flusher.joinable()) {
        flush_share(first);
        continue;
      }
      flushers.add(std::move(flusher));
    }
  }

  for (Staged& file : batch) {
    // Network file systems report a failed write at the close.
    if (!files_.close_file(file.handle) && file.flushed) {
      file.flushed = false;
      file.lacked_room = failed_for_room(files_);
    }
    file.handle = kNoFile;
  }
  // Nothing is renamed before what the keeper kept is on the disk.
  const bool may_rename =
      keeper == nullptr || (own_flushed && keeper->kept_durably());
  std::size_t committed = 0;
  while (
      may_rename && committed < batch.size() && batch[committed].flushed &&
      move_over(files_, batch[committed].temporary, batch[committed].target)) {
    detail::remove_on_interruption(batch[committed].slot, {});
    if (committed == 0 && keeper != nullptr) keeper->first_renamed();
    const fs::path folder = batch[committed].target.parent_path();
    if (std::none_of(
            folders.begin(), folders.end(),
            [&folder](const auto& known) { return known.first == folder; })) {
      folders.emplace_back(folder, committed);
    }
    ++committed;
  }
  lacked_room =
      committed < batch.size() && (batch[committed].lacked_room ||
                                   (!may_rename && keeper->short_of_room()));
  discard(batch, committed);
  std::size_t durable = committed;
  for (const auto& [folder, first] : folders) {
    if (!sync_folder_retrying(files_, folder)) {
      durable = std::min(durable, first);
    }
  }
  const std::size_t renamed = committed;
  if (keeper != nullptr) keeper->commit_ended(durable, renamed);
  return durable;
}

bool FileReplacer::flushed_by_crew(
    std::size_t shares, const std::function<void(std::size_t)>& share) {
  if (!detail::file_shortcuts()) return false;
  // Nothing is flushed before the crew and its room are there: without
  // them the commit starts threads of its own.
  try {
    if (!crew_) crew_ = std::make_unique<detail::FlushCrew>();
    crew_->reserve(shares);
  } catch (const std::bad_alloc&) {
    return false;
  }
  crew_->run(shares, share);
  return true;
}

namespace {

// Writes `bytes` to the new file `path` and flushes it; nothing is left
// of it when that fails.
KeepResult write_flushed_file(LeagueFiles& files, const fs::path& path,
                              std::string_view bytes) {
  FileHandle handle = kNoFile;
  switch (files.create_new(path, false, {}, handle)) {
    case Created::kCreated:
      break;
    case Created::kNameTaken:
      return KeepResult::kNameTaken;
    case Created::kFailed:
      return KeepResult::kFailed;
  }
  const bool written = files.write_bytes(handle, bytes) && files.flush(handle);
  if (!files.close_file(handle) || !written) {
    files.remove_file(path);
    return KeepResult::kFailed;
  }
  return KeepResult::kKept;
}

}  // namespace

KeepResult FileReplacer::keep_file(const fs::path& existing,
                                   const fs::path& kept, bool by_copy,
                                   LeagueFiles& files) {
  if (!by_copy) {
    bool supported = true;
    const KeepResult linked = files.hard_link(existing, kept, supported);
    if (supported) return linked;
  }
  // A copy: where the file system has no links (FAT and exFAT, some
  // shares), or the two folders are on two disks.
  FileBuffer bytes;
  {
    InputFile in(files);
    if (in.open_path(existing) != OpenResult::kOpened || !in.read_all(bytes)) {
      return KeepResult::kFailed;
    }
  }
  return write_flushed_file(files, kept, bytes.bytes());
}

bool FileReplacer::write_new_file(const fs::path& path, std::string_view bytes,
                                  LeagueFiles& files) {
  return write_flushed_file(files, path, bytes) == KeepResult::kKept;
}

bool FileReplacer::sync_folder_entries(const fs::path& folder,
                                       LeagueFiles& files) {
  return sync_folder_retrying(files, folder);
}

bool FileReplacer::last_failure_lacked_room(LeagueFiles& files) {
  return failed_for_room(files);
}

bool FileReplacer::rename_over(const fs::path& from, const fs::path& to,
                               LeagueFiles& files) {
  return move_over(files, from, to);
}

bool FileReplacer::rename_folder(const fs::path& from, const fs::path& to,
                                 LeagueFiles& files) {
  return retry_while_busy(files, [&] { return files.rename_folder(from, to); });
}

bool FileReplacer::OwnFile::create(const fs::path& path) {
  close();
  return files_->create_new(path, false, {}, handle_) == Created::kCreated;
}

bool FileReplacer::OwnFile::append(std::string_view bytes) const {
  return handle_ != kNoFile && files_->write_bytes(handle_, bytes);
}

bool FileReplacer::OwnFile::flush() const {
  return handle_ != kNoFile && files_->flush(handle_);
}

void FileReplacer::OwnFile::close() {
  if (handle_ != kNoFile) files_->close_file(handle_);
  handle_ = kNoFile;
}

bool FileReplacer::replace(const std::string& target, std::string_view bytes) {
  if (!stage(target, bytes)) return false;
  const std::size_t count = staged_.size();
  return commit() == count;
}

void FileReplacer::discard(std::vector<Staged>& batch, std::size_t from) {
  for (std::size_t i = from; i < batch.size(); ++i) {
    if (batch[i].handle != kNoFile) files_.close_file(batch[i].handle);
    files_.remove_file(batch[i].temporary);
    detail::remove_on_interruption(batch[i].slot, {});
  }
  batch.clear();
}

NewFileStatus& FileReplacer::status_of_new_files(const fs::path& folder) {
  for (auto& [known, status] : made_in_) {
    if (known == folder) return status;
  }
  return made_in_.emplace_back(folder, NewFileStatus{}).second;
}

fs::path FileReplacer::next_temporary(const fs::path& folder) {
  // The name that the temporary file would have as a league name; a roster
  // or report of that name is never taken.
  std::uint64_t number = next_number_++;
  while (in_use_(league_folder_ + temporary_name(run_tag_, number))) {
    number = next_number_++;
  }
  return folder / temporary_name(run_tag_, number);
}

void pause_and_exit(int status) {
  std::cout << "\nPress Enter." << std::flush;
  std::cin.get();
  std::exit(status);
}

}  // namespace league
