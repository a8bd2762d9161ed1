// What changed since the previous report: each player's value and wage
// as the previous report shows them against what the next run writes,
// the players who came and went, and the changes that reach across the
// whole league (every player of one age, or of one main skill, at once),
// which is how a wrong setting shows. Values are compared as the reports
// show them (the Value column's steps), wages to the unit, so that the
// changes are exactly those between the old and the new report.
#ifndef LEAGUE_OVERVIEW_CHANGES_H_
#define LEAGUE_OVERVIEW_CHANGES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "valuation/ranking.h"

namespace league {

// The amount a report's Value cell stands for: "450K" 450,000, "1.5M"
// 1,500,000, "12.25M" 12,250,000; nothing for any other text.
std::optional<std::int64_t> shown_value(std::string_view cell);

// The amount of a report's Wage cell: "$3,475" 3,475, "$1234,567",
// "$-5"; nothing for any other text.
std::optional<std::int64_t> shown_wage(std::string_view cell);

// What the Value cell of the next report stands for: 459,000 shows as
// 450K, 450,000.
std::int64_t value_as_shown(std::int32_t value);

// How one player stands against the previous report.
enum class Standing : std::uint8_t {
  kNoPrevious,  // the team has no previous report to compare with
  kNew,         // not in the previous report
  kCompared,    // in both
};

struct PlayerChange {
  Standing standing = Standing::kNoPrevious;
  std::int64_t old_value = 0;  // as the previous report shows it
  std::int64_t old_wage = 0;
  std::optional<Position> old_position;  // the previous report's Pos cell

  friend bool operator==(const PlayerChange&, const PlayerChange&) = default;
};

// Players of one kind compared across the league: how many changed, which
// way, and by how much in all.
struct GroupChange {
  std::size_t compared = 0;
  std::size_t value_up = 0;
  std::size_t value_down = 0;
  std::size_t wage_up = 0;
  std::size_t wage_down = 0;
  std::size_t now_worth_nothing = 0;  // shown as 0K now, not before
  std::size_t teams = 0;              // that have such players
  std::int64_t old_value = 0;
  std::int64_t new_value = 0;
  std::int64_t old_wage = 0;
  std::int64_t new_wage = 0;

  // Adds one compared player of team `team` (teams come in order).
  void add(std::size_t team, std::int64_t value_before, std::int64_t value_now,
           std::int64_t wage_before, std::int64_t wage_now);

  friend bool operator==(const GroupChange&, const GroupChange&) = default;

 private:
  std::size_t last_team_ = static_cast<std::size_t>(-1);
};

// The ages whose value follows a rule of their own: 16 to 38 (younger
// players take 16's rule, older 38's).
inline constexpr int kYoungestRuleAge = 16;
inline constexpr int kOldestRuleAge = 38;

struct LeagueChanges {
  GroupChange all;
  std::array<GroupChange, kOldestRuleAge - kYoungestRuleAge + 1> by_age{};
  std::map<std::int32_t, GroupChange> by_main_skill;

  void add(std::size_t team, int age, std::int32_t main_skill,
           std::int64_t value_before, std::int64_t value_now,
           std::int64_t wage_before, std::int64_t wage_now);
};

// A change that reaches across a group: nearly every player of it moved
// the same way. `wage` when it is the wages that moved.
struct SweepingChange {
  std::string who;   // "every player aged 17", "every player"
  std::string what;  // "value fell 100% on average (312 of 312 players)"
  std::string hint;  // which setting to look at
  // The group: the whole league, or one age, or one main skill.
  bool whole_league = false;
  int age = 0;          // of an age's group
  int main_skill = -1;  // of a main skill's group
};

// The groups whose players nearly all changed in the same direction, the
// whole league first; a group is named only when the whole league is not.
// At least `fewest` players of at least two teams (one in a league of one
// team) make a group worth naming.
std::vector<SweepingChange> sweeping_changes(const LeagueChanges& changes,
                                             std::size_t teams,
                                             std::size_t fewest = 5);

// Whether nearly all of a group (at least `fewest`) moved one way.
bool moved_as_one(const GroupChange& group, std::size_t fewest);

// Nearly all, as the page counts players: nine in ten, of at least
// `fewest` (and of one at least).
bool nearly_all(std::size_t part, std::size_t whole, std::size_t fewest = 1);

// "+12.5%", "-100%": the change from `before` to `now` in whole percents
// (one decimal under 10%); "" when `before` is 0.
std::string percent_change(std::int64_t before, std::int64_t now);

}  // namespace league

#endif  // LEAGUE_OVERVIEW_CHANGES_H_
