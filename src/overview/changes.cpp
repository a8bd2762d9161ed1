/*
 * Finds changes between old and new reports that hit nearly a whole group of players at once, and
 * points to the setting that probably caused them. The cell readers turn a shown value or wage
 * back into an amount, or give nothing for other text. LeagueChanges::add() books each player in
 * three groups: the league, his age and his main skill. When all players are in,
 * sweeping_changes() reads the totals and words its findings with movement() and percent_change().
 * Players must be added team by team, because a group notices a new team only by comparing it with
 * the last one.
 */
#include "overview/changes.h"

#include <algorithm>
#include <cstdlib>

#include "overview/page_text.h"
#include "report/value_display.h"

namespace league {

namespace {

// Digits with an optional sign in front: the number, or nothing.
std::optional<std::int64_t> whole_number(std::string_view text) {
  // Only a minus is taken as a sign; a plus fails the digit test below.
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // Refuses an empty text, also what is left of a lone "-". Twelve digits at most keep the number
  // below 10^12, so that shown_value() can still multiply it by a million within 64 bits.
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::int64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return negative ? -number : number;
}

std::string players_text(std::size_t count) {
  return group_thousands(static_cast<std::int64_t>(count)) +
         (count == 1 ? " player" : " players");
}

// "value fell 43% on average (312 of 312 players worth less)", or the
// same of wages; empty when the group did not move as one.
std::string movement(const GroupChange& group, bool wages) {
  // Rising is tested first, and a group counts as moved only when nine tenths went the same way.
  // The result reads like "values fell 43% in all (300 of 312 players worth less, 5 now worth
  // 0K)".
  const std::size_t up = wages ? group.wage_up : group.value_up;
  const std::size_t down = wages ? group.wage_down : group.value_down;
  const bool rose = nearly_all(up, group.compared);
  if (!rose && !nearly_all(down, group.compared)) return {};
  const std::int64_t before = wages ? group.old_wage : group.old_value;
  const std::int64_t now = wages ? group.new_wage : group.new_value;
  std::string text = wages ? "wages " : "values ";
  text += rose ? "rose" : "fell";
  // The percentage compares the sums of the group, so dear players weigh more than cheap ones. It
  // is empty when the old sum is 0, and the text then goes straight to the counts.
  std::string percent = percent_change(before, now);
  if (!percent.empty() && (percent[0] == '+' || percent[0] == '-')) {
    percent.erase(0, 1);  // the verb says which way
  }
  if (!percent.empty()) text += " " + percent + " in all";
  text += " (" + group_thousands(static_cast<std::int64_t>(rose ? up : down)) +
          " of " + players_text(group.compared) + " " +
          (wages ? (rose ? "paid more" : "paid less")
                 : (rose ? "worth more" : "worth less"));
  if (!wages && group.now_worth_nothing > 0) {
    text +=
        ", " +
        group_thousands(static_cast<std::int64_t>(group.now_worth_nothing)) +
        " now worth 0K";
  }
  return text + ")";
}

// An age that opens a band has no key of its own: 24 gives "check the key 24 and the column
// Val22", 22 only "check the column Val22". The limits repeat kAgeBands of
// inputs/value_settings.h, so a change to the bands has to be made in both places.
std::string age_hint(int age) {
  const char* column = age < 20   ? "Val16"
                       : age < 22 ? "Val20"
                       : age < 30 ? "Val22"
                                  : "Val30";
  const bool opens_band = age == 16 || age == 20 || age == 22 || age == 30;
  std::string hint = "check ";
  if (!opens_band) hint += "the key " + std::to_string(age) + " and ";
  hint += "the column ";
  hint += column;
  hint += " of value_settings.dat";
  return hint;
}

}  // namespace

// "450K" gives 450,000 and "1.25M" gives 1,000,000 + 2 * 100,000 + 5 * 10,000 = 1,250,000. A point
// is taken only before an M, with one or two digits after it.
std::optional<std::int64_t> shown_value(std::string_view cell) {
  if (cell.size() < 2) return std::nullopt;
  const char unit = cell.back();
  cell.remove_suffix(1);
  if (unit == 'K') {
    const auto thousands = whole_number(cell);
    if (!thousands) return std::nullopt;
    return *thousands * 1000;
  }
  if (unit != 'M') return std::nullopt;
  const std::size_t point = cell.find('.');
  // Without a point, `point` is npos and substr() takes the whole cell.
  const auto millions = whole_number(cell.substr(0, point));
  if (!millions) return std::nullopt;
  std::int64_t amount = *millions * 1'000'000;
  if (point == std::string_view::npos) return amount;
  const std::string_view fraction = cell.substr(point + 1);
  if (fraction.empty() || fraction.size() > 2) return std::nullopt;
  std::int64_t scale = 100'000;
  for (char c : fraction) {
    if (c < '0' || c > '9') return std::nullopt;
    amount += (c - '0') * scale * (*millions < 0 ? -1 : 1);
    scale /= 10;
  }
  return amount;
}

// "$1,445" and "$1445" both give 1445. A comma in another place stays in `digits` and makes
// whole_number() refuse the cell, as in "$,445" or "$1,234,567".
std::optional<std::int64_t> shown_wage(std::string_view cell) {
  if (cell.empty() || cell.front() != '$') return std::nullopt;
  cell.remove_prefix(1);
  std::string digits;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    // One comma, before the last three digits.
    if (cell[i] == ',' && i + 4 == cell.size() && i > 0) continue;
    digits += cell[i];
  }
  return whole_number(digits);
}

// Writes the value as a report shows it and reads it back, so that a new value can be compared
// with an old cell at the same precision; otherwise rounding alone would look like a change.
// Trailing blanks have to go first, because shown_value() takes the last character for the unit.
std::int64_t value_as_shown(std::int32_t value) {
  char cell[kMaxValueChars];
  const char* end = write_value(cell, value);
  while (end > cell && end[-1] == ' ') --end;
  const auto shown =
      shown_value(std::string_view(cell, static_cast<std::size_t>(end - cell)));
  return shown ? *shown : value;
}

void GroupChange::add(std::size_t team, std::int64_t value_before,
                      std::int64_t value_now, std::int64_t wage_before,
                      std::int64_t wage_now) {
  // An unchanged amount raises `compared` but neither direction, and so counts against the group
  // having moved.
  ++compared;
  if (value_now > value_before) ++value_up;
  if (value_now < value_before) ++value_down;
  if (wage_now > wage_before) ++wage_up;
  if (wage_now < wage_before) ++wage_down;
  if (value_now == 0 && value_before != 0) ++now_worth_nothing;
  // Counts changes of team, not different teams: coming back to an earlier team would count it
  // twice.
  if (team != last_team_) {
    ++teams;
    last_team_ = team;
  }
  old_value += value_before;
  new_value += value_now;
  old_wage += wage_before;
  new_wage += wage_now;
}

void LeagueChanges::add(std::size_t team, int age, std::int32_t main_skill,
                        std::int64_t value_before, std::int64_t value_now,
                        std::int64_t wage_before, std::int64_t wage_now) {
  all.add(team, value_before, value_now, wage_before, wage_now);
  // Clamping puts players outside the range into the first or last group, and keeps the index
  // below within the array.
  const int rule_age = std::clamp(age, kYoungestRuleAge, kOldestRuleAge);
  by_age[static_cast<std::size_t>(rule_age - kYoungestRuleAge)].add(
      team, value_before, value_now, wage_before, wage_now);
  by_main_skill[main_skill].add(team, value_before, value_now, wage_before,
                                wage_now);
}

// The four directions are tested apart, so a group with half its players up and half down has not
// moved as one.
bool moved_as_one(const GroupChange& group, std::size_t fewest) {
  return nearly_all(group.value_up, group.compared, fewest) ||
         nearly_all(group.value_down, group.compared, fewest) ||
         nearly_all(group.wage_up, group.compared, fewest) ||
         nearly_all(group.wage_down, group.compared, fewest);
}

// Nine tenths in whole numbers: 9 of 10 passes (90 >= 90), 8 of 9 does not (80 < 81). The minimum
// of 1 keeps out an empty group, for which 0 >= 0 would hold.
bool nearly_all(std::size_t part, std::size_t whole, std::size_t fewest) {
  return whole >= std::max<std::size_t>(fewest, 1) && part * 10 >= whole * 9;
}

std::vector<SweepingChange> sweeping_changes(const LeagueChanges& changes,
                                             std::size_t teams,
                                             std::size_t fewest) {
  // In a league of several teams, a group found in one team only is not named.
  const std::size_t fewest_teams = teams > 1 ? 2 : 1;
  const auto worth_naming = [&](const GroupChange& group) {
    return group.teams >= fewest_teams && moved_as_one(group, fewest);
  };
  std::vector<SweepingChange> found;
  // A pattern that `name` copies for each finding; the loops must set its fields before they call
  // `name`.
  SweepingChange group_of;
  const auto name = [&found, &group_of](const GroupChange& group,
                                        const std::string& who,
                                        const std::string& value_hint,
                                        const std::string& wage_hint) {
    for (const bool wages : {false, true}) {
      const std::string what = movement(group, wages);
      // An empty wage hint means that wages are not reported for this group.
      if (what.empty() || (wages && wage_hint.empty())) continue;
      SweepingChange change = group_of;
      change.who = who;
      change.what = what;
      change.hint = wages ? wage_hint : value_hint;
      found.push_back(std::move(change));
    }
  };
  if (worth_naming(changes.all)) {
    group_of.whole_league = true;
    name(changes.all, "Every player of the league",
         "if no setting was changed on purpose, check value_settings.dat: "
         "Second_Skill, Third_Skill and the value table",
         "if no setting was changed on purpose, check the Wage column of "
         "value_settings.dat, Second_Skill and Third_Skill");
    // Ends here because the groups by age and skill would mostly repeat the same change.
    return found;
  }
  for (std::size_t i = 0; i < changes.by_age.size(); ++i) {
    const GroupChange& group = changes.by_age[i];
    if (!worth_naming(group)) continue;
    const int age = kYoungestRuleAge + static_cast<int>(i);
    std::string who = "Every player aged " + std::to_string(age);
    if (age == kYoungestRuleAge) who += " or younger";
    if (age == kOldestRuleAge) who += " or older";
    group_of.age = age;
    // An age decides a value, never a wage.
    name(group, who, age_hint(age), {});
  }
  for (const auto& [skill, group] : changes.by_main_skill) {
    if (!worth_naming(group)) continue;
    // Clears the age left by the loop above, which would otherwise stick to each skill's finding.
    group_of.age = 0;
    group_of.main_skill = skill;
    const std::string row = "check the row for main skill " +
                            std::to_string(skill) + " of value_settings.dat";
    name(group, "Every player whose main skill is " + std::to_string(skill),
         row, row);
  }
  return found;
}

// From 2000 to 1140 gives -430 tenths and so "-43%"; from 1000 to 1025 gives 25 tenths and
// "+2.5%". No percentage exists for a start of 0, hence the empty text.
std::string percent_change(std::int64_t before, std::int64_t now) {
  if (before == 0) return {};
  // In tenths of a percent, rounded half away from zero; the amounts of
  // a league are far from the range where this overflows.
  const std::int64_t scaled = (now - before) * 1000;
  const std::int64_t magnitude_before = std::llabs(before);
  const std::int64_t rounded =
      (std::llabs(scaled) + magnitude_before / 2) / magnitude_before;
  const bool negative = (scaled < 0) != (before < 0);
  const std::int64_t tenths = negative ? -rounded : rounded;
  std::string text = tenths > 0 ? "+" : tenths < 0 ? "-" : "";
  const std::int64_t magnitude = std::llabs(tenths);
  // One decimal is shown only below 10% and only when it is not 0; from 10% on the tenths are
  // rounded to a whole percent.
  if (magnitude < 100 && magnitude % 10 != 0) {
    text +=
        std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
  } else {
    text += std::to_string((magnitude + 5) / 10);
  }
  return text + "%";
}

}  // namespace league
