/*
 * Walks the findings once in order and counts them per file and kind; errors and setting changes
 * pass uncounted. The fourth of a kind stays in place as the folded line, and its text is written
 * after the walk, when the total is known.
 */
#include "check/folding.h"

#include <map>
#include <string>
#include <utility>

namespace league {

std::vector<Finding> fold_repeated_findings(std::vector<Finding> findings) {
  std::vector<Finding> kept;
  kept.reserve(findings.size());
  struct Seen {
    std::size_t count = 0;
    std::size_t fold = 0;  // the index in `kept` of the folded line
  };
  std::map<std::pair<std::string, FindingKind>, Seen> seen;
  for (Finding& finding : findings) {
    if (finding.severity == Severity::kError ||
        finding.kind == FindingKind::kSettingChanged) {
      kept.push_back(std::move(finding));
      continue;
    }
    Seen& kind = seen[{finding.file, finding.kind}];
    if (++kind.count <= kShownBeforeFolding) {
      kept.push_back(std::move(finding));
    } else if (kind.count == kShownBeforeFolding + 1) {
      kind.fold = kept.size();
      kept.push_back(std::move(finding));
    } else {
      // The fourth came with `folded` 1, so of six alike the fifth and sixth bring it to 3: "and 3
      // more lines like this".
      ++kept[kind.fold].folded;
    }
  }
  for (auto& [key, kind] : seen) {
    if (kind.count <= kShownBeforeFolding) continue;
    Finding& fold = kept[kind.fold];
    fold.text = "and " + std::to_string(fold.folded) + " more line" +
                (fold.folded == 1 ? "" : "s") + " like this";
  }
  return kept;
}

}  // namespace league
