// The league checker: every problem in a league's files, found by reading
// them with the valuation's own readers and rules, without writing
// anything. Errors are what would stop the valuation; warnings are what it
// would do silently that staff would not want.
#ifndef LEAGUE_CHECK_CHECK_H_
#define LEAGUE_CHECK_CHECK_H_

#include <cstddef>
#include <string>
#include <vector>

#include "driver/files.h"

namespace league {

enum class Severity { kError, kWarning };

struct Finding {
  std::string file;      // as the league names it: "teams.dir", a roster
  std::size_t line = 0;  // from 1, as an editor counts; 0 when none fits
  Severity severity = Severity::kWarning;
  std::string text;

  friend bool operator==(const Finding&, const Finding&) = default;
};

// The league's files as the checker reads them: whole, by name.
class LeagueFiles {
 public:
  virtual ~LeagueFiles() = default;
  virtual OpenResult read(const std::string& name, std::string& bytes) = 0;
};

// The files in the working folder.
class DiskFiles : public LeagueFiles {
 public:
  OpenResult read(const std::string& name, std::string& bytes) override {
    return read_whole_file(name, bytes);
  }
};

struct CheckResult {
  std::vector<Finding> findings;  // in the order in which the run meets them
  std::size_t teams = 0;

  std::size_t count(Severity severity) const;
};

// Checks the whole league as one run of the valuation would meet it, team
// after team; unlike the run it goes on after an error. A file that an
// earlier team's report replaces is read as that report.
CheckResult check_league(LeagueFiles& files);

// "FILE:LINE: error: TEXT", the compiler convention; without ":LINE" when
// no line fits. `folder` goes before the file name.
std::string format_finding(const Finding& finding, const std::string& folder);

// "N errors, M warnings in T teams".
std::string summary_line(const CheckResult& result);

}  // namespace league

#endif  // LEAGUE_CHECK_CHECK_H_
