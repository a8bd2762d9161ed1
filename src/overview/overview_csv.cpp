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

std::string csv_text(std::string_view bytes) {
  std::string text = to_utf8(bytes);
  if (!text.empty() &&
      std::string_view("=+-@").find(text.front()) != std::string_view::npos) {
    text.insert(0, 1, '\'');
  }
  const bool quoted =
      text.find_first_of(",\"\r\n") != std::string::npos ||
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
