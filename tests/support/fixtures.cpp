/*
 * Builds league files as strings, without touching the disk. Settings and rosters are fixed
 * layouts filled in from simple formulas or the given players, so expected values can be worked
 * out by hand. The other functions return a changed copy of such a text: another factor, numbered
 * notes, or the same words as UTF-16 or CSV.
 */
#include "support/fixtures.h"

#include <cstdio>
#include <sstream>

namespace league::testing {

std::string settings_file(int lowest_skill, int highest_skill) {
  std::string file =
      "Value settings of the test league\r\n"
      "Key            Number\r\n"
      "Second_Skill   300\r\n"
      "Third_Skill    150\r\n";
  // Ages 20, 22 and 30 are left out: they have value columns of their own in the table below.
  const int multipliers[][2] = {{17, 1100}, {18, 1200}, {19, 1300}, {21, 1050},
                                {23, 1020}, {24, 1100}, {25, 1080}, {26, 1040},
                                {27, 1000}, {28, 950},  {29, 900},  {31, 955},
                                {32, 900},  {33, 820},  {34, 700},  {35, 600},
                                {36, 450},  {37, 300},  {38, 150}};
  for (const auto& [age, multiplier] : multipliers) {
    file += std::to_string(age) + "             " + std::to_string(multiplier) +
            "\r\n";
  }
  file +=
      "VALUES\r\n"
      "Skill  Val16  Val20  Val22  Val30   Wage\r\n"
      "----------------------------------------\r\n";
  for (int skill = lowest_skill; skill <= highest_skill; ++skill) {
    char row[96];
    // Skill 10 gives 250, 400, 500, 300 and a wage of 10 * 10 * 20 + 200 = 2200.
    std::snprintf(row, sizeof row, "%5d %6d %6d %6d %6d %6d\r\n", skill,
                  skill * 25, skill * 40, skill * 50, skill * 30,
                  skill * skill * 20 + 200);
    file += row;
  }
  return file;
}

std::string settings_with_second_skill(int factor) {
  std::string file = settings_file();
  // The spaces must match those in settings_file(): the number is taken to start right after them.
  const std::string key = "Second_Skill   ";
  const std::size_t number = file.find(key) + key.size();
  file.replace(number, file.find("\r\n", number) - number,
               std::to_string(factor));
  return file;
}

std::string roster_file(const std::vector<PlayerSpec>& players) {
  std::string file =
      "Name         Age Nat  St  Tk  Ps  Sh  Ag Abl Gam Sav Ktk Kps Sht Gls "
      "Ass  DP Inj Sus\r\n"
      "--------------------------------------------------------------------"
      "------------------\r\n";
  for (const PlayerSpec& p : players) {
    char line[256];
    // A name longer than 13 characters pushes the columns after it to the right.
    std::snprintf(line, sizeof line,
                  "%-13s%3d eng %3d %3d %3d %3d  10  30   0   0   0   0   0 "
                  "  0   0   0 %3d %3d\r\n",
                  p.name.c_str(), p.age, p.st, p.tk, p.ps, p.sh, p.inj, p.sus);
    file += line;
  }
  return file;
}

std::string with_notes(std::string report, const std::string& tag) {
  int note = 0;
  for (std::size_t at = report.find("N/A\r\n"); at != std::string::npos;
       at = report.find("N/A\r\n", at)) {
    // Replaces three characters, so the CR LF stays and the note still ends its line.
    report.replace(at, 3, tag + std::to_string(note++));
  }
  return report;
}

std::string saved_as_unicode(const std::string& text, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : text) {
    // Braces make a string of these two characters; parentheses would mean a count and a
    // character. 'A' becomes 41 00, or 00 41 in big-endian.
    bytes += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return bytes;
}

std::string saved_as_csv(const std::string& text, char separator, bool quoted) {
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    bool first = true;
    // The CR that getline() leaves counts as whitespace here and drops out.
    for (std::string word; words >> word; first = false) {
      if (!first) out += separator;
      out += quoted ? '"' + word + '"' : word;
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace league::testing
