/*
 * Turns a LeagueOverview into one HTML page that needs no other file, its style sheet and script
 * inside it, and hands it to a sink in pieces. The Page class buffers the markup and escapes the
 * league's texts; the functions below it each write one part, in the order write_overview_page
 * calls them. The sweeping changes, the ranks and the findings per team are worked out once and
 * passed to the writers that need them. The parts link to each other through ids that team_anchor
 * and row_anchor make, and the script depends on the classes, data attributes and column order
 * that the writers give.
 */
#include "overview/overview_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "messages/messages.h"
#include "overview/charts.h"
#include "overview/page_text.h"
#include "report/value_display.h"

namespace league {

namespace {

// Colours are variables on :root, so the dark scheme and the print rules mostly just set those
// variables anew. Each chart is in the page at two widths, and the rules for svg.wide and
// svg.narrow show one of them, the narrow one up to 600px. Sections of class team are laid out
// when they come near the screen (content-visibility), which keeps a long page quick; print sets
// them visible again. A class renamed here must be renamed in the markup and, where it reads one,
// in the script.
constexpr std::string_view kStyle = R"(
:root{color-scheme:light dark;--ink:#1b2430;--muted:#55606c;--line:#d5dbe1;--band:#f3f5f7;--paper:#fff;--bar:#2f6f9f;--accent:#1d5c8c;--error:#a31d1d;--warning:#7a4f00;--note:#fff6df;--up:#1d6b2f;--down:#a31d1d}
@media (prefers-color-scheme:dark){:root{--ink:#e6e9ee;--muted:#a9b3bf;--line:#3a4450;--band:#1d232b;--paper:#12161b;--bar:#6fa8dc;--accent:#8cc0ef;--error:#ff9a90;--warning:#f0c060;--note:#2e2714;--up:#7bd88f;--down:#ff9a90}}
@page{size:landscape;margin:10mm}
*{box-sizing:border-box}
html{background:var(--paper);color:var(--ink)}
body{margin:0 auto;max-width:1400px;padding:.6rem 1rem;font:15px/1.4 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif}
.skip{position:absolute;left:.5rem;top:-4rem;background:var(--paper);color:var(--accent);padding:.4rem .8rem;border:2px solid var(--accent);z-index:9}
.skip:focus{top:.5rem}
h1{font-size:1.45rem;margin:0}
h2{font-size:1.2rem;margin:1.6rem 0 .4rem;border-bottom:2px solid var(--line);padding-bottom:.15rem}
h3{font-size:1rem;margin:1rem 0 .3rem}
p{margin:.3rem 0}
a{color:var(--accent)}
.muted{color:var(--muted)}
.made,.path,.message,.findings{overflow-wrap:anywhere}
.attention{border:2px solid var(--warning);border-radius:6px;padding:.2rem .8rem .4rem;margin:.5rem 0;background:var(--note)}
.attention.calm{border-color:var(--line);background:var(--band)}
.attention h2{margin:.1rem 0;border:0;font-size:1.1rem}
.attention ul{margin:.1rem 0;padding-left:1.1rem}
.attention li{margin:.1rem 0}
.stop{color:var(--error);font-weight:600}
.message{font-family:ui-monospace,Consolas,monospace;font-weight:600}
.scroll{position:relative;overflow:auto;max-height:78vh;margin:.3rem 0;border:1px solid var(--line)}
.scroll:focus-visible,th button:focus-visible,a:focus-visible,input:focus-visible{outline:3px solid var(--accent);outline-offset:1px}
table{border-collapse:separate;border-spacing:0;font-variant-numeric:tabular-nums}
th,td{padding:.2rem .45rem;border-bottom:1px solid var(--line);text-align:right;white-space:nowrap}
.text,th[scope=row]{text-align:left}
thead th{position:sticky;top:0;z-index:2;background:var(--paper);vertical-align:bottom;white-space:normal}
tbody th{position:sticky;left:0;z-index:1;background:var(--paper);font-weight:normal}
thead th:first-child{left:0;z-index:3}
tbody tr:nth-child(even)>*{background:var(--band)}
tr.bad>th{box-shadow:inset 4px 0 var(--error)}
.badge{display:inline-block;margin-left:.3rem;padding:0 .3rem;border-radius:3px;font-size:.75rem;background:var(--error);color:var(--paper)}
.up{color:var(--up)}
.down{color:var(--down)}
th button{font:inherit;font-weight:600;border:0;background:none;padding:0;cursor:pointer;color:inherit;text-align:inherit}
th[aria-sort=ascending] .mark::after{content:" \25B2"}
th[aria-sort=descending] .mark::after{content:" \25BC"}
.findings{padding-left:1.2rem;font-family:ui-monospace,Consolas,monospace;font-size:.85rem}
.findings .error{color:var(--error)}
.findings .warning{color:var(--warning)}
.columns{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(100%,30rem),1fr));gap:0 1.2rem}
.columns>*{min-width:0}
figure{margin:.4rem 0}
figcaption{color:var(--muted);font-size:.9rem}
svg{width:100%;height:auto;max-width:760px;display:block}
svg.narrow{display:none}
svg.spark{width:80px;height:20px;display:inline-block;vertical-align:middle}
svg.spark polyline,svg .trend{fill:none;stroke:var(--bar);stroke-width:1.5}
svg .run{fill:var(--bar)}
.week{border:1px solid var(--line);border-radius:6px;padding:.2rem .8rem .4rem;margin:.5rem 0}
.week h2{margin:.1rem 0;border:0;font-size:1.1rem}
.week-lists{display:grid;grid-template-columns:repeat(4,minmax(0,1fr));gap:0 1rem}
.week-lists h3{margin:.3rem 0 0;font-size:.95rem}
.week-lists ol{margin:0;padding-left:1.2rem}
.week-lists li{overflow-wrap:anywhere}
svg text{font-size:12px;fill:var(--ink)}
svg .tick,svg .gap{fill:var(--muted)}
svg .axis{font-size:13px;font-weight:600}
svg .rule{stroke:var(--line);stroke-width:1}
svg .bar{fill:var(--bar)}
svg .point{fill:var(--bar);fill-opacity:.7}
.team{content-visibility:auto;contain-intrinsic-size:auto 1400px}
.print-name{display:none}
.sr{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);white-space:nowrap}
#filter{font:inherit;padding:.15rem .4rem;width:min(100%,18rem);color:inherit;background:var(--paper);border:1px solid var(--muted)}
footer{margin-top:2rem;color:var(--muted);font-size:.85rem}
@media (max-width:600px){body{padding:.4rem;font-size:14px}th,td{padding:.15rem .3rem}h1{font-size:1.2rem}.badge,.findings,footer,figcaption{font-size:12px}svg.wide{display:none}svg.narrow{display:block}.week-lists{grid-template-columns:repeat(2,minmax(0,1fr))}}
@media print{:root{color-scheme:light;--ink:#000;--muted:#333;--line:#999;--band:#eee;--paper:#fff;--accent:#000;--error:#a00;--warning:#640;--note:#fff}body{max-width:none;padding:0;font-size:8pt}.skip,.screen-only,#filter-box{display:none!important}.scroll{overflow:visible;max-height:none;border:0}thead th,tbody th{position:static}.team{content-visibility:visible}.print-name{display:table-row}.print-name th{text-align:left;font-size:9pt}tr{break-inside:avoid}h2,h3{break-after:avoid}a{color:inherit;text-decoration:none}th,td{padding:1px 4px}#teams-table{font-size:6.5pt}#teams-table th,#teams-table td{padding:1px 2px}.badge{font-size:6pt;padding:0 1px}svg{max-width:15cm}svg.narrow{display:none}svg.wide{display:block}svg.spark{display:inline-block}}
)";

// Sorts each table of class "sortable" by the column whose heading is
// clicked (numbers largest first, names from A in natural order), and back
// the other way on a second click, saying so to screen readers; filters
// the teams and players by the filter box. Without it the page stands in
// its own order, whole.
constexpr std::string_view kScript = R"js(
(function () {
  "use strict";
  var names = new Intl.Collator(undefined, {numeric: true, sensitivity: "base"});
  var status = document.getElementById("sort-status");
  var each = function (list, work) { Array.prototype.forEach.call(list, work); };
  // A cell's number: its data-v, else its text without grouping; none
  // for a text such as "new".
  var number = function (cell) {
    var text = cell.dataset.v !== undefined ? cell.dataset.v : cell.textContent;
    var found = text.replace(/\u2212/g, "-").replace(/[^0-9.\-]/g, "");
    var value = parseFloat(found);
    return isNaN(value) ? null : value;
  };
  var words = function (cell) {
    return cell.dataset.v !== undefined ? cell.dataset.v : cell.textContent;
  };
  each(document.querySelectorAll("table.sortable"), function (table) {
    var heads = table.tHead.rows[table.tHead.rows.length - 1].cells;
    var title = table.dataset.title || "The table";
    each(heads, function (head, column) {
      var button = document.createElement("button");
      var mark = document.createElement("span");
      button.type = "button";
      button.textContent = head.textContent;
      mark.className = "mark";
      mark.setAttribute("aria-hidden", "true");
      button.appendChild(mark);
      head.textContent = "";
      head.appendChild(button);
      button.addEventListener("click", function () {
        var numeric = head.dataset.type === "number";
        var sorted = head.getAttribute("aria-sort");
        // Numbers largest first, names from A, on the first click.
        var down = sorted ? sorted === "ascending" : numeric;
        each(heads, function (other) { other.removeAttribute("aria-sort"); });
        head.setAttribute("aria-sort", down ? "descending" : "ascending");
        var body = table.tBodies[0];
        var rows = Array.prototype.map.call(body.rows, function (row, at) {
          var cell = row.cells[column];
          return {row: row, at: at, key: numeric ? number(cell) : words(cell)};
        });
        rows.sort(function (a, b) {
          if (a.key === null || b.key === null) {
            if (a.key === b.key) return a.at - b.at;
            return a.key === null ? 1 : -1;
          }
          var order = numeric ? a.key - b.key : names.compare(a.key, b.key);
          if (down) order = -order;
          return order || a.at - b.at;
        });
        var moved = document.createDocumentFragment();
        rows.forEach(function (entry) { moved.appendChild(entry.row); });
        body.appendChild(moved);
        if (status) {
          status.textContent = title + " sorted by " + button.textContent + ", " +
              (numeric ? (down ? "largest" : "smallest") : (down ? "Z" : "A")) + " first.";
        }
      });
    });
  });
  each(document.querySelectorAll("[data-script]"), function (part) { part.hidden = false; });
  var input = document.getElementById("filter");
  if (!input) return;
  var count = document.getElementById("filter-count");
  var sections = Array.prototype.map.call(document.querySelectorAll("section.team"), function (section) {
    var heading = section.querySelector("h2");
    return {
      section: section,
      name: heading ? heading.textContent.toLowerCase() : "",
      rows: Array.prototype.map.call(section.querySelectorAll("tbody tr"), function (row) {
        return {row: row, text: row.cells[0].textContent.toLowerCase()};
      })
    };
  });
  var teamRows = Array.prototype.map.call(document.querySelectorAll("#teams-table tbody tr"), function (row) {
    return {row: row, name: row.cells[0].textContent.toLowerCase(), team: row.dataset.team};
  });
  var others = Array.prototype.map.call(document.querySelectorAll("table.filtered tbody tr"), function (row) {
    return {row: row, text: row.textContent.toLowerCase()};
  });
  var timer = 0;
  var apply = function () {
    var wanted = input.value.trim().toLowerCase();
    var teams = 0, players = 0, withPlayers = {};
    sections.forEach(function (entry) {
      var whole = entry.name.indexOf(wanted) >= 0;
      var shown = 0;
      entry.rows.forEach(function (row) {
        var show = whole || row.text.indexOf(wanted) >= 0;
        row.row.hidden = !show;
        if (show) ++shown;
      });
      entry.section.hidden = !whole && shown === 0;
      if (!whole && shown > 0) withPlayers[entry.section.id] = true;
      if (!entry.section.hidden) players += shown;
    });
    teamRows.forEach(function (entry) {
      var show = entry.name.indexOf(wanted) >= 0 || withPlayers[entry.team] === true;
      entry.row.hidden = !show;
      if (show) ++teams;
    });
    others.forEach(function (entry) { entry.row.hidden = entry.text.indexOf(wanted) < 0; });
    if (count) {
      count.textContent = wanted ? teams + (teams === 1 ? " team" : " teams") + " and " +
          players + (players === 1 ? " player" : " players") + " match." : "";
    }
  };
  input.addEventListener("input", function () {
    clearTimeout(timer);
    timer = setTimeout(apply, 150);
  });
})();
)js";

// A report cell, written where it stands, without its filling blanks.
std::string_view without_blanks(const char* start, const char* end) {
  while (end > start && end[-1] == ' ') --end;
  // The result is a view into the caller's own buffer, so it has to be used before that buffer
  // goes. "950   " gives "950", and a cell of blanks alone gives an empty view, since the loop
  // stops at start.
  return {start, static_cast<std::size_t>(end - start)};
}

// The base64 of the SHA-256 of kScript; a test recomputes it.
constexpr std::string_view kScriptHash =
    "sha256-mH/Bpe5qU8p0QMFj55s/kpeCiRSwPJUTo0+5ZbKYzA8=";

// Pieces of about this size go to the sink.
constexpr std::size_t kPiece = std::size_t{64} * 1024;

// The team's section, or its row where it has none.
std::string team_anchor(std::size_t team) {
  // Counted from 1: team 0 of the list is "team-1". The section's id, the links to it and the
  // data-team of the team's row all come from here, and the script compares the last with the
  // first to keep a team's row while one of its players matches the filter.
  return "team-" + std::to_string(team + 1);
}
// A prefix of its own, because a team can have both a row and a section on the page and an id may
// stand there once.
std::string row_anchor(std::size_t team) {
  return "t-" + std::to_string(team + 1);
}

// "+12,000", "\u221212,000", "0": a change with its sign.
std::string signed_amount(std::int64_t change) {
  // The sign is written here and the amount passed on without it. The minus is U+2212, three bytes
  // in UTF-8, not the hyphen; the page's script turns it back into a hyphen before it reads the
  // number, so cells without data-v still sort rightly.
  if (change > 0) return "+" + group_thousands(change);
  if (change < 0) return "\xE2\x88\x92" + group_thousands(-change);
  return "0";
}
// The signs of signed_amount before the form that short_amount gives. Where such a text stands in
// a sortable table, its cell carries the exact change in data-v, so the order does not hang on the
// shortened figure.
std::string signed_short(std::int64_t change) {
  if (change > 0) return "+" + short_amount(change);
  if (change < 0) return "\xE2\x88\x92" + short_amount(-change);
  return "0";
}
// A whole attribute with its leading blank, to be put straight after the name of a tag: "<td" and
// this give "<td class="up"". For no change it is empty, and the tag stays plain.
const char* change_class(std::int64_t change) {
  return change > 0 ? " class=\"up\"" : change < 0 ? " class=\"down\"" : "";
}

// The singular goes with exactly 1, so zero takes the plural: "0 players", "1 player", "1,200
// players". Callers put the result into markup unescaped, so both words have to be fixed texts of
// this program.
std::string count_of(std::size_t count, std::string_view one,
                     std::string_view many) {
  return group_thousands(static_cast<std::int64_t>(count)) + " " +
         std::string(count == 1 ? one : many);
}

// True for kUpToDate as well, so a team whose report already holds the next run's figures gets
// changes in its cells, not dashes.
bool compared(Comparison comparison) { return comparison != Comparison::kNone; }

// Appends the page piece by piece and hands each full piece on; every
// text from a league file goes through text(), every number through
// number().
class Page {
 public:
  // Keeps a reference to the sink, which therefore has to outlive the page. The buffer gets twice
  // the piece size because a piece is sent after the append that fills it, so one may run past
  // kPiece before it leaves.
  explicit Page(const PageSink& sink) : sink_(sink) {
    out_.reserve(kPiece * 2);
  }

  // For markup and for texts already escaped; it writes its bytes as they are. This is also the
  // one place that looks at the size: text() and number() only append, and the next raw() sends
  // what they added. A piece can thus be longer than kPiece and can end in the middle of an
  // element.
  void raw(std::string_view markup) {
    out_ += markup;
    if (out_.size() >= kPiece) flush();
  }
  // Used for text between tags and for attribute values alike (datetime, data-v, data-title), so
  // the escaping has to hold for double-quoted attributes too.
  void text(std::string_view bytes) { append_html_text(out_, bytes); }
  // Plain digits without grouping, the same in every locale, which is what the script's parseFloat
  // needs in data-v. to_chars adds no closing zero, so the end it returns sets the length.
  void number(std::int64_t value) {
    char digits[kMaxNumberChars * 2];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    out_.append(digits, written.ptr);
  }
  void count(std::size_t value) { number(static_cast<std::int64_t>(value)); }

  // A heading cell; `numeric` columns sort by number, largest first.
  void head(std::string_view title, bool numeric = true) {
    // The script reads data-type to choose between sorting by number and sorting by words; the
    // class "text" aligns the column to the left. The title is written as it is and has to be
    // markup already.
    raw(numeric ? "<th scope=\"col\" data-type=\"number\">"
                : "<th scope=\"col\" class=\"text\">");
    raw(title);
    raw("</th>");
  }
  // Without data-v the script sorts this cell by the text it shows: "12,000" becomes 12000 once
  // everything but digits, point and hyphen is taken out. A text without a number, such as "new"
  // or the dash of missing(), has no key and goes to the end in both directions.
  void cell(std::string_view shown) {
    raw("<td>");
    raw(shown);
    raw("</td>");
  }
  // A cell that shows `shown` (already markup) and sorts by `sort_key`.
  void cell(std::string_view shown, std::int64_t sort_key) {
    raw("<td data-v=\"");
    number(sort_key);
    raw("\">");
    raw(shown);
    raw("</td>");
  }
  void number_cell(std::int64_t value) {
    raw("<td>");
    number(value);
    raw("</td>");
  }
  void count_cell(std::size_t value) {
    number_cell(static_cast<std::int64_t>(value));
  }
  void text_cell(std::string_view bytes) {
    raw("<td class=\"text\">");
    text(bytes);
    raw("</td>");
  }
  // `shown` may be shortened or carry a sign and commas; the sort key is the bare change, and the
  // colour follows its sign.
  void change_cell(std::int64_t change, const std::string& shown) {
    raw("<td");
    raw(change_class(change));
    raw(" data-v=\"");
    number(change);
    raw("\">");
    raw(shown);
    raw("</td>");
  }
  // A figure that the row does not have.
  void missing() { raw("<td>&ndash;</td>"); }

  // To be called once everything is written: it sends what is left in the buffer, which may be
  // less than a piece. False when the sink refused a piece at any time, so the writers in between
  // need not look for failures themselves.
  bool finish() {
    flush();
    return ok_;
  }

 private:
  // After the first refusal the sink is not called again, but the buffer is still emptied, so the
  // rest of the page can be composed without piling up in memory.
  void flush() {
    if (ok_ && !out_.empty()) ok_ = sink_(out_);
    out_.clear();
  }

  // Not owned; see the constructor.
  const PageSink& sink_;
  std::string out_;
  // Goes from true to false once and stays there, because flush() asks the sink only while it is
  // true.
  bool ok_ = true;
};

// A link to a team: its section, or its row in the teams table; its name
// alone where the page has neither.
void team_link(Page& page, const LeagueOverview& overview, std::size_t team) {
  // `team` is an index into overview.teams and has to be in range. The section is preferred over
  // the row, and a team with neither gets no link, since its target would not be on the page.
  const TeamRow& row = overview.teams[team];
  if (!row.has_section && !row.in_table) {
    page.text(row.roster_file);
    return;
  }
  page.raw("<a href=\"#");
  page.raw(row.has_section ? team_anchor(team) : row_anchor(team));
  page.raw("\">");
  page.text(row.roster_file);
  page.raw("</a>");
}

// The teams that have something, each with its count, as links: the
// first few, then how many more.
template <typename Count>
void team_links(Page& page, const LeagueOverview& overview, Count count) {
  // The teams are named in the order of the team list, not by their counts. With nine teams that
  // have something, six are named with their counts and " and 3 more teams" follows. When no team
  // has anything, nothing is written, not even the colon, so the text before it has to read well
  // alone.
  constexpr std::size_t kNamed = 6;
  std::size_t named = 0;
  std::size_t more = 0;
  for (std::size_t i = 0; i < overview.teams.size(); ++i) {
    const std::size_t n = count(overview.teams[i]);
    if (n == 0) continue;
    if (named == kNamed) {
      ++more;
      continue;
    }
    page.raw(named == 0 ? ": " : ", ");
    team_link(page, overview, i);
    page.raw(" (");
    page.count(n);
    page.raw(")");
    ++named;
  }
  if (more > 0) {
    page.raw(" and ");
    page.raw(count_of(more, "more team", "more teams"));
  }
}

// Returns how many teams have something and sets `total` to the sum, whatever it held before.
// Counts of 2, 0 and 3 return 2 teams with a total of 5.
std::size_t teams_with(const LeagueOverview& overview,
                       const std::function<std::size_t(const TeamRow&)>& count,
                       std::size_t& total) {
  std::size_t teams = 0;
  total = 0;
  for (const TeamRow& row : overview.teams) {
    const std::size_t n = count(row);
    total += n;
    if (n > 0) ++teams;
  }
  return teams;
}

// Writes everything from the doctype to the opened main element, which write_overview_page closes
// after the last section. The folder's name comes from the disk, so it goes through text() both in
// the title and in the heading.
void write_head(Page& page, const LeagueOverview& overview) {
  page.raw(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n<meta name=\"color-scheme\" content=\"light "
      "dark\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
      "'none'; style-src 'unsafe-inline'; script-src '");
  // The policy lets a script run only when its hash is this one. A changed kScript with the old
  // hash leaves the page without sorting and filter, as the browser then refuses the script.
  page.raw(kScriptHash);
  page.raw("'; img-src data:\">\n<title>League overview: ");
  page.text(overview.folder_name);
  page.raw("</title>\n<style>");
  page.raw(kStyle);
  page.raw(
      "</style>\n</head>\n<body>\n<a class=\"skip\" href=\"#teams\">Skip to "
      "the teams</a>\n<header>\n<h1>League overview: ");
  page.text(overview.folder_name);
  page.raw("</h1>\n");
  // On a line of its own: the one line that differs between two pages of
  // the same league.
  if (!overview.made_at.empty()) {
    page.raw("<p class=\"made\">Made <time datetime=\"");
    page.text(overview.made_at_iso);
    page.raw("\">");
    page.text(overview.made_at);
    page.raw("</time> from the folder <span class=\"path\">");
    page.text(overview.folder_shown);
    page.raw("</span></p>\n");
  }
  page.raw(
      "<p class=\"muted\">What the next run of league-valuation writes. "
      "league-check: ");
  // The same line that league-overview prints to the console, made by the same function, so the
  // two cannot say different things about one check.
  page.text(summary_line(overview.check));
  page.raw(".</p>\n</header>\n<main>\n");
}

// "2027-01-04 16:40" as the page says it.
std::string run_time(const std::string& shown) { return shown; }

// The one basis of the week's changes, said once.
void write_basis(Page& page, const LeagueOverview& overview) {
  // The strong element is opened here, and each case closes it after its own leading words. A case
  // added to the switch has to do the same, or the rest of the page is in bold.
  page.raw("<p id=\"basis\"><strong>");
  switch (overview.basis) {
    case WeekBasis::kReports:
      page.raw(
          "Against the reports the next run replaces</strong>: no run is "
          "kept in ");
      page.raw(kKeptFolder);
      page.raw(" yet, so the page compares with the reports as they are.");
      break;
    case WeekBasis::kBeforeRun:
      page.raw("Since the run of ");
      page.text(run_time(overview.basis_time));
      page.raw(
          "</strong>: what the next run writes, against the reports that "
          "run wrote.");
      break;
    case WeekBasis::kAfterRun:
      // With just one run kept there is no earlier run to name: read_the_season then leaves
      // basis_time empty, and the sentence is built from the last run's time alone. With two or
      // more, basis_time is that of the run before the last.
      if (overview.basis_time.empty()) {
        page.raw("Since the reports the run of ");
        page.text(run_time(overview.last_run_time));
        page.raw(
            " replaced</strong>: that run, the last, against the reports "
            "it replaced.");
      } else {
        page.raw("Since the run of ");
        page.text(run_time(overview.basis_time));
        page.raw("</strong>: the last run, of ");
        page.text(run_time(overview.last_run_time));
        page.raw(", against the reports it replaced.");
      }
      break;
  }
  page.raw("</p>\n");
}

// What in value_settings.dat explains a change across a group, or how to
// find it where no setting changed.
std::string cause_of(const LeagueOverview& overview,
                     const SweepingChange& change) {
  // Returns plain text, not markup: write_changes passes it through text(), the attention box
  // through html_text(). Without the settings of both sides nothing can be said about them, so the
  // change's own hint stands in.
  if (!overview.settings_known) return change.hint;
  // Known settings without a difference rule the settings out as the cause, which leaves the
  // rosters to look at.
  if (overview.settings_changed.empty()) {
    return "value_settings.dat is as that run read it: check how the "
           "rosters were made";
  }
  // Of the changed settings, causes_of picks those that bear on this change, so the sentence can
  // name fewer than the week's settings line does. They are joined as "A how; B how".
  std::string text = "value_settings.dat changed since that run: ";
  bool first = true;
  for (const SettingChange* setting :
       causes_of(change, overview.settings_changed)) {
    if (!first) text += "; ";
    first = false;
    text += setting->what + " " + setting->how;
  }
  return text;
}

// One of the four short lists of the week box. `id` does two things: it makes the element's id,
// with "week-" in front to keep it apart from the ids of the full tables, and the value "new"
// picks what is shown. A player gone shows the old value, a new one the value now, and the others
// the change between the two.
void week_list(Page& page, const LeagueOverview& overview,
               const Leaders& leaders, std::string_view id,
               std::string_view title, bool gone) {
  constexpr std::size_t kWeekListed = 3;
  page.raw("<div id=\"week-");
  page.raw(id);
  page.raw("\"><h3>");
  page.raw(title);
  page.raw("</h3>");
  // A vector of its own, so cutting it to three below leaves the leaders whole for the full tables
  // further down.
  std::vector<PlayerLine> players = leaders.sorted();
  if (players.empty()) {
    page.raw("<p class=\"muted\">None.</p></div>\n");
    return;
  }
  if (players.size() > kWeekListed) players.resize(kWeekListed);
  page.raw("<ol>");
  for (const PlayerLine& player : players) {
    page.raw("<li>");
    page.text(player.name);
    page.raw(" (");
    team_link(page, overview, player.team);
    page.raw(") ");
    if (gone) {
      page.raw(short_amount(player.old_value));
    } else if (id == "new") {
      // The exact value is brought to the form the reports show before it is shortened, so the
      // list agrees with the report that the next run writes.
      page.raw(short_amount(
          value_as_shown(static_cast<std::int32_t>(player.value))));
    } else {
      const std::int64_t change = player.value - player.old_value;
      page.raw("<span");
      page.raw(change_class(change));
      page.raw(">");
      page.raw(signed_short(change));
      page.raw("</span>");
    }
    page.raw("</li>");
  }
  page.raw("</ol>");
  // offered() counts every player put forward, also those beyond the ones listed. With 12 offered
  // and 3 listed the link says "9 more". Its target, the section "changes", is written on every
  // page.
  if (leaders.offered() > players.size()) {
    page.raw("<a href=\"#changes\">");
    page.count(leaders.offered() - players.size());
    page.raw(" more</a>");
  }
  page.raw("</div>\n");
}

// The box at the top of the page: the basis of the comparison, the totals, the settings, the notes
// that were lost, and the four lists. The basis comes first because "that run" in the later lines
// refers to it.
void write_week(Page& page, const LeagueOverview& overview) {
  const LeagueTotals& totals = overview.totals;
  page.raw(
      "<section id=\"week\" class=\"week\" aria-labelledby=\"week-title\">\n"
      "<h2 id=\"week-title\">This week</h2>\n");
  write_basis(page, overview);
  page.raw("<p id=\"week-totals\">Squad value ");
  page.raw(group_thousands(totals.squad_value));
  // An empty result means there is no percentage to give, and the brackets are then left out with
  // it.
  const std::string value =
      percent_change(totals.old_shown_value, totals.shown_value);
  // Taken from the compared wage bill, not from the whole wage bill printed beside it, so the
  // percentage cannot be worked out again from the figure shown.
  const std::string wages =
      percent_change(totals.old_wage_bill, totals.compared_wage_bill);
  if (!value.empty()) {
    page.raw(" (");
    page.raw(value);
    page.raw(")");
  }
  page.raw(", wage bill $");
  page.raw(group_thousands(totals.wage_bill));
  if (!wages.empty()) {
    page.raw(" (");
    page.raw(wages);
    page.raw(")");
  }
  page.raw("; ");
  page.raw(count_of(overview.arrivals.offered(), "player", "players"));
  page.raw(" new, ");
  page.count(overview.departures.offered());
  page.raw(" gone.</p>\n");
  // Without a kept run there is no "that run" whose settings could be compared, so the paragraph
  // is left out. With one, it says which of three things holds: the settings are not known, they
  // are the same, or they differ as listed.
  if (overview.runs_kept > 0) {
    page.raw("<p id=\"week-settings\">");
    if (!overview.settings_known) {
      page.raw(
          "The settings of that run are not kept: changes to "
          "value_settings.dat cannot be told.");
    } else if (overview.settings_changed.empty()) {
      page.raw("value_settings.dat is as that run read it.");
    } else {
      page.raw("<strong>value_settings.dat changed</strong> since that run: ");
      for (std::size_t i = 0; i < overview.settings_changed.size(); ++i) {
        if (i > 0) page.raw("; ");
        // What changed comes from a settings file in the league's folder, so it is escaped like
        // any other league text.
        page.text(overview.settings_changed[i].what);
        page.raw(" ");
        page.text(overview.settings_changed[i].how);
      }
      page.raw(".");
    }
    page.raw("</p>\n");
  }
  // notes_not_carried is the full count, while dropped_notes holds the first ones up to a limit
  // set where they are collected. With 25 lost and 20 listed, the sentence ends in "; and 5 more".
  if (overview.notes_not_carried > 0) {
    page.raw("<p id=\"week-notes\"><strong>");
    page.raw(count_of(overview.notes_not_carried, "note", "notes"));
    page.raw(
        "</strong> the last run did not carry over (<code>league-valuation "
        "--undo</code> puts the reports it replaced back): ");
    for (std::size_t i = 0; i < overview.dropped_notes.size(); ++i) {
      const DroppedNote& note = overview.dropped_notes[i];
      if (i > 0) page.raw("; ");
      page.text(note.player);
      page.raw(" (");
      team_link(page, overview, note.team);
      page.raw("): ");
      // Shortened before it is escaped. The other way round, the cut could fall inside an entity
      // such as &amp; and leave a broken piece of it on the page.
      page.text(shortened(note.note, 40));
    }
    if (overview.notes_not_carried > overview.dropped_notes.size()) {
      page.raw("; and ");
      page.count(overview.notes_not_carried - overview.dropped_notes.size());
      page.raw(" more");
    }
    page.raw(".</p>\n");
  }
  page.raw("<div class=\"week-lists\">\n");
  week_list(page, overview, overview.risers, "risers", "Risers", false);
  week_list(page, overview, overview.fallers, "fallers", "Fallers", false);
  week_list(page, overview, overview.arrivals, "new", "New", false);
  week_list(page, overview, overview.departures, "gone", "Gone", true);
  page.raw("</div>\n</section>\n");
}

// An item of the needs-attention box: its markup, with, where it has
// them, a link to one team (" at ...") or the teams it counts.
struct AttentionItem {
  // Written as it is, so a league text in it has to be escaped by whoever makes the item.
  std::string opening;
  // An index into the teams. Team 0 is a real team, so the largest size_t stands for none.
  std::size_t at_team = kNoTeam;
  // Empty when the item counts no teams. When set, it is given to team_links, which names the
  // teams for which it returns more than zero.
  std::function<std::size_t(const TeamRow&)> per_team;
  std::string closing;
  // write_attention looks for an item with false here to draw the box in its quiet colours.
  bool asks_action = true;  // false for the one that says nothing does

  static constexpr std::size_t kNoTeam = static_cast<std::size_t>(-1);
};

// What the box counts across the league.
struct AttentionCounts {
  std::size_t errors = 0;
  std::size_t error_teams = 0;
  std::size_t wrong = 0;            // findings that give wrong values
  // These are counted in `wrong` too; the number is a part of it, not an addition.
  std::size_t wrong_elsewhere = 0;  // of them, in the settings or the list
  std::size_t wrong_teams = 0;
  std::size_t changed_teams = 0;  // whose every player changed
  std::size_t at_risk = 0;        // notes
  std::size_t risk_teams = 0;
};

// These small functions have names because each is used twice: by count_attention for the number
// in the sentence, and by the item for the teams named after it. Using one function for both keeps
// the number and the links in step.
std::size_t errors_of(const TeamRow& row) { return row.found.errors; }
std::size_t wrong_values_of(const TeamRow& row) { return row.wrong_values; }
std::size_t players_changed_throughout(const TeamRow& row) {
  // The number of players compared, not of those that changed, and zero unless the team is marked:
  // a marked team with 18 compared players is named with "(18)".
  return row.changed_throughout ? row.figures.compared.compared : 0;
}
std::size_t notes_at_risk_of(const TeamRow& row) {
  return row.found.notes_at_risk;
}

// One pass for each question over the teams' rows, and one over the findings. `total` takes sums
// that are not needed; of the sums over teams, only that of the notes at risk is kept.
AttentionCounts count_attention(const LeagueOverview& overview) {
  AttentionCounts counts;
  std::size_t total = 0;
  counts.error_teams = teams_with(overview, errors_of, total);
  // Asked of the check as a whole rather than summed over the teams.
  counts.errors = overview.check.count(Severity::kError);
  for (const Finding& finding : overview.check.findings) {
    if (!gives_wrong_values(finding)) continue;
    // One finding can stand for several that were folded together. Folded 0 counts as 1 and folded
    // 7 as 7, so the number speaks of the cases, not of the lines in the list.
    const std::size_t n = std::max<std::size_t>(finding.folded, 1);
    counts.wrong += n;
    // A finding in the settings or in the team list has no team's file to be counted under, so it
    // gets a number of its own and the sentence can still account for it.
    if (finding.file == kSettingsFile || finding.file == kTeamListFile) {
      counts.wrong_elsewhere += n;
    }
  }
  counts.wrong_teams = teams_with(overview, wrong_values_of, total);
  counts.changed_teams =
      teams_with(overview, players_changed_throughout, total);
  counts.risk_teams = teams_with(overview, notes_at_risk_of, counts.at_risk);
  return counts;
}

// Nothing when the next run would go through to its end. The message can quote league files, so it
// is escaped here, as the opening is written raw.
std::optional<AttentionItem> stop_item(const LeagueOverview& overview) {
  if (overview.check.run_stop.empty()) return std::nullopt;
  AttentionItem item;
  item.opening =
      "<li><span class=\"stop\">The run stops</span> with <span "
      "class=\"message\">" +
      html_text(overview.check.run_stop) + "</span>";
  // Links the first team in list order that has an error. When no team has one, at_team stays
  // kNoTeam and the sentence goes on without the " at ..." part.
  for (std::size_t i = 0; i < overview.teams.size(); ++i) {
    if (overview.teams[i].found.errors == 0) continue;
    item.at_team = i;
    break;
  }
  item.closing = ": it writes no report from there on.</li>\n";
  return item;
}

// The sentence is left open on purpose: team_links adds its colon and the teams after the opening,
// and the closing then ends it with the link to the findings.
std::optional<AttentionItem> errors_item(const AttentionCounts& counts) {
  if (counts.errors == 0) return std::nullopt;
  return AttentionItem{
      "<li><strong>" + count_of(counts.errors, "error", "errors") +
          "</strong>, in " + count_of(counts.error_teams, "team", "teams"),
      AttentionItem::kNoTeam, errors_of,
      "; <a href=\"#findings\">how to fix each</a>.</li>\n"};
}

// The sentence comes together from up to three parts. With three findings, two at one team and one
// in the settings, it reads "3 findings say that ..., in 1 team", then ": " with the team and
// "(2)", then "; 1 in value_settings.dat or teams.dir; the findings."
std::optional<AttentionItem> wrong_values_item(const AttentionCounts& counts) {
  if (counts.wrong == 0) return std::nullopt;
  AttentionItem item;
  item.opening = "<li><strong>Wrong values</strong>: " +
                 count_of(counts.wrong, "finding says", "findings say") +
                 " that the next reports hold values other than meant";
  if (counts.wrong_teams > 0) {
    item.opening += ", in " + count_of(counts.wrong_teams, "team", "teams");
    item.per_team = wrong_values_of;
  }
  if (counts.wrong_elsewhere > 0) {
    // The separator depends on what came before: a semicolon after a list of teams, a colon when
    // this is the first detail. count_of gets the same words twice, because they read alike for
    // one and for many.
    item.closing =
        (counts.wrong_teams > 0 ? "; " : ": ") +
        count_of(counts.wrong_elsewhere, "in value_settings.dat or teams.dir",
                 "in value_settings.dat or teams.dir");
  }
  item.closing += "; <a href=\"#findings\">the findings</a>.</li>\n";
  return item;
}

// `who`, `what` and the cause are plain texts and are escaped one by one. The link leads to the id
// "league-wide", which write_changes writes whenever there is a sweeping change, so it has its
// target whenever this item exists.
AttentionItem sweeping_item(const LeagueOverview& overview,
                            const SweepingChange& change) {
  return {"<li><strong>League-wide change</strong>: " + html_text(change.who) +
              ": " + html_text(change.what) + ". " +
              html_text(cause_of(overview, change)) +
              " (<a href=\"#league-wide\">details</a>).</li>\n",
          AttentionItem::kNoTeam, nullptr, ""};
}

std::optional<AttentionItem> whole_teams_item(const AttentionCounts& counts) {
  if (counts.changed_teams == 0) return std::nullopt;
  return AttentionItem{
      "<li><strong>Whole teams changed</strong>: nearly every player of " +
          count_of(counts.changed_teams, "team", "teams") +
          " changed at once, while the league did not; check its roster's "
          "header and columns",
      AttentionItem::kNoTeam, players_changed_throughout, ".</li>\n"};
}

std::optional<AttentionItem> notes_item(const AttentionCounts& counts) {
  if (counts.at_risk == 0) return std::nullopt;
  return AttentionItem{
      "<li><strong>Notes at risk</strong>: the next run drops " +
          count_of(counts.at_risk, "note", "notes") + " of " +
          count_of(counts.risk_teams, "team", "teams"),
      AttentionItem::kNoTeam, notes_at_risk_of, ".</li>\n"};
}

// Warnings do not keep a page from being calm, so they are mentioned here with a link; otherwise a
// reader would meet them further down after being told that nothing is wrong.
AttentionItem calm_item(const LeagueOverview& overview) {
  std::string text =
      "<li>Nothing to do: no error, no wrong value, no note at risk";
  const std::size_t warnings = overview.check.count(Severity::kWarning);
  if (warnings > 0) {
    text += " (" + count_of(warnings, "warning", "warnings") +
            " in <a href=\"#findings\">the findings</a>)";
  }
  text += ", and no change reaches across the league.</li>\n";
  return {text, AttentionItem::kNoTeam, nullptr, "", false};
}

// The box's items, most urgent first; one that says so when none asks
// for an action.
std::vector<AttentionItem> attention_items(
    const LeagueOverview& overview,
    const std::vector<SweepingChange>& sweeping) {
  const AttentionCounts counts = count_attention(overview);
  std::vector<AttentionItem> items;
  // The loop takes each item by value, since the elements of a braced list are const and could not
  // be moved from. The copy is then moved into the vector. The order inside the braces is the
  // order on the page.
  for (std::optional<AttentionItem> item :
       {stop_item(overview), errors_item(counts), wrong_values_item(counts)}) {
    if (item) items.push_back(std::move(*item));
  }
  // One item for each change. They stand before the whole teams and the notes because a change
  // across the league touches more reports than either.
  for (const SweepingChange& change : sweeping) {
    items.push_back(sweeping_item(overview, change));
  }
  for (std::optional<AttentionItem> item :
       {whole_teams_item(counts), notes_item(counts)}) {
    if (item) items.push_back(std::move(*item));
  }
  const bool calm = counts.errors == 0 && counts.wrong == 0 &&
                    counts.changed_teams == 0 && sweeping.empty() &&
                    overview.check.notes_at_risk == 0;
  if (calm) items.push_back(calm_item(overview));
  return items;
}

void write_attention(Page& page, const LeagueOverview& overview,
                     const std::vector<SweepingChange>& sweeping) {
  // Whether the box is calm is read from the items themselves, not worked out a second time, so
  // its colours cannot disagree with its text.
  const std::vector<AttentionItem> items = attention_items(overview, sweeping);
  const bool calm =
      std::any_of(items.begin(), items.end(),
                  [](const AttentionItem& item) { return !item.asks_action; });
  page.raw(calm ? "<section id=\"attention\" class=\"attention calm\" "
                  "aria-labelledby=\"attention-title\">\n"
                : "<section id=\"attention\" class=\"attention\" "
                  "aria-labelledby=\"attention-title\">\n");
  page.raw("<h2 id=\"attention-title\">Needs attention</h2>\n<ul>\n");
  for (const AttentionItem& item : items) {
    // The parts have a fixed order: opening, the one team, the counted teams, closing. Each item's
    // wording is cut to fit it, so a change of the order here would break the sentences made
    // above.
    page.raw(item.opening);
    if (item.at_team != AttentionItem::kNoTeam) {
      page.raw(" at ");
      team_link(page, overview, item.at_team);
    }
    if (item.per_team) team_links(page, overview, item.per_team);
    page.raw(item.closing);
  }
  page.raw("</ul>\n</section>\n");
}

// The ranks: by squad value now (exact), and by the reports' values now
// and before, for the movement.
struct Ranks {
  std::vector<std::size_t> order;  // valued teams by squad value, then the rest
  std::vector<std::size_t> rank;   // 1 up, 0 for a team not valued
  // Indexed by team. Teams that are not in both rankings hold 0 here, which does not mean that
  // they kept their place.
  std::vector<std::int64_t> movement;  // places up; for compared teams
};

// Gives each team its place among those that `take` accepts, the largest key first, counted from
// 1; the others get 0. Keys of 50, 80 and 50 give places 2, 1 and 3: equal teams do not share a
// place, and the one earlier in the team list comes first, because the sort is stable.
std::vector<std::size_t> places(
    const LeagueOverview& overview,
    const std::function<std::int64_t(const TeamRow&)>& key,
    const std::function<bool(const TeamRow&)>& take) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < overview.teams.size(); ++i) {
    if (take(overview.teams[i])) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) {
                     return key(overview.teams[a]) > key(overview.teams[b]);
                   });
  std::vector<std::size_t> place(overview.teams.size(), 0);
  // Turns the sorted list of teams round into a place for each team, so that callers can look it
  // up by team index.
  for (std::size_t i = 0; i < order.size(); ++i) place[order[i]] = i + 1;
  return place;
}

// Makes three rankings from places(). The rank shown uses the exact squad value of every valued
// team. The movement compares two rankings of its own, by the values that the reports show,
// because the old report has nothing finer to offer.
Ranks rank_teams(const LeagueOverview& overview) {
  Ranks ranks;
  ranks.rank = places(
      overview, [](const TeamRow& row) { return row.figures.squad_value; },
      [](const TeamRow& row) { return row.valued; });
  // Both rankings behind the movement hold the same teams. Otherwise a team without an earlier
  // report would push others down in one of them, and they would seem to have lost places.
  const auto in_both = [](const TeamRow& row) {
    return row.valued && compared(row.compared_with);
  };
  const std::vector<std::size_t> before = places(
      overview, [](const TeamRow& row) { return row.figures.old_shown_value; },
      in_both);
  const std::vector<std::size_t> now = places(
      overview, [](const TeamRow& row) { return row.figures.shown_value; },
      in_both);
  ranks.movement.resize(overview.teams.size());
  for (std::size_t i = 0; i < overview.teams.size(); ++i) {
    // Before minus now, so a climb is positive: from place 5 to place 3 gives 2. A team outside
    // both rankings gives 0 minus 0.
    ranks.movement[i] = static_cast<std::int64_t>(before[i]) -
                        static_cast<std::int64_t>(now[i]);
  }
  // Starts from the order of the team list. The stable sort then puts the valued teams by rank and
  // keeps the others, whose rank 0 is read as the largest number, in list order at the end.
  ranks.order.resize(overview.teams.size());
  for (std::size_t i = 0; i < ranks.order.size(); ++i) ranks.order[i] = i;
  std::stable_sort(
      ranks.order.begin(), ranks.order.end(),
      [&ranks](std::size_t a, std::size_t b) {
        const std::size_t ra = ranks.rank[a] == 0 ? SIZE_MAX : ranks.rank[a];
        const std::size_t rb = ranks.rank[b] == 0 ? SIZE_MAX : ranks.rank[b];
        return ra < rb;
      });
  return ranks;
}

// What a cell of the teams table is made from: one team's row.
struct TeamCell {
  // The references are good while the row is written; a TeamCell is made anew for each row and not
  // kept.
  const TeamRow& team;
  std::size_t index;  // in the team list
  const Ranks& ranks;
  // Against a report: the changes have figures.
  bool compared;
  const LeagueOverview& overview;
};

enum class ColumnKind : std::uint8_t {
  kNumber,  // sorts largest first
  kText,    // sorts in natural order, aligned to the left
};

// A column of the teams table: its heading and, for each row, its cell.
// The headings and every row are made from the one table below, so that
// each cell stands under its heading.
struct TeamColumn {
  // Written as markup without escaping, and also compared with kTeamsSortedBy to find the column
  // that gets the sort mark.
  std::string_view title;
  ColumnKind kind;
  // The cell of a team that the run does not value is then missing.
  bool needs_valued;
  // Has to write exactly one cell, whatever the row holds; none or two would shift the rest of the
  // row under the wrong headings. A plain function pointer takes a lambda without captures, which
  // lets the table be constexpr.
  void (*cell)(Page& page, const TeamCell& row);
};

// The column that the table comes sorted by.
constexpr std::string_view kTeamsSortedBy = "Squad value";

// The team's name, the row's own heading, with its badges.
void team_name_cell(Page& page, const TeamCell& row) {
  // The script sorts a name cell by its data-v, else by all its text. A badge would become part of
  // that text, so a row that has one carries the bare name as its key; the three conditions have
  // to match those of the badges below.
  const TeamRow& team = row.team;
  page.raw("<th scope=\"row\"");
  if (team.found.errors > 0 || team.wrong_values > 0 ||
      team.changed_throughout) {
    page.raw(" data-v=\"");
    page.text(team.roster_file);
    page.raw("\"");
  }
  page.raw(">");
  // Linked only to a section. A team without one would otherwise link to the very row this cell
  // stands in.
  if (team.has_section) {
    page.raw("<a href=\"#");
    page.raw(team_anchor(row.index));
    page.raw("\">");
    page.text(team.roster_file);
    page.raw("</a>");
  } else {
    page.text(team.roster_file);
  }
  if (team.found.errors > 0) page.raw("<span class=\"badge\">errors</span>");
  if (team.wrong_values > 0)
    page.raw("<span class=\"badge\">wrong values</span>");
  if (team.changed_throughout)
    page.raw("<span class=\"badge\">all changed</span>");
  page.raw("</th>");
}

// A change against the report compared with; missing without one.
void team_change_cell(Page& page, const TeamCell& row, std::int64_t change) {
  if (!row.compared) {
    page.missing();
    return;
  }
  // No data-v is needed: the script reads the sign and the digits out of the shown text, so
  // "+12,000" sorts as 12000.
  page.raw("<td");
  page.raw(change_class(change));
  page.raw(">");
  page.raw(signed_amount(change));
  page.raw("</td>");
}

// A count of players that only a comparison gives.
void compared_count_cell(Page& page, const TeamCell& row, std::size_t count) {
  if (row.compared) {
    page.count_cell(count);
  } else {
    page.missing();
  }
}

void movement_cell(Page& page, const TeamCell& row) {
  // Places gained are positive, so the plus sign and the colour for a rise of team_change_cell fit
  // as they are. A valued team without an earlier report shows "new", which has no number and
  // sorts after the others.
  if (row.compared) {
    team_change_cell(page, row, row.ranks.movement[row.index]);
  } else {
    page.cell(row.team.compared_with == Comparison::kNone ? "new" : "&ndash;");
  }
}

void value_per_wage_cell(Page& page, const TeamCell& row) {
  const TeamFigures& figures = row.team.figures;
  // An empty text means that no ratio can be given, and the cell gets the dash.
  const std::string per_wage =
      format_tenths(figures.squad_value, figures.wage_bill);
  if (per_wage.empty()) {
    page.missing();
  } else {
    page.cell(per_wage);
  }
}

void average_age_cell(Page& page, const TeamCell& row) {
  const TeamFigures& figures = row.team.figures;
  const auto players = static_cast<std::int64_t>(figures.players);
  // Kept apart so that an empty team does not reach the division. With players, 11 whose ages add
  // up to 270 show 24.5.
  if (players == 0) {
    page.missing();
  } else {
    page.cell(format_tenths(figures.age_sum, players));
  }
}

// A line of the season's figures, and the change since the first in words
// for those who do not see it; sorted by that change.
void season_cell(Page& page, const std::vector<std::int64_t>* values,
                 std::int64_t now) {
  if (values == nullptr) {
    page.missing();
    return;
  }
  // A run that has no figure for this team or player holds kNoFigure, which must not be taken as
  // an amount. The change counts from the first real figure: after none, 400 and 450, with 500
  // now, the cell shows the line and says +100.
  const auto first =
      std::find_if(values->begin(), values->end(),
                   [](std::int64_t value) { return value != kNoFigure; });
  // A row of nothing but kNoFigure is treated like no row at all.
  if (first == values->end()) {
    page.missing();
    return;
  }
  const std::int64_t change = now - *first;
  page.raw("<td data-v=\"");
  page.number(change);
  page.raw("\">");
  page.raw(sparkline(*values));
  // Hidden from view but read aloud by screen readers, as the line itself is a drawing. It does
  // not disturb the sorting, because the cell has a data-v.
  page.raw("<span class=\"sr\">");
  page.raw(signed_short(change));
  page.raw(" since the first kept run</span></td>");
}

void team_season_cell(Page& page, const TeamCell& row) {
  const std::vector<std::vector<std::int64_t>>& values =
      row.overview.season.team_values;
  // team_values is indexed by the place in the team list. It may be shorter than the list, or
  // empty without kept runs, and a team past its end gets the dash.
  season_cell(page, row.index < values.size() ? &values[row.index] : nullptr,
              row.team.figures.squad_value);
}

// The position is a template argument rather than a captured value, so each position gives a plain
// function that fits TeamColumn::cell. Its enumerator is the index into per_position.
template <Position kPosition>
void position_cell(Page& page, const TeamCell& row) {
  page.count_cell(
      row.team.figures.per_position[static_cast<std::size_t>(kPosition)]);
}

// The order here is the order on the page. The team's name has to stay first: the script's filter
// reads the name from the first cell of a row, and the style keeps the first column in view.
constexpr auto kTeamColumns = std::to_array<TeamColumn>({
    {"Team", ColumnKind::kText, false, team_name_cell},
    {"Rank", ColumnKind::kNumber, true,
     [](Page& page, const TeamCell& row) {
       page.count_cell(row.ranks.rank[row.index]);
     }},
    {"Move", ColumnKind::kNumber, true, movement_cell},
    {kTeamsSortedBy, ColumnKind::kNumber, true,
     [](Page& page, const TeamCell& row) {
       page.cell(group_thousands(row.team.figures.squad_value));
     }},
    {"Value change", ColumnKind::kNumber, true,
     [](Page& page, const TeamCell& row) {
       const TeamFigures& figures = row.team.figures;
       // Shown value against shown value. The exact squad value of the column before would mix the
       // reports' rounding into the change.
       team_change_cell(page, row,
                        figures.shown_value - figures.old_shown_value);
     }},
    {"Season", ColumnKind::kNumber, true, team_season_cell},
    {"Wage bill", ColumnKind::kNumber, true,
     [](Page& page, const TeamCell& row) {
       page.cell("$" + group_thousands(row.team.figures.wage_bill));
     }},
    {"Wage change", ColumnKind::kNumber, true,
     [](Page& page, const TeamCell& row) {
       const TeamFigures& figures = row.team.figures;
       team_change_cell(page, row, figures.wage_bill - figures.old_wage_bill);
     }},
    {"Value / wage", ColumnKind::kNumber, true, value_per_wage_cell},
    {"Players", ColumnKind::kNumber, true,
     [](Page& page, const TeamCell& row) {
       page.count_cell(row.team.figures.players);
     }},
    {"New", ColumnKind::kNumber, true,
     [](Page& page, const TeamCell& row) {
       compared_count_cell(page, row, row.team.figures.new_players);
     }},
    {"Gone", ColumnKind::kNumber, true,
     [](Page& page, const TeamCell& row) {
       compared_count_cell(page, row, row.team.figures.departed);
     }},
    {"Average age", ColumnKind::kNumber, true, average_age_cell},
    {"GK", ColumnKind::kNumber, true, position_cell<Position::GK>},
    {"DF", ColumnKind::kNumber, true, position_cell<Position::DF>},
    {"MF", ColumnKind::kNumber, true, position_cell<Position::MF>},
    {"FW", ColumnKind::kNumber, true, position_cell<Position::FW>},
    {"Injured", ColumnKind::kNumber, true,
     [](Page& page, const TeamCell& row) {
       page.count_cell(row.team.figures.injured);
     }},
    {"Suspended", ColumnKind::kNumber, true,
     [](Page& page, const TeamCell& row) {
       page.count_cell(row.team.figures.suspended);
     }},
    {"Notes carried", ColumnKind::kNumber, true,
     [](Page& page, const TeamCell& row) {
       page.count_cell(row.team.figures.notes_carried);
     }},
    // What the checker finds, also for a team not valued.
    {"Notes at risk", ColumnKind::kNumber, false,
     [](Page& page, const TeamCell& row) {
       page.count_cell(row.team.found.notes_at_risk);
     }},
    {"Wrong values", ColumnKind::kNumber, false,
     [](Page& page, const TeamCell& row) {
       page.count_cell(row.team.wrong_values);
     }},
    {"Errors", ColumnKind::kNumber, false,
     [](Page& page,
        const TeamCell& row) { page.count_cell(row.team.found.errors); }},
});

void write_team_heading(Page& page, const TeamColumn& column) {
  // The rows come ordered by this column, and aria-sort says so from the start. The script reads
  // the attribute too: a first click on this heading finds "descending" and turns the table round
  // instead of sorting it the same way again.
  if (column.title == kTeamsSortedBy) {
    page.raw(
        "<th scope=\"col\" data-type=\"number\" "
        "aria-sort=\"descending\">");
    page.raw(column.title);
    page.raw("</th>");
    return;
  }
  page.head(column.title, column.kind == ColumnKind::kNumber);
}

void write_team_row(Page& page, const LeagueOverview& overview,
                    const Ranks& ranks, std::size_t index) {
  const TeamRow& team = overview.teams[index];
  // The same three conditions that give a badge in the name cell, so the marked edge of a row has
  // its reason beside it.
  const bool bad =
      team.found.errors > 0 || team.wrong_values > 0 || team.changed_throughout;
  page.raw(bad ? "<tr class=\"bad\" id=\"" : "<tr id=\"");
  page.raw(row_anchor(index));
  page.raw("\" data-team=\"");
  // Names the section even where the team has none; the script then finds no match for it and goes
  // by the name alone.
  page.raw(team_anchor(index));
  page.raw("\">");
  // A team that is not valued does not count as compared, whatever its comparison says, because it
  // has no figures of the next run to compare.
  const TeamCell row{team, index, ranks,
                     team.valued && compared(team.compared_with), overview};
  for (const TeamColumn& column : kTeamColumns) {
    if (column.needs_valued && !team.valued) {
      page.missing();
    } else {
      column.cell(page, row);
    }
  }
  page.raw("</tr>\n");
}

// What a league too large to show whole leaves out of the page.
void write_left_out(Page& page, const LeagueOverview& overview) {
  page.raw("<p>");
  page.raw(count_of(overview.teams.size(), "team is", "teams are"));
  page.raw(" more than one page shows whole. The table holds ");
  page.count(overview.table_rows);
  page.raw(" of them: the ");
  page.count(kTableEnds);
  page.raw(" most and the ");
  page.count(kTableEnds);
  page.raw(
      " least valuable, and every team that needs attention. A section "
      "with its players is given only to a team that needs attention (");
  page.raw(count_of(overview.sections.size(), "section", "sections"));
  // Even among the teams that need a section there can be more than the page takes; the number
  // wanted is then given beside the number present.
  if (overview.sections_wanted > overview.sections.size()) {
    page.raw(", of ");
    page.count(overview.sections_wanted);
    page.raw(" teams that need one");
  }
  page.raw(
      "). The totals, the charts and the changes count every team; "
      "every player of every team is in the CSV file that "
      "<code>league-overview --csv players.csv</code> writes, and "
      "<code>league-check</code> lists every finding.</p>\n");
}

void write_teams(Page& page, const LeagueOverview& overview,
                 const Ranks& ranks) {
  const LeagueTotals& totals = overview.totals;
  page.raw(
      "<section id=\"teams\">\n<h2 "
      "id=\"teams-title\">Teams by squad value</h2>\n<p>");
  page.raw(count_of(totals.teams, "team", "teams"));
  // Said only when some team could not be valued; otherwise the two numbers are the same.
  if (totals.valued_teams != totals.teams) {
    page.raw(" (");
    page.count(totals.valued_teams);
    page.raw(" valued)");
  }
  page.raw(", ");
  page.raw(count_of(totals.players, "player", "players"));
  page.raw("; squad value ");
  page.raw(group_thousands(totals.squad_value));
  page.raw(", wage bill $");
  page.raw(group_thousands(totals.wage_bill));
  if (totals.compared_teams > 0) {
    const std::string value =
        percent_change(totals.old_shown_value, totals.shown_value);
    const std::string wages =
        percent_change(totals.old_wage_bill, totals.compared_wage_bill);
    // Either percentage can be missing by itself. One that is missing gets a dash beside the
    // other, and with both missing the whole clause goes.
    if (!value.empty() || !wages.empty()) {
      page.raw("; this week: values ");
      page.raw(value.empty() ? "&ndash;" : value);
      page.raw(", wages ");
      page.raw(wages.empty() ? "&ndash;" : wages);
    }
  }
  page.raw(".</p>\n");
  if (!overview.every_section) write_left_out(page, overview);
  // The filter box and the hint about sorting are written hidden and marked data-script; the
  // script shows them when it runs. Without it a reader does not meet controls that do nothing.
  // The empty sort-status paragraph is where the script announces each sort.
  page.raw(
      "<div id=\"filter-box\" class=\"screen-only\" data-script hidden>"
      "<label for=\"filter\">Filter teams and players:</label> <input "
      "id=\"filter\" type=\"search\" autocomplete=\"off\"> <span "
      "id=\"filter-count\" aria-live=\"polite\"></span></div>\n"
      "<p class=\"muted screen-only\" data-script hidden>A column's heading "
      "sorts by it: numbers largest first, names from A; again for the "
      "other way round.</p>\n<p id=\"sort-status\" class=\"sr\" "
      "aria-live=\"polite\"></p>\n"
      "<div class=\"scroll\" tabindex=\"0\" role=\"region\" "
      "aria-labelledby=\"teams-title\"><table class=\"sortable\" "
      "id=\"teams-table\" data-title=\"Teams\">\n<thead><tr>");
  for (const TeamColumn& column : kTeamColumns) {
    write_team_heading(page, column);
  }
  page.raw("</tr></thead>\n<tbody>\n");
  // The ranks are those of the whole league, and the rows left out of a large one are skipped
  // here. The ranks in the table then have gaps, which is right: a team keeps its place in the
  // league.
  for (std::size_t index : ranks.order) {
    if (overview.teams[index].in_table) {
      write_team_row(page, overview, ranks, index);
    }
  }
  page.raw("</tbody>\n</table></div>\n");
  page.raw("</section>\n");
}

// The headings for the cells that player_change_table writes for players still in the league. Both
// branch on `before` in the same way, and a column added to one has to be added to the other.
void player_change_head(Page& page, bool before) {
  page.head("Player", false);
  page.head("Team", false);
  page.head("Pos", false);
  page.head("Age");
  if (before) page.head("Value before");
  page.head(before ? "Value now" : "Value");
  if (before) page.head("Change");
  page.head(before ? "Wage change" : "Wage");
}

void player_change_table(Page& page, const LeagueOverview& overview,
                         const Leaders& leaders, std::string_view id,
                         std::string_view title, std::string_view none,
                         bool gone) {
  page.raw("<div><h3 id=\"");
  page.raw(id);
  page.raw("-title\">");
  page.raw(title);
  page.raw("</h3>\n");
  const std::vector<PlayerLine> players = leaders.sorted();
  // The heading stays and a sentence takes the place of the table, so the reader sees that the
  // list is empty rather than absent.
  if (players.empty()) {
    page.raw("<p class=\"muted\">");
    page.raw(none);
    page.raw("</p></div>\n");
    return;
  }
  // The end of the id decides the shape, so "risers" and "season-risers" both show the value
  // before, now and the change, while "arrivals" shows the value and wage alone. A new table of
  // risers or fallers needs an id that ends so.
  const bool before = id.ends_with("risers") || id.ends_with("fallers");
  page.raw(
      "<div class=\"scroll\" tabindex=\"0\" role=\"region\" "
      "aria-labelledby=\"");
  page.raw(id);
  page.raw("-title\"><table class=\"sortable filtered\" id=\"");
  page.raw(id);
  page.raw("-table\" data-title=\"");
  page.raw(title);
  page.raw("\">\n<thead><tr>");
  if (gone) {
    page.head("Player", false);
    page.head("Team", false);
    page.head("Value was");
    page.head("Wage was");
  } else {
    player_change_head(page, before);
  }
  page.raw("</tr></thead>\n<tbody>\n");
  for (const PlayerLine& player : players) {
    page.raw("<tr><th scope=\"row\">");
    page.text(player.name);
    page.raw("</th><td class=\"text\">");
    team_link(page, overview, player.team);
    page.raw("</td>");
    if (gone) {
      // Shown short but sorted by the full amount, so two players whose short forms look alike
      // still come in the right order.
      page.cell(short_amount(player.old_value), player.old_value);
      page.cell("$" + group_thousands(player.old_wage), player.old_wage);
    } else {
      page.text_cell(position_name(player.position));
      page.number_cell(player.age);
      if (before) {
        page.cell(short_amount(player.old_value), player.old_value);
        page.cell(short_amount(player.value), player.value);
        page.change_cell(player.value - player.old_value,
                         signed_short(player.value - player.old_value));
        page.change_cell(player.wage - player.old_wage,
                         signed_amount(player.wage - player.old_wage));
      } else {
        // The text gives the value as a report would show it; the sort key keeps the exact one.
        page.cell(short_amount(
                      value_as_shown(static_cast<std::int32_t>(player.value))),
                  player.value);
        page.cell("$" + group_thousands(player.wage), player.wage);
      }
    }
    page.raw("</tr>\n");
  }
  page.raw("</tbody>\n</table></div>\n");
  // The table holds the players that the leaders kept, while offered() counts all that were put
  // forward; the difference is told here instead of being dropped in silence.
  if (leaders.offered() > players.size()) {
    page.raw("<p class=\"muted\">And ");
    page.count(leaders.offered() - players.size());
    page.raw(" more.</p>\n");
  }
  page.raw("</div>\n");
}

// One of the tables of players whose value or wage changed.
struct ChangeTable {
  // A reference, so the leaders have to live until the tables are written. write_season keeps its
  // own in local variables for that reason.
  const Leaders& leaders;
  std::string_view id;
  std::string_view title;
  std::string_view none;  // said when no player is in it
  bool gone;              // players who left: only what they were
};

void write_change_tables(Page& page, const LeagueOverview& overview,
                         const std::vector<ChangeTable>& tables) {
  page.raw("<div class=\"columns\">\n");
  for (const ChangeTable& table : tables) {
    player_change_table(page, overview, table.leaders, table.id, table.title,
                        table.none, table.gone);
  }
  page.raw("</div>\n");
}

// How many valued teams were compared with each kind of report.
std::array<std::size_t, 4> teams_by_comparison(const LeagueOverview& overview) {
  // One slot for each Comparison, indexed by its enumerator. The size 4 stands in each function
  // that takes the array, and an enumerator beyond it would need them all changed. Teams that are
  // not valued are left out, as they have no next report to compare.
  std::array<std::size_t, 4> teams{};
  for (const TeamRow& row : overview.teams) {
    if (row.valued) ++teams[static_cast<std::size_t>(row.compared_with)];
  }
  return teams;
}

std::size_t compared_by(const std::array<std::size_t, 4>& teams,
                        Comparison comparison) {
  return teams[static_cast<std::size_t>(comparison)];
}

// The valued teams whose report was there to compare with.
std::size_t with_a_report(const std::array<std::size_t, 4>& teams) {
  // Counts the teams that are up to date as well: their report is there, it just shows no change.
  // That is why this can be above zero while every change is zero.
  return compared_by(teams, Comparison::kPrevious) +
         compared_by(teams, Comparison::kKept) +
         compared_by(teams, Comparison::kUpToDate);
}

// The week's changes counted, and the teams that have none to show.
void write_changes_summary(Page& page, const LeagueOverview& overview,
                           const std::array<std::size_t, 4>& teams) {
  const std::size_t up_to_date = compared_by(teams, Comparison::kUpToDate);
  const std::size_t none = compared_by(teams, Comparison::kNone);
  page.raw("<p>");
  // Counts of zero would read as a quiet week, so a league without any report to compare with gets
  // this sentence instead.
  if (with_a_report(teams) == 0) {
    page.raw("No team's report holds values to compare with.");
  } else {
    // Value and wage are counted separately, so a player who is worth more and also paid more is
    // in both numbers.
    const GroupChange& all = overview.changes.all;
    page.raw(
        "Each player's value and wage since the basis above, values as the "
        "reports show them: " +
        count_of(all.value_up, "player is", "players are") + " worth more, ");
    page.count(all.value_down);
    page.raw(" worth less; ");
    page.count(all.wage_up);
    page.raw(" paid more, ");
    page.count(all.wage_down);
    page.raw(" paid less; " +
             count_of(overview.arrivals.offered(), "player is", "players are") +
             " new and ");
    page.count(overview.departures.offered());
    page.raw(" gone.");
  }
  if (up_to_date > 0) {
    page.raw(" " + count_of(up_to_date, "team's report", "teams' reports") +
             " already hold what the next run writes, and no report before "
             "them is kept: they show no change.");
  }
  if (none > 0) {
    page.raw(" " + count_of(none, "team has", "teams have") +
             " no previous report.");
  }
  page.raw("</p>\n");
}

// The section is written even when there is nothing to compare, because the "more" links of the
// week box lead to it.
void write_changes(Page& page, const LeagueOverview& overview,
                   const std::vector<SweepingChange>& sweeping) {
  const std::array<std::size_t, 4> teams = teams_by_comparison(overview);
  page.raw(
      "<section id=\"changes\">\n<h2 "
      "id=\"changes-title\">The week's changes in full</h2>\n");
  write_changes_summary(page, overview, teams);
  // The same list that gave the attention box its league-wide items, so the heading exists
  // whenever one of them links to it.
  if (!sweeping.empty()) {
    page.raw(
        "<h3 id=\"league-wide\">Changes across the whole league</h3>\n<ul>\n");
    for (const SweepingChange& change : sweeping) {
      page.raw("<li>");
      page.text(change.who);
      page.raw(": ");
      page.text(change.what);
      page.raw(". ");
      page.text(cause_of(overview, change));
      page.raw(".</li>\n");
    }
    page.raw("</ul>\n");
  }
  // With no report to compare with, the summary has already said so, and four empty tables would
  // add nothing.
  if (with_a_report(teams) > 0) {
    write_change_tables(
        page, overview,
        {{overview.risers, "risers", "Risers: most value gained",
          "No player is worth more.", false},
         {overview.fallers, "fallers", "Fallers: most value lost",
          "No player is worth less.", false},
         {overview.arrivals, "arrivals", "New players", "No new player.",
          false},
         {overview.departures, "departures", "Players gone", "No player left.",
          true}});
  }
  page.raw("</section>\n");
}

// The players whose value moved most since the first kept run that has
// them: the season's risers and fallers.
std::pair<Leaders, Leaders> season_movers(const LeagueOverview& overview) {
  // Each holds up to kListedChanges players but counts all that are offered, which gives the "And
  // ... more" line under the table.
  Leaders risers{kListedChanges};
  Leaders fallers{kListedChanges};
  for (std::size_t s = 0; s < overview.sections.size(); ++s) {
    const OverviewTeam& team = overview.sections[s];
    // player_values runs in step with overview.sections, and within a section with its players,
    // because the season was asked for in that order. It is empty without kept runs, hence the
    // checks on both indexes.
    if (s >= overview.season.player_values.size()) break;
    const auto& values_of = overview.season.player_values[s];
    for (std::size_t p = 0; p < team.players.size() && p < values_of.size();
         ++p) {
      // The player's own first figure, not that of the first run: someone who joined in the third
      // kept run is measured from there. A player without any figure is passed over.
      const auto first =
          std::find_if(values_of[p].begin(), values_of[p].end(),
                       [](std::int64_t value) { return value != kNoFigure; });
      if (first == values_of[p].end()) continue;
      const OverviewPlayer& player = team.players[p];
      PlayerLine line;
      line.team = team.index;
      line.order = p;
      line.name = player.name;
      line.position = player.position;
      line.age = player.age;
      line.value = player.value;
      line.wage = player.wage;
      line.old_value = *first;
      line.old_wage = player.wage;
      // Both keys are positive, so each list puts its largest move first. From 400 to 550 is
      // offered to the risers with 150, from 550 to 400 to the fallers with 150; a player at his
      // first value goes to neither.
      if (line.value > line.old_value) risers.offer(line.value - *first, line);
      if (line.value < line.old_value) fallers.offer(*first - line.value, line);
    }
  }
  return {std::move(risers), std::move(fallers)};
}

// A chart of the league over the season, drawn for both widths.
struct SeasonChart {
  std::string_view id;
  std::string_view caption;
  std::string_view label;
  bool money;
  // Which figure of a run the chart draws. With a pointer to the member, one loop makes both
  // charts from the same list of runs.
  std::int64_t SeasonRun::*amount;
};

constexpr auto kSeasonCharts = std::to_array<SeasonChart>({
    {"season-value", "The league's squad value, a point per run",
     "The league's squad value over the season", false,
     &SeasonRun::squad_value},
    {"season-wages", "The league's wage bill, a point per run",
     "The league's wage bill over the season", true, &SeasonRun::wage_bill},
});

void write_season_charts(Page& page, const std::vector<SeasonRun>& runs) {
  page.raw("<div class=\"columns\">");
  for (const SeasonChart& chart : kSeasonCharts) {
    std::vector<SeasonPoint> points;
    points.reserve(runs.size());
    for (const SeasonRun& run : runs) {
      // The first ten characters are the date: "2027-01-04 16:40" gives "2027-01-04". A shorter
      // text is taken whole, since substr from 0 cannot fail.
      points.push_back({run.shown_time.substr(0, 10), run.*chart.amount});
    }
    page.raw("\n<figure id=\"");
    page.raw(chart.id);
    page.raw("\">\n<figcaption>");
    page.raw(chart.caption);
    page.raw("</figcaption>\n");
    // Both drawings go into the page, and the style shows the one that fits the screen.
    for (const std::int64_t width : {kWideChart, kNarrowChart}) {
      page.raw(
          season_line(points, std::string(chart.label), chart.money, width));
    }
    page.raw("\n</figure>");
  }
  page.raw("\n</div>\n");
}

// The league's squad value and wage bill over the kept runs, and the
// players whose value moved most since the first of them.
void write_season(Page& page, const LeagueOverview& overview) {
  const std::vector<SeasonRun>& runs = overview.season.runs;
  page.raw(
      "<section id=\"season\" aria-labelledby=\"season-title\">\n<h2 "
      "id=\"season-title\">The season</h2>\n<p>");
  // No chart can be drawn without a run, so the section is closed here with a sentence that says
  // when the season begins.
  if (runs.empty()) {
    page.raw("No run's summary is kept in ");
    page.raw(kKeptFolder);
    page.raw(" yet: the season starts with the next run.</p>\n</section>\n");
    return;
  }
  page.raw(count_of(runs.size(), "kept run", "kept runs"));
  page.raw(", from ");
  page.text(runs.front().shown_time);
  page.raw(" to ");
  page.text(runs.back().shown_time);
  page.raw(", a point each: the figures of the reports each run wrote.</p>\n");
  write_season_charts(page, runs);
  // Named variables rather than temporaries: the tables below hold references to them.
  const auto [risers, fallers] = season_movers(overview);
  write_change_tables(
      page, overview,
      {{risers, "season-risers",
        "The season's risers, since their first kept run",
        "No player is worth more than at his first kept run.", false},
       {fallers, "season-fallers",
        "The season's fallers, since their first kept run",
        "No player is worth less than at his first kept run.", false}});
  // Players' values were read for the teams with a section. In a league cut down for the page, a
  // big mover of another team can be missing from the two tables, and this line says so.
  if (!overview.every_section) {
    page.raw(
        "<p class=\"muted\">The players' season counts the teams with a "
        "section only.</p>\n");
  }
  page.raw("</section>\n");
}

// Teams that are not valued have no figures and would stand at zero, so they are left out; with
// none left, the section is not written.
void write_charts(Page& page, const LeagueOverview& overview) {
  std::vector<ChartTeam> teams;
  for (const TeamRow& row : overview.teams) {
    if (!row.valued) continue;
    teams.push_back(
        {row.roster_file, row.figures.squad_value, row.figures.wage_bill});
  }
  if (teams.empty()) return;
  constexpr std::size_t kEachEnd = 10;
  page.raw(
      "<section id=\"charts\">\n<h2 "
      "id=\"charts-title\">The teams at a glance</h2>\n<div "
      "class=\"columns\">\n"
      "<figure>\n<figcaption>");
  // Has to agree with what squad_value_bars draws for kEachEnd. Up to 20 teams the two ends cover
  // all of them; from 21 on, the ones in the middle are missing and the caption says which are
  // shown. The 10 in its words is kEachEnd written out.
  page.raw(teams.size() > 2 * kEachEnd
               ? "Squad value: the 10 most and the 10 least valuable teams"
               : "Squad value per team");
  page.raw("</figcaption>\n");
  page.raw(squad_value_bars(teams, kEachEnd, kWideChart));
  page.raw(squad_value_bars(teams, kEachEnd, kNarrowChart));
  page.raw(
      "\n</figure>\n<figure>\n<figcaption>Wage bill against squad value: "
      "each point is a team; further right pays more, higher up is worth "
      "more</figcaption>\n");
  page.raw(wage_value_scatter(teams, kWideChart));
  page.raw(wage_value_scatter(teams, kNarrowChart));
  page.raw("\n</figure>\n</div>\n</section>\n");
}

void write_top_players(Page& page, const LeagueOverview& overview) {
  const std::vector<PlayerLine> top = overview.top.sorted();
  if (top.empty()) return;
  page.raw(
      "<section id=\"top-players\">\n<h2 "
      "id=\"top-title\">The league's most valuable players</h2>\n<div "
      "class=\"scroll\" tabindex=\"0\" role=\"region\" "
      "aria-labelledby=\"top-title\"><table class=\"sortable filtered\" "
      "id=\"top-table\" data-title=\"The most valuable "
      "players\">\n<thead><tr>");
  // The name comes before the rank because the first cell is the row's heading and the column that
  // stays in view when the table is scrolled sideways.
  page.head("Name", false);
  page.head("Rank");
  page.head("Team", false);
  page.head("Pos", false);
  page.head("Age");
  page.head("Wage");
  page.head("Value");
  page.raw("</tr></thead>\n<tbody>\n");
  for (std::size_t rank = 0; rank < top.size(); ++rank) {
    const PlayerLine& player = top[rank];
    page.raw("<tr><th scope=\"row\">");
    page.text(player.name);
    page.raw("</th>");
    page.count_cell(rank + 1);
    page.raw("<td class=\"text\">");
    team_link(page, overview, player.team);
    page.raw("</td>");
    page.text_cell(position_name(player.position));
    page.number_cell(player.age);
    // The dollar sign takes the first place of the buffer and write_wage fills from the second,
    // hence the one extra character. The end that it returns marks the cell's width, blanks
    // included, which without_blanks then cuts. The number itself goes beside it as the sort key.
    char wage[1 + kMaxWageChars] = {'$'};
    page.cell(
        without_blanks(
            wage, write_wage(wage + 1, static_cast<std::int32_t>(player.wage))),
        player.wage);
    char value[kMaxValueChars];
    page.cell(
        without_blanks(
            value, write_value(value, static_cast<std::int32_t>(player.value))),
        player.value);
    page.raw("</tr>\n");
  }
  page.raw("</tbody>\n</table></div>\n</section>\n");
}

void write_finding(Page& page, const Finding& finding) {
  page.raw(finding.severity == Severity::kError ? "<li class=\"error\">"
                                                : "<li class=\"warning\">");
  // A finding can quote a line of a league file, so the finished text is escaped as a whole.
  page.text(format_finding(finding, ""));
  page.raw("</li>\n");
}

void write_findings(Page& page, const LeagueOverview& overview) {
  const std::vector<Finding>& findings = overview.check.findings;
  page.raw(
      "<section id=\"findings\">\n<h2 "
      "id=\"findings-title\">What league-check finds</h2>\n");
  if (findings.empty()) {
    page.raw("<p>Nothing: every file is as the run expects.</p>\n");
  } else {
    page.raw("<ol class=\"findings\">\n");
    // The list stops at kMostFindingsListed so that a badly broken league does not swell the page;
    // the rest are counted below it, with the command that lists them.
    const std::size_t shown = std::min(findings.size(), kMostFindingsListed);
    for (std::size_t i = 0; i < shown; ++i) write_finding(page, findings[i]);
    page.raw("</ol>\n");
    if (shown < findings.size()) {
      page.raw("<p>And ");
      page.raw(count_of(findings.size() - shown, "more line", "more lines"));
      page.raw(": <code>league-check</code> lists every one.</p>\n");
    }
  }
  page.raw("</section>\n");
}

// A report cell, written where it stands, without its filling blanks.
void wage_cell(Page& page, std::int32_t amount) {
  char cell[1 + kMaxWageChars] = {'$'};
  page.cell(without_blanks(cell, write_wage(cell + 1, amount)), amount);
}

// As wage_cell, without a currency sign: the report's own form of a value, sorted by the amount
// behind it.
void value_cell(Page& page, std::int32_t amount) {
  char cell[kMaxValueChars];
  page.cell(without_blanks(cell, write_value(cell, amount)), amount);
}

// The findings that belong to each team with a section.
std::vector<std::vector<const Finding*>> findings_per_section(
    const LeagueOverview& overview) {
  // One list for each team of the league, empty for those without a section, so callers can use
  // the team's index directly. The lists point into overview.check.findings, which has to stay
  // unchanged while they are used.
  std::vector<std::vector<const Finding*>> found(overview.teams.size());
  const TeamList& list = overview.check.team_list;
  std::unordered_map<std::string_view, std::vector<std::size_t>> teams_of_file;
  // Owns the report names that the map's keys refer to. All of them are put in before the first is
  // used as a key: a vector that grows moves its strings, and the views on short ones would then
  // point at nothing. That is why the reports get a loop of their own.
  std::vector<std::string> reports;
  reports.reserve(list.size());
  std::unordered_map<std::size_t, std::size_t> team_of_line;
  for (std::size_t i = 0; i < overview.teams.size() && i < list.size(); ++i) {
    if (!overview.teams[i].has_section) continue;
    // A list and not a single team, because a file can be named by more than one team; each of
    // them then shows its findings.
    teams_of_file[list.roster_file(i)].push_back(i);
    reports.push_back(list.info_file(i));
    if (i < overview.team_lines.size())
      team_of_line.emplace(overview.team_lines[i], i);
  }
  std::size_t next = 0;
  for (std::size_t i = 0; i < overview.teams.size() && i < list.size(); ++i) {
    // Goes through the same teams as the loop above, under the same condition, so `next` meets the
    // reports in the order they were added. If one condition is changed, the other has to follow.
    if (overview.teams[i].has_section)
      teams_of_file[reports[next++]].push_back(i);
  }
  for (const Finding& finding : overview.check.findings) {
    const auto teams = teams_of_file.find(finding.file);
    if (teams != teams_of_file.end()) {
      // A finding in a team's roster or report goes to that team by the file's name.
      for (std::size_t team : teams->second) found[team].push_back(&finding);
    } else if (finding.file == kTeamListFile && finding.line > 0) {
      const auto team = team_of_line.find(finding.line);
      if (team != team_of_line.end()) found[team->second].push_back(&finding);
    }
  }
  return found;
}

// What a cell of a team section's players table is made from.
struct PlayerCell {
  const OverviewPlayer& player;
  // The player's values over the season; nullptr without them.
  const std::vector<std::int64_t>* season;
};

// The change of a compared player's value or wage; "new" for a new
// player, missing without a previous report.
void player_change_cell(Page& page, const PlayerCell& row, bool value) {
  // The value is compared in the form the reports show, because the old one was read from a
  // report; the exact value would show changes that are mere rounding. Wages are compared as they
  // are.
  const OverviewPlayer& player = row.player;
  switch (player.change.standing) {
    case Standing::kCompared: {
      const std::int64_t change =
          value ? value_as_shown(player.value) - player.change.old_value
                : player.wage - player.change.old_wage;
      page.change_cell(change,
                       value ? signed_short(change) : signed_amount(change));
      break;
    }
    case Standing::kNew:
      // Has no number in it, so new players sort after those with a change, in both directions.
      page.cell("new");
      break;
    case Standing::kNoPrevious:
      page.missing();
      break;
  }
}

// The member is a template argument, so the four skill columns share this code and each still
// gives a plain function for the table.
template <std::int32_t OverviewPlayer::*kSkill>
void skill_cell(Page& page, const PlayerCell& row) {
  page.number_cell(row.player.*kSkill);
}

// A column of a team's players table, the report's columns first: its
// heading, its kind, and for each player its cell.
struct PlayerColumn {
  std::string_view title;
  ColumnKind kind;
  // One cell for each call, as for TeamColumn: headings and rows are made from the same table and
  // meet by count alone.
  void (*cell)(Page& page, const PlayerCell& row);
};

// The name has to stay first, as the script's filter looks for players in the first cell of a row.
// The size of this table also gives the width of the heading used in print.
constexpr auto kPlayerColumns = std::to_array<PlayerColumn>({
    {"Name", ColumnKind::kText,
     [](Page& page, const PlayerCell& row) {
       page.raw("<th scope=\"row\">");
       page.text(row.player.name);
       page.raw("</th>");
     }},
    {"Age", ColumnKind::kNumber,
     [](Page& page, const PlayerCell& row) {
       page.number_cell(row.player.age);
     }},
    {"Pos", ColumnKind::kText,
     [](Page& page, const PlayerCell& row) {
       page.text_cell(position_name(row.player.position));
     }},
    {"St", ColumnKind::kNumber, skill_cell<&OverviewPlayer::st>},
    {"Tk", ColumnKind::kNumber, skill_cell<&OverviewPlayer::tk>},
    {"Ps", ColumnKind::kNumber, skill_cell<&OverviewPlayer::ps>},
    {"Sh", ColumnKind::kNumber, skill_cell<&OverviewPlayer::sh>},
    {"Wage", ColumnKind::kNumber,
     [](Page& page, const PlayerCell& row) {
       wage_cell(page, row.player.wage);
     }},
    {"Sta", ColumnKind::kText,
     [](Page& page, const PlayerCell& row) {
       page.text_cell(status_name(row.player.status));
     }},
    {"Value", ColumnKind::kNumber,
     [](Page& page, const PlayerCell& row) {
       value_cell(page, row.player.value);
     }},
    {"Information", ColumnKind::kText,
     [](Page& page, const PlayerCell& row) {
       page.text_cell(row.player.note);
     }},
    {"Value change", ColumnKind::kNumber,
     [](Page& page, const PlayerCell& row) {
       player_change_cell(page, row, true);
     }},
    {"Wage change", ColumnKind::kNumber,
     [](Page& page, const PlayerCell& row) {
       player_change_cell(page, row, false);
     }},
    {"Season", ColumnKind::kNumber,
     [](Page& page, const PlayerCell& row) {
       season_cell(page, row.season, row.player.value);
     }},
});

// The line under a team's heading: its next report's figures and their
// change against the report compared with.
void write_team_summary(Page& page, const LeagueOverview& overview,
                        std::size_t index, const OverviewTeam* team) {
  const TeamRow& row = overview.teams[index];
  const TeamFigures& figures = row.figures;
  page.raw("<p>");
  // Without a value there are no figures, and the findings that follow in the same section give
  // the reason.
  if (!row.valued) {
    page.raw("Not valued: the findings for ");
    page.text(row.roster_file);
    page.raw(" say why.</p>\n");
    return;
  }
  page.raw("Its next report ");
  page.text(overview.check.team_list.info_file(index));
  page.raw(": " + count_of(figures.players, "player", "players") +
           ", squad value " + group_thousands(figures.squad_value) +
           ", wage bill $" + group_thousands(figures.wage_bill));
  // Stops before the changes: without an earlier report the old figures would be zero, and
  // everything would look like a gain.
  if (!compared(row.compared_with)) {
    page.raw("; no previous report.</p>\n");
    return;
  }
  page.raw(std::string("; against the ") +
           (row.compared_with == Comparison::kKept ? "kept copy of the report"
                                                   : "report it replaces") +
           ": values " +
           signed_amount(figures.shown_value - figures.old_shown_value) +
           ", wages " +
           signed_amount(figures.wage_bill - figures.old_wage_bill) + ", " +
           count_of(figures.new_players, "new player", "new players") + ", ");
  page.count(figures.departed);
  page.raw(" gone");
  // The count of those gone comes from the team's row, their names from its section's data.
  // Without the latter the number stands alone.
  if (team != nullptr && !team->departed.empty()) {
    page.raw(" (");
    for (std::size_t i = 0; i < team->departed.size(); ++i) {
      if (i > 0) page.raw(", ");
      page.text(team->departed[i].name);
    }
    page.raw(")");
  }
  page.raw(".</p>\n");
}

// A team's players, a row each, made from the column table.
void write_players_table(Page& page, const LeagueOverview& overview,
                         const std::string& anchor, const OverviewTeam& team) {
  const TeamRow& row = overview.teams[team.index];
  page.raw(
      "<div class=\"scroll\" tabindex=\"0\" role=\"region\" "
      "aria-labelledby=\"");
  page.raw(anchor);
  page.raw("-h\"><table class=\"sortable\" data-title=\"Players of ");
  page.text(row.roster_file);
  // A row with the team's name that is hidden on screen and shown in print, where browsers repeat
  // a table's head on each sheet. It has to come before the row of column headings, because the
  // script takes the last row of the head as the one to sort by.
  page.raw("\">\n<thead><tr class=\"print-name\"><th colspan=\"");
  page.count(kPlayerColumns.size());
  page.raw("\" scope=\"colgroup\">");
  page.text(row.roster_file);
  page.raw("</th></tr><tr>");
  for (const PlayerColumn& column : kPlayerColumns) {
    page.head(column.title, column.kind == ColumnKind::kNumber);
  }
  page.raw("</tr></thead>\n<tbody>\n");
  // The section's number is worked out from its address, so `team` has to be an element of
  // overview.sections itself; a copy would give a meaningless number. It is needed to find the
  // team in the season's values, which follow the order of the sections.
  const auto section =
      static_cast<std::size_t>(&team - overview.sections.data());
  const auto& season = overview.season.player_values;
  for (std::size_t p = 0; p < team.players.size(); ++p) {
    // A section or player beyond the season's values gets a null pointer, and season_cell makes a
    // dash of it.
    const PlayerCell cell{team.players[p],
                          section < season.size() && p < season[section].size()
                              ? &season[section][p]
                              : nullptr};
    page.raw("<tr>");
    for (const PlayerColumn& column : kPlayerColumns) column.cell(page, cell);
    page.raw("</tr>\n");
  }
  page.raw("</tbody>\n</table></div>\n");
}

// `team` is null when the page has no player data for the team; its heading, figures and findings
// are written all the same. The id of the heading, the anchor with "-h", is what the players table
// names as its label.
void write_team_section(Page& page, const LeagueOverview& overview,
                        std::size_t index, const OverviewTeam* team,
                        const std::vector<const Finding*>& findings) {
  const TeamRow& row = overview.teams[index];
  const std::string anchor = team_anchor(index);
  page.raw("<section class=\"team\" id=\"");
  page.raw(anchor);
  page.raw("\">\n<h2 id=\"");
  page.raw(anchor);
  page.raw("-h\">");
  page.text(row.roster_file);
  page.raw("</h2>\n");
  write_team_summary(page, overview, index, team);
  if (!findings.empty()) {
    page.raw("<ul class=\"findings\">\n");
    for (const Finding* finding : findings) write_finding(page, *finding);
    page.raw("</ul>\n");
  }
  // A valued team that was left without players, as happens when more teams need a section than
  // the page takes. A team not valued gets no such line, since it has no players to look up.
  if (row.valued && team == nullptr) {
    page.raw("<p class=\"muted\">Its players are in the CSV file.</p>\n");
  }
  if (team != nullptr && row.valued) {
    write_players_table(page, overview, anchor, *team);
  }
  page.raw("</section>\n");
}

}  // namespace

// Given out with the hash so that the two can be checked against each other from outside.
std::string_view overview_script() { return kScript; }
std::string_view overview_script_hash() { return kScriptHash; }

// Writes the whole page in its final order and returns false when the sink refused a piece; what
// it had taken by then is an incomplete page.
bool write_overview_page(const LeagueOverview& overview,
                         std::string_view version, const PageSink& sink) {
  Page page(sink);
  // Worked out once for the attention box and for the changes in full, so that both speak of the
  // same changes.
  const std::vector<SweepingChange> sweeping =
      sweeping_changes(overview.changes, overview.totals.valued_teams);
  write_head(page, overview);
  write_week(page, overview);
  write_attention(page, overview, sweeping);
  write_season(page, overview);
  const Ranks ranks = rank_teams(overview);
  write_teams(page, overview, ranks);
  write_changes(page, overview, sweeping);
  write_charts(page, overview);
  write_top_players(page, overview);
  write_findings(page, overview);
  const std::vector<std::vector<const Finding*>> findings =
      findings_per_section(overview);
  // Walks the sections alongside the teams and relies on their being in the order of the team
  // list. With sections for teams 2 and 5, team 3 leaves `next` at the section of team 5, the
  // indexes differ, and team 3 is written without players.
  std::size_t next = 0;
  for (std::size_t i = 0; i < overview.teams.size(); ++i) {
    if (!overview.teams[i].has_section) continue;
    while (next < overview.sections.size() && overview.sections[next].index < i)
      ++next;
    const OverviewTeam* team =
        next < overview.sections.size() && overview.sections[next].index == i
            ? &overview.sections[next]
            : nullptr;
    write_team_section(page, overview, i, team, findings[i]);
  }
  page.raw("</main>\n<footer>Written by league-overview ");
  page.text(version);
  page.raw(
      " from the league's files. Wages and values are those the next "
      "run writes into the reports.</footer>\n<script>");
  // Nothing may stand between the tags and the script, not even a line end, because the browser
  // takes the hash over everything between them.
  page.raw(kScript);
  page.raw("</script>\n</body>\n</html>\n");
  return page.finish();
}

// The page as one string, for callers that want it whole. Each piece is copied, since it is a view
// of a buffer that is emptied after the call, and this sink accepts every piece, so the result of
// the writing tells nothing.
std::string compose_overview_page(const LeagueOverview& overview,
                                  std::string_view version) {
  std::string out;
  write_overview_page(overview, version, [&out](std::string_view piece) {
    out += piece;
    return true;
  });
  return out;
}

}  // namespace league
