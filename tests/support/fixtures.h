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

// A roster in the usual 19-column layout, CR LF line ends.
std::string roster_file(const std::vector<PlayerSpec>& players);

}  // namespace league::testing

#endif  // LEAGUE_TESTS_SUPPORT_FIXTURES_H_
