// The history of runs as the tests look at it on the disk: the folders of
// previous-reports, one per run, and what each keeps.
#ifndef LEAGUE_TESTS_SUPPORT_HISTORY_H_
#define LEAGUE_TESTS_SUPPORT_HISTORY_H_

#include <string>
#include <vector>

#include "support/league_dir.h"

namespace league::testing {

// The generations' folders ("previous-reports/run-0003_..."), oldest
// first.
std::vector<std::string> generation_folders(const LeagueDir& league);
// The newest of them; empty where there is none.
std::string newest_generation(const LeagueDir& league);
// The kept reports of a generation (its own files left out), by name.
FileMap kept_copies(const LeagueDir& league, const std::string& generation);
// Those of the newest generation.
FileMap newest_kept_copies(const LeagueDir& league);

}  // namespace league::testing

#endif  // LEAGUE_TESTS_SUPPORT_HISTORY_H_
