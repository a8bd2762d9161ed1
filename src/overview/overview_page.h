// The overview as one self-contained web page: no request leaves it, no
// file stands beside it, and it reads without its script, which only
// sorts and filters the tables. Every text from the league's files is
// escaped. The page is written as it is made, piece by piece.
#ifndef LEAGUE_OVERVIEW_OVERVIEW_PAGE_H_
#define LEAGUE_OVERVIEW_OVERVIEW_PAGE_H_

#include <functional>
#include <string>
#include <string_view>

#include "overview/league_overview.h"

namespace league {

inline constexpr std::string_view kOverviewPageFile = "league-overview.html";

// Takes the page's next piece; false when it cannot.
using PageSink = std::function<bool(std::string_view)>;

// Writes the page, UTF-8 with LF line ends, to `sink` in pieces of about
// 64 KiB: false when the sink failed. `version` goes in its footer.
bool write_overview_page(const LeagueOverview& overview,
                         std::string_view version, const PageSink& sink);

// The whole page as one string.
std::string compose_overview_page(const LeagueOverview& overview,
                                  std::string_view version);

// The page's own script, and the Content-Security-Policy hash that lets
// it run: a script put into the page any other way does not.
std::string_view overview_script();
std::string_view overview_script_hash();

}  // namespace league

#endif  // LEAGUE_OVERVIEW_OVERVIEW_PAGE_H_
