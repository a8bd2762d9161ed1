// A whole run on a league laid out from one input: teams.dir,
// value_settings.dat, the rosters A and B and their previous reports, split
// at lines of "==8<==". Afterwards every report is its previous bytes or a
// complete new report, and no temporary file is left.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "check/check.h"
#include "fuzz_check.h"
#include "inputs/roster.h"
#include "messages/messages.h"
#include "run/run.h"

namespace {

namespace fs = std::filesystem;

const char* const kFileNames[] = {
    "teams.dir", "value_settings.dat", "A", "B", "INFO_A", "INFO_B"};
const std::string kSeparator = "\n==8<==\n";
const std::string kHeaderAndRule =
    "Name            Age Pos St Tk Ps Sh Wage     Sta  Value   Information\r\n"
    "---------------------------------------------------------------------\r\n";

std::vector<std::string> split_input(const std::string& bytes) {
  std::vector<std::string> contents;
  std::size_t start = 0;
  while (contents.size() + 1 < std::size(kFileNames)) {
    const std::size_t end = bytes.find(kSeparator, start);
    if (end == std::string::npos) break;
    contents.push_back(bytes.substr(start, end - start));
    start = end + kSeparator.size();
  }
  contents.push_back(bytes.substr(start));
  return contents;
}

using FileMap = std::map<std::string, std::string>;

// The folder in which every input runs, removed when the fuzzing process
// ends.
class FuzzFolder {
 public:
  FuzzFolder() {
    std::random_device seed;
    path_ =
        fs::temp_directory_path() / ("league-fuzz-" + std::to_string(seed()) +
                                     "-" + std::to_string(seed()));
    fs::create_directories(path_);
  }
  ~FuzzFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& league_folder() {
  static const FuzzFolder folder;
  return folder.path();
}

FileMap files_in(const fs::path& folder) {
  FileMap files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = {
        std::istreambuf_iterator<char>(in), {}};
  }
  return files;
}

std::size_t players_of(const std::string& roster) {
  return league::read_roster(roster, league::kMaxPlayers).players.size();
}

// The header, the rule and whole lines; one line per player of `roster`
// when the run left the roster as it read it (a roster may itself be the
// report of a team further down the list).
bool is_complete_report(const std::string& report, const std::string& roster,
                        const FileMap& before, const FileMap& after) {
  if (report.compare(0, kHeaderAndRule.size(), kHeaderAndRule) != 0) {
    return false;
  }
  if (report.size() < 2 || report.compare(report.size() - 2, 2, "\r\n") != 0) {
    return false;
  }
  std::size_t lines = 0;
  for (std::size_t at = report.find("\r\n"); at != std::string::npos;
       at = report.find("\r\n", at + 2)) {
    ++lines;
  }
  const auto roster_before = before.find(roster);
  const auto roster_after = after.find(roster);
  if (roster_after == after.end()) return false;
  if (roster_before == before.end() ||
      roster_before->second != roster_after->second) {
    return true;
  }
  return lines == players_of(roster_after->second) + 2;
}

// The checker finds no error that stops the run exactly when the run
// completes, and reports the problem that stopped the run as such an
// error, in the run's words. A report that cannot be written depends on
// the disk, not on the league.
void check_agreement(const league::CheckResult& check,
                     const std::string& message) {
  if (message.rfind("ERROR!! Failed to write report", 0) == 0) return;
  const bool stops = check.errors_that_stop > 0;
  if (message == "Complete") {
    FUZZ_CHECK(!stops);
    return;
  }
  FUZZ_CHECK(stops);
  FUZZ_CHECK(check.run_stop == message);
  const std::string problem = message.substr(std::string("ERROR!! ").size());
  FUZZ_CHECK(std::any_of(check.findings.begin(), check.findings.end(),
                         [&problem](const league::Finding& finding) {
                           return finding.severity ==
                                      league::Severity::kError &&
                                  finding.stops_run &&
                                  finding.text.rfind(problem, 0) == 0;
                         }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const fs::path& folder = league_folder();
  for (const auto& entry : fs::directory_iterator(folder)) {
    fs::remove_all(entry.path());
  }
  std::vector<std::string> contents = split_input(bytes);
  // The team list may name any file of the folder, but none outside it.
  std::replace(contents[0].begin(), contents[0].end(), '/', '_');
  std::replace(contents[0].begin(), contents[0].end(), '\\', '_');
  std::replace(contents[0].begin(), contents[0].end(), ':', '_');
  for (std::size_t i = 0; i < contents.size(); ++i) {
    std::ofstream out(folder / kFileNames[i], std::ios::binary);
    out << contents[i];
  }
  const auto before = files_in(folder);

  const fs::path start = fs::current_path();
  fs::current_path(folder);
  league::DiskFiles disk;
  const league::CheckResult check = league::check_league(disk);
  FUZZ_CHECK(files_in(folder) == before);  // the checker writes nothing
  std::string message = league::run_league();
  fs::current_path(start);
  // The line before the last tells of notes not carried over.
  if (const std::size_t end = message.rfind('\n'); end != std::string::npos) {
    message.erase(0, end + 1);
  }

  FUZZ_CHECK(!message.empty());
  check_agreement(check, message);
  const auto after = files_in(folder);
  for (const auto& [name, content] : after) {
    FUZZ_CHECK(name.empty() || name[0] != '~');
    const auto old = before.find(name);
    if (old != before.end() && old->second == content) continue;
    // A file that changed is a report of a listed roster, complete.
    FUZZ_CHECK(name.rfind("INFO_", 0) == 0);
    FUZZ_CHECK(is_complete_report(content, name.substr(5), before, after));
  }
  for (const auto& [name, content] : before) FUZZ_CHECK(after.count(name) == 1);
  // A previous report that was saved as Unicode or CSV keeps its notes:
  // the run stops at it instead of replacing it.
  for (const char* report : {"INFO_A", "INFO_B"}) {
    const auto old = before.find(report);
    if (old == before.end()) continue;
    if (league::unusable_form(report, old->second,
                              league::LeagueFileKind::kReport)
            .stops()) {
      FUZZ_CHECK(after.at(report) == old->second);
    }
  }
  return 0;
}
