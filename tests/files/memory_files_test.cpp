#include "files/memory_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "files/faulty_files.h"
#include "files/files.h"
#include "files/league_files.h"

namespace league {
namespace {

using Files = std::map<std::string, std::string>;

// The replacer asks this about a candidate temporary name and skips those in use; false leaves
// every name open to it.
bool never_in_use(const std::string&) { return false; }

// INFO_sub exists only because a file's path runs through it, while "empty" holds nothing and so
// has to be listed as a folder.
MemoryFiles small_league() {
  MemoryFiles league;
  league.files = {{"INFO_lions", "old lions"},
                  {"INFO_sub/cubs", "old cubs"},
                  {"INFO_locked", "locked"}};
  league.read_only = {"INFO_locked"};
  league.folders = {"empty"};
  return league;
}

// A FileReplacer stages into the memory and commits there as on a disk:
// whole files or nothing, and never a temporary left.
TEST(MemoryFilesTest, TakesTheCommitsOfAFileReplacer) {
  MemoryFiles league = small_league();
  // The replacer works on league itself, not a copy, so league is declared first and outlives it.
  FileReplacer replacer(league, never_in_use);
  ASSERT_TRUE(replacer.stage("INFO_lions", "new lions"));
  ASSERT_TRUE(replacer.stage("INFO_sub/cubs", "new cubs"));
  ASSERT_TRUE(replacer.stage("INFO_new", "new"));
  // Three original files plus three temporaries; INFO_new is not under its own name until the
  // commit.
  EXPECT_EQ(league.files.size(), 6u) << "three temporaries staged";
  EXPECT_EQ(replacer.commit(), 3u);
  EXPECT_EQ(league.flushes(), 3u);
  EXPECT_EQ(league.files, (Files{{"INFO_lions", "new lions"},
                                 {"INFO_locked", "locked"},
                                 {"INFO_new", "new"},
                                 {"INFO_sub/cubs", "new cubs"}}));
  // What the disk would refuse, the memory refuses.
  for (const char* refused :
       {"INFO_locked", "INFO_sub", "empty", "missing/INFO_x"}) {
    // In turn: a read-only file, a folder implied by its file, a listed folder, and a name whose
    // folder does not exist.
    EXPECT_FALSE(replacer.replace(refused, "x")) << refused;
  }
  EXPECT_EQ(league.files.size(), 4u);
}

// What a keeper of the replaced files is asked, call by call; it syncs
// nothing itself, but tells where a sync would go.
class RecordingKeeper : public ReplacedFileKeeper {
 public:
  std::vector<std::string> calls;

  bool commit_begins(std::size_t files) override {
    calls.push_back("begins " + std::to_string(files));
    return true;
  }
  bool keep(std::size_t index, const std::filesystem::path&) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    calls.push_back("keep " + std::to_string(index));
    return true;
  }
  bool flush_own() override {
    const std::lock_guard<std::mutex> lock(mutex_);
    calls.push_back("flush own");
    return true;
  }
  bool kept_durably() override {
    calls.push_back("kept durably");
    return true;
  }
  void commit_ended(std::size_t committed, std::size_t renamed) override {
    calls.push_back("ended " + std::to_string(committed) + " of " +
                    std::to_string(renamed));
  }

 private:
  std::mutex mutex_;
};

// A commit with nothing staged (the last of a run whose teams fill its
// batches exactly) asks nothing of the keeper, so that it syncs no folder,
// and syncs none itself.
TEST(MemoryFilesTest, ACommitOfNothingAsksNothingAndSyncsNothing) {
  MemoryFiles league = small_league();
  FaultyFiles files(league);
  FileReplacer replacer(files, never_in_use);
  RecordingKeeper keeper;
  replacer.keep_replaced(&keeper);
  EXPECT_EQ(replacer.commit(), 0u);
  EXPECT_EQ(keeper.calls, std::vector<std::string>{});
  EXPECT_EQ(files.calls(FileCall::kSyncFolder), 0u);

  ASSERT_TRUE(replacer.stage("INFO_lions", "new lions"));
  EXPECT_EQ(replacer.commit(), 1u);
  EXPECT_EQ(keeper.calls,
            (std::vector<std::string>{"begins 1", "flush own", "keep 0",
                                      "kept durably", "ended 1 of 1"}));
  EXPECT_EQ(files.calls(FileCall::kSyncFolder), 1u);
  keeper.calls.clear();
  EXPECT_EQ(replacer.commit(), 0u);
  EXPECT_EQ(keeper.calls, std::vector<std::string>{});
  EXPECT_EQ(files.calls(FileCall::kSyncFolder), 1u);
}

// More files than flush threads, in several folders, flushed at once.
TEST(MemoryFilesTest, TakesABatchFlushedOnManyThreads) {
  MemoryFiles league;
  league.folders = {"a", "b"};
  FileReplacer replacer(league, never_in_use);
  Files expected;
  for (std::size_t i = 0; i < replacer.max_staged(); ++i) {
    const std::string name =
        std::string(i % 2 == 0 ? "a/" : "b/") + "INFO_" + std::to_string(i);
    // Each file's content is its own name, so bytes that landed in the wrong file would show in
    // the comparison.
    ASSERT_TRUE(replacer.stage(name, name));
    expected[name] = name;
  }
  EXPECT_EQ(replacer.commit(), replacer.max_staged());
  EXPECT_EQ(league.files, expected);
}

TEST(MemoryFilesTest, AnswersWhatTheCheckerAsks) {
  MemoryFiles league = small_league();
  // Being unreadable affects only read(): INFO_lions still counts below as a file that may be
  // written.
  league.unreadable = {"INFO_lions"};
  league.read_only_folders = {"empty"};
  // A folder appears once by its own name, without the files inside it; capitals sort before
  // "empty".
  EXPECT_EQ(league.names_in_folder(""),
            (std::vector<std::string>{"INFO_lions", "INFO_locked", "INFO_sub",
                                      "empty"}));
  EXPECT_EQ(league.names_in_folder("INFO_sub/"),
            std::vector<std::string>{"cubs"});
  const struct {
    const char* name;
    EntryKind kind;
    WriteBlock block;
  } kCases[] = {
      {"INFO_lions", EntryKind::kFile, WriteBlock::kNone},
      {"INFO_locked", EntryKind::kFile, WriteBlock::kReadOnly},
      {"INFO_sub", EntryKind::kFolder, WriteBlock::kIsAFolder},
      {"INFO_sub/cubs", EntryKind::kFile, WriteBlock::kNone},
      {"INFO_none/cubs", EntryKind::kNone, WriteBlock::kNoFolder},
      {"empty/INFO_x", EntryKind::kNone, WriteBlock::kFolderReadOnly},
      {"INFO_new", EntryKind::kNone, WriteBlock::kNone},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(league.entry_kind(c.name), c.kind) << c.name;
    EXPECT_EQ(league.write_block(c.name), c.block) << c.name;
  }
  std::string bytes;
  EXPECT_EQ(league.read("INFO_lions", bytes), OpenResult::kUnreadable);
  EXPECT_EQ(league.read("INFO_sub/cubs", bytes), OpenResult::kOpened);
  EXPECT_EQ(bytes, "old cubs");
  EXPECT_EQ(league.read("INFO_sub", bytes), OpenResult::kMissing);
  // Refused and missing files count as reads too: one unreadable, one opened, one missing.
  EXPECT_EQ(league.reads(), 3u);
}

// The kept reports and the undo: copies (memory has no links), folders
// renamed as a whole, new files never over one.
TEST(MemoryFilesTest, KeepsCopiesAndRenamesFolders) {
  MemoryFiles league = small_league();
  EXPECT_EQ(FileReplacer::keep_file("INFO_lions", "empty/kept", false, league),
            KeepResult::kKept);
  EXPECT_EQ(FileReplacer::keep_file("INFO_lions", "empty/kept", false, league),
            KeepResult::kNameTaken);
  EXPECT_TRUE(FileReplacer::rename_folder("empty", "aside", league));
  // The target folder already exists, so the rename is refused and "aside" stays usable for the
  // next calls.
  EXPECT_FALSE(FileReplacer::rename_folder("aside", "INFO_sub", league));
  EXPECT_TRUE(FileReplacer::write_new_file("aside/list", "entries", league));
  EXPECT_FALSE(FileReplacer::write_new_file("aside/list", "again", league));
  EXPECT_EQ(league.files.at("aside/kept"), "old lions");
  EXPECT_EQ(league.files.at("aside/list"), "entries");
  EXPECT_FALSE(league.files.contains("empty/kept"));
  EXPECT_EQ(league.entry_kind("empty"), EntryKind::kNone);
}

// Faults go into a league in memory as into the disk.
TEST(MemoryFilesTest, TakesFaultsThroughFaultyFiles) {
  MemoryFiles league = small_league();
  FaultyFiles faulty(league);
  faulty.fail(FileCall::kClose, 1, FileFailure::kNoRoom);
  FileReplacer replacer(faulty, never_in_use);
  EXPECT_FALSE(replacer.replace("INFO_lions", "new lions"));
  EXPECT_TRUE(replacer.lacked_room());
  EXPECT_EQ(league.files.at("INFO_lions"), "old lions");
  // Still the three files of small_league: the failed close left no temporary.
  EXPECT_EQ(league.files.size(), 3u);
  // The fault was set for one close only, so the same replacer now succeeds.
  EXPECT_TRUE(replacer.replace("INFO_lions", "new lions"));
  EXPECT_EQ(league.files.at("INFO_lions"), "new lions");
}

// The memory's clock in its zone, worked out without the system: across a
// year's end, a leap day and a zone ahead of UTC by a part of an hour.
TEST(MemoryFilesTest, TheClockIsShownInItsZone) {
  struct Case {
    std::int64_t seconds;
    int zone;
    const char* shown;
    int day_of_year;
  };
  const Case cases[] = {
      {0, 0, "1970-01-01 00:00 Thu", 0},
      {0, -60, "1969-12-31 23:00 Wed", 364},
      {1709208000, 0, "2024-02-29 12:00 Thu", 59},
      {1799087400, 90, "2027-01-04 20:00 Mon", 3},
      // A clock far out of any calendar is held at its end, without
      // overflow.
      {INT64_MAX, 0, "19391-01-25 12:18 Tue", 24},
  };
  for (const Case& c : cases) {
    MemoryFiles league;
    league.clock = c.seconds;
    league.minutes_from_utc = c.zone;
    const LocalTime time = league.local_time(league.now());
    const std::tm& t = time.fields;
    // Written out by hand: Windows' strftime() takes no year past 9999.
    constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed",
                                     "Thu", "Fri", "Sat"};
    ASSERT_GE(t.tm_wday, 0);
    ASSERT_LE(t.tm_wday, 6);
    char shown[48];
    std::snprintf(shown, sizeof shown, "%d-%02d-%02d %02d:%02d %s",
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, kDays[t.tm_wday]);
    EXPECT_STREQ(shown, c.shown) << c.seconds;
    EXPECT_EQ(time.fields.tm_yday, c.day_of_year) << c.seconds;
    EXPECT_EQ(time.minutes_from_utc, c.zone) << c.seconds;
  }
}

// A path from the root names the league's file where it lies in the
// memory's working folder, and nothing elsewhere: a tool that makes its
// file's name absolute (the overview's page) writes it into the league.
TEST(MemoryFilesTest, PathsFromTheRootAreThoseOfItsWorkingFolder) {
  MemoryFiles league = small_league();
  league.folder = "/leagues/first";
  EXPECT_EQ(league.working_folder(), std::filesystem::path("/leagues/first"));
  EXPECT_EQ(league.folder_shown(), "/leagues/first");
  const std::filesystem::path page = league.absolute("page.html");
  EXPECT_EQ(page, std::filesystem::path("/leagues/first/page.html"));
  FileReplacer replacer(league, never_in_use);
  ASSERT_TRUE(replacer.replace(page.string(), "page"));
  EXPECT_EQ(league.files.at("page.html"), "page");

  std::string bytes;
  EXPECT_EQ(league.read("/leagues/first/INFO_sub/cubs", bytes),
            OpenResult::kOpened);
  EXPECT_EQ(bytes, "old cubs");
  EXPECT_EQ(league.read("/leagues/other/INFO_lions", bytes),
            OpenResult::kMissing);
  std::filesystem::path resolved;
  ASSERT_TRUE(league.resolve("INFO_sub/../.", resolved));
  EXPECT_EQ(resolved, std::filesystem::path("/leagues/first"));
  EXPECT_TRUE(league.enter_folder("/leagues/first"));
  EXPECT_FALSE(league.enter_folder("/leagues/other"));
}

}  // namespace
}  // namespace league
