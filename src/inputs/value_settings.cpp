#include "inputs/value_settings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "textfile/text_file.h"

namespace league {

namespace {

constexpr int kValueRowFields = 6;
constexpr std::string_view kEndOfKeys = "VALUES";

// The integer keys, read before they become the settings.
struct Keys {
  std::int32_t second_skill = 0;
  std::int32_t third_skill = 0;
  std::array<std::int32_t, kOldestKeyedAge + 1> age_multiplier{};
};

std::int32_t* find_key(std::string_view name, Keys& keys) {
  if (name == "Second_Skill") return &keys.second_skill;
  if (name == "Third_Skill") return &keys.third_skill;
  // An age's key is the age, written plainly ("17", never "017").
  for (std::int32_t age = kYoungestAge; age <= kOldestKeyedAge; ++age) {
    if (has_age_key(age) && name == std::to_string(age)) {
      return &keys.age_multiplier[age];
    }
  }
  return nullptr;
}

// The names of every key, for the notices of missing keys.
std::vector<std::string> key_names() {
  std::vector<std::string> names = {"Second_Skill", "Third_Skill"};
  for (std::int32_t age = kYoungestAge; age <= kOldestKeyedAge; ++age) {
    if (has_age_key(age)) names.push_back(std::to_string(age));
  }
  return names;
}

constexpr bool is_separator(char c) { return c == '.' || c == ','; }

// A number written with a point or a comma in it ("1.150", "1,445"), as
// it stands in the line, and where it begins: a scan of it stops at the
// separator.
struct NumberInLine {
  std::string_view text;  // empty when the number has no separator
  std::size_t end = 0;    // where the plain scan of the number stops
};

// The number whose scan starts at `pos`, if it goes on with a separator
// and more digits after its integer.
NumberInLine separated_number(std::string_view line, std::size_t pos) {
  while (pos < line.size() && is_white_space(line[pos])) ++pos;
  const IntScan scan = scan_int(line, pos);
  NumberInLine number;
  number.end = scan.end;
  std::size_t end = scan.end;
  if (scan.status != IntStatus::kOk) return number;
  while (end + 1 < line.size() && is_separator(line[end]) &&
         is_digit(line[end + 1])) {
    ++end;
    while (end < line.size() && is_digit(line[end])) ++end;
  }
  if (end > scan.end) number.text = line.substr(pos, end - pos);
  return number;
}

// The whole number that `text` probably means, in thousandths for a key
// ("0.3" and "1.150" are 300 and 1150) and as digits without their
// separators elsewhere ("1,445" is 1445). Empty where it does not show (a
// row's "12.5", a key's "1.1505").
std::string meant_number(std::string_view text, bool in_thousandths) {
  std::string sign;
  if (text.front() == '-' || text.front() == '+') {
    if (text.front() == '-') sign = "-";
    text.remove_prefix(1);
  }
  constexpr std::size_t kDecimals = 3;
  const std::size_t first = text.find_first_of(".,");
  std::string digits(text.substr(0, first));
  std::string_view rest = text.substr(first + 1);
  // A key of less than 10 with one point or comma is a decimal: the keys
  // are about 1000 and below, in thousandths.
  const std::size_t significant =
      digits.size() - std::min(digits.find_first_not_of('0'), digits.size());
  const bool decimal = in_thousandths && significant <= 1 &&
                       rest.find_first_of(".,") == std::string_view::npos;
  if (decimal) {
    if (rest.size() > kDecimals &&
        rest.find_first_not_of('0', kDecimals) != std::string_view::npos) {
      return {};
    }
    std::string thousandths(rest.substr(0, kDecimals));
    thousandths.resize(kDecimals, '0');
    digits += thousandths;
  } else {
    // Groups of three digits: thousands separators.
    for (std::size_t start = 0; start <= rest.size();) {
      const std::size_t end =
          std::min(rest.find_first_of(".,", start), rest.size());
      if (end - start != kDecimals) return {};
      digits += rest.substr(start, kDecimals);
      start = end + 1;
    }
  }
  const std::size_t leading_zeros =
      std::min(digits.find_first_not_of('0'), digits.size() - 1);
  digits.erase(0, leading_zeros);
  return digits == "0" ? digits : sign + digits;
}

// Whether a CSV cell is one number, as a spreadsheet writes it.
bool is_number_cell(std::string_view cell) {
  if (cell.empty()) return false;
  if (cell.front() == '-' || cell.front() == '+') cell.remove_prefix(1);
  return !cell.empty() && is_digit(cell.front()) &&
         std::none_of(cell.begin(), cell.end(), is_white_space);
}

// The cells of `line` between `separator`s, without their padding; the
// empty ones at its end, with which a spreadsheet fills a row, left out.
std::vector<std::string_view> csv_cells(std::string_view line, char separator) {
  std::vector<std::string_view> cells;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(line.find(separator, start), line.size());
    cells.push_back(csv_cell(line.substr(start, end - start)));
    if (end == line.size()) break;
    start = end + 1;
  }
  while (!cells.empty() && cells.back().empty()) cells.pop_back();
  return cells;
}

// A line whose first word is joined to the rest by commas or semicolons,
// as a spreadsheet saves CSV: `cells_needed` cells of which the first
// passes `first_cell` and the others are numbers. The separator, or 0.
template <typename FirstCell>
char joined_by(std::string_view line, std::size_t cells_needed,
               FirstCell first_cell) {
  std::vector<std::string_view> first_word;
  split_tokens(line, 1, first_word);
  if (first_word.empty()) return 0;
  for (const char separator : {',', ';'}) {
    if (first_word[0].find(separator) == std::string_view::npos) continue;
    const std::vector<std::string_view> cells = csv_cells(line, separator);
    if (cells.size() < cells_needed || !first_cell(cells[0])) continue;
    if (std::all_of(cells.begin() + 1,
                    cells.begin() + static_cast<std::ptrdiff_t>(cells_needed),
                    is_number_cell)) {
      return separator;
    }
  }
  return 0;
}

SeparatedNumber joined_line(std::string_view line, char separator,
                            std::size_t line_number) {
  SeparatedNumber found;
  found.line = line_number;
  found.joined_by = separator;
  std::string_view text = without_line_end(line);
  while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
  found.written = text;
  for (std::string_view cell : csv_cells(text, separator)) {
    if (!found.meant.empty()) found.meant += ' ';
    found.meant += cell;
  }
  return found;
}

SeparatedNumber separated(std::string_view number, bool key,
                          std::size_t line_number) {
  SeparatedNumber found;
  found.line = line_number;
  found.written = number;
  found.meant = meant_number(number, key);
  found.key = key;
  return found;
}

// The word of a number that the run reads at `number_start` and whose
// scan stops at `number_end`, when other characters follow the number
// directly ("15%", "300k", "1150."): the run would read the number alone.
// Empty when a blank or the line's end follows it.
std::string_view followed_number(std::string_view line,
                                 std::size_t number_start,
                                 std::size_t number_end) {
  while (number_start < number_end && is_white_space(line[number_start])) {
    ++number_start;
  }
  if (number_end >= line.size() || is_white_space(line[number_end])) return {};
  std::size_t end = number_end;
  while (end < line.size() && !is_white_space(line[end])) ++end;
  return line.substr(number_start, end - number_start);
}

// What follows a number of a key (`key`) or of the value table in `rest`,
// and so what the official probably means by it: a key is in thousandths,
// so a key of 15% is 150; a value "300k" is in thousands already, as the
// table is.
SeparatedNumber::Followed followed_by(std::string_view rest, bool key) {
  using Followed = SeparatedNumber::Followed;
  if (key && rest == "%") return Followed::kByPercent;
  if (!key && (rest == "k" || rest == "K")) return Followed::kByThousands;
  return Followed::kByOther;
}

SeparatedNumber followed(std::string_view word, std::size_t number_length,
                         std::int32_t number, bool key,
                         std::size_t line_number) {
  SeparatedNumber found;
  found.line = line_number;
  found.written = word;
  found.key = key;
  found.followed = followed_by(word.substr(number_length), key);
  std::int64_t meant = number;
  if (found.followed == SeparatedNumber::Followed::kByPercent) meant *= 10;
  // Empty where the number so changed would not fit 32 bits.
  if (meant >= std::numeric_limits<std::int32_t>::min() &&
      meant <= std::numeric_limits<std::int32_t>::max()) {
    found.meant = std::to_string(meant);
  }
  return found;
}

enum class LineScan { kRead, kOutOfRange, kSeparated };

// Applies one key line. `seen` collects the keys set so far, for the
// notices; `stop` gets a number written with a separator.
LineScan apply_key_line(std::string_view line, Keys& keys, TextReader& reader,
                        std::vector<std::string>& seen, SeparatedNumber& stop) {
  std::vector<std::string_view> tokens;
  split_tokens(line, 1, tokens);
  if (tokens.empty()) return LineScan::kRead;
  const char joined = joined_by(line, 2, [&keys](std::string_view cell) {
    return find_key(cell, keys) != nullptr;
  });
  if (joined != 0) {
    stop = joined_line(line, joined, reader.line_number());
    return LineScan::kSeparated;
  }
  std::int32_t* key = find_key(tokens[0], keys);
  if (key == nullptr) {
    reader.notice(reader.line_number(), NoticeKind::kUnknownKeyLine,
                  std::string(tokens[0]));
    return LineScan::kRead;
  }
  const std::size_t key_end =
      static_cast<std::size_t>(tokens[0].data() - line.data()) +
      tokens[0].size();
  const IntScan scan = scan_int(line, key_end);
  if (scan.status == IntStatus::kOutOfRange) return LineScan::kOutOfRange;
  const NumberInLine number = separated_number(line, key_end);
  if (!number.text.empty()) {
    stop = separated(number.text, true, reader.line_number());
    return LineScan::kSeparated;
  }
  if (scan.status == IntStatus::kOk) {
    if (const std::string_view word = followed_number(line, key_end, scan.end);
        !word.empty()) {
      const std::size_t digits =
          scan.end - static_cast<std::size_t>(word.data() - line.data());
      stop = followed(word, digits, scan.value, true, reader.line_number());
      return LineScan::kSeparated;
    }
  }
  if (reader.takes_notices()) {
    if (scan.status == IntStatus::kNoDigits) {
      reader.notice(reader.line_number(), NoticeKind::kKeyWithoutNumber,
                    std::string(tokens[0]));
    }
    if (std::find(seen.begin(), seen.end(), tokens[0]) != seen.end()) {
      reader.notice(reader.line_number(), NoticeKind::kKeyRepeated,
                    std::string(tokens[0]));
    }
    seen.emplace_back(tokens[0]);
  }
  // A key without a readable number keeps what it had.
  if (scan.status == IntStatus::kOk) *key = scan.value;
  return LineScan::kRead;
}

enum class RowScan { kRow, kNotARow, kOutOfRange };

// Scans the six integers that begin a value-table line; `numbers` tells
// how many it found.
RowScan scan_value_row(std::string_view line, ValueRow& row, int& numbers) {
  std::int32_t* const fields[kValueRowFields] = {
      &row.main_skill,  &row.value_at_16, &row.value_at_20,
      &row.value_at_22, &row.value_at_30, &row.base_wage};
  std::size_t pos = 0;
  numbers = 0;
  for (std::int32_t* field : fields) {
    const IntScan scan = scan_int(line, pos);
    if (scan.status == IntStatus::kOutOfRange) return RowScan::kOutOfRange;
    if (scan.status == IntStatus::kNoDigits) return RowScan::kNotARow;
    *field = scan.value;
    pos = scan.end;
    ++numbers;
  }
  return RowScan::kRow;
}

// A value-table line whose numbers are joined as CSV, or the first of the
// numbers it begins with that is written with a point or a comma; `stop`
// is left as it is when there is neither.
void find_separated_in_row(std::string_view line, int numbers,
                           std::size_t line_number, SeparatedNumber& stop) {
  const char joined =
      joined_by(line, kValueRowFields,
                [](std::string_view cell) { return is_number_cell(cell); });
  if (joined != 0) {
    stop = joined_line(line, joined, line_number);
    return;
  }
  if (numbers == 0) return;
  std::size_t pos = 0;
  for (int i = 0; i < kValueRowFields && i < numbers; ++i) {
    const NumberInLine number = separated_number(line, pos);
    if (!number.text.empty()) {
      stop = separated(number.text, false, line_number);
      return;
    }
    if (const std::string_view word = followed_number(line, pos, number.end);
        !word.empty()) {
      const std::size_t digits =
          number.end - static_cast<std::size_t>(word.data() - line.data());
      stop =
          followed(word, digits, scan_int(line, pos).value, false, line_number);
      return;
    }
    pos = number.end;
  }
}

SettingsRead out_of_range(std::string_view line, TextReader& reader) {
  SettingsRead result;
  result.out_of_range_line = without_line_end(line);
  reader.notice(reader.line_number(), NoticeKind::kNumberOutOfRange,
                result.out_of_range_line);
  return result;
}

SettingsRead separated_stop(SeparatedNumber stop, TextReader& reader) {
  SettingsRead result;
  reader.notice(stop.line, NoticeKind::kNumberWithSeparator, stop.written);
  result.separated = std::move(stop);
  return result;
}

bool has_row_for(const ValueSettings& settings, std::int32_t main_skill) {
  return std::any_of(settings.rows.begin(), settings.rows.end(),
                     [main_skill](const ValueRow& row) {
                       return row.main_skill == main_skill;
                     });
}

}  // namespace

SettingsRead read_value_settings(std::string_view in, ReadNotices* notices) {
  TextReader reader(in, notices);
  std::string_view line;
  Keys keys;

  reader.read_line(line);
  reader.read_line(line);

  std::vector<std::string> seen_keys;
  bool values_line = false;
  for (int count = 0; count < kMaxKeyLines && reader.read_line(line); ++count) {
    if (without_line_end(line) == kEndOfKeys) {
      values_line = true;
      break;
    }
    SeparatedNumber stop;
    switch (apply_key_line(line, keys, reader, seen_keys, stop)) {
      case LineScan::kRead:
        break;
      case LineScan::kOutOfRange:
        return out_of_range(line, reader);
      case LineScan::kSeparated:
        return separated_stop(std::move(stop), reader);
    }
  }
  if (reader.takes_notices()) {
    // One notice for all of them: one cause, most often.
    ReadNotice missing;
    missing.kind = NoticeKind::kKeyMissing;
    for (const std::string& key : key_names()) {
      if (std::find(seen_keys.begin(), seen_keys.end(), key) ==
          seen_keys.end()) {
        if (missing.words++ > 0) missing.detail += ", ";
        missing.detail += key;
      }
    }
    if (missing.words > 0) reader.notice(std::move(missing));
  }

  reader.read_line(line);
  if (!values_line && !line.empty()) {
    reader.notice(reader.line_number(), NoticeKind::kNoValuesLine);
  }
  reader.read_line(line);

  SettingsRead result;
  ValueSettings& settings = result.settings;
  while (settings.row_count() < kMaxValueRows && reader.read_line(line)) {
    ValueRow row;
    int numbers = 0;
    const RowScan scan = scan_value_row(line, row, numbers);
    if (scan == RowScan::kOutOfRange) return out_of_range(line, reader);
    SeparatedNumber stop;
    find_separated_in_row(line, numbers, reader.line_number(), stop);
    if (stop.line != 0) return separated_stop(std::move(stop), reader);
    if (reader.takes_notices() && numbers > 0 && numbers < kValueRowFields) {
      reader.notice(reader.line_number(), NoticeKind::kShortRow,
                    std::to_string(numbers));
    }
    if (scan == RowScan::kRow) {
      if (reader.takes_notices() && has_row_for(settings, row.main_skill)) {
        reader.notice(reader.line_number(), NoticeKind::kRepeatedRow,
                      std::to_string(row.main_skill));
      }
      settings.rows.push_back(row);
    }
  }
  if (reader.takes_notices()) {
    notice_lines_past_limit(
        reader, NoticeKind::kRowPastLimit, [](std::string_view rest) {
          ValueRow row;
          int numbers = 0;
          return scan_value_row(rest, row, numbers) == RowScan::kRow;
        });
  }

  settings.second_skill_factor = keys.second_skill / 1000.0;
  settings.third_skill_factor = keys.third_skill / 1000.0;
  settings.age_multiplier = keys.age_multiplier;
  return result;
}

}  // namespace league
