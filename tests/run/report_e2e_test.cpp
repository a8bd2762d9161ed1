// End-to-end runs of the reports: notes carried from run to run, and
// previous reports kept whole whenever a run stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/files.h"
#include "messages/messages.h"
#include "support/fixtures.h"
#include "support/league_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace league::testing {
namespace {

const std::string kHeader =
    "Name            Age Pos St Tk Ps Sh Wage     Sta  Value   Information\r\n"
    "---------------------------------------------------------------------\r\n";

// Writes `note` in place of the Information text of `name`'s line.
std::string with_note(std::string report, const std::string& name,
                      const std::string& note) {
  const std::size_t line = report.find("\r\n" + name + " ");
  const std::size_t end = report.find("\r\n", line + 2);
  const std::size_t cell = report.rfind(' ', end) + 1;
  report.replace(cell, end - cell, note);
  return report;
}

// Files whose names show they are left-over temporary files.
bool has_temporary_file(const LeagueDir& league) {
  return std::ranges::any_of(league.files(), [](const auto& file) {
    return file.first.find(".tmp") != std::string::npos;
  });
}

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    league_.write("value_settings.dat", settings_file(1, 20));
    league_.write("lions", roster_file({{"Ana", 27, 16, 3, 5, 2},
                                        {"Bea", 24, 1, 15, 9, 4, 2},
                                        {"Cy", 31, 1, 8, 17, 11, 0, 1}}));
    league_.write("tigers", roster_file({{"Dov", 19, 1, 2, 9, 18}}));
  }

  void expect_run_ends_with(const std::string& message) const {
    const ToolRun run = league_.run();
    EXPECT_EQ(run.console, console_after(message));
    EXPECT_EQ(run.exit_status, 1);
  }

  LeagueDir league_;
};

TEST_F(ReportTest, WritesOneReportPerTeam) {
  league_.write("teams.dir", "lions tigers");
  expect_run_ends_with("Complete");
  EXPECT_EQ(
      league_.read("INFO_lions"),
      kHeader +
          "Ana              27  GK 16  3  5  2 $5,320   OK   650K    N/A\r\n"
          "Bea              24  DF  1 15  9  4 $5,593   INJ  900K    N/A\r\n"
          "Cy               31  MF  1  8 17 11 $7,404   SUS  600K    N/A\r\n");
  EXPECT_EQ(
      league_.read("INFO_tigers"),
      kHeader +
          "Dov              19  FW  1  2  9 18 $7,625   OK   650K    N/A\r\n");
  EXPECT_EQ(league_.files().size(), 6u);
}

TEST_F(ReportTest, ASecondRunCarriesTheNotesOfTheFirst) {
  league_.write("teams.dir", "lions");
  expect_run_ends_with("Complete");
  const std::string edited = with_note(
      with_note(league_.read("INFO_lions"), "Bea", "captain"), "Cy", "loan");
  league_.write("INFO_lions", edited);
  expect_run_ends_with("Complete");
  EXPECT_EQ(league_.read("INFO_lions"), edited);
}

// A line of ten words: skipped when notes are read back, so it takes no
// place among the 50.
std::string filler_line(std::size_t bytes) {
  const std::string words = "not a player line";
  const std::string end = " 5 6 7 8 9 10\r\n";
  return words + std::string(bytes - words.size() - end.size(), '.') + end;
}

TEST_F(ReportTest, ValuesAtMost50PlayersAndReadsAtMost50Notes) {
  std::vector<PlayerSpec> team;
  for (int i = 1; i <= 51; ++i) team.push_back({"P" + std::to_string(i)});
  league_.write("lions", roster_file(team));
  league_.write("teams.dir", "lions");
  expect_run_ends_with(players_not_valued(1, "lions", false) + kLineEnd +
                       "Complete");
  const std::string first = league_.read("INFO_lions");
  EXPECT_EQ(first.find("P51 "), std::string::npos);
  EXPECT_NE(first.find("\r\nP50 "), std::string::npos);

  // The previous report: a former player's note first, then a note for
  // each of the 50, so that P50's is the 51st. Ten-word lines push it past
  // the reader's 8 KiB chunk, with the former player's CR LF across the
  // chunk's edge.
  std::string noted = first.substr(kHeader.size());
  for (int i = 1; i <= 50; ++i) {
    noted.replace(noted.find("N/A\r\n"), 3, "n" + std::to_string(i));
  }
  const std::string gone =
      "Gone            24  DF  1 10  8  6 $2,000   OK   "
      "100K    gone_note";
  std::string previous = kHeader;
  while (previous.size() + gone.size() + 200 < 8191) {
    previous += filler_line(200);
  }
  previous += filler_line(8191 - previous.size() - gone.size());
  previous += gone + "\r\n";
  ASSERT_EQ(previous.substr(8191, 2), "\r\n");
  league_.write("INFO_lions", previous + noted);

  // The former player's note and P50's are not carried over, and the run
  // says so (the filler lines, read as report lines whose cells ran
  // together, count as notes too, as the checker counts them).
  const ToolRun run = league_.run();
  EXPECT_TRUE(run.console.ends_with(kLineEnd + console_after("Complete")));
  EXPECT_NE(run.console.find(" notes were not carried over in lions (the "
                             "reports before this run are in "
                             "previous-reports)"),
            std::string::npos);
  std::string expected = first;
  for (int i = 1; i <= 49; ++i) {
    expected.replace(expected.find("N/A\r\n"), 3, "n" + std::to_string(i));
  }
  EXPECT_EQ(league_.read("INFO_lions"), expected);  // P50 keeps N/A
}

TEST_F(ReportTest, ATeamListedTwiceReadsTheReportOfItsFirstPass) {
  league_.write("teams.dir", "lions");
  expect_run_ends_with("Complete");
  league_.write("INFO_lions",
                with_note(league_.read("INFO_lions"), "Ana", "keep"));
  league_.write("teams.dir", "lions tigers lions");
  expect_run_ends_with("Complete");
  const std::string report = league_.read("INFO_lions");
  EXPECT_NE(report.find(" keep\r\n"), std::string::npos);
}

// Workers keep their buffers from team to team: a team without a previous
// report must not get the notes of the team its worker prepared before.
TEST_F(ReportTest, ATeamWithoutAReportGetsNoNoteOfAnotherTeam) {
  std::string teams;
  for (int i = 0; i < 20; ++i) {
    const std::string with = "with" + std::to_string(i);
    const std::string without = "without" + std::to_string(i);
    league_.write(with, roster_file({{"Ann"}}));
    league_.write("INFO_" + with, kHeader +
                                      "Ann  24  DF  1 10  8  6 $2,000   OK   "
                                      "100K    theirs\r\n");
    league_.write(without, roster_file({{"Ann"}}));
    teams += with;
    teams += ' ';
    teams += without;
    teams += ' ';
  }
  league_.write("teams.dir", teams);
  expect_run_ends_with("Complete");
  for (int i = 0; i < 20; ++i) {
    const std::string report = league_.read("INFO_without" + std::to_string(i));
    EXPECT_NE(report.find(" N/A\r\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("theirs"), std::string::npos) << report;
  }
}

// The second pass of a team listed twice waits for its turn, and its slot
// among the teams prepared ahead is then the slot of the team 64 places
// later: that team, slow to read, gets its own report all the same.
TEST_F(ReportTest, ATeamThatWaitsItsTurnLeavesItsSlotToTheTeamAfter) {
  std::string teams = "lions lions ";
  for (int i = 2; i <= 64; ++i) {
    const std::string team = "t" + std::to_string(i);
    league_.write(team, roster_file({{"P" + std::to_string(i)}}));
    teams += team + " ";
  }
  // Many lines that are no players make its roster slow to read.
  std::string slow = roster_file({{"Zed"}});
  for (int line = 0; line < 400000; ++line) slow += "x\r\n";
  league_.write("slow", slow);
  league_.write("teams.dir", teams + "slow");
  expect_run_ends_with("Complete");
  const std::string report = league_.read("INFO_slow");
  EXPECT_NE(report.find("\r\nZed "), std::string::npos) << report;
  EXPECT_EQ(report.find("Ana"), std::string::npos) << report;
}

// What the second pass reads shows when a player is named twice: the first
// pass gives both of his lines the one note of the old report; the second
// pass then finds that note twice and runs the two together.
TEST_F(ReportTest, TheSecondPassOfATeamReadsTheReportOfItsFirst) {
  league_.write("lions", roster_file({{"Ana"}, {"Ana"}}));
  league_.write("INFO_lions", kHeader +
                                  "Ana  24  DF  1 10  8  6 $2,000   OK   "
                                  "100K    x\r\n");
  league_.write("teams.dir", "lions tigers lions");
  // Each pass writes both players the notes of their name run together:
  // on the second pass the note x is no player's note any more.
  expect_run_ends_with(notes_not_carried(2, "lions") + kLineEnd + "Complete");
  const std::string report = league_.read("INFO_lions");
  const std::size_t first = report.find(" xx\r\n");
  ASSERT_NE(first, std::string::npos) << report;
  EXPECT_NE(report.find(" xx\r\n", first + 1), std::string::npos) << report;
}

// What one run leaves must be what running the teams one at a time, in
// list order, leaves, whichever way two names lead to one file.
FileMap one_team_after_another(const LeagueDir& league,
                               const std::vector<std::string>& teams) {
  const std::string team_list = league.read("teams.dir");
  for (const std::string& team : teams) {
    league.write("teams.dir", team);
    league.run();
  }
  league.write("teams.dir", team_list);
  return league.files();
}

// Each case lets the second team read a file that the first team writes,
// under another name; read before the first team's report is in place, it
// would give other players or other notes.
TEST(FileIdentityTest, TwoNamesOfOneFileAreOneFile) {
  struct Case {
    const char* what;
    std::vector<std::string> teams;
    void (*setup)(const LeagueDir&);
  };
  // Where INFO_a was a roster once, read as a roster it has players, and
  // the report that replaces it has none.
  const Case cases[] = {
#ifdef _WIN32
      // Windows drops a name's trailing dots, and compares non-ASCII
      // letters in capitals. Two players of one name run their notes
      // together, so the second pass shows which report it read.
      {"a team listed again with a trailing dot",
       {"a", "a."},
       [](const LeagueDir& league) {
         league.write("a", roster_file({{"Ana"}, {"Ana"}}));
         league.write("INFO_a", kHeader +
                                    "Ana              24  DF  1 10  8  6 "
                                    "$2,000   OK   100K    x\r\n");
       }},
      {"a team listed again in other capitals",
       {"\xC3\xA4land", "\xC3\x84LAND"},
       [](const LeagueDir& league) {
         league.write("\xC3\xA4land", roster_file({{"Ana"}, {"Ana"}}));
         league.write("INFO_\xC3\xA4land",
                      kHeader +
                          "Ana              24  DF  1 10  8  6 "
                          "$2,000   OK   100K    x\r\n");
       }},
#endif
      {"a roster named ./INFO_a after team a",
       {"a", "./INFO_a"},
       [](const LeagueDir& league) {
         league.write("INFO_a", roster_file({{"Dee"}, {"Eve"}}));
         std::filesystem::create_directory(league.path() / "INFO_.");
       }},
#ifndef _WIN32
      {"a report that links to an earlier team's report",
       {"a", "b"},
       [](const LeagueDir& league) {
         // Team a drops Cy's note; team b, reading a's new report, too.
         league.write("INFO_a", kHeader +
                                    "Cy               24  DF  1 10  8  6 "
                                    "$2,000   OK   100K    old_note\r\n");
         std::filesystem::create_symlink("INFO_a", league.path() / "INFO_b");
       }},
      {"a roster that links to an earlier team's report",
       {"a", "r"},
       [](const LeagueDir& league) {
         league.write("INFO_a", roster_file({{"Dee"}, {"Eve"}}));
         std::filesystem::create_symlink("INFO_a", league.path() / "r");
       }},
#endif
  };
#ifndef _WIN32
  {
    // The checker reads a linked roster as the report that the run
    // writes there first: a report's header, not a roster's.
    LeagueDir league;
    league.write("value_settings.dat", settings_file());
    league.write("a", roster_file({{"Ana"}}));
    league.write("INFO_a", roster_file({{"Dee"}}));
    std::filesystem::create_symlink("INFO_a", league.path() / "r");
    league.write("teams.dir", "a r");
    EXPECT_NE(league.check().console.find(
                  "r:1: warning: the tool knows no column Pos"),
              std::string::npos);
  }
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LeagueDir together;
    LeagueDir apart;
    for (const LeagueDir* league : {&together, &apart}) {
      league->write("value_settings.dat", settings_file());
      league->write("a", roster_file({{"Ana"}, {"Bo"}}));
      league->write("b", roster_file({{"Ana"}, {"Cy"}}));
      c.setup(*league);
      std::string team_list;
      for (const std::string& team : c.teams) team_list += team + "\r\n";
      league->write("teams.dir", team_list);
    }
    together.run();
    EXPECT_EQ(together.files(), one_team_after_another(apart, c.teams));
    // files() holds the folder's own files; a report may be in another.
    for (const std::string& team : c.teams) {
      ASSERT_EQ(together.exists("INFO_" + team), apart.exists("INFO_" + team));
      if (apart.exists("INFO_" + team)) {
        EXPECT_EQ(together.read("INFO_" + team), apart.read("INFO_" + team))
            << team;
      }
    }
  }
}

TEST_F(ReportTest, AStopInATeamLeavesItsPreviousReportWhole) {
  league_.write("teams.dir", "tigers lions");
  const std::string previous = with_note(
      kHeader + "Ana  27  GK 16  3  5  2 $1,250   OK   325K    N/A\r\n", "Ana",
      "typed_by_staff");
  league_.write("INFO_lions", previous);
  // Cy's main skill of 21 has no row; Ana and Bea come before Cy.
  league_.write("lions", roster_file({{"Ana", 27, 16, 3, 5, 2},
                                      {"Bea", 24, 1, 15, 9, 4},
                                      {"Cy", 31, 1, 8, 21, 11}}));
  expect_run_ends_with(
      "ERROR!! Failed to find the values settings for main skill- 21");
  EXPECT_EQ(league_.read("INFO_lions"), previous);
  EXPECT_NE(league_.read("INFO_tigers").find("Dov "), std::string::npos);
  EXPECT_FALSE(has_temporary_file(league_));

  // The same without a previous report: none is left behind.
  std::filesystem::remove(league_.path() / "INFO_lions");
  expect_run_ends_with(
      "ERROR!! Failed to find the values settings for main skill- 21");
  EXPECT_FALSE(league_.exists("INFO_lions"));
}

// Reports are committed many at a time: a stop past the first full batch
// still gives every team before it its report, and none after it.
TEST_F(ReportTest, AStopPastAFullBatchLeavesEveryEarlierTeamItsReport) {
  constexpr std::size_t kTeamsBefore = FileReplacer::kMaxStaged + 10;
  std::string team_list;
  for (std::size_t i = 0; i < kTeamsBefore + 5; ++i) {
    const std::string name = "t" + std::to_string(i);
    league_.write(name, roster_file({{"Dov", 19, 1, 2, 9, 18}}));
    league_.write("INFO_" + name, "old " + name);
    team_list += (i == kTeamsBefore ? "gone " : "") + name + "\r\n";
  }
  league_.write("teams.dir", team_list);
  expect_run_ends_with("ERROR!! Failed to open roster gone");
  // Every roster is that of tigers, whose report a run of its own gives.
  league_.write("teams.dir", "tigers");
  expect_run_ends_with("Complete");
  const std::string tigers_report = league_.read("INFO_tigers");
  for (std::size_t i = 0; i < kTeamsBefore + 5; ++i) {
    const std::string report = league_.read("INFO_t" + std::to_string(i));
    if (i < kTeamsBefore) {
      ASSERT_EQ(report, tigers_report) << "team " << i;
    } else {
      ASSERT_EQ(report, "old t" + std::to_string(i)) << "team " << i;
    }
  }
  EXPECT_FALSE(has_temporary_file(league_));
}

TEST_F(ReportTest, AReportThatIsAFolderCannotBeWritten) {
  league_.write("teams.dir", "tigers lions");
  std::filesystem::create_directory(league_.path() / "INFO_lions");
  const FileMap before = league_.files();
  expect_run_ends_with("ERROR!! Failed to write report INFO_lions");
  EXPECT_TRUE(std::filesystem::is_directory(league_.path() / "INFO_lions"));
  FileMap after = league_.files();
  EXPECT_EQ(after.erase("INFO_tigers"), 1u);
  EXPECT_EQ(after, before);
}

TEST_F(ReportTest, TheTemporaryFileNeverTakesAnExistingName) {
  // A file of the user's under the first temporary name, and a roster
  // under the second: the report still goes through, and both stay.
  league_.write("~INFO_lions.1.tmp", "the user's own file");
  league_.write("~INFO_lions.2.tmp", roster_file({{"Eli", 22, 1, 2, 9, 18}}));
  league_.write("teams.dir", "lions ~INFO_lions.2.tmp");
  expect_run_ends_with("Complete");
  EXPECT_EQ(league_.read("~INFO_lions.1.tmp"), "the user's own file");
  EXPECT_NE(league_.read("INFO_lions").find("Cy "), std::string::npos);
  EXPECT_NE(league_.read("INFO_~INFO_lions.2.tmp").find("Eli "),
            std::string::npos);
  EXPECT_EQ(league_.files().size(), 8u);
}

// A team list names "löwen" in the Windows code page 1252 (one byte, F6,
// for ö) and "Mönchen" in UTF-8, as Notepad saves it (C3 B6 for ö). On
// Windows both name the files that Explorer shows under those names; on
// Linux a name is its bytes.
TEST_F(ReportTest, NamesWithBytesAbove127NameTheSameFiles) {
  const std::string code_page_name = "l\xf6wen";
  const std::string utf8_name = "M\xc3\xb6nchen";
  const std::string roster = roster_file({{"J\xfcrgen", 22, 1, 2, 9, 18}});
#ifdef _WIN32
  if (GetACP() != 1252)
    GTEST_SKIP() << "the test's names are in code page 1252";
  const std::filesystem::path code_page_file = L"l\u00f6wen";
  const std::filesystem::path utf8_file = L"M\u00f6nchen";
#else
  const std::filesystem::path code_page_file = code_page_name;
  const std::filesystem::path utf8_file = utf8_name;
#endif
  for (const auto& file : {code_page_file, utf8_file}) {
    std::ofstream(league_.path() / file, std::ios::binary) << roster;
  }
  league_.write("teams.dir", code_page_name + "\r\n" + utf8_name + "\r\n");
  expect_run_ends_with("Complete");
  for (const auto& file : {code_page_file, utf8_file}) {
    std::filesystem::path report = "INFO_";
    report += file;
    EXPECT_TRUE(std::filesystem::exists(league_.path() / report));
  }
  for (const std::string& name : {code_page_name, utf8_name}) {
    ASSERT_TRUE(league_.exists("INFO_" + name)) << name;
    EXPECT_NE(league_.read("INFO_" + name).find("J\xfcrgen           22  FW"),
              std::string::npos);
  }
}

TEST(ExampleLeagueTest, ARunReproducesItsReportsAndCarriesTheirNotes) {
  // The example's reports are those of its rosters, so a run rewrites them
  // byte for byte, notes included.
  LeagueDir league;
  std::filesystem::copy(LEAGUE_EXAMPLE_DIR, league.path());
  const FileMap before = league.files();
  ASSERT_EQ(before.count("INFO_rovers"), 1u);
  ASSERT_NE(before.at("INFO_rovers").find(" captain\r\n"), std::string::npos);
  const ToolRun run = league.run();
  // The line of Ezra_Quill in millers is cut short, and the run says so.
  EXPECT_EQ(run.console, console_after(players_not_valued(1, "millers", false) +
                                       kLineEnd + "Complete"));
  EXPECT_EQ(league.files(), before);
}

#ifndef _WIN32
// A process that may hold few files open stages fewer at once, rather
// than failing to write the report past its limit.
TEST_F(ReportTest, ALowLimitOfOpenFilesMakesSmallerBatches) {
  constexpr int kTeams = 150;
  std::string team_list;
  for (int i = 0; i < kTeams; ++i) {
    const std::string name = "t" + std::to_string(i);
    league_.write(name, roster_file({{"Dov", 19, 1, 2, 9, 18}}));
    team_list += name + "\r\n";
  }
  league_.write("teams.dir", team_list);
  const ToolRun run = league_.run("ulimit -n 100;");
  EXPECT_EQ(run.console, console_after("Complete"));
  for (int i = 0; i < kTeams; ++i) {
    ASSERT_NE(league_.read("INFO_t" + std::to_string(i)).find("Dov "),
              std::string::npos)
        << "team " << i;
  }
  EXPECT_FALSE(has_temporary_file(league_));
}

TEST_F(ReportTest, AWriteThatFailsMidwayLeavesThePreviousReportWhole) {
  std::string roster_lines;
  std::vector<PlayerSpec> big_team;
  big_team.reserve(50);
  for (int i = 0; i < 50; ++i)
    big_team.push_back({"Player_" + std::to_string(i)});
  league_.write("lions", roster_file(big_team));
  league_.write("teams.dir", "tigers lions");
  const std::string previous = with_note(
      kHeader + "Player_7  24  DF  1 10  8  6 $2,000   OK   100K    N/A\r\n",
      "Player_7", "do_not_lose");
  league_.write("INFO_lions", previous);
  // At most two blocks per file: the small report of tigers fits, the
  // large one of lions does not. The tool ignores the signal that the
  // limit sends, so the write fails and says so.
  const ToolRun run = league_.run("ulimit -f 2;");
  EXPECT_EQ(run.console,
            console_after("ERROR!! Failed to write report INFO_lions"));
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(league_.read("INFO_lions"), previous);
  EXPECT_NE(league_.read("INFO_tigers").find("Dov "), std::string::npos);
  EXPECT_FALSE(has_temporary_file(league_));
}
#endif

}  // namespace
}  // namespace league::testing
