// Which notes of a team's previous report its new report does not carry
// over, and why: the one count that the run tells officials after it
// and the checker warns of before it.
//
// A note is the Information text of a line of the previous report as an
// editor shows it (every line, whole, a byte 26 shown as nothing; "N/A" is
// none), whatever the run's reader makes of the line. It is carried over
// when the new report holds exactly that text as the note of a player of
// that name; every other note is counted, with the reason it is lost.
#ifndef LEAGUE_PIPELINE_NOTES_AT_RISK_H_
#define LEAGUE_PIPELINE_NOTES_AT_RISK_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "inputs/roster.h"
#include "report/info_report.h"

namespace league {

struct NotesAtRisk {
  std::size_t notes = 0;       // the report's notes, "N/A" not counted
  std::size_t gone = 0;        // of players not in the roster
  std::size_t unreadable = 0;  // on lines whose cells ran together
  std::size_t skipped = 0;     // on the two first lines
  std::size_t past_limit = 0;  // note lines past kMaxNotes
  std::size_t blank_name = 0;  // of names with a blank, read from a cell
  std::size_t after_end = 0;   // after a byte 26 that ends the file
  // Of a player whose name stands on two lines of the report: the new
  // report holds both notes run together.
  std::size_t doubled = 0;
  // Notes of several words, of players still there, cut to their first.
  std::size_t cut = 0;

  // The notes lost whole.
  std::size_t dropped() const {
    return gone + unreadable + skipped + past_limit + blank_name + after_end +
           doubled;
  }
  // Every note not carried over: those lost whole, and those cut. The run
  // tells this count, and the checker counts it at risk.
  std::size_t not_carried() const { return dropped() + cut; }
};

// A note of a report line as an editor shows it.
struct ShownNote {
  std::size_t line = 0;    // from 1, as an editor counts
  std::string name;        // the words before the age, one blank between
  std::string text;        // the words after the value, as they stand
  bool after_end = false;  // on or after a byte 26 that ends the file
};

// Every note of `report`, line by line, in file order.
std::vector<ShownNote> notes_as_shown(std::string_view report);

// Counts what the previous report `report`, whose notes the run read as
// `notes`, loses to a report of `players`. `gone`, if given, receives the
// index in `notes` of each note of a player not in the roster, in the
// report's order.
NotesAtRisk notes_at_risk(const std::vector<PlayerRecord>& players,
                          const std::vector<InfoRecord>& notes,
                          std::string_view report,
                          std::vector<std::size_t>* gone = nullptr);

}  // namespace league

#endif  // LEAGUE_PIPELINE_NOTES_AT_RISK_H_
