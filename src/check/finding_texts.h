// What each kind of finding says and how much it weighs: the readers'
// notices in one table, one case per kind, and the checker's own findings
// beside it.
#ifndef LEAGUE_CHECK_FINDING_TEXTS_H_
#define LEAGUE_CHECK_FINDING_TEXTS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "check/finding.h"
#include "inputs/settings_changes.h"
#include "textfile/read_notice.h"

namespace league {

// A finding without its place.
struct FindingText {
  FindingKind kind;
  // What the official loses by it.
  Severity severity;
  std::string text;
};

// A reader's notice as a finding.
FindingText notice_finding(const ReadNotice& notice);

// The checker's own findings of the team list and the rosters.
FindingText empty_team_list_finding();
FindingText not_a_windows_name_finding(std::string_view name);
FindingText listed_again_finding(std::string_view name);
FindingText capitals_finding(std::string_view name, std::string_view other);
FindingText long_name_finding(std::string_view name);
FindingText named_again_finding(std::string_view name, std::size_t first_line);

// What one change of the settings since the last run does to the
// players the run values: each against the same player valued with the
// change put back.
struct SettingEffect {
  std::size_t players = 0;
  std::size_t values_fall = 0;
  std::size_t values_rise = 0;
  std::size_t wages_fall = 0;
  std::size_t wages_rise = 0;
  std::size_t newly_valued = 0;  // by a row that the last run had not
};

// A change of the settings since the last run, of `run_time`, with what
// it does.
FindingText setting_changed_finding(const SettingChange& change,
                                    const SettingEffect& effect,
                                    const std::string& run_time);

// The text of a stop message for a finding: without its "ERROR!! ".
std::string error_text(const std::string& message);

// "1 note", "2 notes".
std::string plural(std::size_t count, const std::string& word);

}  // namespace league

#endif  // LEAGUE_CHECK_FINDING_TEXTS_H_
