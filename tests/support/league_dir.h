// A league folder of its own for one end-to-end test, and a way to run the
// built tool in it the way a user does: no arguments, empty standard input.
#ifndef LEAGUE_TESTS_SUPPORT_LEAGUE_DIR_H_
#define LEAGUE_TESTS_SUPPORT_LEAGUE_DIR_H_

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

namespace league::testing {

struct ToolRun {
  int exit_status = -1;
  std::string console;  // every byte written to standard output
};

// Every regular file of a folder, by name, with its bytes.
using FileMap = std::map<std::string, std::string>;

class LeagueDir {
 public:
  LeagueDir();
  ~LeagueDir();
  LeagueDir(const LeagueDir&) = delete;
  LeagueDir& operator=(const LeagueDir&) = delete;

  const std::filesystem::path& path() const { return league_; }

  // Names are taken as the tool takes names from league files. files()
  // leaves out a file that does not open (on Windows, one that another
  // program holds without sharing).
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  FileMap files() const;

  // Runs the tool in the folder. `shell_prefix`, where the platform has a
  // POSIX shell, is put before the command (for limits such as ulimit).
  //
  // Without a prefix, the checker runs on the folder first, and the test
  // fails unless the two agree: the checker finds no error that stops the
  // run exactly when the run ends with "Complete" (errors that give wrong
  // values it completes with), and when the run stops, the checker reports
  // that same problem as an error, in the run's words. The checker must
  // leave every file as it was.
  ToolRun run(const std::string& shell_prefix = "") const;

  // Runs the tool with `arguments`, without the checker.
  ToolRun run_with(const std::string& arguments) const;

  // Runs the checker in the folder with empty standard input, with
  // `arguments` as they go on a command line, and `shell_prefix` as for
  // run().
  ToolRun check(const std::string& arguments = "",
                const std::string& shell_prefix = "") const;

  // Runs league-overview in the folder the same way.
  ToolRun overview(const std::string& arguments = "",
                   const std::string& shell_prefix = "") const;

 private:
  ToolRun run_program(const std::string& program,
                      const std::string& shell_prefix,
                      const std::string& arguments = "") const;
  static void expect_agreement(const ToolRun& check_run,
                               const ToolRun& valuation_run);

  std::filesystem::path root_;    // holds the league and the captured output
  std::filesystem::path league_;  // the working directory of the run
};

// Whether `name` is a report's: "INFO_" and the roster's name.
bool is_report_name(const std::string& name);
// The league's reports, by name.
FileMap reports_of(const LeagueDir& league);

// The built tool and checker, as paths that this process can start.
std::string tool_executable();
std::string checker_executable();
std::string overview_executable();

// The line end of the tools' console output: CR LF on Windows.
#ifdef _WIN32
inline const std::string kLineEnd = "\r\n";
#else
inline const std::string kLineEnd = "\n";
#endif

// How many errors the checker's summary on `console` counts as stopping
// the run: "2 errors (1 stops the run, 1 gives wrong values)" gives 1.
std::size_t errors_that_stop_the_run(const std::string& console);

#ifndef _WIN32
// A small file system (tmpfs, with `options` such as "size=4m") mounted on
// a league's folder while it lives, for tests of a full disk. mounted() is
// false where the test may not mount one (it needs root).
class SmallDisk {
 public:
  SmallDisk(const LeagueDir& league, const std::string& options);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_;
};
#endif

// A league of `teams` teams t0, t1, ..., each of two players with a
// previous report that holds a note for its first.
void write_league_with_notes(const LeagueDir& league, int teams);

// What the console shows after a run that ends with `message`.
std::string console_after(const std::string& message);

// The line a tool prints before it waits for another run's lock.
inline const std::string kWaitingLine =
    "Waiting for the other run in this folder to end..." + kLineEnd;

}  // namespace league::testing

#endif  // LEAGUE_TESTS_SUPPORT_LEAGUE_DIR_H_
