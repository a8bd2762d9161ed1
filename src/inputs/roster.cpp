#include "inputs/roster.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "textfile/text_file.h"

namespace league {

namespace {

// A roster holds at most this many columns; later names and tokens are
// ignored.
constexpr std::size_t kMaxColumns = 31;

// A line with fewer tokens is no player line (blank lines, rows of dashes).
constexpr std::size_t kMinPlayerTokens = 19;

// A column key and the field it fills: a text field or an integer field.
struct ColumnKey {
  std::string_view key;
  std::string PlayerRecord::*text;
  std::int32_t PlayerRecord::*number;
};

constexpr ColumnKey text_key(std::string_view key,
                             std::string PlayerRecord::*field) {
  return {key, field, nullptr};
}

constexpr ColumnKey number_key(std::string_view key,
                               std::int32_t PlayerRecord::*field) {
  return {key, nullptr, field};
}

const std::array<ColumnKey, 31> kColumnKeys = {{
    text_key("Name", &PlayerRecord::name),
    text_key("Nat", &PlayerRecord::nat),
    number_key("Age", &PlayerRecord::age),
    number_key("St", &PlayerRecord::st),
    number_key("Tk", &PlayerRecord::tk),
    number_key("Ps", &PlayerRecord::ps),
    number_key("Sh", &PlayerRecord::sh),
    number_key("Ag", &PlayerRecord::ag),
    number_key("KAb", &PlayerRecord::kab),
    number_key("TAb", &PlayerRecord::tab),
    number_key("PAb", &PlayerRecord::pab),
    number_key("SAb", &PlayerRecord::sab),
    number_key("Abl", &PlayerRecord::abl),
    number_key("Gam", &PlayerRecord::gam),
    number_key("Sub", &PlayerRecord::sub),
    number_key("Min", &PlayerRecord::min),
    number_key("Mom", &PlayerRecord::mom),
    number_key("Con", &PlayerRecord::con),
    number_key("Cls", &PlayerRecord::cls),
    number_key("IBn", &PlayerRecord::ibn),
    number_key("Sav", &PlayerRecord::sav),
    number_key("Ktk", &PlayerRecord::ktk),
    number_key("Kps", &PlayerRecord::kps),
    number_key("Sht", &PlayerRecord::sht),
    number_key("Gls", &PlayerRecord::gls),
    number_key("Ass", &PlayerRecord::ass),
    number_key("DP", &PlayerRecord::dp),
    number_key("Mor", &PlayerRecord::mor),
    number_key("Inj", &PlayerRecord::inj),
    number_key("Sus", &PlayerRecord::sus),
    number_key("Fit", &PlayerRecord::fit),
}};

// A new player line: blank, with the markers of the optional columns that
// its own columns then overwrite.
PlayerRecord blank_player() {
  PlayerRecord player;
  for (auto field : {&PlayerRecord::kab, &PlayerRecord::tab, &PlayerRecord::pab,
                     &PlayerRecord::sab, &PlayerRecord::abl}) {
    player.*field = kAbsentAbility;
  }
  for (auto field : {&PlayerRecord::sub, &PlayerRecord::min, &PlayerRecord::mom,
                     &PlayerRecord::con, &PlayerRecord::cls, &PlayerRecord::ibn,
                     &PlayerRecord::mor, &PlayerRecord::fit}) {
    player.*field = kAbsentCount;
  }
  return player;
}

const PlayerRecord kBlankPlayer = blank_player();

const ColumnKey* find_column_key(std::string_view name) {
  for (const ColumnKey& column : kColumnKeys) {
    if (column.key == name) return &column;
  }
  return nullptr;
}

// Stores one token into its column's field. Returns false when an integer
// column's number does not fit 32 bits.
bool store_token(const ColumnKey& column, std::string_view token,
                 PlayerRecord& player) {
  if (column.text != nullptr) {
    player.*column.text = token;
    return true;
  }
  const IntScan scan = leading_int(token);
  if (scan.status == IntStatus::kOutOfRange) return false;
  player.*column.number = scan.value;
  return true;
}

// The columns that a player's position, wage and value need.
constexpr std::string_view kNeededColumns[] = {"Name", "Age", "St",
                                               "Tk",   "Ps",  "Sh"};

// A player line's tokens, stored into a player as they are read.
struct LineRead {
  std::size_t tokens = 0;  // at most kMaxColumns
  // Whether every token is a run of dashes, such as the rule under the
  // header; worked out only when asked for.
  bool only_dashes = true;
  // The first stored token whose number does not fit 32 bits, if any.
  std::string_view out_of_range;
};

// Reads the tokens of `line` and stores each into the field of its
// column, as far as the roster has named columns. Whether the line is a
// player line at all (it has at least kMinPlayerTokens tokens) is known
// only at its end; the caller then keeps or drops `player`.
LineRead read_player_line(std::string_view line,
                          const std::vector<const ColumnKey*>& columns,
                          bool look_for_dashes, PlayerRecord& player) {
  LineRead read;
  TokenCursor cursor(line);
  std::string_view token;
  while (read.tokens < kMaxColumns && cursor.next(token)) {
    const std::size_t column = read.tokens++;
    if (look_for_dashes && read.only_dashes) {
      read.only_dashes = token.find_first_not_of('-') == std::string_view::npos;
    }
    // A named column without a token on this line stores nothing.
    if (column >= columns.size() || columns[column] == nullptr) continue;
    if (!store_token(*columns[column], token, player) &&
        read.out_of_range.empty()) {
      read.out_of_range = token;
    }
  }
  return read;
}

// What the checker wants to know of a header: unknown, repeated, missing
// and ignored column names.
void notice_header(std::string_view header,
                   const std::vector<std::string_view>& names,
                   const std::vector<const ColumnKey*>& columns,
                   TextReader& reader) {
  for (auto column = columns.begin(); column != columns.end(); ++column) {
    const std::string name(
        names[static_cast<std::size_t>(column - columns.begin())]);
    if (*column == nullptr) {
      reader.notice(1, NoticeKind::kUnknownColumn, name);
    } else if (std::find(columns.begin(), column, *column) != column) {
      reader.notice(1, NoticeKind::kRepeatedColumn, name);
    }
  }
  for (std::string_view needed : kNeededColumns) {
    if (std::find(names.begin(), names.end(), needed) == names.end()) {
      reader.notice(1, NoticeKind::kMissingColumn, std::string(needed));
    }
  }
  std::vector<std::string_view> all_names;
  split_tokens(header, kMaxColumns + 1, all_names);
  if (all_names.size() > kMaxColumns) {
    reader.notice(1, NoticeKind::kColumnPastLimit,
                  std::string(all_names[kMaxColumns]));
  }
}

}  // namespace

RosterRead read_roster(std::string_view roster, int capacity,
                       ReadNotices* notices) {
  RosterRead result;
  result.players.reserve(static_cast<std::size_t>(std::max(capacity, 0)));
  TextReader reader(roster, notices);
  std::string_view line;
  std::vector<std::string_view> tokens;

  reader.read_line(line);
  split_tokens(line, kMaxColumns, tokens);
  std::vector<const ColumnKey*> columns;
  columns.reserve(tokens.size());
  for (std::string_view name : tokens) columns.push_back(find_column_key(name));
  if (reader.takes_notices()) notice_header(line, tokens, columns, reader);

  reader.read_line(line);  // the row of dashes under the header
  if (reader.takes_notices() && has_tokens(line, kMinPlayerTokens)) {
    reader.notice(reader.line_number(), NoticeKind::kHeaderIsAPlayerLine);
  }

  while (static_cast<int>(result.players.size()) < capacity &&
         reader.read_line(line)) {
    // Read in place; dropped again if the line is no player line.
    PlayerRecord& player = result.players.emplace_back(kBlankPlayer);
    const LineRead read =
        read_player_line(line, columns, reader.takes_notices(), player);
    if (read.tokens < kMinPlayerTokens) {
      result.players.pop_back();
      if (reader.takes_notices() && !read.only_dashes) {
        reader.notice(reader.line_number(), NoticeKind::kNotAPlayerLine,
                      std::to_string(read.tokens));
      }
      continue;
    }
    if (!read.out_of_range.empty()) {
      result.players.pop_back();
      result.out_of_range_token = read.out_of_range;
      reader.notice(reader.line_number(), NoticeKind::kNumberOutOfRange,
                    result.out_of_range_token);
      return result;
    }
    result.player_lines.push_back(reader.line_number());
  }
  if (reader.takes_notices()) {
    notice_lines_past_limit(reader, NoticeKind::kPlayerPastLimit,
                            [](std::string_view rest) {
                              return has_tokens(rest, kMinPlayerTokens);
                            });
  }
  return result;
}

}  // namespace league
