#include "report/value_display.h"

#include <charconv>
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

// The cells are the output of printf formats such as "%d,00%d   " or
// "%d.%dM    ": the numbers, the literal text between them, and the blanks
// that end the format.
void append_cell(std::string& out, int first, std::string_view between,
                 int second, std::string_view after, std::size_t blanks) {
  append_number(out, first);
  out += between;
  append_number(out, second);
  out += after;
  out.append(blanks, ' ');
}

void append_cell(std::string& out, int number, std::string_view after,
                 std::size_t blanks) {
  append_number(out, number);
  out += after;
  out.append(blanks, ' ');
}

// "%dK      ", "%dK     " and "%dK    ".
void append_thousands(std::string& out, int thousands) {
  if (thousands < 10) return append_cell(out, thousands, "K", 6);
  if (thousands < 100) return append_cell(out, thousands, "K", 5);
  append_cell(out, thousand_step(thousands), "K", 4);
}

// Below ten million "%dM      ", or "%d.%dM    " with the tenth; from ten
// million on "%dM     ", or "%d.%dM  " with 25 or 75, "%d.%dM   " with 5.
void append_millions(std::string& out, int millions, int thousands) {
  if (millions < 10) {
    const int tenths = thousands / 100;
    if (tenths == 0) return append_cell(out, millions, "M", 6);
    return append_cell(out, millions, ".", tenths, "M", 4);
  }
  if (thousands < 250) return append_cell(out, millions, "M", 5);
  if (thousands < 500) return append_cell(out, millions, ".", 25, "M", 2);
  if (thousands < 750) return append_cell(out, millions, ".", 5, "M", 3);
  append_cell(out, millions, ".", 75, "M", 2);
}

}  // namespace

void append_number(std::string& out, std::int32_t number) {
  append_right_aligned(out, number, 0);
}

void append_right_aligned(std::string& out, std::int32_t number,
                          std::size_t width) {
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  const auto size = static_cast<std::size_t>(end - digits);
  if (size < width) out.append(width - size, ' ');
  out.append(digits, size);
}

void append_wage(std::string& out, std::int32_t wage) {
  if (wage < 1000) {
    // "%-8d": blanks after the number up to eight characters.
    const std::size_t start = out.size();
    append_number(out, wage);
    const std::size_t size = out.size() - start;
    if (size < 8) out.append(8 - size, ' ');
    return;
  }
  // The nine formats "%d,00%d   " to "%d,%d ": the thousands t, a comma,
  // the units r with zeros to three digits, and the blanks of t's size.
  static constexpr std::string_view kCommaAndZeros[] = {",00", ",0", ","};
  static constexpr std::size_t kBlanks[] = {3, 2, 1};
  const int t = wage / 1000;
  const int r = wage - 1000 * t;
  const int size = t < 10 ? 0 : t < 100 ? 1 : 2;
  const int zeros = r < 10 ? 0 : r < 100 ? 1 : 2;
  append_cell(out, t, kCommaAndZeros[zeros], r, "", kBlanks[size]);
}

void append_value(std::string& out, std::int32_t value) {
  if (value < 1000000) return append_thousands(out, value / 1000);
  const int millions = value / 1000000;
  append_millions(out, millions, (value - 1000000 * millions) / 1000);
}

std::string format_wage(std::int32_t wage) {
  std::string cell;
  append_wage(cell, wage);
  return cell;
}

std::string format_value(std::int32_t value) {
  std::string cell;
  append_value(cell, value);
  return cell;
}

}  // namespace league
