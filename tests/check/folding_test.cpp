/*
 * Checks how fold_repeated_findings() shortens a list in which one kind of finding comes up again
 * and again. Both tests build findings with made(), fold them, and compare the strings that
 * shown() makes of the result, so a wrong file, line, text, count or order fails alike. Severity
 * is missing from those strings, so the second test asks for it separately.
 */
#include "check/folding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace league {
namespace {

// The text repeats the line number, so the result tells a finding that was kept from a summary put
// in its place. The last field is the folded count: 1, as a finding stands for itself.
Finding made(const std::string& file, std::size_t line, Severity severity,
             FindingKind kind) {
  return {file, line, severity, "line " + std::to_string(line), false, kind, 1};
}

// The findings as "file:line text (folded)".
std::vector<std::string> shown(const std::vector<Finding>& findings) {
  std::vector<std::string> lines;
  lines.reserve(findings.size());
  for (const Finding& finding : findings) {
    lines.push_back(finding.file + ":" + std::to_string(finding.line) + " " +
                    finding.text + " (" + std::to_string(finding.folded) + ")");
  }
  return lines;
}

TEST(FoldingTest, AfterThreeOfAKindOneLineStandsForTheRest) {
  const struct {
    std::size_t findings;
    std::vector<std::string> shown;
  } kCases[] = {
      {3, {"r:1 line 1 (1)", "r:2 line 2 (1)", "r:3 line 3 (1)"}},
      {4,
       {"r:1 line 1 (1)", "r:2 line 2 (1)", "r:3 line 3 (1)",
        "r:4 and 1 more line like this (1)"}},
      {6,
       {"r:1 line 1 (1)", "r:2 line 2 (1)", "r:3 line 3 (1)",
        "r:4 and 3 more lines like this (3)"}},
  };
  for (const auto& c : kCases) {
    std::vector<Finding> findings;
    for (std::size_t line = 1; line <= c.findings; ++line) {
      findings.push_back(
          made("r", line, Severity::kWarning, FindingKind::kGonePlayer));
    }
    EXPECT_EQ(shown(fold_repeated_findings(findings)), c.shown) << c.findings;
  }
}

// Kinds and files fold apart, notes fold as warnings do, errors never
// fold, and what is kept keeps its order.
TEST(FoldingTest, EachKindInEachFileFoldsApart) {
  std::vector<Finding> findings;
  for (std::size_t line = 1; line <= 5; ++line) {
    findings.push_back(
        made("a", line, Severity::kWarning, FindingKind::kNotAPlayerLine));
    findings.push_back(
        made("b", line, Severity::kWarning, FindingKind::kNotAPlayerLine));
    findings.push_back(
        made("a", line, Severity::kError, FindingKind::kBlankCell));
    findings.push_back(
        made("a", line, Severity::kNote, FindingKind::kLongName));
  }
  // A sixth warning in file a, but the first of its kind there, so it stays whole.
  findings.push_back(made("a", 6, Severity::kWarning, FindingKind::kLongLine));
  const std::vector<std::string> expected = {
      "a:1 line 1 (1)",
      "b:1 line 1 (1)",
      "a:1 line 1 (1)",
      "a:1 line 1 (1)",
      "a:2 line 2 (1)",
      "b:2 line 2 (1)",
      "a:2 line 2 (1)",
      "a:2 line 2 (1)",
      "a:3 line 3 (1)",
      "b:3 line 3 (1)",
      "a:3 line 3 (1)",
      "a:3 line 3 (1)",
      "a:4 and 2 more lines like this (2)",
      "b:4 and 2 more lines like this (2)",
      "a:4 line 4 (1)",
      "a:4 and 2 more lines like this (2)",
      "a:5 line 5 (1)",
      "a:6 line 6 (1)"};
  const std::vector<Finding> folded = fold_repeated_findings(findings);
  EXPECT_EQ(shown(folded), expected);
  EXPECT_EQ(folded[14].severity, Severity::kError);
}

}  // namespace
}  // namespace league
