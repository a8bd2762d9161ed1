#include "report/value_display.h"

#include <cstdio>

namespace league {

namespace {

// Large enough for any of the formats below with two 32-bit numbers.
using CellBuffer = char[40];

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

// Each format ends in the blanks that make an amount of the usual size
// eight characters wide.
std::string format_thousands(int thousands) {
  CellBuffer cell;
  if (thousands < 10) {
    std::snprintf(cell, sizeof cell, "%dK      ", thousands);
  } else if (thousands < 100) {
    std::snprintf(cell, sizeof cell, "%dK     ", thousands);
  } else {
    std::snprintf(cell, sizeof cell, "%dK    ", thousand_step(thousands));
  }
  return cell;
}

std::string format_millions(int millions, int thousands) {
  CellBuffer cell;
  if (millions < 10) {
    const int tenths = thousands / 100;
    if (tenths == 0) {
      std::snprintf(cell, sizeof cell, "%dM      ", millions);
    } else {
      std::snprintf(cell, sizeof cell, "%d.%dM    ", millions, tenths);
    }
    return cell;
  }
  if (thousands < 250) {
    std::snprintf(cell, sizeof cell, "%dM     ", millions);
  } else if (thousands < 500) {
    std::snprintf(cell, sizeof cell, "%d.%dM  ", millions, 25);
  } else if (thousands < 750) {
    std::snprintf(cell, sizeof cell, "%d.%dM   ", millions, 5);
  } else {
    std::snprintf(cell, sizeof cell, "%d.%dM  ", millions, 75);
  }
  return cell;
}

}  // namespace

std::string format_wage(std::int32_t wage) {
  CellBuffer cell;
  if (wage < 1000) {
    std::snprintf(cell, sizeof cell, "%-8d", wage);
    return cell;
  }
  // The thousands t choose the row and the units below them r the column;
  // r keeps its leading zeros.
  static constexpr const char* kFormats[3][3] = {
      {"%d,00%d   ", "%d,0%d   ", "%d,%d   "},  // t < 10
      {"%d,00%d  ", "%d,0%d  ", "%d,%d  "},     // t < 100
      {"%d,00%d ", "%d,0%d ", "%d,%d "},        // t >= 100
  };
  const int t = wage / 1000;
  const int r = wage - 1000 * t;
  const int row = t < 10 ? 0 : t < 100 ? 1 : 2;
  const int column = r < 10 ? 0 : r < 100 ? 1 : 2;
  std::snprintf(cell, sizeof cell, kFormats[row][column], t, r);
  return cell;
}

std::string format_value(std::int32_t value) {
  if (value < 1000000) return format_thousands(value / 1000);
  const int millions = value / 1000000;
  return format_millions(millions, (value - 1000000 * millions) / 1000);
}

}  // namespace league
