// The file system as the run uses it: files in the working directory,
// opened by name, read only when they are regular files, and replaced whole
// and durably. The platform's own calls live in files_posix.cpp and
// files_windows.cpp; what both share is in files.cpp.
#ifndef LEAGUE_DRIVER_FILES_H_
#define LEAGUE_DRIVER_FILES_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace league {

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
};

// A regular file opened for reading, as a stream buffer without a buffer of
// its own: every read goes to the system with the caller's size, so a
// reader that takes chunks costs one system call a chunk.
class InputFile : public std::streambuf {
 public:
  InputFile() = default;
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens without blocking (a FIFO or a device never holds the run up),
  // then keeps the file only if it is a regular file.
  OpenResult open(const std::string& name);

  // Whether a read failed since the file opened; the input then ended at
  // the failure.
  bool failed() const { return failed_; }

 protected:
  int_type underflow() override;
  std::streamsize xsgetn(char* into, std::streamsize count) override;

 private:
  static constexpr std::intptr_t kClosed = -1;

  // The platform's part of open(): a name without a NUL byte.
  static OpenResult open_regular(const std::string& name,
                                 std::intptr_t& handle);

  // Reads at most `count` bytes of the file `handle`: the number read, 0 at
  // the end of the file, -1 when the read fails.
  static std::int64_t read_some(std::intptr_t handle, char* into,
                                std::size_t count);
  void close();

  std::intptr_t handle_ = kClosed;  // a descriptor, or a Windows HANDLE
  bool failed_ = false;
  bool ended_ = false;
  char one_ = 0;  // the character that underflow() makes available
};

// Opens `name`, hands its stream to `read` and tells how that went:
// kOpened when the whole read succeeded.
template <typename Read>
OpenResult read_file(const std::string& name, Read&& read) {
  InputFile file;
  const OpenResult opened = file.open(name);
  if (opened != OpenResult::kOpened) return opened;
  std::istream in(&file);
  read(in);
  return file.failed() ? OpenResult::kUnreadable : OpenResult::kOpened;
}

// Reads the whole of `name` into `bytes`.
OpenResult read_whole_file(const std::string& name, std::string& bytes);

// Tells whether a file name belongs to the league (a roster or a report).
using NameInUse = std::function<bool(const std::string&)>;

// The temporary files of this tool: "~league-" followed by a number, then
// ".tmp". Their names do not depend on the report's, and no league file
// that the tool writes has such a name.
bool is_temporary_name(std::string_view name);
std::string temporary_name(std::uint64_t number);

// Replaces files whole and durably. A new report goes to a temporary file
// in the folder of the file it replaces, is flushed to the disk, and then
// takes that file's place in one rename, so that after any stop (a power
// cut included) the file is the old one or the complete new one. A report
// that is a symbolic link keeps its link: the file it points to is
// replaced. The new file gets the old one's permission bits (Windows: its
// attributes); a file that its owner may not write is not replaced.
class FileReplacer {
 public:
  // The temporary file never takes a name for which `in_use` holds.
  explicit FileReplacer(NameInUse in_use) : in_use_(std::move(in_use)) {}
  ~FileReplacer();
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  // Returns false, with the target as it was and no temporary file left,
  // when any step fails.
  bool replace(const std::string& target, std::string_view bytes);

  // Makes the renames done so far durable too: syncs the folder of each
  // replaced file once. The destructor does it for those still pending.
  void sync_folders();

 private:
  // The platform's part: the temporary file, its bytes, its flush, its
  // mode, and the rename over `target` (already free of links).
  bool replace_resolved(const std::filesystem::path& target,
                        std::string_view bytes);
  std::filesystem::path next_temporary(const std::filesystem::path& folder);

  NameInUse in_use_;
  std::string league_folder_;  // the folder part of the target's name
  std::uint64_t next_number_ = 1;
  std::vector<std::filesystem::path> folders_to_sync_;
};

// Removes the temporary files that a run killed from outside left in the
// working folder, never touching a file of another name or one for which
// `in_use` holds. Call it only while holding the RunLock.
void remove_leftover_temporaries(const NameInUse& in_use);

// One run at a time in a league folder: waits until no other run holds the
// working folder, and holds it until destroyed. Leaves no file behind
// (Linux: a lock on the folder itself; Windows: a lock file that the
// system deletes when the run ends, however it ends).
class RunLock {
 public:
  RunLock();
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

 private:
  std::intptr_t handle_ = -1;
};

// Makes the process safe to stop: a closed console pipe or a file-size
// limit makes a write fail instead of killing the process, and an
// interruption (Ctrl+C, SIGTERM, SIGHUP; on Windows also the console window
// closing) removes the temporary file being written, then ends the process
// with status 1.
void install_interruption_handling();

namespace detail {
// Until the next call, an interruption removes the file `temporary`; an
// empty path removes nothing.
void remove_on_interruption(const std::filesystem::path& temporary);
// What an interruption does before the process ends; exposed for tests.
void remove_pending_temporary();
}  // namespace detail

}  // namespace league

#endif  // LEAGUE_DRIVER_FILES_H_
