// The summary that each run keeps beside the reports it replaced: the
// figures of every report it wrote, a line a team and a line a player, so
// that the season can be read back without reading every kept report
// again. It is CR LF text:
//
//   League Valuation: the figures of the reports this run wrote.
//   ...a line or two for people...
//   #summary 1
//   #run 1798900800 2027-01-04 16:40
//   team <squad value> <wage bill> <players> <report name>
//   player <value> <wage> <player name>
//   ...
//
// Amounts are the exact integers of the valuation, in decimal; a team's
// squad value and wage bill are the 64-bit sums of its players'. Names
// are single words of any bytes but white space, written as they are.
// Everything here is a pure function of bytes: the files are read and
// written elsewhere.
#ifndef LEAGUE_HISTORY_SUMMARY_H_
#define LEAGUE_HISTORY_SUMMARY_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace league {

// A player as the run valued him.
struct PlayerFigure {
  std::string_view name;
  std::int32_t value = 0;
  std::int32_t wage = 0;
};

// The summary's start: the lines for people, its mark, and the run's time
// as seconds since 1970 and as people read it ("2027-01-04 16:40").
std::string summary_header(std::int64_t seconds, std::string_view shown_time);

// Appends a team's line and its players' lines, in the order given.
void append_team_summary(std::string& out, std::string_view report_name,
                         const std::vector<PlayerFigure>& players);

struct SummaryPlayer {
  std::string name;
  std::int32_t value = 0;
  std::int32_t wage = 0;
};

// A team as a summary holds it.
struct SummaryTeam {
  std::string report_name;
  std::int64_t squad_value = 0;
  std::int64_t wage_bill = 0;
  std::size_t players = 0;  // as its line says
  // Its player lines in order, when they were asked for; else empty.
  std::vector<SummaryPlayer> player_lines;
};

// What a summary says of itself, once it is read.
struct SummaryHead {
  bool is_summary = false;  // it carries the mark of this version
  bool has_run = false;     // and a #run line
  std::int64_t seconds = 0;
  std::string shown_time;
  std::size_t teams = 0;          // handed on
  std::size_t damaged_lines = 0;  // skipped: no line of this form
};

// Reads a summary as its bytes come, in pieces of any size, and hands on
// each team as soon as its lines are complete; what it keeps is the one
// team being read, so that its memory stays flat however long the file.
// The players of a team are read only when `wants_players` says so for
// its report (never without it): reading the team lines alone is fast.
// A damaged line is skipped (a damaged team line with its players); a
// last line without its line end is taken as cut off, and skipped too.
class SummaryReader {
 public:
  using OnTeam = std::function<void(const SummaryTeam&)>;
  using WantsPlayers = std::function<bool(std::string_view report_name)>;

  explicit SummaryReader(OnTeam on_team, WantsPlayers wants_players = {});

  void feed(std::string_view bytes);
  // The end of the file: hands on the last team.
  SummaryHead finish();

 private:
  void read_line(std::string_view line);
  void read_mark(std::string_view line);
  void read_team(std::string_view line);
  void read_player(std::string_view line);
  void hand_on();

  OnTeam on_team_;
  WantsPlayers wants_players_;
  std::string partial_;  // a line that the last piece cut
  SummaryHead head_;
  SummaryTeam team_;
  bool in_team_ = false;        // team_ is a team to hand on
  bool keeping_ = false;        // its players are wanted
  bool skipping_ = false;       // the player lines of a damaged team line
  bool other_version_ = false;  // a summary this reader does not know
};

// The whole summary at once.
SummaryHead read_summary(std::string_view bytes,
                         const SummaryReader::OnTeam& on_team,
                         const SummaryReader::WantsPlayers& wants_players = {});

}  // namespace league

#endif  // LEAGUE_HISTORY_SUMMARY_H_
