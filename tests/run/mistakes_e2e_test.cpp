// The ways league officials damage their own files in Notepad and Excel,
// each as a small league with notes in every report: the checker names
// the cause in one line, with the severity of what it costs; the run stops
// where reading the file would lose notes or values, and otherwise every
// report is the one the undamaged league gets, or differs from it exactly
// where the checker says (wrong values, the notes it counts at risk).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "messages/messages.h"
#include "support/fixtures.h"
#include "support/league_dir.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#ifndef LEAGUE_VERSION
#error "LEAGUE_VERSION must be the tools' version"
#endif

namespace league::testing {
namespace {

namespace fs = std::filesystem;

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

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from,
                     const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The player lines of a roster, from the third line on, changed by `change`.
std::string with_player_lines(const std::string& roster,
                              std::string (*change)(const std::string&)) {
  const std::size_t players = roster.find("\r\n", roster.find("\r\n") + 2) + 2;
  std::string out = roster.substr(0, players);
  std::istringstream lines(roster.substr(players));
  for (std::string line; std::getline(lines, line);) {
    out += change(line.substr(0, line.size() - 1)) + "\r\n";
  }
  return out;
}

// How many errors, warnings and notes at risk a checker's summary counts:
// "2 errors (1 stops the run, 1 gives wrong values), 1 warning, 3 notes
// at risk in 5 teams".
struct Summary {
  std::size_t stops = 0;
  std::size_t wrong_values = 0;
  std::size_t warnings = 0;
  std::size_t at_risk = 0;
};

Summary summary_of(const std::string& console) {
  const std::size_t line_start = console.rfind(" error");
  const std::size_t start = console.rfind(kLineEnd, line_start);
  const std::string line =
      console.substr(start == std::string::npos ? 0 : start + kLineEnd.size());
  Summary summary;
  summary.stops = errors_that_stop_the_run(console);
  const auto number_before = [&line](const std::string& words) {
    const std::size_t at = line.find(words);
    if (at == std::string::npos) return std::size_t{0};
    std::size_t begin = at;
    while (begin > 0 &&
           std::isdigit(static_cast<unsigned char>(line[begin - 1])) != 0) {
      --begin;
    }
    return static_cast<std::size_t>(std::stoul(line.substr(begin, at - begin)));
  };
  summary.wrong_values =
      number_before(" give wrong") + number_before(" gives wrong");
  summary.warnings = number_before(" warning");
  summary.at_risk =
      number_before(" note at risk") + number_before(" notes at risk");
  return summary;
}

// The notes of the previous reports (player and note), and how many of them
// the new reports no longer carry for the same player.
struct PlayerNote {
  std::string report;
  std::string player;
  std::string note;
};

std::vector<PlayerNote> notes_in(const FileMap& files) {
  std::vector<PlayerNote> notes;
  for (const auto& [name, bytes] : files) {
    if (!name.starts_with("INFO_")) continue;
    std::istringstream lines(bytes);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::vector<std::string> cells;
      for (std::string word; words >> word;) cells.push_back(word);
      // As the official reads the line: the name, however many words it
      // has, before the age and the position; the note after the value.
      const auto is_position = [](const std::string& word) {
        return word == "GK" || word == "DF" || word == "MF" || word == "FW";
      };
      std::size_t age = 1;
      while (age + 1 < cells.size() &&
             !(std::isdigit(static_cast<unsigned char>(cells[age][0])) != 0 &&
               is_position(cells[age + 1]))) {
        ++age;
      }
      // The note follows the status and the value, wherever a blank in a
      // cell before them put them.
      const auto is_status = [](const std::string& word) {
        return word == "OK" || word == "INJ" || word == "SUS";
      };
      std::size_t note = age + 9;
      while (note < cells.size() && !is_status(cells[note - 2])) ++note;
      if (note >= cells.size() || cells[note] == "N/A") continue;
      std::string player = cells[0];
      for (std::size_t i = 1; i < age; ++i) player += " " + cells[i];
      notes.push_back({name, player, cells[note]});
    }
  }
  return notes;
}

std::size_t notes_lost(const std::vector<PlayerNote>& notes,
                       const FileMap& after) {
  std::size_t lost = 0;
  for (const PlayerNote& note : notes) {
    const auto report = after.find(note.report);
    bool kept = false;
    if (report != after.end()) {
      std::istringstream lines(report->second);
      for (std::string line; std::getline(lines, line);) {
        kept = kept || (line.starts_with(note.player + " ") &&
                        line.find(" " + note.note) != std::string::npos);
      }
    }
    lost += kept ? 0 : 1;
  }
  return lost;
}

// Each player line of a report without its Information column, by the
// player's name: the values the run wrote.
std::map<std::string, std::string> values_of(const std::string& report) {
  std::map<std::string, std::string> values;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    values[line.substr(0, line.find(' '))] =
        line.substr(0, std::min<std::size_t>(line.size(), 58));
  }
  return values;
}

// Whether a player of both reports has other values in one than in the
// other.
bool values_differ(const std::string& report, const std::string& clean) {
  const std::map<std::string, std::string> now = values_of(report);
  const std::map<std::string, std::string> meant = values_of(clean);
  return std::any_of(now.begin(), now.end(), [&meant](const auto& line) {
    const auto other = meant.find(line.first);
    return other != meant.end() && other->second != line.second;
  });
}

// What one damaged league's checker and run must show, against the same
// league undamaged: a stop keeps every report but those of the teams
// before the stop, which are what the undamaged run writes; a run that
// completes loses exactly the notes the checker counts, and writes other
// values than the undamaged run only where the checker reports an error.
void expect_what_the_checker_says(const FileMap& before, const FileMap& clean,
                                  const ToolRun& check, const ToolRun& run,
                                  const FileMap& after) {
  const Summary summary = summary_of(check.console);
  std::string message =
      run.console.substr(0, run.console.size() - console_after("").size());
  // The run tells the notes it did not carry over on a line before its
  // last, and they are those the checker counts at risk.
  const std::size_t last_line = message.rfind(kLineEnd);
  if (last_line != std::string::npos) {
    message.erase(0, last_line + kLineEnd.size());
  }
  EXPECT_EQ(run.console.find(" not carried over") != std::string::npos,
            summary.at_risk > 0 && message == "Complete")
      << run.console;
  // The teams whose values are probably wrong are those of the checker's
  // errors that give wrong values in their own files.
  if (summary.wrong_values == 0 || message != "Complete") {
    EXPECT_EQ(run.console.find(" probably wrong"), std::string::npos)
        << run.console;
  }
  EXPECT_EQ(after.size(), before.size());
  if (message != "Complete") {
    for (const auto& [name, bytes] : before) {
      const auto now = after.find(name);
      ASSERT_NE(now, after.end()) << name;
      if (now->second != bytes) {
        EXPECT_EQ(now->second, clean.at(name)) << name;
      }
    }
    EXPECT_EQ(notes_lost(notes_in(before), after), 0u);
    return;
  }
  EXPECT_EQ(notes_lost(notes_in(before), after), summary.at_risk)
      << check.console;
  bool differ = false;
  for (const auto& [name, bytes] : after) {
    if (name.starts_with("INFO_")) {
      differ = differ || values_differ(bytes, clean.at(name));
    }
  }
  if (summary.wrong_values == 0) {
    EXPECT_FALSE(differ) << check.console;
  }
  if (summary.wrong_values == 0 && summary.warnings == 0) {
    // Nothing but notes: every report byte for byte.
    for (const auto& [name, bytes] : after) {
      if (name.starts_with("INFO_")) {
        EXPECT_EQ(bytes, clean.at(name)) << name;
      }
    }
  }
  if (summary.wrong_values > 0 && summary.at_risk == 0) {
    EXPECT_TRUE(differ) << check.console;
  }
}

struct Mistake {
  const char* what;
  void (*damage)(League&);
  std::string finding;  // the checker's first line for it, as printed
  std::string summary;  // the checker's last line
  std::string message;  // how the run ends
  // What the run prints before it, a line a kind of its account, where it
  // completes with something to tell.
  std::string told = {};
};

// The run's account lines for the teams tigers.
const std::string kNoteLost =
    std::string(
        "1 note was not carried over in tigers (the reports before this run "
        "are "
        "in previous-reports): league-valuation --undo puts them back") +
    kLineEnd;
const std::string kTwoNotesLost =
    std::string(
        "2 notes were not carried over in tigers (the reports before "
        "this run are in previous-reports): league-valuation --undo "
        "puts them back") +
    kLineEnd;
const std::string kBlankCellSkipped =
    std::string(
        "1 player was not valued, his line skipped, in tigers (a cell "
        "is probably blank): league-check shows the lines") +
    kLineEnd;
const std::string kWrongValues = std::string(
                                     "The values of 1 team are probably wrong: "
                                     "tigers; league-check says why") +
                                 kLineEnd;

const std::string kUnicode =
    " is saved as Unicode (UTF-16): open it in Notepad, choose Save As and "
    "save it with the Encoding ANSI or UTF-8";
const std::string kCsv =
    " between the columns: save it as Text (Tab delimited) or Formatted Text "
    "(Space delimited), or type it again with blanks between the columns";
const std::string kMac =
    " is saved with old Mac line ends (CR alone): save it again with Windows "
    "line ends (CR LF); guide.txt says how";
const std::string kWordsAfterSus =
    "the player lines have 20 words but the header names only 19 columns: "
    "the words after the last named column, Sus, are ignored; name their "
    "columns in the header, or remove them";
const std::string kOneStop = "1 error (1 stops the run), 0 warnings in 2 teams";
const std::string kClean = "0 errors, 0 warnings in 2 teams";

const Mistake kMistakes[] = {
    {"a report saved as Unicode",
     [](League& l) { l.info_tigers = saved_as_unicode(l.info_tigers); },
     "INFO_tigers: error: File INFO_tigers" + kUnicode, kOneStop,
     "ERROR!! File INFO_tigers" + kUnicode},
    {"a report saved as Unicode big endian",
     [](League& l) { l.info_tigers = saved_as_unicode(l.info_tigers, true); },
     "INFO_tigers: error: File INFO_tigers" + kUnicode, kOneStop,
     "ERROR!! File INFO_tigers" + kUnicode},
    {"a roster saved as Unicode",
     [](League& l) { l.tigers = saved_as_unicode(l.tigers); },
     "tigers: error: File tigers" + kUnicode, kOneStop,
     "ERROR!! File tigers" + kUnicode},
    {"the team list saved as Unicode",
     [](League& l) { l.teams = saved_as_unicode(l.teams); },
     "teams.dir: error: File teams.dir" + kUnicode,
     "1 error (1 stops the run), 0 warnings in 0 teams",
     "ERROR!! File teams.dir" + kUnicode},
    {"the settings saved as Unicode big endian",
     [](League& l) { l.settings = saved_as_unicode(l.settings, true); },
     "value_settings.dat: error: File value_settings.dat" + kUnicode, kOneStop,
     "ERROR!! File value_settings.dat" + kUnicode},
    {"a roster holding a NUL byte",
     [](League& l) { l.tigers.insert(10, 1, '\0'); },
     "tigers: error: File tigers" + kUnicode, kOneStop,
     "ERROR!! File tigers" + kUnicode},
    {"a roster saved as CSV",
     [](League& l) { l.tigers = saved_as_csv(l.tigers, ',', false); },
     "tigers:1: error: File tigers is saved as CSV, with commas" + kCsv,
     kOneStop, "ERROR!! File tigers is saved as CSV, with commas" + kCsv},
    {"a roster saved as CSV with semicolons and quotes",
     [](League& l) { l.tigers = saved_as_csv(l.tigers, ';', true); },
     "tigers:1: error: File tigers is saved as CSV, with semicolons" + kCsv,
     kOneStop, "ERROR!! File tigers is saved as CSV, with semicolons" + kCsv},
    {"a report saved as CSV",
     [](League& l) { l.info_tigers = saved_as_csv(l.info_tigers, ',', true); },
     "INFO_tigers:1: error: File INFO_tigers is saved as CSV, with commas" +
         kCsv,
     kOneStop, "ERROR!! File INFO_tigers is saved as CSV, with commas" + kCsv},
    {"a report saved as CSV with semicolons and a byte-order mark",
     [](League& l) {
       l.info_tigers = "\xEF\xBB\xBF" + saved_as_csv(l.info_tigers, ';', false);
     },
     "INFO_tigers:1: error: File INFO_tigers is saved as CSV, with "
     "semicolons" +
         kCsv,
     kOneStop,
     "ERROR!! File INFO_tigers is saved as CSV, with semicolons" + kCsv},
    // Its header, of eleven words, is taken for a player's line that the
    // reader skips, as the checker warns.
    {"a report header typed over by hand",
     [](League& l) { l.info_tigers.replace(0, 4, "Player, notes; see"); }, "",
     kClean, "Complete"},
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
     "", kClean, "Complete"},
    // The mistakes of the issue "Nothing wrong without a word", as tried.
    {"the roster header lacks Nat, the lines unchanged",
     [](League& l) { l.tigers = replaced(l.tigers, " Nat ", " "); },
     "tigers:1: error: the header names 18 columns but the player lines have "
     "19 words: a column name, probably Nat, is missing before St, whose "
     "cells hold words (eng): the run reads each word as the column named at "
     "its place, so every player is valued wrong; add the missing name to "
     "the header",
     "1 error (1 gives wrong values), 0 warnings in 2 teams", "Complete",
     kWrongValues},
    {"every player line one word longer than the header",
     [](League& l) {
       l.tigers = with_player_lines(l.tigers, [](const std::string& line) {
         return replaced(line, " eng ", " eng R ");
       });
     },
     "tigers:1: error: the header names 19 columns but the player lines have "
     "20 words: a column name is probably missing before St, whose cells "
     "hold words (R): the run reads each word as the column named at its "
     "place, so every player is valued wrong; add the missing name to the "
     "header",
     "1 error (1 gives wrong values), 0 warnings in 2 teams", "Complete",
     kWrongValues},
    {"a column deleted from every player line",
     [](League& l) {
       l.tigers = with_player_lines(l.tigers, [](const std::string& line) {
         return replaced(line, "  10  30", "  30");
       });
     },
     "tigers:3: error: the player lines have 18 words where the header names "
     "19 columns: a column is probably missing from them, and a player line "
     "needs at least 19 words: the run skips every one of them, so those "
     "players get no report line; put the column back in every line",
     "1 error (1 gives wrong values), 3 warnings, 2 notes at risk in 2 teams",
     "Complete", kTwoNotesLost + kWrongValues},
    {"a skill factor of 0.25",
     [](League& l) {
       l.settings =
           replaced(l.settings, "Second_Skill   300", "Second_Skill   0.25");
     },
     "value_settings.dat:3: error: Number with a point or a comma in "
     "value_settings.dat, line 3: 0.25; write 250 (the keys are in "
     "thousandths: 0.3 is 300)",
     kOneStop,
     "ERROR!! Number with a point or a comma in value_settings.dat, line 3: "
     "0.25; write 250 (the keys are in thousandths: 0.3 is 300)"},
    {"an age key of 1.100",
     [](League& l) {
       l.settings =
           replaced(l.settings, "17             1100", "17             1.100");
     },
     "value_settings.dat:5: error: Number with a point or a comma in "
     "value_settings.dat, line 5: 1.100; write 1100 (the keys are in "
     "thousandths: 0.3 is 300)",
     kOneStop,
     "ERROR!! Number with a point or a comma in value_settings.dat, line 5: "
     "1.100; write 1100 (the keys are in thousandths: 0.3 is 300)"},
    {"a wage of 2,990",
     [](League& l) {
       l.settings =
           replaced(l.settings, "   10    250    400    500    300   2200",
                    "   10    250    400    500    300   2,200");
     },
     "value_settings.dat:36: error: Number with a point or a comma in "
     "value_settings.dat, line 36: 2,200; write 2200 (whole numbers only, "
     "without thousands separators)",
     kOneStop,
     "ERROR!! Number with a point or a comma in value_settings.dat, line 36: "
     "2,200; write 2200 (whole numbers only, without thousands separators)"},
    {"a skill factor written as a percentage",
     [](League& l) {
       l.settings =
           replaced(l.settings, "Third_Skill    150", "Third_Skill    15%");
     },
     "value_settings.dat:4: error: Number followed by other characters in "
     "value_settings.dat, line 4: 15%; write 150 (the keys are in "
     "thousandths: 15% is 150)",
     kOneStop,
     "ERROR!! Number followed by other characters in value_settings.dat, "
     "line 4: 15%; write 150 (the keys are in thousandths: 15% is 150)"},
    {"a value written with a k",
     [](League& l) {
       l.settings =
           replaced(l.settings, "   10    250    400    500    300   2200",
                    "   10    250k   400    500    300   2200");
     },
     "value_settings.dat:36: error: Number followed by other characters in "
     "value_settings.dat, line 36: 250k; write 250 (the values are in "
     "thousands: 300k is 300)",
     kOneStop,
     "ERROR!! Number followed by other characters in value_settings.dat, "
     "line 36: 250k; write 250 (the values are in thousands: 300k is 300)"},
    {"a value row saved by a spreadsheet as CSV",
     [](League& l) {
       l.settings =
           replaced(l.settings, "   10    250    400    500    300   2200",
                    "10,250,400,500,300,2200");
     },
     "value_settings.dat:36: error: Commas between the numbers in "
     "value_settings.dat, line 36: 10,250,400,500,300,2200 (saved as CSV?); "
     "write blanks between them: 10 250 400 500 300 2200",
     kOneStop,
     "ERROR!! Commas between the numbers in value_settings.dat, line 36: "
     "10,250,400,500,300,2200 (saved as CSV?); write blanks between them: 10 "
     "250 400 500 300 2200"},
    {"a report with old Mac line ends",
     [](League& l) { l.info_tigers = replaced(l.info_tigers, "\r\n", "\r"); },
     "INFO_tigers: error: File INFO_tigers" + kMac, kOneStop,
     "ERROR!! File INFO_tigers" + kMac},
    {"a roster with old Mac line ends",
     [](League& l) { l.tigers = replaced(l.tigers, "\r\n", "\r"); },
     "tigers: error: File tigers" + kMac, kOneStop,
     "ERROR!! File tigers" + kMac},
    {"the settings with old Mac line ends",
     [](League& l) { l.settings = replaced(l.settings, "\r\n", "\r"); },
     "value_settings.dat: error: File value_settings.dat" + kMac, kOneStop,
     "ERROR!! File value_settings.dat" + kMac},
    {"the team list with old Mac line ends, which reads right",
     [](League& l) { l.teams = replaced(l.teams, "\r\n", "\r"); }, "", kClean,
     "Complete"},
    {"a player name with a blank in roster and report",
     [](League& l) {
       l.tigers = replaced(l.tigers, "Ty           ", "Ty Lee       ");
       l.info_tigers =
           replaced(l.info_tigers, "Ty              ", "Ty Lee          ");
     },
     "tigers:3: error: the name Ty Lee holds a blank: the run takes its "
     "first word as the name and reads each later cell one column to the "
     "right (Age 0, St 0, Tk 1, Ps 10, Sh 8): join the words with _",
     "2 errors (2 give wrong values), 1 warning, 1 note at risk in 2 teams",
     "Complete", kNoteLost + kWrongValues},
    {"a Ctrl-Z in the middle of a report",
     [](League& l) {
       l.info_tigers = replaced(l.info_tigers, "\r\nUma", "\r\n\x1aUma");
     },
     "INFO_tigers:4: error: a byte of value 26 (Ctrl+Z) ends the file here: "
     "the line after it is not read, and 1 note there is lost: remove the "
     "Ctrl+Z character",
     "1 error (1 gives wrong values), 1 warning, 1 note at risk in 2 teams",
     "Complete", kNoteLost + kWrongValues},
    {"a roster saved with a byte-order mark",
     [](League& l) { l.tigers = "\xEF\xBB\xBF" + l.tigers; },
     "tigers:1: note: the file starts with a UTF-8 byte-order mark, which is "
     "skipped",
     kClean, "Complete"},
    {"a player renamed in the roster",
     [](League& l) {
       l.tigers = replaced(l.tigers, "Uma          ", "Uma_Berg     ");
     },
     "INFO_tigers:4: warning: the player Uma is not in the roster tigers any "
     "more (renamed or gone): the note fast is dropped",
     "0 errors, 2 warnings, 1 note at risk in 2 teams", "Complete", kNoteLost},
    // The checker right where it was wrong: a number more at the end of
    // every line, aligned or not, moves nothing the run reads.
    {"a number typed at the end of every player line",
     [](League& l) {
       l.tigers = with_player_lines(
           l.tigers, [](const std::string& line) { return line + "   7"; });
     },
     "tigers:1: note: " + kWordsAfterSus, kClean, "Complete"},
    {"a number typed at the end of every player line, one blank apart",
     [](League& l) {
       l.tigers = with_player_lines(l.tigers, [](const std::string& line) {
         std::istringstream words(line);
         std::string joined;
         for (std::string word; words >> word;) joined += word + " ";
         return joined + "7";
       });
     },
     "tigers:1: note: " + kWordsAfterSus, kClean, "Complete"},
    {"a number typed after a tab at the end of every player line",
     [](League& l) {
       l.tigers = with_player_lines(
           l.tigers, [](const std::string& line) { return line + "\t7"; });
     },
     "tigers:1: note: " + kWordsAfterSus, kClean, "Complete"},
    // Ag deleted with the blanks before it: every later name moves over
    // the word before its own, so only the usual columns show which name
    // is lost, and nothing shows where. Inj reads DP, and Ty is shown
    // injured.
    {"the roster header lacks Ag, whose later names moved over",
     [](League& l) {
       l.tigers = replaced(l.tigers, " Sh  Ag Abl", " Sh Abl");
       l.tigers =
           replaced(l.tigers, "   0   0   0   0   0   0   0   0   0   0\r\nUma",
                    "   0   0   0   0   0   0   0   2   0   0\r\nUma");
     },
     "tigers:1: error: the header names 18 columns but the player lines have "
     "19 words: a column name, probably Ag, is missing: the run reads each "
     "column after it from the cells before its own, Inj and Sus among them, "
     "so players may be shown injured or suspended wrongly; add the missing "
     "name to the header",
     "1 error (1 gives wrong values), 0 warnings in 2 teams", "Complete",
     kWrongValues},
    {"the roster header lacks Ag, its blanks kept",
     [](League& l) {
       l.tigers = replaced(l.tigers, " Sh  Ag Abl", " Sh     Abl");
       l.tigers =
           replaced(l.tigers, "   0   0   0   0   0   0   0   0   0   0\r\nUma",
                    "   0   0   0   0   0   0   0   2   0   0\r\nUma");
     },
     "tigers:1: error: the header names 18 columns but the player lines have "
     "19 words: a column name, probably Ag, is missing before Abl: the run "
     "reads each column after it from the cells before its own, Inj and Sus "
     "among them, so players may be shown injured or suspended wrongly; add "
     "the missing name to the header",
     "1 error (1 gives wrong values), 0 warnings in 2 teams", "Complete",
     kWrongValues},
    {"a blank cell in a roster laid out with the guide's 19 columns",
     [](League& l) {
       l.tigers =
           replaced(l.tigers, "Uma           30 eng   1  10   8   6  10  30",
                    "Uma           30 eng   1  10   8   6  10    ");
     },
     "tigers:4: warning: not a player line: it has 18 words where a player "
     "line needs at least 19, and is skipped; the cell under Abl is probably "
     "blank: type 0 in it",
     "0 errors, 3 warnings, 1 note at risk in 2 teams", "Complete",
     kNoteLost + kBlankCellSkipped},
    // Without a note to lose, the skipped player is still told.
    {"a blank cell in the line of a player without a note",
     [](League& l) {
       l.tigers =
           replaced(l.tigers, "Uma           30 eng   1  10   8   6  10  30",
                    "Uma           30 eng   1  10   8   6  10    ");
       l.info_tigers = replaced(l.info_tigers, "fast", "N/A");
     },
     "tigers:4: warning: not a player line: it has 18 words where a player "
     "line needs at least 19, and is skipped; the cell under Abl is probably "
     "blank: type 0 in it",
     "0 errors, 1 warning in 2 teams", "Complete", kBlankCellSkipped},
    {"a roster line one cell short, its words one blank apart",
     [](League& l) {
       l.tigers = with_player_lines(l.tigers, [](const std::string& line) {
         if (!line.starts_with("Uma")) return line;
         std::istringstream words(line);
         std::string joined;
         int column = 0;
         for (std::string word; words >> word; ++column) {
           if (column != 8) joined += (joined.empty() ? "" : " ") + word;
         }
         return joined;
       });
     },
     "tigers:4: warning: not a player line: it has 18 words where a player "
     "line needs at least 19, and is skipped; a cell is probably blank: type "
     "0 in every empty cell",
     "0 errors, 3 warnings, 1 note at risk in 2 teams", "Complete",
     kNoteLost + kBlankCellSkipped},
    // A player line made long by blanks: its first piece names the player
    // and holds none of his cells.
    {"a roster line longer than 253 characters",
     [](League& l) {
       l.tigers =
           replaced(l.tigers, "Uma          ", "Uma" + std::string(260, ' '));
     },
     "tigers:4: warning: the line of the player Uma is longer than 253 "
     "characters and is read in pieces, none of them a player line: Uma is "
     "skipped and gets no report line; remove the blanks that make the line "
     "long",
     "0 errors, 3 warnings, 1 note at risk in 2 teams", "Complete",
     kNoteLost +
         "1 player was not valued, his line skipped, in tigers: league-check "
         "shows the lines" +
         kLineEnd},
    // One cause, one finding: what follows from it is folded into it.
    {"the roster header in capitals",
     [](League& l) {
       const std::size_t end = l.tigers.find("\r\n");
       for (std::size_t i = 0; i < end; ++i) {
         l.tigers[i] = static_cast<char>(
             std::toupper(static_cast<unsigned char>(l.tigers[i])));
       }
     },
     "tigers:1: error: Failed to find the values settings for main skill- 0: "
     "the header writes column names in other capitals than the tool knows "
     "them (NAME for Name, AGE for Age, NAT for Nat and 15 more), so the run "
     "takes those columns as missing: every player has a blank name and 0 in "
     "the others; write the names in the capitals of the guide's section 4 "
     "(this is the cause of 30 more findings of the roster and its report, "
     "not listed)",
     "1 error (1 stops the run), 0 warnings, 2 notes at risk in 2 teams",
     "ERROR!! Failed to find the values settings for main skill- 0"},
    {"a Ctrl-Z in the middle of the settings' value table",
     [](League& l) {
       l.settings = replaced(l.settings, "\r\n   10 ", "\r\n\x1a   10 ");
     },
     "value_settings.dat:36: error: Failed to find the values settings for "
     "main skill- 16: a byte of value 26 (Ctrl+Z) ends value_settings.dat "
     "here, so the rows after it, for main skill 10 to 30, are not read, and "
     "every player who needs one of them stops the run: remove the Ctrl+Z "
     "character",
     kOneStop, "ERROR!! Failed to find the values settings for main skill- 16"},
    {"a Ctrl-Z among the settings' keys",
     [](League& l) {
       l.settings = replaced(l.settings, "\r\n34 ",
                             "\r\n\x1a"
                             "34 ");
     },
     "value_settings.dat:19: error: Failed to find the values settings for "
     "main skill- 16: a byte of value 26 (Ctrl+Z) ends value_settings.dat "
     "here, so the keys 34, 35, 36, 37, 38 and the rows after it, for main "
     "skill 1 to 30, are not read, and every player who needs one of them "
     "stops the run: remove the Ctrl+Z character",
     kOneStop, "ERROR!! Failed to find the values settings for main skill- 16"},
    {"a Ctrl-Z before rows of the settings that no player needs",
     [](League& l) {
       l.settings = replaced(l.settings, "\r\n   20 ", "\r\n\x1a   20 ");
     },
     "value_settings.dat:46: warning: a byte of value 26 (Ctrl+Z) ends the "
     "file here: the 11 lines after it are not read: remove the Ctrl+Z "
     "character",
     "0 errors, 1 warning in 2 teams", "Complete"},
};

// The reports that the undamaged league gets.
FileMap clean_run() {
  LeagueDir league;
  League().write_to(league);
  league.run();
  return league.files();
}

TEST(MistakesTest, EachIsNamedOnceWithWhatItCosts) {
  const FileMap clean = clean_run();
  for (const Mistake& mistake : kMistakes) {
    SCOPED_TRACE(mistake.what);
    League files;
    mistake.damage(files);
    LeagueDir league;
    files.write_to(league);
    const FileMap before = league.files();

    const ToolRun check = league.check();
    if (mistake.finding.empty()) {
      EXPECT_EQ(check.console.find(": error: "), std::string::npos)
          << check.console;
      EXPECT_EQ(check.console.find(": warning: "), std::string::npos)
          << check.console;
    } else {
      // The cause first, and nothing more about it.
      EXPECT_EQ(check.console.substr(0, check.console.find(kLineEnd)),
                mistake.finding);
    }
    EXPECT_NE(check.console.find(console_after(mistake.summary)),
              std::string::npos)
        << check.console;
    EXPECT_EQ(check.exit_status,
              mistake.summary.starts_with("0 errors") ? 0 : 1);

    const ToolRun run = league.run();  // also requires the two to agree
    const Summary summary = summary_of(check.console);
    if (mistake.message != "Complete" || mistake.summary == kClean) {
      EXPECT_EQ(run.console, console_after(mistake.message));
    } else {
      // The run's account, a line a kind, before Complete.
      EXPECT_EQ(run.console, console_after(mistake.told + "Complete"));
      EXPECT_EQ(mistake.told.starts_with(
                    notes_not_carried(summary.at_risk, "tigers") + kLineEnd),
                summary.at_risk > 0);
      EXPECT_EQ(mistake.told.find(kWrongValues) != std::string::npos,
                summary.wrong_values > 0);
    }
    expect_what_the_checker_says(before, clean, check, run, league.files());
  }
}

// A league of a few teams, every player with a note, invented from a seed.
struct GeneratedLeague {
  std::vector<std::string> teams;
  FileMap files;

  explicit GeneratedLeague(unsigned seed) {
    std::mt19937 random(seed);
    const auto between = [&random](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    files["value_settings.dat"] = settings_file();
    std::string team_list;
    const int team_count = between(3, 6);
    for (int t = 0; t < team_count; ++t) {
      const std::string team = "team" + std::to_string(t);
      teams.push_back(team);
      team_list += team + "\r\n";
      std::vector<PlayerSpec> players;
      std::string report = kReportHeader;
      const int player_count = between(3, 12);
      for (int p = 0; p < player_count; ++p) {
        PlayerSpec player;
        player.name = "P" + std::to_string(t) + "_" + std::to_string(p);
        player.age = between(16, 38);
        player.st = between(1, 20);
        player.tk = between(1, 20);
        player.ps = between(1, 20);
        player.sh = between(1, 20);
        player.inj = between(0, 5) == 0 ? 2 : 0;
        players.push_back(player);
        char line[128];
        std::snprintf(line, sizeof line,
                      "%-16s%3d  DF%3d%3d%3d%3d $1,000   OK   100K    "
                      "note_%d_%d\r\n",
                      player.name.c_str(), player.age, player.st, player.tk,
                      player.ps, player.sh, t, p);
        report += line;
      }
      files[team] = roster_file(players);
      files["INFO_" + team] = report;
    }
    files["teams.dir"] = team_list;
  }

  void write_to(const LeagueDir& dir) const {
    for (const auto& [name, bytes] : files) dir.write(name, bytes);
  }
};

// Plants one mistake in the files of team `team`.
struct Planting {
  const char* what;
  void (*plant)(FileMap&, const std::string& team, std::mt19937& random);
};

std::string& roster_of(FileMap& files, const std::string& team) {
  return files.at(team);
}
std::string& report_of(FileMap& files, const std::string& team) {
  return files.at("INFO_" + team);
}

// The start of the line `n` (from 0) of the player lines of `text`, whose
// first two lines are its header and rule.
std::size_t player_line(const std::string& text, std::size_t n) {
  std::size_t at = text.find("\r\n", text.find("\r\n") + 2) + 2;
  for (std::size_t i = 0; i < n && at < text.size(); ++i) {
    at = text.find("\r\n", at) + 2;
  }
  return at;
}

const Planting kPlantings[] = {
    {"a header without Nat",
     [](FileMap& f, const std::string& t, std::mt19937&) {
       roster_of(f, t) = replaced(roster_of(f, t), " Nat ", " ");
     }},
    {"a word more on every player line",
     [](FileMap& f, const std::string& t, std::mt19937&) {
       roster_of(f, t) =
           with_player_lines(roster_of(f, t), [](const std::string& line) {
             return replaced(line, " eng ", " eng R ");
           });
     }},
    {"a column deleted from every player line",
     [](FileMap& f, const std::string& t, std::mt19937&) {
       roster_of(f, t) =
           with_player_lines(roster_of(f, t), [](const std::string& line) {
             return replaced(line, "  10  30", "  30");
           });
     }},
    {"a key with a decimal point",
     [](FileMap& f, const std::string&, std::mt19937&) {
       f.at("value_settings.dat") =
           replaced(f.at("value_settings.dat"), "Third_Skill    150",
                    "Third_Skill    0.15");
     }},
    {"a key written as a percentage",
     [](FileMap& f, const std::string&, std::mt19937&) {
       f.at("value_settings.dat") =
           replaced(f.at("value_settings.dat"), "Third_Skill    150",
                    "Third_Skill    15%");
     }},
    {"a value row with a thousands separator",
     [](FileMap& f, const std::string&, std::mt19937& random) {
       std::string& settings = f.at("value_settings.dat");
       // The wage of a row for a main skill of 7 or more, four digits or
       // more: "1,180".
       const int row = std::uniform_int_distribution<int>(6, 20)(random);
       std::size_t line = settings.find("----\r\n") + 6;
       for (int i = 0; i < row; ++i) line = settings.find("\r\n", line) + 2;
       settings.insert(settings.find("\r\n", line) - 3, ",");
     }},
    {"a report with old Mac line ends",
     [](FileMap& f, const std::string& t, std::mt19937&) {
       report_of(f, t) = replaced(report_of(f, t), "\r\n", "\r");
     }},
    {"a roster with old Mac line ends",
     [](FileMap& f, const std::string& t, std::mt19937&) {
       roster_of(f, t) = replaced(roster_of(f, t), "\r\n", "\r");
     }},
    {"a name with a blank in roster and report",
     [](FileMap& f, const std::string& t, std::mt19937&) {
       const std::string name = "P" + t.substr(4) + "_0";
       const std::string split = "P" + t.substr(4) + " Zed";
       roster_of(f, t) = replaced(roster_of(f, t), name + " ", split + " ");
       report_of(f, t) = replaced(report_of(f, t), name + " ", split + " ");
     }},
    {"a Ctrl-Z in the middle of a report",
     [](FileMap& f, const std::string& t, std::mt19937& random) {
       std::string& report = report_of(f, t);
       const std::size_t n =
           std::uniform_int_distribution<std::size_t>(1, 2)(random);
       report.insert(player_line(report, n), 1, '\x1a');
     }},
    {"a blank inside a report's wage",
     [](FileMap& f, const std::string& t, std::mt19937&) {
       std::string& report = report_of(f, t);
       report.replace(report.find("$1,000"), 6, "$ 1,000");
     }},
    {"a player renamed in the roster",
     [](FileMap& f, const std::string& t, std::mt19937&) {
       const std::string name = "P" + t.substr(4) + "_1";
       roster_of(f, t) = replaced(roster_of(f, t), name + " ", name + "x");
     }},
    {"a byte-order mark",
     [](FileMap& f, const std::string& t, std::mt19937&) {
       roster_of(f, t) = "\xEF\xBB\xBF" + roster_of(f, t);
     }},
    {"a number at the end of every player line",
     [](FileMap& f, const std::string& t, std::mt19937&) {
       roster_of(f, t) = with_player_lines(
           roster_of(f, t),
           [](const std::string& line) { return line + " 5"; });
     }},
    {"a header in capitals",
     [](FileMap& f, const std::string& t, std::mt19937&) {
       std::string& roster = roster_of(f, t);
       for (std::size_t i = 0; i < roster.find("\r\n"); ++i) {
         roster[i] = static_cast<char>(
             std::toupper(static_cast<unsigned char>(roster[i])));
       }
     }},
    {"a Ctrl-Z in the settings' value table",
     [](FileMap& f, const std::string&, std::mt19937& random) {
       std::string& settings = f.at("value_settings.dat");
       const int row = std::uniform_int_distribution<int>(1, 29)(random);
       std::size_t line = settings.find("----\r\n") + 6;
       for (int i = 0; i < row; ++i) line = settings.find("\r\n", line) + 2;
       settings.insert(line, 1, '\x1a');
     }},
};

// The same mistakes in leagues of other shapes: wherever the checker says
// that nothing stops the run, it completes; wherever it says that nothing
// gives wrong values, every value is the undamaged league's and exactly
// the notes it counts at risk are lost.
TEST(MistakesTest, TheCheckersSeveritiesAgreeWithWhatTheRunDoes) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    const GeneratedLeague generated(seed);
    LeagueDir clean_league;
    generated.write_to(clean_league);
    EXPECT_EQ(clean_league.check().exit_status, 0);
    clean_league.run();
    const FileMap clean = clean_league.files();
    std::mt19937 random(seed);
    for (const Planting& planting : kPlantings) {
      SCOPED_TRACE(std::string(planting.what) + ", seed " +
                   std::to_string(seed));
      GeneratedLeague damaged = generated;
      const std::string& team =
          damaged.teams[std::uniform_int_distribution<std::size_t>(
              0, damaged.teams.size() - 1)(random)];
      planting.plant(damaged.files, team, random);
      LeagueDir league;
      damaged.write_to(league);
      const FileMap before = league.files();
      const ToolRun check = league.check();
      EXPECT_NE(check.console.find(console_after("")), std::string::npos);
      const ToolRun run = league.run();  // also requires the two to agree
      expect_what_the_checker_says(before, clean, check, run, league.files());
    }
  }
}

// A league whose previous reports carry notes, with the notes as their
// officials typed them (player and text, in the report's order), which
// random note-losing mistakes change where they change what is typed.
struct NotedLeague {
  struct TypedNote {
    std::string player;
    std::string text;
  };
  std::vector<std::string> teams;
  FileMap files;
  std::map<std::string, std::vector<TypedNote>> typed;  // by report

  explicit NotedLeague(std::mt19937& random) {
    const auto between = [&random](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    files["value_settings.dat"] = settings_file();
    std::string team_list;
    const int team_count = between(2, 4);
    for (int t = 0; t < team_count; ++t) {
      const std::string team = "team" + std::to_string(t);
      teams.push_back(team);
      team_list += team + "\r\n";
      std::vector<PlayerSpec> players;
      std::string report = kReportHeader;
      for (int p = 0, count = between(3, 8); p < count; ++p) {
        PlayerSpec player;
        player.name = "P" + std::to_string(t) + "_" + std::to_string(p);
        player.age = between(16, 38);
        players.push_back(player);
        const bool noted = between(0, 4) > 0;
        const std::string note =
            noted ? "n" + std::to_string(t) + "_" + std::to_string(p) : "N/A";
        char line[128];
        std::snprintf(line, sizeof line,
                      "%-16s%3d  DF  1 10  8  6 $1,000   OK   100K    %s\r\n",
                      player.name.c_str(), player.age, note.c_str());
        report += line;
        if (noted) typed["INFO_" + team].push_back({player.name, note});
      }
      files[team] = roster_file(players);
      files["INFO_" + team] = report;
    }
    files["teams.dir"] = team_list;
  }
};

// The start of each line of `text` after its header and rule.
std::vector<std::size_t> line_starts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t at = player_line(text, 0); at < text.size();
       at = text.find("\r\n", at) + 2) {
    starts.push_back(at);
    if (text.find("\r\n", at) == std::string::npos) break;
  }
  return starts;
}

// Plants one random note-losing mistake in a random report or roster.
void plant_note_mistake(NotedLeague& league, std::mt19937& random) {
  const auto below = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  const std::string team = league.teams[below(league.teams.size())];
  std::string& report = league.files.at("INFO_" + team);
  std::vector<NotedLeague::TypedNote>& typed = league.typed["INFO_" + team];
  const std::vector<std::size_t> starts = line_starts(report);
  if (starts.empty()) return;
  const std::size_t line = starts[below(starts.size())];
  const std::size_t line_end = report.find("\r\n", line);
  const std::string player = report.substr(line, report.find(' ', line) - line);
  const auto typed_of = [&typed, &player] {
    return std::find_if(typed.begin(), typed.end(), [&player](const auto& n) {
      return n.player == player;
    });
  };
  switch (below(9)) {
    case 0:  // a note of two words
      if (const auto note = typed_of(); note != typed.end()) {
        report.insert(line_end, " more");
        note->text += " more";
      }
      break;
    case 1: {  // a player renamed in the roster
      std::string& roster = league.files.at(team);
      const std::size_t at = roster.find(player + " ");
      if (at != std::string::npos) roster.insert(at + player.size(), "x");
      break;
    }
    case 2:  // a byte 26 anywhere after the header
      report.insert(line + below(report.size() - line), 1, '\x1a');
      break;
    case 3:  // a note pushed past the 254th character
      report.insert(report.rfind("100K", line_end) + 4,
                    std::string(200 + below(200), ' '));
      break;
    case 4:  // a line of junk
      report.insert(line, "a b c d e f g h i j\r\n");
      break;
    case 5:  // cells run together: a wage into its status, a value into
             // its note
      if (below(2) == 0) {
        report.replace(report.find("$1,000   OK", line), 11, "$1,000OK");
      } else {
        report.replace(report.find("100K    ", line), 8, "100K");
      }
      break;
    case 6: {  // 50 lines before the notes, so that they come after the 50th
      std::string lines;
      for (int i = 0; i < 50; ++i) {
        lines += "Old_" + std::to_string(i) +
                 "            24  DF  1 10  8  6 $1,000   OK   100K    N/A\r\n";
      }
      report.insert(player_line(report, 0), lines);
      break;
    }
    case 7:  // a blank in the name, in the report only
      if (const auto note = typed_of(); note != typed.end()) {
        report[line + player.find('_')] = ' ';
        note->player[player.find('_')] = ' ';
      }
      break;
    default:  // the line typed twice
      if (const auto note = typed_of(); note != typed.end()) {
        const NotedLeague::TypedNote copy = *note;
        report.insert(line_end + 2, report.substr(line, line_end + 2 - line));
        typed.push_back(copy);
      }
      break;
  }
}

// How many typed notes the new reports no longer hold for their player:
// old and new report compared player by player, the new one's note being
// its last word.
std::size_t typed_notes_lost(const NotedLeague& league, const FileMap& after) {
  std::size_t lost = 0;
  for (const auto& [report, notes] : league.typed) {
    std::map<std::string, std::string> new_notes;
    std::istringstream lines(after.at(report));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string name;
      std::string word;
      words >> name;
      std::string last;
      while (words >> word) last = word;
      new_notes[name] = last;
    }
    for (const NotedLeague::TypedNote& note : notes) {
      const auto held = new_notes.find(note.player);
      lost += held != new_notes.end() && held->second == note.text ? 0 : 1;
    }
  }
  return lost;
}

// The count on the run's line of notes not carried over, 0 without one.
std::size_t notes_the_run_tells(const std::string& console) {
  const std::size_t at = console.find(" not carried over");
  if (at == std::string::npos) return 0;
  const std::size_t start = console.rfind('\n', at);
  return std::stoul(console.substr(start == std::string::npos ? 0 : start + 1));
}

// Over generated leagues with random note-losing mistakes, the run's count
// of notes not carried over and the checker's notes at risk are both the
// notes really lost.
TEST(MistakesTest, TheNotesCountIsTheNotesReallyLost) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    NotedLeague noted(random);
    const int mistakes = std::uniform_int_distribution<int>(1, 4)(random);
    for (int i = 0; i < mistakes; ++i) plant_note_mistake(noted, random);
    LeagueDir league;
    for (const auto& [name, bytes] : noted.files) league.write(name, bytes);
    const ToolRun check = league.check();
    const ToolRun run = league.run();
    ASSERT_NE(run.console.find("Complete"), std::string::npos) << run.console;
    const std::size_t lost = typed_notes_lost(noted, league.files());
    EXPECT_EQ(notes_the_run_tells(run.console), lost) << run.console;
    EXPECT_EQ(summary_of(check.console).at_risk, lost) << check.console;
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

#ifndef _WIN32
// A league folder in which no file can be made: the run cannot write the
// first report's temporary file, and the checker says so once, for all.
TEST(MistakesTest, AReadOnlyLeagueFolderIsOneErrorBeforeTheRun) {
  LeagueDir league;
  League().write_to(league);
  // Root may write anywhere: the tools then run as nobody.
  std::string as_nobody;
  if (geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null") != 0) {
      GTEST_SKIP() << "needs setpriv to run the tools as another user";
    }
    for (const auto& entry : fs::directory_iterator(league.path())) {
      ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chown(league.path().c_str(), 65534, 65534), 0);
    as_nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  fs::permissions(league.path(),
                  fs::perms::owner_read | fs::perms::owner_exec |
                      fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec);
  const FileMap before = league.files();
  const ToolRun check = league.check("", as_nobody);
  EXPECT_EQ(check.console,
            "INFO_lions: error: Cannot lock the league folder: ~league.lock "
            "cannot be made here, because the folder is read-only or you may "
            "not write it; make it writable for you, then run it again" +
                kLineEnd +
                console_after("1 error (1 stops the run), 0 "
                              "warnings in 2 teams"));
  const ToolRun run = league.run(as_nobody);
  EXPECT_EQ(run.console,
            console_after("ERROR!! Cannot lock the league folder: "
                          "~league.lock cannot be made here, because the "
                          "folder is read-only or you may not write it; make "
                          "it writable for you, then run it again"));
  EXPECT_EQ(league.files(), before);
}
#endif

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
    EXPECT_EQ(run.console.rfind("usage: league-valuation [", 0), 0u)
        << argument;
  }
  const ToolRun version = league.run_with("--version");
  EXPECT_EQ(version.console,
            std::string("league-valuation ") + LEAGUE_VERSION + kLineEnd);
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(league.files(), before);
}

// An option the run does not know is a typo, not a run: the usage, status
// 2, every file as it was.
TEST(MistakesTest, AnUnknownOptionValuesNothing) {
  LeagueDir league;
  League().write_to(league);
  const FileMap before = league.files();
#ifdef _WIN32
  const std::vector<std::string> typos = {"-v",    "--foo", "/help",   "/x",
                                          "--fix", "- ",    "--undo=x"};
#else
  const std::vector<std::string> typos = {
      "-v", "--foo", "--fix", "-x", "--help=no", "one two", "--undo=x"};
#endif
  for (const std::string& typo : typos) {
    const ToolRun run = league.run_with(typo);
    EXPECT_EQ(run.exit_status, 2) << typo;
    EXPECT_EQ(run.console, "") << typo;  // the usage goes to standard error
    EXPECT_EQ(league.files(), before) << typo;
  }
}

// A folder dropped onto the program: the league there is valued, as if the
// program had been started in it.
TEST(MistakesTest, TheRunValuesTheLeagueInTheFolderItIsGiven) {
  LeagueDir league;
  League().write_to(league);
  const ToolRun elsewhere = league.run_with("../league");
  EXPECT_EQ(elsewhere.console, console_after("Complete"));
  EXPECT_EQ(elsewhere.exit_status, 1);
  EXPECT_NE(league.read("INFO_tigers").find("$2,"), std::string::npos);
  const ToolRun missing = league.run_with("../no_such_folder");
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_EQ(missing.console, "");
  // After "--" even "-h" is a folder, here one that is not there.
  const ToolRun folder_h = league.run_with("-- -h");
  EXPECT_EQ(folder_h.exit_status, 2);
  EXPECT_EQ(folder_h.console, "");
}

}  // namespace
}  // namespace league::testing
