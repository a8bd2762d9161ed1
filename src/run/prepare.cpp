/*
 * Takes over one team prepared ahead, or prepares it here.
 */
#include "run/prepare.h"

#include <exception>

namespace league {

void PreparationPool::take(std::size_t index, PreparedTeam& prepared) {
  ahead_.take(index, prepared, taken_observer_,
              [&] { prepare_again(index, prepared); });
  // Raises the stored exception on the caller's thread, whichever thread prepared the team.
  if (prepared.error) std::rethrow_exception(prepared.error);
}

}  // namespace league
