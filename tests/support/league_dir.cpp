/*
 * Gives a test a temporary league folder, runs the built tools in it and returns their exit status
 * and console text. A plain run() also runs the checker first and compares what the two tools say,
 * so tests that use it check their agreement too. Console output is kept beside the league folder,
 * not in it, so that it does not show up among the league's files. The rest picks out reports,
 * reads the checker's summary, mounts a small disk and writes a ready-made league.
 */
#include "support/league_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "files/files.h"
#include "support/fixtures.h"
#include "support/launch.h"

#ifndef LEAGUE_VALUATION_EXE
#error "LEAGUE_VALUATION_EXE must name the built tool"
#endif
#ifndef LEAGUE_CHECK_EXE
#error "LEAGUE_CHECK_EXE must name the built checker"
#endif

namespace league::testing {

namespace fs = std::filesystem;

namespace {

fs::path fresh_temp_folder() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate =
        fs::temp_directory_path() / ("league-test-" + std::to_string(random()));
    // create_directory() returns false when the name is already there, so a folder made by another
    // test process is not shared; the next random name is tried.
    if (fs::create_directory(candidate)) return candidate;
  }
  throw std::runtime_error("cannot create a temporary folder");
}

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// league_ is built from root_, so root_ must be declared before it in the class.
LeagueDir::LeagueDir() : root_(fresh_temp_folder()), league_(root_ / "league") {
  fs::create_directory(league_);
}

LeagueDir::~LeagueDir() {
  std::error_code ignored;
  // A test may have taken away the folder's write permission, and its entries could then not be
  // removed. The error_code overloads keep the destructor from throwing.
  fs::permissions(league_, fs::perms::owner_all, fs::perm_options::add,
                  ignored);
  fs::remove_all(root_, ignored);
}

void LeagueDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(league_ / file_path(name),
                    std::ios::binary | std::ios::trunc);
  out << bytes;
  // Flushing here brings out a failed write, such as on a full disk, while it can still be
  // reported; the stream's destructor would swallow it. A failed open ends here too.
  if (!out.flush()) throw std::runtime_error("cannot write " + name);
}

std::string LeagueDir::read(const std::string& name) const {
  return read_bytes(league_ / file_path(name));
}

bool LeagueDir::exists(const std::string& name) const {
  return fs::exists(league_ / file_path(name));
}

// Takes in the files directly in the league folder; those in subfolders, such as the kept reports
// of earlier runs, are not compared or returned.
FileMap LeagueDir::files() const {
  FileMap files;
  for (const fs::directory_entry& entry : fs::directory_iterator(league_)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // On Windows a file that another program holds without sharing does
    // not open; it is left out.
    if (!in) continue;
    files[entry.path().filename().string()] = {
        std::istreambuf_iterator<char>(in), {}};
  }
  return files;
}

ToolRun LeagueDir::run(const std::string& shell_prefix) const {
  // With a shell prefix, such as a limit, the valuation tool runs alone, without the checker's
  // comparison.
  if (!shell_prefix.empty()) {
    return run_program(LEAGUE_VALUATION_EXE, shell_prefix);
  }
  const FileMap before = files();
  // The checker must come first, to see the same files the valuation run is about to read and may
  // change.
  const ToolRun check_run = check();
  EXPECT_EQ(files(), before) << "the checker changed the league's files";
  ToolRun valuation_run = run_program(LEAGUE_VALUATION_EXE, "");
  expect_agreement(check_run, valuation_run);
  return valuation_run;
}

ToolRun LeagueDir::run_with(const std::string& arguments) const {
  return run_program(LEAGUE_VALUATION_EXE, "", arguments);
}

ToolRun LeagueDir::check(const std::string& arguments,
                         const std::string& shell_prefix) const {
  return run_program(LEAGUE_CHECK_EXE, shell_prefix, arguments);
}

ToolRun LeagueDir::overview(const std::string& arguments,
                            const std::string& shell_prefix) const {
  return run_program(LEAGUE_OVERVIEW_EXE, shell_prefix, arguments);
}

void LeagueDir::expect_agreement(const ToolRun& check_run,
                                 const ToolRun& valuation_run) {
  // Cuts the closing prompt off by its length: "Complete\nPress Enter." leaves "Complete". The
  // console has to end with that prompt for the cut to fall in the right place.
  std::string message = valuation_run.console.substr(
      0, valuation_run.console.size() - console_after("").size());
  // A run that waited for another says so first; the checker never waits.
  const std::string waited = kWaitingLine;
  if (message.starts_with(waited)) message.erase(0, waited.size());
  // A line may come before the last (the notes a run did not carry over).
  const std::size_t last_line = message.rfind(kLineEnd);
  if (last_line != std::string::npos) {
    message.erase(0, last_line + kLineEnd.size());
  }
  const std::size_t stops = errors_that_stop_the_run(check_run.console);
  if (message == "Complete") {
    EXPECT_EQ(stops, 0u) << "the run completed, but the checker says:\n"
                         << check_run.console;
    // Errors that give wrong values the run completes with.
    EXPECT_EQ(check_run.exit_status,
              check_run.console.find(": error: ") == std::string::npos ? 0 : 1)
        << check_run.console;
    return;
  }
  EXPECT_EQ(check_run.exit_status, 1)
      << "the run stopped with " << message << ", but the checker says:\n"
      << check_run.console;
  EXPECT_GT(stops, 0u) << "the run stopped with " << message
                       << ", but the checker says:\n"
                       << check_run.console;
  // Drops the first eight characters of the message and looks for the rest as the checker words
  // it. A message shorter than eight characters makes substr() throw.
  const std::string error = ": error: " + message.substr(8);
  EXPECT_NE(check_run.console.find(error), std::string::npos)
      << "the run stopped with " << message
      << ", which the checker does not report:\n"
      << check_run.console;
}

ToolRun LeagueDir::run_program(const std::string& program,
                               const std::string& shell_prefix,
                               const std::string& arguments) const {
  // Each run overwrites this file, so runs on one LeagueDir must not overlap.
  const fs::path output = root_ / "console.out";
  ToolRun run;
  run.exit_status =
      launch_and_wait(program, league_, arguments, shell_prefix, output);
  run.console = read_bytes(output);
  return run;
}

bool is_report_name(const std::string& name) {
  return name.starts_with("INFO_");
}

FileMap reports_of(const LeagueDir& league) {
  FileMap reports;
  for (auto& [name, bytes] : league.files()) {
    // Moving is fine here, since files() returned a map that belongs to this loop alone.
    if (is_report_name(name)) reports[name] = std::move(bytes);
  }
  return reports;
}

std::string tool_executable() { return LEAGUE_VALUATION_EXE; }
std::string checker_executable() { return LEAGUE_CHECK_EXE; }

std::size_t errors_that_stop_the_run(const std::string& console) {
  // "N errors (A stops the run, ...)": the summary is the last line.
  const std::size_t summary = console.rfind(" errors (") != std::string::npos
                                  ? console.rfind(" errors (")
                                  : console.rfind(" error (");
  if (summary == std::string::npos) return 0;
  const std::size_t open = console.find('(', summary);
  const std::size_t close = console.find(')', open);
  const std::string kinds = console.substr(open + 1, close - open - 1);
  if (kinds.find(" the run") == std::string::npos) return 0;
  // stoul() reads the leading digits and stops, so the count of stopping errors must come first in
  // the brackets: "3 errors (2 stop the run, ...)" gives 2.
  return std::stoul(kinds);
}

std::string overview_executable() { return LEAGUE_OVERVIEW_EXE; }

#ifndef _WIN32
// Mounts a tmpfs over the league folder, which hides files already there until it is unmounted, so
// the league must be written afterwards. Where mounting fails, for want of rights for example,
// mounted_ is false and the folder stays as it was. The path goes between single quotes and must
// not contain one.
SmallDisk::SmallDisk(const LeagueDir& league, const std::string& options)
    : folder_(league.path().string()),
      mounted_(std::system(("mount -t tmpfs -o " + options + " tmpfs '" +
                            folder_ + "' 2>/dev/null")
                               .c_str()) == 0) {}

// Must run before the LeagueDir is destroyed, as a folder that is still a mount point cannot be
// removed; declaring the disk after the league ensures that.
SmallDisk::~SmallDisk() {
  if (mounted_) std::system(("umount '" + folder_ + "'").c_str());
}
#endif

void write_league_with_notes(const LeagueDir& league, int teams) {
  std::string team_list;
  for (int i = 0; i < teams; ++i) {
    const std::string roster = "t" + std::to_string(i);
    team_list += roster + "\r\n";
    // Ana's age goes from 20 to 34 and starts again: team 16 gets 21. The report below always says
    // 20.
    league.write(roster, roster_file({{"Ana", 20 + i % 15}, {"Bo", 30}}));
    // Bo is in the roster but not in this earlier report, so only Ana has a note, "note0" for t0.
    // Her four skills are the PlayerSpec defaults.
    league.write("INFO_" + roster,
                 "Name            Age Pos St Tk Ps Sh Wage     Sta  Value   "
                 "Information\r\n"
                 "-------------------------------------------------------------"
                 "--------\r\n"
                 "Ana              20  DF  1 10  8  6 $2,000   OK   100K    "
                 "note" +
                     std::to_string(i) + "\r\n");
  }
  league.write("teams.dir", team_list);
  league.write("value_settings.dat", settings_file());
}

// expect_agreement() also calls this with an empty message to get the prompt's length, so a change
// of wording here carries over to it.
std::string console_after(const std::string& message) {
#ifdef _WIN32
  return message + "\r\nPress Enter.";
#else
  return message + "\nPress Enter.";
#endif
}

}  // namespace league::testing
