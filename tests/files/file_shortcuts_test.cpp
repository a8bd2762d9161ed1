// The system calls that the file code leaves out change no result: each
// case gives the same bytes and the same keys with every call made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "files/faulty_files.h"
#include "files/files.h"
#include "files/league_files.h"
#include "support/league_dir.h"

namespace league {
namespace {

namespace fs = std::filesystem;
using testing::FileMap;
using testing::LeagueDir;

// Switches the shortcuts for the scope, and back.
class Shortcuts {
 public:
  explicit Shortcuts(bool on) : before_(detail::file_shortcuts()) {
    detail::set_file_shortcuts(on);
  }
  // Puts back the setting the constructor found, not a fixed one. As a destructor it also runs
  // when a failed ASSERT leaves the test early, so the next test starts from the setting this one
  // met.
  ~Shortcuts() { detail::set_file_shortcuts(before_); }
  // A copy would put the old setting back a second time, at the end of its own life.
  Shortcuts(const Shortcuts&) = delete;
  Shortcuts& operator=(const Shortcuts&) = delete;

 private:
  bool before_;
};

TEST(FileShortcutsTest, AFileIsReadWithOneReadWhenItsSizeIsKnown) {
  LeagueDir dir;
  struct Case {
    std::string bytes;
    std::size_t reads_with_shortcuts;
  };
  // An empty file tells nothing by its size: it is read to its end.
  const std::vector<Case> kCases = {
      {"", 1}, {"ab", 1}, {std::string(100000, 'x'), 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bytes.size());
    dir.write("roster", c.bytes);
    const std::string name = (dir.path() / "roster").string();
    for (const bool on : {true, false}) {
      const Shortcuts shortcuts(on);
      // Made anew in each pass, so the read count below starts from zero.
      FaultyFiles files(disk_files());
      FileBuffer buffer;
      ASSERT_EQ(read_whole_file(name, buffer, files), OpenResult::kOpened);
      EXPECT_EQ(buffer.bytes(), c.bytes);
      // Without shortcuts a file with bytes takes two reads, the second of which finds the end:
      // for "ab" that is 2 - 0 = 2. The empty file meets its end on the first, 2 - 1 = 1, the same
      // as with shortcuts.
      EXPECT_EQ(files.calls(FileCall::kRead),
                on ? c.reads_with_shortcuts : std::size_t{2} - c.bytes.empty())
          << (on ? "with" : "without") << " shortcuts";
    }
  }
}

TEST(FileShortcutsTest, CommitsGiveTheSameFilesOnKeptThreadsAsOnNewOnes) {
  // Three commits of one replacer, the last larger than the threads: the
  // kept threads take every round.
  const std::vector<std::size_t> kBatches = {1, 70, 130};
  FileMap results[2];
  for (const bool on : {true, false}) {
    const Shortcuts shortcuts(on);
    // Each pass gets its own folder with the same 130 old files, so the two results can be
    // compared whole.
    LeagueDir dir;
    const std::string folder = dir.path().string() + "/";
    for (std::size_t i = 0; i < 130; ++i) {
      dir.write("INFO_" + std::to_string(i), "old " + std::to_string(i));
    }
    FileReplacer replacer(disk_files(),
                          [](const std::string&) { return false; });
    // The count runs on across passes, so only its growth from here is checked.
    const std::uint64_t flushes_before = detail::file_flushes_asked();
    std::size_t written = 0;
    for (std::size_t batch : kBatches) {
      for (std::size_t i = 0; i < batch; ++i) {
        // Numbering goes on from batch to batch, so each text tells which commit wrote it. The
        // batches start at 0, 1 and 71: INFO_0 gets "new 0", "new 1" and at last "new 71", and
        // INFO_129, staged only in the third, gets "new 200".
        ASSERT_TRUE(replacer.stage(folder + "INFO_" + std::to_string(i),
                                   "new " + std::to_string(written + i)));
      }
      EXPECT_EQ(replacer.commit(), batch);
      written += batch;
    }
    // One flush for each file written, 1 + 70 + 130 = 201, in both passes: the shortcuts may not
    // save any of these.
    EXPECT_EQ(detail::file_flushes_asked() - flushes_before, written);
    results[on ? 0 : 1] = dir.files();
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0].at("INFO_0"), "new 71");
  EXPECT_EQ(results[0].at("INFO_129"), "new 200");
}

#ifndef _WIN32
TEST(FileShortcutsTest, LinksLeadToTheSameKeysAndTargetsEitherWay) {
  LeagueDir dir;
  dir.write("INFO_real", "old");
  const fs::path& here = dir.path();
  // The link texts are relative, so they are followed from the folder that holds the link.
  // INFO_chain takes two steps to reach INFO_real.
  fs::create_symlink("INFO_real", here / "INFO_link");
  fs::create_symlink("INFO_link", here / "INFO_chain");
  fs::create_symlink("INFO_gone", here / "INFO_dangling");
  const std::vector<std::string> kNames = {
      "INFO_real", "INFO_link", "INFO_chain", "INFO_dangling", "INFO_missing"};
  std::vector<std::string> keys[2];
  for (const bool on : {true, false}) {
    const Shortcuts shortcuts(on);
    for (const std::string& name : kNames) {
      keys[on ? 0 : 1].push_back(
          file_key((here / name).string(), disk_files()));
    }
  }
  EXPECT_EQ(keys[0], keys[1]);
  EXPECT_EQ(keys[0][0], keys[0][1]);
  EXPECT_EQ(keys[0][0], keys[0][2]);
  // Neither name leads to a file, yet the keys differ: the dangling link stands for INFO_gone, the
  // missing name for itself.
  EXPECT_NE(keys[0][3], keys[0][4]);

  // A report replaced through its links replaces the file behind them, and
  // one whose link leads nowhere is made where it leads.
  for (const bool on : {true, false}) {
    const Shortcuts shortcuts(on);
    FileReplacer replacer(disk_files(),
                          [](const std::string&) { return false; });
    // The text differs by pass, so the second cannot succeed on what the first left behind.
    const std::string shown = on ? "with" : "without";
    ASSERT_TRUE(replacer.stage((here / "INFO_chain").string(), "new " + shown));
    ASSERT_TRUE(
        replacer.stage((here / "INFO_dangling").string(), "made " + shown));
    ASSERT_EQ(replacer.commit(), 2u);
    // The links themselves must survive: a rename over the link's own name would leave a plain
    // file here.
    EXPECT_TRUE(fs::is_symlink(here / "INFO_chain"));
    EXPECT_TRUE(fs::is_symlink(here / "INFO_dangling"));
    EXPECT_EQ(dir.read("INFO_real"), "new " + shown);
    EXPECT_EQ(dir.read("INFO_gone"), "made " + shown);
    // Makes INFO_dangling lead nowhere again, or the second pass would replace a file instead of
    // making one.
    fs::remove(here / "INFO_gone");
  }
}

TEST(FileShortcutsTest, WhetherAReportMayBeStagedIsTheSameEitherWay) {
  LeagueDir dir;
  const fs::path& here = dir.path();
  dir.write("INFO_plain", "old");
  dir.write("INFO_locked", "old");
  // This replaces all the permission bits, so nobody keeps a write bit.
  fs::permissions(here / "INFO_locked", fs::perms::owner_read);
  fs::create_directory(here / "INFO_folder");
  fs::create_symlink("INFO_plain", here / "INFO_link");
  // Here the folder the link leads into is missing too, so no file could be made there, unlike for
  // INFO_new.
  fs::create_symlink("nowhere/INFO_x", here / "INFO_lost");
  struct Case {
    std::string name;
    bool may;
  };
  const std::vector<Case> kCases = {
      {"INFO_plain", true}, {"INFO_locked", false},      {"INFO_folder", false},
      {"INFO_new", true},   {"missing/INFO_new", false}, {"INFO_link", true},
      {"INFO_lost", false}};
  for (const Case& c : kCases) {
    for (const bool on : {true, false}) {
      const Shortcuts shortcuts(on);
      EXPECT_EQ(FileReplacer::may_stage((here / c.name).string(), disk_files()),
                c.may)
          << c.name << (on ? " with" : " without") << " shortcuts";
    }
  }
}
#endif

}  // namespace
}  // namespace league
