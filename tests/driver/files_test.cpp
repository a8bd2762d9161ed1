/*
 * Checks replace_file() on a real folder: a report is replaced whole or left as it was, and no
 * temporary file stays behind. Each test compares everything LeagueDir finds in the folder, so a
 * forgotten temporary file fails it as surely as wrong contents. The last argument of
 * replace_file() is a predicate that tells which temporary names the league itself uses and must
 * not be taken.
 */
#include "driver/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/league_dir.h"

namespace league {
namespace {

namespace fs = std::filesystem;
using testing::FileMap;
using testing::LeagueDir;

bool never_in_use(const std::string&) { return false; }

TEST(ReplaceFileTest, CreatesOrReplacesTheWholeFile) {
  LeagueDir dir;
  const std::string target = (dir.path() / "INFO_lions").string();
  ASSERT_TRUE(replace_file(target, "first\r\n", never_in_use));
  EXPECT_EQ(dir.files(), (FileMap{{"INFO_lions", "first\r\n"}}));
  // First longer, then empty: nothing of the earlier contents may remain after the new ones.
  ASSERT_TRUE(replace_file(target, "second, longer\r\n", never_in_use));
  ASSERT_TRUE(replace_file(target, "", never_in_use));
  EXPECT_EQ(dir.files(), (FileMap{{"INFO_lions", ""}}));
}

TEST(ReplaceFileTest, SkipsTemporaryNamesThatAreTakenOrInUse) {
  LeagueDir dir;
  dir.write("~INFO_lions.1.tmp", "someone else's");
  const std::string target = (dir.path() / "INFO_lions").string();
  // The first temporary name is taken by a file on the disk, the second is also reported as in use
  // by this predicate. It searches within the name, so it matches with or without a folder in
  // front. Both files must keep their contents while the report goes through another name.
  const auto second_in_use = [](const std::string& name) {
    return name.find("~INFO_lions.2.tmp") != std::string::npos;
  };
  dir.write("~INFO_lions.2.tmp", "a roster");
  ASSERT_TRUE(replace_file(target, "report", second_in_use));
  EXPECT_EQ(dir.files(), (FileMap{{"INFO_lions", "report"},
                                  {"~INFO_lions.1.tmp", "someone else's"},
                                  {"~INFO_lions.2.tmp", "a roster"}}));
}

TEST(ReplaceFileTest, FailsWithoutLeavingATemporaryFile) {
  LeagueDir dir;
  // A folder that holds a file stands where the report should go, so the replacement cannot
  // succeed. files() is empty although the folder is there, so it does not count folders, but a
  // temporary file left beside it would show.
  fs::create_directory(dir.path() / "INFO_folder");
  dir.write("INFO_folder/kept", "kept");
  EXPECT_FALSE(replace_file((dir.path() / "INFO_folder").string(), "report",
                            never_in_use));
  EXPECT_TRUE(dir.files().empty());
  EXPECT_EQ(dir.read("INFO_folder/kept"), "kept");
  // Here the parent folder does not exist, and it must not be created either.
  EXPECT_FALSE(replace_file((dir.path() / "missing" / "INFO_x").string(),
                            "report", never_in_use));
  EXPECT_TRUE(dir.files().empty());
}

#ifdef _WIN32
// On Windows a file that another program holds open cannot be replaced;
// scanners and indexers hold new files for a moment.
TEST(ReplaceFileTest, RetriesWhileAnotherHandleHoldsTheReport) {
  LeagueDir dir;
  dir.write("INFO_lions", "old");
  const std::string target = (dir.path() / "INFO_lions").string();
  // Held by pointer so that the thread below can close the file with reset() while this test is
  // inside replace_file().
  auto holder = std::make_unique<std::ifstream>(target, std::ios::binary);
  ASSERT_TRUE(holder->is_open());
  // The file is held throughout this call, so the retries run out and the old report stands.
  EXPECT_FALSE(replace_file(target, "new", never_in_use));
  EXPECT_EQ(dir.files(), (FileMap{{"INFO_lions", "old"}}));

  // The file is let go after about 30 ms, so the call below succeeds only if its retries last
  // longer than that.
  std::thread release([&holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    holder.reset();
  });
  const bool replaced = replace_file(target, "new", never_in_use);
  // The thread uses holder by reference and must end before holder does.
  release.join();
  EXPECT_TRUE(replaced);
  EXPECT_EQ(dir.files(), (FileMap{{"INFO_lions", "new"}}));
}
#endif

}  // namespace
}  // namespace league
