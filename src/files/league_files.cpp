#include "files/league_files.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace league {

namespace fs = std::filesystem;

OpenResult LeagueFiles::read(const std::string& name, std::string& bytes) {
  FileBuffer buffer;
  const OpenResult opened = read(name, buffer);
  bytes.assign(buffer.bytes());
  return opened;
}

OpenResult DiskFiles::read(const std::string& name, FileBuffer& buffer) {
  return read_whole_file(name, buffer);
}

std::vector<std::string> DiskFiles::names_in_folder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  const fs::path path = folder.empty() ? fs::path(".") : file_path(folder);
  for (fs::directory_iterator entry(path, error), end; !error && entry != end;
       entry.increment(error)) {
    try {
      names.push_back(entry->path().filename().string());
    } catch (const std::exception&) {
      // A name this system's code page cannot show is none a league file
      // can have.
    }
  }
  return names;
}

EntryKind DiskFiles::entry_kind(const std::string& name) {
  std::error_code error;
  const fs::file_status status = fs::status(file_path(name), error);
  if (!fs::exists(status)) return EntryKind::kNone;
  if (fs::is_regular_file(status)) return EntryKind::kFile;
  if (fs::is_directory(status)) return EntryKind::kFolder;
  return EntryKind::kOther;
}

WriteBlock DiskFiles::write_block(const std::string& name) {
  if (FileReplacer::may_stage(name)) {
    // The run makes its temporary file in the folder, and renames it there.
    const fs::path folder = replacement_folder(name);
    const std::string key = folder.string();
    auto known = folders_writable_.find(key);
    if (known == folders_writable_.end()) {
      known =
          folders_writable_.emplace(key, folder_takes_new_files(folder)).first;
    }
    return known->second ? WriteBlock::kNone : WriteBlock::kFolderReadOnly;
  }
  std::error_code error;
  const fs::path path = file_path(name);
  if (fs::is_directory(path, error)) return WriteBlock::kIsAFolder;
  const fs::path folder = path.parent_path();
  if (!folder.empty() && !fs::is_directory(folder, error)) {
    return WriteBlock::kNoFolder;
  }
  return WriteBlock::kReadOnly;
}

std::string DiskFiles::file_key(const std::string& name) {
  return league::file_key(name);
}

std::string DiskFiles::folder_shown() {
  std::error_code error;
  const fs::path folder = fs::current_path(error);
  if (error) return {};
  try {
    return folder.string();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace league
