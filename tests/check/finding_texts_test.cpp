#include "check/finding_texts.h"

#include <gtest/gtest.h>

#include <set>

#include "pipeline/run_account.h"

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

// The run tells a team's values as probably wrong exactly where the
// checker gives an error that gives wrong values: every kind of notice,
// weighing on the values or not, with the details that change the weight.
TEST(FindingTextsTest, TheRunsWrongValuesAreTheCheckersErrors) {
  for (int kind = 0; kind <= static_cast<int>(NoticeKind::kNotePastLimit);
       ++kind) {
    for (const bool affects : {false, true}) {
      for (const char* detail : {"0", "2"}) {
        for (const char* third : {"", "end"}) {
          ReadNotice notice;
          notice.kind = static_cast<NoticeKind>(kind);
          notice.affects_values = affects;
          notice.detail = detail;
          notice.third = third;
          notice.words = 18;
          notice.names = 19;
          if (notice.kind == NoticeKind::kNumberOutOfRange ||
              notice.kind == NoticeKind::kNumberWithSeparator) {
            continue;  // these stop the run
          }
          SCOPED_TRACE(std::to_string(kind) + " " + detail + " " + third +
                       (affects ? " affects values" : ""));
          EXPECT_EQ(gives_wrong_values(notice),
                    notice_finding(notice).severity == Severity::kError);
        }
      }
    }
  }
}

}  // namespace
}  // namespace league
