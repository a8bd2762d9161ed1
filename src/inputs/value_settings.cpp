#include "inputs/value_settings.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "textfile/text_file.h"

namespace league {

namespace {

constexpr int kMaxKeyLines = 22;
constexpr int kValueRowFields = 6;
constexpr std::string_view kEndOfKeys = "VALUES";

// The ages whose multiplier the key section may set; the key is the age.
struct AgeKey {
  std::string_view name;
  int age;
};
constexpr AgeKey kAgeKeys[] = {{"17", 17}, {"18", 18}, {"19", 19}, {"21", 21},
                               {"23", 23}, {"24", 24}, {"25", 25}, {"26", 26},
                               {"27", 27}, {"28", 28}, {"29", 29}, {"31", 31},
                               {"32", 32}, {"33", 33}, {"34", 34}, {"35", 35},
                               {"36", 36}, {"37", 37}, {"38", 38}};

// The integer keys, read before they become the settings.
struct Keys {
  std::int32_t second_skill = 0;
  std::int32_t third_skill = 0;
  std::array<std::int32_t, kOldestKeyedAge + 1> age_multiplier{};
};

std::int32_t* find_key(std::string_view name, Keys& keys) {
  if (name == "Second_Skill") return &keys.second_skill;
  if (name == "Third_Skill") return &keys.third_skill;
  for (const AgeKey& key : kAgeKeys) {
    if (name == key.name) return &keys.age_multiplier[key.age];
  }
  return nullptr;
}

// The names of every key, for the notices of missing keys.
std::vector<std::string_view> key_names() {
  std::vector<std::string_view> names = {"Second_Skill", "Third_Skill"};
  for (const AgeKey& key : kAgeKeys) names.push_back(key.name);
  return names;
}

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_separator(char c) { return c == '.' || c == ','; }

// A number written with a point or a comma in it ("1.150", "1,445"), as
// it stands in the line, and where it begins: a scan of it stops at the
// separator.
struct SeparatedNumber {
  std::string_view text;  // empty when the number has no separator
  std::size_t end = 0;    // where the plain scan of the number stops
};

// The number whose scan starts at `pos`, if it goes on with a separator
// and more digits after its integer.
SeparatedNumber separated_number(std::string_view line, std::size_t pos) {
  while (pos < line.size() && is_white_space(line[pos])) ++pos;
  const IntScan scan = scan_int(line, pos);
  SeparatedNumber number;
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
// separators in a value row ("1,445" is 1445). Empty where it does not
// show (a row's "12.5").
std::string meant_number(std::string_view text, bool in_thousandths) {
  const std::size_t first = text.find_first_of(".,");
  std::string digits(text.substr(0, first));
  std::string_view rest = text.substr(first + 1);
  if (in_thousandths && rest.find_first_of(".,") == std::string_view::npos) {
    std::string thousandths(rest.substr(0, 3));
    thousandths.resize(3, '0');
    digits += thousandths;
  } else {
    // Groups of three digits: thousands separators.
    for (std::size_t start = 0; start <= rest.size();) {
      const std::size_t end =
          std::min(rest.find_first_of(".,", start), rest.size());
      if (end - start != 3) return {};
      digits += rest.substr(start, 3);
      start = end + 1;
    }
  }
  const std::size_t leading_zeros =
      std::min(digits.find_first_not_of('0'), digits.size() - 1);
  return digits.substr(leading_zeros);
}

void notice_separated(TextReader& reader, NoticeKind kind,
                      std::string_view number, bool in_thousandths) {
  reader.notice(reader.line_number(), kind, std::string(number),
                meant_number(number, in_thousandths));
}

// Applies one key line. Returns false when the key's number does not fit.
// `seen` collects the keys set so far, for the notices.
bool apply_key_line(std::string_view line, Keys& keys, TextReader& reader,
                    std::vector<std::string>& seen) {
  std::vector<std::string_view> tokens;
  split_tokens(line, 1, tokens);
  if (tokens.empty()) return true;
  std::int32_t* key = find_key(tokens[0], keys);
  if (key == nullptr) {
    reader.notice(reader.line_number(), NoticeKind::kUnknownKeyLine,
                  std::string(tokens[0]));
    return true;
  }
  const std::size_t key_end =
      static_cast<std::size_t>(tokens[0].data() - line.data()) +
      tokens[0].size();
  const IntScan scan = scan_int(line, key_end);
  if (scan.status == IntStatus::kOutOfRange) return false;
  if (reader.takes_notices()) {
    if (scan.status == IntStatus::kNoDigits) {
      reader.notice(reader.line_number(), NoticeKind::kKeyWithoutNumber,
                    std::string(tokens[0]));
    }
    const SeparatedNumber number = separated_number(line, key_end);
    if (!number.text.empty()) {
      notice_separated(reader, NoticeKind::kNotAWholeNumber, number.text, true);
    }
    if (std::find(seen.begin(), seen.end(), tokens[0]) != seen.end()) {
      reader.notice(reader.line_number(), NoticeKind::kKeyRepeated,
                    std::string(tokens[0]));
    }
    seen.emplace_back(tokens[0]);
  }
  // A key without a readable number keeps what it had.
  if (scan.status == IntStatus::kOk) *key = scan.value;
  return true;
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

// What the checker wants to know of a value-table line: a number with a
// point or a comma among the six, which the row either stops at or takes
// as the digits before it.
void notice_row_numbers(std::string_view line, int numbers,
                        TextReader& reader) {
  std::size_t pos = 0;
  for (int i = 0; i < kValueRowFields && i < numbers; ++i) {
    const SeparatedNumber number = separated_number(line, pos);
    if (!number.text.empty()) {
      const bool cuts_row = i + 1 == numbers && numbers < kValueRowFields;
      notice_separated(reader,
                       cuts_row ? NoticeKind::kRowCutBySeparator
                                : NoticeKind::kNotAWholeNumber,
                       number.text, false);
      return;
    }
    pos = number.end;
  }
  if (numbers > 0 && numbers < kValueRowFields) {
    reader.notice(reader.line_number(), NoticeKind::kShortRow,
                  std::to_string(numbers));
  }
}

SettingsRead out_of_range(std::string_view line, TextReader& reader) {
  SettingsRead result;
  result.out_of_range_line = without_line_end(line);
  reader.notice(reader.line_number(), NoticeKind::kNumberOutOfRange,
                result.out_of_range_line);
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
    if (!apply_key_line(line, keys, reader, seen_keys)) {
      return out_of_range(line, reader);
    }
  }
  if (reader.takes_notices()) {
    for (std::string_view key : key_names()) {
      if (std::find(seen_keys.begin(), seen_keys.end(), key) ==
          seen_keys.end()) {
        reader.notice(0, NoticeKind::kKeyMissing, std::string(key));
      }
    }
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
    if (reader.takes_notices()) notice_row_numbers(line, numbers, reader);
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
