// What the files, the disk, the process and a second run can do to a run,
// and what is left afterwards: every report the old one or the complete new
// one, every note kept, no temporary file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"
#include "support/held_lock.h"
#include "support/launch.h"
#include "support/league_dir.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace league::testing {
namespace {

namespace fs = std::filesystem;

const std::string kByteOrderMark = "\xEF\xBB\xBF";

// "~league-" followed by digits, then ".tmp".
bool is_temporary(const std::string& name) {
  const std::string prefix = "~league-";
  const std::string suffix = ".tmp";
  if (name.size() <= prefix.size() + suffix.size() ||
      !name.starts_with(prefix) || !name.ends_with(suffix)) {
    return false;
  }
  // The process id, the run's random part and a number, joined by "-".
  const std::string middle =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  return middle.find_first_not_of("0123456789abcdef-") == std::string::npos;
}

// Two teams: tigers, listed first, with a report of about 2 KiB, and lions.
// Both have previous reports with a note typed on every line.
void write_league(const LeagueDir& league) {
  std::vector<PlayerSpec> tigers;
  tigers.reserve(30);
  for (int i = 0; i < 30; ++i) {
    tigers.push_back({"Tiger_" + std::to_string(i), 17 + i % 20, 1, 5 + i % 9,
                      4 + i % 7, 3 + i % 5});
  }
  league.write("tigers", roster_file(tigers));
  league.write("lions", roster_file({{"Ana", 27, 16, 3, 5, 2},
                                     {"Bea", 24, 1, 15, 9, 4, 2},
                                     {"Cy", 31, 1, 8, 17, 11, 0, 1}}));
  league.write("teams.dir", "tigers\r\nlions\r\n");
  // The previous reports come from other settings, so that every new
  // report differs from its old one.
  league.write("value_settings.dat", settings_with_second_skill(450));
  league.run();
  for (const char* report : {"INFO_tigers", "INFO_lions"}) {
    league.write(report, with_notes(league.read(report), "note"));
  }
  league.write("value_settings.dat", settings_file());
}

// The reports that a run without any fault writes over write_league().
const FileMap& new_reports() {
  static const FileMap reports = [] {
    LeagueDir league;
    write_league(league);
    EXPECT_EQ(league.run().console, console_after("Complete"));
    return reports_of(league);
  }();
  return reports;
}

struct FaultCase {
  std::string name;
  std::function<void(const LeagueDir&)> setup;
  std::string message;
  std::vector<std::string> replaced;  // every other report stays as it was
  std::vector<std::string> kept_temporaries = {};  // names the league uses
  std::function<void(const LeagueDir&)> check = nullptr;
  std::string shell_prefix{};
};

// Every team that a case adds is a copy of lions, with its previous report.
const std::string& new_report(const std::string& name) {
  const auto found = new_reports().find(name);
  return found != new_reports().end() ? found->second
                                      : new_reports().at("INFO_lions");
}

void add_copy_of_lions(const LeagueDir& league, const std::string& roster) {
  league.write(roster, league.read("lions"));
  league.write("INFO_" + roster, league.read("INFO_lions"));
  league.write("teams.dir", league.read("teams.dir") + roster + "\r\n");
}

void run_case(const FaultCase& fault) {
  SCOPED_TRACE(fault.name);
  LeagueDir league;
  write_league(league);
  fault.setup(league);
  const FileMap before = league.files();

  const ToolRun run = league.run(fault.shell_prefix);
  EXPECT_EQ(run.console, console_after(fault.message));
  EXPECT_EQ(run.exit_status, 1);

  FileMap after = league.files();
  for (const std::string& report : fault.replaced) {
    // A new report carries every note of the old one.
    EXPECT_EQ(after[report], new_report(report)) << report;
    EXPECT_NE(after[report].find(" note0\r\n"), std::string::npos) << report;
    after.erase(report);
  }
  FileMap unchanged = before;
  for (const std::string& report : fault.replaced) unchanged.erase(report);
  // Temporary files that a killed run left are gone; checked below.
  std::erase_if(unchanged, [&fault](const auto& file) {
    return is_temporary(file.first) &&
           std::find(fault.kept_temporaries.begin(),
                     fault.kept_temporaries.end(),
                     file.first) == fault.kept_temporaries.end();
  });
  EXPECT_EQ(after, unchanged);
  for (const fs::directory_entry& entry :
       fs::directory_iterator(league.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(is_temporary(name) &&
                 std::find(fault.kept_temporaries.begin(),
                           fault.kept_temporaries.end(),
                           name) == fault.kept_temporaries.end())
        << name;
    EXPECT_NE(name, "~league.lock");
  }
  if (fault.check) fault.check(league);
}

#ifndef _WIN32
void remove(const LeagueDir& league, const std::string& name) {
  fs::remove(league.path() / name);
}

fs::perms mode_of(const LeagueDir& league, const std::string& name) {
  return fs::status(league.path() / name).permissions() & fs::perms::mask;
}

void make_fifo(const LeagueDir& league, const std::string& name) {
  remove(league, name);
  ASSERT_EQ(mkfifo((league.path() / name).c_str(), 0600), 0);
}
#endif

const std::string kLongName(250, 'r');

std::vector<FaultCase> fault_cases() {
  std::vector<FaultCase> cases = {
      {"byte-order marks at the start of every file",
       [](const LeagueDir& league) {
         for (const char* name :
              {"teams.dir", "value_settings.dat", "lions", "INFO_lions"}) {
           league.write(name, kByteOrderMark + league.read(name));
         }
       },
       "Complete",
       {"INFO_tigers", "INFO_lions"}},
      {"a write-protected report",
       [](const LeagueDir& league) {
         fs::permissions(league.path() / "INFO_lions",
                         fs::perms::owner_write | fs::perms::group_write |
                             fs::perms::others_write,
                         fs::perm_options::remove);
       },
       "ERROR!! Failed to write report INFO_lions",
       {"INFO_tigers"}},
      {"the leftovers of a killed run, beside files of similar names",
       [](const LeagueDir& league) {
         league.write("~league-1.tmp", "half a report");
         league.write("~league-77.tmp", "");
         league.write("~league-x.tmp", "the user's");
         league.write("~INFO_lions.1.tmp", "the user's");
       },
       "Complete",
       {"INFO_tigers", "INFO_lions"}},
      {"a roster named like a temporary file",
       [](const LeagueDir& league) {
         add_copy_of_lions(league, "~league-1.tmp");
       },
       "Complete",
       {"INFO_tigers", "INFO_lions", "INFO_~league-1.tmp"},
       {"~league-1.tmp"}},
      // A NUL byte is what a file saved as Unicode is full of: no name of
      // the list is taken, and no report is touched.
      {"a name with a NUL byte in the team list",
       [](const LeagueDir& league) {
         league.write("teams.dir", std::string("tigers lions\0x", 14));
       },
       "ERROR!! File teams.dir is saved as Unicode (UTF-16): open it in "
       "Notepad, choose Save As and save it with the Encoding ANSI or UTF-8",
       {}},
  };
#ifndef _WIN32
  std::vector<FaultCase> posix_cases = {
      {"a roster name of 250 characters",
       [](const LeagueDir& league) { add_copy_of_lions(league, kLongName); },
       "Complete",
       {"INFO_tigers", "INFO_lions", "INFO_" + kLongName}},
      {"a private report",
       [](const LeagueDir& league) {
         fs::permissions(league.path() / "INFO_lions",
                         fs::perms::owner_read | fs::perms::owner_write);
       },
       "Complete",
       {"INFO_tigers", "INFO_lions"},
       {},
       [](const LeagueDir& league) {
         EXPECT_EQ(mode_of(league, "INFO_lions"),
                   fs::perms::owner_read | fs::perms::owner_write);
       }},
      {"a report that is a symbolic link",
       [](const LeagueDir& league) {
         fs::create_directory(league.path() / "kept");
         fs::rename(league.path() / "INFO_lions",
                    league.path() / "kept" / "lions_report");
         fs::create_symlink("kept/lions_report", league.path() / "INFO_lions");
       },
       "Complete",
       {"INFO_tigers", "INFO_lions"},
       {},
       [](const LeagueDir& league) {
         EXPECT_TRUE(fs::is_symlink(league.path() / "INFO_lions"));
         EXPECT_EQ(league.read("kept/lions_report"),
                   new_reports().at("INFO_lions"));
         EXPECT_EQ(std::distance(fs::directory_iterator(league.path() / "kept"),
                                 fs::directory_iterator()),
                   1);
       }},
      {"a report in a folder of its own that is a relative link",
       [](const LeagueDir& league) {
         fs::create_directories(league.path() / "sub");
         fs::create_directories(league.path() / "INFO_sub");
         fs::create_directories(league.path() / "kept");
         league.write("sub/lions", league.read("lions"));
         league.write("kept/lions_report", league.read("INFO_lions"));
         // From the link's own folder, not from the league folder.
         fs::create_symlink("../kept/lions_report",
                            league.path() / "INFO_sub" / "lions");
         league.write("teams.dir", league.read("teams.dir") + "sub/lions\r\n");
       },
       "Complete",
       {"INFO_tigers", "INFO_lions"},
       {},
       [](const LeagueDir& league) {
         EXPECT_TRUE(fs::is_symlink(league.path() / "INFO_sub" / "lions"));
         EXPECT_EQ(league.read("kept/lions_report"),
                   new_reports().at("INFO_lions"));
       }},
      {"a report whose folder part is a plain file",
       [](const LeagueDir& league) {
         fs::create_directories(league.path() / "r");
         league.write("r/x", league.read("lions"));
         league.write("INFO_r", "not a folder\r\n");
         league.write("teams.dir", league.read("teams.dir") + "r/x\r\n");
       },
       "ERROR!! Failed to write report INFO_r/x",
       {"INFO_tigers", "INFO_lions"}},
      {"a report whose link points into a missing folder",
       [](const LeagueDir& league) {
         remove(league, "INFO_lions");
         fs::create_symlink("gone/lions_report", league.path() / "INFO_lions");
       },
       "ERROR!! Failed to write report INFO_lions",
       {"INFO_tigers"}},
      {"a roster that is a FIFO",
       [](const LeagueDir& league) { make_fifo(league, "lions"); },
       "ERROR!! Failed to open roster lions",
       {"INFO_tigers"}},
      {"a team list that is a FIFO",
       [](const LeagueDir& league) { make_fifo(league, "teams.dir"); },
       "ERROR!! Failed to open file teams.dir",
       {}},
      {"value settings that are a device",
       [](const LeagueDir& league) {
         remove(league, "value_settings.dat");
         fs::create_symlink("/dev/zero", league.path() / "value_settings.dat");
       },
       "ERROR!! Failed to open file values_settings.dat",
       {}},
      {"value settings that are a folder",
       [](const LeagueDir& league) {
         remove(league, "value_settings.dat");
         fs::create_directory(league.path() / "value_settings.dat");
       },
       "ERROR!! Failed to open file values_settings.dat",
       {}},
      {"a file-size limit that the first report passes",
       [](const LeagueDir&) {},
       "ERROR!! Failed to write report INFO_tigers",
       {},
       {},
       nullptr,
       "ulimit -f 2;"},
  };
  cases.insert(cases.end(), posix_cases.begin(), posix_cases.end());
#endif
  return cases;
}

TEST(DurabilityTest, EveryFaultLeavesEachReportOldOrCompleteNew) {
  for (const FaultCase& fault : fault_cases()) run_case(fault);
}

#ifndef _WIN32
// Reading a report needs a user without root's rights, for whom its
// permission bits count.
TEST(DurabilityTest, AReportThatCannotBeReadIsNeverReplaced) {
  if (geteuid() != 0 || std::system("command -v setpriv >/dev/null") != 0) {
    GTEST_SKIP() << "needs root and setpriv to run the tool as another user";
  }
  run_case({"a report that its reader may not read",
            [](const LeagueDir& league) {
              for (const auto& entry :
                   fs::recursive_directory_iterator(league.path())) {
                ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
              }
              ASSERT_EQ(chown(league.path().c_str(), 65534, 65534), 0);
              fs::permissions(league.path() / "INFO_lions",
                              fs::perms::owner_write);
            },
            "ERROR!! Failed to read report INFO_lions",
            {"INFO_tigers"},
            {},
            nullptr,
            "setpriv --reuid=65534 --regid=65534 --clear-groups"});
}

// A folder that its user may write but not list: the lock file is made in
// it all the same (a second run waits), and the renames are synced with
// everything else, since the folder cannot be opened to be synced alone.
TEST(DurabilityTest, AFolderThatMayBeWrittenButNotListedIsLockedAndSynced) {
  if (geteuid() != 0 || std::system("command -v setpriv >/dev/null") != 0) {
    GTEST_SKIP() << "needs root and setpriv to run the tool as another user";
  }
  LeagueDir league;
  write_league(league);
  for (const auto& entry : fs::directory_iterator(league.path())) {
    ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(chown(league.path().c_str(), 65534, 65534), 0);
  fs::permissions(league.path(),
                  fs::perms::owner_write | fs::perms::owner_exec |
                      fs::perms::group_write | fs::perms::group_exec |
                      fs::perms::others_write | fs::perms::others_exec);
  RunBehindHeldLock second_run(league.path(), [&league] {
    return league.run("setpriv --reuid=65534 --regid=65534 --clear-groups");
  });
  ASSERT_TRUE(second_run.lock_held());
  EXPECT_TRUE(second_run.still_waiting_after(std::chrono::milliseconds(500)));
  const ToolRun second = second_run.finish();
  fs::permissions(league.path(), fs::perms::owner_all);
  EXPECT_EQ(second.console, kWaitingLine + console_after("Complete"));
  for (const auto& [name, bytes] : new_reports()) {
    EXPECT_EQ(league.read(name), bytes);
  }
  EXPECT_FALSE(league.exists("~league.lock"));
}

// Starts the tool in `folder`, its output going to `output` (a
// descriptor) and its input coming from `input` (empty when -1), and
// returns its process id.
pid_t start_tool(const fs::path& folder, int output, int input = -1) {
  return start_program(tool_executable(), folder, output, input);
}

TEST(DurabilityTest, AClosedConsolePipeStillEndsWithStatusOne) {
  LeagueDir league;
  write_league(league);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  close(pipe_ends[0]);  // nobody reads what the tool says
  const pid_t child = start_tool(league.path(), pipe_ends[1]);
  close(pipe_ends[1]);
  EXPECT_EQ(exit_status_of(child), 1);
  for (const auto& [name, bytes] : new_reports()) {
    EXPECT_EQ(league.read(name), bytes);
  }
}

// A league of `teams` small teams, each with a previous report that holds
// a note on every line; gives those reports.
FileMap write_large_league(const LeagueDir& league, int teams) {
  std::string team_list;
  for (int team = 0; team < teams; ++team) {
    const std::string roster = "team" + std::to_string(team);
    league.write(roster, roster_file({{"Ana", 20 + team % 15}, {"Bea"}}));
    team_list += roster + "\r\n";
  }
  league.write("teams.dir", team_list);
  league.write("value_settings.dat", settings_file());
  EXPECT_EQ(league.run().console, console_after("Complete"));
  FileMap reports = reports_of(league);
  for (auto& [name, bytes] : reports) {
    bytes = with_notes(bytes, "note");
    league.write(name, bytes);
  }
  return reports;
}

// How many of `reports` no longer hold the given bytes; no temporary file
// may be left either.
int reports_changed(const LeagueDir& league, const FileMap& reports) {
  int changed = 0;
  for (const auto& [name, bytes] : reports) {
    if (league.read(name) != bytes) ++changed;
  }
  for (const auto& entry : fs::directory_iterator(league.path())) {
    EXPECT_FALSE(is_temporary(entry.path().filename().string()));
  }
  return changed;
}

// SIGKILL at known points of a run: while it waits for the folder, while
// it waits for Enter at the end, and right after its first report is in
// place; then once at a random moment. Each report stays whole.
TEST(DurabilityTest, AKilledRunLeavesEveryReportOldOrCompleteNew) {
  LeagueDir league;
  const FileMap reports = write_large_league(league, 60);
  // Make every new report differ from its old one: other settings.
  league.write("value_settings.dat", settings_with_second_skill(450));
  const int quiet = open("/dev/null", O_WRONLY);
  ASSERT_GE(quiet, 0);

  {
    HeldLock other_run(league.path());
    const pid_t child = start_tool(league.path(), quiet);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(child, SIGKILL);
    exit_status_of(child);
    EXPECT_EQ(reports_changed(league, reports), 0);
  }
  {
    int input[2];
    int output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = start_tool(league.path(), output[1], input[0]);
    close(output[1]);
    close(input[0]);
    std::string console;
    char chunk[256];
    for (ssize_t got; console.find("Press Enter.") == std::string::npos &&
                      (got = read(output[0], chunk, sizeof chunk)) > 0;) {
      console.append(chunk, static_cast<std::size_t>(got));
    }
    kill(child, SIGKILL);  // at the pause: every report is in place
    exit_status_of(child);
    close(input[1]);
    close(output[0]);
    EXPECT_EQ(console, console_after("Complete"));
    EXPECT_EQ(reports_changed(league, reports), 60);
  }
  FileMap new_reports;
  for (const auto& [name, bytes] : reports)
    new_reports[name] = league.read(name);
  for (const auto& [name, bytes] : reports) league.write(name, bytes);
  const auto killed_when = [&](const std::function<void()>& wait) {
    const pid_t child = start_tool(league.path(), quiet);
    wait();
    kill(child, SIGKILL);
    exit_status_of(child);
    int changed = 0;
    for (const auto& [name, bytes] : reports) {
      const std::string now = league.read(name);
      if (now == new_reports[name]) {
        ++changed;
      } else {
        EXPECT_EQ(now, bytes) << name;
      }
    }
    for (const auto& [name, bytes] : reports) league.write(name, bytes);
    return changed;
  };
  EXPECT_GT(killed_when([&] {
              const auto give_up =
                  std::chrono::steady_clock::now() + std::chrono::seconds(10);
              while (league.read("INFO_team0") == reports.at("INFO_team0") &&
                     std::chrono::steady_clock::now() < give_up) {
                std::this_thread::yield();
              }
            }),
            0);
  std::mt19937 random(2026);
  killed_when([&] {
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 50000));
  });
  close(quiet);
}

// Stops the tool at random moments until it is caught with a temporary
// file on the disk, then interrupts it there: the file goes, the status is
// 1, and each report is old or new.
TEST(DurabilityTest, AnInterruptionRemovesTheTemporaryFileBeingWritten) {
  LeagueDir league;
  std::string team_list;
  // More teams than a batch holds: the second batch's files take the
  // slots that the first batch's had.
  for (int team = 0; team < 300; ++team) {
    const std::string roster = "team" + std::to_string(team);
    league.write(roster, roster_file({{"Ana"}, {"Bea"}, {"Cy"}}));
    team_list += roster + "\r\n";
  }
  league.write("teams.dir", team_list);
  league.write("value_settings.dat", settings_file());
  const int quiet = open("/dev/null", O_WRONLY);
  ASSERT_GE(quiet, 0);
  std::mt19937 random(2026);
  std::uniform_int_distribution<int> moment_us(0, 80000);
  int caught = 0;
  for (int attempt = 0; attempt < 300 && caught < 6; ++attempt) {
    for (const auto& entry : fs::directory_iterator(league.path())) {
      if (is_report_name(entry.path().filename().string())) fs::remove(entry);
    }
    const pid_t child = start_tool(league.path(), quiet);
    std::this_thread::sleep_for(std::chrono::microseconds(moment_us(random)));
    kill(child, SIGSTOP);
    // Its files are looked at only once it has stopped: a tool still
    // running could create one after the look, and a kill would leave it.
    int state = 0;
    if (waitpid(child, &state, WUNTRACED) != child || !WIFSTOPPED(state)) {
      continue;  // it ended first
    }
    bool writing = false;
    for (const auto& entry : fs::directory_iterator(league.path())) {
      writing |= is_temporary(entry.path().filename().string());
    }
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    kill(child, writing ? signals[caught % 3] : SIGKILL);
    kill(child, SIGCONT);
    const int status = exit_status_of(child);
    if (!writing) continue;
    ++caught;
    EXPECT_EQ(status, 1);
    for (const auto& entry : fs::directory_iterator(league.path())) {
      EXPECT_FALSE(is_temporary(entry.path().filename().string()))
          << entry.path().filename() << " after signal "
          << signals[(caught - 1) % 3];
    }
  }
  close(quiet);
  EXPECT_EQ(caught, 6) << "the tool was never caught while writing";
}
#endif

#ifdef _WIN32
// A report that another program keeps to itself for longer than the tool
// waits cannot be read, and is then never replaced.
TEST(DurabilityTest, AReportHeldByAnotherProgramIsNeverReplaced) {
  LeagueDir league;
  write_league(league);
  const FileMap before = league.files();
  HANDLE holder =
      CreateFileW((league.path() / "INFO_lions").c_str(), GENERIC_READ, 0,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const ToolRun run = league.run();
  CloseHandle(holder);
  EXPECT_EQ(run.console,
            console_after("ERROR!! Failed to read report INFO_lions"));
  EXPECT_EQ(league.read("INFO_lions"), before.at("INFO_lions"));
  EXPECT_EQ(league.read("INFO_tigers"), new_reports().at("INFO_tigers"));
}

// A program that reads a report and lets nobody rename it for a moment,
// as a virus scanner does, only delays the run: the rename is retried.
TEST(DurabilityTest, AReportHeldForAMomentIsReplacedAfterIt) {
  LeagueDir league;
  write_league(league);
  HANDLE holder =
      CreateFileW((league.path() / "INFO_lions").c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  std::thread release([holder] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    CloseHandle(holder);
  });
  const ToolRun run = league.run();
  release.join();
  EXPECT_EQ(run.console, console_after("Complete"));
  EXPECT_EQ(league.read("INFO_lions"), new_reports().at("INFO_lions"));
}
#endif

#ifndef _WIN32
// A run that waited on a lock file that the run before removed holds a
// file that locks nothing: it takes the new lock file, and waits for
// whoever holds that.
TEST(DurabilityTest, ALockFileRemovedWhileARunWaitsLocksNothing) {
  LeagueDir league;
  write_league(league);
  RunBehindHeldLock waiting_run(league.path(),
                                [&league] { return league.run(); });
  ASSERT_TRUE(waiting_run.lock_held());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The first run ends as a run does: the file goes, then the lock. A
  // third run has made the file again and holds it.
  fs::remove(league.path() / "~league.lock");
  HeldLock third_run(league.path());
  ASSERT_TRUE(third_run.held());
  waiting_run.release_lock();
  EXPECT_TRUE(waiting_run.still_waiting_after(std::chrono::milliseconds(300)));
  third_run.release();
  EXPECT_EQ(waiting_run.finish().console,
            kWaitingLine + console_after("Complete"));
}
#endif

// The lock file is removed after a run only when it is one: empty.
TEST(DurabilityTest, ARosterNamedLikeTheLockFileIsKept) {
  LeagueDir league;
  write_league(league);
  const std::string roster = league.read("lions");
  league.write("~league.lock", roster);
  league.write("teams.dir", "~league.lock\r\n");
  league.run_with("");
  EXPECT_EQ(league.read("~league.lock"), roster);
}

TEST(DurabilityTest, ASecondRunWaitsUntilTheFirstHasFinished) {
  LeagueDir league;
  write_league(league);
  const FileMap before = league.files();
  RunBehindHeldLock second_run(league.path(),
                               [&league] { return league.run(); });
  ASSERT_TRUE(second_run.lock_held());
  EXPECT_TRUE(second_run.still_waiting_after(std::chrono::milliseconds(500)));
  for (const char* report : {"INFO_tigers", "INFO_lions"}) {
    EXPECT_EQ(league.read(report), before.at(report));
  }
  EXPECT_EQ(second_run.finish().console,
            kWaitingLine + console_after("Complete"));
  for (const auto& [name, bytes] : new_reports()) {
    EXPECT_EQ(league.read(name), bytes);
  }
}

}  // namespace
}  // namespace league::testing
