// The history's names and lists as plain calls, and what is read of it.
#include "history/history.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "files/league_files.h"
#include "messages/messages.h"
#include "support/in_folder.h"
#include "support/league_dir.h"

namespace league {
namespace {

// Composing pads the run number to four digits and turns the time's space into "_" and its colon
// into "-". Reading takes a number of another width too, so "run-7_..." is run 7, but it refuses a
// time that still has its colon.
TEST(GenerationNameTest, NamesRunsByNumberAndTimeAndReadsOnlyThose) {
  EXPECT_EQ(generation_folder_name(12, "2026-12-24 18:02"),
            "run-0012_2026-12-24_18-02");
  // Four digits are the least width, not a limit: 123456 is written whole.
  EXPECT_EQ(generation_folder_name(123456, "2026-12-24 18:02"),
            "run-123456_2026-12-24_18-02");
  struct Case {
    const char* name;
    bool generation;
    // Compared only when `generation` is true; the 0 in the refused rows is a filler.
    std::uint64_t number;
  };
  // The twenty nines exceed the largest 64-bit number, 18446744073709551615, so that name must be
  // refused rather than read as a wrapped number.
  const Case cases[] = {
      {"run-0012_2026-12-24_18-02", true, 12},
      {"run-7_2026-12-24_18-02", true, 7},
      {"run-0012_x", false, 0},
      {"run-0012_2026-12-24_18-02x", false, 0},
      {"run-0012_2026-12-24_18:02", false, 0},
      {"run-0000_2026-12-24_18-02", false, 0},  // an earlier version's is 0
      {"run-_2026-12-24_18-02", false, 0},
      {"run-12", false, 0},
      {"run-1a_2026-12-24_18-02", false, 0},
      {"Run-0012_2026-12-24_18-02", false, 0},
      {"run-99999999999999999999_2026-12-24_18-02", false, 0},
      {"INFO_t0", false, 0},
  };
  for (const Case& c : cases) {
    // Set afresh for each name, so that a number left by the row before cannot pass for this
    // one's.
    std::uint64_t number = 0;
    EXPECT_EQ(generation_number_of(c.name, number), c.generation) << c.name;
    if (c.generation) {
      EXPECT_EQ(number, c.number) << c.name;
    }
  }
}

TEST(KeptListTest, ReadsBackWhatItComposes) {
  KeptList list;
  list.time = 1766599320;
  list.time_shown = "2026-12-24 18:02";
  list.holds_before = false;
  list.turned = 7;
  KeptList::Entry first;
  first.kept = "INFO_t0";
  first.kept_state = ReportState::of("old");
  // Two states in one entry, so that the round trip covers a repeated value as well as the single
  // one below.
  first.league_states = {ReportState::of("new"), ReportState::of("newer")};
  first.name = "INFO_t0";
  first.notes_dropped = 3;
  // An entry with no kept copy: `kept` stays empty and must read back empty.
  KeptList::Entry made;
  made.league_states = {ReportState::of("made")};
  made.name = "INFO_sub/t1";
  list.entries = {first, made};
  KeptList read;
  ASSERT_TRUE(read_kept_list(compose_kept_list(list), read));
  EXPECT_EQ(read.time, list.time);
  EXPECT_EQ(read.time_shown, list.time_shown);
  EXPECT_FALSE(read.holds_before);
  EXPECT_EQ(read.turned, 7u);
  // Stops the test here on a wrong count, since the lines below index both entries.
  ASSERT_EQ(read.entries.size(), 2u);
  EXPECT_EQ(read.entries[0].league_states, first.league_states);
  EXPECT_EQ(read.entries[0].kept_state, first.kept_state);
  EXPECT_EQ(read.entries[0].notes_dropped, 3u);
  EXPECT_EQ(read.entries[1].name, "INFO_sub/t1");
  EXPECT_TRUE(read.entries[1].kept.empty());
  // The list's total: 3 from the first entry and nothing from the second, which was given no
  // count.
  EXPECT_EQ(read.notes_dropped(), 3u);

  // Damaged lines make it no list, rather than a list that says less.
  for (const std::string& damaged :
       {std::string("entry INFO_t0 5:zz 5:00 INFO_t0\r\n"),
        std::string("also 9 5:0000000000000000\r\n"),
        std::string("dropped 0 x\r\n"), std::string("#holds sideways\r\n")}) {
    // The list before the added line has just been read back whole, so only that line can cause
    // the refusal. `read` is reused and only the result is checked: nothing here says what a
    // refused read leaves in it.
    EXPECT_FALSE(read_kept_list(compose_kept_list(list) + damaged, read))
        << damaged;
  }
  EXPECT_FALSE(read_kept_list("an earlier run's list", read));
}

TEST(KeptListTest, KeptNamesAreFilesOfTheGenerationOnly) {
  // A "~" inside the name is accepted, while "~undo" below, which starts with one, is not.
  for (const char* name : {"INFO_t0", "INFO_sub%2Ft0", "INFO_t0~2"}) {
    EXPECT_TRUE(is_kept_copy_name(name)) << name;
  }
  for (const char* name :
       {"", ".", "..", "../teams.dir", "/etc/passwd", "a/b", "a\\b", "C:x",
        "~undo", "kept.txt", "value_settings.dat", "summary.txt",
        "runs-kept.txt", "kept.tmp", "a\nb"}) {
    EXPECT_FALSE(is_kept_copy_name(name)) << name;
  }
}

// A report's kept name is its name with every folder separator and every
// "%" escaped, so that two reports never share one kept name.
TEST(KeptListTest, EachReportHasAKeptNameOfItsOwn) {
  // The third row shows why "%" is escaped too: left alone, the report "INFO_sub%2Ft0" would share
  // the kept name of "INFO_sub/t0". As "%" becomes "%25", it gets "INFO_sub%252Ft0" instead.
  const struct {
    const char* report;
    const char* kept;
  } cases[] = {{"INFO_t0", "INFO_t0"},
               {"INFO_sub/t0", "INFO_sub%2Ft0"},
               {"INFO_sub%2Ft0", "INFO_sub%252Ft0"},
               {"INFO_a\\b", "INFO_a%5Cb"},
               {"INFO_100%", "INFO_100%25"}};
  for (const auto& c : cases) {
    EXPECT_EQ(kept_name_of(c.report), c.kept) << c.report;
    // Whatever name composing yields must also pass the check on kept names, or a report's own
    // copy would be refused.
    EXPECT_TRUE(is_kept_copy_name(kept_name_of(c.report))) << c.report;
  }
}

// A huge file in the place of a kept copy is read only as far as any
// report could reach.
TEST(KeptCopyTest, AHugeKeptCopyIsReadOnlyAsFarAsAReportReaches) {
  testing::LeagueDir league;
  const std::string folder = "previous-reports/run-0001_2026-12-24_18-02";
  std::filesystem::create_directories(league.path() / folder);
  league.write(folder + "/INFO_t0", std::string(3 * kMostKeptCopyBytes, 'x'));
  league.write(folder + "/INFO_t1", "small");
  // The generation's folder is a relative path, so the reads below depend on the league folder
  // being the current one.
  const testing::InFolder in_folder(league.path());
  DiskFiles files;
  const Generation generation{1, folder, {}};
  std::string bytes;
  // A copy cut at the limit still counts as read: the call succeeds with exactly the first
  // `kMostKeptCopyBytes` bytes.
  ASSERT_TRUE(read_kept_copy(files, generation, "INFO_t0", bytes));
  EXPECT_EQ(bytes.size(), kMostKeptCopyBytes);
  // `bytes` still holds the huge copy here, so the read must replace its content, not add to it.
  ASSERT_TRUE(read_kept_copy(files, generation, "INFO_t1", bytes));
  EXPECT_EQ(bytes, "small");
  EXPECT_FALSE(read_kept_copy(files, generation, "INFO_t2", bytes));
  EXPECT_FALSE(read_kept_copy(files, generation, "../INFO_t1", bytes));
}

}  // namespace
}  // namespace league
