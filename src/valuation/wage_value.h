// The wage and value rules: a player's row of the value table, its wage
// and its market value, in whole units of money.
#ifndef LEAGUE_VALUATION_WAGE_VALUE_H_
#define LEAGUE_VALUATION_WAGE_VALUE_H_

#include <cstdint>
#include <optional>

#include "inputs/roster.h"
#include "inputs/value_settings.h"
#include "valuation/ranking.h"

namespace league {

// The first row whose main_skill equals `main_skill`, or nullptr: there is
// no nearest row.
const ValueRow* find_value_row(const ValueSettings& settings,
                               std::int32_t main_skill);

// The extra that an adjusted skill adds to `amount`:
//   trunc(((skill * factor) * amount) / main_skill)
// each step one double operation, rounded on its own and in this order; the
// result depends on it. A quotient that is not finite (main skill 0) gives
// 0; one whose truncation does not fit 32 bits gives no value.
std::optional<std::int32_t> skill_extra(std::int64_t adjusted_skill,
                                        double factor, std::int32_t amount,
                                        std::int32_t main_skill);

// The base wage plus the two skill extras (a goalkeeper gets none). No
// value when an amount on the way does not fit 32 bits.
std::optional<std::int32_t> compute_wage(const SkillRanking& ranking,
                                         const ValueRow& row,
                                         double second_skill_factor,
                                         double third_skill_factor);

// The age value plus the two skill extras (a goalkeeper gets none), never
// below 0; a goalkeeper's is then cut to 85 per cent in whole hundreds. No
// value when an amount on the way does not fit 32 bits.
std::optional<std::int32_t> compute_value(const SkillRanking& ranking,
                                          std::int32_t age, const ValueRow& row,
                                          const ValueSettings& settings);

enum class ValuationFailure {
  kNone,
  kNoValueRow,        // no row for the main skill
  kAmountOutOfRange,  // an amount beyond 32 bits: bad settings or roster
};

struct PlayerValuation {
  SkillRanking ranking;
  std::int32_t wage = 0;
  std::int32_t value = 0;
  ValuationFailure failure = ValuationFailure::kNone;
};

// Classifies the player, finds its row and computes its wage and value.
PlayerValuation value_player(const PlayerRecord& player,
                             const ValueSettings& settings);

}  // namespace league

#endif  // LEAGUE_VALUATION_WAGE_VALUE_H_
