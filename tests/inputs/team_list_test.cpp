/*
 * Splits byte strings into team names and compares the result with the expected lists. The list
 * cases go through roster_names, which also holds an indexed entry against the two accessors, so
 * the three ways to reach a name must agree.
 */
#include "inputs/team_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace league {
namespace {

std::vector<std::string> roster_names(const std::string& bytes) {
  std::vector<std::string> names;
  const TeamList teams = read_team_list(bytes);
  for (std::size_t i = 0; i < teams.size(); ++i) {
    const TeamEntry team = teams[i];
    EXPECT_EQ(team.info_file, "INFO_" + team.roster_file);
    EXPECT_EQ(teams.info_file(i), team.info_file);
    EXPECT_EQ(teams.roster_file(i), team.roster_file);
    names.push_back(team.roster_file);
  }
  return names;
}

using Names = std::vector<std::string>;

TEST(TeamListTest, AnyWhiteSpaceSeparatesNames) {
  // The last input holds the octal escape \032, byte 26, which ends the list: bears is not read.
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
  EXPECT_EQ(roster_names("a b a"), (Names{"a", "b", "a"}));
}

TEST(TeamListTest, KeepsNamesOfAnyLengthWhole) {
  const TeamList teams = read_team_list("abcdefgh");
  ASSERT_EQ(teams.size(), 1u);
  EXPECT_EQ(teams.info_file(0), "INFO_abcdefgh");
  const std::string long_name(300, 'z');
  // A byte above 0x7F belongs to the name like a letter, and 300 characters come back uncut.
  EXPECT_EQ(roster_names(long_name + " \xe4x"), (Names{long_name, "\xe4x"}));
}

}  // namespace
}  // namespace league
