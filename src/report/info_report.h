// The INFO_ report of one team: a header, a rule and one fixed-column line
// per player, whose last column carries the note typed into the previous
// report.
#ifndef LEAGUE_REPORT_INFO_REPORT_H_
#define LEAGUE_REPORT_INFO_REPORT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "inputs/roster.h"
#include "textfile/read_notice.h"
#include "valuation/ranking.h"
#include "valuation/wage_value.h"

namespace league {

// The most notes read back from a previous report.
inline constexpr int kMaxNotes = 50;

// The width of the Name cell: a longer name moves the rest of its line.
inline constexpr std::size_t kNameCellWidth = 16;

// The Information cell of a player without a note.
inline constexpr std::string_view kNoNote = "N/A";

// One player line of a previous report, token by token, kept whole. The
// fields are views into the report's bytes, which must outlive the record.
struct InfoRecord {
  std::string_view name;
  std::string_view wage;
  std::string_view pos;
  std::string_view sta;
  std::string_view value;
  std::string_view information;
  std::string_view age;
  std::string_view st;
  std::string_view tk;
  std::string_view ps;
  std::string_view sh;
  std::size_t line = 0;  // where it stands in the report, from 1
};

// Reads the notes of a previous report, line by line, each line whole:
// skips its first two lines, then takes every line of at least eleven
// tokens, up to `capacity` of them.
// With `notices`, it also records the notes it drops, and reads on past
// the capacity to count the note lines it leaves.
std::vector<InfoRecord> read_info_notes(std::string_view report, int capacity,
                                        ReadNotices* notices = nullptr);

// The same into `notes`, whose records it reuses: one team after another
// allocates nothing new.
void read_info_notes(std::string_view report, int capacity,
                     std::vector<InfoRecord>& notes,
                     ReadNotices* notices = nullptr);

// The cells of a report line as the report writes them: a value ("325K",
// "1.5M", "-50K"), a position ("GK"), a status ("OK", "INJ", "SUS").
bool is_value_cell(std::string_view word);
bool is_position_code(std::string_view word);
bool is_status_word(std::string_view word);

// ',' or ';' when the report was saved by a spreadsheet as CSV: its first
// line is the header's words joined by that separator. 0 otherwise, also
// for a header that staff edited by hand.
char report_csv_separator(std::string_view report);

// A player's Sta cell: "INJ", "SUS" or "OK".
enum class PlayerStatus { kFit, kInjured, kSuspended };
PlayerStatus player_status(const PlayerRecord& player);

// The Pos and Sta cells without their blanks: "GK", "INJ".
std::string_view position_name(Position position);
std::string_view status_name(PlayerStatus status);

// The Information cell of each player's line, in roster order: every note
// of the previous report filed under exactly the player's name, run
// together, or "N/A" when there is none.
std::vector<std::string> carried_notes(const std::vector<PlayerRecord>& players,
                                       const std::vector<InfoRecord>& notes);

// The whole report, CR LF line ends included. `valuations` holds one entry
// per player, in the same order; `notes` are those of the previous report
// (empty when there is none).
void compose_info_report(const std::vector<PlayerRecord>& players,
                         const std::vector<PlayerValuation>& valuations,
                         const std::vector<InfoRecord>& notes,
                         std::string& report);

}  // namespace league

#endif  // LEAGUE_REPORT_INFO_REPORT_H_
