#include "inputs/roster.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

#include "textfile/text_file.h"

namespace league {

namespace {

// A roster holds at most this many columns; later names and tokens are
// ignored.
constexpr std::size_t kMaxColumns = 31;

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

// Stores one token into its column's field. Returns the scan of a number
// column's token (kOk for a text column); on kOutOfRange nothing is
// stored.
IntStatus store_token(const ColumnKey& column, std::string_view token,
                      PlayerRecord& player) {
  if (column.text != nullptr) {
    player.*column.text = token;
    return IntStatus::kOk;
  }
  const IntScan scan = leading_int(token);
  if (scan.status != IntStatus::kOutOfRange) {
    player.*column.number = scan.value;
  }
  return scan.status;
}

// The columns that a player's position, wage and value need: without one
// of them every player is valued wrong.
constexpr std::string_view kNeededColumns[] = {"Name", "Age", "St",
                                               "Tk",   "Ps",  "Sh"};
// Every column that the run uses: those and the report's status.
constexpr std::string_view kUsedColumns[] = {"Name", "Age", "St",  "Tk",
                                             "Ps",   "Sh",  "Inj", "Sus"};
// The columns of the guide's roster, in its order.
constexpr std::string_view kGuideColumns[] = {
    "Name", "Age", "Nat", "St",  "Tk",  "Ps",  "Sh", "Ag",  "Abl", "Gam",
    "Sav",  "Ktk", "Kps", "Sht", "Gls", "Ass", "DP", "Inj", "Sus"};

template <std::size_t N>
bool is_one_of(std::string_view name, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Whether `column` stands after every column the valuation needs in the
// guide's roster.
bool is_after_needed_columns(std::string_view column) {
  const auto* const at =
      std::find(std::begin(kGuideColumns), std::end(kGuideColumns), column);
  return std::none_of(at, std::end(kGuideColumns), [](std::string_view later) {
    return is_one_of(later, kNeededColumns);
  });
}

// A player line's tokens, stored into a player as they are read.
struct LineRead {
  std::size_t tokens = 0;  // at most kMaxColumns
  // Whether every token is a run of dashes, such as the rule under the
  // header; worked out only when asked for.
  bool only_dashes = true;
  // The first stored token whose number does not fit 32 bits, if any.
  std::string_view out_of_range;
  // Bit j: the token of column j, a number column, holds no number.
  std::uint32_t word_columns = 0;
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
    const IntStatus stored = store_token(*columns[column], token, player);
    if (stored == IntStatus::kOutOfRange && read.out_of_range.empty()) {
      read.out_of_range = token;
    } else if (stored == IntStatus::kNoDigits) {
      read.word_columns |= std::uint32_t{1} << column;
    }
  }
  return read;
}

// A roster's header, kept for what the checker says of a player line whose
// words do not match its names.
struct Header {
  std::string_view line;
  std::vector<std::string_view> names;  // at most kMaxColumns
  std::vector<const ColumnKey*> columns;
  // The columns that the run uses and the header does not name.
  std::vector<std::string_view> missing;
  // Whether it names any column the reader knows: if not, that is the one
  // thing wrong with the roster that the checker tells.
  bool knows_a_column = false;

  // Column positions mean something only where blanks align the table.
  bool aligned() const { return line.find('\t') == std::string_view::npos; }

  bool names_column(std::string_view name) const {
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  // Whether a column that the run uses stands at `column` or after it, so
  // that a cell missing there moves one of them.
  bool uses_columns_from(std::size_t column) const {
    for (std::size_t j = column; j < columns.size(); ++j) {
      if (columns[j] != nullptr && is_one_of(columns[j]->key, kUsedColumns)) {
        return true;
      }
    }
    return false;
  }
};

// What the checker wants to know of a header: unknown, repeated and
// ignored column names; the missing ones wait in `header`, since the lines
// may show why they are missing.
void notice_header(Header& header, TextReader& reader) {
  const std::vector<std::string_view>& names = header.names;
  const std::vector<const ColumnKey*>& columns = header.columns;
  header.knows_a_column =
      std::any_of(columns.begin(), columns.end(),
                  [](const ColumnKey* column) { return column != nullptr; });
  if (!header.knows_a_column) {
    // A header deleted, or typed over: one cause, whatever it names.
    ReadNotice notice;
    notice.line = 1;
    notice.kind = NoticeKind::kNoKnownColumn;
    if (has_tokens(header.line, kMinPlayerTokens)) notice.detail = "player";
    notice.affects_values = true;
    reader.notice(std::move(notice));
    return;
  }
  for (auto column = columns.begin(); column != columns.end(); ++column) {
    const std::string name(
        names[static_cast<std::size_t>(column - columns.begin())]);
    if (*column == nullptr) {
      reader.notice(1, NoticeKind::kUnknownColumn, name);
    } else if (std::find(columns.begin(), column, *column) != column) {
      reader.notice(1, NoticeKind::kRepeatedColumn, name);
    }
  }
  for (std::string_view used : kUsedColumns) {
    if (!header.names_column(used)) header.missing.push_back(used);
  }
  std::vector<std::string_view> all_names;
  split_tokens(header.line, kMaxColumns + 1, all_names);
  if (all_names.size() > kMaxColumns) {
    reader.notice(1, NoticeKind::kColumnPastLimit,
                  std::string(all_names[kMaxColumns]));
  }
}

std::size_t column_index(const Header& header, std::string_view name) {
  const auto found = std::find(header.names.begin(), header.names.end(), name);
  return static_cast<std::size_t>(found - header.names.begin());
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

// Whether a word stands under a header name: a table's names and cells
// line up on their left edge (the name) or their right edge (numbers).
bool stands_under(Span word, Span name) {
  return word.start == name.start || word.end == name.end;
}

// For a line with fewer words than the header has names: the column whose
// cell is probably blank, the first whose word stands under the next name;
// empty when the words do not show it. When every word stands under its
// name, the cells of the last columns are missing, or a column's cells
// were deleted with the blanks before them, which the words do not tell
// apart: `at_end` then holds.
std::string_view probably_blank_column(
    const Header& header, std::string_view line,
    const std::vector<std::string_view>& words, bool* at_end = nullptr) {
  if (at_end != nullptr) *at_end = false;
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
  if (words.size() >= header.names.size()) return {};
  if (at_end != nullptr) *at_end = true;
  return header.names[words.size()];
}

// How much a cell missing under `blank` (empty: not known) costs the run's
// values: a note of kinds kBlankCell and kLinesMissAColumn.
void weigh_missing_cell(const Header& header, std::string_view blank,
                        bool at_end, ReadNotice& notice) {
  notice.detail = blank;
  if (at_end) notice.third = "end";
  const std::size_t from = blank.empty() ? 0 : column_index(header, blank);
  notice.affects_values = blank.empty() || header.uses_columns_from(from);
}

// For a line with more words than the header has names: the name before
// which names are missing, as the words show it: the names before it stand
// over their words, and it and every later name over a word as many places
// on as names are missing. `names.size()` when every name stands over its
// word, or when the words stand under the names in no such way (a line
// not aligned with the header). Only for an aligned table.
std::size_t name_lost_before(const Header& header, std::string_view line,
                             const std::vector<std::string_view>& words) {
  const std::size_t names = header.names.size();
  const std::size_t lost = words.size() - names;
  const auto over = [&](std::size_t name, std::size_t word) {
    return stands_under(span_in(line, words[word]),
                        span_in(header.line, header.names[name]));
  };
  std::size_t first = 0;
  while (first < names && over(first, first)) ++first;
  for (std::size_t j = first; j < names; ++j) {
    if (!over(j, j + lost)) return names;
  }
  return first;
}

// What the run reads into the columns that the valuation uses, from column
// `from` on: "St 3, Tk 5, Ps 15, Sh 0".
std::string needed_reads(const Header& header, std::size_t from,
                         const PlayerRecord& player) {
  std::string reads;
  for (std::size_t j = from; j < header.columns.size(); ++j) {
    const ColumnKey* column = header.columns[j];
    if (column == nullptr || column->number == nullptr) continue;
    if (!is_one_of(column->key, kNeededColumns)) continue;
    if (!reads.empty()) reads += ", ";
    reads += column->key;
    reads += ' ';
    reads += std::to_string(player.*column->number);
  }
  return reads;
}

std::size_t count_words(std::string_view line) {
  std::size_t count = 0;
  TokenCursor cursor(line);
  for (std::string_view word; cursor.next(word);) ++count;
  return count;
}

// The shapes of a roster's lines after the first two (how many words each
// has), with what the checker says of them. When most lines have a number
// of words other than the header's number of names, the header or the
// lines lost a column: that is one finding for the roster, in place of one
// for each line.
class LineShapes {
 public:
  explicit LineShapes(const Header& header)
      : header_(header),
        words_in_column_(header.names.size()),
        short_words_in_column_(header.names.size()),
        samples_(header.names.size()) {}

  // A player line, read into `player`.
  void add_player_line(std::string_view line, std::size_t line_number,
                       const PlayerRecord& player, std::uint32_t word_columns) {
    // Counted first: nearly every line has as many words as the header
    // has names, and is then not split.
    const std::size_t count = count_words(line);
    Shape& shape = shape_of(count, line_number, line);
    if (shape.lines == 1) shape.first_player = player;
    ++player_lines_;
    if (word_columns != 0) note_word_columns(line, word_columns);
    const std::size_t names = header_.names.size();
    // Without a header, no line's words match it: the header's own notice
    // tells.
    if (count == names || !header_.knows_a_column) return;
    std::vector<std::string_view> words;
    split_tokens(line, std::string_view::npos, words);
    if (words.size() < names) {
      bool at_end = false;
      const std::string_view blank =
          probably_blank_column(header_, line, words, &at_end);
      const std::size_t from = blank.empty() ? 0 : column_index(header_, blank);
      ReadNotice notice;
      notice.line = line_number;
      notice.kind = NoticeKind::kBlankCell;
      weigh_missing_cell(header_, blank, at_end, notice);
      notice.extra = needed_reads(header_, from, player);
      pending_.push_back({count, std::move(notice)});
    } else if (words.size() > names && names < kMaxColumns) {
      pending_.push_back(
          {count, more_words(words, line_number, player, word_columns)});
    }
  }

  // A line too short to be a player line, other than a blank line or a
  // rule of dashes.
  void add_short_line(std::string_view line, std::size_t line_number,
                      std::size_t words) {
    shape_of(words, line_number, line);
    ++short_lines_;
    ReadNotice notice;
    notice.line = line_number;
    notice.kind = NoticeKind::kNotAPlayerLine;
    notice.detail = std::to_string(words);
    notice.extra = blank_cell_of_short_line(line, words);
    // One word short of the header's names: a cell is probably blank,
    // where or not the words show which.
    if (words + 1 == header_.names.size()) notice.third = kSomeCellBlank;
    pending_.push_back({words, std::move(notice)});
  }

  void record(TextReader& reader, bool any_player) {
    const Shape* most = nullptr;
    std::size_t lines = 0;
    for (const Shape& shape : shapes_) {
      lines += shape.lines;
      if (most == nullptr || shape.lines > most->lines) most = &shape;
    }
    const std::size_t names = header_.names.size();
    bool whole_roster = false;
    if (most != nullptr && most->lines * 2 > lines && most->words != names &&
        header_.knows_a_column) {
      // Lines too short to be players may be comments: only a few words
      // short are they a column short.
      const bool near = most->words >= kMinPlayerTokens ||
                        most->words + kMostColumnsAmiss >= names;
      if (most->words > names && names < kMaxColumns) {
        whole_roster = header_misses_names(*most, reader);
      } else if (most->words < names && near) {
        whole_roster = lines_miss_columns(*most, reader);
      }
    }
    for (std::string_view missing : header_.missing) {
      if (missing == absorbed_) continue;
      ReadNotice notice;
      notice.line = 1;
      notice.kind = NoticeKind::kMissingColumn;
      notice.detail = missing;
      notice.affects_values = is_one_of(missing, kNeededColumns);
      reader.notice(std::move(notice));
    }
    if (!whole_roster) notice_words_in_number_columns(reader);
    const bool all_skipped_alike =
        whole_roster && most->words < kMinPlayerTokens;
    if (!any_player && short_lines_ > 0 && !all_skipped_alike) {
      ReadNotice notice;
      notice.kind = NoticeKind::kNoPlayerLine;
      notice.detail = std::to_string(short_lines_);
      notice.affects_values = true;
      reader.notice(std::move(notice));
    }
    for (Pending& pending : pending_) {
      if (whole_roster && pending.words == most->words) continue;
      reader.notice(std::move(pending.notice));
    }
  }

 private:
  // How many words short of the header's names lines too short to be
  // player lines may be for one cause, a column lost, to explain them.
  static constexpr std::size_t kMostColumnsAmiss = 3;
  static constexpr std::size_t kSamples = 2;
  // A Nat cell has at most this many characters.
  static constexpr std::size_t kNatChars = 4;

  struct Shape {
    std::size_t words = 0;
    std::size_t lines = 0;
    std::size_t first_line = 0;
    std::string_view first_text;
    PlayerRecord first_player;  // when the first line is a player line
  };
  struct Pending {
    std::size_t words;
    ReadNotice notice;
  };

  Shape& shape_of(std::size_t words, std::size_t line_number,
                  std::string_view line) {
    for (Shape& shape : shapes_) {
      if (shape.words == words) {
        ++shape.lines;
        return shape;
      }
    }
    Shape& shape = shapes_.emplace_back();
    shape.words = words;
    shape.lines = 1;
    shape.first_line = line_number;
    shape.first_text = line;
    return shape;
  }

  // Counts the words in number columns, and keeps a few of them.
  void note_word_columns(std::string_view line, std::uint32_t word_columns) {
    std::vector<std::string_view> words;
    split_tokens(line, header_.names.size(), words);
    for (std::size_t j = 0; j < words.size(); ++j) {
      if ((word_columns >> j & 1) == 0) continue;
      ++words_in_column_[j];
      if (words[j].size() <= kNatChars) ++short_words_in_column_[j];
      std::vector<std::string>& samples = samples_[j];
      if (samples.size() < kSamples && std::find(samples.begin(), samples.end(),
                                                 words[j]) == samples.end()) {
        samples.emplace_back(words[j]);
      }
    }
  }

  std::string samples_of(std::size_t column) const {
    std::string joined;
    for (const std::string& sample : samples_[column]) {
      if (!joined.empty()) joined += ", ";
      joined += sample;
    }
    return joined;
  }

  // Whether the cells of number column `column` hold words in most player
  // lines.
  bool holds_words(std::size_t column) const {
    const ColumnKey* key = header_.columns[column];
    return key != nullptr && key->number != nullptr &&
           words_in_column_[column] * 2 > player_lines_;
  }

  // Most lines have more words than the header has names. False when the
  // words show names of two words instead, which each line's own notice
  // tells.
  bool header_misses_names(const Shape& most, TextReader& reader) {
    const std::size_t names = header_.names.size();
    const std::size_t name_column = column_index(header_, "Name");
    std::size_t with_words = names;
    for (std::size_t j = 0; j < names && with_words == names; ++j) {
      if (holds_words(j)) with_words = j;
    }
    const bool nat_like =
        with_words < names && !header_.names_column("Nat") &&
        short_words_in_column_[with_words] * 2 > words_in_column_[with_words];
    if (with_words == name_column + 1 && !nat_like) return false;
    // Where a name was lost, as the words stand under the names of an
    // aligned table. A name deleted with the blanks around it moves the
    // later names over the words: then only the words in number columns
    // show where it was.
    std::size_t out_of_line = names;
    const bool aligned = header_.aligned() &&
                         most.first_text.find('\t') == std::string_view::npos;
    if (aligned) {
      std::vector<std::string_view> words;
      split_tokens(most.first_text, std::string_view::npos, words);
      out_of_line = name_lost_before(header_, most.first_text, words);
    }
    const std::size_t before = std::min(with_words, out_of_line);
    const std::vector<std::string_view> unnamed = guide_columns_not_named();
    std::string_view probable;
    bool after_needed = false;
    if (nat_like) {
      probable = "Nat";
    } else {
      std::vector<std::string_view> needed;
      for (std::string_view missing : header_.missing) {
        if (is_one_of(missing, kNeededColumns)) needed.push_back(missing);
      }
      if (needed.size() == 1) {
        probable = needed[0];
      } else if (needed.empty() && unnamed.size() == 1 &&
                 most.words == names + 1) {
        // The one column of the guide's roster that the header lacks.
        probable = unnamed[0];
        after_needed = is_after_needed_columns(probable);
      }
    }
    ReadNotice notice;
    notice.line = 1;
    notice.words = most.words;
    notice.names = names;
    if (before == names && probable.empty() && unnamed.empty()) {
      // The header names every column of the guide's roster and no word
      // shows a name lost among them: the words after the last name have
      // no column, and the run ignores them.
      notice.kind = NoticeKind::kWordsPastLastName;
      notice.detail = header_.names.back();
      reader.notice(std::move(notice));
      return true;
    }
    notice.kind = NoticeKind::kHeaderMissesAName;
    if (before < names) notice.detail = header_.names[before];
    if (before == with_words && with_words < names) {
      notice.extra = samples_of(with_words);
    }
    notice.third = probable;
    notice.after_needed =
        before < names ? needed_columns_before(before) : after_needed;
    notice.affects_values = true;
    absorbed_ = probable;
    reader.notice(std::move(notice));
    return true;
  }

  // Whether the header names every column the valuation needs, each
  // before column `column`.
  bool needed_columns_before(std::size_t column) const {
    return std::all_of(std::begin(kNeededColumns), std::end(kNeededColumns),
                       [this, column](std::string_view needed) {
                         return column_index(header_, needed) < column;
                       });
  }

  // The columns of the guide's roster that the header does not name.
  std::vector<std::string_view> guide_columns_not_named() const {
    std::vector<std::string_view> unnamed;
    for (std::string_view column : kGuideColumns) {
      if (!header_.names_column(column)) unnamed.push_back(column);
    }
    return unnamed;
  }

  // Most lines have fewer words than the header has names.
  bool lines_miss_columns(const Shape& most, TextReader& reader) {
    std::vector<std::string_view> words;
    split_tokens(most.first_text, std::string_view::npos, words);
    bool at_end = false;
    const std::string_view blank =
        probably_blank_column(header_, most.first_text, words, &at_end);
    const std::size_t from = blank.empty() ? 0 : column_index(header_, blank);
    ReadNotice notice;
    notice.line = most.first_line;
    notice.kind = NoticeKind::kLinesMissAColumn;
    notice.words = most.words;
    notice.names = header_.names.size();
    const bool players = most.words >= kMinPlayerTokens;
    // Too short to be players, they are skipped whichever column it is.
    weigh_missing_cell(header_, players || !at_end ? blank : "", at_end,
                       notice);
    if (players) {
      notice.extra = needed_reads(header_, from, most.first_player);
    } else {
      notice.third.clear();
      notice.affects_values = true;
    }
    reader.notice(std::move(notice));
    return true;
  }

  void notice_words_in_number_columns(TextReader& reader) {
    if (player_lines_ == 0) return;
    const std::vector<const ColumnKey*>& columns = header_.columns;
    for (std::size_t j = 0; j < columns.size(); ++j) {
      if (!holds_words(j) || !is_one_of(columns[j]->key, kUsedColumns)) {
        continue;
      }
      // Of a column named twice, the rightmost counts.
      if (std::find(columns.begin() + static_cast<std::ptrdiff_t>(j) + 1,
                    columns.end(), columns[j]) != columns.end()) {
        continue;
      }
      ReadNotice notice;
      notice.line = 1;
      notice.kind = NoticeKind::kWordsInNumberColumn;
      notice.detail = header_.names[j];
      notice.extra = samples_of(j);
      notice.affects_values = true;
      reader.notice(std::move(notice));
    }
  }

  // A name of two words, when the word after the name is no number, or
  // else words past the last name.
  ReadNotice more_words(const std::vector<std::string_view>& words,
                        std::size_t line_number, const PlayerRecord& player,
                        std::uint32_t word_columns) const {
    const std::size_t name_column = column_index(header_, "Name");
    ReadNotice notice;
    notice.line = line_number;
    if (name_column + 1 < words.size() &&
        leading_int(words[name_column + 1]).status == IntStatus::kNoDigits) {
      notice.kind = NoticeKind::kBlankInName;
      notice.detail = words[name_column];
      notice.detail += ' ';
      notice.detail += words[name_column + 1];
      notice.extra = needed_reads(header_, name_column + 1, player);
      notice.affects_values = true;
      return notice;
    }
    notice.kind = NoticeKind::kExtraWords;
    // A word where a column that the run uses wants a number: a word too
    // many stands before it, and moves the cells after it.
    for (std::size_t j = 0; j < header_.columns.size() && j < words.size();
         ++j) {
      const ColumnKey* column = header_.columns[j];
      if ((word_columns >> j & 1) == 0 || column == nullptr ||
          !is_one_of(column->key, kUsedColumns)) {
        continue;
      }
      notice.detail = header_.names[j];
      notice.extra = words[j];
      notice.affects_values = true;
      break;
    }
    return notice;
  }

  // The column whose cell is probably blank on a line one word short of a
  // player line in a roster whose header names that many columns.
  std::string blank_cell_of_short_line(std::string_view line,
                                       std::size_t words) const {
    if (words + 1 != header_.names.size()) return {};
    std::vector<std::string_view> tokens;
    split_tokens(line, kMaxColumns, tokens);
    return std::string(probably_blank_column(header_, line, tokens));
  }

  const Header& header_;
  std::vector<Shape> shapes_;  // in the order first seen
  std::vector<Pending> pending_;
  std::size_t player_lines_ = 0;
  std::size_t short_lines_ = 0;
  // Per named column: player lines whose token there holds no number,
  // those of them of at most kNatChars characters, and a few of them.
  std::vector<std::size_t> words_in_column_;
  std::vector<std::size_t> short_words_in_column_;
  std::vector<std::vector<std::string>> samples_;
  std::string_view absorbed_;  // a missing column the header's notice names
};

// Keeps the name on a skipped line, so that the checker can tell why a note
// of that player is dropped.
// False where the line has no word in the name's column: no player to
// name.
bool note_skipped_line(const Header& header, std::string_view line,
                       std::size_t line_number, RosterRead& result) {
  std::vector<std::string_view> words;
  split_tokens(line, kMaxColumns, words);
  const std::size_t name_column = column_index(header, "Name");
  if (name_column >= words.size()) return false;
  result.skipped_lines.push_back(
      {std::string(words[name_column]), line_number});
  return true;
}

// The first piece of a long line, which is no player line: where the whole
// line holds a player line's words, the player is skipped for its length,
// and the line's notice says so in place of the long line's.
void notice_long_player_line(const Header& header, std::string_view roster,
                             std::string_view first_piece,
                             std::size_t line_number, ReadNotices* notices,
                             RosterRead& result) {
  const auto start =
      static_cast<std::size_t>(first_piece.data() - roster.data());
  const std::string_view whole =
      roster.substr(start, roster.find('\n', start) - start);
  if (!has_tokens(whole, kMinPlayerTokens) ||
      !note_skipped_line(header, whole, line_number, result)) {
    return;
  }
  for (auto notice = notices->rbegin(); notice != notices->rend(); ++notice) {
    if (notice->kind == NoticeKind::kLongLine && notice->line == line_number) {
      notice->kind = NoticeKind::kLongPlayerLine;
      notice->detail = result.skipped_lines.back().name;
      return;
    }
  }
}

}  // namespace

std::string_view column_in_other_capitals(std::string_view name) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (const ColumnKey& column : kColumnKeys) {
    if (column.key != name &&
        std::equal(column.key.begin(), column.key.end(), name.begin(),
                   name.end(),
                   [&](char a, char b) { return lower(a) == lower(b); })) {
      return column.key;
    }
  }
  return {};
}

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
  if (reader.takes_notices()) notice_header(header, reader);

  reader.read_line(line);  // the row of dashes under the header
  if (reader.takes_notices() && has_tokens(line, kMinPlayerTokens)) {
    reader.notice(reader.line_number(), NoticeKind::kHeaderIsAPlayerLine);
    note_skipped_line(header, line, reader.line_number(), result);
  }

  LineShapes shapes(header);
  std::size_t long_line = 0;  // the last line read in pieces
  while (static_cast<int>(result.players.size()) < capacity &&
         reader.read_line(line)) {
    // Read in place; dropped again if the line is no player line.
    PlayerRecord& player = result.players.emplace_back(kBlankPlayer);
    const LineRead read =
        read_player_line(line, columns, reader.takes_notices(), player);
    if (read.tokens < kMinPlayerTokens) {
      result.players.pop_back();
      if (reader.takes_notices() && !read.only_dashes) {
        if (!reader.piece_of_long_line()) {
          shapes.add_short_line(line, reader.line_number(), read.tokens);
          note_skipped_line(header, line, reader.line_number(), result);
        } else if (reader.line_number() != long_line) {
          long_line = reader.line_number();
          notice_long_player_line(header, roster, line, long_line, notices,
                                  result);
        }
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
      shapes.add_player_line(line, reader.line_number(), player,
                             read.word_columns);
    }
  }
  if (reader.takes_notices()) {
    shapes.record(reader, !result.players.empty());
    notice_lines_past_limit(reader, NoticeKind::kPlayerPastLimit,
                            [](std::string_view rest) {
                              return has_tokens(rest, kMinPlayerTokens);
                            });
  }
  return result;
}

}  // namespace league
