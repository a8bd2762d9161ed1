/*
 * Compares two readings of the value settings and lists each difference as a SettingChange, then
 * can take one such change back on a copy of the newer settings. The text overload parses both
 * files and hands the results to the overload that compares them. A change carries no old values,
 * only what identifies its entry, so with_change_undone needs both settings again to look the
 * entry up.
 */
#include "inputs/settings_changes.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

namespace league {

namespace {

constexpr const char* kSecondSkill = "Second_Skill";
constexpr const char* kThirdSkill = "Third_Skill";

}  // namespace

// An empty list has two meanings here: nothing changed, or one of the files could not be read.
std::vector<SettingChange> settings_changes(std::string_view before,
                                            std::string_view now) {
  const SettingsRead old_read = read_value_settings(before);
  const SettingsRead new_read = read_value_settings(now);
  if (!old_read.ok() || !new_read.ok()) return {};
  return settings_changes(old_read.settings, new_read.settings);
}

std::vector<SettingChange> settings_changes(const ValueSettings& old_settings,
                                            const ValueSettings& new_settings) {
  std::vector<SettingChange> changes;
  // Factors are stored as a key divided by 1000, so rounding brings back the whole number of the
  // file: 0.3 gives 300. Comparing these integers keeps floating-point noise from counting as a
  // change.
  const auto thousandths = [](double factor) {
    return static_cast<std::int64_t>(std::llround(factor * 1000.0));
  };
  const auto key = [&](const char* name, double was, double is) {
    if (thousandths(was) == thousandths(is)) return;
    SettingChange change;
    change.what = name;
    change.how = std::to_string(thousandths(was)) + " to " +
                 std::to_string(thousandths(is));
    change.skill_factor = true;
    changes.push_back(change);
  };
  key(kSecondSkill, old_settings.second_skill_factor,
      new_settings.second_skill_factor);
  key(kThirdSkill, old_settings.third_skill_factor,
      new_settings.third_skill_factor);
  for (std::size_t age = 0; age < old_settings.age_multiplier.size(); ++age) {
    const std::int32_t was = old_settings.age_multiplier[age];
    const std::int32_t is = new_settings.age_multiplier[age];
    if (was == is) continue;
    SettingChange change;
    change.what = "the multiplier of age " + std::to_string(age);
    change.how = std::to_string(was) + " to " + std::to_string(is);
    change.age = static_cast<int>(age);
    changes.push_back(change);
  }
  // Rows by main skill: a row that moved is the same row.
  std::map<std::int32_t, ValueRow> old_rows;
  std::map<std::int32_t, ValueRow> new_rows;
  // emplace keeps the first row of a repeated main skill and ignores later ones, the same row that
  // first_of picks below.
  for (const ValueRow& row : old_settings.rows)
    old_rows.emplace(row.main_skill, row);
  for (const ValueRow& row : new_settings.rows)
    new_rows.emplace(row.main_skill, row);
  const auto row_change = [&changes](std::int32_t skill, std::string how) {
    SettingChange change;
    change.what = "the row for main skill " + std::to_string(skill);
    change.how = std::move(how);
    change.main_skill = skill;
    changes.push_back(change);
  };
  // The map yields altered and removed rows in ascending main skill; added rows follow in a pass
  // of their own.
  for (const auto& [skill, row] : old_rows) {
    const auto found = new_rows.find(skill);
    if (found == new_rows.end()) {
      row_change(skill, "removed");
      continue;
    }
    const ValueRow& is = found->second;
    std::string how;
    // Joins the differing columns into one text, such as "Val16 588 to 600, Wage 10 to 12". It
    // stays empty when all five match, and then no change is recorded.
    const auto cell = [&how](const char* column, std::int32_t was,
                             std::int32_t now_cell) {
      if (was == now_cell) return;
      if (!how.empty()) how += ", ";
      how += std::string(column) + " " + std::to_string(was) + " to " +
             std::to_string(now_cell);
    };
    cell("Val16", row.value_at_16, is.value_at_16);
    cell("Val20", row.value_at_20, is.value_at_20);
    cell("Val22", row.value_at_22, is.value_at_22);
    cell("Val30", row.value_at_30, is.value_at_30);
    cell("Wage", row.base_wage, is.base_wage);
    if (!how.empty()) row_change(skill, how);
  }
  for (const auto& [skill, row] : new_rows) {
    if (!old_rows.contains(skill)) row_change(skill, "added");
  }
  return changes;
}

// Expects a change that settings_changes found between these same two settings; `how` is not read.
ValueSettings with_change_undone(const ValueSettings& now,
                                 const ValueSettings& before,
                                 const SettingChange& change) {
  ValueSettings undone = now;
  // Tested before the age, because a skill factor's change also has age 0 and would otherwise be
  // handled as a row.
  if (change.skill_factor) {
    if (change.what == kSecondSkill) {
      undone.second_skill_factor = before.second_skill_factor;
    } else {
      undone.third_skill_factor = before.third_skill_factor;
    }
    return undone;
  }
  if (change.age != 0) {
    const auto age = static_cast<std::size_t>(change.age);
    undone.age_multiplier[age] = before.age_multiplier[age];
    return undone;
  }
  // A row is the first of its main skill, as the valuation finds it.
  const auto first_of = [&change](std::vector<ValueRow>& rows) {
    for (auto row = rows.begin(); row != rows.end(); ++row) {
      if (row->main_skill == change.main_skill) return row;
    }
    return rows.end();
  };
  // A copy, since first_of needs a modifiable vector; old_row points into it.
  std::vector<ValueRow> was = before.rows;
  const auto old_row = first_of(was);
  const auto new_row = first_of(undone.rows);
  if (old_row == was.end()) {
    // Erasing at end() is undefined, hence the test.
    if (new_row != undone.rows.end()) undone.rows.erase(new_row);
  } else if (new_row == undone.rows.end()) {
    undone.rows.push_back(*old_row);
  } else {
    *new_row = *old_row;
  }
  return undone;
}

}  // namespace league
