// The league's players as a spreadsheet opens them: one line per player
// of every valued team, the report's columns with wage and value as whole
// numbers. UTF-8 with a byte-order mark (Excel then reads the names
// right), CR LF line ends, commas between cells.
#ifndef LEAGUE_OVERVIEW_OVERVIEW_CSV_H_
#define LEAGUE_OVERVIEW_OVERVIEW_CSV_H_

#include <string>
#include <string_view>
#include <vector>

#include "overview/league_overview.h"

namespace league {

// A text cell: in double quotes when it holds a comma, a quote, a line
// end or a blank at either end, with its quotes doubled. A text that
// begins like a formula (= + - @) gets a ' in front, so that a name in a
// league file is never run as one.
std::string csv_text(std::string_view bytes);

std::string compose_players_csv(const std::vector<OverviewTeam>& teams);

// The same in pieces, for a CSV written as the teams come: its start (the
// byte-order mark and the header line), then each team's lines.
std::string players_csv_start();
void append_players_csv(std::string& out, const OverviewTeam& team);

}  // namespace league

#endif  // LEAGUE_OVERVIEW_OVERVIEW_CSV_H_
