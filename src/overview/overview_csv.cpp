#include "overview/overview_csv.h"

#include <cstdint>

#include "overview/page_text.h"

namespace league {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

void append_number(std::string& out, std::int64_t number) {
  out += ',';
  out += std::to_string(number);
}

}  // namespace

namespace {

// The characters that a spreadsheet may split a line at, whatever its
// locale's list separator: a text after one of them may start a cell.
constexpr std::string_view kSeparators = ",;\t\r\n";
constexpr std::string_view kFormulaStarts = "=+-@";

bool starts_formula(char c) {
  return kFormulaStarts.find(c) != std::string_view::npos;
}

// A `'` before every start of a cell that a spreadsheet would read as a
// formula: the text's start, and after each separator.
std::string guarded_against_formulas(const std::string& text) {
  std::string guarded;
  guarded.reserve(text.size() + 1);
  bool cell_start = true;
  for (char c : text) {
    if (cell_start && starts_formula(c)) guarded += '\'';
    guarded += c;
    cell_start = kSeparators.find(c) != std::string_view::npos;
  }
  return guarded;
}

}  // namespace

std::string csv_text(std::string_view bytes) {
  std::string text = guarded_against_formulas(to_utf8(bytes));
  const bool quoted =
      text.find_first_of(",;\"\t\r\n") != std::string::npos ||
      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quoted) return text;
  std::string cell = "\"";
  for (char c : text) {
    if (c == '"') cell += '"';
    cell += c;
  }
  cell += '"';
  return cell;
}

std::string players_csv_start() {
  std::string out(kByteOrderMark);
  out += "Team,Name,Age,Pos,St,Tk,Ps,Sh,Wage,Sta,Value,Information";
  out += kLineEnd;
  return out;
}

void append_players_csv(std::string& out, const OverviewTeam& team) {
  const std::string team_cell = csv_text(team.roster_file);
  for (const OverviewPlayer& player : team.players) {
    out += team_cell;
    out += ',';
    out += csv_text(player.name);
    append_number(out, player.age);
    out += ',';
    out += position_name(player.position);
    for (std::int32_t skill : {player.st, player.tk, player.ps, player.sh}) {
      append_number(out, skill);
    }
    append_number(out, player.wage);
    out += ',';
    out += status_name(player.status);
    append_number(out, player.value);
    out += ',';
    out += csv_text(player.note);
    out += kLineEnd;
  }
}

std::string compose_players_csv(const std::vector<OverviewTeam>& teams) {
  std::string out = players_csv_start();
  for (const OverviewTeam& team : teams) append_players_csv(out, team);
  return out;
}

}  // namespace league
