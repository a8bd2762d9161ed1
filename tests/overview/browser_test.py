#!/usr/bin/env python3
"""Opens league-overview's pages in headless Chromium and checks them.

For the example league and a generated league of 149 teams of 50 players:
the DOM that the browser builds holds every player line of the reports
that a run writes right after the overview, cell for cell, and each
team's wage bill and player count; the page's script runs under its
Content-Security-Policy and sorts the tables by number and by text; no
request leaves the page (checked against a control page that makes one);
a league whose names and notes are markup shows them as text; and the
page prints whole. A screenshot of each page is kept in the screenshots
folder.

usage: browser_test.py --overview EXE --valuation EXE --example DIR
                       --make-league SCRIPT --screenshots DIR
Exits 77 (skipped) where no Chromium is installed, except in CI.
"""
import argparse
import base64
import hashlib
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77


class Failures:
    def __init__(self):
        self.messages = []

    def check(self, condition, message):
        if not condition:
            self.messages.append(message)
        return condition


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def chromium_command(chromium, profile, *options):
    command = [chromium, "--headless", "--disable-gpu",
               "--disable-background-networking", "--disable-component-update",
               "--disable-default-apps", "--disable-sync", "--no-first-run",
               "--user-data-dir=" + profile]
    if os.geteuid() == 0:  # Chromium's sandbox refuses to run as root
        command.append("--no-sandbox")
    return command + list(options)


def dump_dom(chromium, profile, page, *options):
    command = chromium_command(chromium, profile, *options,
                               "--dump-dom", "file://" + page)
    result = subprocess.run(command, capture_output=True, text=True,
                            timeout=120, check=True)
    return result.stdout


def screenshot(chromium, profile, page, picture, height):
    command = chromium_command(chromium, profile,
                               "--window-size=1280,%d" % height,
                               "--screenshot=" + picture, "file://" + page)
    subprocess.run(command, capture_output=True, timeout=120, check=True)


class Dom(html.parser.HTMLParser):
    """The tables of a page: per table its id, the id and heading of the
    section it stands in, and its body rows as (text, data-v) cells."""

    def __init__(self):
        super().__init__()
        self.tables = []
        self.scripts = 0
        self.title = ""
        self._sections = []  # [id, heading]
        self._table = None
        self._row = None
        self._cell = None
        self._in = {"h2": False, "title": False, "tbody": False}

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        if tag == "section":
            self._sections.append([attributes.get("id", ""), ""])
        elif tag in self._in:
            self._in[tag] = True
        elif tag == "script":
            self.scripts += 1
        elif tag == "table":
            section = self._sections[-1] if self._sections else ["", ""]
            self._table = {"id": attributes.get("id", ""),
                           "section": section[0], "heading": section[1],
                           "rows": []}
            self.tables.append(self._table)
        elif tag == "tr" and self._in["tbody"]:
            self._row = []
        elif tag == "td" and self._row is not None:
            self._cell = ["", attributes.get("data-v")]

    def handle_endtag(self, tag):
        if tag == "section" and self._sections:
            self._sections.pop()
        elif tag in self._in:
            self._in[tag] = False
        elif tag == "td" and self._cell is not None:
            self._row.append(tuple(self._cell))
            self._cell = None
        elif tag == "tr" and self._row is not None:
            self._table["rows"].append(self._row)
            self._row = None

    def handle_data(self, data):
        if self._cell is not None:
            self._cell[0] += data
        if self._in["h2"] and self._sections:
            self._sections[-1][1] += data
        if self._in["title"]:
            self.title += data


def parse(dom_text):
    dom = Dom()
    dom.feed(dom_text)
    return dom


def report_lines(folder, roster):
    with open(os.path.join(folder, "INFO_" + roster), "rb") as report:
        lines = report.read().decode("utf-8").split("\r\n")
    return [line.split() for line in lines[2:] if len(line.split()) == 11]


def whole_wage(cell):
    return int(cell.lstrip("$").replace(",", ""))


def check_against_reports(failures, dom, folder, what):
    """Every team's section shows its report's lines; the teams table its
    player count and wage bill."""
    with open(os.path.join(folder, "teams.dir"), encoding="ascii") as listing:
        rosters = listing.read().split()
    sections = {table["section"]: table for table in dom.tables
                if table["section"].startswith("team-")}
    teams_table = next(t for t in dom.tables if t["id"] == "teams-table")
    failures.check(len(teams_table["rows"]) == len(rosters),
                   "%s: %d rows in the teams table for %d teams"
                   % (what, len(teams_table["rows"]), len(rosters)))
    for number, roster in enumerate(rosters, 1):
        expected = report_lines(folder, roster)
        table = sections.get("team-%d" % number)
        if not failures.check(table is not None,
                              "%s: no section for %s" % (what, roster)):
            continue
        shown = [[text for text, _ in row] for row in table["rows"]]
        failures.check(shown == expected,
                       "%s: the section of %s differs from its report:\n%s\n%s"
                       % (what, roster, shown[:3], expected[:3]))
        row = teams_table["rows"][number - 1]
        failures.check(row[0][0] == roster and
                       int(row[1][1]) == len(expected) and
                       int(row[3][1]) == sum(whole_wage(l[7]) for l in expected),
                       "%s: the teams table's row of %s: %s" % (what, roster, row[:4]))


def script_hash(script):
    digest = hashlib.sha256(script.encode("utf-8")).digest()
    return "sha256-" + base64.b64encode(digest).decode("ascii")


def with_script(page_text, script):
    """The page with `script` run at its end, which its policy allows."""
    page_text = page_text.replace(
        "script-src '", "script-src '%s' '" % script_hash(script), 1)
    return page_text.replace("</body>", "<script>%s</script></body>" % script)


def check_policy(failures, page_text):
    own = re.search(r"<script>(.*?)</script>", page_text, re.S).group(1)
    failures.check("script-src '%s'" % script_hash(own) in page_text,
                   "the page's policy does not hold its own script's hash")
    failures.check("default-src 'none'" in page_text,
                   "the page's policy lets requests out")


def check_sorting(failures, chromium, profile, page, work):
    with open(page, encoding="utf-8") as source:
        page_text = source.read()
    clicks = {
        # Squad value, twice: the most valuable first.
        "value": "var b=document.querySelector('#teams-table th:nth-child(3)"
                 " button');b.click();b.click();",
        # Team, once: by name.
        "name": "document.querySelector('#teams-table th:nth-child(1) "
                "button').click();",
    }
    for what, script in clicks.items():
        sorted_page = os.path.join(work, "sorted-%s.html" % what)
        with open(sorted_page, "w", encoding="utf-8") as out:
            out.write(with_script(page_text, script))
        rows = next(t for t in parse(dump_dom(chromium, profile, sorted_page))
                    .tables if t["id"] == "teams-table")["rows"]
        if what == "value":
            values = [int(row[2][1]) for row in rows]
            failures.check(values == sorted(values, reverse=True) and
                           len(set(values)) > 1,
                           "sorting by squad value gave %s" % values[:10])
        else:
            names = [row[0][0] for row in rows]
            failures.check(names == sorted(names, key=str.lower),
                           "sorting by team gave %s" % names[:10])


def requests_of(chromium, profile, page, work):
    """The URLs that the page itself asked for, from Chromium's net log;
    the browser's own requests have no origin."""
    log = os.path.join(work, "net-log.json")
    dump_dom(chromium, profile, page, "--log-net-log=" + log)
    with open(log, encoding="utf-8") as source:
        net_log = json.load(source)
    start_job = net_log["constants"]["logEventTypes"]["URL_REQUEST_START_JOB"]
    urls = []
    for event in net_log["events"]:
        parameters = event.get("params", {})
        # The job's start holds its URL; its end holds only the outcome.
        if (event["type"] == start_job and "url" in parameters and
                parameters.get("initiator") != "not an origin"):
            urls.append(parameters["url"])
    return [url for url in urls if not url.startswith(("file:", "data:"))]


def check_no_request(failures, chromium, profile, page, work):
    control = os.path.join(work, "control.html")
    with open(control, "w", encoding="utf-8") as out:
        out.write('<!DOCTYPE html><img src="http://127.0.0.1:9/probe.png">')
    if not failures.check(requests_of(chromium, profile, control, work),
                          "the net log shows no request of the control page: "
                          "the check cannot see requests"):
        return
    leaving = requests_of(chromium, profile, page, work)
    failures.check(not leaving, "requests left the page: %s" % leaving)


def printed_pages(chromium, profile, page, work):
    """The pages of the PDF that printing `page` gives."""
    pdf = os.path.join(work, "printed.pdf")
    command = chromium_command(chromium, profile, "--print-to-pdf=" + pdf,
                               "file://" + page)
    subprocess.run(command, capture_output=True, timeout=120, check=True)
    with open(pdf, "rb") as source:
        return len(re.findall(rb"/Type\s*/Page\b", source.read()))


def run_tool(tool, folder, *arguments):
    return subprocess.run([tool, *arguments], cwd=folder,
                          stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=300)


def hostile_league(make_league, folder):
    """A league of one team whose player names and notes are markup."""
    subprocess.run([sys.executable, make_league, "1", folder,
                    "--players", "3"], check=True)
    with open(os.path.join(folder, "teams.dir"), encoding="ascii") as listing:
        roster = listing.read().split()[0]
    name = "<script>document.title='owned'</script>"
    note = "<img_src=x_onerror=document.title='owned'>"
    for file in (roster, "INFO_" + roster):
        path = os.path.join(folder, file)
        with open(path, "rb") as source:
            text = source.read().decode("ascii")
        first = re.search(r"T0P00_\w+", text).group(0)
        text = text.replace(first, name)
        if file.startswith("INFO_"):
            lines = text.split("\r\n")
            line = next(i for i, l in enumerate(lines) if l.startswith(name))
            lines[line] = lines[line].rsplit(" ", 1)[0] + " " + note
            text = "\r\n".join(lines)
        with open(path, "wb") as out:
            out.write(text.encode("ascii"))
    return name, note


def check_hostile(failures, chromium, profile, tools, make_league, work):
    folder = os.path.join(work, "hostile")
    name, note = hostile_league(make_league, folder)
    run_tool(tools.overview, folder)
    dom = parse(dump_dom(chromium, profile,
                         os.path.join(folder, "league-overview.html")))
    failures.check("owned" not in dom.title, "a name ran as a script")
    failures.check(dom.scripts == 1, "%d scripts in the DOM" % dom.scripts)
    cells = [cell[0] for table in dom.tables for row in table["rows"]
             for cell in row]
    failures.check(name in cells and note in cells,
                   "the markup names do not show as text")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--overview", required=True)
    parser.add_argument("--valuation", required=True)
    parser.add_argument("--example", required=True)
    parser.add_argument("--make-league", required=True)
    parser.add_argument("--screenshots", required=True)
    tools = parser.parse_args()
    for tool in ("overview", "valuation", "example", "make_league"):
        setattr(tools, tool, os.path.abspath(getattr(tools, tool)))
    chromium = find_chromium()
    if chromium is None:
        print("no Chromium installed")
        in_ci = os.environ.get("CI", "") not in ("", "false")
        return 1 if in_ci else SKIPPED
    os.makedirs(tools.screenshots, exist_ok=True)
    failures = Failures()
    with tempfile.TemporaryDirectory() as work:
        profile = os.path.join(work, "profile")
        leagues = {"example": None, "league-149": 149}
        for what, teams in leagues.items():
            folder = os.path.join(work, what)
            if teams is None:
                shutil.copytree(tools.example, folder)
            else:
                subprocess.run([sys.executable, tools.make_league, str(teams),
                                folder], check=True)
            overview = run_tool(tools.overview, folder)
            failures.check(overview.returncode == 0,
                           "%s: league-overview: %s" % (what, overview.stdout))
            page = os.path.join(folder, "league-overview.html")
            with open(page, encoding="utf-8") as source:
                page_text = source.read()
            dom_text = dump_dom(chromium, profile, page)
            dom = parse(dom_text)
            failures.check('<button type="button">' in dom_text,
                           "%s: the page's script did not run" % what)
            run_tool(tools.valuation, folder)
            check_against_reports(failures, dom, folder, what)
            check_policy(failures, page_text)
            screenshot(chromium, profile, page,
                       os.path.join(tools.screenshots, what + ".png"),
                       2400 if teams is None else 4000)
            if teams is None:
                check_no_request(failures, chromium, profile, page, work)
                # Every team's section is printed, not only the window.
                pages = printed_pages(chromium, profile, page, work)
                failures.check(pages >= 4, "%s printed on %d pages" % (what, pages))
            else:  # the team list is not in the order of the names
                check_sorting(failures, chromium, profile, page, work)
        check_hostile(failures, chromium, profile, tools, tools.make_league,
                      work)
    for message in failures.messages:
        print("FAILED:", message)
    print("browser test: %d failures; screenshots in %s"
          % (len(failures.messages), tools.screenshots))
    return 1 if failures.messages else 0


if __name__ == "__main__":
    sys.exit(main())
