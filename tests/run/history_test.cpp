// The history of runs through the run's file interface: a season of runs
// that --undo and --redo walk back and forth byte for byte, what a fault
// anywhere in a run, an --undo or a --redo leaves, links in and into the
// history, and lists that name other files.
#include "history/history.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/faulty_files.h"
#include "files/league_files.h"
#include "history/summary.h"
#include "messages/messages.h"
#include "run/run.h"
#include "run/undo.h"
#include "support/fixtures.h"
#include "support/history.h"
#include "support/in_folder.h"
#include "support/league_dir.h"

namespace league {
namespace {

namespace fs = std::filesystem;
using testing::FileMap;
using testing::InFolder;
using testing::LeagueDir;

constexpr int kTeams = 4;

using testing::reports_of;

// Settings under which every report differs from the one before: the
// factor of the second skill is `second_skill`.
void set_second_skill(const LeagueDir& league, int second_skill) {
  league.write("value_settings.dat",
               testing::settings_with_second_skill(second_skill));
}

// A league of kTeams teams that one run has valued, so that a history is
// there, and whose settings the next run values differently.
class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::write_league_with_notes(league_, kTeams);
    {
      const InFolder in_folder(league_.path());
      ASSERT_EQ(run_league(disk_, 0), "Complete");
    }
    before_ = reports_of(league_);
    set_second_skill(league_, 420);
  }

  std::string run(LeagueFiles& files) {
    const InFolder in_folder(league_.path());
    return run_league(files, 0);
  }
  std::string undo(LeagueFiles& files) {
    const InFolder in_folder(league_.path());
    return undo_league(files);
  }
  std::string redo(LeagueFiles& files) {
    const InFolder in_folder(league_.path());
    return redo_league(files);
  }

  // The reports the second run writes, from a league of their own.
  FileMap reports_after_run() {
    LeagueDir other;
    for (const auto& [name, bytes] : league_.files()) other.write(name, bytes);
    const InFolder in_folder(other.path());
    EXPECT_EQ(run_league(disk_, 0), "Complete");
    return reports_of(other);
  }

  LeagueDir league_;
  DiskFiles disk_;
  FileMap before_;  // the reports the second run replaces
};

// Sixty runs, each changing every report: --undo walks back through the
// 52 kept, one run at a time, byte for byte; --redo walks forward again;
// a run after three undos keeps what it replaced, and nothing of the runs
// undone is lost.
TEST_F(HistoryTest, ASeasonOfRunsIsWalkedBackAndForthByteForByte) {
  std::vector<FileMap> states = {before_};
  for (int week = 1; week <= 60; ++week) {
    set_second_skill(league_, 300 + 10 * week);
    ASSERT_EQ(run(disk_), "Complete");
    states.push_back(reports_of(league_));
  }
  ASSERT_EQ(testing::generation_folders(league_).size(), kRunsKeptByDefault);
  const std::size_t last = states.size() - 1;
  for (std::size_t back = 1; back <= kRunsKeptByDefault; ++back) {
    ASSERT_TRUE(undo(disk_).starts_with("Put back 4 reports from before"))
        << back;
    ASSERT_EQ(reports_of(league_), states[last - back]) << back;
  }
  EXPECT_EQ(undo(disk_), nothing_older_kept());
  for (std::size_t forth = kRunsKeptByDefault; forth-- > 0;) {
    ASSERT_TRUE(redo(disk_).starts_with("Put back 4 reports of the run"));
    ASSERT_EQ(reports_of(league_), states[last - forth]) << forth;
  }
  EXPECT_EQ(redo(disk_), nothing_to_redo());

  for (int back = 1; back <= 3; ++back) undo(disk_);
  ASSERT_EQ(reports_of(league_), states[last - 3]);
  set_second_skill(league_, 999);
  ASSERT_EQ(run(disk_), "Complete");
  // The run undone last cannot come back over this run's reports...
  EXPECT_TRUE(redo(disk_).starts_with("ERROR!! Nothing was put back"));
  // ...but the state before it can, and each state undone is kept whole.
  EXPECT_TRUE(undo(disk_).starts_with("Put back"));
  EXPECT_EQ(reports_of(league_), states[last - 3]);
  EXPECT_TRUE(undo(disk_).starts_with("Put back"));
  EXPECT_EQ(reports_of(league_), states[last - 4]);
  const std::vector<std::string> folders = testing::generation_folders(league_);
  for (std::size_t undone = 0; undone < 3; ++undone) {
    const std::string& folder = folders[folders.size() - 2 - undone];
    EXPECT_EQ(testing::kept_copies(league_, folder), states[last - undone])
        << folder;
  }
}

// A folder sync that fails once the new reports are renamed: they are in
// place, so each keeps its old one in the history, and --undo puts every
// one of them back.
TEST_F(HistoryTest, AFolderSyncThatFailsAfterTheRenamesKeepsEveryOldReport) {
  const FileMap after = reports_after_run();
  FaultyFiles files(disk_);
  // The generation, the history's folder, then the league's after the
  // renames.
  files.fail(FileCall::kSyncFolder, 3, FileFailure::kOther);
  EXPECT_EQ(run(files), report_unwritable("INFO_t0"));
  EXPECT_EQ(reports_of(league_), after);
  EXPECT_EQ(testing::newest_kept_copies(league_), before_);
  EXPECT_TRUE(undo(disk_).starts_with("Put back 4 reports from before"));
  EXPECT_EQ(reports_of(league_), before_);
}

// The list of what a run keeps cannot be written for want of room: the
// reports are committed one by one, the list is written whole again, and
// every report the run replaced can be put back.
TEST_F(HistoryTest, AListWithoutRoomIsWrittenWholeAgain) {
  const FileMap after = reports_after_run();
  FaultyFiles files(disk_);
  // The four reports, then the list's head, the settings, the summary's
  // head, the list's entries.
  files.shorten(FileCall::kWrite, 8, FileFailure::kNoRoom);
  EXPECT_EQ(run(files), "Complete");
  EXPECT_EQ(reports_of(league_), after);
  EXPECT_EQ(undo(disk_).substr(0, 30), "Put back 4 reports from before");
  EXPECT_EQ(reports_of(league_), before_);
}

// The kept folders that an earlier version moved aside and a killed run
// left go with the next run, but one that a roster of the league lies in
// stays, with all it holds.
TEST(HistoryFolderTest, AnOldKeptFolderGoesUnlessALeagueFileLiesInIt) {
  LeagueDir league;
  testing::write_league_with_notes(league, 2);
  const std::string left = "~previous-reports-41-1a2b3c4d.old";
  const std::string holding = "~previous-reports-42-5e6f7a8b.old";
  fs::create_directory(league.path() / left);
  fs::create_directory(league.path() / holding);
  // Where the report of a roster in a folder goes.
  fs::create_directory(league.path() / ("INFO_" + holding));
  league.write(left + "/INFO_t0", "an old copy");
  league.write(holding + "/t9", league.read("t1"));
  league.write(holding + "/notes.txt", "the official's own");
  league.write("teams.dir", "t0\r\nt1\r\n" + holding + "/t9\r\n");
  DiskFiles disk;
  const InFolder in_folder(league.path());
  ASSERT_EQ(run_league(disk, 0), "Complete");
  EXPECT_FALSE(fs::exists(league.path() / left));
  EXPECT_EQ(league.read(holding + "/notes.txt"), "the official's own");
  EXPECT_TRUE(league.exists(holding + "/t9"));
  EXPECT_TRUE(league.exists("INFO_" + holding + "/t9"));
}

// The list's flush alone fails, and no report is renamed before its list
// is on the disk: for want of room the list is written whole again and
// the report then replaced, which --undo puts back; for any other cause
// the run stops with the report and the history as they were. With one
// team the list is the first file flushed.
TEST(HistoryFolderTest, AListWhoseFlushFailsKeepsItsReportUnreplaced) {
  for (const FileFailure cause : {FileFailure::kNoRoom, FileFailure::kOther}) {
    SCOPED_TRACE(cause == FileFailure::kNoRoom ? "no room" : "other");
    LeagueDir league;
    testing::write_league_with_notes(league, 1);
    DiskFiles disk;
    const InFolder in_folder(league.path());
    ASSERT_EQ(run_league(disk, 0), "Complete");
    const FileMap before = reports_of(league);
    const std::vector<std::string> history =
        testing::generation_folders(league);
    set_second_skill(league, 420);
    FaultyFiles files(disk);
    files.fail(FileCall::kFlush, 1, cause);
    if (cause == FileFailure::kOther) {
      EXPECT_EQ(run_league(files, 0), report_unwritable("INFO_t0"));
      EXPECT_EQ(reports_of(league), before);
      EXPECT_EQ(testing::generation_folders(league), history);
      continue;
    }
    EXPECT_EQ(run_league(files, 0), "Complete");
    EXPECT_NE(reports_of(league), before);
    EXPECT_EQ(testing::newest_kept_copies(league), before);
    EXPECT_TRUE(undo_league(disk).starts_with("Put back 1 report from"));
    EXPECT_EQ(reports_of(league), before);
  }
}

// Whatever stops a run before a report of it is in place, the history is
// as it was: no generation is added and none is taken away.
TEST_F(HistoryTest, ARunThatReplacesNothingLeavesTheHistoryAsItWas) {
  struct Case {
    const char* what;
    std::function<void(FaultyFiles&)> plan;
  };
  const Case cases[] = {
      {"the generation cannot be made",
       [](FaultyFiles& f) {
         f.fail(FileCall::kMakeFolder, 1, FileFailure::kOther);
       }},
      {"no old report can be kept",
       [](FaultyFiles& f) {
         f.fail(FileCall::kLink, 1, FileFailure::kOther, 100);
       }},
      {"the generation cannot be synced",
       [](FaultyFiles& f) {
         f.fail(FileCall::kSyncFolder, 1, FileFailure::kOther);
       }},
      {"the history's folder cannot be synced",
       [](FaultyFiles& f) {
         f.fail(FileCall::kSyncFolder, 2, FileFailure::kOther);
       }},
      {"the first report cannot be renamed",
       [](FaultyFiles& f) {
         f.fail(FileCall::kRename, 1, FileFailure::kOther);
       }},
  };
  // A history that keeps one run: each of these runs would age the last
  // run's generation out, once a report of its own were in place.
  league_.write("previous-reports/runs-kept.txt", "1\r\n");
  const std::vector<std::string> history = testing::generation_folders(league_);
  const FileMap kept = testing::newest_kept_copies(league_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyFiles files(disk_);
    c.plan(files);
    const std::string message = run(files);
    EXPECT_TRUE(message.starts_with("ERROR!!")) << message;
    EXPECT_EQ(reports_of(league_), before_);
    EXPECT_EQ(testing::generation_folders(league_), history);
    EXPECT_EQ(testing::newest_kept_copies(league_), kept);
  }
}

// The history's folder is made for the first run, and the league folder
// synced so that the folder outlives a power cut.
TEST(HistoryFolderTest, AMadeHistoryFolderIsSyncedIntoTheLeague) {
  LeagueDir league;
  testing::write_league_with_notes(league, kTeams);
  DiskFiles disk;
  FaultyFiles files(disk);
  // The generation, the history's folder, then the league's.
  files.fail(FileCall::kSyncFolder, 3, FileFailure::kOther);
  const InFolder in_folder(league.path());
  EXPECT_EQ(run_league(files, 0), report_unwritable("INFO_t0"));
  EXPECT_FALSE(fs::exists("previous-reports"));
}

#ifndef _WIN32
// A link in the history's place, to a folder with files of its own: the
// run stops before anything, and the folder it leads to is not touched.
TEST_F(HistoryTest, ALinkInTheHistorysPlaceIsNeverFollowed) {
  fs::rename(league_.path() / "previous-reports", league_.path() / "elsewhere");
  fs::create_directory_symlink("elsewhere",
                               league_.path() / "previous-reports");
  league_.write("elsewhere/someone's.txt", "keep me");
  const auto elsewhere = [this] {
    FileMap files;
    for (const auto& entry :
         fs::recursive_directory_iterator(league_.path() / "elsewhere")) {
      if (entry.is_regular_file()) {
        files[entry.path().string()] =
            league_.read(fs::relative(entry.path(), league_.path()).string());
      }
    }
    return files;
  };
  const FileMap before = elsewhere();
  EXPECT_EQ(run(disk_), kept_folder_not_a_folder());
  EXPECT_EQ(undo(disk_), kept_folder_not_a_folder());
  EXPECT_EQ(reports_of(league_), before_);
  EXPECT_EQ(elsewhere(), before);
}

// A report that is a link to a kept report: replacing it would overwrite
// the kept report, so the run stops at it with its message.
TEST_F(HistoryTest, AReportThatLeadsIntoTheHistoryIsNotReplaced) {
  const std::string generation = testing::newest_generation(league_);
  const FileMap kept = testing::newest_kept_copies(league_);
  fs::remove(league_.path() / "INFO_t1");
  fs::create_symlink(generation + "/INFO_t1", league_.path() / "INFO_t1");
  EXPECT_EQ(run(disk_), report_links_into_history("INFO_t1"));
  EXPECT_EQ(testing::kept_copies(league_, generation), kept);
  EXPECT_EQ(league_.read("INFO_t2"), before_.at("INFO_t2"));
  // Nor does --undo put a report back through such a link.
  const FileMap files = league_.files();
  EXPECT_EQ(undo(disk_), report_links_into_history("INFO_t1"));
  EXPECT_EQ(league_.files(), files);
  EXPECT_EQ(testing::kept_copies(league_, generation), kept);
}

// A kept copy that is a link is no kept copy, whatever it leads to: --undo
// puts nothing back through it.
TEST_F(HistoryTest, AKeptCopyThatIsALinkIsNotFollowed) {
  ASSERT_EQ(run(disk_), "Complete");
  const std::string generation = testing::newest_generation(league_);
  league_.write("elsewhere", league_.read(generation + "/INFO_t2"));
  fs::remove(league_.path() / generation / "INFO_t2");
  fs::create_symlink(league_.path() / "elsewhere",
                     league_.path() / generation / "INFO_t2");
  const FileMap files = league_.files();
  EXPECT_EQ(undo(disk_), undo_kept_damaged(generation + "/INFO_t2"));
  EXPECT_EQ(league_.files(), files);
}

// A generation's list that is a link is no list: --undo, --redo and
// --history read none through it.
TEST_F(HistoryTest, AListThatIsALinkIsNotRead) {
  ASSERT_EQ(run(disk_), "Complete");
  const std::string list = testing::newest_generation(league_) + "/kept.txt";
  league_.write("elsewhere", league_.read(list));
  fs::remove(league_.path() / list);
  fs::create_symlink(league_.path() / "elsewhere", league_.path() / list);
  const FileMap files = league_.files();
  const InFolder in_folder(league_.path());
  for (const auto& command : {undo_league, redo_league, league_history}) {
    EXPECT_EQ(command(disk_), undo_list_unreadable(list));
  }
  EXPECT_EQ(league_.files(), files);
}
#endif

// A run killed before its list's head was written whole leaves an empty
// list, or the head cut short, alone in its folder: the next command takes
// the folder away, and --undo goes on to the run before it. A folder that
// holds more than such a list is left as it is.
TEST_F(HistoryTest, AGenerationWithAnUnfinishedListIsTakenAway) {
  ASSERT_EQ(run(disk_), "Complete");
  const std::vector<std::string> history = testing::generation_folders(league_);
  const std::string head =
      league_.read(testing::newest_generation(league_) + "/kept.txt");
  const std::string killed = "previous-reports/run-0099_2027-01-04_12-00";
  fs::create_directory(league_.path() / killed);
  league_.write(killed + "/kept.txt", "");
  EXPECT_TRUE(undo(disk_).starts_with("Put back 4 reports from before"));
  EXPECT_EQ(reports_of(league_), before_);
  EXPECT_FALSE(fs::exists(league_.path() / killed));
  EXPECT_EQ(testing::generation_folders(league_), history);
  // So does a run, whose own generation then follows the run before.
  fs::create_directory(league_.path() / killed);
  league_.write(killed + "/kept.txt", head.substr(0, 40));
  EXPECT_EQ(run(disk_), "Complete");
  EXPECT_TRUE(testing::newest_generation(league_).starts_with(
      "previous-reports/run-0003_"))
      << testing::newest_generation(league_);
  // Beside a kept copy, the list is no killed run's: nothing is taken away.
  fs::create_directory(league_.path() / killed);
  league_.write(killed + "/kept.txt", "");
  league_.write(killed + "/INFO_t1", "a kept report");
  EXPECT_EQ(undo(disk_), undo_list_unreadable(killed + "/kept.txt"));
  EXPECT_EQ(league_.read(killed + "/INFO_t1"), "a kept report");
}

// A run killed in the middle of writing its list leaves the last line cut
// short; the report it names was not yet replaced, since a report goes in
// place only once its line is flushed. The rest of the list is read, and
// --undo puts back the reports the run did replace.
TEST_F(HistoryTest, AListCutInTheMiddleOfALineIsReadUpToIt) {
  ASSERT_EQ(run(disk_), "Complete");
  const std::string list = testing::newest_generation(league_) + "/kept.txt";
  std::string cut = league_.read(list);
  ASSERT_TRUE(cut.ends_with(kept_list_sealed()));
  cut.resize(cut.size() - kept_list_sealed().size() - 2);  // and its CR LF
  const std::size_t last_line = cut.rfind('\n') + 1;
  ASSERT_TRUE(cut.substr(last_line).starts_with("entry ")) << cut;
  const std::string last_report = cut.substr(cut.rfind(' ') + 1);
  league_.write(last_report, before_.at(last_report));
  cut.resize(last_line + 10);
  league_.write(list, cut);
  EXPECT_TRUE(undo(disk_).starts_with("Put back 3 reports from before"));
  EXPECT_EQ(reports_of(league_), before_);
}

// A killed run's generation is settled by the next command, while the
// reports show what the run did: one that put reports in place is sealed
// as a run that ends seals its own; one that put none in place goes,
// since every copy it kept is what the report holds.
TEST_F(HistoryTest, TheNextCommandSettlesAKilledRunsGeneration) {
  ASSERT_EQ(run(disk_), "Complete");
  const std::string list = testing::newest_generation(league_) + "/kept.txt";
  const std::string sealed = league_.read(list);
  ASSERT_TRUE(sealed.ends_with(kept_list_sealed())) << "a run seals its own";
  const std::string unsealed =
      sealed.substr(0, sealed.size() - kept_list_sealed().size());
  const auto history = [this] {
    const InFolder in_folder(league_.path());
    return league_history(disk_);
  };
  // Killed after its reports went in place.
  league_.write(list, unsealed);
  history();
  EXPECT_EQ(league_.read(list), sealed);
  // Killed before any did: the reports are as the run found them.
  const FileMap after = reports_of(league_);
  for (const auto& [name, bytes] : before_) league_.write(name, bytes);
  league_.write(list, unsealed);
  const std::vector<std::string> folders = testing::generation_folders(league_);
  history();
  EXPECT_EQ(testing::generation_folders(league_),
            std::vector<std::string>(folders.begin(), folders.end() - 1));
  EXPECT_EQ(reports_of(league_), before_);
  EXPECT_NE(reports_of(league_), after);
}

// A file of the next generation's name (the minute's, and the one after,
// should the run cross it) is passed over for the number after it.
TEST_F(HistoryTest, AGenerationsNameTakenByAFileIsPassedOver) {
  const std::int64_t now = std::time(nullptr);
  for (const std::int64_t when : {now, now + 60}) {
    league_.write("previous-reports/" +
                      generation_folder_name(2, shown_time(disk_, when)),
                  "an official's file");
  }
  ASSERT_EQ(run(disk_), "Complete");
  EXPECT_TRUE(testing::newest_generation(league_).starts_with(
      "previous-reports/run-0003_"))
      << testing::newest_generation(league_);
  EXPECT_EQ(testing::newest_kept_copies(league_), before_);
}

// A generation's folder without its list (a run killed as it made it) is
// passed over: --undo goes on to the run before it.
TEST_F(HistoryTest, AGenerationWithoutItsListIsPassedOver) {
  fs::create_directories(league_.path() / "previous-reports" /
                         generation_folder_name(9, "2026-12-24 18:02"));
  EXPECT_TRUE(undo(disk_).starts_with("Put back 4 reports from before"));
}

// The copy of the settings is kept where it can be; one that cannot be
// written is left out, and the reports go in place all the same.
TEST_F(HistoryTest, ASettingsCopyThatCannotBeWrittenIsLeftOut) {
  const FileMap after = reports_after_run();
  FaultyFiles files(disk_);
  // The four reports, the list's head, then the settings.
  files.fail(FileCall::kWrite, 6, FileFailure::kNoRoom);
  EXPECT_EQ(run(files), "Complete");
  EXPECT_EQ(reports_of(league_), after);
  const std::string generation = testing::newest_generation(league_);
  EXPECT_FALSE(league_.exists(generation + "/value_settings.dat"));
  EXPECT_EQ(testing::newest_kept_copies(league_), before_);
}

// --undo acts only on the reports of the league's teams: a list that names
// any other file (the team list, a roster, a path out of the league, a
// kept name with a folder in it) stops it, changing nothing.
TEST_F(HistoryTest, UndoActsOnlyOnTheLeaguesReports) {
  ASSERT_EQ(run(disk_), "Complete");
  const std::string list = testing::newest_generation(league_) + "/kept.txt";
  const std::string original = league_.read(list);
  const std::string entry = "entry INFO_t1 ";
  struct Case {
    std::string name;     // in place of the report's
    std::string kept;     // in place of the kept copy's
    std::string refused;  // the name the message gives
  };
  const Case cases[] = {
      {"../teams.dir", "INFO_t1", "../teams.dir"},
      {"teams.dir", "INFO_t1", "teams.dir"},
      {"t1", "INFO_t1", "t1"},
      {"/etc/hostname", "INFO_t1", "/etc/hostname"},
      {"INFO_t1", "../INFO_t0", "../INFO_t0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.kept);
    std::string edited = original;
    const std::size_t at = edited.find(entry);
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = edited.find("\r\n", at);
    std::string line = edited.substr(at, end - at);
    line.replace(0, entry.size(), "entry " + c.kept + " ");
    line.replace(line.rfind(' ') + 1, std::string::npos, c.name);
    edited.replace(at, end - at, line);
    league_.write(list, edited);
    const FileMap files = league_.files();
    EXPECT_EQ(undo(disk_), undo_list_names_other_file(list, c.refused));
    EXPECT_EQ(league_.files(), files);
  }
}

// Whether this disk swaps two files in one step, as most Linux file
// systems do: the swap then goes by exchange, else by copy.
bool disk_exchanges_files(const LeagueDir& league) {
  league.write("a.probe", "a");
  league.write("b.probe", "b");
  DiskFiles disk;
  const bool exchanged =
      disk.exchange(league.path() / "a.probe", league.path() / "b.probe") ==
      Exchanged::kExchanged;
  fs::remove(league.path() / "a.probe");
  fs::remove(league.path() / "b.probe");
  return exchanged;
}

// Each step of an --undo that fails, whether the reports change place
// with their copies or are written over: before a report changes nothing
// is put back and no plan is left; once reports change, the message says
// what is left to do, and the next --undo finishes it.
TEST_F(HistoryTest, EachFaultOfAnUndoIsToldAndTheNextUndoFinishes) {
  ASSERT_EQ(run(disk_), "Complete");
  const FileMap after = reports_of(league_);
  struct Case {
    const char* what;
    bool by_exchange;
    std::function<void(FaultyFiles&)> plan;
    std::string message;
    bool changes_reports;
  };
  const std::string list = testing::newest_generation(league_) + "/kept.txt";
  const Case cases[] = {
      {"no room for the plan", true,
       [](FaultyFiles& f) {
         f.fail(FileCall::kCreate, 1, FileFailure::kNoRoom);
       },
       undo_could_not_keep("INFO_t0", FileFailure::kNoRoom), false},
      {"the plan's folder cannot be synced", true,
       [](FaultyFiles& f) {
         f.fail(FileCall::kSyncFolder, 1, FileFailure::kOther);
       },
       undo_could_not_keep("INFO_t0", FileFailure::kOther), false},
      {"the first report cannot change place", true,
       [](FaultyFiles& f) {
         f.fail(FileCall::kExchange, 1, FileFailure::kOther);
       },
       report_unwritable("INFO_t0"), false},
      {"the second report cannot change place", true,
       [](FaultyFiles& f) {
         f.fail(FileCall::kExchange, 2, FileFailure::kOther);
       },
       report_unwritable("INFO_t1"), true},
      {"the league's folder cannot be synced after the exchanges", true,
       [](FaultyFiles& f) {
         // The plan's folder and the generation's, then the league's.
         f.fail(FileCall::kSyncFolder, 3, FileFailure::kOther);
       },
       report_unwritable("INFO_t0"), true},
      {"the new list cannot be written after the exchanges", true,
       [](FaultyFiles& f) {
         // The plan, then the list.
         f.fail(FileCall::kCreate, 2, FileFailure::kNoRoom);
       },
       swap_not_recorded(list, FileFailure::kNoRoom), true},
      {"no room to keep the league's reports", false,
       [](FaultyFiles& f) { f.fail(FileCall::kLink, 1, FileFailure::kNoRoom); },
       undo_could_not_keep("INFO_t0", FileFailure::kNoRoom), false},
      {"a report held by another program", false,
       [](FaultyFiles& f) { f.fail(FileCall::kLink, 2, FileFailure::kBusy); },
       undo_could_not_keep("INFO_t1", FileFailure::kBusy), false},
      {"the kept reports' folder cannot be synced", false,
       [](FaultyFiles& f) {
         // The plan's folder and the generation's, then ~undo's.
         f.fail(FileCall::kSyncFolder, 3, FileFailure::kOther);
       },
       undo_could_not_keep("INFO_t0", FileFailure::kOther), false},
      {"the second report cannot be renamed", false,
       [](FaultyFiles& f) {
         // The plan, then the reports.
         f.fail(FileCall::kRename, 3, FileFailure::kOther);
       },
       report_unwritable("INFO_t1"), true},
      {"the new list cannot be written", false,
       [](FaultyFiles& f) {
         // The plan, the four reports, then the list.
         f.fail(FileCall::kCreate, 6, FileFailure::kNoRoom);
       },
       swap_not_recorded(list, FileFailure::kNoRoom), true},
  };
  const bool disk_exchanges = disk_exchanges_files(league_);
  if (!disk_exchanges) RecordProperty("by_exchange", "not on this disk");
  for (const Case& c : cases) {
    if (c.by_exchange && !disk_exchanges) continue;
    SCOPED_TRACE(c.what);
    FaultyFiles files(disk_);
    if (!c.by_exchange) files.refuse_exchanges();
    c.plan(files);
    EXPECT_EQ(undo(files), c.message);
    // By exchange no report is written: the plan and the list are all.
    if (c.by_exchange) {
      EXPECT_LE(files.calls(FileCall::kCreate), 2u);
    }
    if (!c.changes_reports) {
      EXPECT_EQ(reports_of(league_), after);
      EXPECT_FALSE(fs::exists(league_.path() /
                              testing::newest_generation(league_) / "~undo"));
      continue;
    }
    // A run waits for the --undo to be finished.
    EXPECT_EQ(run(disk_), undo_unfinished());
    const std::string finished = undo(disk_);
    EXPECT_TRUE(
        finished.starts_with(swap_finished_after_stop() + "Put back 4 reports"))
        << finished;
    EXPECT_EQ(reports_of(league_), before_);
    EXPECT_TRUE(redo(disk_).starts_with("Put back 4 reports of"));
    EXPECT_EQ(reports_of(league_), after);
  }
}

// An --undo that was stopped at its second report, and a report edited
// before it is finished: the edit is never overwritten, and nothing more
// changes.
class StoppedUndoTest : public HistoryTest,
                        public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    HistoryTest::SetUp();
    by_exchange_ = GetParam();
    if (by_exchange_ && !disk_exchanges_files(league_)) {
      GTEST_SKIP() << "this disk swaps no files in one step";
    }
    ASSERT_EQ(run(disk_), "Complete");
  }

  // Swaps as the test's way asks: by exchange, or by copy where the disk
  // refuses exchanges.
  void swap_so(FaultyFiles& files) const {
    if (!by_exchange_) files.refuse_exchanges();
  }

  // An --undo stopped at its second report, the first put back.
  void stop_undo_at_second_report() {
    FaultyFiles files(disk_);
    swap_so(files);
    if (by_exchange_) {
      files.fail(FileCall::kExchange, 2, FileFailure::kOther);
    } else {
      files.fail(FileCall::kRename, 3, FileFailure::kOther);
    }
    ASSERT_EQ(undo(files), report_unwritable("INFO_t1"));
  }

  bool by_exchange_ = false;
};

TEST_P(StoppedUndoTest, NeverOverwritesAnEdit) {
  const std::string left = league_.read("INFO_t1");
  ASSERT_NO_FATAL_FAILURE(stop_undo_at_second_report());
  ASSERT_EQ(league_.read("INFO_t0"), before_.at("INFO_t0"));
  const std::string edited = league_.read("INFO_t2") + "edited\r\n";
  league_.write("INFO_t2", edited);
  EXPECT_TRUE(undo(disk_).starts_with("ERROR!! Nothing was put back"));
  EXPECT_EQ(league_.read("INFO_t2"), edited);
  EXPECT_EQ(league_.read("INFO_t1"), left);
}

// A stopped --undo whose kept copy was changed before it is finished:
// nothing more changes place, and the message names the copy.
TEST_P(StoppedUndoTest, NeverPutsBackAChangedKeptCopy) {
  const FileMap after = reports_of(league_);
  ASSERT_NO_FATAL_FAILURE(stop_undo_at_second_report());
  const std::string copy = testing::newest_generation(league_) + "/INFO_t2";
  league_.write(copy, league_.read(copy) + "changed\r\n");
  EXPECT_EQ(undo(disk_), undo_kept_damaged(copy));
  EXPECT_EQ(league_.read("INFO_t1"), after.at("INFO_t1"));
  EXPECT_EQ(league_.read("INFO_t2"), after.at("INFO_t2"));
}

// A report made write-protected after the run is not swapped, whether it
// would change place with its copy or be written over.
TEST_P(StoppedUndoTest, AWriteProtectedReportIsNotPutBack) {
  const FileMap after = reports_of(league_);
  fs::permissions(league_.path() / "INFO_t0", fs::perms::owner_read |
                                                  fs::perms::group_read |
                                                  fs::perms::others_read);
  FaultyFiles files(disk_);
  swap_so(files);
  EXPECT_EQ(undo(files), report_unwritable("INFO_t0"));
  EXPECT_EQ(reports_of(league_), after);
}

INSTANTIATE_TEST_SUITE_P(ByExchangeAndByCopy, StoppedUndoTest,
                         ::testing::Bool());

// Each run's generation holds the summary of the reports it put in place:
// every team once, its players with the values the reports show.
TEST_F(HistoryTest, EachRunSummarizesTheReportsItPutInPlace) {
  ASSERT_EQ(run(disk_), "Complete");
  // The teams' summary holds their lines alone, the players' file the
  // players too.
  const std::string generation = testing::newest_generation(league_);
  const std::string summary = league_.read(generation + "/players.txt");
  std::size_t team_lines = 0;
  read_summary(
      league_.read(generation + "/summary.txt"),
      [&team_lines](const SummaryTeam& team) {
        EXPECT_TRUE(team.player_lines.empty());
        ++team_lines;
      },
      [](std::string_view) { return true; });
  EXPECT_EQ(team_lines, static_cast<std::size_t>(kTeams));
  std::vector<SummaryTeam> teams;
  const SummaryHead head = read_summary(
      summary, [&teams](const SummaryTeam& team) { teams.push_back(team); },
      [](std::string_view) { return true; });
  EXPECT_TRUE(head.is_summary);
  EXPECT_EQ(head.damaged_lines, 0u);
  ASSERT_EQ(teams.size(), static_cast<std::size_t>(kTeams));
  for (const SummaryTeam& team : teams) {
    SCOPED_TRACE(team.report_name);
    const std::string report = league_.read(team.report_name);
    ASSERT_EQ(team.player_lines.size(), 2u);
    std::int64_t squad_value = 0;
    for (const SummaryPlayer& player : team.player_lines) {
      EXPECT_NE(report.find("\r\n" + player.name + " "), std::string::npos);
      squad_value += player.value;
    }
    EXPECT_EQ(team.squad_value, squad_value);
  }
  // A run stopped at its third team summarizes the two before it.
  fs::remove(league_.path() / "t2");
  set_second_skill(league_, 510);
  ASSERT_EQ(run(disk_), roster_missing("t2"));
  teams.clear();
  read_summary(
      league_.read(testing::newest_generation(league_) + "/summary.txt"),
      [&teams](const SummaryTeam& team) { teams.push_back(team); });
  ASSERT_EQ(teams.size(), 2u);
  EXPECT_EQ(teams[1].report_name, "INFO_t1");
}

// The players' file is kept only where the overview reads it: in a league
// of at most kMostTeamsWithPlayers teams.
TEST(HistoryFolderTest, ALargerLeagueKeepsTheTeamsFiguresOnly) {
  for (const int teams : {static_cast<int>(kMostTeamsWithPlayers),
                          static_cast<int>(kMostTeamsWithPlayers) + 1}) {
    SCOPED_TRACE(teams);
    LeagueDir league;
    testing::write_league_with_notes(league, teams);
    DiskFiles disk;
    const InFolder in_folder(league.path());
    ASSERT_EQ(run_league(disk, 0), "Complete");
    const std::string generation = testing::newest_generation(league);
    EXPECT_TRUE(league.exists(generation + "/summary.txt"));
    EXPECT_EQ(league.exists(generation + "/players.txt"),
              teams <= static_cast<int>(kMostTeamsWithPlayers));
  }
}

// The next --undo and --redo are said after each, and --history lists the
// runs with the one the league's reports are from.
TEST_F(HistoryTest, EachSwapSaysWhatTheNextWouldDo) {
  ASSERT_EQ(run(disk_), "Complete");
  const std::string undone = undo(disk_);
  EXPECT_NE(undone.find("\nleague-valuation --undo would put back the reports "
                        "from before the run of "),
            std::string::npos)
      << undone;
  EXPECT_NE(undone.find("(run 1); --redo would put back those of the run of "),
            std::string::npos)
      << undone;
  std::string history;
  {
    const InFolder in_folder(league_.path());
    history = league_history(disk_);
  }
  EXPECT_TRUE(history.starts_with(history_heading(2))) << history;
  EXPECT_NE(history.find("\nrun 2, "), std::string::npos) << history;
  EXPECT_NE(history.find("4 reports replaced; undone\nrun 1, "),
            std::string::npos)
      << history;
  EXPECT_NE(history.find("4 reports replaced; the league's reports are from "
                         "this run\n"),
            std::string::npos)
      << history;
}

}  // namespace
}  // namespace league
