// The order in which the teams of a list write and read each other's
// files: a team listed twice, or a roster named like an earlier team's
// report, reads what an earlier team writes, and so must wait for it.
#ifndef LEAGUE_PIPELINE_WRITE_ORDER_H_
#define LEAGUE_PIPELINE_WRITE_ORDER_H_

#include <cstddef>
#include <vector>

#include "files/league_files.h"
#include "inputs/team_list.h"

namespace league {

struct WriteOrder {
  // Whether no earlier team writes the team's roster or report: the team
  // may then be prepared ahead of its turn.
  std::vector<bool> ahead;
  // The first team whose report is the same file as the team's (the team
  // itself, unless an earlier one writes its report).
  std::vector<std::size_t> first_writer;
  // Whether a later team reads the team's report, as its roster or as its
  // previous report.
  std::vector<bool> read_later;
};

// Files are told apart by their keys in `files`, which `threads` threads
// ask for at once (each key is a look at the disk); the order is the
// same for any number of them.
inline constexpr std::size_t kFileKeyThreads = 4;
WriteOrder write_order(const TeamList& teams, LeagueFiles& files,
                       std::size_t threads = kFileKeyThreads);

}  // namespace league

#endif  // LEAGUE_PIPELINE_WRITE_ORDER_H_
