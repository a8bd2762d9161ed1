// A player's position and the ranking of its skills.
#ifndef LEAGUE_VALUATION_RANKING_H_
#define LEAGUE_VALUATION_RANKING_H_

#include <cstdint>

#include "inputs/roster.h"

namespace league {

enum class Position { GK, DF, MF, FW };

struct SkillRanking {
  Position position = Position::DF;
  std::int32_t main_skill = 0;    // the skill that decided the position
  std::int32_t second_skill = 0;  // outfield: the larger of the other two
  std::int32_t third_skill = 0;   // outfield: the smaller; goalkeeper: 0

  friend bool operator==(const SkillRanking&, const SkillRanking&) = default;
};

// A goalkeeper exactly when st exceeds tk; every other player takes the
// position of the largest of tk, ps and sh, ties going to DF, then MF.
SkillRanking classify_player(const PlayerRecord& player);

}  // namespace league

#endif  // LEAGUE_VALUATION_RANKING_H_
