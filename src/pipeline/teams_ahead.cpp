/*
 * Sizes the pool of preparing workers.
 */
#include "pipeline/teams_ahead.h"

namespace league {

std::size_t preparation_workers() {
  constexpr std::size_t kMostWorkers = 4;
  // Zero when unknown: the calling thread then prepares every team.
  return std::min<std::size_t>(kMostWorkers,
                               std::thread::hardware_concurrency());
}

}  // namespace league
