/*
 * Finds the folders that earlier runs left under the league folder and reads the reports kept in
 * them. The folders are sorted by run number, the newest is the last, and its name, relative to
 * the league folder, leads to its files.
 */
#include "support/history.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "history/history.h"
#include "messages/messages.h"

namespace league::testing {

namespace fs = std::filesystem;

std::vector<std::string> generation_folders(const LeagueDir& league) {
  std::vector<std::pair<std::uint64_t, std::string>> found;
  const fs::path root = league.path() / std::string(kKeptFolder);
  // symlink_status() does not follow a link, so a missing folder or a link in its place counts as
  // no history.
  if (!fs::is_directory(fs::symlink_status(root))) return {};
  for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
    std::uint64_t number = 0;
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && !entry.is_symlink() &&
        generation_number_of(name, number)) {
      found.emplace_back(number, std::string(kKeptFolder) + "/" + name);
    }
  }
  // Directory order is unspecified. Sorting by number rather than by name puts run 10000 after run
  // 9999.
  std::sort(found.begin(), found.end());
  std::vector<std::string> folders;
  folders.reserve(found.size());
  for (auto& [number, folder] : found) folders.push_back(std::move(folder));
  return folders;
}

std::string newest_generation(const LeagueDir& league) {
  const std::vector<std::string> folders = generation_folders(league);
  return folders.empty() ? std::string() : folders.back();
}

FileMap kept_copies(const LeagueDir& league, const std::string& generation) {
  FileMap kept;
  // An empty name would make the path below the league folder itself.
  if (generation.empty()) return kept;
  const fs::path folder = league.path() / generation;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || !is_kept_copy_name(name)) {
      continue;
    }
    std::string path = generation;
    path += '/';
    path += name;
    // The key is the bare file name, as in reports_of(), so the two maps can be compared.
    kept[name] = league.read(path);
  }
  return kept;
}

FileMap newest_kept_copies(const LeagueDir& league) {
  return kept_copies(league, newest_generation(league));
}

}  // namespace league::testing
