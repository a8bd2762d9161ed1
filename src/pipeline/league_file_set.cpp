/*
 * Tells whether a name or path is one of the league's own files, first by spelling and then by
 * file key. The constructor keeps the normalized names of listed files that look temporary, for
 * spelled_like to search. Both holds overloads end in has_key, which gathers the keys when first
 * asked and keeps them for the object's life.
 */
#include "pipeline/league_file_set.h"

#include <algorithm>

#include "messages/messages.h"

namespace league {

namespace {

bool file_name_less_than(const std::string& a, const std::string& b) {
  return file_name_less(a, b);
}

}  // namespace

std::string normal_league_name(const std::string& name) {
  return file_path(name).lexically_normal().generic_string();
}

LeagueFileSet::LeagueFileSet(const TeamList& teams, LeagueFiles& files)
    : teams_(teams), files_(files) {
  for (std::size_t i = 0; i < teams.size(); ++i) {
    const TeamEntry team = teams[i];
    for (const std::string* name : {&team.roster_file, &team.info_file}) {
      if (names_a_temporary_file(ascii_lowercase(*name))) {
        temporary_names_.push_back(normal_league_name(*name));
      }
    }
  }
  // Sorted with the same comparison that spelled_like searches by; under another order the binary
  // search could miss a name that is there.
  std::sort(temporary_names_.begin(), temporary_names_.end(),
            file_name_less_than);
}

bool LeagueFileSet::spelled_like(const std::string& name) const {
  // A league seldom has a file of such a name.
  return !temporary_names_.empty() &&
         std::binary_search(temporary_names_.begin(), temporary_names_.end(),
                            normal_league_name(name), file_name_less_than);
}

bool LeagueFileSet::holds(const std::string& name) {
  return spelled_like(name) || has_key(files_.file_key(name));
}

bool LeagueFileSet::holds(const Path& file) {
  return has_key(league::file_key(file, files_));
}

bool LeagueFileSet::has_key(const std::string& key) {
  if (!keyed_) {
    keyed_ = true;
    // Two keys a team and two for the shared files: 20 teams reserve 42.
    keys_.reserve(2 * teams_.size() + 2);
    keys_.push_back(files_.file_key(kTeamListFile));
    keys_.push_back(files_.file_key(kSettingsFile));
    for (std::size_t i = 0; i < teams_.size(); ++i) {
      keys_.push_back(files_.file_key(std::string(teams_.roster_file(i))));
      keys_.push_back(files_.file_key(teams_.info_file(i)));
    }
    std::sort(keys_.begin(), keys_.end());
  }
  return std::binary_search(keys_.begin(), keys_.end(), key);
}

}  // namespace league
