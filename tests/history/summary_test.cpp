/*
 * Checks that the text built by summary_header and append_team_summary has a fixed form and that
 * reading it gives back the same teams. The tests mostly compose a summary in a string, sometimes
 * damage or cut it, and pass it to read_all or read_bytewise. Both gather the teams handed to a
 * callback, in order, and the head returned at the end. One path takes the bytes in a single call,
 * the other drives a SummaryReader by feed and then finish, so a difference between them points to
 * state kept across pieces.
 */
#include "history/summary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace league {
namespace {

// The teams of a summary with every team's players, and what it says of
// itself.
struct Read {
  SummaryHead head;
  std::vector<SummaryTeam> teams;
};

// The players flag is the answer given for each team asked about, whatever its name. A test that
// needs the answer to depend on the name calls read_summary itself.
Read read_all(std::string_view bytes, bool players = true) {
  Read read;
  read.head = read_summary(
      bytes, [&read](const SummaryTeam& team) { read.teams.push_back(team); },
      [players](std::string_view) { return players; });
  return read;
}

// The same fed a byte at a time, as a file read in pieces may cut it.
Read read_bytewise(std::string_view bytes) {
  Read read;
  SummaryReader reader(
      [&read](const SummaryTeam& team) { read.teams.push_back(team); },
      [](std::string_view) { return true; });
  // The view covers only the loop's own copy of one character, which is gone after the step. The
  // reader therefore has to store an unfinished line itself and not keep the view.
  for (const char c : bytes) reader.feed(std::string_view(&c, 1));
  // A last team with fewer player lines than its count can be handed over only here, since until
  // now more lines could have followed.
  read.head = reader.finish();
  return read;
}

TEST(SummaryTest, ComposedLinesAreCrLfWithExactSums) {
  std::string out = summary_header(1798900800, "2027-01-04 16:40");
  // The values add up to 4000000000, above the 32-bit maximum of 2147483647, so the sum needs a
  // wider type. The wages give 5000 - 7 = 4993.
  append_team_summary(
      out, "INFO_a.txt",
      {{"Ann", 2'000'000'000, 5000}, {"Bo", 2'000'000'000, -7}});
  // Comparing from the mark on leaves the wording of the lines before it free to change.
  EXPECT_EQ(out.substr(out.find("#summary")),
            "#summary 1\r\n#run 1798900800 2027-01-04 16:40\r\n"
            "team 4000000000 4993 2 INFO_a.txt\r\n"
            "player 2000000000 5000 Ann\r\nplayer 2000000000 -7 Bo\r\n");
  // Lines for people first, each ended as the rest.
  EXPECT_FALSE(out.starts_with("#"));
  for (std::size_t at = out.find('\n'); at != std::string::npos;
       at = out.find('\n', at + 1)) {
    EXPECT_EQ(out[at - 1], '\r') << at;
  }
}

TEST(SummaryTest, RoundTripKeepsOddBytesAndExtremes) {
  // Neither odd name holds a blank, because blanks separate the fields of a line.
  const std::string odd_team = "INFO_\xE9\xFF\"<&>;=\x01.txt";
  const std::string odd_player = "\xC3\xA9l\xE8ve#\x7F";
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
  std::string out = summary_header(0, "1970-01-01 00:00");
  // The second player adds zero to both sums, so they must equal the 32-bit extremes exactly.
  append_team_summary(out, odd_team,
                      {{odd_player, kMost, kLeast}, {"x", 0, 0}});
  append_team_summary(out, "INFO_empty.txt", {});
  append_team_summary(out, "team", {{"player", 1, 2}});
  for (const Read& read : {read_all(out), read_bytewise(out)}) {
    EXPECT_TRUE(read.head.is_summary);
    EXPECT_TRUE(read.head.has_run);
    EXPECT_EQ(read.head.seconds, 0);
    EXPECT_EQ(read.head.shown_time, "1970-01-01 00:00");
    // The lines for people before the mark do not count as damaged.
    EXPECT_EQ(read.head.damaged_lines, 0u);
    EXPECT_EQ(read.head.teams, 3u);
    ASSERT_EQ(read.teams.size(), 3u);
    const SummaryTeam& first = read.teams[0];
    EXPECT_EQ(first.report_name, odd_team);
    EXPECT_EQ(first.squad_value, std::int64_t{kMost});
    EXPECT_EQ(first.wage_bill, std::int64_t{kLeast});
    EXPECT_EQ(first.players, 2u);
    ASSERT_EQ(first.player_lines.size(), 2u);
    EXPECT_EQ(first.player_lines[0].name, odd_player);
    EXPECT_EQ(first.player_lines[0].value, kMost);
    EXPECT_EQ(first.player_lines[0].wage, kLeast);
    EXPECT_EQ(first.player_lines[1].name, "x");
    EXPECT_EQ(read.teams[1].players, 0u);
    EXPECT_TRUE(read.teams[1].player_lines.empty());
    // Names that are the lines' own words are names still.
    EXPECT_EQ(read.teams[2].report_name, "team");
    ASSERT_EQ(read.teams[2].player_lines.size(), 1u);
    EXPECT_EQ(read.teams[2].player_lines[0].name, "player");
  }
}

TEST(SummaryTest, PlayersAreReadOnlyForTheTeamsAskedFor) {
  std::string out = summary_header(5, "t");
  append_team_summary(out, "A", {{"a1", 1, 1}, {"a2", 2, 2}});
  append_team_summary(out, "B", {{"b1", 3, 3}});
  Read read;
  read.head = read_summary(
      out, [&read](const SummaryTeam& team) { read.teams.push_back(team); },
      [](std::string_view report) { return report == "B"; });
  ASSERT_EQ(read.teams.size(), 2u);
  // The count stays 2 though no player line is kept, so player_lines.size() cannot stand in for
  // players.
  EXPECT_EQ(read.teams[0].players, 2u);
  EXPECT_TRUE(read.teams[0].player_lines.empty());
  ASSERT_EQ(read.teams[1].player_lines.size(), 1u);
  EXPECT_EQ(read.teams[1].player_lines[0].name, "b1");
  // Without the question, team lines only.
  const Read teams_only = read_all(out, false);
  ASSERT_EQ(teams_only.teams.size(), 2u);
  EXPECT_EQ(teams_only.teams[1].squad_value, 3);
  EXPECT_TRUE(teams_only.teams[1].player_lines.empty());
}

TEST(SummaryTest, DamagedLinesAreSkippedAndTheRestRead) {
  struct Case {
    const char* damage;
    // 2 means that only A and B are read; 3 means that the damaged block's own team line was good
    // and C is read too.
    std::size_t teams;         // read in all
    std::size_t players_of_b;  // the team after the damage
  };
  // A damaged team line takes its players with it; a damaged player line
  // only itself.
  const Case cases[] = {
      {"team 10 x 1 BAD\r\nplayer 1 1 p\r\n", 2, 1},
      {"team 10 10 1\r\nplayer 1 1 p\r\n", 2, 1},
      {"team 10 10 1 two words\r\nplayer 1 1 p\r\n", 2, 1},
      {"team 99999999999999999999 1 1 BIG\r\nplayer 1 1 p\r\n", 2, 1},
      {"team 10 10 -1 NEG\r\nplayer 1 1 p\r\n", 2, 1},
      {"team 10 10 1 C\r\nplayer 3000000000 1 p\r\n", 3, 1},
      {"team 10 10 1 C\r\nplayer 1 1\r\n", 3, 1},
      {"team 10 10 1 C\r\nplayer  1 1 p\r\n", 3, 1},
      {"something else\r\n", 2, 1},
  };
  for (const Case& c : cases) {
    std::string out = summary_header(1, "t");
    append_team_summary(out, "A", {{"a", 5, 5}});
    out += c.damage;
    append_team_summary(out, "B", {{"b", 7, 7}});
    const Read read = read_all(out);
    // A bad team line followed by its player still counts as one: the player line dropped with it
    // is not counted again.
    EXPECT_EQ(read.head.damaged_lines, 1u) << c.damage;
    ASSERT_EQ(read.teams.size(), c.teams) << c.damage;
    EXPECT_EQ(read.teams.front().report_name, "A");
    EXPECT_EQ(read.teams.back().report_name, "B");
    EXPECT_EQ(read.teams.back().player_lines.size(), c.players_of_b);
    if (c.teams == 3) {
      // C's only player line was the damaged one, so C is handed over without players.
      EXPECT_TRUE(read.teams[1].player_lines.empty());
    }
  }
  // Cut off inside its last line: that line is not taken.
  std::string cut = summary_header(1, "t");
  append_team_summary(cut, "A", {{"a", 5, 5}, {"longname", 6, 6}});
  // The six bytes removed are "name" and the CR LF, which leaves "player 6 6 long". That would
  // pass for a whole player line, so only the missing line end tells that the name is cut.
  cut.resize(cut.size() - 6);
  const Read read = read_bytewise(cut);
  EXPECT_EQ(read.head.damaged_lines, 1u);
  ASSERT_EQ(read.teams.size(), 1u);
  ASSERT_EQ(read.teams[0].player_lines.size(), 1u);
  EXPECT_EQ(read.teams[0].player_lines[0].name, "a");
}

TEST(SummaryTest, WhatIsNoSummaryGivesNoTeams) {
  std::string later = "people\r\n#summary 2\r\n#run 1 t\r\n";
  append_team_summary(later, "A", {{"a", 1, 1}});
  later += "#summary 1\r\n";  // not taken after another version's mark
  append_team_summary(later, "B", {{"b", 1, 1}});
  std::string no_mark;
  append_team_summary(no_mark, "A", {{"a", 1, 1}});
  // One line of 300,000 bytes that never ends, as a binary file might hold.
  const std::string long_binary(300'000, '\x01');
  // The list needs a single element type, hence the explicit std::string around the literals.
  // "#Summary" shows that the mark is matched by case.
  for (const std::string& bytes :
       {std::string(), std::string("team 1 1 0 A\r\n"), no_mark, later,
        std::string("#Summary 1\r\nteam 1 1 0 A\r\n"), long_binary}) {
    const Read read = read_all(bytes);
    EXPECT_FALSE(read.head.is_summary);
    EXPECT_EQ(read.head.teams, 0u);
    EXPECT_TRUE(read.teams.empty());
  }
  // A mark without a #run line: a summary of no known time.
  const Read no_run = read_all("#summary 1\r\nteam 1 2 0 A\r\n");
  EXPECT_TRUE(no_run.head.is_summary);
  EXPECT_FALSE(no_run.head.has_run);
  EXPECT_EQ(no_run.teams.size(), 1u);
}

}  // namespace
}  // namespace league
