// The league's own files: the team list, the value settings, and every
// roster and report of the list. No file that a tool writes for itself
// (a temporary file, the overview's page, its CSV) may take one's place,
// and the clean-up of a killed run's leftovers never removes one.
#ifndef LEAGUE_PIPELINE_LEAGUE_FILE_SET_H_
#define LEAGUE_PIPELINE_LEAGUE_FILE_SET_H_

#include <string>
#include <vector>

#include "files/league_files.h"
#include "files/path.h"
#include "inputs/team_list.h"

namespace league {

// A league name as the file it names in the league folder: without "./"
// and "sub/.." spellings.
std::string normal_league_name(const std::string& name);

class LeagueFileSet {
 public:
  // `teams` and `files` must outlive the set.
  LeagueFileSet(const TeamList& teams, LeagueFiles& files);

  // Whether a league file of a name that a temporary file of the tool
  // could have is spelled like `name` (with "./", "sub/..", in other
  // capitals where they do not count). Asked of every temporary name: it
  // looks at no file.
  bool spelled_like(const std::string& name) const;

  // Whether `name` leads to a league file, through links and whatever its
  // spelling, or is spelled like one. The league's files are looked at
  // once, at the first call.
  bool holds(const std::string& name);
  bool holds(const Path& file);

 private:
  bool has_key(const std::string& key);

  const TeamList& teams_;
  LeagueFiles& files_;
  std::vector<std::string> temporary_names_;  // normal, in file-name order
  bool keyed_ = false;
  std::vector<std::string> keys_;  // sorted
};

}  // namespace league

#endif  // LEAGUE_PIPELINE_LEAGUE_FILE_SET_H_
