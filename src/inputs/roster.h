// The roster reader: one team's players, with columns found by name.
#ifndef LEAGUE_INPUTS_ROSTER_H_
#define LEAGUE_INPUTS_ROSTER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textfile/read_notice.h"

namespace league {

// The most players a roster holds; later player lines are not read.
inline constexpr int kMaxPlayers = 50;

// A line with fewer tokens is no player line (blank lines, rows of dashes).
inline constexpr std::size_t kMinPlayerTokens = 19;

// Marks an optional column that the roster does not have.
inline constexpr std::int32_t kAbsentAbility = -999;  // KAb, TAb, PAb, SAb, Abl
inline constexpr std::int32_t kAbsentCount = -1;      // Sub, Min, Mom, Con, ...

// One player line, each field fed by the roster column of the same name.
struct PlayerRecord {
  std::string name;
  std::string nat;
  std::int32_t age = 0;
  std::int32_t st = 0;
  std::int32_t tk = 0;
  std::int32_t ps = 0;
  std::int32_t sh = 0;
  std::int32_t ag = 0;
  std::int32_t kab = 0;
  std::int32_t tab = 0;
  std::int32_t pab = 0;
  std::int32_t sab = 0;
  std::int32_t abl = 0;
  std::int32_t gam = 0;
  std::int32_t sub = 0;
  std::int32_t min = 0;
  std::int32_t mom = 0;
  std::int32_t con = 0;
  std::int32_t cls = 0;
  std::int32_t ibn = 0;
  std::int32_t sav = 0;
  std::int32_t ktk = 0;
  std::int32_t kps = 0;
  std::int32_t sht = 0;
  std::int32_t gls = 0;
  std::int32_t ass = 0;
  std::int32_t dp = 0;
  std::int32_t mor = 0;
  std::int32_t inj = 0;
  std::int32_t sus = 0;
  std::int32_t fit = 0;

  friend bool operator==(const PlayerRecord&, const PlayerRecord&) = default;
};

struct RosterRead {
  std::vector<PlayerRecord> players;      // in the order of their lines
  std::vector<std::size_t> player_lines;  // the line of each, from 1
  // The token of an integer column whose number does not fit 32 bits; the
  // roster is then unusable and `players` holds the players before it.
  std::string out_of_range_token;
  // With notices: the lines that are skipped although they name a player
  // (the second line; a line with too few words), and that name.
  struct SkippedLine {
    std::string name;
    std::size_t line = 0;
  };
  std::vector<SkippedLine> skipped_lines;

  bool ok() const { return out_of_range_token.empty(); }
};

// Reads a roster from the bytes of its file: a header line naming the columns,
// a discarded second line, then one player per line of at least 19 tokens, up
// to `capacity` players. Every player starts from a blank record, so nothing
// carries over from another roster. With `notices`, it also records what it
// passed over, and reads on past the capacity to count the player lines it
// leaves.
RosterRead read_roster(std::string_view roster, int capacity,
                       ReadNotices* notices = nullptr);

// The column the reader knows that `name` writes in other capitals
// ("NAME", "age": "Name", "Age"); empty when there is none.
std::string_view column_in_other_capitals(std::string_view name);

// ',' or ';' when the roster was saved by a spreadsheet as CSV: its header
// is column names joined by that separator. 0 for a roster of the
// league's own form.
char roster_csv_separator(std::string_view roster);

}  // namespace league

#endif  // LEAGUE_INPUTS_ROSTER_H_
