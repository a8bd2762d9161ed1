#include "report/value_display.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace league {

namespace {

// The thousands steps of values from 100K to 999K, ascending.
constexpr int kThousandSteps[] = {100, 125, 150, 175, 200, 225, 250,
                                  275, 300, 325, 350, 375, 400, 450,
                                  500, 550, 600, 650, 700, 800, 900};

int thousand_step(int thousands) {
  int step = kThousandSteps[0];
  for (int candidate : kThousandSteps) {
    if (candidate <= thousands) step = candidate;
  }
  return step;
}

char* write_number(char* out, std::int32_t number) {
  return std::to_chars(out, out + kMaxNumberChars, number).ptr;
}

char* write_blanks(char* out, std::size_t count) {
  std::memset(out, ' ', count);
  return out + count;
}

// The cells are the output of printf formats such as "%d,00%d   " or
// "%d.%dM    ": the numbers, the literal text between them, and the blanks
// that end the format.
char* write_cell(char* out, int first, std::string_view between, int second,
                 std::string_view after, std::size_t blanks) {
  out = write_number(out, first);
  out = write_text(out, between);
  out = write_number(out, second);
  out = write_text(out, after);
  return write_blanks(out, blanks);
}

char* write_cell(char* out, int number, std::string_view after,
                 std::size_t blanks) {
  out = write_number(out, number);
  out = write_text(out, after);
  return write_blanks(out, blanks);
}

// "%dK      ", "%dK     " and "%dK    ".
char* write_thousands(char* out, int thousands) {
  if (thousands < 10) return write_cell(out, thousands, "K", 6);
  if (thousands < 100) return write_cell(out, thousands, "K", 5);
  return write_cell(out, thousand_step(thousands), "K", 4);
}

// Below ten million "%dM      ", or "%d.%dM    " with the tenth; from ten
// million on "%dM     ", or "%d.%dM  " with 25 or 75, "%d.%dM   " with 5.
char* write_millions(char* out, int millions, int thousands) {
  if (millions < 10) {
    const int tenths = thousands / 100;
    if (tenths == 0) return write_cell(out, millions, "M", 6);
    return write_cell(out, millions, ".", tenths, "M", 4);
  }
  if (thousands < 250) return write_cell(out, millions, "M", 5);
  if (thousands < 500) return write_cell(out, millions, ".", 25, "M", 2);
  if (thousands < 750) return write_cell(out, millions, ".", 5, "M", 3);
  return write_cell(out, millions, ".", 75, "M", 2);
}

}  // namespace

char* write_right_aligned(char* out, std::int32_t number, std::size_t width) {
  char digits[kMaxNumberChars];
  const char* end = write_number(digits, number);
  const auto size = static_cast<std::size_t>(end - digits);
  if (size < width) out = write_blanks(out, width - size);
  return write_text(out, std::string_view(digits, size));
}

char* write_wage(char* out, std::int32_t wage) {
  if (wage < 1000) {
    // "%-8d": blanks after the number up to eight characters.
    char* const start = out;
    out = write_number(out, wage);
    const auto size = static_cast<std::size_t>(out - start);
    return size < 8 ? write_blanks(out, 8 - size) : out;
  }
  // The nine formats "%d,00%d   " to "%d,%d ": the thousands t, a comma,
  // the units r with zeros to three digits, and the blanks of t's size.
  static constexpr std::string_view kCommaAndZeros[] = {",00", ",0", ","};
  static constexpr std::size_t kBlanks[] = {3, 2, 1};
  const int t = wage / 1000;
  const int r = wage - 1000 * t;
  const int size = t < 10 ? 0 : t < 100 ? 1 : 2;
  const int zeros = r < 10 ? 0 : r < 100 ? 1 : 2;
  return write_cell(out, t, kCommaAndZeros[zeros], r, "", kBlanks[size]);
}

char* write_value(char* out, std::int32_t value) {
  if (value < 1000000) return write_thousands(out, value / 1000);
  const int millions = value / 1000000;
  return write_millions(out, millions, (value - 1000000 * millions) / 1000);
}

std::string format_wage(std::int32_t wage) {
  char cell[kMaxWageChars];
  return std::string(cell, write_wage(cell, wage));
}

std::string format_value(std::int32_t value) {
  char cell[kMaxValueChars];
  return std::string(cell, write_value(cell, value));
}

}  // namespace league
