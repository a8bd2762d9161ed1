// The wage and value cells of a report line: eight characters wide for
// every usual amount, left-aligned and filled with blanks.
#ifndef LEAGUE_REPORT_VALUE_DISPLAY_H_
#define LEAGUE_REPORT_VALUE_DISPLAY_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace league {

// The wage to the unit, with a comma before the last three digits from 1000
// on: "999     ", "1,005   ", "123,045 ". From one million on the cell
// grows ("1234,567 "); a negative wage is the plain number.
std::string format_wage(std::int32_t wage);

// The value rounded down: thousands in fixed steps below a million ("125K
// "), then millions with a tenth below ten million ("1.9M") and a quarter
// from ten million on ("12.25M").
std::string format_value(std::int32_t value);

// The longest text of a 32-bit number, "-2147483648".
inline constexpr std::size_t kMaxNumberChars = 11;
// The longest wage and value cells, at the ends of the 32-bit range:
// "2147483,647 " has 12 characters, "-2147483648" 11; "-2147483K      "
// has 15.
inline constexpr std::size_t kMaxWageChars = 12;
inline constexpr std::size_t kMaxValueChars = 15;

// The same cells, written at `out`, which has room for at least
// kMaxWageChars or kMaxValueChars characters. Return the end of the cell.
char* write_wage(char* out, std::int32_t wage);
char* write_value(char* out, std::int32_t value);

// Writes `text` at `out`, which has room for it. Returns its end. Inline:
// a report line writes a few short texts.
inline char* write_text(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Writes `number` as printf's "%d" writes it, right-aligned in at least
// `width` characters ("%3d" for 3), at `out`, which has room for
// max(width, kMaxNumberChars) characters. Returns the end of the cell.
char* write_right_aligned(char* out, std::int32_t number, std::size_t width);

}  // namespace league

#endif  // LEAGUE_REPORT_VALUE_DISPLAY_H_
