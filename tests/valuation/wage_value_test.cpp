#include "valuation/wage_value.h"

#include <gtest/gtest.h>

#include <limits>

#include "inputs/value_settings.h"

namespace league {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The settings of the worked examples: factors from 300 and 150, the
// multipliers of 18, 24 and 31, and four rows.
ValueSettings example_settings() {
  ValueSettings settings;
  settings.second_skill_factor = 300 / 1000.0;
  settings.third_skill_factor = 150 / 1000.0;
  settings.age_multiplier[18] = 1200;
  settings.age_multiplier[24] = 1100;
  settings.age_multiplier[31] = 955;
  settings.rows = {{9, 150, 250, 300, 200, 1000},
                   {12, 300, 450, 600, 350, 1200},
                   {14, 400, 600, 800, 450, 1500},
                   {17, 700, 1100, 1400, 800, 3000}};
  return settings;
}

PlayerRecord player(int st, int tk, int ps, int sh, int age) {
  PlayerRecord p;
  p.name = "Test_Player";
  p.st = st;
  p.tk = tk;
  p.ps = ps;
  p.sh = sh;
  p.age = age;
  return p;
}

struct ValueCase {
  const char* what;
  PlayerRecord player;
  std::int32_t wage;
  std::int32_t value;
};

void expect_values(const ValueSettings& settings,
                   std::initializer_list<ValueCase> cases) {
  for (const ValueCase& c : cases) {
    const PlayerValuation v = value_player(c.player, settings);
    ASSERT_EQ(v.failure, ValuationFailure::kNone) << c.what;
    EXPECT_EQ(v.wage, c.wage) << c.what;
    EXPECT_EQ(v.value, c.value) << c.what;
  }
}

TEST(SkillExtraTest, TakesEveryDoubleStepInOrderAndTruncates) {
  const double f2 = 300 / 1000.0;
  const double f3 = 150 / 1000.0;
  struct Case {
    std::int64_t skill;
    double factor;
    std::int32_t amount;
    std::int32_t main_skill;
    std::int32_t extra;
  };
  const Case cases[] = {
      {10, f2, 3000, 17, 529},        // 529.4117647058823
      {10, f3, 3000, 17, 264},        // 264.70588235294116
      {10, f2, 1100000, 17, 194117},  // 194117.64705882352
      {3, f2, 1000, 9, 99},           // 99.99999999999999, not 100
      {2, f3, 1000, 9, 33},           // 33.333333333333336
      {3, f2, 330000, 9, 32999},      // 32999.99999999999
      {-1, f2, 1000, 9, -33},         // truncated toward zero
      {-1, f3, 1000, 9, -16},        {0, f2, 1000, 9, 0},
      {5, f2, 1000, 0, 0},  // no finite quotient
      {0, f2, 1000, 0, 0},  // 0 / 0
      {-1, f2, 1000, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(skill_extra(c.skill, c.factor, c.amount, c.main_skill), c.extra)
        << c.skill << " " << c.amount << " " << c.main_skill;
  }
  // A truncated quotient beyond 32 bits has no value.
  EXPECT_EQ(skill_extra(kMax, 1.0, kMax, 1), std::nullopt);
  EXPECT_EQ(skill_extra(-3, 1000.0, kMax, 1), std::nullopt);
  EXPECT_EQ(skill_extra(1, 1.0, kMax, 1), kMax);
  // Both ends of 32 bits are in it: -2 x 2^30 is the least value.
  EXPECT_EQ(skill_extra(-2, 1.0, 1073741824, 1), -2147483647 - 1);
  EXPECT_EQ(skill_extra(-2, 1.0, 1073741825, 1), std::nullopt);
}

// A key in thousandths becomes its factor by a division: 9 / 1000 is the
// double just below 0.009, where 9 * 0.001 is just above, and the extra
// of a defender 1 9 4 3 at a base wage of 1000 is then 2, not 3.
TEST(ValuePlayerTest, TheSkillFactorIsTheKeyDividedByAThousand) {
  const SettingsRead read = read_value_settings(
      "header\r\nheader\r\nSecond_Skill 9\r\nVALUES\r\nh\r\nh\r\n"
      "9 1 1 1 1 1000\r\n");
  ASSERT_TRUE(read.ok());
  const PlayerValuation v = value_player(player(1, 9, 4, 3, 22), read.settings);
  ASSERT_EQ(v.failure, ValuationFailure::kNone);
  EXPECT_EQ(v.wage, 1002);
}

TEST(ValuePlayerTest, WorkedExamples) {
  expect_values(example_settings(),
                {
                    {"goalkeeper", player(14, 5, 9, 4, 31), 1500, 365245},
                    {"defender", player(6, 17, 11, 11, 20), 3793, 1391175},
                    {"midfielder", player(2, 9, 12, 12, 18), 1650, 495000},
                    // Exact arithmetic, another order or rounding to nearest
                    // would give 1133 and 374000.
                    {"forward", player(2, 4, 3, 9, 24), 1132, 373999},
                });
  const PlayerValuation keeper =
      value_player(player(14, 5, 9, 4, 31), example_settings());
  EXPECT_EQ(keeper.ranking, (SkillRanking{Position::GK, 14, 0, 0}));
}

TEST(ValuePlayerTest, EdgeCasesOfTheRules) {
  ValueSettings settings = example_settings();
  settings.age_multiplier[38] = 150;
  settings.rows.push_back({9, 1, 1, 1, 1, 1});  // a later duplicate: unused
  expect_values(
      settings,
      {
          // A goalkeeper's wage is the base wage, whatever ps and sh hold.
          {"goalkeeper with high ps", player(14, 5, 13, 13, 31), 1500, 365245},
          // The multipliers play no part at 16, 20, 22 and 30.
          {"goalkeeper at 16", player(14, 5, 9, 4, 16), 1500, 340000},
          {"goalkeeper at 22", player(14, 5, 9, 4, 22), 1500, 680000},
          // 200000 + 19999 (from 19999.999999999996) + 6666
          {"forward at 30", player(2, 4, 3, 9, 30), 1132, 226665},
          // Skills of 1 add nothing; skills of 0 take something away.
          {"skills of 1", player(1, 9, 1, 1, 20), 1000, 250000},
          {"skills of 0", player(0, 0, 0, 9, 24), 951, 313500},
          // A missing multiplier gives the age value 0, and so the value.
          {"no multiplier for 25", player(2, 4, 3, 9, 25), 1132, 0},
          // Ages beyond the table take the nearest end's rule.
          {"age 15 as 16", player(14, 5, 9, 4, 15), 1500, 340000},
          {"age 0 as 16", player(14, 5, 9, 4, 0), 1500, 340000},
          {"age 41 as 38", player(14, 5, 9, 4, 41), 1500, 57375},
          {"negative age", player(14, 5, 9, 4, -2147483647 - 1), 1500, 340000},
      });
}

TEST(ValuePlayerTest, NegativeTotalsBecomeZeroBeforeTheGoalkeeperCut) {
  ValueSettings settings = example_settings();
  settings.age_multiplier[31] = -955;
  settings.third_skill_factor = -5.0;
  expect_values(settings,
                {
                    {"goalkeeper", player(14, 5, 9, 4, 31), 1500, 0},
                    // The wage has no lower bound.
                    {"forward", player(2, 4, 3, 9, 24), 1000 + 99 - 1111, 0},
                });
}

TEST(ValuePlayerTest, AMainSkillOfZeroWithARowGivesNoExtras) {
  ValueSettings settings = example_settings();
  settings.rows.push_back({0, 10, 20, 30, 40, 700});
  expect_values(settings,
                {{"defender", player(0, 0, -1, -3, 24), 700, 33000},
                 {"defender at 30", player(0, 0, -1, -3, 30), 700, 40000}});
  settings.rows.back().value_at_22 = -30;
  expect_values(settings, {{"negative", player(0, 0, -1, -3, 24), 700, 0}});
}

TEST(ValuePlayerTest, NeedsARowWithTheExactMainSkill) {
  ValueSettings settings = example_settings();
  // 10 lies between the rows for 9 and 12.
  EXPECT_EQ(value_player(player(1, 10, 3, 3, 24), settings).failure,
            ValuationFailure::kNoValueRow);
  EXPECT_EQ(find_value_row(settings, 12), &settings.rows[1]);
  settings.rows.clear();
  const PlayerValuation v = value_player(player(14, 5, 9, 4, 31), settings);
  EXPECT_EQ(v.failure, ValuationFailure::kNoValueRow);
  EXPECT_EQ(v.ranking.main_skill, 14);
}

TEST(ValuePlayerTest, AmountsBeyond32BitsAreFailures) {
  struct Case {
    const char* what;
    ValueRow row;
    std::int32_t multiplier_24;
    PlayerRecord player;
  };
  const Case cases[] = {
      {"age value", {9, 1, 1, 2147484, 1, 1000}, 1000, player(9, 1, 1, 1, 22)},
      {"age value by multiplier",
       {9, 1, 1, 3000000, 1, 1000},
       1000,
       player(2, 4, 3, 9, 24)},
      {"wage sum", {9, 1, 1, 1, 1, kMax}, 1000, player(2, 4, 3, 9, 24)},
      {"value sum", {9, 1, 1, 2147483, 1, 1000}, 1000, player(2, 4, 3, 9, 22)},
  };
  for (const Case& c : cases) {
    ValueSettings settings = example_settings();
    settings.rows = {c.row};
    settings.age_multiplier[24] = c.multiplier_24;
    EXPECT_EQ(value_player(c.player, settings).failure,
              ValuationFailure::kAmountOutOfRange)
        << c.what;
  }
  // An extra beyond 32 bits, with a sum that would bring it back in range.
  ValueSettings settings = example_settings();
  settings.second_skill_factor = 1e6;
  settings.third_skill_factor = -1e6;
  EXPECT_EQ(value_player(player(2, 4, 4, 9, 24), settings).failure,
            ValuationFailure::kAmountOutOfRange);
  // The largest amounts that fit are no failure.
  settings = example_settings();
  settings.rows = {{9, 1, 1, 2147483, 1, kMax}};
  expect_values(settings,
                {{"goalkeeper", player(9, 1, 1, 1, 22), kMax, 21474830 * 85},
                 {"defender", player(1, 9, 1, 1, 22), kMax, 2147483000}});
}

}  // namespace
}  // namespace league
