// The reports a run replaces, kept in previous-reports, and --undo. After
// every kind of run (complete, stopped at a team, killed, after an undo,
// on reports that are links, by copy where there are no links), each
// report and each kept report is one of the states it may be in, and no
// note is lost across run, undo, run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "messages/messages.h"
#include "support/fixtures.h"
#include "support/held_lock.h"
#include "support/history.h"
#include "support/launch.h"
#include "support/league_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace league::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEarlierRun =
    "previous-reports/run-0001_2026-12-24_18-02";

const std::string kDroppedLine =
    " (the reports before this run are in previous-reports): "
    "league-valuation --undo puts them back";

// The reports the newest run kept.
FileMap kept_files(const LeagueDir& league) {
  return newest_kept_copies(league);
}

// A league of `teams` teams t0, t1, ..., each with a previous report that
// carries a note on every line, and settings under which every new report
// differs from its old one. Gives the old reports and the new ones.
struct League {
  FileMap old_reports;
  FileMap new_reports;
};

League write_league(const LeagueDir& league, int teams) {
  std::string list;
  for (int team = 0; team < teams; ++team) {
    const std::string roster = "t" + std::to_string(team);
    league.write(roster, roster_file({{"Ana", 20 + team % 15}, {"Bea"}}));
    list += roster + "\r\n";
  }
  league.write("teams.dir", list);
  league.write("value_settings.dat", settings_with_second_skill(450));
  EXPECT_EQ(league.run_with("").console, console_after("Complete"));
  League made;
  for (const auto& [name, bytes] : reports_of(league)) {
    made.old_reports[name] = with_notes(bytes, "note");
    league.write(name, made.old_reports[name]);
  }
  fs::remove_all(league.path() / "previous-reports");
  league.write("value_settings.dat", settings_file());
  // The new reports, worked out in a league of their own.
  LeagueDir other;
  for (const auto& [name, bytes] : league.files()) other.write(name, bytes);
  EXPECT_EQ(other.run_with("").console, console_after("Complete"));
  made.new_reports = reports_of(other);
  return made;
}

// Every report is its old or its new form, every kept report the old one
// of a report whose new form is in place, and each report whose new form
// is in place has its old one kept. Gives how many are new.
int expect_consistent(const LeagueDir& league, const League& made) {
  const FileMap reports = reports_of(league);
  const FileMap kept = kept_files(league);
  int renewed = 0;
  for (const auto& [name, old_bytes] : made.old_reports) {
    const std::string& now = reports.at(name);
    if (now == made.new_reports.at(name)) {
      ++renewed;
      EXPECT_TRUE(kept.contains(name)) << name << " is new, its old one gone";
      if (kept.contains(name)) {
        EXPECT_EQ(kept.at(name), old_bytes) << name;
      }
    } else {
      EXPECT_EQ(now, old_bytes) << name << " is neither old nor new";
    }
  }
  for (const auto& [name, bytes] : kept) {
    EXPECT_TRUE(made.old_reports.contains(name)) << name;
  }
  return renewed;
}

TEST(KeptReportsTest, ARunKeepsExactlyTheReportsItReplaced) {
  struct Case {
    const char* what;
    std::function<void(const LeagueDir&)> setup;
    std::string message;
    int renewed;  // of the 6 teams
  };
  const Case cases[] = {
      {"a complete run", [](const LeagueDir&) {}, "Complete", 6},
      {"a run that stops at the fourth team",
       [](const LeagueDir& league) { fs::remove(league.path() / "t3"); },
       "ERROR!! Failed to open roster t3", 3},
      {"a run that stops at the first team, after an earlier run kept its "
       "reports",
       [](const LeagueDir& league) {
         fs::create_directories(league.path() / kEarlierRun);
         league.write(std::string(kEarlierRun) + "/kept.txt",
                      "an earlier run's list");
         fs::remove(league.path() / "t0");
       },
       "ERROR!! Failed to open roster t0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LeagueDir league;
    const League made = write_league(league, 6);
    c.setup(league);
    EXPECT_EQ(league.run().console, console_after(c.message));
    EXPECT_EQ(expect_consistent(league, made), c.renewed);
    EXPECT_EQ(kept_files(league).size(), static_cast<std::size_t>(c.renewed));
    if (c.renewed == 0) {
      // Nothing replaced: the history stays exactly as it was.
      EXPECT_EQ(generation_folders(league),
                std::vector<std::string>{kEarlierRun});
      EXPECT_EQ(league.read(std::string(kEarlierRun) + "/kept.txt"),
                "an earlier run's list");
    } else {
      EXPECT_EQ(generation_folders(league).size(), 1u);
    }
  }
}

TEST(KeptReportsTest, UndoSwapsAndRedoSwapsBack) {
  LeagueDir league;
  const League made = write_league(league, 6);
  league.run();
  const ToolRun undo = league.run_with("--undo");
  EXPECT_TRUE(
      undo.console.starts_with("Put back 6 reports from before the "
                               "run of "))
      << undo.console;
  EXPECT_NE(undo.console.find("No older run is kept for --undo; --redo would "
                              "put back those of the run of "),
            std::string::npos)
      << undo.console;
  EXPECT_EQ(undo.exit_status, 1);
  EXPECT_EQ(reports_of(league), made.old_reports);
  EXPECT_EQ(kept_files(league), made.new_reports);
  EXPECT_FALSE(fs::exists(league.path() / newest_generation(league) / "~undo"));
  // Nothing older is kept: a second --undo changes nothing.
  EXPECT_TRUE(league.run_with("--undo").console.starts_with(
      "ERROR!! Nothing to put back: every run kept"));
  EXPECT_EQ(reports_of(league), made.old_reports);

  const ToolRun redo = league.run_with("--redo " + league.path().string());
  EXPECT_TRUE(redo.console.starts_with("Put back 6 reports of the run of "))
      << redo.console;
  EXPECT_EQ(reports_of(league), made.new_reports);
  EXPECT_EQ(kept_files(league), made.old_reports);

  // A run after an undo keeps the reports it replaced: the old ones.
  league.run_with("--undo");
  EXPECT_EQ(league.run().console, console_after("Complete"));
  EXPECT_EQ(expect_consistent(league, made), 6);
  EXPECT_EQ(generation_folders(league).size(), 2u);
}

TEST(KeptReportsTest, UndoRefusesWhatItCannotPutBackAndChangesNothing) {
  LeagueDir league;
  const League made = write_league(league, 3);
  const auto refused = [&league](const std::string& message) {
    const FileMap before = league.files();
    const FileMap kept_before = kept_files(league);
    EXPECT_EQ(league.run_with("--undo").console, console_after(message));
    EXPECT_EQ(league.files(), before);
    EXPECT_EQ(kept_files(league), kept_before);
  };
  refused(
      "ERROR!! Nothing to put back: previous-reports holds no reports that "
      "a run replaced");
  league.run();
  // A report changed since the run: the kept folder belongs to an older
  // state of the league.
  league.write("INFO_t1", league.read("INFO_t1") + "x\r\n");
  const std::string list = league.read(newest_generation(league) + "/kept.txt");
  const std::string time = list.substr(list.find("#run ") + 5);
  const std::string shown =
      time.substr(time.find(' ') + 1, time.find("\r\n") - time.find(' ') - 1);
  refused(
      "ERROR!! Nothing was put back: previous-reports belongs to an older "
      "state of the league, since INFO_t1 is not the report that the run "
      "of " +
      shown +
      " (run 1) left; copy what you need from previous-reports by hand (see "
      "the guide)");
  league.write("INFO_t1", made.new_reports.at("INFO_t1"));
  // A kept report changed since it was kept.
  const std::string kept_t2 = newest_generation(league) + "/INFO_t2";
  league.write(kept_t2, "edited\r\n");
  refused("ERROR!! Nothing was put back: " + kept_t2 +
          " is missing or was changed after the run kept it");
}

// A run that drops notes says how many, before Complete; --undo brings
// them back, and a run with the roster mended carries them on.
TEST(KeptReportsTest, NoNoteIsLostAcrossRunUndoRun) {
  LeagueDir league;
  const League made = write_league(league, 2);
  const std::string roster = league.read("t1");
  // Bea's line cut short, and a note of two words: both notes go.
  league.write("t1", roster.substr(0, roster.find("Bea")) + "Bea 24\r\n");
  std::string report = made.old_reports.at("INFO_t0");
  report.replace(report.find("note0\r\n"), 5, "note0 and_more");
  league.write("INFO_t0", report);
  const FileMap before = reports_of(league);
  const ToolRun run = league.run();
  EXPECT_EQ(run.console,
            console_after("2 notes were not carried over in t0, t1" +
                          kDroppedLine + kLineEnd + "Complete"));
  EXPECT_EQ(reports_of(league).at("INFO_t1").find("note1"), std::string::npos);
  EXPECT_EQ(kept_files(league), before);
  league.run_with("--undo");
  EXPECT_EQ(reports_of(league), before);
  league.write("t1", roster);
  EXPECT_EQ(league.run().console,
            console_after("1 note was not carried over in t0" + kDroppedLine +
                          kLineEnd + "Complete"));
  EXPECT_NE(league.read("INFO_t1").find("note1"), std::string::npos);
}

// A team that had no report before the run: nothing of it is kept, and
// --undo moves its new report into the folder, a second --undo back.
TEST(KeptReportsTest, AReportMadeForANewTeamMovesIntoTheFolderOnUndo) {
  LeagueDir league;
  const League made = write_league(league, 2);
  league.write("cubs", roster_file({{"Cy"}}));
  league.write("teams.dir", league.read("teams.dir") + "cubs\r\n");
  league.run();
  const std::string cubs = league.read("INFO_cubs");
  EXPECT_FALSE(kept_files(league).contains("INFO_cubs"));
  const ToolRun undo = league.run_with("--undo");
  EXPECT_NE(undo.console.find("(1 made by that run, for teams that had none, "
                              "moved into previous-reports)"),
            std::string::npos)
      << undo.console;
  EXPECT_FALSE(league.exists("INFO_cubs"));
  EXPECT_EQ(kept_files(league).at("INFO_cubs"), cubs);
  league.run_with("--redo");
  EXPECT_EQ(league.read("INFO_cubs"), cubs);
  EXPECT_FALSE(kept_files(league).contains("INFO_cubs"));
}

// --undo and --redo hold the folder as a run does: started while another
// run holds it, each waits and then does its work.
TEST(KeptReportsTest, UndoAndRedoWaitForTheRunThatHoldsTheFolder) {
  LeagueDir league;
  const League made = write_league(league, 3);
  league.run();
  for (const char* command : {"--undo", "--redo"}) {
    SCOPED_TRACE(command);
    RunBehindHeldLock swap(
        league.path(), [&league, command] { return league.run_with(command); });
    ASSERT_TRUE(swap.lock_held());
    EXPECT_TRUE(swap.still_waiting_after(std::chrono::milliseconds(300)));
    EXPECT_EQ(reports_of(league), std::string(command) == "--undo"
                                      ? made.new_reports
                                      : made.old_reports);
    const ToolRun done = swap.finish();
    EXPECT_TRUE(done.console.starts_with(
        "Waiting for the other run in this folder to end..."))
        << done.console;
  }
  EXPECT_EQ(reports_of(league), made.new_reports);
}

// A report made for a team that had none goes into the generation on
// --undo under a name of its own, never over a file already there.
TEST(KeptReportsTest, AReportMovedIntoTheHistoryTakesAFreeName) {
  LeagueDir league;
  write_league(league, 2);
  league.write("cubs", roster_file({{"Cy"}}));
  league.write("teams.dir", league.read("teams.dir") + "cubs\r\n");
  league.run();
  const std::string cubs = league.read("INFO_cubs");
  const std::string generation = newest_generation(league);
  league.write(generation + "/INFO_cubs", "an official's own copy\r\n");
  EXPECT_TRUE(league.run_with("--undo").console.starts_with("Put back 3"));
  EXPECT_EQ(league.read(generation + "/INFO_cubs"),
            "an official's own copy\r\n");
  EXPECT_EQ(league.read(generation + "/INFO_cubs~2"), cubs);
  EXPECT_TRUE(league.run_with("--redo").console.starts_with("Put back 3"));
  EXPECT_EQ(league.read("INFO_cubs"), cubs);
}

// After an --undo the generation holds the run's reports and nothing it
// no longer needs: a kept report whose team is already as it was before
// the run goes.
TEST(KeptReportsTest, UndoLeavesInTheGenerationOnlyWhatItNeeds) {
  LeagueDir league;
  const League made = write_league(league, 3);
  league.run();
  const std::string generation = newest_generation(league);
  // t1 put back by hand, as the guide says.
  league.write("INFO_t1", made.old_reports.at("INFO_t1"));
  EXPECT_TRUE(league.run_with("--undo").console.starts_with("Put back 2"));
  EXPECT_EQ(kept_copies(league, generation),
            (FileMap{{"INFO_t0", made.new_reports.at("INFO_t0")},
                     {"INFO_t2", made.new_reports.at("INFO_t2")}}));
  EXPECT_EQ(reports_of(league), made.old_reports);
}

// The history's commands take the folder as a run does: one that is not
// there, or two commands at once, is a bad command line that changes
// nothing.
TEST(KeptReportsTest, TheHistorysCommandsAreBadCommandLinesAsARunIs) {
  LeagueDir league;
  write_league(league, 2);
  league.run();
  const FileMap before = league.files();
  const std::string missing = (league.path() / "no-such-folder").string();
  for (const std::string& arguments :
       {"--undo " + missing, "--redo " + missing, "--history " + missing,
        std::string("--undo --redo"), std::string("--history --undo")}) {
    SCOPED_TRACE(arguments);
    const ToolRun run = league.run_with(arguments);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(league.files(), before);
  }
  const ToolRun history = league.run_with("--history");
  EXPECT_EQ(history.exit_status, 0);
  EXPECT_TRUE(history.console.starts_with("1 run is kept in previous-reports"))
      << history.console;
}

TEST(KeptReportsTest, AFileNamedLikeTheFolderStopsTheRunBeforeAnything) {
  LeagueDir league;
  write_league(league, 2);
  league.write("previous-reports", "a file");
  const FileMap before = league.files();
  EXPECT_EQ(league.run().console,
            console_after("ERROR!! previous-reports is not a folder: the run "
                          "keeps the reports it replaces in a folder of that "
                          "name; rename or remove that file (or link), then "
                          "run it again"));
  EXPECT_EQ(league.files(), before);
}

#ifndef _WIN32
// Reports that are links into another folder: the files they lead to are
// kept and put back, and the links stay links.
TEST(KeptReportsTest, ReportsThatAreLinksKeepTheFilesTheyLeadTo) {
  LeagueDir league;
  const League made = write_league(league, 3);
  fs::create_directory(league.path() / "data");
  for (const auto& [name, bytes] : made.old_reports) {
    fs::rename(league.path() / name, league.path() / "data" / name);
    fs::create_symlink("data/" + name, league.path() / name);
  }
  EXPECT_EQ(league.run().console, console_after("Complete"));
  EXPECT_EQ(kept_files(league), made.old_reports);
  league.run_with("--undo");
  for (const auto& [name, bytes] : made.old_reports) {
    EXPECT_TRUE(fs::is_symlink(league.path() / name)) << name;
    EXPECT_EQ(league.read("data/" + name), bytes) << name;
  }
  EXPECT_EQ(kept_files(league), made.new_reports);
}

// Starts the tool in the league with `argument` (none where null), empty
// input and no output, and kills it after `delay`: whether it was still at
// work then.
bool run_and_kill(const LeagueDir& league, const char* argument,
                  std::chrono::microseconds delay) {
  const int quiet = open("/dev/null", O_WRONLY);
  const pid_t child =
      start_program(tool_executable(), league.path(), quiet, -1, argument);
  close(quiet);
  std::this_thread::sleep_for(delay);
  kill(child, SIGKILL);
  return exit_status_of(child) == 128 + SIGKILL;
}

// Killed at random moments over several batches: each time every report
// and every kept report is one of its states, and --undo then puts back
// the league as it was before the run.
TEST(KeptReportsTest, AKilledRunKeepsTheOldReportOfEveryReportItReplaced) {
  LeagueDir league;
  const League made = write_league(league, 600);
  std::mt19937 random(26);
  int renewed_somewhere = 0;
  for (int kill_at = 0; kill_at < 6; ++kill_at) {
    run_and_kill(league, nullptr, std::chrono::microseconds(random() % 150000));
    const int renewed = expect_consistent(league, made);
    if (renewed > 0 && renewed < 600) ++renewed_somewhere;
    if (renewed > 0) {
      const ToolRun undo = league.run_with("--undo");
      EXPECT_TRUE(undo.console.starts_with("Put back ")) << undo.console;
    }
    EXPECT_EQ(reports_of(league), made.old_reports);
  }
  // A run is about a quarter of a second: some kills come in the middle.
  RecordProperty("killed_in_the_middle", renewed_somewhere);
}

// Runs, undos and redos killed at random moments, one after another over
// a league of 300 teams, each run with settings of its own: every report
// is always the first one or one that a run wrote, and undoing every run
// kept gives the first reports back, byte for byte, whatever was killed
// where.
TEST(KeptReportsTest, KillsAcrossRunsUndosAndRedosLoseNoState) {
  LeagueDir league;
  const League made = write_league(league, 300);
  // Every run stays in the history, so that the first reports stay there.
  fs::create_directory(league.path() / "previous-reports");
  league.write("previous-reports/runs-kept.txt", "1000\r\n");
  std::vector<FileMap> possible = {made.old_reports};
  const auto is_possible = [&possible](const std::string& name,
                                       const std::string& bytes) {
    return std::any_of(
        possible.begin(), possible.end(),
        [&](const FileMap& reports) { return reports.at(name) == bytes; });
  };
  std::mt19937 random(31);
  int killed = 0;
  // LEAGUE_KILL_ROUNDS sets more rounds for a longer campaign.
  const char* const asked = std::getenv("LEAGUE_KILL_ROUNDS");
  const int rounds = asked != nullptr ? std::atoi(asked) : 150;
  for (int round = 0; round < rounds; ++round) {
    const int op = static_cast<int>(random() % 3);
    const char* argument = op == 1 ? "--undo" : op == 2 ? "--redo" : nullptr;
    if (argument == nullptr) {
      // What this run writes, worked out in a league of its own.
      league.write("value_settings.dat",
                   settings_with_second_skill(301 + round));
      LeagueDir other;
      for (const auto& [name, bytes] : league.files()) other.write(name, bytes);
      EXPECT_EQ(other.run_with("").console, console_after("Complete"));
      possible.push_back(reports_of(other));
    }
    // A swap takes a few milliseconds where reports change place with
    // their copies in one step, a run about a tenth of a second.
    const unsigned most_delay = argument == nullptr ? 120000 : 15000;
    if (run_and_kill(league, argument,
                     std::chrono::microseconds(random() % most_delay))) {
      ++killed;
    }
    for (const auto& [name, bytes] : reports_of(league)) {
      ASSERT_TRUE(is_possible(name, bytes)) << name << " in round " << round;
    }
  }
  // Many were killed before their end.
  RecordProperty("killed", killed);
  EXPECT_GT(killed, rounds / 5);
  // Every run undone, the league is as it was before the first (and
  // where every run was killed before it put a report in place, as on a
  // slow machine, nothing was kept).
  for (int undo = 0; undo < rounds + 50; ++undo) {
    const ToolRun step = league.run_with("--undo");
    if (!step.console.starts_with("Put back") &&
        !step.console.starts_with("The --undo or --redo that was stopped")) {
      EXPECT_TRUE(step.console == console_after(nothing_older_kept()) ||
                  step.console == console_after(undo_nothing_kept()))
          << step.console;
      break;
    }
  }
  EXPECT_EQ(reports_of(league), made.old_reports);
}

// A FAT image, as a USB stick is: no hard links, so the old reports are
// copied. Needs root and a loop device.
TEST(KeptReportsTest, OnAFatDiskTheOldReportsAreCopies) {
  if (geteuid() != 0 ||
      std::system("command -v mkfs.vfat >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs root and mkfs.vfat";
  }
  LeagueDir league;
  const League made = write_league(league, 4);
  const fs::path image = league.path().parent_path() / "fat.img";
  const fs::path mounted = league.path().parent_path() / "fat";
  fs::create_directory(mounted);
  const std::string make = "truncate -s 8M '" + image.string() +
                           "' && mkfs.vfat '" + image.string() +
                           "' >/dev/null && mount -o loop '" + image.string() +
                           "' '" + mounted.string() + "' 2>/dev/null";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "cannot mount FAT";
  struct Unmount {
    std::string folder;
    ~Unmount() { std::system(("umount '" + folder + "'").c_str()); }
  } unmount{mounted.string()};
  ASSERT_EQ(std::system(("cp -r '" + league.path().string() + "' '" +
                         mounted.string() + "/league'")
                            .c_str()),
            0);
  const fs::path fat_league = mounted / "league";
  const std::string run = "cd '" + fat_league.string() + "' && '" +
                          tool_executable() + "' </dev/null >/dev/null";
  std::system(run.c_str());
  fs::path generation;
  for (const auto& entry :
       fs::directory_iterator(fat_league / "previous-reports")) {
    if (entry.is_directory()) generation = entry.path();
  }
  ASSERT_FALSE(generation.empty());
  for (const auto& [name, bytes] : made.old_reports) {
    std::ifstream kept(generation / name, std::ios::binary);
    const std::string kept_bytes{std::istreambuf_iterator<char>(kept), {}};
    EXPECT_EQ(kept_bytes, bytes) << name;
    std::ifstream now(fat_league / name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(now), {}),
              made.new_reports.at(name));
  }
  std::system(("cd '" + fat_league.string() + "' && '" + tool_executable() +
               "' --undo </dev/null >/dev/null")
                  .c_str());
  for (const auto& [name, bytes] : made.old_reports) {
    std::ifstream now(fat_league / name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(now), {}), bytes)
        << name;
  }
}
#endif

#ifdef _WIN32
// A report that another program keeps to itself while --undo looks at it:
// nothing is put back and nothing changes; once it is free, --undo and
// --redo swap every report, which Windows does by writing them over.
TEST(KeptReportsTest, AReportHeldByAnotherProgramStopsAnUndoBeforeAnything) {
  LeagueDir league;
  const League made = write_league(league, 3);
  ASSERT_EQ(league.run().console, console_after("Complete"));
  const FileMap before = league.files();
  HANDLE holder =
      CreateFileW((league.path() / "INFO_t1").c_str(), GENERIC_READ, 0, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const ToolRun held = league.run_with("--undo");
  CloseHandle(holder);
  EXPECT_EQ(held.console,
            console_after("ERROR!! Failed to read report INFO_t1"));
  EXPECT_EQ(league.files(), before);
  EXPECT_TRUE(league.run_with("--undo").console.starts_with("Put back 3"));
  EXPECT_EQ(reports_of(league), made.old_reports);
  EXPECT_TRUE(league.run_with("--redo").console.starts_with("Put back 3"));
  EXPECT_EQ(reports_of(league), made.new_reports);
}
#endif

}  // namespace
}  // namespace league::testing
