// The run's steps as plain calls over a league in memory: what an observer
// hears of each, and that watching changes nothing of what the steps give.
#include "pipeline/team_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/memory_files.h"
#include "pipeline/notes_at_risk.h"
#include "pipeline/run_account.h"
#include "pipeline/write_order.h"
#include "report/info_report.h"
#include "support/fixtures.h"
#include "support/in_folder.h"
#include "support/league_dir.h"
#include "support/print_records.h"

namespace league {
namespace {

using testing::roster_file;
using testing::settings_file;

// The note lines of a report follow these two lines, which are passed over without being read as
// notes. A player line standing in their place counts as skipped, as a case of NotesAtRiskTest
// shows.
const std::string kReportHeader =
    "Name            Age Pos St Tk Ps Sh Wage     Sta  Value   Information\r\n"
    "---------------------------------------------------------------------\r\n";

// Only the name and the note vary, so a test's outcome hangs on these two alone. The name is
// filled up to 17 columns, "Cy" with 15 blanks, and a longer one would be cut there. With no blank
// in either, the line has eleven words, one for each column of the header.
std::string report_line(const std::string& name, const std::string& note) {
  std::string line = name;
  line.resize(17, ' ');
  return line + "24  DF  1 10  8  6 $2,000   OK   100K    " + note + "\r\n";
}

// Writes down what it hears, a line for each call.
class Recorder : public PipelineObserver {
 public:
  // One line for each call, in the order of the calls. It is public because the tests compare it
  // whole or shorten it first.
  std::vector<std::string> heard;

  // `read` tells the two refusals apart: false for a file that could not be had, true for one that
  // was read but is of no use, such as a roster saved as CSV. The stop's text is kept, so that a
  // case can hold the observer's message against the run's own.
  void file_refused(const std::string& file, LeagueFileKind, bool read,
                    const Stop& stop) override {
    heard.push_back((read ? "unusable " : "unread ") + file + ": " + stop.text);
  }
  void team_list_read(const TeamList& teams, const std::vector<std::size_t>&,
                      const ReadNotices&) override {
    heard.push_back("team list of " + std::to_string(teams.size()));
  }
  void settings_read(const SettingsRead&, const ReadNotices&) override {
    heard.push_back("settings");
  }
  void roster_read(const TeamEntry& team, const RosterRead& roster,
                   const ReadNotices&) override {
    heard.push_back("roster " + team.roster_file + " of " +
                    std::to_string(roster.players.size()));
  }
  // `gone` holds indexes into `notes`, so it has a meaning only together with that list. For lions
  // the notes are Ana's and Cy's, and index 1 becomes ", gone Cy".
  void report_read(const TeamEntry& team, const RosterRead&,
                   const std::vector<InfoRecord>& notes, const ReadNotices&,
                   const NotesAtRisk& risk,
                   const std::vector<std::size_t>& gone) override {
    std::string line = "report " + team.info_file + " of " +
                       std::to_string(notes.size()) + ", dropped " +
                       std::to_string(risk.dropped());
    for (std::size_t note : gone)
      line += ", gone " + std::string(notes[note].name);
    heard.push_back(line);
  }
  void player_not_valued(const TeamEntry&, const PlayerRecord& player,
                         std::size_t line, const PlayerValuation&,
                         const Stop&) override {
    heard.push_back("not valued " + player.name + " on line " +
                    std::to_string(line));
  }
  bool team_valued(const TeamEntry& team, const std::vector<PlayerRecord>&,
                   const std::vector<PlayerValuation>& valuations,
                   const std::vector<InfoRecord>&) override {
    heard.push_back("valued " + team.roster_file + " of " +
                    std::to_string(valuations.size()));
    return true;
  }
};

// A league of two teams; lions' previous report holds a note of a player
// who left.
MemoryFiles two_teams() {
  MemoryFiles league;
  league.files["teams.dir"] = "lions\r\ntigers\r\n";
  league.files["value_settings.dat"] = settings_file();
  league.files["lions"] = roster_file({{"Ana"}, {"Bea"}});
  // Ana's note finds her in the roster and is carried over. Cy is not in the roster, so his is the
  // one note dropped. Bea has no line here, which is no loss of a note.
  league.files["INFO_lions"] =
      kReportHeader + report_line("Ana", "captain") + report_line("Cy", "sold");
  // There is no INFO_tigers, so the observer hears of no report between the roster of tigers and
  // their values, and the team does not stop for it.
  league.files["tigers"] = roster_file({{"Dan"}});
  return league;
}

// What a step gives the run: a stop, or else a team's report.
struct Outcome {
  Stop stop;
  // Stays empty when the team stopped, so an expected outcome can be written as its stop alone.
  std::string report = {};
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// GoogleTest finds this function by its name and the namespace of its argument, and prints an
// outcome with it when a comparison fails. Only the half that counts is shown, the stop or else
// the report.
void PrintTo(const Outcome& outcome, std::ostream* out) {
  if (outcome.stop.stops()) {
    PrintTo(outcome.stop, out);
  } else {
    *out << "report \"" << outcome.report << '"';
  }
}

// What the steps give the run for every team of `league`, with and
// without `observer`: the stop of the league's own files, or for each
// team its stop or its report.
std::vector<Outcome> take_the_steps(LeagueFiles& league,
                                    PipelineObserver* observer) {
  TeamList teams;
  ValueSettings settings;
  // The settings are asked for only once the team list is read, so a league without a team list
  // gives that one stop and the observer never hears of settings.
  Stop stop = read_team_list_step(league, teams, observer);
  if (!stop.stops()) stop = read_settings_step(league, settings, observer);
  // A stop of the league's own files is the single outcome, however many teams are listed. A stop
  // of one team, by contrast, takes only that team's place in the list below.
  if (stop.stops()) return {{stop, {}}};
  std::vector<Outcome> outcomes;
  TeamPipeline pipeline(league, &settings, observer);
  // One PreparedTeam serves all teams in turn, so what a team gives has to be copied out before
  // the next prepare().
  PreparedTeam prepared;
  for (std::size_t i = 0; i < teams.size(); ++i) {
    pipeline.prepare(teams[i], prepared);
    // The report is taken only from a team that did not stop. Whatever `prepared.report` holds
    // after a stop stays out of the comparison.
    outcomes.push_back({prepared.stop, prepared.stop.stops()
                                           ? std::string()
                                           : prepared.report});
  }
  return outcomes;
}

// The league's two files come first, then each team from its roster to its values before the next
// team begins. A step moved, left out or told twice changes the list and fails the test.
TEST(TeamPipelineTest, TheObserverHearsEveryStepInTheRunsOrder) {
  MemoryFiles league = two_teams();
  Recorder recorder;
  take_the_steps(league, &recorder);
  EXPECT_EQ(
      recorder.heard,
      (std::vector<std::string>{
          "team list of 2", "settings", "roster lions of 2",
          "report INFO_lions of 2, dropped 1, gone Cy", "valued lions of 2",
          "roster tigers of 1", "valued tigers of 1"}));
}

// Each case changes one file of the league of two teams.
struct StepCase {
  const char* what;
  // A plain function pointer, so the lambdas of the cases can capture nothing; each one edits only
  // the league it is handed.
  void (*change)(MemoryFiles&);
  std::vector<Outcome> outcomes;   // what take_the_steps() gives
  std::vector<std::string> heard;  // the lines of the first team's steps
};

TEST(TeamPipelineTest, EachStopIsTheRunsMessageWhetherWatchedOrNot) {
  MemoryFiles clean = two_teams();
  // The second report, that of tigers, is the expected outcome in the cases that spoil only a file
  // of lions: one team's stop must leave the other's report as it was.
  const std::vector<Outcome> reports = take_the_steps(clean, nullptr);
  ASSERT_EQ(reports.size(), 2u);
  // An empty report here would let those cases pass with nothing prepared for tigers.
  ASSERT_FALSE(reports[1].report.empty());
  const StepCase cases[] = {
      {"no team list",
       [](MemoryFiles& l) { l.files.erase("teams.dir"); },
       {{{StopKind::kFileMissing, "teams.dir", 0, team_list_missing()}}},
       {"unread teams.dir: " + team_list_missing()}},
      {"no settings",
       [](MemoryFiles& l) { l.files.erase("value_settings.dat"); },
       {{{StopKind::kFileMissing, "value_settings.dat", 0,
          settings_missing()}}},
       {"team list of 2", "unread value_settings.dat: " + settings_missing()}},
      {"no roster",
       [](MemoryFiles& l) { l.files.erase("lions"); },
       {{{StopKind::kFileMissing, "lions", 0, roster_missing("lions")}},
        reports[1]},
       {"team list of 2", "settings",
        "unread lions: " + roster_missing("lions")}},
      {"a report that cannot be read",
       [](MemoryFiles& l) { l.unreadable.insert("INFO_lions"); },
       {{{StopKind::kReportUnreadable, "INFO_lions", 0,
          report_unreadable("INFO_lions")}},
        reports[1]},
       {"team list of 2", "settings", "roster lions of 2",
        "unread INFO_lions: " + report_unreadable("INFO_lions")}},
      // A CSV shows on its first line.
      {"a roster saved as CSV",
       [](MemoryFiles& l) {
         l.files["lions"] =
             "Name,Age,Nat,St,Tk,Ps,Sh\r\nAna,24,eng,1,10,8,6\r\n";
       },
       {{{StopKind::kSavedAsCsv, "lions", 1, saved_as_csv("lions", ',')}},
        reports[1]},
       {"team list of 2", "settings",
        "unusable lions: " + saved_as_csv("lions", ',')}},
      {"a report saved with old Mac line ends",
       [](MemoryFiles& l) { l.files["INFO_lions"] = "Name Age\rAna 24\r"; },
       {{{StopKind::kSavedWithOldMacLineEnds, "INFO_lions", 0,
          saved_with_old_mac_line_ends("INFO_lions")}},
        reports[1]},
       {"team list of 2", "settings", "roster lions of 2",
        "unusable INFO_lions: " + saved_with_old_mac_line_ends("INFO_lions")}},
      // The run stops at the first player, on his line; the observer hears
      // of both.
      {"no value row for two players",
       [](MemoryFiles& l) {
         l.files["value_settings.dat"] = settings_file(1, 5);
       },
       {{{StopKind::kNoValueRow, "lions", 3, no_value_row(10)}},
        {{StopKind::kNoValueRow, "tigers", 3, no_value_row(10)}}},
       {"team list of 2", "settings", "roster lions of 2",
        "report INFO_lions of 2, dropped 1, gone Cy",
        "not valued Ana on line 3", "not valued Bea on line 4"}},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, since `change` edits the files in place.
    MemoryFiles league = two_teams();
    c.change(league);
    EXPECT_EQ(take_the_steps(league, nullptr), c.outcomes);
    Recorder recorder;
    // The same league is gone through a second time, now watched, and held against the same
    // outcomes. So the observer may change nothing, and the first pass may leave nothing behind
    // that alters a result.
    EXPECT_EQ(take_the_steps(league, &recorder), c.outcomes);
    // Only the lines up to the first team's are compared; those of tigers are cut off. The smaller
    // of the two sizes is taken because resize() would otherwise fill a list that is too short
    // with empty lines, which the failure message would then show as heard.
    recorder.heard.resize(std::min(recorder.heard.size(), c.heard.size()));
    EXPECT_EQ(recorder.heard, c.heard);
  }
}

TEST(WriteOrderTest, WhichTeamsWaitWhichWriteFirstAndWhichAreReadLater) {
  struct Case {
    std::string team_list;
    std::vector<bool> ahead;
    // For each team, the index of the first team in the list that writes the same report. In
    // "lions bears lions" the third entry is 0, since its report is the one team 0 writes.
    std::vector<std::size_t> first_writer;
    // True for a team whose report a later team reads. In "INFO_tigers tigers" the reader comes
    // before the writer, so it is false for both, and neither has to wait.
    std::vector<bool> read_later;
  };
  const Case cases[] = {
      {"lions tigers", {true, true}, {0, 1}, {false, false}},
      // Listed twice: the second reads the first's report.
      {"lions bears lions",
       {true, true, false},
       {0, 1, 0},
       {true, false, false}},
      // A roster named like an earlier team's report.
      {"lions INFO_lions", {true, false}, {0, 1}, {true, false}},
      // A report read as a roster before it is written.
      {"INFO_tigers tigers", {true, true}, {0, 1}, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.team_list);
    // Left empty: the order comes from the names in the list, and none of the files needs to be
    // there.
    MemoryFiles league;
    const WriteOrder order = write_order(read_team_list(c.team_list), league);
    EXPECT_EQ(order.ahead, c.ahead);
    EXPECT_EQ(order.first_writer, c.first_writer);
    EXPECT_EQ(order.read_later, c.read_later);
  }
}

// On the disk, in a league folder of no such files: the same names by
// their keys, through the folder's listing or a look of their own.
TEST(WriteOrderTest, OnDiskOnlyTeamsThatReadNoEarlierTeamsReportGoAhead) {
  testing::LeagueDir league;
  // DiskFiles is given no path below, so this object is what ties the names to the league's
  // folder. It has to live through the whole loop, and being declared after `league` it is
  // destroyed before it.
  const testing::InFolder in_folder(league.path());
  struct Case {
    std::string team_list;
    std::vector<bool> ahead;
  };
  // A team waits only for a report written earlier in the list. In "INFO_lions lions INFO_lions"
  // the first entry reads the report before lions write it and goes ahead; the third reads it
  // afterwards and waits. Where the file system ignores case, as on Windows, "LIONS" is lions
  // listed twice and "Info_Lions" is their report; elsewhere they are three separate files.
  const Case cases[] = {
      {"lions tigers", {true, true}},
      {"lions bears lions", {true, true, false}},  // listed twice
      {"lions INFO_lions", {true, false}},   // a roster named like a report
      {"INFO_tigers tigers", {true, true}},  // the report is read first
      {"INFO_lions lions INFO_lions", {true, true, false}},
      // An earlier report however its name is spelled, there or not yet.
      {"harbour ./INFO_harbour", {true, false}},
      {"harbour .//INFO_harbour", {true, false}},
      {"", {}},
#ifdef _WIN32
      {"lions LIONS Info_Lions", {true, false, false}},
#else
      {"lions LIONS Info_Lions", {true, true, true}},
#endif
  };
  for (const Case& c : cases) {
    DiskFiles files;
    EXPECT_EQ(write_order(read_team_list(c.team_list), files).ahead, c.ahead)
        << c.team_list;
  }
}

// A long list's keys are asked for on several threads: the same order.
TEST(WriteOrderTest, AnyNumberOfThreadsGivesTheSameOrder) {
  std::string team_list;
  for (int team = 0; team < 1500; ++team) {
    team_list += "t" + std::to_string(team) + " ";
    // Fifteen teams come a second time: after t99 follows t49 again, after t199 follows t149, and
    // so on up to t1449.
    if (team % 100 == 99) team_list += "t" + std::to_string(team - 50) + " ";
    // Five rosters are named like the report of the team just before them: INFO_t1, INFO_t301,
    // INFO_t601, INFO_t901 and INFO_t1201.
    if (team % 300 == 1) team_list += "INFO_t" + std::to_string(team) + " ";
  }
  const TeamList teams = read_team_list(team_list);
  MemoryFiles league;
  const WriteOrder alone = write_order(teams, league, 1);
  // The 15 repeated teams and the 5 rosters named like reports are the ones that wait. The check
  // makes sure that the comparison below is not one of lists in which every team goes ahead.
  EXPECT_EQ(std::count(alone.ahead.begin(), alone.ahead.end(), false), 20);
  // The list has 1520 names, which 2 and 4 divide evenly and 9 does not.
  for (const std::size_t threads : {2u, 4u, 9u}) {
    SCOPED_TRACE(threads);
    const WriteOrder shared = write_order(teams, league, threads);
    EXPECT_EQ(shared.ahead, alone.ahead);
    EXPECT_EQ(shared.first_writer, alone.first_writer);
    EXPECT_EQ(shared.read_later, alone.read_later);
  }
}

// Every way a note of the previous report is not carried over, counted
// once with its reason; what an editor shows as no note is none.
TEST(NotesAtRiskTest, CountsEveryNoteNotCarriedOverWithItsReason) {
  struct Counts {
    // The cases fill these by position, so their order matters. `notes` counts all notes found,
    // carried or not; each of the others is one reason for a loss. {2, 0, 0, 0, 0, 0, 1, 0, 0} is
    // two notes, one of them behind a byte 26.
    std::size_t notes, gone, unreadable, skipped, past_limit, blank_name,
        after_end, doubled, cut;
  };
  struct Case {
    const char* what;
    std::string report;
    Counts counts;
  };
  // With "15100" as one word the line has ten words instead of eleven, and each later word stands
  // one column too early. The line serves three cases: by itself it is unreadable, but behind a
  // byte 26 or past the 50th line that reason is counted instead.
  const std::string ran_together =  // a skill of 100 runs into the next
      "Ana 24  DF  1 15100  4 $10,070  INJ  1.5M    captain\r\n";
  std::string fifty_lines;
  // The limit is on lines, not on notes: these lines hold no note and still use it up, so the one
  // note that follows is past it and `notes` is 1.
  for (int i = 0; i < kMaxNotes; ++i) fifty_lines += report_line("Ana", "N/A");
  // A note with two possible reasons is counted under one: two words of a player who left are
  // gone, not cut. "Ana Lee" and "new captain" both make a line of twelve words, yet the first is
  // a blank in the name and the second a cut note. In the N/A case the string is split after \x1a
  // because the A would otherwise be read as another hex digit.
  const Case cases[] = {
      {"every note carried",
       kReportHeader + report_line("Ana", "captain"),
       {1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"N/A is no note",
       kReportHeader + report_line("Cy", "N/A"),
       {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a line whose note was deleted",
       kReportHeader + "Ana 24  DF  1 10  8  6 $2,000   OK   100K\r\n",
       {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a player who left",
       kReportHeader + report_line("Cy", "sold"),
       {1, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"a note of two words",
       kReportHeader + report_line("Ana", "new captain"),
       {1, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"two words of a player who left",
       kReportHeader + report_line("Cy", "was sold"),
       {1, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"cells that ran together",
       kReportHeader + ran_together,
       {1, 0, 1, 0, 0, 0, 0, 0, 0}},
      {"a skill that ran into the position",
       kReportHeader + "Ana 24  GK100  3  5  2 $2,000   OK   100K    fast\r\n",
       {1, 0, 1, 0, 0, 0, 0, 0, 0}},
      {"a wage that ran into the status",
       kReportHeader + "Ana 24  GK  1  3  5  2 $12,000,000OK 100K    fast\r\n",
       {1, 0, 1, 0, 0, 0, 0, 0, 0}},
      {"a value that ran into its note",
       kReportHeader +
           "Ana 24  DF  1 10  8  6 $2,000   OK   2147.25Mcaptain\r\n",
       {1, 0, 1, 0, 0, 0, 0, 0, 0}},
      {"a byte 26 before a line whose cells ran together",
       kReportHeader + report_line("Bea", "loan") + "\x1a" + ran_together,
       {2, 0, 0, 0, 0, 0, 1, 0, 0}},
      {"a byte 26 after the note on its line",
       kReportHeader +
           "Ana 24  DF  1 10  8  6 $2,000   OK   100K    fast\x1a\r\n" +
           report_line("Bea", "loan"),
       {2, 0, 0, 0, 0, 0, 1, 0, 0}},
      {"a byte 26 inside an N/A",
       kReportHeader + "Bea 24  DF  1 10  8  6 $2,000   OK   100K    N/\x1a" +
           "A\r\n",
       {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a note after the 50th note line",
       kReportHeader + fifty_lines + report_line("Bea", "loan"),
       {1, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"a line whose cells ran together after the 50th",
       kReportHeader + fifty_lines + ran_together,
       {1, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"a note past the 254th character, carried",
       kReportHeader + "Ana 24  DF  1 10  8  6 $2,000   OK   100K" +
           std::string(300, ' ') + "captain\r\n",
       {1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a note past the 254th character of a player who left",
       kReportHeader + "Cy 24  DF  1 10  8  6 $2,000   OK   100K" +
           std::string(300, ' ') + "sold\r\n",
       {1, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"a line of ten words of junk",
       kReportHeader + "a b c d e f g h i j\r\n",
       {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a name with a blank",
       kReportHeader + report_line("Ana Lee", "loan"),
       {1, 0, 0, 0, 0, 1, 0, 0, 0}},
      {"a blank inside the wage",
       kReportHeader + "Ana 24  DF  1 10  8  6 $ 2,000   OK   100K    loan\r\n",
       {1, 0, 0, 0, 0, 1, 0, 0, 0}},
      {"a header typed over with a player line",
       report_line("Bea", "loan") + kReportHeader,
       {1, 0, 0, 1, 0, 0, 0, 0, 0}},
      {"two lines of one player, run together",
       kReportHeader + report_line("Ana", "fast") + report_line("Ana", "loan"),
       {2, 0, 0, 0, 0, 0, 0, 2, 0}},
  };
  // Only the names are set, as the notes are matched to the players by name. Cy is in no case a
  // player of this roster.
  std::vector<PlayerRecord> players(2);
  players[0].name = "Ana";
  players[1].name = "Bea";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<InfoRecord> notes = read_info_notes(c.report, kMaxNotes);
    // The raw report goes in beside the notes because read_info_notes() is held to kMaxNotes: a
    // note past the limit can be counted only from the text.
    const NotesAtRisk risk = notes_at_risk(players, notes, c.report);
    const Counts& e = c.counts;
    EXPECT_EQ(risk.notes, e.notes);
    EXPECT_EQ(risk.gone, e.gone);
    EXPECT_EQ(risk.unreadable, e.unreadable);
    EXPECT_EQ(risk.skipped, e.skipped);
    EXPECT_EQ(risk.past_limit, e.past_limit);
    EXPECT_EQ(risk.blank_name, e.blank_name);
    EXPECT_EQ(risk.after_end, e.after_end);
    EXPECT_EQ(risk.doubled, e.doubled);
    EXPECT_EQ(risk.cut, e.cut);
    // `notes` is no part of the sum. Since each lost note has a single reason, the eight add up
    // without counting one twice.
    EXPECT_EQ(risk.not_carried(), e.gone + e.unreadable + e.skipped +
                                      e.past_limit + e.blank_name +
                                      e.after_end + e.doubled + e.cut);
  }
}

// The account names up to six teams a kind, then how many more; a kind
// with nothing to tell has no line, and a run with nothing none at all.
TEST(RunAccountTest, WordsOneLineAKindNamingSixTeamsThenHowManyMore) {
  EXPECT_EQ(account_lines(RunAccount()), "");
  RunAccount account;
  for (int i = 0; i < 8; ++i) {
    TeamAccount team;
    team.team = "t" + std::to_string(i);
    // Eight teams with 2 notes each make the 16 of the first line, which names t0 to t5 and leaves
    // 2 more.
    team.notes_not_carried = 2;
    // A single player in a single team, so that the wording for one is tested too.
    team.players_skipped = i == 3 ? 1 : 0;
    // Set for every team, but it only words the reason in the line on skipped players. The seven
    // teams that skipped nobody are not named there.
    team.blank_cell = true;
    team.wrong_values = i == 5;
    account.add(team);
  }
  EXPECT_EQ(account_lines(account),
            "16 notes were not carried over in t0, t1, t2, t3, t4, t5 and 2 "
            "more (the reports before this run are in previous-reports): "
            "league-valuation --undo puts them back\n"
            "1 player was not valued, his line skipped, in t3 (a cell is "
            "probably blank): league-check shows the lines\n"
            "The values of 1 team are probably wrong: t5; league-check says "
            "why\n");
}

}  // namespace
}  // namespace league
