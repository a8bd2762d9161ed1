// Folding: a long run of findings of one kind in one file shows as its
// first few and one line that stands for the rest.
#ifndef LEAGUE_CHECK_FOLDING_H_
#define LEAGUE_CHECK_FOLDING_H_

#include <cstddef>
#include <vector>

#include "check/finding.h"

namespace league {

// Findings of one kind in one file shown before the rest are folded.
inline constexpr std::size_t kShownBeforeFolding = 3;

// Keeps the first few warnings and notes of each kind in each file and
// puts one line, "and N more lines like this", in place of the rest, where
// the first of them stood. Each finding comes standing for itself alone
// (`folded` 1, as the checker makes it); the folded line's `folded` is N.
// Errors are all kept, and so is each change of the settings since the
// last run, which names a setting of its own. What is kept stays in its
// order.
std::vector<Finding> fold_repeated_findings(std::vector<Finding> findings);

}  // namespace league

#endif  // LEAGUE_CHECK_FOLDING_H_
