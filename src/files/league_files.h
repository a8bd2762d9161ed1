// The league's files as every tool reaches them: the one interface between
// the tools and the disk. The run, the checker and the overview take a
// LeagueFiles and call nothing else to read, look at or write a league
// file, so that each can be driven by a league held in memory
// (MemoryFiles), or by the disk with faults put in (FaultyFiles), as well
// as by the disk itself (DiskFiles).
//
// It has two floors. The upper one (read, names_in_folder, entry_kind,
// write_block, file_key, folder_shown) is what the checker asks of a
// league. The lower one is the system's own calls, one attempt each, on
// which the shared code in files.cpp (InputFile, FileReplacer) builds its
// rules: what is tried again and how long, what is flushed before what.
// Each lower call that fails leaves its cause for last_failure(), on the
// thread that made it, as errno does.
#ifndef LEAGUE_FILES_LEAGUE_FILES_H_
#define LEAGUE_FILES_LEAGUE_FILES_H_

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_failure.h"
#include "files/files.h"

namespace league {

// Why a new file could not be put in place of a file, as far as the disk
// shows before anything is written.
enum class WriteBlock {
  kNone,
  kReadOnly,        // a write-protected file
  kNoFolder,        // its folder part names no folder
  kIsAFolder,       // a folder stands where the file goes
  kFolderReadOnly,  // no new file can be made in its folder
};

// What a name of the league folder stands for.
enum class EntryKind { kNone, kFile, kFolder, kOther };

// What a new file keeps of the one it replaces: its permission bits and,
// where the run may give them, its owner and group (POSIX); its attributes
// (Windows).
struct KeptFromOld {
  std::uint32_t mode = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  // Where given, what a new file of the same folder got as it was made
  // (POSIX), which create_new() learns from the first and trusts for the
  // rest: a file made so already that needs no change.
  NewFileStatus* made_here = nullptr;
};

// What an attempt to make a new file did.
enum class Created { kCreated, kNameTaken, kFailed };

// What an exchange of two files did. kUnsupported changes nothing: the
// system or the file system has no such call, or the two are on different
// disks.
enum class Exchanged { kExchanged, kUnsupported, kFailed };

// A moment as the league's officials read it: the date and time in their
// time zone, and how far that zone is from UTC.
struct LocalTime {
  std::tm fields{};  // as strftime() takes them
  int minutes_from_utc = 0;
};

// The date and time `seconds` after 1970 began in UTC, in a zone
// `minutes_from_utc` away from UTC, worked out without asking the system.
LocalTime time_in_zone(std::int64_t seconds, int minutes_from_utc);

class LeagueFiles {
 public:
  virtual ~LeagueFiles() = default;

  // Reads the whole file `name` into `buffer`: kOpened when the whole read
  // succeeded.
  virtual OpenResult read(const std::string& name, FileBuffer& buffer) = 0;
  // The same into a string of its own.
  OpenResult read(const std::string& name, std::string& bytes);

  // The names of the files and folders in a folder of the league ("" for
  // its own; else a folder part as written, "INFO_sub/").
  virtual std::vector<std::string> names_in_folder(
      const std::string& folder) = 0;
  // What `name` is, its links followed.
  virtual EntryKind entry_kind(const std::string& name) = 0;
  // Whether a new file can be put in place of `name` as far as the disk
  // shows now.
  virtual WriteBlock write_block(const std::string& name) = 0;
  // A key that two league names share exactly when they name one file.
  virtual std::string file_key(const std::string& name) = 0;
  // The league's folder as officials would look for it; empty when it
  // cannot be told.
  virtual std::string folder_shown() = 0;

  // The system's calls. By default there is no file to read and nothing
  // can be written: a LeagueFiles that only answers the questions above
  // (a checker's test league) writes nothing.

  // Opens `path` for reading without blocking and keeps it only if it is a
  // regular file; `size` is its size then. kUnreadable with kBusy when
  // another program holds it.
  virtual OpenResult open_regular(const std::filesystem::path& path,
                                  FileHandle& handle, std::uint64_t& size);
  // The same, telling the file's status too where the open shows it (by
  // default it does not: `status.known` stays false).
  virtual OpenResult open_regular(const std::filesystem::path& path,
                                  FileHandle& handle, std::uint64_t& size,
                                  OpenedStatus& status);
  // At most `count` bytes of the file: the number read, 0 at its end, -1
  // when the read fails.
  virtual std::int64_t read_some(FileHandle handle, char* into,
                                 std::size_t count);
  // Closes a file opened by open_regular() or create_new(); false when the
  // system reports an error (a network share reports failed writes here).
  // The handle is closed either way.
  virtual bool close_file(FileHandle handle);

  // Whether `target` (a name free of links, or a link that is itself
  // replaced) may be replaced: it is missing, or a file whose owner may
  // write it. `had_old` and `kept` tell what a new file keeps of it.
  virtual bool may_replace(const std::filesystem::path& target, bool& had_old,
                           KeptFromOld& kept);
  // Makes the new file `path`, never over one, open for writing.
  virtual Created create_new(const std::filesystem::path& path, bool had_old,
                             const KeptFromOld& kept, FileHandle& handle);
  // Writes all of `bytes`: false when any of them could not be written.
  virtual bool write_bytes(FileHandle handle, std::string_view bytes);
  // Writes the file's data through to the disk.
  virtual bool flush(FileHandle handle);
  // Renames the file `from` over `to`.
  virtual bool move_over(const std::filesystem::path& from,
                         const std::filesystem::path& to);
  // Renames the folder `from` to the new name `to`.
  virtual bool rename_folder(const std::filesystem::path& from,
                             const std::filesystem::path& to);
  // Swaps the files that `a` and `b` name in one step (Linux: renameat2
  // with RENAME_EXCHANGE), so that a stop at any moment, a power cut
  // included, leaves both as they were or both swapped. By default, and
  // on Windows, kUnsupported.
  virtual Exchanged exchange(const std::filesystem::path& a,
                             const std::filesystem::path& b);
  // Makes the new folder `path`: false when it cannot, or a name `path`
  // is there.
  virtual bool make_folder(const std::filesystem::path& path);
  // Removes the empty folder `path`.
  virtual bool remove_folder(const std::filesystem::path& path);
  virtual void remove_file(const std::filesystem::path& path);
  // Makes the renames and new files in `folder` durable.
  virtual bool sync_folder(const std::filesystem::path& folder);
  // A hard link `link` to `existing`: kKept, kNameTaken, kFailed, or false
  // in `supported` where the file system or the pair of folders has no
  // links (another disk, FAT, a share).
  virtual KeepResult hard_link(const std::filesystem::path& existing,
                               const std::filesystem::path& link,
                               bool& supported);
  // Gives the file or folder `made`, which this tool has just made, the
  // league folder's group and the group's rights there, so that every user
  // who may run the league may change what a run leaves: group read and
  // write where the league folder grants the group write (and read alone
  // where it grants read), group search for a folder where the league
  // folder grants it, and for a folder the set-group-id bit where the
  // league folder has it. Never through a link; rights are only added.
  // False when it could not (the group cannot be given: the user is not
  // of it); true where the system has no such rights.
  virtual bool share_like_league_folder(const std::filesystem::path& made);
  // Whether `path` is a symbolic link, and if so where it leads.
  virtual bool read_link(const std::filesystem::path& path,
                         std::filesystem::path& target);
  // Whether `path` is a folder, its links followed.
  virtual bool is_folder(const std::filesystem::path& path);
  // Whether `path` itself is a regular file: no link, folder, FIFO or
  // device.
  virtual bool is_plain_file(const std::filesystem::path& path);
  // What a folder holds, without "." and "..": none where it cannot be
  // listed.
  virtual std::vector<std::filesystem::path> folder_entries(
      const std::filesystem::path& folder);
  // `folder` as one listing of it shows it, its entries' identities
  // included: false where the system does not give them so (each name is
  // then looked at), as by default.
  virtual bool list_folder(const std::filesystem::path& folder,
                           FolderListing& listing);
  // What identifies `path` on its disk, its links followed: false when
  // there is no such file or folder.
  virtual bool identify(const std::filesystem::path& path,
                        FileIdentity& identity);
  // Whether two names in `folder` that differ only in the capitals of
  // ASCII letters name one file: by default as this system's folders do.
  virtual bool ignores_case(const std::filesystem::path& folder);
  // Takes the league folder's lock into `lock` for one run, waiting while
  // another run holds it (`on_wait` is called when it has to wait, maybe
  // more than once; RunLock tells it once):
  // kNone when it is held, and where no lock can be had at all, as on a
  // file system that keeps none (`lock` then holds nothing). Held until
  // unlock_folder(). By default there is no lock to take.
  virtual LockFailure lock_folder(const std::function<void()>& on_wait,
                                  FolderLock& lock);
  // Lets go of what lock_folder() took; `lock` then holds nothing.
  virtual void unlock_folder(FolderLock& lock);
  // Lets go of the lock's file alone, where the folder's own lock holds
  // without it and this run made it: false when it cannot.
  virtual bool give_up_lock_file(FolderLock& lock);
  // Why the last of the calls above that failed on this thread failed.
  virtual FileFailure last_failure();
  // The pause between two attempts of a call that is tried again.
  virtual void wait(std::chrono::milliseconds pause);

  // The working folder, in which the league's names are looked up,
  // absolute: empty when it cannot be told. By default there is none.
  virtual std::filesystem::path working_folder();
  // Makes `folder` the working folder: false when it cannot be entered.
  // By default there is no folder to enter.
  virtual bool enter_folder(const std::filesystem::path& folder);
  // `path` as it is reached from the working folder, absolute: empty when
  // it cannot be told.
  virtual std::filesystem::path absolute(const std::filesystem::path& path);
  // `path` absolute, with the links of the part that exists followed and
  // every "." and ".." taken out: false when it cannot be told.
  virtual bool resolve(const std::filesystem::path& path,
                       std::filesystem::path& resolved);
  // The clock, in seconds since 1970 began in UTC; by default 0.
  virtual std::int64_t now();
  // `seconds` (as now() tells them) in the officials' time zone; by
  // default the zone is UTC.
  virtual LocalTime local_time(std::int64_t seconds);
};

// The league in the working folder, on this system's disk.
class DiskFiles : public LeagueFiles {
 public:
  using LeagueFiles::read;
  OpenResult read(const std::string& name, FileBuffer& buffer) override;
  std::vector<std::string> names_in_folder(const std::string& folder) override;
  EntryKind entry_kind(const std::string& name) override;
  WriteBlock write_block(const std::string& name) override;
  std::string file_key(const std::string& name) override;
  std::string folder_shown() override;

  // In files_posix.cpp and files_windows.cpp.
  OpenResult open_regular(const std::filesystem::path& path, FileHandle& handle,
                          std::uint64_t& size) override;
  OpenResult open_regular(const std::filesystem::path& path, FileHandle& handle,
                          std::uint64_t& size, OpenedStatus& told) override;
  std::int64_t read_some(FileHandle handle, char* into,
                         std::size_t count) override;
  bool close_file(FileHandle handle) override;
  bool may_replace(const std::filesystem::path& target, bool& had_old,
                   KeptFromOld& kept) override;
  Created create_new(const std::filesystem::path& path, bool had_old,
                     const KeptFromOld& kept, FileHandle& handle) override;
  bool write_bytes(FileHandle handle, std::string_view bytes) override;
  bool flush(FileHandle handle) override;
  bool move_over(const std::filesystem::path& from,
                 const std::filesystem::path& to) override;
  bool rename_folder(const std::filesystem::path& from,
                     const std::filesystem::path& to) override;
  Exchanged exchange(const std::filesystem::path& a,
                     const std::filesystem::path& b) override;
  bool make_folder(const std::filesystem::path& path) override;
  bool remove_folder(const std::filesystem::path& path) override;
  void remove_file(const std::filesystem::path& path) override;
  bool sync_folder(const std::filesystem::path& folder) override;
  KeepResult hard_link(const std::filesystem::path& existing,
                       const std::filesystem::path& link,
                       bool& supported) override;
  std::vector<std::filesystem::path> folder_entries(
      const std::filesystem::path& folder) override;
  bool share_like_league_folder(const std::filesystem::path& made) override;
  LockFailure lock_folder(const std::function<void()>& on_wait,
                          FolderLock& lock) override;
  void unlock_folder(FolderLock& lock) override;
  bool give_up_lock_file(FolderLock& lock) override;
  FileFailure last_failure() override;

  // In league_files.cpp.
  // Where the listing gives each entry's inode and kind (Linux, BSD).
  bool list_folder(const std::filesystem::path& folder,
                   FolderListing& listing) override;
  bool identify(const std::filesystem::path& path,
                FileIdentity& identity) override;
  // Asked once of each folder (by its path as given), then remembered: an
  // entry's name in other capitals names the same file, or does not.
  bool ignores_case(const std::filesystem::path& folder) override;
  bool read_link(const std::filesystem::path& path,
                 std::filesystem::path& target) override;
  bool is_folder(const std::filesystem::path& path) override;
  bool is_plain_file(const std::filesystem::path& path) override;
  std::filesystem::path working_folder() override;
  bool enter_folder(const std::filesystem::path& folder) override;
  std::filesystem::path absolute(const std::filesystem::path& path) override;
  bool resolve(const std::filesystem::path& path,
               std::filesystem::path& resolved) override;
  std::int64_t now() override;
  LocalTime local_time(std::int64_t seconds) override;

 private:
  // In files_posix.cpp and files_windows.cpp: what ignores_case() finds
  // out. False in `known` where the folder holds no name with a letter.
  static bool probe_ignores_case(const std::filesystem::path& folder,
                                 bool& known);

  // Whether new files can be made in a folder, by its path.
  std::map<std::string, bool> folders_writable_;
  std::mutex case_mutex_;
  std::map<std::filesystem::path, bool> folders_ignoring_case_;
};

}  // namespace league

#endif  // LEAGUE_FILES_LEAGUE_FILES_H_
