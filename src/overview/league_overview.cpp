/*
 * Turns each team's valuation into plain rows of numbers and words, sets those rows against an
 * earlier report, and gathers the teams into one league overview. A team's rows come from
 * overview_players; compare_with then fills in their changes, and must run before the team reaches
 * the collector, whose figures and lists of leaders read those changes. OverviewCollector takes
 * one team at a time and lets go of players it will not show, so its choice of sections is
 * provisional. The final choice waits for finish, when the league's changes and the checker's
 * findings are complete.
 */
#include "overview/league_overview.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <unordered_map>
#include <utility>

#include "report/info_report.h"
#include "report/value_display.h"
#include "textfile/read_notice.h"

namespace league {

namespace {

// The view points into the caller's buffer, so it must be used before that buffer goes. A cell of
// blanks alone gives an empty view.
std::string_view without_blanks(const char* start, const char* end) {
  while (end > start && end[-1] == ' ') --end;
  return {start, static_cast<std::size_t>(end - start)};
}

// A cell that is no exact position name gives nullopt, and team_figures then counts no change of
// position for that player.
std::optional<Position> position_of(std::string_view cell) {
  for (const Position position :
       {Position::GK, Position::DF, Position::MF, Position::FW}) {
    if (cell == position_name(position)) return position;
  }
  return std::nullopt;
}

// Compares the written form and not the number: for 7 the token "7" matches, while "07" and "+7"
// do not.
bool same_number(std::string_view token, std::int32_t number) {
  char digits[kMaxNumberChars];
  const auto written = std::to_chars(digits, digits + sizeof digits, number);
  return token == std::string_view(
                      digits, static_cast<std::size_t>(written.ptr - digits));
}

PlayerLine line_of(std::size_t team, std::size_t order,
                   const OverviewPlayer& player) {
  PlayerLine line;
  line.team = team;
  line.order = order;
  line.name = player.name;
  line.position = player.position;
  line.age = player.age;
  line.wage = player.wage;
  line.value = player.value;
  line.old_wage = player.change.old_wage;
  line.old_value = player.change.old_value;
  return line;
}

// The larger key goes first, then the earlier team, then the lower order. The tie-breaks make the
// outcome independent of when Leaders trims: without them, players with equal keys could be kept
// or dropped by chance.
bool comes_first(std::int64_t key_a, const PlayerLine& a, std::int64_t key_b,
                 const PlayerLine& b) {
  if (key_a != key_b) return key_a > key_b;
  if (a.team != b.team) return a.team < b.team;
  return a.order < b.order;
}

// Nearly every player of a team, of at least five, changed at once.
bool changed_throughout_alone(const TeamFigures& figures) {
  constexpr std::size_t kFewest = 5;
  const GroupChange& players = figures.compared;
  // Rises and falls are added together because the direction does not matter here: of 20 compared
  // players, 11 up and 8 down make 19 changed.
  return nearly_all(players.value_up + players.value_down, players.compared,
                    kFewest) ||
         nearly_all(players.wage_up + players.wage_down, players.compared,
                    kFewest) ||
         nearly_all(figures.position_changed, players.compared, kFewest);
}

// Judges a team by itself, before the rest of the league is known. A change throughout therefore
// counts here even if the whole league moved; total_and_choose_sections applies the league's part
// of the test later and drops the sections that fail it.
bool flagged(const OverviewTeam& team, const TeamFigures& figures) {
  return team.found.errors + team.found.warnings + team.found.notes_at_risk >
             0 ||
         changed_throughout_alone(figures);
}

}  // namespace

// Players, valuations and notes are matched by roster index, so the team must have a valuation and
// a note for each player. The change of each row stays at its default until compare_with fills it
// in.
std::vector<OverviewPlayer> overview_players(const ValuedTeam& team) {
  const std::vector<std::string> notes =
      carried_notes(team.players, team.notes);
  std::vector<OverviewPlayer> players;
  players.reserve(team.players.size());
  for (std::size_t i = 0; i < team.players.size(); ++i) {
    const PlayerRecord& record = team.players[i];
    const PlayerValuation& valuation = team.valuations[i];
    OverviewPlayer player;
    player.name = record.name;
    player.age = record.age;
    player.position = valuation.ranking.position;
    player.st = record.st;
    player.tk = record.tk;
    player.ps = record.ps;
    player.sh = record.sh;
    player.wage = valuation.wage;
    player.status = player_status(record);
    player.value = valuation.value;
    player.note = notes[i];
    player.main_skill = valuation.ranking.main_skill;
    players.push_back(std::move(player));
  }
  return players;
}

// Lines are matched by place, not by name, so the same players in another order do not count as
// the same report. Two empty lists do.
bool holds_next_report(const std::vector<OverviewPlayer>& players,
                       const std::vector<InfoRecord>& previous) {
  if (players.size() != previous.size()) return false;
  for (std::size_t i = 0; i < players.size(); ++i) {
    const OverviewPlayer& player = players[i];
    const InfoRecord& line = previous[i];
    // The dollar sign is set beforehand and write_wage writes after it, so the cell compared
    // starts at the sign.
    char wage[1 + kMaxWageChars] = {'$'};
    char value[kMaxValueChars];
    if (line.name != player.name || !same_number(line.age, player.age) ||
        line.pos != position_name(player.position) ||
        !same_number(line.st, player.st) || !same_number(line.tk, player.tk) ||
        !same_number(line.ps, player.ps) || !same_number(line.sh, player.sh) ||
        line.wage != without_blanks(wage, write_wage(wage + 1, player.wage)) ||
        line.sta != status_name(player.status) ||
        line.value != without_blanks(value, write_value(value, player.value))) {
      return false;
    }
  }
  return true;
}

// Clears what an earlier comparison left in the team before it fills in anything, so it can be
// called again with another report.
void compare_with(OverviewTeam& team, const std::vector<InfoRecord>& previous,
                  Comparison comparison) {
  team.departed.clear();
  team.old_value_total = 0;
  team.old_wage_total = 0;
  if (previous.empty()) comparison = Comparison::kNone;
  team.compared_with = comparison;
  // A report that already holds what the next run writes is compared too:
  // against it nothing changed.
  const bool comparing = comparison != Comparison::kNone;
  if (!comparing) {
    for (OverviewPlayer& player : team.players) player.change = {};
    return;
  }
  // Each line's amounts, read once; a player is compared with the first
  // line of his name.
  struct Line {
    std::optional<std::int64_t> value;
    std::optional<std::int64_t> wage;
    bool first = false;       // the first line of its name
    bool has_player = false;  // a player of the team has its name
  };
  std::vector<Line> lines(previous.size());
  // The keys are views of the names and not copies, so `previous` must not change while this map
  // is in use.
  std::unordered_map<std::string_view, std::size_t> first_line;
  first_line.reserve(previous.size());
  for (std::size_t i = 0; i < previous.size(); ++i) {
    lines[i].first = first_line.emplace(previous[i].name, i).second;
    lines[i].value = shown_value(previous[i].value);
    lines[i].wage = shown_wage(previous[i].wage);
    // The totals take in repeated names and players who have left, since they stand for the whole
    // report. An amount that cannot be read adds 0.
    team.old_value_total += lines[i].value.value_or(0);
    team.old_wage_total += lines[i].wage.value_or(0);
  }
  for (OverviewPlayer& player : team.players) {
    player.change = {};
    const auto found = first_line.find(player.name);
    if (found == first_line.end()) {
      player.change.standing = Standing::kNew;
      continue;
    }
    Line& line = lines[found->second];
    // Set before the amounts are checked: a player whose old line cannot be read is neither new
    // nor departed, just not compared.
    line.has_player = true;
    if (!line.value || !line.wage) continue;  // a line that no report writes
    player.change.standing = Standing::kCompared;
    player.change.old_value = *line.value;
    player.change.old_wage = *line.wage;
    player.change.old_position = position_of(previous[found->second].pos);
  }
  // Going through the report, not the map, keeps the departed in report order. A name that stands
  // there twice departs once, with the amounts of its first line.
  for (std::size_t i = 0; i < previous.size(); ++i) {
    if (!lines[i].first || lines[i].has_player) continue;
    team.departed.push_back({std::string(previous[i].name),
                             lines[i].value.value_or(0),
                             lines[i].wage.value_or(0)});
  }
}

TeamFigures team_figures(const OverviewTeam& team) {
  TeamFigures figures;
  figures.players = team.players.size();
  for (const OverviewPlayer& player : team.players) {
    figures.squad_value += player.value;
    figures.wage_bill += player.wage;
    figures.age_sum += player.age;
    // The position's enum value is the index, so the values must stay below kPositions.
    ++figures.per_position[static_cast<std::size_t>(player.position)];
    if (player.status == PlayerStatus::kInjured) ++figures.injured;
    if (player.status == PlayerStatus::kSuspended) ++figures.suspended;
    if (player.note != kNoNote) ++figures.notes_carried;
    // The old report holds values only as shown, so the new value is put into the same form first.
    // The exact value could differ from the old one by the display's rounding alone and pass for a
    // change.
    const std::int64_t shown = value_as_shown(player.value);
    figures.shown_value += shown;
    const PlayerChange& change = player.change;
    if (change.standing == Standing::kNew) ++figures.new_players;
    if (change.standing != Standing::kCompared) continue;
    figures.compared.add(0, change.old_value, shown, change.old_wage,
                         player.wage);
    if (change.old_position && *change.old_position != player.position) {
      ++figures.position_changed;
    }
  }
  // These come from the whole old report, so the difference from shown_value includes arrivals and
  // departures, not just the players in both.
  figures.old_shown_value = team.old_value_total;
  figures.old_wage_bill = team.old_wage_total;
  figures.departed = team.departed.size();
  return figures;
}

void Leaders::offer(std::int64_t key, const PlayerLine& player) {
  ++offered_;
  // offered_ has already counted the player, so it tells how many there were even when few or none
  // are kept. Returning here also means trim never works with a count of 0, for which `end - 1`
  // would lie before the first entry.
  if (count_ == 0) return;
  entries_.push_back({key, player});
  // Trimming only now and then keeps an offer cheap. With a count of 15 the list grows to 46
  // entries and is cut back to 15, so the next trim is 31 offers away.
  if (entries_.size() >= 2 * count_ + 16) trim();
}

void Leaders::trim() {
  if (entries_.size() <= count_) return;
  const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(count_);
  // Puts the leaders in front of `end` in no particular order, which is enough to drop the others
  // and costs less than a full sort.
  std::nth_element(entries_.begin(), end - 1, entries_.end(),
                   [](const Entry& a, const Entry& b) {
                     return comes_first(a.key, a.player, b.key, b.player);
                   });
  entries_.erase(end, entries_.end());
}

std::vector<PlayerLine> Leaders::sorted() const {
  // Sorts a copy, so the leaders can be read between offers. Between trims there may be more than
  // count_ entries, hence the cut after sorting.
  std::vector<Entry> entries = entries_;
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return comes_first(a.key, a.player, b.key, b.player);
  });
  if (entries.size() > count_) entries.resize(count_);
  std::vector<PlayerLine> players;
  players.reserve(entries.size());
  for (Entry& entry : entries) players.push_back(std::move(entry.player));
  return players;
}

bool gives_wrong_values(const Finding& finding) {
  // The checker's errors at which the run does not stop: it completes,
  // and what it writes is certainly wrong.
  return finding.severity == Severity::kError && !finding.stops_run;
}

bool changed_throughout(const TeamFigures& team, const GroupChange& league) {
  return changed_throughout_alone(team) && !moved_as_one(league, 5);
}

OverviewCollector::OverviewCollector() = default;

bool OverviewCollector::needs_section(const OverviewTeam& team) const {
  if (overview_.every_section) return true;
  return flagged(team, team_figures(team)) &&
         overview_.sections.size() < kMostSections;
}

void OverviewCollector::add(OverviewTeam team) {
  const std::size_t index = team.index;
  // Indexes may skip teams that could not be valued. Their rows are created here with valued
  // false, and list_teams names them later.
  if (overview_.teams.size() <= index) overview_.teams.resize(index + 1);
  TeamRow& row = overview_.teams[index];
  row.roster_file = team.roster_file;
  row.valued = team.valued;
  row.compared_with = team.compared_with;
  row.figures = team_figures(team);
  for (std::size_t i = 0; i < team.players.size(); ++i) {
    const OverviewPlayer& player = team.players[i];
    const PlayerLine line = line_of(index, i, player);
    // This list ranks by exact value, while risers and fallers below rank by the difference of
    // shown values.
    overview_.top.offer(player.value, line);
    if (player.change.standing == Standing::kNew) {
      overview_.arrivals.offer(player.value, line);
    }
    if (player.change.standing != Standing::kCompared) continue;
    const std::int64_t now = value_as_shown(player.value);
    const std::int64_t before = player.change.old_value;
    PlayerLine changed = line;
    changed.value = now;
    // Both keys are positive, so the largest move leads either list: 100 to 130 is a rise of 30,
    // 100 to 80 a fall of 20. An unchanged value enters neither list but still counts in
    // `changes`.
    if (now > before) overview_.risers.offer(now - before, changed);
    if (now < before) overview_.fallers.offer(before - now, changed);
    overview_.changes.add(index, player.age, player.main_skill, before, now,
                          player.change.old_wage, player.wage);
  }
  for (std::size_t i = 0; i < team.departed.size(); ++i) {
    PlayerLine line;
    line.team = index;
    line.order = i;
    line.name = team.departed[i].name;
    line.old_value = team.departed[i].value;
    line.old_wage = team.departed[i].wage;
    overview_.departures.offer(line.old_value, line);
  }
  // Indexes start at 0, so this one proves that the league has more than kEverySection teams. The
  // switch happens once, and before needs_section judges the current team, which then falls under
  // the stricter rule.
  if (overview_.every_section && index >= kEverySection) {
    // A large league: only the teams that need attention keep theirs.
    overview_.every_section = false;
    std::erase_if(overview_.sections, [](const OverviewTeam& kept) {
      return !flagged(kept, team_figures(kept));
    });
    if (overview_.sections.size() > kMostSections) {
      overview_.sections.resize(kMostSections);
    }
  }
  // The team is moved from here, so whatever reads it must come earlier.
  if (needs_section(team)) overview_.sections.push_back(std::move(team));
}

namespace {

// A row per team of the list, with its findings and the findings that
// give wrong values in its files counted.
void list_teams(LeagueOverview& overview, const CheckResult& check) {
  const TeamList& list = check.team_list;
  // Adds rows for teams at the end of the list that never reached the collector.
  overview.teams.resize(list.size());
  // The files of each team, for its findings.
  std::unordered_map<std::string, std::vector<std::size_t>> teams_of_file;
  for (std::size_t i = 0; i < list.size(); ++i) {
    TeamRow& row = overview.teams[i];
    row.roster_file = std::string(list.roster_file(i));
    if (i < check.per_team.size()) row.found = check.per_team[i];
    // Several teams may name the same file; a finding in it then counts for each of them.
    teams_of_file[row.roster_file].push_back(i);
    teams_of_file[list.info_file(i)].push_back(i);
  }
  for (const Finding& finding : check.findings) {
    if (!gives_wrong_values(finding)) continue;
    // A finding with folded 0 counts as one, and one with folded 12 as twelve.
    const std::size_t count = std::max<std::size_t>(finding.folded, 1);
    const auto teams = teams_of_file.find(finding.file);
    if (teams != teams_of_file.end()) {
      for (std::size_t team : teams->second) {
        overview.teams[team].wrong_values += count;
      }
    }
  }
}

void add_to_totals(LeagueTotals& totals, const TeamRow& row) {
  const TeamFigures& figures = row.figures;
  ++totals.valued_teams;
  totals.players += figures.players;
  totals.injured += figures.injured;
  totals.suspended += figures.suspended;
  totals.squad_value += figures.squad_value;
  totals.wage_bill += figures.wage_bill;
  // Old and new sums cover the same teams, those with a report to compare. Otherwise a new team's
  // whole value would look like growth of the league.
  if (row.compared_with != Comparison::kNone) {
    ++totals.compared_teams;
    totals.shown_value += figures.shown_value;
    totals.old_shown_value += figures.old_shown_value;
    totals.compared_wage_bill += figures.wage_bill;
    totals.old_wage_bill += figures.old_wage_bill;
  }
}

// The league's totals, and which teams get a section: every team of a
// small league, else those that need attention, at most kMostSections.
void total_and_choose_sections(LeagueOverview& overview) {
  // Decided anew from the full team list, because the collector saw only the teams handed to it
  // and may still hold every section of a large league.
  overview.every_section = overview.teams.size() <= kEverySection;
  LeagueTotals& totals = overview.totals;
  totals = {};
  totals.teams = overview.teams.size();
  overview.sections_wanted = 0;
  std::size_t sections = 0;
  for (TeamRow& row : overview.teams) {
    if (row.valued) {
      add_to_totals(totals, row);
      row.changed_throughout =
          changed_throughout(row.figures, overview.changes.all);
    }
    const bool wanted = overview.every_section || row.found.errors > 0 ||
                        row.found.warnings > 0 || row.found.notes_at_risk > 0 ||
                        row.wrong_values > 0 || row.changed_throughout;
    if (!wanted) continue;
    ++overview.sections_wanted;
    // Places go in list order. If 620 teams of a large league want a section, the first 500 get
    // one, while sections_wanted still says 620.
    row.has_section = overview.every_section || sections < kMostSections;
    if (row.has_section) ++sections;
  }
  std::erase_if(overview.sections, [&overview](const OverviewTeam& team) {
    return !overview.teams[team.index].has_section;
  });
}

// The rows of the teams table: every team, or in a large league the
// ends of the ranking and the teams with a section.
void choose_table_rows(LeagueOverview& overview) {
  std::vector<std::size_t> ranked;
  for (std::size_t i = 0; i < overview.teams.size(); ++i) {
    if (overview.teams[i].valued) ranked.push_back(i);
  }
  // Stable, so teams of equal value stay in list order and the rows chosen do not vary between
  // runs.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [&overview](std::size_t a, std::size_t b) {
                     return overview.teams[a].figures.squad_value >
                            overview.teams[b].figures.squad_value;
                   });
  for (std::size_t place = 0; place < ranked.size(); ++place) {
    // Of 600 valued teams, places 0 to 249 and 350 to 599 get a row. The sum on the left avoids
    // subtracting from an unsigned size, which would wrap around with fewer than kTableEnds teams.
    if (place < kTableEnds || place + kTableEnds >= ranked.size()) {
      overview.teams[ranked[place]].in_table = true;
    }
  }
  overview.table_rows = 0;
  for (TeamRow& row : overview.teams) {
    row.in_table = overview.every_section || row.in_table || row.has_section;
    if (row.in_table) ++overview.table_rows;
  }
}

}  // namespace

// Call it once, after the last add, since it moves the collected overview out. The steps build on
// each other: the sections need the findings that list_teams counts, and the table rows need
// has_section. The check result is moved in last because list_teams still reads it.
LeagueOverview OverviewCollector::finish(CheckResult check) {
  LeagueOverview overview = std::move(overview_);
  list_teams(overview, check);
  total_and_choose_sections(overview);
  choose_table_rows(overview);
  overview.check = std::move(check);
  return overview;
}

LeagueOverview collect_overview(std::vector<OverviewTeam> teams,
                                CheckResult check) {
  OverviewCollector collector;
  for (OverviewTeam& team : teams) {
    // Teams without a valuation are skipped here and still get their rows from the checker's team
    // list in finish.
    if (team.valued) collector.add(std::move(team));
  }
  return collector.finish(std::move(check));
}

}  // namespace league
