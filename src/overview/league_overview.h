// The league at a glance: every team as the next run will write its
// report, against the report it replaces, with the figures that compare
// teams, and what the checker finds. Everything here is a plain value,
// built team by team from what the checker hands on, and of a size that
// does not grow with the league beyond a few figures per team: the
// players are kept only of the teams whose sections the page shows.
#ifndef LEAGUE_OVERVIEW_LEAGUE_OVERVIEW_H_
#define LEAGUE_OVERVIEW_LEAGUE_OVERVIEW_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "history/history.h"
#include "overview/changes.h"
#include "overview/season.h"
#include "report/info_report.h"
#include "valuation/ranking.h"

namespace league {

// One line of a team's next report, as numbers and words, and how it
// stands against the report compared with.
struct OverviewPlayer {
  std::string name;
  std::int32_t age = 0;
  Position position = Position::DF;
  std::int32_t st = 0;
  std::int32_t tk = 0;
  std::int32_t ps = 0;
  std::int32_t sh = 0;
  std::int32_t wage = 0;
  PlayerStatus status = PlayerStatus::kFit;
  std::int32_t value = 0;
  std::string note;  // the Information cell: "N/A" when there is none
  std::int32_t main_skill = 0;
  PlayerChange change;
};

// A player of the previous report whom the roster no longer has.
struct DepartedPlayer {
  std::string name;
  std::int64_t value = 0;  // as the report showed it
  std::int64_t wage = 0;
};

// Which report a team's players are compared with.
enum class Comparison : std::uint8_t {
  kNone,      // there is none: a new team, or an empty report
  kPrevious,  // the report that the next run replaces
  kKept,      // the copy of the report that the last run replaced
  kUpToDate,  // the report already holds what the next run writes, and
              // no older copy is kept: nothing to compare with
};

struct OverviewTeam {
  std::size_t index = 0;  // in the team list
  std::string roster_file;
  std::string info_file;
  // False where an error in the team's files keeps the run from valuing
  // it: the team then has no players here.
  bool valued = false;
  std::vector<OverviewPlayer> players;  // in roster order
  Comparison compared_with = Comparison::kNone;
  std::vector<DepartedPlayer> departed;  // in the compared report's order
  // The compared report's player lines in all, as it shows them.
  std::int64_t old_value_total = 0;
  std::int64_t old_wage_total = 0;
  TeamFindings found;
};

// The team's players as its next report lists them.
std::vector<OverviewPlayer> overview_players(const ValuedTeam& team);

// Whether `previous` (a report's lines) holds exactly the player lines
// that the next report writes for `players`.
bool holds_next_report(const std::vector<OverviewPlayer>& players,
                       const std::vector<InfoRecord>& previous);

// Fills in each player's change against `previous` and the players who
// left, and sets `compared_with`: kNone when `previous` has no line.
void compare_with(OverviewTeam& team, const std::vector<InfoRecord>& previous,
                  Comparison comparison);

inline constexpr std::size_t kPositions = 4;  // GK, DF, MF, FW

// What the overview shows of a team. Sums are in whole units of money.
struct TeamFigures {
  std::size_t players = 0;
  std::int64_t squad_value = 0;
  std::int64_t wage_bill = 0;
  std::int64_t age_sum = 0;
  std::array<std::size_t, kPositions> per_position{};  // by Position
  std::size_t injured = 0;
  std::size_t suspended = 0;
  std::size_t notes_carried = 0;  // lines whose Information is not "N/A"
  // Against the report compared with, values as the reports show them.
  std::int64_t shown_value = 0;      // of the next report
  std::int64_t old_shown_value = 0;  // of the report compared with
  std::int64_t old_wage_bill = 0;
  std::size_t new_players = 0;
  std::size_t departed = 0;
  std::size_t position_changed = 0;
  GroupChange compared;  // the players in both

  friend bool operator==(const TeamFigures&, const TeamFigures&) = default;
};

TeamFigures team_figures(const OverviewTeam& team);

// Whether nearly every player of a team changed value, wage or position
// at once while the league's players did not move as one: the team's
// roster is probably read wrong (a column name missing from its header).
bool changed_throughout(const TeamFigures& team, const GroupChange& league);

struct LeagueTotals {
  std::size_t teams = 0;
  std::size_t valued_teams = 0;
  std::size_t compared_teams = 0;
  std::size_t players = 0;
  std::size_t injured = 0;
  std::size_t suspended = 0;
  std::int64_t squad_value = 0;
  std::int64_t wage_bill = 0;
  // Of the teams compared with a report, as the reports show them.
  std::int64_t shown_value = 0;
  std::int64_t old_shown_value = 0;
  std::int64_t compared_wage_bill = 0;
  std::int64_t old_wage_bill = 0;

  friend bool operator==(const LeagueTotals&, const LeagueTotals&) = default;
};

// What the page keeps of every team.
struct TeamRow {
  std::string roster_file;
  bool valued = false;
  Comparison compared_with = Comparison::kNone;
  TeamFigures figures;
  TeamFindings found;
  std::size_t wrong_values = 0;     // findings that give wrong values
  bool changed_throughout = false;  // nearly every player at once
  bool has_section = false;
  bool in_table = false;  // a row of its own in the teams table
};

// A player the page names outside its team's section.
struct PlayerLine {
  std::size_t team = 0;   // in the team list
  std::size_t order = 0;  // in the roster, or in the compared report
  std::string name;
  Position position = Position::DF;
  std::int32_t age = 0;
  std::int64_t wage = 0;
  std::int64_t value = 0;  // exact; as shown for changes
  std::int64_t old_wage = 0;
  std::int64_t old_value = 0;  // as the compared report shows it
};

// The `count` players that come first by a key, kept as teams arrive.
class Leaders {
 public:
  explicit Leaders(std::size_t count) : count_(count) {}
  // Kept when its key is among the `count` largest; ties go by team and
  // then by order.
  void offer(std::int64_t key, const PlayerLine& player);
  // The leaders, the largest key first.
  std::vector<PlayerLine> sorted() const;
  std::size_t offered() const { return offered_; }

 private:
  struct Entry {
    std::int64_t key;
    PlayerLine player;
  };
  void trim();
  std::size_t count_;
  std::size_t offered_ = 0;
  std::vector<Entry> entries_;
};

// Whether a finding means values in the next reports are wrong (a column
// read as 0, a number read otherwise than written, a setting missing).
bool gives_wrong_values(const Finding& finding);

// How many of the league's most valuable players the page lists, and of
// the week's risers, fallers, arrivals and departures.
inline constexpr std::size_t kTopPlayers = 20;
inline constexpr std::size_t kListedChanges = 15;

// A league of at most this many teams gets a section for every team; a
// larger one only for the teams that need attention, at most
// kMostSections of them, and the page says what it leaves out.
inline constexpr std::size_t kEverySection = kMostTeamsWithPlayers;
inline constexpr std::size_t kMostSections = 500;
// In such a league the teams table holds the kTableEnds most and least
// valuable teams and those with a section: a table of many thousands of
// rows takes the browser many seconds to lay out.
inline constexpr std::size_t kTableEnds = 250;
// The most findings the page lists one by one; league-check lists all.
inline constexpr std::size_t kMostFindingsListed = 2000;

// Which state of the league the week's changes start from, said once
// on the page.
enum class WeekBasis : std::uint8_t {
  kReports,    // no run is kept: the reports the next run replaces
  kBeforeRun,  // the last run's reports, against what the next run writes
  kAfterRun,   // the reports hold what the last run wrote: that run
               // against the reports it replaced
};

// A note of a report that the last run replaced and did not carry over.
struct DroppedNote {
  std::size_t team = 0;
  std::string player;
  std::string note;
};

inline constexpr std::size_t kListedDroppedNotes = 15;

struct LeagueOverview {
  std::string folder_name;     // the league folder's own name, no path
  std::string folder_shown;    // its whole path
  std::string made_at;         // when the page was made, as people read it
  std::string made_at_iso;     // the same for <time datetime>
  std::vector<TeamRow> teams;  // in team-list order
  std::vector<OverviewTeam> sections;  // with players, in list order
  bool every_section = true;
  std::size_t sections_wanted = 0;  // teams that need a section
  std::size_t table_rows = 0;       // teams with a row in the teams table
  LeagueTotals totals;
  Leaders top{kTopPlayers};
  Leaders risers{kListedChanges};
  Leaders fallers{kListedChanges};
  Leaders arrivals{kListedChanges};
  Leaders departures{kListedChanges};
  LeagueChanges changes;
  // The line of teams.dir that names each team, where known: for the
  // findings there that belong to a team.
  std::vector<std::size_t> team_lines;
  CheckResult check;

  WeekBasis basis = WeekBasis::kReports;
  // The run the week starts from, "2027-01-04 16:40"; empty after the
  // first kept run, whose replaced reports the tool may not have written.
  std::string basis_time;
  std::string last_run_time;  // the last kept run's
  std::size_t runs_kept = 0;
  bool settings_known = false;  // both settings files could be compared
  std::vector<SettingChange> settings_changed;
  std::size_t notes_not_carried = 0;
  std::vector<DroppedNote> dropped_notes;  // the first kListedDroppedNotes
  Season season;
};

// Builds the overview team by team, as the checker hands them on.
class OverviewCollector {
 public:
  OverviewCollector();
  // A valued team, in team-list order; its players are kept only while
  // the page may show its section.
  void add(OverviewTeam team);
  // The rest, once the checker is done: the teams it could not value,
  // each team's findings, and which teams get a section.
  LeagueOverview finish(CheckResult check);

 private:
  bool needs_section(const OverviewTeam& team) const;
  LeagueOverview overview_;
};

// The same for teams that are all at hand.
LeagueOverview collect_overview(std::vector<OverviewTeam> teams,
                                CheckResult check);

}  // namespace league

#endif  // LEAGUE_OVERVIEW_LEAGUE_OVERVIEW_H_
