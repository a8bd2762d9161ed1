// The overview as one self-contained web page: no request leaves it, no
// file stands beside it, and it reads without its script, which only
// sorts the tables. Every text from the league's files is escaped.
#ifndef LEAGUE_OVERVIEW_OVERVIEW_PAGE_H_
#define LEAGUE_OVERVIEW_OVERVIEW_PAGE_H_

#include <string>
#include <string_view>

#include "overview/league_overview.h"

namespace league {

inline constexpr std::string_view kOverviewPageFile = "league-overview.html";

// How many of the league's most valuable players the page lists.
inline constexpr std::size_t kTopPlayers = 20;

// The whole page, UTF-8 with LF line ends. `version` goes in its footer.
std::string compose_overview_page(const LeagueOverview& overview,
                                  std::string_view version);

// The page's own script, and the Content-Security-Policy hash that lets
// it run: a script put into the page any other way does not.
std::string_view overview_script();
std::string_view overview_script_hash();

}  // namespace league

#endif  // LEAGUE_OVERVIEW_OVERVIEW_PAGE_H_
