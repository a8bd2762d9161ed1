// The file system as the run uses it: files in the working directory,
// opened by name, read only when they are regular files, and replaced whole
// and durably. The platform's own calls live in files_posix.cpp and
// files_windows.cpp; what both share is in files.cpp.
#ifndef LEAGUE_FILES_FILES_H_
#define LEAGUE_FILES_FILES_H_

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "files/lock_failure.h"
#include "files/path.h"

namespace league {

class LeagueFiles;
struct KeptFromOld;

// What the open of a regular file showed of it besides its size, where
// the system tells it so (POSIX): its permission bits, owner and group.
struct OpenedStatus {
  bool known = false;
  std::uint32_t mode = 0;  // the permission bits
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
};

// The permission bits, owner and group that a new file gets in a folder,
// once known.
struct NewFileStatus {
  bool known = false;
  std::uint32_t mode = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
};
// The disk of this system, for the whole process (a DiskFiles), for the
// tools' commands to hand to the calls below; every call is given the
// LeagueFiles it works on.
LeagueFiles& disk_files();

// An open file: a descriptor, or a Windows HANDLE.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// The file that a name from a league file stands for. On Windows the name's
// bytes are read in the system's code page, as every Windows program reads
// a narrow file name, so that all operations on a file agree on its name.
std::filesystem::path file_path(const std::string& name);

enum class OpenResult {
  kOpened,
  // No file of that name, something other than a regular file (a folder, a
  // FIFO, a device), or a name that no file can have (a NUL byte in it).
  kMissing,
  // A file that is there but cannot be read: no permission, a read error,
  // on Windows a file that another program keeps to itself.
  kUnreadable,
  // The process may open no more files just now (EMFILE, ENFILE): the
  // file may be fine, and a later try may open it.
  kNoDescriptor,
};

// A file's bytes, read whole into storage that is kept from file to file
// and never cleared in between, so that a run allocates it about once.
class FileBuffer {
 public:
  std::string_view bytes() const { return {storage_.data(), size_}; }
  // The status of the file read, as its open told it.
  const OpenedStatus& status() const { return status_; }
  // Makes the buffer hold `bytes`, as a read of a file that holds them.
  void assign(std::string_view bytes) {
    if (storage_.size() < bytes.size()) storage_.resize(bytes.size());
    bytes.copy(storage_.data(), bytes.size());
    size_ = bytes.size();
    status_ = {};
  }

 private:
  friend class InputFile;
  std::string storage_;  // at least size_ bytes
  std::size_t size_ = 0;
  OpenedStatus status_;
};

// A regular file opened for reading.
class InputFile {
 public:
  explicit InputFile(LeagueFiles& files) : files_(files) {}
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens without blocking (a FIFO or a device never holds the run up),
  // then keeps the file only if it is a regular file. A file that another
  // program holds is tried again for a few seconds.
  OpenResult open(const std::string& name);
  OpenResult open_path(const std::filesystem::path& path);

  // Reads the rest of the file into `buffer`, which it replaces; false
  // when a read fails.
  bool read_all(FileBuffer& buffer) const;

 private:
  void close();

  LeagueFiles& files_;
  FileHandle handle_ = kNoFile;
  std::uint64_t size_ = 0;
  OpenedStatus status_;
};

// Reads the whole of `name` into `buffer`, with as few system calls as it
// can: kOpened when the whole read succeeded.
OpenResult read_whole_file(const std::string& name, FileBuffer& buffer,
                           LeagueFiles& files);

// The same into a string of its own.
OpenResult read_whole_file(const std::string& name, std::string& bytes,
                           LeagueFiles& files);

// Tells whether a file name belongs to the league (a roster or a report).
using NameInUse = std::function<bool(const std::string&)>;

// The temporary files of this tool: "~league-", the process's id, "-",
// eight hexadecimal digits drawn at random for the run, "-", a number, then
// ".tmp", so that no two runs, whether on one machine or on two that share
// the folder, ever take the same name. Their names do not depend on the
// report's, and no league file that the tool writes has such a name.
// Earlier versions named them "~league-" and a number: such names are
// temporary files too, which a killed run of theirs may have left.
bool is_temporary_name(std::string_view name);
// `run` is this run's part of the name, from run_tag().
std::string temporary_name(std::string_view run, std::uint64_t number);
// The id of this process and a random part, joined by "-".
std::string run_tag();

// This process's id.
std::uint64_t process_id();

// Whether a league name, with its folder part if it has one, names such a
// temporary file.
bool names_a_temporary_file(std::string_view name);

// Whether two names are the same but for the capitals of ASCII letters.
bool same_ignoring_case(std::string_view a, std::string_view b);

// `name` with its ASCII capitals made small.
std::string ascii_lowercase(std::string_view name);

// `name` with each ASCII letter in the other case.
std::string ascii_case_swapped(std::string_view name);

// Whether the folders of this system ignore the capitals of names, where
// a folder cannot be asked (LeagueFiles::ignores_case): Windows folders
// do, POSIX folders do not.
bool names_ignore_case_by_default();

// Whether an argument that begins with "/" is written as an option on this
// system's command lines, as "/x" is on Windows; elsewhere it is a path
// from the root.
bool slash_begins_options();

// Whether two league names name the same file in a folder that ignores
// the capitals of ASCII letters, or not.
bool same_file_name(std::string_view a, std::string_view b, bool ignoring_case);
// The same where the system's default holds.
bool same_file_name(std::string_view a, std::string_view b);

// An order of league names in which the names of one file are neighbours.
bool file_name_less(std::string_view a, std::string_view b, bool ignoring_case);
bool file_name_less(std::string_view a, std::string_view b);

// What a FileReplacer asks, when it is given one, of each commit before
// anything is renamed: the run keeps the reports it replaces.
// Files are numbered in the order they were staged, from 0 for each commit.
class ReplacedFileKeeper {
 public:
  virtual ~ReplacedFileKeeper() = default;
  // On the committing thread, before the flushes, with the number of files
  // of the commit. False: nothing of the commit is renamed.
  virtual bool commit_begins(std::size_t files) = 0;
  // On a flush thread, before file `index` is flushed: keeps what its
  // target, free of links, holds now. False: that file is not renamed,
  // nor any after it.
  virtual bool keep(std::size_t index, const std::filesystem::path& target) = 0;
  // On a flush thread, beside the files' flushes: flushes the keeper's
  // own records. False: nothing of the commit is renamed.
  virtual bool flush_own() = 0;
  // On the committing thread, once every keep and flush is done: makes
  // what was kept durable (syncs its folder). False: nothing is renamed.
  virtual bool kept_durably() = 0;
  // On the committing thread, once the commit's first file took its
  // target's place, before the rest are renamed and their folders synced.
  virtual void first_renamed() {}
  // After the renames and the folder syncs: how many files took their
  // target's place, as commit() returns it, and how many were renamed
  // (more, where a folder sync failed after the renames: those files are
  // in place, though not known to be on the disk).
  virtual void commit_ended(std::size_t committed, std::size_t renamed) = 0;
  // Whether commit_begins() failed for want of room (no descriptor, a full
  // disk): the commit then lacked room, and may be tried again.
  virtual bool short_of_room() const { return false; }
};

// What keep_file() did.
enum class KeepResult { kKept, kNameTaken, kFailed };

// Replaces files whole and durably, several at a time. A new file goes to
// a temporary file in the folder of the file it replaces (stage); commit
// then flushes every staged file to the disk, from many threads at once,
// and only then renames each over its target, in the order they were
// staged, and syncs their folders. After any stop (a power cut
// included) each target is the old file or the complete new one. A target
// that is a symbolic link keeps its link: the file it points to is
// replaced. The new file gets the old one's permission bits (Windows: its
// attributes); a file that its owner may not write is not replaced.
namespace detail {
class FlushCrew;
}  // namespace detail

class FileReplacer {
 public:
  // The most files staged at once. A flush costs the disk about as much
  // for a few files as for one, and so does each folder sync: the more
  // files a commit takes, the less each costs. Each staged file also takes
  // one of the slots by which an interruption removes it
  // (detail::kInterruptionSlots), which are fixed before any handler runs:
  // there are as many slots as this, and no more.
  static constexpr std::size_t kMaxStaged = 256;

  // What a target that is a symbolic link has replaced: the file it leads
  // to (the reports, whose links the league keeps), or the link itself (a
  // file of the tool's own, which must never write through a link onto a
  // file that is not its own).
  enum class Links { kFollow, kReplace };

  // The temporary file never takes a name for which `in_use` holds.
  FileReplacer(LeagueFiles& files, NameInUse in_use,
               Links links = Links::kFollow);
  // Removes what is still staged: what was not committed never happened.
  ~FileReplacer();
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  // Writes `bytes` to a new temporary file for `target`. Returns false,
  // with nothing left behind, when it cannot; at most max_staged() at once.
  // `old_file`, where known, is the status of `target` as the caller read
  // it, a regular file under that very name (no link): it is then taken
  // for the old file's, and the old file is not looked at again.
  bool stage(const std::string& target, std::string_view bytes,
             const OpenedStatus& old_file = {});

  // Appends bytes to the file being staged; false when the write failed.
  using Appender = std::function<bool(std::string_view)>;
  // The same for a file written in pieces as it is made: `write` is given
  // an appender and returns false when it gives up, or when an append
  // failed. The file is staged once `write` returns true; otherwise it is
  // removed, as when stage() fails.
  bool stage(const std::string& target,
             const std::function<bool(const Appender&)>& write,
             const OpenedStatus& old_file = {});
  // Whether the last stage() or commit() failed for want of room: the disk
  // or the quota full, no file descriptor left, at the write, the flush or
  // the close. What is staged takes room of its own; once it is committed,
  // a new try may succeed.
  bool lacked_room() const { return lacked_room_; }
  std::size_t staged() const { return staged_.size(); }

  // kMaxStaged, or fewer where the process may not hold open that many
  // files: a staged file stays open until it is flushed.
  std::size_t max_staged() const { return max_staged_; }

  // Flushes, then renames the staged files in order, and syncs their
  // folders. Returns how many took their target's place: all of them, or
  // those before the first that failed; that one and the rest are removed,
  // their targets as they were. A folder whose sync fails counts as a
  // failure of the first file renamed into it: the files after it are in
  // place, but not known to be on the disk.
  std::size_t commit();

  // stage() and commit() of one file.
  bool replace(const std::string& target, std::string_view bytes);

  // Whether stage() would take `target` as far as the disk shows now: its
  // folder is there, and it is no folder and no write-protected file.
  static bool may_stage(const std::string& target, LeagueFiles& files);

  // From now on each commit() asks `keeper` (which must outlive the
  // commits) to keep what it replaces before it renames anything; nullptr
  // for none, as by default.
  void keep_replaced(ReplacedFileKeeper* keeper) { keeper_ = keeper; }

  // Makes the new name `kept` hold what `existing` holds now: a hard link
  // to it where the file system has them and `by_copy` is false, else a
  // copy, flushed to the disk. Never replaces a file that `kept` names
  // (kNameTaken). Its folder's entry is not synced: sync_folder() that.
  static KeepResult keep_file(const std::filesystem::path& existing,
                              const std::filesystem::path& kept, bool by_copy,
                              LeagueFiles& files);
  // Syncs a folder as commit() syncs the folders it renamed into: false
  // when what was made or renamed in it may not be on the disk.
  static bool sync_folder_entries(const std::filesystem::path& folder,
                                  LeagueFiles& files);
  // Whether the call that just failed on this thread failed for want of
  // room: the disk or the quota full, no descriptor.
  static bool last_failure_lacked_room(LeagueFiles& files);
  // Renames `from` over `to` (a file), as commit() does.
  static bool rename_over(const std::filesystem::path& from,
                          const std::filesystem::path& to, LeagueFiles& files);
  // Renames the folder `from` to the new name `to` (never over anything).
  static bool rename_folder(const std::filesystem::path& from,
                            const std::filesystem::path& to,
                            LeagueFiles& files);
  // Writes `bytes` to the new file `path` (never over one) and flushes it
  // to the disk; its folder's entry is not synced.
  static bool write_new_file(const std::filesystem::path& path,
                             std::string_view bytes, LeagueFiles& files);

  // A new file of the tool's own, written in pieces and flushed as staged
  // files are: the list of the reports a run keeps.
  class OwnFile {
   public:
    explicit OwnFile(LeagueFiles& files) : files_(&files) {}
    ~OwnFile() { close(); }
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;
    // Never over a file that is there.
    bool create(const std::filesystem::path& path);
    bool append(std::string_view bytes) const;
    bool flush() const;
    void close();

   private:
    LeagueFiles* files_;
    FileHandle handle_ = kNoFile;
  };

 private:
  struct Staged {
    std::filesystem::path temporary;
    std::filesystem::path target;  // free of links
    FileHandle handle;             // open for writing until the commit
    std::size_t slot;              // its slot for interruptions
    bool flushed = false;
    bool lacked_room = false;  // its flush or close failed for want of room
  };

  std::filesystem::path next_temporary(const std::filesystem::path& folder);
  // What the new files made in `folder` get, as far as known yet.
  NewFileStatus& status_of_new_files(const std::filesystem::path& folder);
  // Whether `target` may be replaced, with the file it stands for (free of
  // links) and what of the old one the new file keeps.
  bool may_replace_target(const std::string& target,
                          std::filesystem::path& resolved, bool& had_old,
                          KeptFromOld& kept);
  // What commit() does, for any batch.
  std::size_t commit_files(std::vector<Staged>& batch, bool& lacked_room,
                           ReplacedFileKeeper* keeper);
  void discard(std::vector<Staged>& batch, std::size_t from);
  // Runs the commit's flush shares on the threads kept for them; false,
  // with nothing run, where they are switched off or find no memory.
  bool flushed_by_crew(std::size_t shares,
                       const std::function<void(std::size_t)>& share);

  LeagueFiles& files_;
  NameInUse in_use_;
  Links links_;
  bool lacked_room_ = false;
  std::size_t max_staged_;
  std::string league_folder_;  // the folder part of the target's name
  std::string run_tag_;
  std::uint64_t next_number_ = 1;
  std::vector<Staged> staged_;
  // What new files got in each folder staged into, once the first told.
  std::vector<std::pair<std::filesystem::path, NewFileStatus>> made_in_;
  ReplacedFileKeeper* keeper_ = nullptr;
  std::unique_ptr<detail::FlushCrew> crew_;  // made by the first commit
};

// How many files the process may hold open at once (as good as no limit
// where the system sets none).
std::size_t most_open_files();

// Removes the temporary files that a run killed from outside left in
// `folder` of `files`, never touching a file of another name, one for which
// `in_use` holds, or a link, a folder or a FIFO of such a name. Call it
// only while holding the RunLock.
//
// `folder` is the league folder or one inside it where reports are
// replaced; `in_use` is asked of names with that folder in front.
void remove_leftover_temporaries(const std::filesystem::path& folder,
                                 const NameInUse& in_use, LeagueFiles& files);

// What a folder holds, without "." and "..": none where it cannot be
// listed. Listed with the system's own calls, which leave a failed
// allocation to be thrown as any other.
std::vector<std::filesystem::path> folder_entries(
    const std::filesystem::path& folder, LeagueFiles& files);

// Removes a file, or a folder and all it holds, never through a link (a
// link is removed itself).
void remove_tree(const std::filesystem::path& path, LeagueFiles& files);

// The file that `name` stands for once every symbolic link on the way is
// followed: the file that FileReplacer replaces for it.
std::filesystem::path file_behind(const std::string& name, LeagueFiles& files);

// The folder in which the file that `name` stands for is replaced: that
// of its name, or of the file a link leads to.
std::filesystem::path replacement_folder(const std::string& name,
                                         LeagueFiles& files);

// Whether new files can be made in `folder`, as far as the system tells
// without making one: POSIX asks for the right to write and search it
// (which a read-only file system refuses), Windows opens it for adding a
// file. True when the system does not say no.
bool folder_takes_new_files(const std::filesystem::path& folder);

// What identifies a file on its disk, whatever name leads to it: the
// device and the inode (Windows: the volume and the file index).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;

  friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// False when there is no such file, or it cannot be looked at.
bool identify_file(const std::filesystem::path& path, FileIdentity& identity);

// A folder as one listing of it shows it: its own identity, and each
// entry's name with whether it is a regular file there (no link, folder
// or other kind), and then its identity. Compact: a folder of a 20,000-team
// league lists 40,000 names.
class FolderListing {
 public:
  struct Entry {
    std::size_t offset = 0;  // of its name in names_
    std::size_t size = 0;
    bool plain_file = false;
    FileIdentity identity;  // a plain file's
  };

  FileIdentity folder;

  void add(std::string_view name, bool plain_file, FileIdentity identity);
  // Sorts what was added; find() needs it.
  void sort();
  // The entry of that very name; none where there is no such entry.
  const Entry* find(std::string_view name) const;

 private:
  std::string_view name_of(const Entry& entry) const {
    return std::string_view(names_).substr(entry.offset, entry.size);
  }

  std::string names_;  // every entry's name, one after another
  std::vector<Entry> entries_;
};

// `folder` listed so: false where the system's listing does not tell each
// entry's identity and kind, or it cannot be listed.
bool list_folder_identities(const std::filesystem::path& folder,
                            FolderListing& listing);

// A key that two league names share exactly when they name one file here:
// the file's identity where it exists (through links, "./" and "..", on
// Windows short names and other capitals), else the identity of the
// folder it would be in and its name, compared as that folder compares
// names (in any capitals where it ignores them), else the absolute path
// it would have, made normal as this system compares paths.
std::string file_key(const std::string& name, LeagueFiles& files);
// The same for a path of this system's own.
std::string file_key(const std::filesystem::path& file, LeagueFiles& files);

// The file keys of the league's names, from one listing of the league
// folder: a plain name (no folder part) that the listing shows as a
// regular file, or does not show in a folder that tells capitals apart,
// needs no look at the disk of its own; its key is the one that
// LeagueFiles::file_key() gives. Any other name, and every name where the
// system lists no identities (or every call is asked for), is asked of
// LeagueFiles::file_key(). Its calls may come from several threads.
class LeagueFileKeys {
 public:
  explicit LeagueFileKeys(LeagueFiles& files);
  std::string key(const std::string& name) const;
  // Whether `name` names a regular file of the league folder, or nothing
  // there, as the listing shows: then no link leads it elsewhere.
  bool stays_in_league_folder(const std::string& name) const;
  // Whether the listing shows `name` as a regular file of the folder.
  bool names_a_plain_file(const std::string& name) const {
    return listed(name) == Listed::kPlainFile;
  }
  // Whether the league folder was listed: most names then cost nothing.
  bool from_listing() const { return listed_; }

 private:
  enum class Listed { kPlainFile, kOther, kNothing, kUnknown };
  Listed listed(const std::string& name,
                const FileIdentity** identity = nullptr) const;

  LeagueFiles& files_;
  bool listed_ = false;
  FolderListing listing_;
};

// `path`, absolute and normal, as this system compares paths: on Windows
// in capitals, without the dots and blanks that end a component.
std::string comparable_path(const std::filesystem::path& path);

// A name in a folder as the folder compares names: on Windows without the
// dots and blanks that end it; in one case where the folder ignores case.
std::string comparable_name(const std::filesystem::path& name,
                            bool ignoring_case);

// A league folder's lock as a LeagueFiles holds it (lock_folder()): what
// each kind of files needs to let go of it.
struct FolderLock {
  std::intptr_t file = -1;    // the lock file, open
  std::intptr_t folder = -1;  // the folder itself, open and locked (Linux)
  bool made_file = false;     // this run made the lock file
  // Where the file system keeps no locks, the lock is the lock file
  // itself, made exclusively, with its owner written in it.
  bool exclusive_file = false;

  bool held() const { return file != -1 || folder != -1; }
};

// One run at a time in a league folder: waits until no other run holds the
// league folder of `files`, and holds it until destroyed. On the disk
// both systems lock the same empty file, "~league.lock", in the folder, so
// that a Windows run and a Linux run on one shared folder exclude each
// other: Linux locks it with flock (which NFS and SMB clients pass on to
// the server) and removes it at the end; Windows opens it to itself and
// the system deletes it when the run ends, however it ends. The file is
// made writable for everyone who may write the folder, whatever the umask
// of the run that makes it. On Linux a run also locks the folder itself
// where it can, which needs no file of its own: on a disk without a free
// inode that lock alone holds. A league in memory is locked in memory.
class RunLock {
 public:
  // `on_wait` is called once, before the wait, when another run holds the
  // folder.
  explicit RunLock(LeagueFiles& files,
                   const std::function<void()>& on_wait = {});
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  bool held() const { return lock_.held(); }
  // Why the lock is not held: kNone when it is, and when the file system
  // keeps no locks at all and no lock file can be made exclusively, where
  // no run can keep another out and the run goes on as one always did.
  LockFailure failure() const { return failure_; }

  // Lets go of the lock file, keeping the folder's own lock, when this run
  // made the file and holds that lock: its inode is then free for a
  // report on a disk that has no other. False when it cannot.
  bool give_up_lock_file();

 private:
  LeagueFiles& files_;
  FolderLock lock_;
  LockFailure failure_ = LockFailure::kNone;
};

// Raises the process's limit of open files to the most it may have, so
// that neither the lock nor a reading worker leaves a report without one.
void raise_open_file_limit();

// Lets each thread's heap grow by a few MiB at a time, not by the 128 KiB
// that glibc takes by default: each step is a system call, and the
// workers that read and compose reports take many. What is taken so is
// only set aside, not used, until it is written. Call it before the
// threads start; a shortcut that every-call mode leaves out.
void grow_heaps_in_large_steps();

// Makes the process safe to stop: a closed console pipe or a file-size
// limit makes a write fail instead of killing the process, and an
// interruption (Ctrl+C, SIGTERM, SIGHUP; on Windows also the console window
// closing) removes the temporary files being written, then ends the
// process with status 1.
void install_interruption_handling();

// Whether the process has a console window of its own, which closes when
// it ends: on Windows, a program started by a double click or by a folder
// dropped onto it. Never on other systems, whose terminals stay open.
bool has_console_of_its_own();

// Opens `file` in the program the user chose for its kind (a web page in
// the default browser) and returns at once. Windows only: elsewhere, and
// where it cannot, it does nothing and returns false.
bool open_with_default_program(const std::filesystem::path& file);

// Shows "\nPress Enter.", waits for one character of standard input (at the
// end of the input it returns at once) and ends the process with `status`.
[[noreturn]] void pause_and_exit(int status);

// Starts `work` on a new thread that never takes those interruptions. The
// run starts every other thread so: an interruption then reaches the main
// thread, the only one that creates temporary files, and no file can be
// created while the interruption removes them. (On Windows the console's
// events arrive on a thread of their own.)
std::thread start_worker_thread(std::function<void()> work);

// Joins the threads it holds however the scope is left: a thread still
// joinable when destroyed would end the process. Room for `most` is taken
// first, so that adding one of them never throws.
class JoiningThreads {
 public:
  explicit JoiningThreads(std::size_t most) { threads_.reserve(most); }
  ~JoiningThreads() {
    for (std::thread& thread : threads_) thread.join();
  }
  JoiningThreads(const JoiningThreads&) = delete;
  JoiningThreads& operator=(const JoiningThreads&) = delete;
  void add(std::thread thread) { threads_.push_back(std::move(thread)); }

 private:
  std::vector<std::thread> threads_;
};

namespace detail {
// `seconds` after 1970 began in UTC as this system's clock shows them, in
// its time zone and in UTC. In files_posix.cpp and files_windows.cpp.
void break_down_time(std::int64_t seconds, std::tm& local, std::tm& utc);

// One slot for each file staged or committing: a handler of an
// interruption may touch only memory set aside before it runs, so the
// slots are as many as the files a batch may stage.
inline constexpr std::size_t kInterruptionSlots = FileReplacer::kMaxStaged + 1;
// The last slot is the lock file's, while it is made under a temporary
// name, before any file is staged.
inline constexpr std::size_t kLockFileSlot = kInterruptionSlots - 1;

// Until the next call for the same slot (0 to kInterruptionSlots - 1), an
// interruption removes the file `temporary`; an empty path removes
// nothing. Calls for different slots may come from different threads.
void remove_on_interruption(std::size_t slot,
                            const std::filesystem::path& temporary);
// What an interruption does before the process ends; exposed for tests.
void remove_pending_temporaries();

// How many times this process has asked the disk to write a file's data
// through (fdatasync, FlushFileBuffers), and a folder's (fsync, or
// FlushFileBuffers on its handle); exposed for tests, which cannot see
// these calls otherwise.
std::uint64_t file_flushes_asked();
std::uint64_t folder_flushes_asked();

// Whether the file code leaves out the system calls that a correct result
// never needs (the read after a file's whole size, a mode or an owner the
// new file already has, threads started anew for each commit): yes, unless
// the environment sets LEAGUE_EVERY_CALL (to anything), which makes every
// one of them as before, to compare against. Set by tests.
bool file_shortcuts();
void set_file_shortcuts(bool on);

// Held while a temporary file is created and its slot armed: where an
// interruption is handled beside the running threads (Windows), it waits
// until the file is there to be removed.
class CreationGuard {
 public:
  CreationGuard();
  // Does something on Windows only.
  ~CreationGuard();  // NOLINT(performance-trivially-destructible)
  CreationGuard(const CreationGuard&) = delete;
  CreationGuard& operator=(const CreationGuard&) = delete;
};
}  // namespace detail

}  // namespace league

#endif  // LEAGUE_FILES_FILES_H_
