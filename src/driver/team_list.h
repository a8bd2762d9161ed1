// The list of teams: the roster file names in teams.dir.
#ifndef LEAGUE_DRIVER_TEAM_LIST_H_
#define LEAGUE_DRIVER_TEAM_LIST_H_

#include <string>
#include <string_view>
#include <vector>

#include "textfile/read_notice.h"

namespace league {

inline constexpr std::string_view kInfoPrefix = "INFO_";

struct TeamEntry {
  std::string roster_file;  // as written in teams.dir
  std::string info_file;    // "INFO_" followed by roster_file

  friend bool operator==(const TeamEntry&, const TeamEntry&) = default;
};

// Reads every name of the team list, in order. Any white space separates
// names, and a name of any length is kept whole. With `lines`, it gives the
// line (from 1) of each name; with `notices`, what it passed over.
std::vector<TeamEntry> read_team_list(std::string_view in,
                                      std::vector<std::size_t>* lines = nullptr,
                                      ReadNotices* notices = nullptr);

}  // namespace league

#endif  // LEAGUE_DRIVER_TEAM_LIST_H_
