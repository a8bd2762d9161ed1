#include "overview/overview_page.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "overview/charts.h"
#include "overview/page_text.h"
#include "report/value_display.h"

namespace league {

namespace {

constexpr std::string_view kStyle = R"(
:root{--ink:#1b2430;--muted:#5b6673;--line:#d5dbe1;--band:#f3f5f7;--bar:#2f6f9f;--error:#a31d1d;--warning:#8a5a00}
*{box-sizing:border-box}
body{margin:0 auto;max-width:1400px;padding:1rem;font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:var(--ink)}
h1{font-size:1.6rem;margin:.2rem 0}
h2{font-size:1.25rem;margin:2rem 0 .6rem;border-bottom:2px solid var(--line);padding-bottom:.2rem}
a{color:var(--bar)}
.muted{color:var(--muted)}
.stop{border:2px solid var(--error);border-radius:6px;padding:.6rem 1rem;margin:1rem 0;background:#fdf1f1}
.stop h2{margin:.2rem 0;border:0;color:var(--error)}
.message{font-family:ui-monospace,Consolas,monospace;font-weight:600}
.totals{display:grid;grid-template-columns:repeat(auto-fit,minmax(10rem,1fr));gap:.6rem;margin:1rem 0;padding:0}
.totals div{background:var(--band);border-radius:6px;padding:.5rem .8rem}
.totals dt{color:var(--muted);font-size:.85rem}
.totals dd{margin:0;font-size:1.35rem;font-weight:600;font-variant-numeric:tabular-nums}
.scroll{overflow-x:auto}
table{border-collapse:collapse;font-variant-numeric:tabular-nums;margin:.3rem 0}
th,td{padding:.2rem .5rem;border-bottom:1px solid var(--line);text-align:right;white-space:nowrap}
th:first-child,td:first-child,td.text,th.text{text-align:left}
thead th{position:sticky;top:0;background:#fff;vertical-align:bottom;white-space:normal}
tbody tr:nth-child(even){background:var(--band)}
th button{font:inherit;font-weight:600;border:0;background:none;padding:0;cursor:pointer;color:inherit;text-align:inherit}
th[aria-sort=ascending] button::after{content:" \25B2"}
th[aria-sort=descending] button::after{content:" \25BC"}
.findings{padding-left:1.2rem;font-family:ui-monospace,Consolas,monospace;font-size:.85rem}
.findings .error{color:var(--error)}
.findings .warning{color:var(--warning)}
figure{margin:0;overflow-x:auto}
svg{width:100%;min-width:36rem;height:auto;max-width:900px;display:block}
svg text{font-size:11px;fill:var(--ink)}
svg .tick{fill:var(--muted)}
svg .axis{font-size:13px;font-weight:600}
svg .grid{stroke:var(--line);stroke-width:1}
svg .bar{fill:var(--bar)}
svg .point{fill:var(--bar);fill-opacity:.75}
svg a:hover .bar,svg a:hover .point{fill:#d2691e}
.team h2{margin-top:2.4rem}
.team{content-visibility:auto;contain-intrinsic-size:auto 1500px}
footer{margin-top:3rem;color:var(--muted);font-size:.85rem}
@media (max-width:600px){body{padding:.5rem;font-size:14px}th,td{padding:.15rem .3rem}}
@media print{body{max-width:none;font-size:10pt}.team{content-visibility:visible}thead th{position:static}.scroll{overflow:visible}tr{break-inside:avoid}h2{break-after:avoid}a{color:inherit;text-decoration:none}}
)";

// Makes each table of class "sortable" sort by the column whose heading
// is clicked, by the cells' data-v where they have it, and back the other
// way on a second click. Without it the tables stand in their own order.
constexpr std::string_view kScript = R"(
document.querySelectorAll("table.sortable").forEach(function (table) {
  var heads = table.tHead.rows[0].cells;
  Array.prototype.forEach.call(heads, function (head, column) {
    var button = document.createElement("button");
    button.type = "button";
    button.textContent = head.textContent;
    head.textContent = "";
    head.appendChild(button);
    button.addEventListener("click", function () {
      var up = head.getAttribute("aria-sort") !== "ascending";
      Array.prototype.forEach.call(heads, function (other) {
        other.removeAttribute("aria-sort");
      });
      head.setAttribute("aria-sort", up ? "ascending" : "descending");
      var numbers = head.dataset.type === "number";
      var key = function (row) {
        var cell = row.cells[column];
        var text = cell.dataset.v !== undefined ? cell.dataset.v : cell.textContent;
        return numbers ? parseFloat(text) : text;
      };
      var body = table.tBodies[0];
      var rows = Array.prototype.slice.call(body.rows);
      rows.sort(function (a, b) {
        var x = key(a), y = key(b);
        var order = numbers ? x - y : x.localeCompare(y);
        return up ? order : -order;
      });
      rows.forEach(function (row) { body.appendChild(row); });
    });
  });
});
)";

// The base64 of the SHA-256 of kScript; a test recomputes it.
constexpr std::string_view kScriptHash =
    "sha256-qAU31NCDRrUKpweULT3ATRq6kDSlvYE3k2OBGSKcOh8=";

std::string team_anchor(std::size_t team) {
  return "team-" + std::to_string(team + 1);
}

// Appends the page piece by piece; every text from a league file goes
// through text(), every number through number().
class Page {
 public:
  std::string& out() { return out_; }

  void raw(std::string_view markup) { out_ += markup; }
  void text(std::string_view bytes) { append_html_text(out_, bytes); }

  // A heading cell; `numeric` columns sort by number.
  void head(std::string_view title, bool numeric = true) {
    out_ += numeric ? "<th data-type=\"number\">" : "<th class=\"text\">";
    out_ += title;
    out_ += "</th>";
  }
  // A cell that shows `shown` (already markup) and sorts by `sort_key`.
  void cell(std::string_view shown, std::int64_t sort_key) {
    out_ += "<td data-v=\"";
    append_number(sort_key);
    out_ += "\">";
    out_ += shown;
    out_ += "</td>";
  }
  void number(std::int64_t value) {
    out_ += "<td data-v=\"";
    append_number(value);
    out_ += "\">";
    append_number(value);
    out_ += "</td>";
  }
  void count(std::size_t value) { number(static_cast<std::int64_t>(value)); }
  void text_cell(std::string_view bytes) {
    out_ += "<td class=\"text\">";
    text(bytes);
    out_ += "</td>";
  }
  // A figure that a team without a valuation does not have.
  void missing() { out_ += "<td data-v=\"-1\">&ndash;</td>"; }

 private:
  void append_number(std::int64_t value) {
    char digits[kMaxNumberChars * 2];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    out_.append(digits, written.ptr);
  }

  std::string out_;
};

void write_head(Page& page, const LeagueOverview& overview) {
  page.raw(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
      "'none'; style-src 'unsafe-inline'; script-src '");
  page.raw(kScriptHash);
  page.raw("'; img-src data:\">\n<title>League overview: ");
  page.text(overview.folder_name);
  page.raw("</title>\n<style>");
  page.raw(kStyle);
  page.raw("</style>\n</head>\n<body>\n<header>\n<h1>League overview: ");
  page.text(overview.folder_name);
  page.raw(
      "</h1>\n<p class=\"muted\">What the next run of league-valuation "
      "writes, and what league-check finds: ");
  page.text(summary_line(overview.check));
  page.raw(".</p>\n</header>\n");
}

void write_stop(Page& page, const LeagueOverview& overview) {
  if (overview.check.run_stop.empty()) return;
  page.raw(
      "<section class=\"stop\" id=\"stop\">\n<h2>The run stops</h2>\n"
      "<p class=\"message\">");
  page.text(overview.check.run_stop);
  page.raw(
      "</p>\n<p>The next run ends with this message, and writes no "
      "report from the team it names on. Teams that cannot be valued "
      "are shown without figures; the findings below say how to put "
      "each problem right.</p>\n</section>\n");
}

void write_totals(Page& page, const LeagueOverview& overview) {
  const LeagueTotals totals = league_totals(overview.teams);
  const auto total = [&page](std::string_view title, const std::string& shown) {
    page.raw("<div><dt>");
    page.raw(title);
    page.raw("</dt><dd>");
    page.raw(shown);
    page.raw("</dd></div>\n");
  };
  page.raw("<section id=\"totals\">\n<dl class=\"totals\">\n");
  std::string teams = std::to_string(totals.teams);
  if (totals.valued_teams != totals.teams) {
    teams += " <span class=\"muted\">(" + std::to_string(totals.valued_teams) +
             " valued)</span>";
  }
  total("Teams", teams);
  total("Players", group_thousands(static_cast<std::int64_t>(totals.players)));
  total("Squad value", group_thousands(totals.squad_value));
  total("Wage bill", "$" + group_thousands(totals.wage_bill));
  total(
      "Notes at risk",
      group_thousands(static_cast<std::int64_t>(overview.check.notes_at_risk)));
  page.raw("</dl>\n</section>\n");
}

void write_findings(Page& page, const LeagueOverview& overview) {
  page.raw("<section id=\"findings\">\n<h2>What league-check finds</h2>\n");
  if (overview.check.findings.empty()) {
    page.raw("<p>Nothing: every file is as the run expects.</p>\n");
  } else {
    page.raw("<ol class=\"findings\">\n");
    for (const Finding& finding : overview.check.findings) {
      page.raw(finding.severity == Severity::kError ? "<li class=\"error\">"
                                                    : "<li class=\"warning\">");
      page.text(format_finding(finding, ""));
      page.raw("</li>\n");
    }
    page.raw("</ol>\n");
  }
  page.raw("</section>\n");
}

// The teams table's columns of figures, which a team that is not valued
// does not have; the checker's counts follow them.
constexpr std::array<std::string_view, 12> kFigureTitles = {
    "Players",     "Squad value", "Wage bill", "Value / wage",
    "Average age", "GK",          "DF",        "MF",
    "FW",          "Injured",     "Suspended", "Notes carried"};

void write_team_row(Page& page, const OverviewTeam& team,
                    const TeamFigures& figures, std::size_t index) {
  page.raw("<tr><td data-v=\"");
  page.text(team.roster_file);
  page.raw("\"><a href=\"#");
  page.raw(team_anchor(index));
  page.raw("\">");
  page.text(team.roster_file);
  page.raw("</a></td>");
  if (team.valued) {
    page.count(figures.players);
    page.cell(group_thousands(figures.squad_value), figures.squad_value);
    page.cell("$" + group_thousands(figures.wage_bill), figures.wage_bill);
    // Sorted by hundredths, shown in tenths.
    const std::string per_wage =
        format_tenths(figures.squad_value, figures.wage_bill);
    if (per_wage.empty()) {
      page.missing();
    } else {
      page.raw("<td data-v=\"" +
               format_tenths(figures.squad_value * 10, figures.wage_bill) +
               "\">" + per_wage + "</td>");
    }
    const auto players = static_cast<std::int64_t>(figures.players);
    if (players == 0) {
      page.missing();
    } else {
      page.raw("<td data-v=\"" + format_tenths(figures.age_sum * 10, players) +
               "\">" + format_tenths(figures.age_sum, players) + "</td>");
    }
    for (std::size_t count : figures.per_position) page.count(count);
    page.count(figures.injured);
    page.count(figures.suspended);
    page.count(figures.notes_carried);
  } else {
    for (std::size_t i = 0; i < kFigureTitles.size(); ++i) page.missing();
  }
  page.count(team.found.notes_at_risk);
  page.count(team.found.errors);
  page.count(team.found.warnings);
  page.raw("</tr>\n");
}

void write_teams_table(Page& page, const LeagueOverview& overview,
                       const std::vector<TeamFigures>& figures) {
  page.raw(
      "<section id=\"teams\">\n<h2>Teams</h2>\n<p class=\"muted\">Click "
      "a heading to sort by it; a team's name leads to its "
      "players.</p>\n<div class=\"scroll\"><table class=\"sortable\" "
      "id=\"teams-table\">\n<thead><tr>");
  page.head("Team", false);
  for (std::string_view title : kFigureTitles) page.head(title);
  for (std::string_view title : {"Notes at risk", "Errors", "Warnings"}) {
    page.head(title);
  }
  page.raw("</tr></thead>\n<tbody>\n");
  for (std::size_t i = 0; i < overview.teams.size(); ++i) {
    write_team_row(page, overview.teams[i], figures[i], i);
  }
  page.raw("</tbody>\n</table></div>\n</section>\n");
}

void write_charts(Page& page, const LeagueOverview& overview,
                  const std::vector<TeamFigures>& figures) {
  std::vector<ChartTeam> teams;
  for (std::size_t i = 0; i < overview.teams.size(); ++i) {
    const OverviewTeam& team = overview.teams[i];
    if (!team.valued) continue;
    teams.push_back({team.roster_file, team_anchor(i), figures[i].squad_value,
                     figures[i].wage_bill});
  }
  if (teams.empty()) return;
  page.raw(
      "<section id=\"charts\">\n<h2>Squad value per team</h2>\n"
      "<figure>\n");
  page.raw(squad_value_bars(teams));
  page.raw(
      "\n</figure>\n<h2>Wage bill against squad value</h2>\n"
      "<p class=\"muted\">Each point is a team: further right pays "
      "more, higher up is worth more.</p>\n<figure>\n");
  page.raw(wage_value_scatter(teams));
  page.raw("\n</figure>\n</section>\n");
}

// A report cell, written where it stands, without its filling blanks.
std::string_view without_blanks(const char* start, const char* end) {
  while (end > start && end[-1] == ' ') --end;
  return {start, static_cast<std::size_t>(end - start)};
}

void wage_cell(Page& page, const OverviewPlayer& player) {
  char cell[1 + kMaxWageChars] = {'$'};
  page.cell(without_blanks(cell, write_wage(cell + 1, player.wage)),
            player.wage);
}

void value_cell(Page& page, const OverviewPlayer& player) {
  char cell[kMaxValueChars];
  page.cell(without_blanks(cell, write_value(cell, player.value)),
            player.value);
}

void write_top_players(Page& page, const LeagueOverview& overview) {
  const std::vector<RankedPlayer> top =
      most_valuable_players(overview.teams, kTopPlayers);
  if (top.empty()) return;
  page.raw(
      "<section id=\"top-players\">\n<h2>The league's most valuable "
      "players</h2>\n<div class=\"scroll\"><table class=\"sortable\" "
      "id=\"top-table\">\n<thead><tr>");
  page.head("Rank");
  page.head("Name", false);
  page.head("Team", false);
  page.head("Pos", false);
  page.head("Age");
  page.head("Wage");
  page.head("Value");
  page.raw("</tr></thead>\n<tbody>\n");
  for (std::size_t rank = 0; rank < top.size(); ++rank) {
    const OverviewTeam& team = overview.teams[top[rank].team];
    const OverviewPlayer& player = team.players[top[rank].player];
    page.raw("<tr>");
    page.count(rank + 1);
    page.text_cell(player.name);
    page.raw("<td class=\"text\"><a href=\"#");
    page.raw(team_anchor(top[rank].team));
    page.raw("\">");
    page.text(team.roster_file);
    page.raw("</a></td>");
    page.text_cell(position_name(player.position));
    page.number(player.age);
    wage_cell(page, player);
    value_cell(page, player);
    page.raw("</tr>\n");
  }
  page.raw("</tbody>\n</table></div>\n</section>\n");
}

void write_team_section(Page& page, const OverviewTeam& team,
                        const TeamFigures& figures, std::size_t index) {
  page.raw("<section class=\"team\" id=\"");
  page.raw(team_anchor(index));
  page.raw("\">\n<h2>");
  page.text(team.roster_file);
  page.raw("</h2>\n<p class=\"muted\">");
  if (!team.valued) {
    page.raw("Not valued: the findings for ");
    page.text(team.roster_file);
    page.raw(" say why.</p>\n</section>\n");
    return;
  }
  page.raw("Its next report ");
  page.text(team.info_file);
  page.raw(": ");
  page.raw(std::to_string(figures.players));
  page.raw(figures.players == 1 ? " player" : " players");
  page.raw(", squad value " + group_thousands(figures.squad_value) +
           ", wage bill $" + group_thousands(figures.wage_bill) + ".</p>\n");
  page.raw("<div class=\"scroll\"><table class=\"sortable\">\n<thead><tr>");
  page.head("Name", false);
  page.head("Age");
  page.head("Pos", false);
  for (std::string_view skill : {"St", "Tk", "Ps", "Sh"}) page.head(skill);
  page.head("Wage");
  page.head("Sta", false);
  page.head("Value");
  page.head("Information", false);
  page.raw("</tr></thead>\n<tbody>\n");
  for (const OverviewPlayer& player : team.players) {
    page.raw("<tr>");
    page.text_cell(player.name);
    page.number(player.age);
    page.text_cell(position_name(player.position));
    for (std::int32_t skill : {player.st, player.tk, player.ps, player.sh}) {
      page.number(skill);
    }
    wage_cell(page, player);
    page.text_cell(status_name(player.status));
    value_cell(page, player);
    page.text_cell(player.note);
    page.raw("</tr>\n");
  }
  page.raw("</tbody>\n</table></div>\n</section>\n");
}

}  // namespace

std::string_view overview_script() { return kScript; }
std::string_view overview_script_hash() { return kScriptHash; }

std::string compose_overview_page(const LeagueOverview& overview,
                                  std::string_view version) {
  Page page;
  write_head(page, overview);
  write_stop(page, overview);
  write_totals(page, overview);
  // Errors first: they stop the run.
  const bool errors = overview.check.count(Severity::kError) > 0;
  if (errors) write_findings(page, overview);
  std::vector<TeamFigures> figures;
  figures.reserve(overview.teams.size());
  for (const OverviewTeam& team : overview.teams) {
    figures.push_back(team_figures(team));
  }
  write_teams_table(page, overview, figures);
  write_charts(page, overview, figures);
  write_top_players(page, overview);
  if (!errors) write_findings(page, overview);
  for (std::size_t i = 0; i < overview.teams.size(); ++i) {
    write_team_section(page, overview.teams[i], figures[i], i);
  }
  page.raw("<footer>Written by league-overview ");
  page.text(version);
  page.raw(
      " from the league's files. Wages and values are those the next "
      "run writes into the reports.</footer>\n<script>");
  page.raw(kScript);
  page.raw("</script>\n</body>\n</html>\n");
  return std::move(page.out());
}

}  // namespace league
