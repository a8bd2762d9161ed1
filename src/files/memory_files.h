// A league held in memory, for unit tests of the tools: files by name, the
// folders they are in, write-protected and unreadable files, and enough of
// the system's calls that a FileReplacer stages and commits into it.
// Thread-safe: a commit flushes on many threads.
//
// Names are league names, with "/" between folders ("INFO_sub/cubs"); the
// league's own folder is "". A folder is there when `folders` names it or
// a file is in it.
#ifndef LEAGUE_FILES_MEMORY_FILES_H_
#define LEAGUE_FILES_MEMORY_FILES_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "files/league_files.h"

namespace league {

class MemoryFiles : public LeagueFiles {
 public:
  MemoryFiles() = default;
  // A copy holds the same files, none of them open.
  MemoryFiles(const MemoryFiles& other);
  MemoryFiles& operator=(const MemoryFiles& other);
  ~MemoryFiles() override = default;

  // What the league holds; change it only while no other thread calls in.
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  // Files that are there but cannot be read, whether `files` holds them or
  // not.
  std::set<std::string> unreadable;
  // Files whose owner may not write them: they are never replaced.
  std::set<std::string> read_only;
  // Folders in which no file can be made.
  std::set<std::string> read_only_folders;
  // What write_block() tells of a name, where it is not worked out.
  std::map<std::string, WriteBlock> blocked;
  // Whether two names that differ only in the capitals of ASCII letters
  // name one file, as on Windows and macOS.
  bool case_insensitive = false;
  // The working folder, which holds the league: a path from the root, as
  // working_folder() and folder_shown() tell it. A path inside it names the
  // league's file of that name; one outside names nothing.
  std::string folder = "/league";
  // The clock, in seconds since 1970 began in UTC, and the officials' time
  // zone, as now() and local_time() tell them.
  std::int64_t clock = 0;
  int minutes_from_utc = 0;

  // How many files were opened for reading (or tried), and flushed.
  std::size_t reads() const;
  std::size_t flushes() const;

  using LeagueFiles::read;
  OpenResult read(const std::string& name, FileBuffer& buffer) override;
  std::vector<std::string> names_in_folder(const std::string& folder) override;
  EntryKind entry_kind(const std::string& name) override;
  WriteBlock write_block(const std::string& name) override;
  std::string file_key(const std::string& name) override;
  std::string folder_shown() override;

  // A file in memory tells no status.
  using LeagueFiles::open_regular;
  OpenResult open_regular(const std::filesystem::path& path, FileHandle& handle,
                          std::uint64_t& size) override;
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
  Exchanged exchange(const std::filesystem::path& a,
                     const std::filesystem::path& b) override;
  bool rename_folder(const std::filesystem::path& from,
                     const std::filesystem::path& to) override;
  bool make_folder(const std::filesystem::path& path) override;
  bool remove_folder(const std::filesystem::path& path) override;
  void remove_file(const std::filesystem::path& path) override;
  bool sync_folder(const std::filesystem::path& folder) override;
  KeepResult hard_link(const std::filesystem::path& existing,
                       const std::filesystem::path& link,
                       bool& supported) override;
  bool is_folder(const std::filesystem::path& path) override;
  std::vector<std::filesystem::path> folder_entries(
      const std::filesystem::path& folder) override;
  bool ignores_case(const std::filesystem::path& folder) override;
  // Memory keeps no owners and no rights: there is nothing to give.
  bool share_like_league_folder(const std::filesystem::path& made) override;
  // A lock of this league alone, in memory: a second lock_folder() waits
  // until the first is let go. Nothing on the disk.
  LockFailure lock_folder(const std::function<void()>& on_wait,
                          FolderLock& lock) override;
  void unlock_folder(FolderLock& lock) override;
  FileFailure last_failure() override;
  void wait(std::chrono::milliseconds pause) override;
  bool is_plain_file(const std::filesystem::path& path) override;
  // A file or folder is known by its name, as two names that differ only
  // in capitals are one where the league ignores them: there are no links,
  // and one renamed is known by its new name.
  bool identify(const std::filesystem::path& path,
                FileIdentity& identity) override;
  std::filesystem::path working_folder() override;
  // Only the league's own folder can be entered: memory holds no other.
  bool enter_folder(const std::filesystem::path& entered) override;
  std::filesystem::path absolute(const std::filesystem::path& path) override;
  // No links in memory: the path from the root made normal.
  bool resolve(const std::filesystem::path& path,
               std::filesystem::path& resolved) override;
  std::int64_t now() override;
  LocalTime local_time(std::int64_t seconds) override;

 private:
  struct OpenFile {
    std::string name;
    std::string bytes;  // what a reader reads
    std::size_t read_at = 0;
    bool writing = false;
  };

  // The league name of a path that the code above made from one.
  std::string name_of(const std::filesystem::path& path) const;
  // The key under which `name` is found: itself, or in small letters.
  std::string key_of(const std::string& name) const;
  // The name of `files` or `folders` that `name` stands for; empty if none.
  std::string file_named(const std::string& name) const;
  bool has_folder(const std::string& folder) const;
  // False, with kOther for last_failure() on this thread.
  static bool failure();

  mutable std::mutex mutex_;
  // The league's lock; a copy of the league is not locked.
  std::mutex lock_mutex_;
  std::condition_variable lock_freed_;
  bool locked_ = false;
  std::map<FileHandle, OpenFile> open_;
  // The number of each name identify() was asked of, by key_of().
  std::map<std::string, std::uint64_t> identities_;
  FileHandle next_handle_ = 1;
  std::size_t reads_ = 0;
  std::size_t flushes_ = 0;
};

}  // namespace league

#endif  // LEAGUE_FILES_MEMORY_FILES_H_
