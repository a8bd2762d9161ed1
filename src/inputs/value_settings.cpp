#include "inputs/value_settings.h"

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

// Applies one key line. Returns false when the key's number does not fit.
bool apply_key_line(std::string_view line, Keys& keys) {
  std::vector<std::string_view> tokens;
  split_tokens(line, 1, tokens);
  if (tokens.empty()) return true;
  std::int32_t* key = find_key(tokens[0], keys);
  if (key == nullptr) return true;
  const std::size_t key_end =
      static_cast<std::size_t>(tokens[0].data() - line.data()) +
      tokens[0].size();
  const IntScan scan = scan_int(line, key_end);
  if (scan.status == IntStatus::kOutOfRange) return false;
  // A key without a readable number keeps what it had.
  if (scan.status == IntStatus::kOk) *key = scan.value;
  return true;
}

enum class RowScan { kRow, kNotARow, kOutOfRange };

// Scans the six integers that begin a value-table line.
RowScan scan_value_row(std::string_view line, ValueRow& row) {
  std::int32_t* const fields[kValueRowFields] = {
      &row.main_skill,  &row.value_at_16, &row.value_at_20,
      &row.value_at_22, &row.value_at_30, &row.base_wage};
  std::size_t pos = 0;
  for (std::int32_t* field : fields) {
    const IntScan scan = scan_int(line, pos);
    if (scan.status == IntStatus::kOutOfRange) return RowScan::kOutOfRange;
    if (scan.status == IntStatus::kNoDigits) return RowScan::kNotARow;
    *field = scan.value;
    pos = scan.end;
  }
  return RowScan::kRow;
}

SettingsRead out_of_range(std::string_view line) {
  SettingsRead result;
  result.out_of_range_line = without_line_end(line);
  return result;
}

}  // namespace

SettingsRead read_value_settings(std::istream& in) {
  TextReader reader(in);
  std::string line;
  Keys keys;

  reader.read_line(line);
  reader.read_line(line);

  for (int count = 0; count < kMaxKeyLines && reader.read_line(line); ++count) {
    if (without_line_end(line) == kEndOfKeys) break;
    if (!apply_key_line(line, keys)) return out_of_range(line);
  }

  reader.read_line(line);
  reader.read_line(line);

  SettingsRead result;
  ValueSettings& settings = result.settings;
  while (settings.row_count() < kMaxValueRows && reader.read_line(line)) {
    ValueRow row;
    const RowScan scan = scan_value_row(line, row);
    if (scan == RowScan::kOutOfRange) return out_of_range(line);
    if (scan == RowScan::kRow) settings.rows.push_back(row);
  }

  settings.second_skill_factor = keys.second_skill / 1000.0;
  settings.third_skill_factor = keys.third_skill / 1000.0;
  settings.age_multiplier = keys.age_multiplier;
  return result;
}

}  // namespace league
