// The league's files as every tool reaches them: the one interface between
// the tools and the disk. The run, the checker and the overview take a
// LeagueFiles and call nothing else to read or look at a league file, so
// that each can be driven by a league held in memory, or by the disk with
// faults put in, as well as by the disk itself.
#ifndef LEAGUE_FILES_LEAGUE_FILES_H_
#define LEAGUE_FILES_LEAGUE_FILES_H_

#include <map>
#include <string>
#include <vector>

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
};

// The league in the working folder.
class DiskFiles : public LeagueFiles {
 public:
  using LeagueFiles::read;
  OpenResult read(const std::string& name, FileBuffer& buffer) override;
  std::vector<std::string> names_in_folder(const std::string& folder) override;
  EntryKind entry_kind(const std::string& name) override;
  WriteBlock write_block(const std::string& name) override;
  std::string file_key(const std::string& name) override;
  std::string folder_shown() override;

 private:
  // Whether new files can be made in a folder, by its path.
  std::map<std::string, bool> folders_writable_;
};

}  // namespace league

#endif  // LEAGUE_FILES_LEAGUE_FILES_H_
