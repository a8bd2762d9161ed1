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

// Where a token stands in its line, as offsets of its first and last
// character plus one.
struct Span {
  std::size_t start;
  std::size_t end;
};

Span span_in(std::string_view line, std::string_view token) {
  const auto start = static_cast<std::size_t>(token.data() - line.data());
  return {start, start + token.size()};
}

// A roster's header, kept for what the checker says of a player line whose
// words do not match its names.
struct Header {
  std::string_view line;
  std::vector<std::string_view> names;  // at most kMaxColumns
  std::vector<const ColumnKey*> columns;

  // Column positions mean something only where blanks align the table.
  bool aligned() const { return line.find('\t') == std::string_view::npos; }
};

// Whether a word stands under a header name: a table's names and cells
// line up on their left edge (the name) or their right edge (numbers).
bool stands_under(Span word, Span name) {
  return word.start == name.start || word.end == name.end;
}

// For a line with fewer words than the header has names: the column whose
// cell is probably blank, the first whose word stands under the next name;
// empty when the words do not show it.
std::string_view probably_blank_column(
    const Header& header, std::string_view line,
    const std::vector<std::string_view>& words) {
  if (!header.aligned() || line.find('\t') != std::string_view::npos) return {};
  for (std::size_t j = 0; j < words.size() && j < header.names.size(); ++j) {
    const Span word = span_in(line, words[j]);
    if (stands_under(word, span_in(header.line, header.names[j]))) continue;
    if (j + 1 < header.names.size() &&
        stands_under(word, span_in(header.line, header.names[j + 1]))) {
      return header.names[j];
    }
    return {};
  }
  return words.size() < header.names.size() ? header.names[words.size()]
                                            : std::string_view{};
}

// What the run reads into the columns that the valuation uses, from column
// `from` on: "St 3, Tk 5, Ps 15, Sh 0".
std::string needed_reads(const Header& header, std::size_t from,
                         const PlayerRecord& player) {
  std::string reads;
  for (std::size_t j = from; j < header.columns.size(); ++j) {
    const ColumnKey* column = header.columns[j];
    if (column == nullptr || column->number == nullptr) continue;
    if (std::find(std::begin(kNeededColumns), std::end(kNeededColumns),
                  column->key) == std::end(kNeededColumns)) {
      continue;
    }
    if (!reads.empty()) reads += ", ";
    reads += column->key;
    reads += ' ';
    reads += std::to_string(player.*column->number);
  }
  return reads;
}

std::size_t column_index(const Header& header, std::string_view name) {
  const auto found = std::find(header.names.begin(), header.names.end(), name);
  return static_cast<std::size_t>(found - header.names.begin());
}

// The player lines whose number of words differs from the header's number
// of names, with what the checker says of each. When every player line
// has the same number, the header is what differs, and its own notices
// tell why; the lines are then not noticed one by one.
class WordCountNotices {
 public:
  explicit WordCountNotices(const Header& header) : header_(header) {}

  void add(std::string_view line, std::size_t line_number,
           const PlayerRecord& player) {
    // Counted first: nearly every line has as many words as the header
    // has names, and is then not split.
    std::size_t count = 0;
    TokenCursor cursor(line);
    for (std::string_view word; cursor.next(word);) ++count;
    if (lines_ == 0) first_count_ = count;
    all_alike_ = all_alike_ && count == first_count_;
    ++lines_;
    const std::size_t names = header_.names.size();
    if (count == names) return;
    std::vector<std::string_view> words;
    split_tokens(line, std::string_view::npos, words);
    if (words.size() < names) {
      const std::string_view blank =
          probably_blank_column(header_, line, words);
      const std::size_t from = blank.empty() ? 0 : column_index(header_, blank);
      notices_.push_back({line_number, NoticeKind::kBlankCell,
                          std::string(blank),
                          needed_reads(header_, from, player)});
    } else if (words.size() > names && names < kMaxColumns) {
      notices_.push_back(more_words(words, line_number, player));
    }
  }

  void record(TextReader& reader) {
    if (lines_ > 1 && all_alike_) return;
    for (ReadNotice& notice : notices_) {
      reader.notice(notice.line, notice.kind, std::move(notice.detail),
                    std::move(notice.extra));
    }
  }

 private:
  // A name of two words, when the word after the name is no number, or
  // else words past the last name.
  ReadNotice more_words(const std::vector<std::string_view>& words,
                        std::size_t line_number,
                        const PlayerRecord& player) const {
    const std::size_t name_column = column_index(header_, "Name");
    if (name_column + 1 < words.size() &&
        leading_int(words[name_column + 1]).status == IntStatus::kNoDigits) {
      std::string name(words[name_column]);
      name += ' ';
      name += words[name_column + 1];
      return {line_number, NoticeKind::kBlankInName, std::move(name),
              needed_reads(header_, name_column + 1, player)};
    }
    return {line_number, NoticeKind::kExtraWords, {}, {}};
  }

  const Header& header_;
  std::vector<ReadNotice> notices_;
  std::size_t lines_ = 0;
  std::size_t first_count_ = 0;
  bool all_alike_ = true;
};

// The column whose cell is probably blank on a line one word short of a
// player line in a roster whose header names that many columns.
std::string blank_cell_of_short_line(const Header& header,
                                     std::string_view line, std::size_t words) {
  if (words + 1 != header.names.size()) return {};
  std::vector<std::string_view> tokens;
  split_tokens(line, kMaxColumns, tokens);
  return std::string(probably_blank_column(header, line, tokens));
}

// Keeps the name on a skipped line, so that the checker can tell why a note
// of that player is dropped.
void note_skipped_line(const Header& header, std::string_view line,
                       std::size_t line_number, RosterRead& result) {
  std::vector<std::string_view> words;
  split_tokens(line, kMaxColumns, words);
  const std::size_t name_column = column_index(header, "Name");
  if (name_column < words.size()) {
    result.skipped_lines.push_back(
        {std::string(words[name_column]), line_number});
  }
}

}  // namespace

char roster_csv_separator(std::string_view roster) {
  static const std::vector<std::string_view> kNames = [] {
    std::vector<std::string_view> names;
    names.reserve(kColumnKeys.size());
    for (const ColumnKey& column : kColumnKeys) names.push_back(column.key);
    return names;
  }();
  return csv_separator(roster, kNames);
}

RosterRead read_roster(std::string_view roster, int capacity,
                       ReadNotices* notices) {
  RosterRead result;
  result.players.reserve(static_cast<std::size_t>(std::max(capacity, 0)));
  TextReader reader(roster, notices);
  std::string_view line;

  reader.read_line(line);
  Header header;
  header.line = line;
  split_tokens(line, kMaxColumns, header.names);
  std::vector<const ColumnKey*>& columns = header.columns;
  columns.reserve(header.names.size());
  for (std::string_view name : header.names) {
    columns.push_back(find_column_key(name));
  }
  if (reader.takes_notices())
    notice_header(line, header.names, columns, reader);

  reader.read_line(line);  // the row of dashes under the header
  if (reader.takes_notices() && has_tokens(line, kMinPlayerTokens)) {
    reader.notice(reader.line_number(), NoticeKind::kHeaderIsAPlayerLine);
    note_skipped_line(header, line, reader.line_number(), result);
  }

  WordCountNotices word_counts(header);
  while (static_cast<int>(result.players.size()) < capacity &&
         reader.read_line(line)) {
    // Read in place; dropped again if the line is no player line.
    PlayerRecord& player = result.players.emplace_back(kBlankPlayer);
    const LineRead read =
        read_player_line(line, columns, reader.takes_notices(), player);
    if (read.tokens < kMinPlayerTokens) {
      result.players.pop_back();
      if (reader.takes_notices() && !read.only_dashes &&
          !reader.piece_of_long_line()) {
        reader.notice(reader.line_number(), NoticeKind::kNotAPlayerLine,
                      std::to_string(read.tokens),
                      blank_cell_of_short_line(header, line, read.tokens));
        note_skipped_line(header, line, reader.line_number(), result);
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
    if (reader.takes_notices()) {
      word_counts.add(line, reader.line_number(), player);
    }
  }
  if (reader.takes_notices()) {
    word_counts.record(reader);
    notice_lines_past_limit(reader, NoticeKind::kPlayerPastLimit,
                            [](std::string_view rest) {
                              return has_tokens(rest, kMinPlayerTokens);
                            });
  }
  return result;
}

}  // namespace league
