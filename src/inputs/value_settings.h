// The value settings: skill factors, age multipliers and the value table.
#ifndef LEAGUE_INPUTS_VALUE_SETTINGS_H_
#define LEAGUE_INPUTS_VALUE_SETTINGS_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textfile/read_notice.h"

namespace league {

// The most rows the value table holds; the rest of the file is not read.
inline constexpr int kMaxValueRows = 50;

// The most lines of the key section: after so many it ends, VALUES or not.
inline constexpr int kMaxKeyLines = 22;

// The oldest age with a multiplier key; an older player is valued as one
// of this age.
inline constexpr int kOldestKeyedAge = 38;

// One line of the value table. The values are in thousands.
struct ValueRow {
  std::int32_t main_skill = 0;
  std::int32_t value_at_16 = 0;
  std::int32_t value_at_20 = 0;
  std::int32_t value_at_22 = 0;
  std::int32_t value_at_30 = 0;
  std::int32_t base_wage = 0;

  friend bool operator==(const ValueRow&, const ValueRow&) = default;
};

// The value table's age bands, from the youngest: the age that opens each
// band, the table's column for it and that column's field of a row. The
// age that opens a band takes its column's value as it stands; each later
// age of the band, up to kOldestKeyedAge, has a key of its own, the
// multiplier of that value in thousandths.
struct AgeBand {
  std::int32_t first_age;
  std::string_view column;
  std::int32_t ValueRow::*value;
};
inline constexpr std::array<AgeBand, 4> kAgeBands = {{
    {16, "Val16", &ValueRow::value_at_16},
    {20, "Val20", &ValueRow::value_at_20},
    {22, "Val22", &ValueRow::value_at_22},
    {30, "Val30", &ValueRow::value_at_30},
}};
// The youngest age the bands know; a younger player is valued as one of
// this age.
inline constexpr std::int32_t kYoungestAge = kAgeBands.front().first_age;

// The band that `age` falls in; ages below the first band fall in it.
constexpr const AgeBand& age_band(std::int32_t age) {
  const AgeBand* band = &kAgeBands.front();
  for (const AgeBand& next : kAgeBands) {
    if (next.first_age <= age) band = &next;
  }
  return *band;
}

// Whether `age` opens its band, and so takes its column's value as it is.
constexpr bool opens_band(std::int32_t age) {
  return age_band(age).first_age == age;
}

// Whether `age` has a multiplier key in the settings: every age from the
// youngest to kOldestKeyedAge that opens no band.
constexpr bool has_age_key(std::int32_t age) {
  return age > kYoungestAge && age <= kOldestKeyedAge && !opens_band(age);
}

struct ValueSettings {
  double second_skill_factor = 0.0;
  double third_skill_factor = 0.0;
  // In thousandths, indexed by age. Only the ages that has_age_key() names
  // have keys; every other entry stays 0.
  std::array<std::int32_t, kOldestKeyedAge + 1> age_multiplier{};
  std::vector<ValueRow> rows;  // in file order, at most kMaxValueRows

  int row_count() const { return static_cast<int>(rows.size()); }
};

// A number that the settings cannot hold as it is written: with a decimal
// point, a decimal comma or a thousands separator ("0.3", "1.150",
// "1,445"), directly followed by other characters ("15%", "300k"), or a
// line whose numbers are joined by commas or semicolons, as a spreadsheet
// saves CSV ("14,400,600,800,450,1500"). Read by the rules of the format,
// "1.150" would be 1, "15%" 15 and such a row no row at all, so the run
// stops there.
struct SeparatedNumber {
  std::size_t line = 0;  // from 1; 0 when there is none
  std::string written;   // as it stands in the file
  // What to write instead: "1150", "14 400 600 800 450 1500"; empty where
  // it does not show ("12.5" in the value table).
  std::string meant;
  char joined_by = 0;  // ',' or ';' for a line saved as CSV
  bool key = false;    // on a key line: a number in thousandths
  // A number directly followed by other characters: `written` is the
  // whole word, `meant` the number the official probably means ("15%" of
  // a key is 150; "300k" of a value is 300).
  enum class Followed { kNo, kByOther, kByPercent, kByThousands };
  Followed followed = Followed::kNo;
};

struct SettingsRead {
  ValueSettings settings;
  // A line whose number does not fit 32 bits, without its line end; the
  // settings are then unusable.
  std::string out_of_range_line;
  // The first number written with a separator; the settings are then
  // unusable too.
  SeparatedNumber separated;

  bool ok() const { return out_of_range_line.empty() && separated.line == 0; }
};

// Reads the settings file from its start: two header lines, up to
// kMaxKeyLines key lines ended early by a line "VALUES", two more header
// lines, then the value table. It stops at the first number that does not
// fit 32 bits or is written with a separator. With `notices`, it also
// records what it passed over, and reads on past the last row it keeps to
// count the rows it leaves.
SettingsRead read_value_settings(std::string_view in,
                                 ReadNotices* notices = nullptr);

}  // namespace league

#endif  // LEAGUE_INPUTS_VALUE_SETTINGS_H_
