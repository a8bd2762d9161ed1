#include "valuation/ranking.h"

#include <gtest/gtest.h>

namespace league {
namespace {

struct RankingCase {
  int st, tk, ps, sh;
  SkillRanking expected;
};

TEST(ClassifyPlayerTest, RanksEveryCaseAndTie) {
  const RankingCase cases[] = {
      // st > tk makes a goalkeeper, whatever ps and sh hold.
      {14, 5, 9, 4, {Position::GK, 14, 0, 0}},
      {10, 9, 18, 2, {Position::GK, 10, 0, 0}},
      // Each outfield position, with both orders of the two other skills.
      {6, 17, 11, 9, {Position::DF, 17, 11, 9}},
      {6, 17, 9, 11, {Position::DF, 17, 11, 9}},
      {3, 9, 12, 7, {Position::MF, 12, 9, 7}},
      {3, 7, 12, 9, {Position::MF, 12, 9, 7}},
      {2, 6, 8, 13, {Position::FW, 13, 8, 6}},
      {2, 8, 6, 13, {Position::FW, 13, 8, 6}},
      // Ties go to DF, then MF, then FW; st equal to tk is no goalkeeper.
      {10, 10, 5, 5, {Position::DF, 10, 5, 5}},
      {1, 8, 8, 3, {Position::DF, 8, 8, 3}},
      {1, 8, 3, 8, {Position::DF, 8, 8, 3}},
      {1, 5, 8, 8, {Position::MF, 8, 8, 5}},
      {1, 8, 8, 8, {Position::DF, 8, 8, 8}},
      {7, 7, 7, 7, {Position::DF, 7, 7, 7}},
      {6, 17, 11, 11, {Position::DF, 17, 11, 11}},
      // Zero and negative skills compare as signed integers.
      {0, 0, 0, 0, {Position::DF, 0, 0, 0}},
      {-1, -2, 5, 5, {Position::GK, -1, 0, 0}},
      {-5, -3, -9, -4, {Position::DF, -3, -4, -9}},
      {-2147483647 - 1,
       2147483647,
       -2147483647 - 1,
       0,
       {Position::DF, 2147483647, 0, -2147483647 - 1}},
  };
  for (const RankingCase& c : cases) {
    PlayerRecord player;
    player.st = c.st;
    player.tk = c.tk;
    player.ps = c.ps;
    player.sh = c.sh;
    EXPECT_EQ(classify_player(player), c.expected)
        << c.st << ", " << c.tk << ", " << c.ps << ", " << c.sh;
  }
}

}  // namespace
}  // namespace league
