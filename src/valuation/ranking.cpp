/*
 * Sorts a player into a position by comparing its four skills, and orders the two outfield skills
 * that did not decide.
 */
#include "valuation/ranking.h"

#include <algorithm>

namespace league {

namespace {

SkillRanking outfield(Position position, std::int32_t main_skill,
                      std::int32_t other_a, std::int32_t other_b) {
  return {position, main_skill, std::max(other_a, other_b),
          std::min(other_a, other_b)};
}

}  // namespace

SkillRanking classify_player(const PlayerRecord& player) {
  const std::int32_t tk = player.tk;
  const std::int32_t ps = player.ps;
  const std::int32_t sh = player.sh;
  if (player.st > tk) return {Position::GK, player.st, 0, 0};
  if (tk >= ps && tk >= sh) return outfield(Position::DF, tk, ps, sh);
  if (ps >= tk && ps >= sh) return outfield(Position::MF, ps, tk, sh);
  // Here sh beats both tk and ps outright: tk 3, ps 5, sh 9 gives FW with 9, 5, 3.
  return outfield(Position::FW, sh, tk, ps);
}

}  // namespace league
