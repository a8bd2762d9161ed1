// What changed between two value settings files, a key or a row of the
// value table each, as the overview and the checker name it; and the
// settings with one such change put back, to weigh what it does.
#ifndef LEAGUE_INPUTS_SETTINGS_CHANGES_H_
#define LEAGUE_INPUTS_SETTINGS_CHANGES_H_

#include <string>
#include <string_view>
#include <vector>

#include "inputs/value_settings.h"

namespace league {

// One key or one row of the value table ("Second_Skill 300 to 30", "the
// row for main skill 14: Val16 588 to 600"); rows are matched by their
// main skill, so that a row that merely moved is no change.
struct SettingChange {
  // "Second_Skill", "the multiplier of age 17", "the row for main skill 14"
  std::string what;
  std::string how;     // "300 to 30", "Val16 588 to 600", "added", "removed"
  int age = 0;         // for an age key
  int main_skill = 0;  // for a row
  bool skill_factor = false;  // Second_Skill or Third_Skill

  bool is_row() const { return age == 0 && !skill_factor; }
};

// The changes from `before` to `now`, the skill factors first, then the
// age keys from the youngest, then the rows by main skill. None when
// either file holds a number the run stops at.
std::vector<SettingChange> settings_changes(std::string_view before,
                                            std::string_view now);
std::vector<SettingChange> settings_changes(const ValueSettings& old_settings,
                                            const ValueSettings& new_settings);

// `now` with `change` put back as `before` has it: a row added taken out,
// a row removed put back after the others.
ValueSettings with_change_undone(const ValueSettings& now,
                                 const ValueSettings& before,
                                 const SettingChange& change);

}  // namespace league

#endif  // LEAGUE_INPUTS_SETTINGS_CHANGES_H_
