#include "check/check.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace league {

// How a finding shows in a failed expectation.
void PrintTo(const Finding& finding, std::ostream* out) {
  *out << format_finding(finding, "");
}

namespace {

using testing::PlayerSpec;
using testing::roster_file;
using testing::settings_file;

// A league held in memory; names in `unreadable` are there but cannot be
// read.
class MemoryFiles : public LeagueFiles {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> unreadable;

  OpenResult read(const std::string& name, std::string& bytes) override {
    ++reads;
    if (unreadable.contains(name)) return OpenResult::kUnreadable;
    const auto found = files.find(name);
    if (found == files.end()) return OpenResult::kMissing;
    bytes = found->second;
    return OpenResult::kOpened;
  }
  int reads = 0;
};

const std::string kReportHeader =
    "Name            Age Pos St Tk Ps Sh Wage     Sta  Value   Information\r\n"
    "---------------------------------------------------------------------\r\n";

// A clean league of one team, lions, with a previous report; each case
// changes one thing.
MemoryFiles clean_league() {
  MemoryFiles league;
  league.files["teams.dir"] = "lions\r\n";
  league.files["value_settings.dat"] = settings_file();
  league.files["lions"] =
      roster_file({{"Ana", 27, 16, 3, 5, 2}, {"Bea"}, {"Cy", 31, 1, 8, 17}});
  league.files["INFO_lions"] =
      kReportHeader +
      "Ana              27  GK 16  3  5  2 $5,320   OK   650K    captain\r\n";
  return league;
}

TEST(CheckTest, ACleanLeagueHasNoFinding) {
  MemoryFiles league = clean_league();
  const CheckResult result = check_league(league);
  EXPECT_EQ(result.findings, std::vector<Finding>{});
  EXPECT_EQ(result.teams, 1u);
  EXPECT_EQ(summary_line(result), "0 errors, 0 warnings in 1 team");
}

struct FindingCase {
  const char* what;
  void (*change)(MemoryFiles&);
  Finding expected;
  Finding also = {};  // a second finding, where the change makes two
};

void replace_in(std::string& text, const std::string& from,
                const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// Roster line numbers: 1 the header, 2 the rule, 3 Ana, 4 Bea, 5 Cy.
const FindingCase kCases[] = {
    {"no team list",
     [](MemoryFiles& l) { l.files.erase("teams.dir"); },
     {"teams.dir", 0, Severity::kError, "Failed to open file teams.dir"}},
    {"no settings",
     [](MemoryFiles& l) { l.files.erase("value_settings.dat"); },
     {"value_settings.dat", 0, Severity::kError,
      "Failed to open file values_settings.dat"}},
    {"a missing roster",
     [](MemoryFiles& l) { l.files["teams.dir"] = "lions\r\ntigers\r\n"; },
     {"tigers", 0, Severity::kError, "Failed to open roster tigers"}},
    {"a previous report that cannot be read",
     [](MemoryFiles& l) { l.unreadable.insert("INFO_lions"); },
     {"INFO_lions", 0, Severity::kError, "Failed to read report INFO_lions"}},
    {"a number out of range in a roster",
     [](MemoryFiles& l) {
       replace_in(l.files["lions"], " 24 ", " 3000000000 ");
     },
     {"lions", 4, Severity::kError,
      "Number out of range in roster lions: 3000000000"}},
    {"a number out of range in the settings",
     [](MemoryFiles& l) {
       replace_in(l.files["value_settings.dat"], "Third_Skill    150",
                  "Third_Skill    99999999999");
     },
     {"value_settings.dat", 4, Severity::kError,
      "Number out of range in value_settings.dat: Third_Skill    "
      "99999999999"}},
    {"a main skill without a row",
     [](MemoryFiles& l) {
       l.files["value_settings.dat"] = settings_file(1, 16);
     },
     {"lions", 5, Severity::kError,
      "Failed to find the values settings for main skill- 17 (player Cy of "
      "team lions): add a row for main skill 17 to value_settings.dat"}},
    {"an amount out of range",
     [](MemoryFiles& l) {
       l.files["value_settings.dat"] =
           settings_file(1, 15) + "16 1 1 9000000 1 1\r\n" +
           settings_file(17, 17).substr(settings_file(17, 16).size());
     },
     {"lions", 3, Severity::kError,
      "Amount out of range for player Ana of team lions"}},
    {"a short roster line",
     [](MemoryFiles& l) { l.files["lions"] += "Dov 20 eng 1 2 3 4\r\n"; },
     {"lions", 6, Severity::kWarning,
      "not a player line: it has 7 words where a player line needs at least "
      "19, and is skipped"}},
    {"an unknown column",
     [](MemoryFiles& l) { replace_in(l.files["lions"], "Sav", "Svx"); },
     {"lions", 1, Severity::kWarning,
      "the tool knows no column Svx: it is ignored"}},
    {"a header without Age",
     [](MemoryFiles& l) {
       replace_in(l.files["lions"], "Name         Age", "Name            ");
     },
     {"lions", 1, Severity::kWarning,
      "the header has no column Age: every player has 0 there"}},
    {"a repeated column",
     [](MemoryFiles& l) { replace_in(l.files["lions"], " Ag ", " St "); },
     {"lions", 1, Severity::kWarning,
      "the column St is named twice: the rightmost one counts"}},
    {"players past the 50th",
     [](MemoryFiles& l) {
       std::vector<PlayerSpec> team = {{"Ana", 27, 16, 3, 5, 2}};
       for (int i = 2; i <= 52; ++i) team.push_back({"P" + std::to_string(i)});
       l.files["lions"] = roster_file(team);
     },
     {"lions", 53, Severity::kWarning,
      "2 more player lines from here on: only 50 players are valued, the "
      "rest get no report line"}},
    {"a 32nd column",
     [](MemoryFiles& l) {
       // The 12 known columns that the usual 19 lack, then one more.
       replace_in(l.files["lions"], "Inj Sus\r\n",
                  "Inj Sus KAb TAb PAb SAb Sub Min Mom Con Cls IBn Mor Fit "
                  "Kit\r\n");
     },
     {"lions", 1, Severity::kWarning,
      "only 31 columns are read: Kit and the columns after it are ignored"}},
    {"a player line in place of the rule",
     [](MemoryFiles& l) {
       replace_in(l.files["lions"], "\r\n-",
                  "\r\nZed 20 eng 1 2 3 4 10 30 0 0 "
                  "0 0 0 0 0 0 0 0\r\n-");
     },
     {"lions", 2, Severity::kWarning,
      "this line is always skipped, and it is a player line: keep the header "
      "and the rule of dashes above the players"}},
    {"rows past the 50th",
     [](MemoryFiles& l) {
       l.files["value_settings.dat"] = settings_file(1, 52);
     },
     {"value_settings.dat", 77, Severity::kWarning,
      "2 more rows from here on: only 50 rows are read"}},
    {"notes past the 50th",
     [](MemoryFiles& l) {
       for (int i = 1; i <= 50; ++i) {
         l.files["INFO_lions"] +=
             "P" + std::to_string(i) + " 24 DF 1 10 8 6 $2,000 OK 100K N/A\r\n";
       }
     },
     {"INFO_lions", 53, Severity::kWarning,
      "1 more report lines from here on: only 50 notes are read back, the "
      "rest are lost"}},
    {"a player named twice",
     [](MemoryFiles& l) {
       l.files["lions"] = roster_file({{"Ana"}, {"Bea"}, {"Ana", 30}});
     },
     {"lions", 5, Severity::kWarning,
      "the player Ana is named again (first on line 3): the notes of both "
      "run together"}},
    {"a long name",
     [](MemoryFiles& l) {
       l.files["lions"] =
           roster_file({{"Ana", 27, 16, 3, 5, 2}, {"Alexandra_Montague"}});
     },
     {"lions", 4, Severity::kWarning,
      "the name Alexandra_Montague is longer than 16 characters: its report "
      "line shifts, and with an age of three digits its note is lost"}},
    {"a note of several words",
     [](MemoryFiles& l) {
       replace_in(l.files["INFO_lions"], "captain", "club captain");
     },
     {"INFO_lions", 3, Severity::kWarning,
      "the note has several words and only the first is kept: join them "
      "with _ (dropped: captain)"}},
    {"a note of a player who left",
     [](MemoryFiles& l) { replace_in(l.files["INFO_lions"], "Ana ", "Eve "); },
     {"INFO_lions", 3, Severity::kWarning,
      "the player Eve is not in the roster lions any more (renamed or "
      "gone): the note captain is dropped"}},
    {"a report line whose cells ran together",
     [](MemoryFiles& l) {
       replace_in(l.files["INFO_lions"], "GK 16", "GK100");
     },
     {"INFO_lions", 3, Severity::kWarning,
      "not read for its note: it has 10 words where a report line has 11 "
      "(its cells ran together, or the note is missing), so a note here is "
      "lost"}},
    {"a report without its header",
     [](MemoryFiles& l) {
       l.files["INFO_lions"] =
           l.files["INFO_lions"].substr(kReportHeader.size());
     },
     {"INFO_lions", 1, Severity::kWarning,
      "this line is always skipped, and it is a player line: keep the header "
      "and the rule of dashes above the players"}},
    {"a missing key",
     [](MemoryFiles& l) {
       replace_in(l.files["value_settings.dat"], "Third_Skill    150\r\n", "");
     },
     {"value_settings.dat", 0, Severity::kWarning,
      "there is no line for the key Third_Skill: it counts as 0"}},
    {"a repeated key",
     [](MemoryFiles& l) {
       replace_in(l.files["value_settings.dat"], "17             1100\r\n",
                  "17 1100\r\n17 1150\r\n");
     },
     {"value_settings.dat", 6, Severity::kWarning,
      "the key 17 is given again: this later line counts"},
     // The key lines were 21 of 22: VALUES comes one line too late.
     {"value_settings.dat", 25, Severity::kWarning,
      "no VALUES line among the 22 lines of keys: this line and the next "
      "are taken as the table's header"}},
    {"an unknown key",
     [](MemoryFiles& l) {
       replace_in(l.files["value_settings.dat"], "VALUES", "Bonus 5\r\nVALUES");
     },
     {"value_settings.dat", 24, Severity::kWarning,
      "Bonus is no key the tool knows: the line is ignored"},
     {"value_settings.dat", 25, Severity::kWarning,
      "no VALUES line among the 22 lines of keys: this line and the next "
      "are taken as the table's header"}},
    {"a repeated row",
     [](MemoryFiles& l) { l.files["value_settings.dat"] += "7 1 1 1 1 1\r\n"; },
     {"value_settings.dat", 57, Severity::kWarning,
      "a second row for main skill 7: only the first counts"}},
    {"a short row",
     [](MemoryFiles& l) { l.files["value_settings.dat"] += "31 1 1\r\n"; },
     {"value_settings.dat", 57, Severity::kWarning,
      "a value row needs six numbers and this line begins with 3: it is "
      "ignored"}},
    {"a byte-order mark",
     [](MemoryFiles& l) {
       l.files["lions"] = "\xEF\xBB\xBF" + l.files["lions"];
     },
     {"lions", 1, Severity::kWarning,
      "the file starts with a UTF-8 byte-order mark, which is skipped"}},
    {"a byte 26 before the end",
     [](MemoryFiles& l) { l.files["teams.dir"] = "lions\r\n\x1a tigers"; },
     {"teams.dir", 2, Severity::kWarning,
      "a byte of value 26 ends the file here: nothing after it is read"}},
    {"a long line",
     [](MemoryFiles& l) {
       // A player line, then blanks past the 254 characters of one piece.
       l.files["lions"] += "Dov 20 eng 1 2 3 4 10 30 0 0 0 0 0 0 0 0 0 0" +
                           std::string(250, ' ') + "\r\n";
     },
     {"lions", 6, Severity::kWarning,
      "the line is longer than 253 characters and is read in pieces, each "
      "taken as a line of its own"}},
    {"a team listed twice",
     [](MemoryFiles& l) { l.files["teams.dir"] = "lions\r\nlions\r\n"; },
     {"teams.dir", 2, Severity::kWarning,
      "lions is listed again: this team is valued twice, the second time "
      "with the first time's report as its previous one"}},
    {"a name Windows cannot open",
     [](MemoryFiles& l) {
       l.files["teams.dir"] = "lions aux.txt";
       l.files["aux.txt"] = l.files["lions"];
     },
     {"teams.dir", 1, Severity::kWarning,
      "aux.txt cannot be a file name on Windows"}},
    {"names that differ in capitals",
     [](MemoryFiles& l) {
       l.files["teams.dir"] = "lions Lions";
       l.files["Lions"] = l.files["lions"];
     },
     {"teams.dir", 1, Severity::kWarning,
      "Lions and lions differ only in capitals: on Windows they are one "
      "file"}},
};

TEST(CheckTest, EachProblemIsOneFinding) {
  for (const FindingCase& c : kCases) {
    MemoryFiles league = clean_league();
    c.change(league);
    std::vector<Finding> expected = {c.expected};
    if (!c.also.text.empty()) expected.push_back(c.also);
    EXPECT_EQ(check_league(league).findings, expected) << c.what;
  }
}

TEST(CheckTest, GoesOnAfterAnErrorAndCountsEverything) {
  MemoryFiles league = clean_league();
  league.files["teams.dir"] = "tigers lions bears";
  league.files["bears"] = roster_file({{"Dov", 24, 1, 3, 40, 2}});
  const CheckResult result = check_league(league);
  ASSERT_EQ(result.findings.size(), 2u);
  EXPECT_EQ(result.findings[0].file, "tigers");
  EXPECT_EQ(result.findings[1].file, "bears");
  EXPECT_EQ(summary_line(result), "2 errors, 0 warnings in 3 teams");
  EXPECT_EQ(format_finding(result.findings[1], "league/"),
            "league/bears:3: error: Failed to find the values settings for "
            "main skill- 40 (player Dov of team bears): add a row for main "
            "skill 40 to value_settings.dat");
  EXPECT_EQ(format_finding(result.findings[0], ""),
            "tigers: error: Failed to open roster tigers");
}

// A roster named like a report that an earlier team writes is read as
// that report, as the valuation would read it.
TEST(CheckTest, ReadsWhatAnEarlierTeamWrites) {
  MemoryFiles league = clean_league();
  league.files["teams.dir"] = "lions INFO_lions";
  const CheckResult result = check_league(league);
  // The report is no roster: its lines are too short to be players, and its
  // own previous report does not exist.
  ASSERT_FALSE(result.findings.empty());
  for (const Finding& finding : result.findings) {
    EXPECT_EQ(finding.file, "INFO_lions") << finding.text;
    EXPECT_EQ(finding.severity, Severity::kWarning) << finding.text;
  }
  EXPECT_EQ(result.findings[0].line, 1u);  // the report's header
}

}  // namespace
}  // namespace league
