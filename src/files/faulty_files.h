// A LeagueFiles that passes every call on to another and makes chosen
// calls fail, or fall short, as a disk does when it is full, a process
// that has run out of descriptors, a file that another program holds
// (Windows), or a network share that reports a write's failure only at
// the close. The same faults on Linux and on Windows, over the real disk
// or over a MemoryFiles, so that every error path of the code above can be
// tried without the system's help. It counts the calls of each kind, and
// records each pause between two attempts instead of waiting.
// Thread-safe: a commit flushes on many threads.
#ifndef LEAGUE_FILES_FAULTY_FILES_H_
#define LEAGUE_FILES_FAULTY_FILES_H_

#include <array>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <vector>

#include "files/forwarding_files.h"
#include "files/league_files.h"

namespace league {

// The kinds of call that are counted, and into which faults are put.
enum class FileCall {
  kOpen,          // open_regular()
  kRead,          // read_some()
  kClose,         // close_file()
  kCreate,        // create_new()
  kWrite,         // write_bytes()
  kFlush,         // flush()
  kRename,        // move_over()
  kRenameFolder,  // rename_folder()
  kMakeFolder,    // make_folder()
  kRemoveFolder,  // remove_folder()
  kRemove,        // remove_file()
  kSyncFolder,    // sync_folder()
  kLink,          // hard_link()
  kList,          // names_in_folder(), folder_entries()
  kShare,         // share_like_league_folder()
  kLock,          // lock_folder()
  kExchange,      // exchange()
};
inline constexpr std::size_t kFileCallKinds = 17;

// It overrides only the calls into which it puts faults, and those whose
// failure in the inner files must be told as theirs; the rest pass on.
class FaultyFiles : public ForwardingFiles {
 public:
  explicit FaultyFiles(LeagueFiles& inner) : ForwardingFiles(inner) {}

  // Makes calls `nth` to `nth + times - 1` of `kind` fail with `cause`,
  // counting from 1 for the first call of that kind this object passes.
  // A failed call does nothing, but for a close, which closes the file
  // all the same.
  void fail(FileCall kind, std::size_t nth, FileFailure cause,
            std::size_t times = 1);
  // Makes call `nth` of `kind` fall short: a write writes the first half of
  // its bytes and then fails with `cause`; a read reads at most half of
  // what it is asked for, as a read may, and succeeds.
  void shorten(FileCall kind, std::size_t nth,
               FileFailure cause = FileFailure::kNoRoom);

  // Makes every exchange() from now on change nothing and tell
  // kUnsupported, as on Windows or a share.
  void refuse_exchanges() { exchanges_refused_ = true; }

  // How many calls of `kind` came, the failed ones included.
  std::size_t calls(FileCall kind) const;
  // The pauses asked for, in order.
  std::vector<std::chrono::milliseconds> waits() const;

  using ForwardingFiles::read;
  OpenResult read(const std::string& name, FileBuffer& buffer) override;
  std::vector<std::string> names_in_folder(const std::string& folder) override;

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
  bool share_like_league_folder(const std::filesystem::path& made) override;
  // A failed lock tells its cause as the disk's would: no room, no
  // descriptor, else a lock file that cannot be made.
  LockFailure lock_folder(const std::function<void()>& on_wait,
                          FolderLock& lock) override;
  std::vector<std::filesystem::path> folder_entries(
      const std::filesystem::path& folder) override;
  FileFailure last_failure() override;
  void wait(std::chrono::milliseconds pause) override;

 private:
  enum class Fault { kNone, kFail, kShorten };
  struct Planned {
    FileCall kind;
    std::size_t first;
    std::size_t last;
    Fault fault;
    FileFailure cause;
  };
  struct Decision {
    Fault fault = Fault::kNone;
    FileFailure cause = FileFailure::kOther;
  };

  // Counts a call of `kind` and tells what becomes of it.
  Decision next_call(FileCall kind);
  // Makes last_failure() on this thread tell `cause`, until a call that
  // fails in the inner files.
  void failed(FileFailure cause);

  mutable std::mutex mutex_;
  std::array<std::size_t, kFileCallKinds> calls_{};
  std::vector<Planned> planned_;
  std::vector<std::chrono::milliseconds> waits_;
  bool exchanges_refused_ = false;
};

}  // namespace league

#endif  // LEAGUE_FILES_FAULTY_FILES_H_
