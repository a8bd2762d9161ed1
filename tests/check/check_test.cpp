/*
 * Runs check_league() over leagues held in memory and compares its findings, counts and messages
 * with the expected ones. Most cases start from clean_league(), which gives no finding, and change
 * one thing, so whatever is reported comes from that change. The two case tables hold a change and
 * its complete, ordered list of findings, and a loop over each table builds a new league for every
 * case. The separate tests cover what one changed file cannot show: teams that read each other's
 * reports, the callbacks, the summary's counts and the comparison with the last run's settings.
 * The expected line numbers rest on the layout that the roster and settings fixtures produce.
 */
#include "check/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/memory_files.h"
#include "support/fixtures.h"

namespace league {

// How a finding shows in a failed expectation.
void PrintTo(const Finding& finding, std::ostream* out) {
  *out << format_finding(finding, "");
  // format_finding() does not show this flag, so two findings that differ in it alone would print
  // the same in a failed expectation.
  if (finding.stops_run) *out << " (stops the run)";
}

namespace {

using testing::PlayerSpec;
using testing::roster_file;
using testing::settings_file;

const std::string kReportHeader =
    "Name            Age Pos St Tk Ps Sh Wage     Sta  Value   Information\r\n"
    "---------------------------------------------------------------------\r\n";

// A clean league of one team, lions, with a previous report; each case
// changes one thing.
MemoryFiles clean_league() {
  // Ana is a goalkeeper with main skill 16, since her St 16 exceeds her Tk 3, and Cy is a
  // midfielder with main skill 17. Several cases below take away or change the row of one of these
  // two skills. Ana's captain is the single note in the league, which is why the totals below
  // speak of 1 note.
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

// The table cases depend on this one: a finding that the unchanged league gave would turn up in
// each of their lists as well.
TEST(CheckTest, ACleanLeagueHasNoFinding) {
  MemoryFiles league = clean_league();
  const CheckResult result = check_league(league);
  EXPECT_EQ(result.findings, std::vector<Finding>{});
  EXPECT_EQ(result.teams, 1u);
  EXPECT_EQ(summary_line(result), "0 errors, 0 warnings in 1 team");
}

// One row of a case table. The change is a plain function pointer, so its lambda can capture
// nothing and has to work on the league it is given.
struct FindingCase {
  const char* what;
  void (*change)(MemoryFiles&);
  std::vector<Finding> expected;  // every finding of the change, in order
};

// Replaces the first occurrence only. A failed ASSERT leaves this function but not its caller, so
// a text that is not found is reported here, and the case then goes on with the league unchanged.
void replace_in(std::string& text, const std::string& from,
                const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// A 20th column, Fit, for cases whose player lines need more than the 19
// words of a player line.
void add_fit_column(std::string& roster) {
  std::string with_fit;
  std::size_t start = 0;
  for (int line = 1; start < roster.size(); ++line) {
    const std::size_t end = roster.find("\r\n", start);
    with_fit += roster.substr(start, end - start);
    if (line == 1) with_fit += " Fit";
    if (line >= 3) with_fit += "  90";
    with_fit += "\r\n";
    start = end + 2;
  }
  roster = with_fit;
}

// Begins with a blank because it follows the file's name in the message. It has to be defined
// above kCases: the objects of one source file are initialized in the order of their definitions,
// and the table builds its texts from this string.
const std::string kUnicodeFix =
    " is saved as Unicode (UTF-16): open it in Notepad, choose Save As and "
    "save it with the Encoding ANSI or UTF-8";
// Follows the word commas or semicolons in the message, so one text serves both separators. Like
// the string above, it has to stand before the table.
const std::string kCsvFix =
    " between the columns: save it as Text (Tab delimited) or Formatted Text "
    "(Space delimited), or type it again with blanks between the columns";

// Roster line numbers: 1 the header, 2 the rule, 3 Ana, 4 Bea, 5 Cy.
const FindingCase kCases[] = {
    {"no team list",
     [](MemoryFiles& l) { l.files.erase("teams.dir"); },
     {{"teams.dir", 0, Severity::kError,
       "Failed to open file teams.dir in the folder /league", true}}},
    {"no settings",
     [](MemoryFiles& l) { l.files.erase("value_settings.dat"); },
     {{"value_settings.dat", 0, Severity::kError,
       "Failed to open file values_settings.dat", true}}},
    {"a missing roster",
     [](MemoryFiles& l) { l.files["teams.dir"] = "lions\r\ntigers\r\n"; },
     {{"teams.dir", 2, Severity::kError, "Failed to open roster tigers",
       true}}},
    {"a previous report that cannot be read",
     [](MemoryFiles& l) { l.unreadable.insert("INFO_lions"); },
     {{"INFO_lions", 0, Severity::kError, "Failed to read report INFO_lions",
       true}}},
    {"a number out of range in a roster",
     [](MemoryFiles& l) {
       replace_in(l.files["lions"], " 24 ", " 3000000000 ");
     },
     {{"lions", 4, Severity::kError,
       "Number out of range in roster lions: 3000000000", true}}},
    {"a number out of range in the settings",
     [](MemoryFiles& l) {
       // The message quotes the line as the file has it, with the four blanks between the key and
       // the number.
       replace_in(l.files["value_settings.dat"], "Third_Skill    150",
                  "Third_Skill    99999999999");
     },
     {{"value_settings.dat", 4, Severity::kError,
       "Number out of range in value_settings.dat: Third_Skill    "
       "99999999999",
       true}}},
    {"a main skill without a row",
     [](MemoryFiles& l) {
       l.files["value_settings.dat"] = settings_file(1, 16);
     },
     {{"lions", 5, Severity::kError,
       "Failed to find the values settings for main skill- 17 (player Cy of "
       "team lions): add a row for main skill 17 to value_settings.dat",
       true}}},
    {"an amount out of range",
     [](MemoryFiles& l) {
       // The middle row is written by hand, with 9000000 in the column that Ana's age of 27 reads.
       // Times her multiplier of 1000 that is 9000000000, too much for 32 bits. The last piece is
       // the row for 17 alone: a file whose range runs from 17 to 16 has no rows, so its length is
       // where the first row starts.
       l.files["value_settings.dat"] =
           settings_file(1, 15) + "16 1 1 9000000 1 1\r\n" +
           settings_file(17, 17).substr(settings_file(17, 16).size());
     },
     {{"lions", 3, Severity::kError,
       "Amount out of range for player Ana of team lions", true}}},
    {"a short roster line",
     [](MemoryFiles& l) { l.files["lions"] += "Dov 20 eng 1 2 3 4\r\n"; },
     {{"lions", 6, Severity::kWarning,
       "not a player line: it has 7 words where a player line needs at least "
       "19, and is skipped"}}},
    {"an unknown column",
     [](MemoryFiles& l) { replace_in(l.files["lions"], "Sav", "Svx"); },
     {{"lions", 1, Severity::kWarning,
       "the tool knows no column Svx: it is ignored"}}},
    {"a header without Age",
     [](MemoryFiles& l) {
       // The name is replaced by blanks while the player lines keep their 19 words. Names are
       // matched to words by count, so Nat now stands over the ages and St over eng.
       replace_in(l.files["lions"], "Name         Age", "Name            ");
     },
     {{"lions", 1, Severity::kError,
       "the header names 18 columns but the player lines have 19 words: a "
       "column name, probably Age, is missing before Nat: the run reads each "
       "word as the column named at its place, so every player is valued "
       "wrong; add the missing name to the header"}}},
    {"a repeated column",
     [](MemoryFiles& l) { replace_in(l.files["lions"], " Ag ", " St "); },
     {{"lions", 1, Severity::kWarning,
       "the column St is named twice: the rightmost one counts"}}},
    {"players past the 50th",
     [](MemoryFiles& l) {
       std::vector<PlayerSpec> team = {{"Ana", 27, 16, 3, 5, 2}};
       for (int i = 2; i <= 52; ++i) team.push_back({"P" + std::to_string(i)});
       l.files["lions"] = roster_file(team);
     },
     {{"lions", 53, Severity::kWarning,
       "2 more player lines from here on: only 50 players are valued, the "
       "rest get no report line"}}},
    {"a 32nd column",
     [](MemoryFiles& l) {
       // The 12 known columns that the usual 19 lack, then one more.
       replace_in(l.files["lions"], "Inj Sus\r\n",
                  "Inj Sus KAb TAb PAb SAb Sub Min Mom Con Cls IBn Mor Fit "
                  "Kit\r\n");
     },
     {{"lions", 1, Severity::kWarning,
       "only 31 columns are read: Kit and the columns after it are ignored"},
      // The lines have only the 19 usual columns: harmless.
      {"lions", 3, Severity::kWarning,
       "the player lines have 19 words where the header names 31 columns: "
       "the cells of KAb and the columns after it are probably missing from "
       "them, which the run does not use; but if a column was deleted from "
       "the middle of each line, every later cell is read one column to the "
       "left: put the cells back, or take the names out of the header"}}},
    {"a player line in place of the rule",
     [](MemoryFiles& l) {
       replace_in(l.files["lions"], "\r\n-",
                  "\r\nZed 20 eng 1 2 3 4 10 30 0 0 "
                  "0 0 0 0 0 0 0 0\r\n-");
     },
     {{"lions", 2, Severity::kWarning,
       "this line is always skipped, and it is a player line: keep the header "
       "and the rule of dashes above the players"}}},
    {"rows past the 50th",
     [](MemoryFiles& l) {
       l.files["value_settings.dat"] = settings_file(1, 52);
     },
     {{"value_settings.dat", 77, Severity::kWarning,
       "2 more rows from here on: only 50 rows are read"}}},
    {"notes past the 50th",
     [](MemoryFiles& l) {
       for (int i = 1; i <= 50; ++i) {
         // N/A stands for no note. With a real note, these players, who are not in the roster,
         // would each be reported as gone.
         l.files["INFO_lions"] +=
             "P" + std::to_string(i) + " 24 DF 1 10 8 6 $2,000 OK 100K N/A\r\n";
       }
     },
     {{"INFO_lions", 53, Severity::kWarning,
       "1 more report lines from here on: only 50 notes are read back, the "
       "rest are lost"}}},
    {"a player named twice",
     [](MemoryFiles& l) {
       // The second Ana differs in age, but notes are matched by name alone, so the report's one
       // line for Ana belongs to both.
       l.files["lions"] = roster_file({{"Ana"}, {"Bea"}, {"Ana", 30}});
     },
     {{"lions", 5, Severity::kWarning,
       "the player Ana is named again (first on line 3): the notes of both "
       "run together"}}},
    {"a long name",
     [](MemoryFiles& l) {
       // The name has 18 characters. This is a note and not a warning, since the line shifts but a
       // note is lost only together with an age of three digits.
       l.files["lions"] =
           roster_file({{"Ana", 27, 16, 3, 5, 2}, {"Alexandra_Montague"}});
     },
     {{"lions", 4, Severity::kNote,
       "the name Alexandra_Montague is longer than 16 characters: its report "
       "line shifts, and with an age of three digits its note is lost"}}},
    {"a note of several words",
     [](MemoryFiles& l) {
       replace_in(l.files["INFO_lions"], "captain", "club captain");
     },
     {{"INFO_lions", 3, Severity::kWarning,
       "the note has several words and only the first is kept: join them "
       "with _ (dropped: captain)"},
      {"INFO_lions", 0, Severity::kWarning,
       "the run drops 1 of this report's 1 notes: 1 of several words, cut to "
       "their first"}}},
    {"a note of a player who left",
     [](MemoryFiles& l) { replace_in(l.files["INFO_lions"], "Ana ", "Eve "); },
     {{"INFO_lions", 3, Severity::kWarning,
       "the player Eve is not in the roster lions any more (renamed or "
       "gone): the note captain is dropped"},
      {"INFO_lions", 0, Severity::kWarning,
       "the run drops 1 of this report's 1 notes: 1 of players not in the "
       "roster lions"}}},
    {"a report line whose cells ran together",
     [](MemoryFiles& l) {
       // Joining two cells leaves 10 words instead of 11. The last word is still captain, so the
       // checker can name the note that is lost and count it.
       replace_in(l.files["INFO_lions"], "GK 16", "GK100");
     },
     {{"INFO_lions", 3, Severity::kWarning,
       "not read for its note: it has 10 words where a report line has 11, "
       "since its cells ran together: the note captain is lost"},
      {"INFO_lions", 0, Severity::kWarning,
       "the run drops 1 of this report's 1 notes: 1 on lines whose cells ran "
       "together"}}},
    {"a report line whose note was deleted",
     [](MemoryFiles& l) {
       // Again 10 words, but now the last one is the value, 650K. Nothing shows whether there was
       // a note, so the text names both causes and no note is counted as dropped.
       replace_in(l.files["INFO_lions"], "    captain", "");
     },
     {{"INFO_lions", 3, Severity::kWarning,
       "not read for its note: it has 10 words where a report line has 11 "
       "(its cells ran together, or the note is missing), so a note here is "
       "lost"}}},
    {"a report without its header",
     [](MemoryFiles& l) {
       l.files["INFO_lions"] =
           l.files["INFO_lions"].substr(kReportHeader.size());
     },
     {{"INFO_lions", 1, Severity::kWarning,
       "this line is always skipped, and it is a player line: keep the header "
       "and the rule of dashes above the players"},
      {"INFO_lions", 0, Severity::kWarning,
       "the run drops 1 of this report's 1 notes: 1 on the first two lines, "
       "which are always skipped"}}},
    {"a missing key",
     [](MemoryFiles& l) {
       replace_in(l.files["value_settings.dat"], "Third_Skill    150\r\n", "");
     },
     {{"value_settings.dat", 0, Severity::kError,
       "there is no line for the key Third_Skill: it counts as 0; add the "
       "lines, with their numbers (the guide's section 5 has a whole file to "
       "copy)"}}},
    {"a repeated key",
     [](MemoryFiles& l) {
       replace_in(l.files["value_settings.dat"], "17             1100\r\n",
                  "17 1100\r\n17 1150\r\n");
     },
     {{"value_settings.dat", 6, Severity::kWarning,
       "the key 17 is given again: this later line counts"},
      // The key lines were 21 of 22: VALUES comes one line too late.
      {"value_settings.dat", 25, Severity::kWarning,
       "no VALUES line among the 22 lines of keys: this line and the next "
       "are taken as the table's header"}}},
    {"an unknown key",
     [](MemoryFiles& l) {
       replace_in(l.files["value_settings.dat"], "VALUES", "Bonus 5\r\nVALUES");
     },
     {{"value_settings.dat", 24, Severity::kWarning,
       "Bonus is no key the tool knows: the line is ignored"},
      {"value_settings.dat", 25, Severity::kWarning,
       "no VALUES line among the 22 lines of keys: this line and the next "
       "are taken as the table's header"}}},
    {"a repeated row",
     [](MemoryFiles& l) { l.files["value_settings.dat"] += "7 1 1 1 1 1\r\n"; },
     {{"value_settings.dat", 57, Severity::kWarning,
       "a second row for main skill 7: only the first counts"}}},
    {"a short row",
     [](MemoryFiles& l) { l.files["value_settings.dat"] += "31 1 1\r\n"; },
     {{"value_settings.dat", 57, Severity::kWarning,
       "a value row needs six numbers and this line begins with 3: it is "
       "ignored"}}},
    {"a byte-order mark",
     [](MemoryFiles& l) {
       // The three bytes stand directly before the first column name. If they were not skipped
       // they would become part of it, and the header would have no column Name.
       l.files["lions"] = "\xEF\xBB\xBF" + l.files["lions"];
     },
     {{"lions", 1, Severity::kNote,
       "the file starts with a UTF-8 byte-order mark, which is skipped"}}},
    {"a byte 26 before the end",
     [](MemoryFiles& l) { l.files["teams.dir"] = "lions\r\n\x1a tigers"; },
     {{"teams.dir", 2, Severity::kError,
       "a byte of value 26 (Ctrl+Z) ends the file here: the line after it is "
       "not read: remove the Ctrl+Z character"}}},
    {"a byte 26 with blanks after it",
     [](MemoryFiles& l) { l.files["teams.dir"] = "lions\r\n\x1a \r\n"; },
     {{"teams.dir", 2, Severity::kNote,
       "a byte of value 26 (Ctrl+Z) ends the file here, with only blanks "
       "after it"}}},
    {"a byte 26 in the middle of a report",
     [](MemoryFiles& l) {
       // The byte stands in a literal of its own because a hex escape takes in every hex digit
       // that follows, and B, e and a are hex digits. Of the two lines cut off, Bea's has a note
       // and Cy's has N/A, so 1 of the report's 2 notes is lost.
       l.files["INFO_lions"] +=
           "\x1a"
           "Bea              24  DF  1 10  8  6 $2,000   OK   100K    loan\r\n"
           "Cy               31  MF  1  8 17  6 $2,000   OK   100K    N/A\r\n";
     },
     {{"INFO_lions", 4, Severity::kError,
       "a byte of value 26 (Ctrl+Z) ends the file here: the 2 lines after it "
       "are not read, and 1 note there is lost: remove the Ctrl+Z character"},
      {"INFO_lions", 0, Severity::kWarning,
       "the run drops 1 of this report's 2 notes: 1 after the byte 26 "
       "(Ctrl+Z) that ends the file"}}},
    {"a long line",
     [](MemoryFiles& l) {
       // A player line, then blanks past the 254 characters of one piece.
       l.files["lions"] += "Dov 20 eng 1 2 3 4 10 30 0 0 0 0 0 0 0 0 0 0" +
                           std::string(250, ' ') + "\r\n";
     },
     {{"lions", 6, Severity::kWarning,
       "the line is longer than 253 characters and is read in pieces, each "
       "taken as a line of its own"}}},
    {"a team listed twice",
     [](MemoryFiles& l) { l.files["teams.dir"] = "lions\r\nlions\r\n"; },
     {{"teams.dir", 2, Severity::kWarning,
       "lions is listed again: this team is valued twice, the second time "
       "with the first time's report as its previous one"}}},
    {"a name Windows cannot open",
     [](MemoryFiles& l) {
       // Windows keeps aux for a device, with or without an extension.
       l.files["teams.dir"] = "lions aux.txt";
       // The roster exists, so the warning concerns the name alone and not a file that fails to
       // open.
       l.files["aux.txt"] = l.files["lions"];
     },
     {{"teams.dir", 1, Severity::kWarning,
       "aux.txt cannot be a file name on Windows"}}},
    {"names that differ in capitals",
     [](MemoryFiles& l) {
       // Both files exist here, as they can where file names are told apart by capitals, so both
       // teams open and the clash is all there is to report.
       l.files["teams.dir"] = "lions Lions";
       l.files["Lions"] = l.files["lions"];
     },
     {{"teams.dir", 1, Severity::kWarning,
       "Lions and lions differ only in capitals: on Windows they are one "
       "file"}}},
    {"names of which one is the start of the other",
     [](MemoryFiles& l) {
       // The comparison of names has to cover their whole length: a test of the first characters
       // alone would take T1 and T11 for one file.
       l.files["teams.dir"] = "T1 T11";
       l.files["T1"] = l.files["T11"] = l.files["lions"];
     },
     {}},
    {"a name that ends in a dot",
     [](MemoryFiles& l) {
       // Windows drops a dot at the end of a file name, so a file of exactly this name cannot be
       // opened there.
       l.files["teams.dir"] = "T2.";
       l.files["T2."] = l.files["lions"];
     },
     {{"teams.dir", 1, Severity::kWarning,
       "T2. cannot be a file name on Windows"}}},
    {"a name of 16 characters",
     [](MemoryFiles& l) {
       replace_in(l.files["lions"], "Bea          ", "Bea_Sixteen_Chr ");
     },
     {}},
    {"a line of 509 characters",
     [](MemoryFiles& l) { l.files["lions"] += std::string(509, 'x') + "\r\n"; },
     {{"lions", 6, Severity::kWarning,
       "the line is longer than 253 characters and is read in pieces, each "
       "taken as a line of its own"}}},
    {"blank and short lines after the 50th player",
     [](MemoryFiles& l) {
       // The roster is filled to exactly its limit of 50, so that what follows is past the limit
       // but holds no player.
       std::vector<PlayerSpec> players(50, PlayerSpec{"P"});
       // Without a number of their own the players would share one name, and each would be
       // reported as named again.
       for (int i = 0; i < 50; ++i) players[i].name += std::to_string(i);
       // Beyond the limit only player lines count as lost, so neither the blank lines nor the line
       // of three words gives a finding.
       l.files["lions"] = roster_file(players) + "\r\n\r\nnot a player\r\n";
       // Ana is not in this roster, so her note would otherwise be reported as dropped.
       l.files.erase("INFO_lions");
     },
     {}},
    {"a line of one number among the rows",
     [](MemoryFiles& l) { l.files["value_settings.dat"] += "31\r\n"; },
     {{"value_settings.dat", 57, Severity::kWarning,
       "a value row needs six numbers and this line begins with 1: it is "
       "ignored"}}},
    {"a missing roster with a previous report",
     [](MemoryFiles& l) { l.files.erase("lions"); },
     {{"teams.dir", 1, Severity::kError, "Failed to open roster lions", true}}},
    {"an empty team list",
     [](MemoryFiles& l) { l.files["teams.dir"] = "\r\n"; },
     {{"teams.dir", 0, Severity::kWarning,
       "teams.dir names no team: the run values nothing and writes no "
       "report"}}},
    {"a team list saved as teams.dir.txt",
     [](MemoryFiles& l) {
       // The copy has to come before the erase, or there would be no contents left to copy. The
       // finding still stops the run; the similar file only adds advice to its text.
       l.files["teams.dir.txt"] = l.files["teams.dir"];
       l.files.erase("teams.dir");
     },
     {{"teams.dir", 0, Severity::kError,
       "Failed to open file teams.dir in the folder /league; the folder has "
       "teams.dir.txt: rename it teams.dir (Windows may hide an extension "
       "such as .txt)",
       true}}},
    {"a typing error in the team list",
     [](MemoryFiles& l) { l.files["teams.dir"] = "lion"; },
     {{"teams.dir", 1, Severity::kError,
       "Failed to open roster lion; the folder has lions: is that the "
       "roster?",
       true}}},
    {"a roster with an extension that Windows hides",
     [](MemoryFiles& l) {
       // The roster's contents move to the longer name, so lions does not open, and the checker
       // looks through the folder for a name that differs by its extension.
       l.files["lions.txt"] = l.files["lions"];
       l.files.erase("lions");
     },
     {{"teams.dir", 1, Severity::kError,
       "Failed to open roster lions; the folder has lions.txt (Windows may "
       "hide its extension): name it so in teams.dir, or rename the file",
       true}}},
    {"a roster in other capitals",
     [](MemoryFiles& l) {
       // Here the two names differ in capitals alone, which gets advice of its own: to write the
       // name in teams.dir just as the file has it.
       l.files["Lions"] = l.files["lions"];
       l.files.erase("lions");
     },
     {{"teams.dir", 1, Severity::kError,
       "Failed to open roster lions; the folder has Lions, in other capitals: "
       "name it in teams.dir exactly as the file is named",
       true}}},
    {"a read-only report",
     [](MemoryFiles& l) { l.blocked["INFO_lions"] = WriteBlock::kReadOnly; },
     {{"INFO_lions", 0, Severity::kError,
       "Failed to write report INFO_lions: the report is read-only; remove "
       "its read-only mark",
       true}}},
    {"a report in a folder that does not exist",
     [](MemoryFiles& l) {
       // INFO_ goes in front of the whole name, path included, so the report of sub/cubs would lie
       // in a folder called INFO_sub. The roster's own folder is no help to it.
       l.files["teams.dir"] = "lions sub/cubs";
       l.files["sub/cubs"] = l.files["lions"];
       // The obstacle is set by hand, as the league in memory has no real folders that could be
       // absent.
       l.blocked["INFO_sub/cubs"] = WriteBlock::kNoFolder;
     },
     {{"INFO_sub/cubs", 0, Severity::kError,
       "Failed to write report INFO_sub/cubs: its folder does not exist",
       true}}},
    {"a folder where the report goes",
     [](MemoryFiles& l) { l.blocked["INFO_lions"] = WriteBlock::kIsAFolder; },
     {{"INFO_lions", 0, Severity::kError,
       "Failed to write report INFO_lions: a folder of that name stands where "
       "the report goes",
       true}}},
    {"a note of the player on the roster's second line",
     [](MemoryFiles& l) {
       std::string& roster = l.files["lions"];
       const std::size_t rule = roster.find("\r\n") + 2;
       roster.erase(rule, roster.find("\r\n", rule) + 2 - rule);
     },
     {{"lions", 2, Severity::kWarning,
       "this line is always skipped, and it is a player line: keep the header "
       "and the rule of dashes above the players"},
      {"INFO_lions", 3, Severity::kWarning,
       "the player Ana stands on the second line of the roster lions, which "
       "is always skipped: the note captain is dropped"},
      {"INFO_lions", 0, Severity::kWarning,
       "the run drops 1 of this report's 1 notes: 1 of players not in the "
       "roster lions"}}},
    // Files saved wrongly: the one finding is the run's stop.
    {"a team list saved as Unicode",
     [](MemoryFiles& l) {
       // The whole file is in the wrong encoding, so no team name can be read from it. One finding
       // without a line takes the place of those that its contents would give.
       l.files["teams.dir"] = testing::saved_as_unicode("lions\r\n");
     },
     {{"teams.dir", 0, Severity::kError, "File teams.dir" + kUnicodeFix,
       true}}},
    {"settings saved as Unicode big endian",
     [](MemoryFiles& l) {
       // The second argument asks for the other byte order, so the file starts with the other of
       // the two marks that saved_as_utf16() knows.
       l.files["value_settings.dat"] =
           testing::saved_as_unicode(settings_file(), true);
     },
     {{"value_settings.dat", 0, Severity::kError,
       "File value_settings.dat" + kUnicodeFix, true}}},
    {"a roster saved as Unicode",
     [](MemoryFiles& l) {
       l.files["lions"] = testing::saved_as_unicode(l.files["lions"]);
     },
     {{"lions", 0, Severity::kError, "File lions" + kUnicodeFix, true}}},
    {"a report saved as Unicode without its byte-order mark",
     [](MemoryFiles& l) {
       // Cutting the first two bytes removes the mark. The file is still recognized, because plain
       // letters in UTF-16 carry NUL bytes, which a league file does not have.
       l.files["INFO_lions"] =
           testing::saved_as_unicode(l.files["INFO_lions"]).substr(2);
     },
     {{"INFO_lions", 0, Severity::kError, "File INFO_lions" + kUnicodeFix,
       true}}},
    {"a roster saved as CSV",
     [](MemoryFiles& l) {
       l.files["lions"] = testing::saved_as_csv(l.files["lions"], ',', false);
     },
     {{"lions", 1, Severity::kError,
       "File lions is saved as CSV, with commas" + kCsvFix, true}}},
    {"a roster saved as CSV the European way, in quotes",
     [](MemoryFiles& l) {
       // The quotes around the cells have to be taken off before the names are compared, or none
       // of them would match.
       l.files["lions"] = testing::saved_as_csv(l.files["lions"], ';', true);
     },
     {{"lions", 1, Severity::kError,
       "File lions is saved as CSV, with semicolons" + kCsvFix, true}}},
    {"a report saved as CSV with a byte-order mark",
     [](MemoryFiles& l) {
       // The mark stands before the first quoted cell and must not hide the separator. It gets no
       // note of its own here, since the run stops at the CSV.
       l.files["INFO_lions"] =
           "\xEF\xBB\xBF" +
           testing::saved_as_csv(l.files["INFO_lions"], ',', true);
     },
     {{"INFO_lions", 1, Severity::kError,
       "File INFO_lions is saved as CSV, with commas" + kCsvFix, true}}},
    {"a report header edited by hand",
     [](MemoryFiles& l) {
       // Split at the comma or at the semicolon, this header gives two cells, fewer than the three
       // column names that csv_separator() asks for, so the report is read as usual.
       replace_in(l.files["INFO_lions"], "Information",
                  "Information, notes; one word");
     },
     {}},
    // Mistakes that the run reads silently.
    {"a blank skill cell",
     [](MemoryFiles& l) {
       // With 20 columns the line still has 19 words after losing one, enough to be taken as a
       // player line. The run therefore reads it without a word, and reads it wrong.
       add_fit_column(l.files["lions"]);
       // With 16 gone, what stood under Tk, Ps and Sh is read as St, Tk and Ps, and the 10 that
       // follows as Sh, as the message lists.
       replace_in(l.files["lions"], "eng  16   3", "eng      3");
     },
     {{"lions", 3, Severity::kError,
       "this line has fewer words than the header has names: the cell under "
       "St is probably blank, and the run reads each later cell one column "
       "to the left (St 3, Tk 5, Ps 2, Sh 10): type 0 in an empty cell"}}},
    {"a blank skill cell in a roster of 19 columns",
     [](MemoryFiles& l) {
       // The same blank cell in 19 columns leaves 18 words, too few for a player line. The line is
       // skipped instead of misread, so this is a warning, and Ana's note is lost with her line.
       replace_in(l.files["lions"], "eng  16   3", "eng      3");
     },
     {{"lions", 3, Severity::kWarning,
       "not a player line: it has 18 words where a player line needs at "
       "least 19, and is skipped; the cell under St is probably blank: type "
       "0 in it"},
      {"INFO_lions", 3, Severity::kWarning,
       "the player Ana stands on line 3 of the roster lions, which is "
       "skipped (see there): the note captain is dropped"},
      {"INFO_lions", 0, Severity::kWarning,
       "the run drops 1 of this report's 1 notes: 1 of players not in the "
       "roster lions"}}},
    {"a name with a blank",
     [](MemoryFiles& l) {
       // The replacement has the same width, so the columns stay in place and only the number of
       // words grows. Age then reads Lind and St reads eng, both 0 as numbers, and Tk gets the 16.
       // The name becomes Ana, which the report knows, so her note is kept.
       replace_in(l.files["lions"], "Ana          ", "Ana Lind     ");
     },
     {{"lions", 3, Severity::kError,
       "the name Ana Lind holds a blank: the run takes its first word as the "
       "name and reads each later cell one column to the right (Age 0, St 0, "
       "Tk 16, Ps 3, Sh 5): join the words with _"}}},
    {"an age key with a decimal point",
     [](MemoryFiles& l) {
       // The advice is 1100 whichever way the number was meant: as a thousands point, or as 1.1 in
       // thousandths.
       replace_in(l.files["value_settings.dat"], "17             1100",
                  "17             1.100");
     },
     {{"value_settings.dat", 5, Severity::kError,
       "Number with a point or a comma in value_settings.dat, line 5: 1.100; "
       "write 1100 (the keys are in thousandths: 0.3 is 300)",
       true}}},
    {"a skill factor as a decimal",
     [](MemoryFiles& l) {
       // For a key the number to write is the decimal in thousandths, 0.3 * 1000 = 300. Read as a
       // leading integer, 0.3 would be taken as 0.
       replace_in(l.files["value_settings.dat"], "Second_Skill   300",
                  "Second_Skill   0.3");
     },
     {{"value_settings.dat", 3, Severity::kError,
       "Number with a point or a comma in value_settings.dat, line 3: 0.3; "
       "write 300 (the keys are in thousandths: 0.3 is 300)",
       true}}},
    {"a skill factor with a decimal comma",
     [](MemoryFiles& l) {
       // A comma serves as a decimal point here: 0,25 in thousandths is 250.
       replace_in(l.files["value_settings.dat"], "Second_Skill   300",
                  "Second_Skill   0,25");
     },
     {{"value_settings.dat", 3, Severity::kError,
       "Number with a point or a comma in value_settings.dat, line 3: 0,25; "
       "write 250 (the keys are in thousandths: 0.3 is 300)",
       true}}},
    {"a key and its number joined by a comma",
     [](MemoryFiles& l) {
       // The line is a single word without a blank, so this counts as a separator between two
       // numbers and not as a decimal comma in one. The advice keeps both numbers.
       replace_in(l.files["value_settings.dat"], "17             1100",
                  "17,1100");
     },
     {{"value_settings.dat", 5, Severity::kError,
       "Commas between the numbers in value_settings.dat, line 5: 17,1100 "
       "(saved as CSV?); write blanks between them: 17 1100",
       true}}},
    {"a value row saved as CSV",
     [](MemoryFiles& l) {
       l.files["value_settings.dat"] += "31,775,1240,1550,930,19420,,\r\n";
     },
     {{"value_settings.dat", 57, Severity::kError,
       "Commas between the numbers in value_settings.dat, line 57: "
       "31,775,1240,1550,930,19420,, (saved as CSV?); write blanks between "
       "them: 31 775 1240 1550 930 19420",
       true}}},
    {"a value row saved as CSV with semicolons",
     [](MemoryFiles& l) {
       // The other separator that spreadsheets use; the message names it, and the advice is the
       // same as for commas.
       l.files["value_settings.dat"] += "31;775;1240;1550;930;19420\r\n";
     },
     {{"value_settings.dat", 57, Severity::kError,
       "Semicolons between the numbers in value_settings.dat, line 57: "
       "31;775;1240;1550;930;19420 (saved as CSV?); write blanks between "
       "them: 31 775 1240 1550 930 19420",
       true}}},
    {"an age key without a number",
     [](MemoryFiles& l) {
       // The key stays without its number, so no line moves and VALUES is found in its place.
       // Unlike a missing key, this has a line to point to.
       replace_in(l.files["value_settings.dat"], "18             1200", "18");
     },
     {{"value_settings.dat", 6, Severity::kError,
       "the key 18 has no number after it: the line changes nothing, and the "
       "key counts as 0; put the number after the key"}}},
    {"a thousands separator that cuts a row short",
     [](MemoryFiles& l) {
       // Read as a leading integer, 1,445 would stop at the comma and give 1, and the row would
       // still have its six numbers.
       l.files["value_settings.dat"] += "31 1,445 2000 2500 1500 19420\r\n";
     },
     {{"value_settings.dat", 57, Severity::kError,
       "Number with a point or a comma in value_settings.dat, line 57: 1,445; "
       "write 1445 (whole numbers only, without thousands separators)",
       true}}},
    {"a thousands separator in a row's last number",
     [](MemoryFiles& l) {
       // The last number gets the same care as those before it: cut at the point, 19.420 would
       // count as 19.
       l.files["value_settings.dat"] += "31 775 1240 1550 930 19.420\r\n";
     },
     {{"value_settings.dat", 57, Severity::kError,
       "Number with a point or a comma in value_settings.dat, line 57: 19.420; "
       "write 19420 (whole numbers only, without thousands separators)",
       true}}},
    {"a decimal in the value table",
     [](MemoryFiles& l) {
       // One digit after the point cannot be a group of thousands, so no number is proposed, only
       // that a whole one be written.
       l.files["value_settings.dat"] += "31 775 1240 1550 930.5 19420\r\n";
     },
     {{"value_settings.dat", 57, Severity::kError,
       "Number with a point or a comma in value_settings.dat, line 57: 930.5; "
       "write a whole number (whole numbers only, without thousands "
       "separators)",
       true}}},
    // The mistakes of the issue "Nothing wrong without a word".
    {"a header that lacks a name (Nat deleted)",
     [](MemoryFiles& l) { replace_in(l.files["lions"], " Nat ", " "); },
     {{"lions", 1, Severity::kError,
       "the header names 18 columns but the player lines have 19 words: a "
       "column name, probably Nat, is missing before St, whose cells hold "
       "words (eng): the run reads each word as the column named at its "
       "place, so every player is valued wrong; add the missing name to the "
       "header"}}},
    {"every player line a word longer than the header",
     [](MemoryFiles& l) {
       // The three player lines get a word after eng, so they have 20 words under 19 names. No
       // usual name is absent from the header, so the message gives the place of the gap and
       // proposes no name.
       std::string& roster = l.files["lions"];
       for (std::size_t at = roster.find(" eng "); at != std::string::npos;
            at = roster.find(" eng ", at + 6)) {
         // The new text still begins with the text searched for, so the next search starts 6
         // characters on, at its last blank; from the same place it would find the same line again
         // without end.
         roster.replace(at, 5, " eng R ");
       }
     },
     {{"lions", 1, Severity::kError,
       "the header names 19 columns but the player lines have 20 words: a "
       "column name is probably missing before St, whose cells hold words "
       "(R): the run reads each word as the column named at its place, so "
       "every player is valued wrong; add the missing name to the header"}}},
    {"a column deleted from every player line",
     [](MemoryFiles& l) {
       std::string& roster = l.files["lions"];
       for (std::size_t at = roster.find("  10  30"); at != std::string::npos;
            at = roster.find("  10  30", at)) {
         // The shorter text no longer matches, so the search may go on from the same place.
         roster.replace(at, 8, "  30");
       }
     },
     {{"lions", 3, Severity::kError,
       "the player lines have 18 words where the header names 19 columns: a "
       "column is probably missing from them, and a player line needs at "
       "least 19 words: the run skips every one of them, so those players "
       "get no report line; put the column back in every line"},
      {"INFO_lions", 3, Severity::kWarning,
       "the player Ana stands on line 3 of the roster lions, which is "
       "skipped (see there): the note captain is dropped"},
      {"INFO_lions", 0, Severity::kWarning,
       "the run drops 1 of this report's 1 notes: 1 of players not in the "
       "roster lions"}}},
    {"a column blanked in every line of a roster of 20 columns",
     [](MemoryFiles& l) {
       // The 20th column keeps the lines at 19 words after the loss, so the run reads them, with
       // later cells one column to the left, instead of skipping them.
       add_fit_column(l.files["lions"]);
       std::string& roster = l.files["lions"];
       for (std::size_t at = roster.find("  10  30"); at != std::string::npos;
            at = roster.find("  10  30", at)) {
         // Six blanks and the 30 are as wide as the text they replace, so the later cells stay
         // under their own names and the gap lies under Ag.
         roster.replace(at, 8, "      30");
       }
     },
     {{"lions", 3, Severity::kError,
       "the player lines have 19 words where the header names 20 columns: the "
       "cells under Ag are probably missing from them, and the run reads each "
       "later cell one column to the left: put the column back in every line, "
       "or take its name out of the header"}}},
    {"the cells under Age hold words",
     [](MemoryFiles& l) {
       // Only the two names change places. The header and the lines both still count 19, so the
       // words found under Age are what gives the mistake away.
       replace_in(l.files["lions"], "Name         Age Nat",
                  "Name         Nat Age");
     },
     {{"lions", 1, Severity::kError,
       "the cells under Age hold words in most player lines (eng), which the "
       "run reads as 0: put the header's names in the order of the columns, "
       "or numbers in the cells"}}},
    {"a header typed over",
     [](MemoryFiles& l) {
       // The new first line shares no word with the known columns, so nothing in the lines can be
       // assigned and the players' names come out blank. That is also why Ana's note finds no
       // player.
       std::string& roster = l.files["lions"];
       roster.replace(0, roster.find("\r\n"), "Players of the lions");
       // With 0 in every skill the main skill is 0, so the settings need a row for 0. Without it a
       // missing row would be reported as well, and would stop the run.
       l.files["value_settings.dat"] = settings_file(0, 30);
     },
     {{"lions", 1, Severity::kError,
       "the header names no column the tool knows: every player has a blank "
       "name and 0 in every column; write the column names of the guide's "
       "section 4 on the first line"},
      {"INFO_lions", 3, Severity::kWarning,
       "the player Ana is not in the roster lions any more (renamed or gone): "
       "the note captain is dropped"},
      {"INFO_lions", 0, Severity::kWarning,
       "the run drops 1 of this report's 1 notes: 1 of players not in the "
       "roster lions"}}},
    {"no line is a player line",
     [](MemoryFiles& l) {
       // Cuts the roster just past its second line end, which leaves the header and the rule.
       std::string& roster = l.files["lions"];
       roster.resize(roster.find("\r\n", roster.find("\r\n") + 2) + 2);
       roster += "Ana 27 eng 16 3 5 2\r\nBea 24 eng\r\n";
     },
     {{"lions", 0, Severity::kError,
       "no line of this roster is a player line (2 lines are skipped, see "
       "there): the team's report lists no player, and the notes of its "
       "players are lost"},
      {"lions", 3, Severity::kWarning,
       "not a player line: it has 7 words where a player line needs at least "
       "19, and is skipped"},
      {"lions", 4, Severity::kWarning,
       "not a player line: it has 3 words where a player line needs at least "
       "19, and is skipped"},
      {"INFO_lions", 3, Severity::kWarning,
       "the player Ana stands on line 3 of the roster lions, which is "
       "skipped (see there): the note captain is dropped"},
      {"INFO_lions", 0, Severity::kWarning,
       "the run drops 1 of this report's 1 notes: 1 of players not in the "
       "roster lions"}}},
    {"a header without Inj",
     [](MemoryFiles& l) { replace_in(l.files["lions"], "Inj", "Inx"); },
     {{"lions", 1, Severity::kWarning,
       "the tool knows no column Inx: it is ignored"},
      {"lions", 1, Severity::kWarning,
       "the header has no column Inj: every player counts as not injured"}}},
    {"a report with old Mac line ends",
     [](MemoryFiles& l) {
       // Drops the LF of each line end and keeps the CR. A lone CR is white space and ends no
       // line, so the report would be one long line, skipped as its first; the run stops instead
       // of losing the notes.
       std::string& report = l.files["INFO_lions"];
       for (std::size_t at = report.find("\r\n"); at != std::string::npos;
            at = report.find("\r\n", at)) {
         report.erase(at + 1, 1);
       }
     },
     {{"INFO_lions", 0, Severity::kError,
       "File INFO_lions is saved with old Mac line ends (CR alone): save it "
       "again with Windows line ends (CR LF); guide.txt says how",
       true}}},
    {"a roster with old Mac line ends",
     [](MemoryFiles& l) {
       // The same change to a roster would leave a header and no player. The finding has no line,
       // as such a file has no second one.
       std::string& roster = l.files["lions"];
       for (std::size_t at = roster.find("\r\n"); at != std::string::npos;
            at = roster.find("\r\n", at)) {
         roster.erase(at + 1, 1);
       }
     },
     {{"lions", 0, Severity::kError,
       "File lions is saved with old Mac line ends (CR alone): save it again "
       "with Windows line ends (CR LF); guide.txt says how",
       true}}},
    {"settings with old Mac line ends",
     [](MemoryFiles& l) {
       // Settings are tested as well, since each kind of file is read in a place of its own.
       std::string& settings = l.files["value_settings.dat"];
       for (std::size_t at = settings.find("\r\n"); at != std::string::npos;
            at = settings.find("\r\n", at)) {
         settings.erase(at + 1, 1);
       }
     },
     {{"value_settings.dat", 0, Severity::kError,
       "File value_settings.dat is saved with old Mac line ends (CR alone): "
       "save it again with Windows line ends (CR LF); guide.txt says how",
       true}}},
    {"a team list with old Mac line ends, which reads right",
     [](MemoryFiles& l) { l.files["teams.dir"] = "lions\r"; },
     {}},
    {"a name with a blank in the roster and the report",
     [](MemoryFiles& l) {
       // The roster line is found as in the case with the blank in the roster alone.
       replace_in(l.files["lions"], "Ana          ", "Ana Lind     ");
       // The report line now has 12 words, and the 11th, where the note is read, is 650K. Cutting
       // the note to captain's place needs the blank gone in both files, or the names would no
       // longer match.
       replace_in(l.files["INFO_lions"], "Ana             ",
                  "Ana Lind        ");
     },
     {{"lions", 3, Severity::kError,
       "the name Ana Lind holds a blank: the run takes its first word as the "
       "name and reads each later cell one column to the right (Age 0, St 0, "
       "Tk 16, Ps 3, Sh 5): join the words with _"},
      {"INFO_lions", 3, Severity::kError,
       "the name Ana Lind holds a blank: the run reads Ana as the name and "
       "650K as the note, and the note captain is lost: join the words with "
       "_, here and in the roster"},
      {"INFO_lions", 0, Severity::kWarning,
       "the run drops 1 of this report's 1 notes: 1 on lines whose name or "
       "cells hold a blank"}}},
    {"a blank inside the wage of a report line",
     [](MemoryFiles& l) {
       // The blank makes two words of the wage, so the line has 12 and the note is read from 650K,
       // as with a blank in the name. The name is whole here, so the advice is to remove the
       // blank.
       replace_in(l.files["INFO_lions"], "$5,320", "$ 5,320");
     },
     {{"INFO_lions", 3, Severity::kError,
       "a blank splits one of this line's cells, so that the run reads 650K "
       "as the note, and the note captain is lost: remove the blank"},
      {"INFO_lions", 0, Severity::kWarning,
       "the run drops 1 of this report's 1 notes: 1 on lines whose name or "
       "cells hold a blank"}}},
    {"a read-only league folder",
     [](MemoryFiles& l) {
       // Two teams, so that the case shows that a folder in which nothing can be written is
       // reported once and not again for the second report.
       l.files["teams.dir"] = "lions cubs";
       l.files["cubs"] = l.files["lions"];
       l.blocked["INFO_lions"] = WriteBlock::kFolderReadOnly;
       l.blocked["INFO_cubs"] = WriteBlock::kFolderReadOnly;
     },
     {{"INFO_lions", 0, Severity::kError,
       "Cannot lock the league folder: ~league.lock cannot be made here, "
       "because the folder is read-only or you may not write it; make it "
       "writable for you, then run it again",
       true}}},
    {"a name in two encodings",
     [](MemoryFiles& l) {
       // The same letter is two bytes in UTF-8 and one in the ANSI encoding. The names are
       // compared as bytes and differ, so the note is dropped, but the text gives the encodings as
       // the cause and not a player who left.
       replace_in(l.files["lions"], "Ana          ", "M\xC3\xBCller      ");
       replace_in(l.files["INFO_lions"], "Ana             ",
                  "M\xFCller          ");
     },
     {{"INFO_lions", 3, Severity::kWarning,
       "the player M\xFCller is spelled M\xC3\xBCller in the roster lions: the "
       "two files are saved in different encodings (ANSI and UTF-8); save "
       "both the same way: the note captain is dropped"},
      {"INFO_lions", 0, Severity::kWarning,
       "the run drops 1 of this report's 1 notes: 1 of players not in the "
       "roster lions"}}},
};

TEST(CheckTest, EachProblemIsOneFinding) {
  for (const FindingCase& c : kCases) {
    // A new league for each case, as the changes would otherwise add up.
    MemoryFiles league = clean_league();
    c.change(league);
    // The whole list is compared, so a finding too many fails as well as one too few, and so does
    // a different order.
    EXPECT_EQ(check_league(league).findings, c.expected) << c.what;
  }
}

// A roster of every column and one more, Kit, with a cell in each: the
// run reads the first 31, and the one finding of the header says so; the
// lines' last words are no second cause.
TEST(CheckTest, CellsPastTheLastColumnReadAreOneFinding) {
  MemoryFiles league = clean_league();
  std::string& roster = league.files["lions"];
  std::string widened;
  std::size_t start = 0;
  for (int line = 1; start < roster.size(); ++line) {
    const std::size_t end = roster.find("\r\n", start);
    widened += roster.substr(start, end - start);
    if (line == 1) {
      // Thirteen names after the usual 19 make 32, of which Kit is the one past the limit of 31.
      widened += " KAb TAb PAb SAb Sub Min Mom Con Cls IBn Mor Fit Kit";
    }
    // Thirteen cells as well, so header and lines agree in number and the count of words gives no
    // finding of its own.
    if (line >= 3) widened += " 1 1 1 1 1 1 1 1 1 1 1 90 home";
    widened += "\r\n";
    start = end + 2;
  }
  roster = widened;
  const std::vector<Finding> expected = {
      {"lions", 1, Severity::kWarning,
       "only 31 columns are read: Kit and the columns after it are ignored"}};
  EXPECT_EQ(check_league(league).findings, expected);
}

TEST(CheckTest, GoesOnAfterAnErrorAndCountsEverything) {
  MemoryFiles league = clean_league();
  league.files["teams.dir"] = "tigers lions bears";
  // Dov's Ps of 40 is his main skill, and the settings have no row for it. With the clean team
  // between two that fail, the test shows that the check does not end at the first error.
  league.files["bears"] = roster_file({{"Dov", 24, 1, 3, 40, 2}});
  const CheckResult result = check_league(league);
  // The lines below index the list, so a wrong size has to end the test here.
  ASSERT_EQ(result.findings.size(), 2u);
  EXPECT_EQ(result.findings[0].file, "teams.dir");
  EXPECT_EQ(result.findings[1].file, "bears");
  // A team whose roster does not open is still counted among the 3 teams.
  EXPECT_EQ(summary_line(result),
            "2 errors (2 stop the run), 0 warnings in 3 teams");
  // The second argument is put before the file's name as it is, so the slash belongs to it.
  EXPECT_EQ(format_finding(result.findings[1], "league/"),
            "league/bears:3: error: Failed to find the values settings for "
            "main skill- 40 (player Dov of team bears): add a row for main "
            "skill 40 to value_settings.dat");
  EXPECT_EQ(format_finding(result.findings[0], ""),
            "teams.dir:1: error: Failed to open roster tigers");
}

// Each team's findings and notes at risk are its own; the run's message is
// the first error's; only a team without an error is handed on as valued.
TEST(CheckTest, TellsEachTeamsFindingsTheValuedTeamsAndTheRunsMessage) {
  MemoryFiles league = clean_league();
  league.files["teams.dir"] = "tigers lions bears";
  league.files["bears"] = roster_file({{"Dov", 24, 1, 3, 40, 2}});
  // Gives lions two warnings, one for the line of the player who left and one for the report's
  // total, but one note at risk.
  league.files["INFO_lions"] += "Gone 24 DF 1 10 8 6 $2,000 OK 100K note\r\n";
  std::vector<std::string> valued;
  const CheckResult result =
      check_league(league, [&valued](const ValuedTeam& team) {
        // Packs what the callback is given into one string: the roster's name, the team's place in
        // the list counted from 0, and the numbers of players, valuations and notes.
        valued.push_back(team.team.roster_file + " " +
                         std::to_string(team.index) + " " +
                         std::to_string(team.players.size()) + " " +
                         std::to_string(team.valuations.size()) + " " +
                         std::to_string(team.notes.size()));
      });
  // A single entry: tigers has no roster and bears has a player without a row, so neither is
  // handed on. The 2 notes are captain and the one added above; a note at risk is still among
  // them.
  EXPECT_EQ(valued, std::vector<std::string>{"lions 1 3 3 2"});
  // The first error in the order of teams.dir gives the message, since the run would stop there
  // and not reach bears.
  EXPECT_EQ(result.run_stop, "ERROR!! Failed to open roster tigers");
  ASSERT_EQ(result.per_team.size(), 3u);
  const auto counts = [&result](std::size_t team) {
    const TeamFindings& found = result.per_team[team];
    return std::vector<std::size_t>{found.errors, found.warnings,
                                    found.notes_at_risk};
  };
  EXPECT_EQ(counts(0), (std::vector<std::size_t>{1, 0, 0}));
  EXPECT_EQ(counts(1), (std::vector<std::size_t>{0, 2, 1}));
  EXPECT_EQ(counts(2), (std::vector<std::size_t>{1, 0, 0}));

  league.files["teams.dir"] = "lions";
  // The warnings of lions remain, and they leave the message empty.
  EXPECT_EQ(check_league(league).run_stop, "");
  replace_in(league.files["value_settings.dat"], "Third_Skill    150",
             "Third_Skill    99999999999");
  // An error in the settings becomes the run's message too, although it belongs to no team.
  EXPECT_EQ(check_league(league).run_stop,
            "ERROR!! Number out of range in value_settings.dat: Third_Skill    "
            "99999999999");
}

TEST(CheckTest, FoldsRepeatedWarningsAndCountsNotesAtRisk) {
  MemoryFiles league = clean_league();
  // Seven notes of players who left, and a note of a player still there.
  for (int i = 0; i < 7; ++i) {
    league.files["INFO_lions"] +=
        "Gone" + std::to_string(i) + " 24 DF 1 10 8 6 $2,000 OK 100K note\r\n";
  }
  const CheckResult result = check_league(league);
  std::vector<std::string> lines;
  for (const Finding& finding : result.findings) {
    lines.push_back(format_finding(finding, ""));
  }
  const std::string gone =
      " is not in the roster lions any more (renamed or "
      "gone): the note note is dropped";
  const std::string kAtRisk =
      "INFO_lions: warning: the run drops 7 of this report's 8 notes: 7 of "
      "players not in the roster lions";
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "INFO_lions:4: warning: the player Gone0" + gone,
                "INFO_lions:5: warning: the player Gone1" + gone,
                "INFO_lions:6: warning: the player Gone2" + gone,
                "INFO_lions:7: warning: and 4 more lines like this", kAtRisk}));
  EXPECT_EQ(result.notes_at_risk, 7u);
  // Folding shortens the list and not the count: seven lines and the report's total make 8
  // warnings.
  EXPECT_EQ(summary_line(result),
            "0 errors, 8 warnings, 7 notes at risk in 1 team");
}

// The second pass of a team listed twice reads what the first pass wrote,
// and only when the first pass would write it.
TEST(CheckTest, ATeamThatStopsWritesNothingForItsNextPass) {
  MemoryFiles league = clean_league();
  league.files["teams.dir"] = "lions lions";
  league.unreadable.insert("INFO_lions");
  const CheckResult result = check_league(league);
  // Both passes fail at reading. If the first were taken to have written its report, the second
  // would find one that can be read, and there would be 1 error. The notice that lions is listed
  // again is a warning and is not counted here.
  EXPECT_EQ(result.count(Severity::kError), 2u);

  league.unreadable.clear();
  replace_in(league.files["INFO_lions"], "Ana ", "Eve ");
  // Only the first pass reads Eve's note; the second reads its report.
  EXPECT_EQ(check_league(league).notes_at_risk, 1u);
}

// Each pass of a team listed three times reads the report of the pass
// before. Two players of one name carry both their notes, so the notes
// double from pass to pass, and each pass reads its long lines whole.
TEST(CheckTest, ATeamListedThreeTimesReadsItsLatestReport) {
  MemoryFiles league = clean_league();
  league.files["teams.dir"] = "lions lions lions";
  // Two players of one name, so a note for Ana goes to both of them and is written on two lines.
  league.files["lions"] = roster_file({{"Ana"}, {"Ana"}});
  const std::string note(120, 'n');
  league.files["INFO_lions"] =
      kReportHeader + "Ana 24 DF 1 10 8 6 $2,000 OK 100K " + note + "\r\n";
  std::vector<std::vector<std::size_t>> notes_read;
  const CheckResult result =
      check_league(league, [&notes_read](const ValuedTeam& team) {
        // The callback runs once for each pass, and each call adds a list of its own, with the
        // length of every note that pass read.
        std::vector<std::size_t>& sizes = notes_read.emplace_back();
        for (const InfoRecord& record : team.notes) {
          sizes.push_back(record.information.size());
        }
      });
  // The first pass reads one note of 120 and writes it for both players. The second joins the two
  // it finds for each, 120 + 120 = 240, and the third reads those two.
  const std::vector<std::vector<std::size_t>> expected = {
      {120}, {120, 120}, {240, 240}};
  EXPECT_EQ(notes_read, expected);
  // A note of 240 characters and the cells before it come to more than 253, so the third pass
  // would give this warning if reports were read in pieces.
  EXPECT_FALSE(std::any_of(result.findings.begin(), result.findings.end(),
                           [](const Finding& finding) {
                             return finding.text.starts_with(
                                 "the line is longer than 253");
                           }));
}

// A roster named like a report that an earlier team writes is read as
// that report, as the valuation would read it.
TEST(CheckTest, ReadsWhatAnEarlierTeamWrites) {
  MemoryFiles league = clean_league();
  // The second name is the report that lions writes, so the order matters: by the time the second
  // team is read, that file holds what the first pass produced.
  league.files["teams.dir"] = "lions INFO_lions";
  const CheckResult result = check_league(league);
  // The report is no roster: its lines are too short to be players, and its
  // own previous report does not exist. The run completes, with a report
  // of no player for the second team.
  ASSERT_FALSE(result.findings.empty());
  for (const Finding& finding : result.findings) {
    EXPECT_EQ(finding.file, "INFO_lions") << finding.text;
    EXPECT_FALSE(finding.stops_run) << finding.text;
  }
  EXPECT_EQ(result.findings[0].line, 1u);  // the report's header
  EXPECT_EQ(result.errors_that_stop, 0u);
  // The run completes, yet one finding counts as an error, because reading a report as a roster
  // makes its values wrong. The summary keeps this kind apart from the errors that stop.
  EXPECT_EQ(result.errors_of_wrong_values, 1u);
  EXPECT_NE(summary_line(result).find("1 error (1 gives wrong values)"),
            std::string::npos);
}

// A report that cannot be written stays as it was for a later team that
// reads it, and that team meets the old report's notes again.
TEST(CheckTest, ALaterTeamReadsTheReportThatCouldNotBeWrittenAsItWas) {
  MemoryFiles league = clean_league();
  league.files["teams.dir"] = "lions lions";
  league.files["INFO_lions"] += "Gone 24 DF 1 10 8 6 $2,000 OK 100K loan\r\n";
  league.read_only.insert("INFO_lions");
  std::vector<std::string> lines;
  // The loop's hold on the member keeps the whole temporary result alive until the loop ends.
  for (const Finding& finding : check_league(league).findings) {
    lines.push_back(format_finding(finding, ""));
  }
  const std::string gone =
      "INFO_lions:4: warning: the player Gone is not in the roster lions any "
      "more (renamed or gone): the note loan is dropped";
  const std::string dropped =
      "INFO_lions: warning: the run drops 1 of this report's 2 notes: 1 of "
      "players not in the roster lions";
  const std::string unwritable =
      "INFO_lions: error: Failed to write report INFO_lions: the report is "
      "read-only; remove its read-only mark";
  const std::string again =
      "teams.dir:1: warning: lions is listed again: this team is valued "
      "twice, the second time with the first time's report as its previous "
      "one";
  // The warning about the list comes first, then three findings for each pass. The second three
  // repeat the first because the old report, with Gone's note in it, is still the one on hand.
  EXPECT_EQ(lines, (std::vector<std::string>{again, gone, dropped, unwritable,
                                             gone, dropped, unwritable}));
}

// The summary tells the errors that stop the run from those that give
// wrong values; notes, the harmless findings, are not counted.
TEST(CheckTest, TheSummarySaysWhichErrorsStopTheRun) {
  MemoryFiles league = clean_league();
  league.files["teams.dir"] = "lions tigers bears cubs wolves";
  league.files["bears"] = league.files["cubs"] = league.files["wolves"] =
      league.files["lions"];
  // A byte-order mark gives a note, the one kind of finding that the summary leaves out.
  league.files["tigers"] = "\xEF\xBB\xBF" + league.files["lions"];
  replace_in(league.files["bears"], " Nat ", " ");  // wrong values
  // Three notes of players who left give three warnings, and the report's total makes the fourth
  // of the 4 expected.
  league.files["INFO_cubs"] = kReportHeader +
                              "Gone1 24 DF 1 10 8 6 $2,000 OK 100K a\r\n"
                              "Gone2 24 DF 1 10 8 6 $2,000 OK 100K b\r\n"
                              "Gone3 24 DF 1 10 8 6 $2,000 OK 100K c\r\n";
  league.unreadable.insert("INFO_wolves");  // the run stops here
  const CheckResult result = check_league(league);
  EXPECT_EQ(summary_line(result),
            "2 errors (1 stops the run, 1 gives wrong values), 4 warnings, 3 "
            "notes at risk in 5 teams");
  EXPECT_EQ(result.count(Severity::kNote), 1u);
  EXPECT_EQ(result.run_stop, "ERROR!! Failed to read report INFO_wolves");

  // With the wrong values alone, the parentheses name just that kind of error, with no count of 0
  // for those that stop the run.
  MemoryFiles wrong = clean_league();
  replace_in(wrong.files["lions"], " Nat ", " ");
  EXPECT_EQ(summary_line(check_league(wrong)),
            "1 error (1 gives wrong values), 0 warnings in 1 team");
}

// Handed on as they are made, the findings are the same, and the result
// keeps none of them.
TEST(CheckTest, FindingsGoOutFileByFile) {
  MemoryFiles league = clean_league();
  league.files["teams.dir"] = "lions lions tigers";
  // Seven like warnings, enough to be folded, so the test also covers that folding gives the same
  // lines when findings are handed on one at a time.
  for (int i = 0; i < 7; ++i) {
    league.files["INFO_lions"] +=
        "Gone" + std::to_string(i) + " 24 DF 1 10 8 6 $2,000 OK 100K note\r\n";
  }
  const CheckResult kept = check_league(league);
  std::vector<Finding> handed;
  // The empty braces leave out the callback for valued teams, so the lambda is taken as the one
  // for findings.
  const CheckResult streamed = check_league(
      league, {},
      [&handed](const Finding& finding) { handed.push_back(finding); });
  EXPECT_EQ(handed, kept.findings);
  EXPECT_TRUE(streamed.findings.empty());
  // The summary agrees although the second result has an empty list, so its counts cannot come
  // from that list.
  EXPECT_EQ(summary_line(streamed), summary_line(kept));
  EXPECT_EQ(streamed.notes_at_risk, kept.notes_at_risk);
}

// The boundaries of the checker's rules, each on both sides where it has
// two.
const FindingCase kBoundaryCases[] = {
    {"a name of exactly 16 characters",
     [](MemoryFiles& l) {
       // The name has exactly 16 characters, the longest that leaves the report line in place.
       l.files["lions"] =
           roster_file({{"Ana", 27, 16, 3, 5, 2}, {"Bea_Sixteen_Chrs"}});
     },
     {}},
    {"a name of 17 characters",
     [](MemoryFiles& l) {
       // One character more, 17, is the shortest name that gets the note.
       l.files["lions"] =
           roster_file({{"Ana", 27, 16, 3, 5, 2}, {"Bea_Seventeen_Chr"}});
     },
     {{"lions", 4, Severity::kNote,
       "the name Bea_Seventeen_Chr is longer than 16 characters: its report "
       "line shifts, and with an age of three digits its note is lost"}}},
    {"a player who left without a note",
     [](MemoryFiles& l) {
       // Eve is not in the roster, but N/A is no note, so nothing is lost and her line is passed
       // over silently.
       replace_in(l.files["INFO_lions"], "Ana ", "Eve ");
       replace_in(l.files["INFO_lions"], "captain", "N/A");
     },
     {}},
    {"a report without its header, whose first line has no note",
     [](MemoryFiles& l) {
       // As in the case without a header above, but with N/A. The misplaced line is still
       // reported, while the total of dropped notes is absent because there is no note to lose.
       std::string& report = l.files["INFO_lions"];
       report = report.substr(kReportHeader.size());
       replace_in(report, "captain", "N/A");
     },
     {{"INFO_lions", 1, Severity::kWarning,
       "this line is always skipped, and it is a player line: keep the header "
       "and the rule of dashes above the players"}}},
    {"a report line whose note was deleted, with a negative value",
     [](MemoryFiles& l) {
       // The last of the 10 words is now -50K. The minus sign must not make it pass for a note, or
       // the finding would name it as lost.
       replace_in(l.files["INFO_lions"], " 650K    captain", " -50K");
     },
     {{"INFO_lions", 3, Severity::kWarning,
       "not read for its note: it has 10 words where a report line has 11 "
       "(its cells ran together, or the note is missing), so a note here is "
       "lost"}}},
    {"a report line longer than 253 characters, a word after its note",
     [](MemoryFiles& l) {
       // Read whole: the word far to the right is a second word of the
       // note.
       replace_in(l.files["INFO_lions"], "captain\r\n",
                  "captain" + std::string(300, ' ') + "x\r\n");
     },
     {{"INFO_lions", 3, Severity::kWarning,
       "the note has several words and only the first is kept: join them "
       "with _ (dropped: x)"},
      {"INFO_lions", 0, Severity::kWarning,
       "the run drops 1 of this report's 1 notes: 1 of several words, cut to "
       "their first"}}},
    {"a roster of one player",
     [](MemoryFiles& l) {
       // Ana alone still matches the report's one line, so a single player is enough for a roster
       // without findings.
       l.files["lions"] = roster_file({{"Ana", 27, 16, 3, 5, 2}});
     },
     {}},
    {"a roster of one player with a long name",
     [](MemoryFiles& l) {
       l.files["lions"] = roster_file({{"Alexandra_Montague"}});
       // The report's line is Ana's, who is not in this roster; left in place, it would add a
       // dropped note.
       l.files.erase("INFO_lions");
     },
     {{"lions", 3, Severity::kNote,
       "the name Alexandra_Montague is longer than 16 characters: its report "
       "line shifts, and with an age of three digits its note is lost"}}},
    {"a column deleted from the line of a roster of one player",
     [](MemoryFiles& l) {
       // The rules that speak of every player line have to hold for a roster with just one. The
       // line loses a cell and has 18 words, and the finding is the one for the whole column, not
       // the one for a single short line.
       l.files["lions"] = roster_file({{"Ana", 27, 16, 3, 5, 2}});
       replace_in(l.files["lions"], "  10  30", "  30");
     },
     {{"lions", 3, Severity::kError,
       "the player lines have 18 words where the header names 19 columns: a "
       "column is probably missing from them, and a player line needs at "
       "least 19 words: the run skips every one of them, so those players "
       "get no report line; put the column back in every line"},
      {"INFO_lions", 3, Severity::kWarning,
       "the player Ana stands on line 3 of the roster lions, which is "
       "skipped (see there): the note captain is dropped"},
      {"INFO_lions", 0, Severity::kWarning,
       "the run drops 1 of this report's 1 notes: 1 of players not in the "
       "roster lions"}}},
    {"the cells under Age hold words in a roster of one player",
     [](MemoryFiles& l) {
       // Here the one line is most of the lines, so the words under Age are still reported against
       // the header.
       l.files["lions"] = roster_file({{"Ana", 27, 16, 3, 5, 2}});
       replace_in(l.files["lions"], "Name         Age Nat",
                  "Name         Nat Age");
     },
     {{"lions", 1, Severity::kError,
       "the cells under Age hold words in most player lines (eng), which the "
       "run reads as 0: put the header's names in the order of the columns, "
       "or numbers in the cells"}}},
    {"a header that lacks a name, over one player",
     [](MemoryFiles& l) {
       // One line of 19 words under 18 names is enough to blame the header, and the missing name
       // is still found to be Nat.
       l.files["lions"] = roster_file({{"Ana", 27, 16, 3, 5, 2}});
       replace_in(l.files["lions"], " Nat ", " ");
     },
     {{"lions", 1, Severity::kError,
       "the header names 18 columns but the player lines have 19 words: a "
       "column name, probably Nat, is missing before St, whose cells hold "
       "words (eng): the run reads each word as the column named at its "
       "place, so every player is valued wrong; add the missing name to the "
       "header"}}},
};

TEST(CheckTest, TheBoundariesOfEachRule) {
  for (const FindingCase& c : kBoundaryCases) {
    MemoryFiles league = clean_league();
    c.change(league);
    // The result is kept, unlike in the loop over the first table, because the count of notes at
    // risk is compared too.
    const CheckResult result = check_league(league);
    EXPECT_EQ(result.findings, c.expected) << c.what;
    // Only a finding that counts notes at risk puts any at risk.
    const bool counts_notes = std::any_of(
        c.expected.begin(), c.expected.end(), [](const Finding& finding) {
          return finding.text.starts_with("the run drops ");
        });
    // Compared in both directions: a total in the list needs a count above 0, and a case without
    // one must leave the count at 0.
    EXPECT_EQ(result.notes_at_risk > 0, counts_notes) << c.what;
  }
}

// The league's notes at risk are those of every team together.
TEST(CheckTest, TheNotesAtRiskOfEveryTeamAddUp) {
  MemoryFiles league = clean_league();
  league.files["teams.dir"] = "lions tigers bears";
  league.files["tigers"] = league.files["bears"] = league.files["lions"];
  // One note is dropped for lions and two for tigers; bears has no report. Each of the two reports
  // adds its total to the warnings for its lines, so 2 + 3 make the 5 in the summary.
  replace_in(league.files["INFO_lions"], "Ana ", "Eve ");
  league.files["INFO_tigers"] = kReportHeader +
                                "Gone1 24 DF 1 10 8 6 $2,000 OK 100K a\r\n"
                                "Gone2 24 DF 1 10 8 6 $2,000 OK 100K b\r\n";
  const CheckResult result = check_league(league);
  EXPECT_EQ(result.notes_at_risk, 3u);
  EXPECT_EQ(summary_line(result),
            "0 errors, 5 warnings, 3 notes at risk in 3 teams");
}

// The settings against the copy the last run kept of those it read: each
// key and row that changed is a note of its own, none folded, with what
// it does to the players valued.
TEST(CheckTest, EachSettingChangedSinceTheLastRunIsANoteWithWhatItDoes) {
  MemoryFiles league = clean_league();
  // The folder's name carries the time that the findings repeat, so the text expected below has to
  // agree with it.
  const std::string run = "previous-reports/run-0001_2026-12-24_18-02";
  league.folders = {"previous-reports", run};
  league.files[run + "/value_settings.dat"] = settings_file();
  std::string& now = league.files["value_settings.dat"];
  // Bea and Cy lose part of their extras in both value and wage. Ana, the goalkeeper, has no
  // extras, hence 2 of 3.
  replace_in(now, "Second_Skill   300", "Second_Skill   30");
  // Ana is the one player aged 27, so one value falls. The count stays at 1 although the change
  // above lowers two others: each change is measured by itself.
  replace_in(now, "27             1000", "27             900");
  // Changes the third of the row's value columns, the one for Ana's age, and she is the one player
  // with main skill 16.
  replace_in(now, "   16    400    640    800", "   16    400    640    700");
  // Renumbering a row gives two findings, one for the row that is gone and one for the row that is
  // new. No player has main skill 30 or 31, so neither changes a value.
  replace_in(now, "   30    750 ", "   31    750 ");
  const std::string since = " since the last run (2026-12-24 18:02)";
  // Builds a finding about the settings as a whole, without a line, since a change is found by
  // comparing keys and rows and not at a place in the file.
  const auto note = [](const std::string& text) {
    Finding finding;
    finding.file = "value_settings.dat";
    finding.severity = Severity::kNote;
    finding.text = text;
    return finding;
  };
  const std::vector<Finding> expected = {
      note("Second_Skill changed" + since +
           ", 300 to 30: 2 of 3 values fall, 2 of 3 wages fall"),
      note("the multiplier of age 27 changed" + since +
           ", 1000 to 900: 1 of 3 values fall"),
      note("the row for main skill 16 changed" + since +
           ", Val22 800 to 700: 1 of 3 values fall"),
      note("the row for main skill 30 is gone" + since +
           ": no value or wage of the league changes"),
      note("the row for main skill 31 is new" + since +
           ": no value or wage of the league changes"),
  };
  const CheckResult result = check_league(league);
  EXPECT_EQ(result.findings, expected);
  // Five findings and still 0 warnings, as notes are left out of the counts.
  EXPECT_EQ(summary_line(result), "0 errors, 0 warnings in 1 team");

  // The same settings as the last run's: nothing to tell.
  league.files[run + "/value_settings.dat"] = now;
  EXPECT_EQ(check_league(league).findings, std::vector<Finding>{});
}

// A row that the last run had not, which players now take their values
// from: the run stopped at them then.
TEST(CheckTest, ARowNewSinceTheLastRunCountsThePlayersItValues) {
  MemoryFiles league = clean_league();
  const std::string run = "previous-reports/run-0003_2026-12-24_18-02";
  league.folders = {"previous-reports", run};
  // The copy of the last run ends at main skill 15, so the present row for 16 is new, and Ana is
  // the player who takes her value from it. There is no earlier value to compare with, so the text
  // counts players and not rises or falls.
  league.files[run + "/value_settings.dat"] = settings_file(1, 15);
  const CheckResult result = check_league(league);
  ASSERT_FALSE(result.findings.empty());
  EXPECT_EQ(result.findings[0].text,
            "the row for main skill 16 is new since the last run (2026-12-24 "
            "18:02): 1 of 3 players take their values from it");
}
}  // namespace
}  // namespace league
