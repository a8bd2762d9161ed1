// The ways league officials damage their own files in Notepad and Excel,
// each as a small league: the run stops where reading the file would lose
// notes, the checker names the cause in one line, and every report is the
// old one or a complete new one with every note kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/league_dir.h"

namespace league::testing {
namespace {

const std::string kReportHeader =
    "Name            Age Pos St Tk Ps Sh Wage     Sta  Value   Information\r\n"
    "---------------------------------------------------------------------\r\n";

// Two teams: lions first, whose report the run may replace before it meets
// the damage in tigers' files; both reports carry notes.
struct League {
  std::string teams = "lions\r\ntigers\r\n";
  std::string settings = settings_file();
  std::string lions = roster_file({{"Ana", 27, 16, 3, 5, 2}});
  std::string tigers = roster_file({{"Ty", 24}, {"Uma", 30}});
  std::string info_lions =
      kReportHeader +
      "Ana              27  GK 16  3  5  2 $5,320   OK   650K    captain\r\n";
  std::string info_tigers =
      kReportHeader +
      "Ty               24  DF  1 10  8  6 $2,000   OK   100K    loan\r\n"
      "Uma              30  DF  1 10  8  6 $2,000   OK   100K    fast\r\n";

  void write_to(const LeagueDir& dir) const {
    dir.write("teams.dir", teams);
    dir.write("value_settings.dat", settings);
    dir.write("lions", lions);
    dir.write("tigers", tigers);
    dir.write("INFO_lions", info_lions);
    dir.write("INFO_tigers", info_tigers);
  }
};

struct Mistake {
  const char* what;
  void (*damage)(League&);
  std::string finding;  // the checker's line for it, as printed
  std::string message;  // how the run ends
};

const std::string kUnicode =
    " is saved as Unicode (UTF-16): open it in Notepad, choose Save As and "
    "save it with the Encoding ANSI or UTF-8";
const std::string kCsv =
    " between the columns: save it as Text (Tab delimited) or Formatted Text "
    "(Space delimited), or type it again with blanks between the columns";

const Mistake kMistakes[] = {
    {"a report saved as Unicode",
     [](League& l) { l.info_tigers = saved_as_unicode(l.info_tigers); },
     "INFO_tigers: error: File INFO_tigers" + kUnicode,
     "ERROR!! File INFO_tigers" + kUnicode},
    {"a report saved as Unicode big endian",
     [](League& l) { l.info_tigers = saved_as_unicode(l.info_tigers, true); },
     "INFO_tigers: error: File INFO_tigers" + kUnicode,
     "ERROR!! File INFO_tigers" + kUnicode},
    {"a roster saved as Unicode",
     [](League& l) { l.tigers = saved_as_unicode(l.tigers); },
     "tigers: error: File tigers" + kUnicode, "ERROR!! File tigers" + kUnicode},
    {"the team list saved as Unicode",
     [](League& l) { l.teams = saved_as_unicode(l.teams); },
     "teams.dir: error: File teams.dir" + kUnicode,
     "ERROR!! File teams.dir" + kUnicode},
    {"the settings saved as Unicode big endian",
     [](League& l) { l.settings = saved_as_unicode(l.settings, true); },
     "value_settings.dat: error: File value_settings.dat" + kUnicode,
     "ERROR!! File value_settings.dat" + kUnicode},
    {"a roster holding a NUL byte",
     [](League& l) { l.tigers.insert(10, 1, '\0'); },
     "tigers: error: File tigers" + kUnicode, "ERROR!! File tigers" + kUnicode},
    {"a roster saved as CSV",
     [](League& l) { l.tigers = saved_as_csv(l.tigers, ',', false); },
     "tigers:1: error: File tigers is saved as CSV, with commas" + kCsv,
     "ERROR!! File tigers is saved as CSV, with commas" + kCsv},
    {"a roster saved as CSV with semicolons and quotes",
     [](League& l) { l.tigers = saved_as_csv(l.tigers, ';', true); },
     "tigers:1: error: File tigers is saved as CSV, with semicolons" + kCsv,
     "ERROR!! File tigers is saved as CSV, with semicolons" + kCsv},
    {"a report saved as CSV",
     [](League& l) { l.info_tigers = saved_as_csv(l.info_tigers, ',', true); },
     "INFO_tigers:1: error: File INFO_tigers is saved as CSV, with commas" +
         kCsv,
     "ERROR!! File INFO_tigers is saved as CSV, with commas" + kCsv},
    {"a report saved as CSV with semicolons and a byte-order mark",
     [](League& l) {
       l.info_tigers = "\xEF\xBB\xBF" + saved_as_csv(l.info_tigers, ';', false);
     },
     "INFO_tigers:1: error: File INFO_tigers is saved as CSV, with "
     "semicolons" +
         kCsv,
     "ERROR!! File INFO_tigers is saved as CSV, with semicolons" + kCsv},
    // Its header, of eleven words, is taken for a player's line that the
    // reader skips, as the checker warns.
    {"a report header typed over by hand",
     [](League& l) { l.info_tigers.replace(0, 4, "Player, notes; see"); }, "",
     "1 note was not carried over (the reports before this run are in "
     "previous-reports)" +
         kLineEnd + "Complete"},
    {"a roster with tabs between its columns",
     [](League& l) {
       std::string tabbed;
       std::istringstream lines(l.tigers);
       for (std::string line; std::getline(lines, line);) {
         std::istringstream words(line);
         bool first = true;
         for (std::string word; words >> word; first = false) {
           tabbed += (first ? "" : "\t") + word;
         }
         tabbed += "\r\n";
       }
       l.tigers = tabbed;
     },
     "", "Complete"},
};

TEST(MistakesTest, EachIsNamedOnceAndNoNoteIsLost) {
  for (const Mistake& mistake : kMistakes) {
    SCOPED_TRACE(mistake.what);
    League files;
    mistake.damage(files);
    LeagueDir league;
    files.write_to(league);
    const FileMap before = league.files();

    const ToolRun check = league.check();
    if (mistake.finding.empty()) {
      EXPECT_EQ(check.exit_status, 0) << check.console;
    } else {
      // The cause and nothing else about that file.
      EXPECT_EQ(check.console.substr(0, check.console.find(kLineEnd)),
                mistake.finding);
      EXPECT_EQ(check.exit_status, 1);
    }

    const ToolRun run = league.run();  // also requires the two to agree
    EXPECT_EQ(run.console, console_after(mistake.message));
    const FileMap after = league.files();
    if (mistake.message.ends_with("Complete")) {
      EXPECT_NE(after.at("INFO_tigers").find("loan"), std::string::npos);
      EXPECT_NE(after.at("INFO_tigers").find("fast"), std::string::npos);
    } else {
      // The damaged team's report and every later one as they were; the
      // ones before are old or complete new, with their notes.
      EXPECT_EQ(after.at("INFO_tigers"), before.at("INFO_tigers"));
      EXPECT_NE(after.at("INFO_lions").find("captain"), std::string::npos);
      for (const auto& [name, bytes] : before) {
        if (name != "INFO_lions") {
          EXPECT_EQ(after.at(name), bytes) << name;
        }
      }
    }
    EXPECT_EQ(after.size(), before.size());
  }
}

// What the disk already shows of a report that cannot be written, the
// checker reports before the run, in the run's words.
TEST(MistakesTest, ReportsThatCannotBeWrittenAreErrorsBeforeTheRun) {
  struct Case {
    const char* what;
    void (*setup)(const LeagueDir&);
    std::string report;
    std::string reason;
  };
  const Case cases[] = {
      {"a folder in the report's place",
       [](const LeagueDir& l) {
         std::filesystem::remove(l.path() / "INFO_tigers");
         std::filesystem::create_directory(l.path() / "INFO_tigers");
       },
       "INFO_tigers", ": a folder of that name stands where the report goes"},
      {"a report in a folder that does not exist",
       [](const LeagueDir& l) {
         std::filesystem::create_directory(l.path() / "sub");
         l.write("sub/cubs", roster_file({{"Cy"}}));
         l.write("teams.dir", "lions\r\nsub/cubs\r\ntigers\r\n");
       },
       "INFO_sub/cubs", ": its folder does not exist"},
#ifndef _WIN32
      {"a read-only report",
       [](const LeagueDir& l) {
         std::filesystem::permissions(l.path() / "INFO_tigers",
                                      std::filesystem::perms::owner_write,
                                      std::filesystem::perm_options::remove);
       },
       "INFO_tigers", ": the report is read-only; remove its read-only mark"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LeagueDir league;
    League().write_to(league);
    c.setup(league);
    const ToolRun check = league.check();
    EXPECT_EQ(
        check.console.substr(0, check.console.find(kLineEnd)),
        c.report + ": error: Failed to write report " + c.report + c.reason);
    const ToolRun run = league.run();
    EXPECT_EQ(run.console,
              console_after("ERROR!! Failed to write report " + c.report));
  }
}

TEST(MistakesTest, HelpAndVersionTouchNoFile) {
  LeagueDir league;
  League().write_to(league);
  const FileMap before = league.files();
#ifdef _WIN32
  const char* const kSlashQuestion = "/?";
#else
  const char* const kSlashQuestion = "'/?'";  // kept from the shell's globs
#endif
  for (const char* argument : {"--help", "-h", kSlashQuestion}) {
    const ToolRun run = league.run_with(argument);
    EXPECT_EQ(run.exit_status, 0) << argument;
    EXPECT_EQ(run.console.rfind("usage: league-valuation", 0), 0u) << argument;
  }
  const ToolRun version = league.run_with("--version");
  EXPECT_EQ(version.console, "league-valuation 1.0.0" + kLineEnd);
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(league.files(), before);
  // Any other argument is ignored, as it always was.
  EXPECT_EQ(league.run_with("--fix").console, console_after("Complete"));
}

}  // namespace
}  // namespace league::testing
