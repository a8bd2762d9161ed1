// The checker prepares teams ahead on workers and tells of them in their
// turn: whatever the number of workers, the same findings in the same
// order, and the same teams handed on with the same figures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/check.h"
#include "files/memory_files.h"
#include "support/fixtures.h"

namespace league {
namespace {

using testing::roster_file;
using testing::settings_file;

const std::string kReportHeader =
    "Name            Age Pos St Tk Ps Sh Wage     Sta  Value   Information\r\n"
    "---------------------------------------------------------------------\r\n";

// More teams than the workers' window, with a mistake every few teams:
// notes of players who left, a missing roster, a number out of range, a
// CSV, a team listed twice and a roster named like an earlier report, so
// that some teams wait for an earlier one's report.
MemoryFiles league_with_mistakes() {
  MemoryFiles league;
  std::string teams;
  league.files["value_settings.dat"] = settings_file();
  for (int team = 0; team < 150; ++team) {
    const std::string name = "t" + std::to_string(team);
    teams += name + "\r\n";
    league.files[name] =
        roster_file({{"Ana", 20 + team % 12, 1 + team % 25}, {"Bo", 31}});
    league.files["INFO_" + name] =
        kReportHeader +
        "Ana              20  DF  1 10  8  6 $2,000   OK   100K    note" +
        std::to_string(team) + "\r\n" +
        (team % 7 == 0 ? "Gone             30  DF  1 10  8  6 $2,000   OK   "
                         "100K    left\r\n"
                       : "");
  }
  league.files.erase("t11");
  league.files["t23"] +=
      "Cy 20 BRA 1 10 8 6 99999999999 0 0 0 0 0 0 0 0 0 0 0\r\n";
  league.files["t41"] = "Name,Age,Nat,St,Tk\r\nAna,20,BRA,1,10\r\n";
  teams += "t3\r\nINFO_t5\r\n";
  league.files["INFO_t5"] = league.files["t5"];
  league.files["teams.dir"] = teams;
  return league;
}

struct Checked {
  std::vector<std::string> findings;
  std::vector<std::string> valued;
  std::string summary;
  std::string run_stop;
};

Checked check_with(std::size_t workers) {
  MemoryFiles league = league_with_mistakes();
  Checked checked;
  const CheckResult result = check_league(
      league,
      [&checked](const ValuedTeam& team) {
        std::string line = team.team.roster_file;
        for (std::size_t i = 0; i < team.players.size(); ++i) {
          line += " " + team.players[i].name + "=" +
                  std::to_string(team.valuations[i].value);
        }
        for (const InfoRecord& note : team.notes) {
          line += " " + std::string(note.name) + ":" +
                  std::string(note.information);
        }
        line += " errors " + std::to_string(team.found.errors);
        checked.valued.push_back(line);
      },
      [&checked](const Finding& finding) {
        checked.findings.push_back(format_finding(finding, ""));
      },
      workers);
  checked.summary = summary_line(result);
  checked.run_stop = result.run_stop;
  return checked;
}

TEST(CheckWorkersTest, AnyNumberOfWorkersFindsTheSameInTheSameOrder) {
  const Checked alone = check_with(0);
  // The league holds what the comparison is about.
  ASSERT_GT(alone.findings.size(), 20u);
  ASSERT_GT(alone.valued.size(), 140u);
  EXPECT_NE(alone.run_stop, "");
  for (const std::size_t workers : {1u, 4u, 16u}) {
    SCOPED_TRACE(workers);
    const Checked ahead = check_with(workers);
    EXPECT_EQ(ahead.findings, alone.findings);
    EXPECT_EQ(ahead.valued, alone.valued);
    EXPECT_EQ(ahead.summary, alone.summary);
    EXPECT_EQ(ahead.run_stop, alone.run_stop);
  }
}

}  // namespace
}  // namespace league
