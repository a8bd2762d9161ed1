// Small league files for tests, built the way league staff lay them out.
#ifndef LEAGUE_TESTS_SUPPORT_FIXTURES_H_
#define LEAGUE_TESTS_SUPPORT_FIXTURES_H_

#include <string>
#include <vector>

namespace league::testing {

struct PlayerSpec {
  std::string name;
  int age = 24;
  int st = 1;
  int tk = 10;
  int ps = 8;
  int sh = 6;
  int inj = 0;
  int sus = 0;
};

// A settings file with both factors, every age key and a value-table row for
// every main skill from `lowest_skill` to `highest_skill`.
std::string settings_file(int lowest_skill = 1, int highest_skill = 30);

// settings_file() with another Second_Skill factor than its 300: every
// player valued under it is worth another amount.
std::string settings_with_second_skill(int factor);

// A roster in the usual 19-column layout, CR LF line ends.
std::string roster_file(const std::vector<PlayerSpec>& players);

// `report` with a note of its own in place of every player's "N/A":
// `tag` and the note's number, from 0 ("note0", "note1", ...).
std::string with_notes(std::string report, const std::string& tag);

// A file as Notepad saves it with the encoding "Unicode" (little-endian)
// or "Unicode big endian"; `text` is ASCII.
std::string saved_as_unicode(const std::string& text, bool big_endian = false);

// A file as a spreadsheet saves it as CSV: the words of each line joined
// by `separator`, each in double quotes when `quoted`, CR LF line ends.
std::string saved_as_csv(const std::string& text, char separator, bool quoted);

}  // namespace league::testing

#endif  // LEAGUE_TESTS_SUPPORT_FIXTURES_H_
