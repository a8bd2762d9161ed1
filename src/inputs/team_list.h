// The list of teams: the roster file names in teams.dir.
#ifndef LEAGUE_INPUTS_TEAM_LIST_H_
#define LEAGUE_INPUTS_TEAM_LIST_H_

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

// The teams of a league in team-list order. The roster names are kept in
// one block, one after another, so that a list of many teams costs little
// more than its own bytes; a report name is made when it is asked for.
class TeamList {
 public:
  void add(std::string_view roster_file);
  // Room for `teams` teams whose roster names take `name_bytes` together.
  void reserve(std::size_t teams, std::size_t name_bytes);

  std::size_t size() const { return ends_.size(); }

  // The view stays valid as long as the list and no team is added.
  std::string_view roster_file(std::size_t team) const {
    const std::size_t start = team == 0 ? 0 : ends_[team - 1];
    return std::string_view(names_).substr(start, ends_[team] - start);
  }
  std::string info_file(std::size_t team) const {
    std::string name(kInfoPrefix);
    name += roster_file(team);
    return name;
  }
  TeamEntry operator[](std::size_t team) const {
    return {std::string(roster_file(team)), info_file(team)};
  }

 private:
  std::string names_;
  std::vector<std::size_t> ends_;  // of each roster name in names_
};

// Reads every name of the team list, in order. Any white space separates
// names, and a name of any length is kept whole. With `lines`, it gives the
// line (from 1) of each name; with `notices`, what it passed over.
TeamList read_team_list(std::string_view in,
                        std::vector<std::size_t>* lines = nullptr,
                        ReadNotices* notices = nullptr);

}  // namespace league

#endif  // LEAGUE_INPUTS_TEAM_LIST_H_
