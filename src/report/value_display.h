// The wage and value cells of a report line: eight characters wide for
// every usual amount, left-aligned and filled with blanks.
#ifndef LEAGUE_REPORT_VALUE_DISPLAY_H_
#define LEAGUE_REPORT_VALUE_DISPLAY_H_

#include <cstdint>
#include <string>

namespace league {

// The wage to the unit, with a comma before the last three digits from 1000
// on: "999     ", "1,005   ", "123,045 ". From one million on the cell
// grows ("1234,567 "); a negative wage is the plain number.
std::string format_wage(std::int32_t wage);

// The value rounded down: thousands in fixed steps below a million ("125K
// "), then millions with a tenth below ten million ("1.9M") and a quarter
// from ten million on ("12.25M").
std::string format_value(std::int32_t value);

// The same cells, appended to `out`.
void append_wage(std::string& out, std::int32_t wage);
void append_value(std::string& out, std::int32_t value);

// Appends `number` as printf's "%d" writes it. The report line uses it for
// its other number cells too.
void append_number(std::string& out, std::int32_t number);

// The same, right-aligned in at least `width` characters ("%3d" for 3).
void append_right_aligned(std::string& out, std::int32_t number,
                          std::size_t width);

}  // namespace league

#endif  // LEAGUE_REPORT_VALUE_DISPLAY_H_
