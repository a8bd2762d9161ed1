// Every error path of FileReplacer and of the calls beside it, with the
// fault put in through FaultyFiles over this system's disk: the same cases
// on Linux and under Windows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "files/faulty_files.h"
#include "files/files.h"
#include "files/league_files.h"
#include "support/league_dir.h"

namespace league {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using testing::FileMap;
using testing::LeagueDir;

bool never_in_use(const std::string&) { return false; }

// The pauses between the 18 attempts at a file that stays busy: doubling
// from 10 ms to half a second, about six seconds in all.
std::vector<milliseconds> busy_pauses(int attempts) {
  std::vector<milliseconds> pauses;
  milliseconds pause(10);
  for (int i = 1; i < attempts; ++i) {
    pauses.push_back(pause);
    pause = std::min(pause * 2, milliseconds(500));
  }
  return pauses;
}

const FileMap kOld = {{"INFO_a", "old a"}, {"INFO_b", "old b"}};
const FileMap kNew = {{"INFO_a", "new a"}, {"INFO_b", "new b"}};
const FileMap kOnlyANew = {{"INFO_a", "new a"}, {"INFO_b", "old b"}};
const FileMap kOnlyBNew = {{"INFO_a", "old a"}, {"INFO_b", "new b"}};

struct ReplacerFault {
  const char* what;
  void (*plan)(FaultyFiles&);
  bool a_staged;
  bool a_lacked_room;  // lacked_room() after INFO_a's stage
  std::size_t committed;
  bool commit_lacked_room;
  FileMap after;
  std::vector<milliseconds> waits = {};
};

// INFO_a and INFO_b, staged in that order and committed together. Their
// flushes run on two threads at once, so a flush's fault is put into both.
const ReplacerFault kReplacerFaults[] = {
    {"no fault", [](FaultyFiles&) {}, true, false, 2, false, kNew},
    {"create fails",
     [](FaultyFiles& f) { f.fail(FileCall::kCreate, 1, FileFailure::kOther); },
     false, false, 1, false, kOnlyBNew},
    {"create finds no room",
     [](FaultyFiles& f) { f.fail(FileCall::kCreate, 1, FileFailure::kNoRoom); },
     false, true, 1, false, kOnlyBNew},
    {"create finds no descriptor",
     [](FaultyFiles& f) {
       f.fail(FileCall::kCreate, 1, FileFailure::kNoDescriptor);
     },
     false, true, 1, false, kOnlyBNew},
    {"write fails",
     [](FaultyFiles& f) { f.fail(FileCall::kWrite, 1, FileFailure::kOther); },
     false, false, 1, false, kOnlyBNew},
    {"write finds no room",
     [](FaultyFiles& f) { f.fail(FileCall::kWrite, 1, FileFailure::kNoRoom); },
     false, true, 1, false, kOnlyBNew},
    {"a short write, then no room",
     [](FaultyFiles& f) { f.shorten(FileCall::kWrite, 1); }, false, true, 1,
     false, kOnlyBNew},
    {"flush fails",
     [](FaultyFiles& f) {
       f.fail(FileCall::kFlush, 1, FileFailure::kOther, 2);
     },
     true, false, 0, false, kOld},
    {"flush finds no room",
     [](FaultyFiles& f) {
       f.fail(FileCall::kFlush, 1, FileFailure::kNoRoom, 2);
     },
     true, false, 0, true, kOld},
    // A network share reports a failed write at the close: the rename
    // must not go ahead.
    {"the first close fails",
     [](FaultyFiles& f) { f.fail(FileCall::kClose, 1, FileFailure::kOther); },
     true, false, 0, false, kOld},
    {"the second close fails",
     [](FaultyFiles& f) { f.fail(FileCall::kClose, 2, FileFailure::kOther); },
     true, false, 1, false, kOnlyANew},
    {"the close finds no room",
     [](FaultyFiles& f) { f.fail(FileCall::kClose, 1, FileFailure::kNoRoom); },
     true, false, 0, true, kOld},
    {"the second rename fails",
     [](FaultyFiles& f) { f.fail(FileCall::kRename, 2, FileFailure::kOther); },
     true, false, 1, false, kOnlyANew},
    {"the second rename finds no room",
     [](FaultyFiles& f) { f.fail(FileCall::kRename, 2, FileFailure::kNoRoom); },
     true, false, 1, false, kOnlyANew},
    {"a rename busy three times, then done",
     [](FaultyFiles& f) {
       f.fail(FileCall::kRename, 1, FileFailure::kBusy, 3);
     },
     true, false, 2, false, kNew, busy_pauses(4)},
    {"a rename busy past the attempts",
     [](FaultyFiles& f) {
       f.fail(FileCall::kRename, 1, FileFailure::kBusy, 18);
     },
     true, false, 0, false, kOld, busy_pauses(18)},
    // The renames are done, but not known to be on the disk.
    {"the folder's sync fails",
     [](FaultyFiles& f) {
       f.fail(FileCall::kSyncFolder, 1, FileFailure::kOther);
     },
     true, false, 0, false, kNew},
    {"the folder's sync finds no descriptor twice",
     [](FaultyFiles& f) {
       f.fail(FileCall::kSyncFolder, 1, FileFailure::kNoDescriptor, 2);
     },
     true,
     false,
     2,
     false,
     kNew,
     {milliseconds(20), milliseconds(40)}},
    {"the folder's sync finds no descriptor past the attempts",
     [](FaultyFiles& f) {
       f.fail(FileCall::kSyncFolder, 1, FileFailure::kNoDescriptor, 6);
     },
     true,
     false,
     0,
     false,
     kNew,
     {milliseconds(20), milliseconds(40), milliseconds(60), milliseconds(80),
      milliseconds(100)}},
};

TEST(FileReplacerFaultTest, EachFailureKeepsTheOldFileAndLeavesNoTemporary) {
  for (const ReplacerFault& c : kReplacerFaults) {
    SCOPED_TRACE(c.what);
    LeagueDir dir;
    dir.write("INFO_a", "old a");
    dir.write("INFO_b", "old b");
    FaultyFiles files(disk_files());
    c.plan(files);
    FileReplacer replacer(files, never_in_use);
    const std::string folder = dir.path().string() + "/";
    EXPECT_EQ(replacer.stage(folder + "INFO_a", "new a"), c.a_staged);
    EXPECT_EQ(replacer.lacked_room(), c.a_lacked_room);
    ASSERT_TRUE(replacer.stage(folder + "INFO_b", "new b"));
    EXPECT_EQ(replacer.commit(), c.committed);
    EXPECT_EQ(replacer.lacked_room(), c.commit_lacked_room);
    EXPECT_EQ(dir.files(), c.after);
    EXPECT_EQ(files.waits(), c.waits);
  }
}

// Each file is flushed before it is renamed, and the folder once after;
// what the disk is asked for, not only what FileReplacer calls.
TEST(FileReplacerFaultTest, FlushesEveryFileAndTheFolderOnce) {
  LeagueDir dir;
  FaultyFiles files(disk_files());
  FileReplacer replacer(files, never_in_use);
  const std::string folder = dir.path().string() + "/";
  for (const char* name : {"INFO_a", "INFO_b", "INFO_c"}) {
    ASSERT_TRUE(replacer.stage(folder + name, name));
  }
  const std::uint64_t file_flushes = detail::file_flushes_asked();
  const std::uint64_t folder_flushes = detail::folder_flushes_asked();
  EXPECT_EQ(replacer.commit(), 3u);
  EXPECT_EQ(detail::file_flushes_asked() - file_flushes, 3u);
  EXPECT_EQ(detail::folder_flushes_asked() - folder_flushes, 1u);
  EXPECT_EQ(files.calls(FileCall::kFlush), 3u);
  EXPECT_EQ(files.calls(FileCall::kSyncFolder), 1u);
  EXPECT_EQ(files.calls(FileCall::kRename), 3u);
}

// replace() is stage() and commit(): a commit that fails is a failure.
TEST(FileReplacerFaultTest, ReplaceFailsWhenItsCommitFails) {
  for (const FileCall kind : {FileCall::kFlush, FileCall::kClose,
                              FileCall::kRename, FileCall::kSyncFolder}) {
    SCOPED_TRACE(static_cast<int>(kind));
    LeagueDir dir;
    FaultyFiles files(disk_files());
    files.fail(kind, 1, FileFailure::kOther);
    FileReplacer replacer(files, never_in_use);
    EXPECT_FALSE(replacer.replace((dir.path() / "page.html").string(), "page"));
  }
}

// The new files of the tool's own, written and flushed whole or not at
// all: the undo's plan (write_new_file), a kept report's copy (keep_file
// where the disk has no links). Each fails for want of room, and says so.
TEST(FileReplacerFaultTest, AFailedNewFileLeavesNothing) {
  const struct {
    FileCall kind;
    bool in_a_new_file;       // else only in a copy, which reads the old file
    std::size_t in_the_copy;  // which call of the kind a copy makes fails
  } kCases[] = {{FileCall::kCreate, true, 1}, {FileCall::kWrite, true, 1},
                {FileCall::kFlush, true, 1},  {FileCall::kClose, true, 2},
                {FileCall::kOpen, false, 1},  {FileCall::kRead, false, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    LeagueDir dir;
    dir.write("INFO_a", "old a");
    if (c.in_a_new_file) {
      FaultyFiles files(disk_files());
      files.fail(c.kind, 1, FileFailure::kNoRoom);
      EXPECT_FALSE(
          FileReplacer::write_new_file(dir.path() / "plan", "entries", files));
      EXPECT_TRUE(FileReplacer::last_failure_lacked_room(files));
    }
    FaultyFiles files(disk_files());
    files.fail(c.kind, c.in_the_copy, FileFailure::kNoRoom);
    EXPECT_EQ(FileReplacer::keep_file(dir.path() / "INFO_a",
                                      dir.path() / "kept", true, files),
              KeepResult::kFailed);
    EXPECT_TRUE(FileReplacer::last_failure_lacked_room(files));
    EXPECT_EQ(dir.files(), (FileMap{{"INFO_a", "old a"}}));
  }
}

TEST(FileReplacerFaultTest, KeepsByLinkWhereItCanElseFails) {
  LeagueDir dir;
  dir.write("INFO_a", "old a");
  FaultyFiles files(disk_files());
  files.fail(FileCall::kLink, 1, FileFailure::kNoRoom);
  EXPECT_EQ(FileReplacer::keep_file(dir.path() / "INFO_a", dir.path() / "kept",
                                    false, files),
            KeepResult::kFailed);
  EXPECT_TRUE(FileReplacer::last_failure_lacked_room(files));
  EXPECT_EQ(files.calls(FileCall::kCreate), 0u) << "no copy after a failure";
  EXPECT_EQ(FileReplacer::keep_file(dir.path() / "INFO_a", dir.path() / "kept",
                                    false, files),
            KeepResult::kKept);
  EXPECT_EQ(FileReplacer::keep_file(dir.path() / "INFO_a", dir.path() / "kept",
                                    false, files),
            KeepResult::kNameTaken);
  EXPECT_EQ(dir.read("kept"), "old a");
}

TEST(FileReplacerFaultTest, AFolderBusyForAMomentIsRenamedAll) {
  LeagueDir dir;
  fs::create_directory(dir.path() / "kept");
  FaultyFiles files(disk_files());
  files.fail(FileCall::kRenameFolder, 1, FileFailure::kBusy, 2);
  EXPECT_TRUE(FileReplacer::rename_folder(dir.path() / "kept",
                                          dir.path() / "aside", files));
  EXPECT_EQ(files.waits(), busy_pauses(3));
  EXPECT_TRUE(fs::is_directory(dir.path() / "aside"));
  FaultyFiles failing(disk_files());
  failing.fail(FileCall::kRenameFolder, 1, FileFailure::kOther);
  EXPECT_FALSE(FileReplacer::rename_folder(dir.path() / "aside",
                                           dir.path() / "kept", failing));
  EXPECT_TRUE(failing.waits().empty());
}

// A file that another program holds is tried again for about six seconds
// before it counts as unreadable; a file read in short pieces is read
// whole.
TEST(InputFileFaultTest, RetriesABusyFileAndReadsShortReadsWhole) {
  LeagueDir dir;
  const std::string roster(5000, 'r');
  dir.write("lions", roster);
  const std::string name = (dir.path() / "lions").string();
  const struct {
    const char* what;
    void (*plan)(FaultyFiles&);
    OpenResult result;
    std::vector<milliseconds> waits;
    std::size_t closes;
  } kCases[] = {
      {"busy twice",
       [](FaultyFiles& f) {
         f.fail(FileCall::kOpen, 1, FileFailure::kBusy, 2);
       },
       OpenResult::kOpened, busy_pauses(3), 1},
      {"busy past the attempts",
       [](FaultyFiles& f) {
         f.fail(FileCall::kOpen, 1, FileFailure::kBusy, 18);
       },
       OpenResult::kUnreadable, busy_pauses(18), 0},
      {"no descriptor, not tried again",
       [](FaultyFiles& f) {
         f.fail(FileCall::kOpen, 1, FileFailure::kNoDescriptor);
       },
       OpenResult::kNoDescriptor,
       {},
       0},
      {"a failed read after a short one",
       [](FaultyFiles& f) {
         f.shorten(FileCall::kRead, 1);
         f.fail(FileCall::kRead, 2, FileFailure::kOther);
       },
       OpenResult::kUnreadable,
       {},
       1},
      {"short reads",
       [](FaultyFiles& f) {
         for (std::size_t n = 1; n <= 4; ++n) f.shorten(FileCall::kRead, n);
       },
       OpenResult::kOpened,
       {},
       1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    FaultyFiles files(disk_files());
    c.plan(files);
    FileBuffer buffer;
    EXPECT_EQ(files.read(name, buffer), c.result);
    if (c.result == OpenResult::kOpened) {
      EXPECT_EQ(buffer.bytes(), roster);
    }
    EXPECT_EQ(files.waits(), c.waits);
    EXPECT_EQ(files.calls(FileCall::kClose), c.closes) << "what opened";
  }
}

}  // namespace
}  // namespace league

namespace league {
namespace {

// A folder "x" that holds a file and a link to a folder, as remove_tree()
// asks of it; the system removes nothing by itself.
class TreeWithALink : public LeagueFiles {
 public:
  std::vector<std::string> calls;

  using LeagueFiles::read;
  OpenResult read(const std::string&, FileBuffer&) override {
    return OpenResult::kMissing;
  }
  std::vector<std::string> names_in_folder(const std::string&) override {
    return {};
  }
  EntryKind entry_kind(const std::string&) override { return EntryKind::kNone; }
  WriteBlock write_block(const std::string&) override {
    return WriteBlock::kNone;
  }
  std::string file_key(const std::string& name) override { return name; }
  std::string folder_shown() override { return {}; }

  bool read_link(const fs::path& path, fs::path& target) override {
    target = "elsewhere";
    return path == "x/link";
  }
  bool is_folder(const fs::path& path) override {
    return path == "x" || path == "x/link";
  }
  std::vector<fs::path> folder_entries(const fs::path& folder) override {
    calls.push_back("list " + folder.generic_string());
    return {"x/file", "x/link"};
  }
  void remove_file(const fs::path& path) override {
    calls.push_back("remove file " + path.generic_string());
  }
  bool remove_folder(const fs::path& path) override {
    calls.push_back("remove folder " + path.generic_string());
    return true;
  }
};

// A link is removed itself, never what it leads to: as a file, and as a
// folder where the system takes a link to a folder so (Windows).
TEST(RemoveTreeTest, RemovesALinkItselfAndNeverThroughIt) {
  TreeWithALink tree;
  remove_tree("x", tree);
  EXPECT_EQ(tree.calls,
            (std::vector<std::string>{
                "list x", "remove file x/file", "remove file x/link",
                "remove folder x/link", "remove folder x"}));
}

}  // namespace
}  // namespace league
