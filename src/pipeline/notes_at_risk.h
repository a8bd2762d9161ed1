// Which notes of a team's previous report its new report does not carry
// over, and why: the one count that the run tells officials after it
// and the checker warns of before it.
#ifndef LEAGUE_PIPELINE_NOTES_AT_RISK_H_
#define LEAGUE_PIPELINE_NOTES_AT_RISK_H_

#include <cstddef>
#include <vector>

#include "inputs/roster.h"
#include "report/info_report.h"
#include "textfile/read_notice.h"

namespace league {

struct NotesAtRisk {
  std::size_t notes = 0;       // the report's notes, "N/A" not counted
  std::size_t gone = 0;        // of players not in the roster
  std::size_t unreadable = 0;  // on lines whose cells ran together
  std::size_t skipped = 0;     // on the two first lines
  std::size_t past_limit = 0;  // note lines past kMaxNotes
  std::size_t blank_name = 0;  // of names with a blank, read from a cell
  std::size_t after_end = 0;   // after a byte 26 that ends the file
  // Notes of several words, of players still there, cut to their first.
  std::size_t cut = 0;

  // The notes lost whole.
  std::size_t dropped() const {
    return gone + unreadable + skipped + past_limit + blank_name + after_end;
  }
  // What the run says it did not carry over: the notes lost whole, and
  // those cut.
  std::size_t not_carried() const { return dropped() + cut; }
};

// Counts what the previous report's `notes`, read with `notices`, lose to
// a report of `players`. `gone`, if given, receives the index in `notes`
// of each note of a player not in the roster, in the report's order.
NotesAtRisk notes_at_risk(const std::vector<PlayerRecord>& players,
                          const std::vector<InfoRecord>& notes,
                          const ReadNotices& notices,
                          std::vector<std::size_t>* gone = nullptr);

}  // namespace league

#endif  // LEAGUE_PIPELINE_NOTES_AT_RISK_H_
