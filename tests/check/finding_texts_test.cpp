#include "check/finding_texts.h"

#include <gtest/gtest.h>

#include <set>

namespace league {
namespace {

// Folding goes by kind: two kinds of notice given one finding kind would
// fold together. A number out of range or with a separator stops the run.
TEST(FindingTextsTest, EachNoticeKindIsAKindOfItsOwn) {
  std::set<FindingKind> kinds;
  for (int i = 0; i <= static_cast<int>(NoticeKind::kNotePastLimit); ++i) {
    ReadNotice notice;
    notice.kind = static_cast<NoticeKind>(i);
    notice.detail = notice.extra = "1";
    const FindingText finding = notice_finding(notice);
    EXPECT_FALSE(finding.text.empty()) << i;
    if (notice.kind == NoticeKind::kNumberOutOfRange ||
        notice.kind == NoticeKind::kNumberWithSeparator) {
      EXPECT_EQ(finding.kind, FindingKind::kStop) << i;
      EXPECT_EQ(finding.severity, Severity::kError) << i;
      continue;
    }
    EXPECT_TRUE(finding.kind < FindingKind::kStop) << i;
    EXPECT_TRUE(kinds.insert(finding.kind).second) << i;
  }
}

}  // namespace
}  // namespace league
