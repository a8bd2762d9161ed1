// A LeagueFiles that passes every call on to another: the base of one
// that changes a few calls of another and leaves the rest as they are
// (FaultyFiles), so that it overrides only the calls it changes.
#ifndef LEAGUE_FILES_FORWARDING_FILES_H_
#define LEAGUE_FILES_FORWARDING_FILES_H_

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/league_files.h"

namespace league {

// The lower calls of LeagueFiles have default bodies, so one not overridden here would still
// compile and answer for itself: open_regular() would find every file missing, and lock_folder()
// would report success with no lock taken. A call added to LeagueFiles needs its override here
// too, unless its default ends in a forwarded call, as the four-argument open_regular() does.
class ForwardingFiles : public LeagueFiles {
 public:
  // `inner` must outlive this object.
  explicit ForwardingFiles(LeagueFiles& inner) : inner_(inner) {}

  using LeagueFiles::read;
  // A call that `inner` makes on itself does not come back through this object. DiskFiles and
  // MemoryFiles hand themselves to read_whole_file(), so the opens and reads made inside their
  // read() miss a subclass's overrides of open_regular() and read_some().
  OpenResult read(const std::string& name, FileBuffer& buffer) override;
  std::vector<std::string> names_in_folder(const std::string& folder) override;
  EntryKind entry_kind(const std::string& name) override;
  WriteBlock write_block(const std::string& name) override;
  std::string file_key(const std::string& name) override;
  std::string folder_shown() override;
  // Forwards the open alone: no status passes through.
  using LeagueFiles::open_regular;
  OpenResult open_regular(const std::filesystem::path& path, FileHandle& handle,
                          std::uint64_t& size) override;
  // A handle belongs to the LeagueFiles that gave it out: one from `inner` has to go back to
  // `inner`.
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
  bool share_like_league_folder(const std::filesystem::path& made) override;
  bool read_link(const std::filesystem::path& path,
                 std::filesystem::path& target) override;
  bool is_folder(const std::filesystem::path& path) override;
  bool is_plain_file(const std::filesystem::path& path) override;
  std::vector<std::filesystem::path> folder_entries(
      const std::filesystem::path& folder) override;
  bool list_folder(const std::filesystem::path& folder,
                   FolderListing& listing) override;
  bool identify(const std::filesystem::path& path,
                FileIdentity& identity) override;
  bool ignores_case(const std::filesystem::path& folder) override;
  LockFailure lock_folder(const std::function<void()>& on_wait,
                          FolderLock& lock) override;
  // Must reach the same object that filled `lock` in lock_folder(), or that one's lock stays
  // taken.
  void unlock_folder(FolderLock& lock) override;
  bool give_up_lock_file(FolderLock& lock) override;
  // A subclass that makes a call fail by itself has to answer here too, since `inner` knows
  // nothing of that failure.
  FileFailure last_failure() override;
  // Forwarded because the default really sleeps, while a MemoryFiles does not pause at all.
  void wait(std::chrono::milliseconds pause) override;
  std::filesystem::path working_folder() override;
  bool enter_folder(const std::filesystem::path& folder) override;
  std::filesystem::path absolute(const std::filesystem::path& path) override;
  bool resolve(const std::filesystem::path& path,
               std::filesystem::path& resolved) override;
  std::int64_t now() override;
  LocalTime local_time(std::int64_t seconds) override;

 protected:
  // For an override that still needs the real call before or after its own change.
  LeagueFiles& inner() { return inner_; }

 private:
  // Not owned, and fixed for this object's life: a reference cannot be bound anew.
  LeagueFiles& inner_;
};

}  // namespace league

#endif  // LEAGUE_FILES_FORWARDING_FILES_H_
