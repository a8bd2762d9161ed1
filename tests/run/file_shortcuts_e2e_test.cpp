// A run that makes every system call (LEAGUE_EVERY_CALL) leaves the same
// files as one that leaves out those a correct result never needs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/league_dir.h"

namespace league {
namespace {

namespace fs = std::filesystem;
using testing::FileMap;
using testing::LeagueDir;

// LEAGUE_EVERY_CALL=1 for the tools this test starts while it lives, set
// in this process's own environment, which they inherit: Windows has no
// shell to set it for one command.
class EveryCallAsked {
 public:
  EveryCallAsked() { set("1"); }
  ~EveryCallAsked() { set(nullptr); }
  EveryCallAsked(const EveryCallAsked&) = delete;
  EveryCallAsked& operator=(const EveryCallAsked&) = delete;

 private:
  static void set(const char* value) {
#ifdef _WIN32
    _putenv_s("LEAGUE_EVERY_CALL", value != nullptr ? value : "");
#else
    if (value != nullptr) {
      setenv("LEAGUE_EVERY_CALL", value, 1);
    } else {
      unsetenv("LEAGUE_EVERY_CALL");
    }
#endif
  }
};

// Every file of the league folder and the reports of its one kept run.
FileMap league_and_kept_reports(const LeagueDir& dir) {
  FileMap files = dir.files();
  for (const fs::directory_entry& run :
       fs::directory_iterator(dir.path() / "previous-reports")) {
    for (const fs::directory_entry& kept : fs::directory_iterator(run)) {
      const std::string name = kept.path().filename().string();
      if (name.rfind("INFO_", 0) == 0) {
        files["kept/" + name] = dir.read(
            "previous-reports/" + run.path().filename().string() + "/" + name);
      }
    }
  }
  return files;
}

TEST(FileShortcutsE2eTest, EveryCallMadeLeavesTheSameFiles) {
  // More teams than a batch takes, with notes to carry over and a team
  // listed twice, so that a team waits for an earlier one's report.
  std::string teams;
  FileMap league = {{"value_settings.dat", testing::settings_file()}};
  for (int team = 0; team < 300; ++team) {
    const std::string name = "t" + std::to_string(team);
    teams += name + "\r\n";
    league[name] = testing::roster_file(
        {{"Ana", 20 + team % 10}, {"Bo", 30, 1 + team % 20}});
    league["INFO_" + name] =
        "Name            Age Pos St Tk Ps Sh Wage     Sta  Value   "
        "Information\r\nAna              20  DF  1 10  8  6 $2,000   OK   "
        "100K    note" +
        std::to_string(team) + "\r\n";
  }
  teams += "t7\r\n";
  league["teams.dir"] = teams;
  FileMap results[2];
  for (const bool every_call : {false, true}) {
    LeagueDir dir;
    for (const auto& [name, bytes] : league) dir.write(name, bytes);
    std::optional<EveryCallAsked> asked;
    if (every_call) asked.emplace();
    const auto run = dir.run();
    EXPECT_NE(run.console.find("Complete"), std::string::npos) << run.console;
    results[every_call ? 1 : 0] = league_and_kept_reports(dir);
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_NE(results[0].at("INFO_t5"), league.at("INFO_t5"));
  EXPECT_EQ(results[0].at("kept/INFO_t5"), league.at("INFO_t5"));
}

}  // namespace
}  // namespace league
