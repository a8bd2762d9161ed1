#include "inputs/roster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <sstream>
#include <string>

#include "support/print_records.h"

namespace league {
namespace {

// The smallest usual layout: 19 columns, with "Abl" for the abilities.
const std::string kHeader =
    "Name         Age Nat  St  Tk  Ps  Sh  Ag Abl Gam Sav Ktk Kps Sht Gls "
    "Ass  DP Inj Sus\r\n";
const std::string kDashes = std::string(76, '-') + "\r\n";
const std::string kKeeper =
    "Ivo_Brandt    27 ger  16   3   5   2  12  40   9   3   0   1   0   0 "
    "  0   0   0   0\r\n";
const std::string kForward =
    "Tomas_Vale    19 eng   1   2   9  18  11  25  14   0   2   8  31   7 "
    "  4  12   3   1\r\n";

// What an optional column that the roster lacks holds.
constexpr std::int32_t kNoAbility = -999;  // KAb, TAb, PAb, SAb, Abl
constexpr std::int32_t kNoCount = -1;      // Sub, Min, Mom, Con, ...

// A player of kHeader's layout, its numbers in the header's order (Age,
// St, Tk, Ps, Sh, Ag, Abl, Gam, Sav, Ktk, Kps, Sht, Gls, Ass, DP, Inj,
// Sus); the optional columns that layout lacks hold their absent markers.
PlayerRecord usual_player(const std::string& name, const std::string& nat,
                          const std::array<std::int32_t, 17>& numbers) {
  PlayerRecord player;
  player.name = name;
  player.nat = nat;
  std::int32_t* const fields[] = {
      &player.age, &player.st,  &player.tk,  &player.ps,  &player.sh,
      &player.ag,  &player.abl, &player.gam, &player.sav, &player.ktk,
      &player.kps, &player.sht, &player.gls, &player.ass, &player.dp,
      &player.inj, &player.sus};
  for (std::size_t i = 0; i < numbers.size(); ++i) *fields[i] = numbers[i];
  player.kab = player.tab = player.pab = player.sab = kNoAbility;
  player.sub = player.min = player.mom = player.con = player.cls = player.ibn =
      player.mor = player.fit = kNoCount;
  return player;
}

const PlayerRecord kKeeperRecord =
    usual_player("Ivo_Brandt", "ger",
                 {27, 16, 3, 5, 2, 12, 40, 9, 3, 0, 1, 0, 0, 0, 0, 0, 0});
const PlayerRecord kForwardRecord =
    usual_player("Tomas_Vale", "eng",
                 {19, 1, 2, 9, 18, 11, 25, 14, 0, 2, 8, 31, 7, 4, 12, 3, 1});

RosterRead read_text(const std::string& bytes, int capacity = kMaxPlayers) {
  return read_roster(bytes, capacity);
}

std::string player_line(int number, std::size_t tokens = 19) {
  std::string line = "Player_" + std::to_string(number);
  for (std::size_t i = 1; i < tokens; ++i) {
    line += ' ';
    line += std::to_string(i);
  }
  return line + "\r\n";
}

TEST(RosterTest, ReadsPlayersByColumnName) {
  const RosterRead read = read_text(kHeader + kDashes + kKeeper + kForward);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.players,
            (std::vector<PlayerRecord>{kKeeperRecord, kForwardRecord}));
}

TEST(RosterTest, ReadsTheFullLayoutWithEveryOptionalColumn) {
  const std::string header =
      "Name Age Nat St Tk Ps Sh Ag KAb TAb PAb SAb Gam Sub Min Mom Sav Con "
      "Cls Ktk Kps Sht Gls Ass DP IBn Mor Inj Sus Fit\n";
  const std::string line =
      "Ana_Ruiz 24 esp 1 14 9 6 10 20 60 40 30 12 3 1010 2 0 4 5 31 12 6 2 "
      "3 17 9 8 0 0 97\n";
  const RosterRead read = read_text(header + "--\n" + line);
  const PlayerRecord expected = {.name = "Ana_Ruiz",
                                 .nat = "esp",
                                 .age = 24,
                                 .st = 1,
                                 .tk = 14,
                                 .ps = 9,
                                 .sh = 6,
                                 .ag = 10,
                                 .kab = 20,
                                 .tab = 60,
                                 .pab = 40,
                                 .sab = 30,
                                 .abl = kNoAbility,
                                 .gam = 12,
                                 .sub = 3,
                                 .min = 1010,
                                 .mom = 2,
                                 .con = 4,
                                 .cls = 5,
                                 .ibn = 9,
                                 .sav = 0,
                                 .ktk = 31,
                                 .kps = 12,
                                 .sht = 6,
                                 .gls = 2,
                                 .ass = 3,
                                 .dp = 17,
                                 .mor = 8,
                                 .inj = 0,
                                 .sus = 0,
                                 .fit = 97};
  EXPECT_EQ(read.players, std::vector<PlayerRecord>{expected});
}

// A player line made long by blanks is named as the player it holds; under
// a header that names no Name column there is no player to name, and the
// line stays a long line.
TEST(RosterTest, ALongPlayerLineIsNamedWhereTheHeaderHasAName) {
  const std::string columns =
      " Age Nat St Tk Ps Sh Ag KAb TAb PAb SAb Gam Sav Ktk Kps Sht Gls Ass DP "
      "Inj Sus\r\n";
  // 19 words, the least a player line has: what follows the first piece
  // is no player line of its own.
  std::string line = "Ana 20 eng 1 10 8 6 12 1 1 1 1 0 0 0 0 0 0 0";
  line.insert(4, 260, ' ');
  for (const char* name_column : {"Name", "Nom"}) {
    SCOPED_TRACE(name_column);
    ReadNotices notices;
    // The line under the header is no player line.
    std::string roster = name_column;
    roster += columns;
    roster += "----\r\n";
    roster += line;
    roster += "\r\n";
    const RosterRead read = read_roster(roster, kMaxPlayers, &notices);
    const bool named = std::string(name_column) == "Name";
    ASSERT_EQ(read.skipped_lines.size(), named ? 1u : 0u);
    if (named) {
      EXPECT_EQ(read.skipped_lines[0].name, "Ana");
    }
    const auto long_line = std::find_if(
        notices.begin(), notices.end(), [](const ReadNotice& notice) {
          return notice.line == 3 &&
                 (notice.kind == NoticeKind::kLongLine ||
                  notice.kind == NoticeKind::kLongPlayerLine);
        });
    ASSERT_NE(long_line, notices.end());
    EXPECT_EQ(long_line->kind,
              named ? NoticeKind::kLongPlayerLine : NoticeKind::kLongLine);
  }
}

TEST(RosterTest, FilesWithoutPlayerLinesYieldNone) {
  for (const std::string& bytes :
       {std::string(), kHeader, kHeader + kDashes, kHeader + kDashes + "\r\n",
        kHeader + kDashes + player_line(1, 18)}) {
    const RosterRead read = read_text(bytes);
    EXPECT_TRUE(read.ok());
    EXPECT_TRUE(read.players.empty()) << bytes;
  }
}

TEST(RosterTest, DiscardsTheSecondLineEvenWhenItIsAPlayer) {
  const RosterRead read = read_text(kHeader + kKeeper + kForward);
  EXPECT_EQ(read.players, std::vector<PlayerRecord>{kForwardRecord});
}

TEST(RosterTest, LinesOfFewerThan19TokensTakeNoPlayerNumber) {
  const RosterRead read =
      read_text(kHeader + kDashes + "\r\n" + player_line(1) + "   \r\n" +
                player_line(2, 18) + kDashes + player_line(3) + "\r\n");
  ASSERT_EQ(read.players.size(), 2u);
  EXPECT_EQ(read.players[0].name, "Player_1");
  EXPECT_EQ(read.players[1].name, "Player_3");
}

TEST(RosterTest, StopsAtTheCapacity) {
  std::string bytes = kHeader + kDashes;
  for (int i = 1; i <= 50; ++i) bytes += player_line(i);
  std::string rest;
  for (int i = 51; i <= 60; ++i) rest += player_line(i);
  const RosterRead read = read_roster(bytes + rest, kMaxPlayers);
  ASSERT_EQ(read.players.size(), 50u);
  EXPECT_EQ(read.players.back().name, "Player_50");
}

// With notices, the player lines after the 50th are counted, from the
// first of them: a single one as well as many; shorter lines do not count.
TEST(RosterTest, CountsThePlayerLinesPastTheCapacity) {
  std::string fifty = kHeader + kDashes;
  for (int i = 1; i <= 50; ++i) fifty += player_line(i);
  struct Case {
    const char* what;
    std::string rest;
    std::size_t line;  // 0: no notice
    std::string count;
  };
  const Case cases[] = {
      {"nothing after the 50th", "", 0, ""},
      {"lines that are no player lines", "\r\n" + kDashes + player_line(51, 18),
       0, ""},
      {"one player line", player_line(51), 53, "1"},
      {"one player line after others",
       player_line(51, 18) + kDashes + "\r\n" + player_line(52), 56, "1"},
      {"three player lines",
       player_line(51) + "\r\n" + player_line(52) + player_line(53), 53, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadNotices notices;
    const RosterRead read = read_roster(fifty + c.rest, kMaxPlayers, &notices);
    EXPECT_EQ(read.players.size(), 50u);
    std::erase_if(notices, [](const ReadNotice& notice) {
      return notice.kind != NoticeKind::kPlayerPastLimit;
    });
    if (c.line == 0) {
      EXPECT_TRUE(notices.empty());
      continue;
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].line, c.line);
    EXPECT_EQ(notices[0].detail, c.count);
  }
}

// A roster-wide notice needs more than half of the player lines: with a
// word in a number column (St), or a word more than the header has names,
// in two lines of four it is each line's own matter; in three of four
// the roster's.
TEST(RosterTest, MoreThanHalfOfTheLinesMakeANoticeForTheRoster) {
  std::string word_in_st = kForward;
  word_in_st.replace(word_in_st.find("eng   1 "), 8, "eng   x ");
  std::string word_more = kForward;
  word_more.replace(word_more.find(" eng "), 5, " eng R ");
  struct Case {
    std::string odd_line;
    NoticeKind kind;
  };
  for (const Case& c : {Case{word_in_st, NoticeKind::kWordsInNumberColumn},
                        Case{word_more, NoticeKind::kHeaderMissesAName}}) {
    for (const int odd : {2, 3}) {
      SCOPED_TRACE(c.odd_line + " in " + std::to_string(odd) + " of 4");
      std::string roster = kHeader + kDashes;
      for (int i = 0; i < 4; ++i) roster += i < odd ? c.odd_line : kForward;
      ReadNotices notices;
      read_roster(roster, kMaxPlayers, &notices);
      std::erase_if(notices, [&c](const ReadNotice& notice) {
        return notice.kind != c.kind;
      });
      if (odd == 2) {
        EXPECT_TRUE(notices.empty());
        continue;
      }
      ASSERT_EQ(notices.size(), 1u);
      EXPECT_EQ(notices[0].detail, "St");
    }
  }
}

TEST(RosterTest, ColumnOrderDoesNotMatter) {
  const RosterRead usual = read_text(kHeader + kDashes + kKeeper + kForward);
  // The same table with its columns reversed, header and lines alike.
  auto reversed = [](const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> tokens{std::istream_iterator<std::string>(words),
                                    {}};
    std::string out;
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) out += *it + " ";
    return out + "\r\n";
  };
  const RosterRead other = read_text(reversed(kHeader) + kDashes +
                                     reversed(kKeeper) + reversed(kForward));
  EXPECT_EQ(other.players, usual.players);
}

TEST(RosterTest, MatchesKeysExactlyAndTakesTheRightmostOfDuplicates) {
  // "ag" and "AGE" match nothing; "Ag" never fills age; Tk stands twice.
  const std::string header =
      "Name Age Ag ag AGE St Tk Ps Sh Tk Gam Sav Ktk Kps Sht Gls Ass DP Inj\n";
  const std::string line = "Lee 30 7 99 98 1 5 6 7 15 0 0 0 0 0 0 0 0 0\n";
  const RosterRead read = read_text(header + "-\n" + line);
  ASSERT_EQ(read.players.size(), 1u);
  EXPECT_EQ(read.players[0].age, 30);
  EXPECT_EQ(read.players[0].ag, 7);
  EXPECT_EQ(read.players[0].tk, 15);
}

TEST(RosterTest, IgnoresColumnsAndTokensAfterThe31st) {
  std::string header = "Name";
  for (int i = 2; i <= 31; ++i) {
    header += " X";
    header += std::to_string(i);
  }
  header += " Inj Sus\n";  // the 32nd and 33rd names
  std::string line = "Kim";
  for (int i = 2; i <= 35; ++i) line += " 4";
  const RosterRead read = read_text(header + "-\n" + line + "\n");
  ASSERT_EQ(read.players.size(), 1u);
  EXPECT_EQ(read.players[0].name, "Kim");
  EXPECT_EQ(read.players[0].inj, 0);
  EXPECT_EQ(read.players[0].sus, 0);
}

// With notices, a header of more than 31 names is told by its 32nd name;
// one of 31 names is read whole.
TEST(RosterTest, NoticesANameAfterThe31st) {
  for (const std::size_t names : {31u, 32u, 33u}) {
    SCOPED_TRACE(names);
    std::string header = "Name";
    for (std::size_t i = 2; i <= names; ++i) header += " X" + std::to_string(i);
    ReadNotices notices;
    read_roster(header + "\n-\n", kMaxPlayers, &notices);
    std::erase_if(notices, [](const ReadNotice& notice) {
      return notice.kind != NoticeKind::kColumnPastLimit;
    });
    if (names == 31) {
      EXPECT_TRUE(notices.empty());
      continue;
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].line, 1u);
    EXPECT_EQ(notices[0].detail, "X32");
  }
}

TEST(RosterTest, ReadsAUsedColumnInThe31stPlace) {
  std::string header = "Name";
  for (int i = 2; i <= 30; ++i) header += " X" + std::to_string(i);
  header += " Inj\n";
  std::string line = "Kim";
  for (int i = 2; i <= 30; ++i) line += " 4";
  const RosterRead read = read_text(header + "-\n" + line + " 2\n");
  ASSERT_EQ(read.players.size(), 1u);
  EXPECT_EQ(read.players[0].inj, 2);
}

// A roster larger than the reader's chunk of 8 KiB, its 50 players' lines
// long with wide names, so that a player line crosses the chunk's edge.
TEST(RosterTest, ReadsARosterLargerThanAChunk) {
  std::string roster = kHeader + kDashes;
  for (int i = 1; i <= 51; ++i) {
    std::string name = "Player_" + std::to_string(i) + "_";
    name.resize(120, 'x');
    roster += name + kForward.substr(13);
  }
  ASSERT_GT(roster.size(), 8192u);
  const RosterRead read = read_text(roster);
  ASSERT_EQ(read.players.size(), 50u);
  for (int i = 1; i <= 50; ++i) {
    PlayerRecord expected = kForwardRecord;
    expected.name = "Player_" + std::to_string(i) + "_";
    expected.name.resize(120, 'x');
    EXPECT_EQ(read.players[static_cast<std::size_t>(i - 1)], expected) << i;
  }
}

TEST(RosterTest, TakesTheLeadingIntegerOfEachNumberToken) {
  const std::string header = kHeader;
  const std::string line =
      "Odd_Numbers  12yrs eng -4 +7 x9 0012 1 2 3 4 5 6 7 8 9 10 11 12\n";
  const RosterRead read = read_text(header + kDashes + line);
  EXPECT_EQ(read.players,
            std::vector<PlayerRecord>{usual_player(
                "Odd_Numbers", "eng",
                {12, -4, 7, 0, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})});
}

TEST(RosterTest, AWhiteSpaceHeaderNamesNoColumn) {
  const RosterRead read = read_text(" \t \r\n" + kDashes + kKeeper);
  ASSERT_EQ(read.players.size(), 1u);
  PlayerRecord expected;
  expected.kab = expected.tab = expected.pab = expected.sab = expected.abl =
      kNoAbility;
  expected.sub = expected.min = expected.mom = expected.con = expected.cls =
      expected.ibn = expected.mor = expected.fit = kNoCount;
  EXPECT_EQ(read.players[0], expected);
}

TEST(RosterTest, AColumnWithoutATokenStoresNothing) {
  // 21 names, but the line has 19 tokens: Inj and Fit get no token.
  const std::string header =
      "Name Age Nat St Tk Ps Sh Ag Abl Gam Sav Ktk Kps Sht Gls Ass DP Sus "
      "Tk Inj Fit\n";
  const std::string line = "Short 20 wal 1 6 9 3 5 7 0 0 0 0 0 0 0 0 1 12\n";
  const RosterRead read = read_text(header + "-\n" + line);
  ASSERT_EQ(read.players.size(), 1u);
  EXPECT_EQ(read.players[0].tk, 12);  // the second Tk column had a token
  EXPECT_EQ(read.players[0].inj, 0);
  EXPECT_EQ(read.players[0].fit, kNoCount);
}

TEST(RosterTest, NothingCarriesOverFromAnEarlierRoster) {
  const RosterRead first = read_text(kHeader + kDashes + kForward);
  ASSERT_EQ(first.players.at(0).inj, 3);
  std::string header = kHeader;
  header.replace(header.find("Inj"), 3, "Xxx");
  const RosterRead second = read_text(header + kDashes + kForward);
  ASSERT_EQ(second.players.size(), 1u);
  EXPECT_EQ(second.players[0].inj, 0);
}

TEST(RosterTest, KeepsLongTokensWhole) {
  const std::string name(40, 'N');
  const RosterRead read =
      read_text(kHeader + kDashes + name + kKeeper.substr(10));
  PlayerRecord expected = kKeeperRecord;
  expected.name = name;
  EXPECT_EQ(read.players, std::vector<PlayerRecord>{expected});
}

TEST(RosterTest, AHeaderLongerThanOnePieceLosesTheRealSecondLine) {
  // The header's second piece is the discarded line, so the line after the
  // header, here a player, is read as a player line.
  const std::string long_header = kHeader.substr(0, kHeader.size() - 2) +
                                  std::string(260 - kHeader.size(), ' ') +
                                  " Pad\r\n";
  const RosterRead read = read_text(long_header + kKeeper + kForward);
  EXPECT_EQ(read.players,
            (std::vector<PlayerRecord>{kKeeperRecord, kForwardRecord}));
}

TEST(RosterTest, ReportsANumberOutOfRange) {
  std::string bad = kForward;
  bad.replace(bad.find("31"), 2, "2147483648");
  const RosterRead read = read_text(kHeader + kDashes + kKeeper + bad);
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(read.out_of_range_token, "2147483648");
  EXPECT_EQ(read.players, std::vector<PlayerRecord>{kKeeperRecord});
  // Of two numbers out of range on one line, the message names the first.
  std::string two_bad = bad;
  two_bad.replace(two_bad.rfind(" 1\r\n"), 2, " 9999999999");
  EXPECT_EQ(read_text(kHeader + kDashes + kKeeper + two_bad).out_of_range_token,
            "2147483648");
  // The same digits in the name column are text, and a line that is no
  // player line is never looked at.
  EXPECT_TRUE(
      read_text(kHeader + kDashes + "99999999999" + kKeeper.substr(10)).ok());
  EXPECT_TRUE(read_text(kHeader + kDashes + "x 99999999999\n").ok());
}

}  // namespace
}  // namespace league
