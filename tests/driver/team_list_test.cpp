/*
 * Checks how read_team_list() splits the bytes of a team list into roster names and derives each
 * report's name. Most cases go through roster_names(), which checks the INFO_ name of every entry
 * on the way and returns the rosters in list order.
 */
#include "driver/team_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace league {
namespace {

std::vector<std::string> roster_names(const std::string& bytes) {
  std::vector<std::string> names;
  for (const TeamEntry& team : read_team_list(bytes)) {
    EXPECT_EQ(team.info_file, "INFO_" + team.roster_file);
    names.push_back(team.roster_file);
  }
  return names;
}

using Names = std::vector<std::string>;

// Blanks, tabs, line ends, form feeds and vertical tabs all separate names, in any number. The
// byte \032 (Ctrl-Z) ends the list, so "bears" after it is not read.
TEST(TeamListTest, AnyWhiteSpaceSeparatesNames) {
  for (const char* bytes :
       {"lions tigers", "lions\r\ntigers\r\n", "lions\ttigers",
        "\r\n\r\nlions\n\n\ntigers", "  lions \r tigers  \f\v",
        "lions\ntigers\032bears"}) {
    EXPECT_EQ(roster_names(bytes), (Names{"lions", "tigers"})) << bytes;
  }
}

TEST(TeamListTest, EmptyListsAndRepeatedNames) {
  EXPECT_TRUE(roster_names("").empty());
  EXPECT_TRUE(roster_names(" \r\n\t\n").empty());
  // A repeated name is kept, in its place.
  EXPECT_EQ(roster_names("a b a"), (Names{"a", "b", "a"}));
}

TEST(TeamListTest, KeepsNamesOfAnyLengthWhole) {
  const std::vector<TeamEntry> teams = read_team_list("abcdefgh");
  ASSERT_EQ(teams.size(), 1u);
  EXPECT_EQ(teams[0].info_file, "INFO_abcdefgh");
  // Neither 300 letters nor a byte outside ASCII may cut or split a name.
  const std::string long_name(300, 'z');
  EXPECT_EQ(roster_names(long_name + " \xe4x"), (Names{long_name, "\xe4x"}));
}

}  // namespace
}  // namespace league
