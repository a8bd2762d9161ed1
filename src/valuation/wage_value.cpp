#include "valuation/wage_value.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace league {

namespace {

constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

std::optional<std::int32_t> fit_32(std::int64_t amount) {
  if (amount < kMin32 || amount > kMax32) return std::nullopt;
  return static_cast<std::int32_t>(amount);
}

// The first age of each band takes the band's table value times 1000; the
// other ages scale it by their multiplier, in thousandths. Ages outside the
// youngest and the oldest keyed age take the rule of the nearer of the two.
std::optional<std::int32_t> age_value(std::int32_t age, const ValueRow& row,
                                      const ValueSettings& settings) {
  const std::int32_t rule_age = std::clamp(age, kYoungestAge, kOldestKeyedAge);
  const std::int64_t base = row.*age_band(rule_age).value;
  const std::int64_t multiplier =
      opens_band(rule_age) ? 1000 : settings.age_multiplier[rule_age];
  return fit_32(multiplier * base);
}

// The amount plus the extras of the second and third skill, each reduced
// by 1. No value when an extra or the sum does not fit 32 bits.
std::optional<std::int32_t> with_skill_extras(const SkillRanking& ranking,
                                              std::int32_t amount,
                                              double second_skill_factor,
                                              double third_skill_factor) {
  // The subtraction is done in 64 bits so that the lowest 32-bit skill does not overflow. A skill
  // of 0 becomes -1, so its extra can lower the amount.
  const auto second =
      skill_extra(std::int64_t{ranking.second_skill} - 1, second_skill_factor,
                  amount, ranking.main_skill);
  const auto third =
      skill_extra(std::int64_t{ranking.third_skill} - 1, third_skill_factor,
                  amount, ranking.main_skill);
  if (!second || !third) return std::nullopt;
  return fit_32(std::int64_t{amount} + *second + *third);
}

}  // namespace

const ValueRow* find_value_row(const ValueSettings& settings,
                               std::int32_t main_skill) {
  for (const ValueRow& row : settings.rows) {
    if (row.main_skill == main_skill) return &row;
  }
  return nullptr;
}

std::optional<std::int32_t> skill_extra(std::int64_t adjusted_skill,
                                        double factor, std::int32_t amount,
                                        std::int32_t main_skill) {
  // With amount 1000, main skill 10, factor 0.5 and a skill of 5 already reduced to 4, the steps
  // give 2, 2000 and 200.
  const double scaled = static_cast<double>(adjusted_skill) * factor;
  const double of_amount = scaled * static_cast<double>(amount);
  const double quotient = of_amount / static_cast<double>(main_skill);
  // This test must come before the range check: NaN would pass both comparisons below and reach
  // the cast, which is undefined for it.
  if (!std::isfinite(quotient)) return 0;
  const double truncated = std::trunc(quotient);
  if (truncated < static_cast<double>(kMin32) ||
      truncated > static_cast<double>(kMax32)) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(truncated);
}

std::optional<std::int32_t> compute_wage(const SkillRanking& ranking,
                                         const ValueRow& row,
                                         double second_skill_factor,
                                         double third_skill_factor) {
  // A goalkeeper's second and third skill are 0, which with_skill_extras would turn into -1 and so
  // into a deduction.
  if (ranking.position == Position::GK) return row.base_wage;
  return with_skill_extras(ranking, row.base_wage, second_skill_factor,
                           third_skill_factor);
}

std::optional<std::int32_t> compute_value(const SkillRanking& ranking,
                                          std::int32_t age, const ValueRow& row,
                                          const ValueSettings& settings) {
  const auto base = age_value(age, row, settings);
  if (!base) return std::nullopt;
  if (ranking.position == Position::GK) {
    // The clamp at 0 comes before the cut, and the cut drops the
    // remainder below the hundred before it multiplies.
    const std::int32_t total = std::max(*base, 0);
    // 12,399 gives 123 hundreds and so 10,455. Dividing first also keeps the product within 32
    // bits.
    return total / 100 * 85;
  }
  const auto total =
      with_skill_extras(ranking, *base, settings.second_skill_factor,
                        settings.third_skill_factor);
  if (!total) return std::nullopt;
  return std::max(*total, 0);
}

PlayerValuation value_player(const PlayerRecord& player,
                             const ValueSettings& settings) {
  PlayerValuation valuation;
  valuation.ranking = classify_player(player);
  const ValueRow* row = find_value_row(settings, valuation.ranking.main_skill);
  if (row == nullptr) {
    valuation.failure = ValuationFailure::kNoValueRow;
    return valuation;
  }
  const auto wage =
      compute_wage(valuation.ranking, *row, settings.second_skill_factor,
                   settings.third_skill_factor);
  const auto value =
      compute_value(valuation.ranking, player.age, *row, settings);
  // On failure wage and value stay 0, even when one of them was computed; the ranking is kept.
  if (!wage || !value) {
    valuation.failure = ValuationFailure::kAmountOutOfRange;
    return valuation;
  }
  valuation.wage = *wage;
  valuation.value = *value;
  return valuation;
}

}  // namespace league
