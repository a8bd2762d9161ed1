// Opens league-overview's pages in headless Chromium (Debian's, never a
// downloaded one), driven by puppeteer-core, and checks them as an
// official would meet them:
//
// - axe-core finds no violation, in light and dark mode, on the example
//   league and on a league of 149 teams;
// - the first screen, at 1366x900 and at 390x844, holds the date the page
//   was made, the needs-attention box and the first ranked teams (their
//   boxes in the DOM), and on the phone nothing is wider than the screen
//   (outside the tables' own scroll boxes);
// - every team's section shows its next report's lines, cell for cell, and
//   the teams table its player count and wage bill;
// - the changes are those worked out from the reports before and after a
//   run: each player's value and wage, new and gone players, each team's;
// - a setting planted wrong (an age key) and a roster header planted wrong
//   show in the needs-attention box, linked to their team;
// - sorting (numbers largest first, names in natural order), the filter
//   and printing (page counts on A4 and Letter, no table wider than the
//   paper, each team's table with its name, no screen-only text);
// - no request leaves the page (checked against a control page that makes
//   one), no Content-Security-Policy violation, its script runs, and names
//   and notes that are markup stay text.
//
// usage: node browser_test.mjs --overview EXE --valuation EXE --example DIR
//          --make-league SCRIPT --screenshots DIR --deps DIR [--docs PNG]
// --docs writes the season league's first screen to PNG, from a league in
// a folder named "league" in the system's temporary folder.
// The npm packages are installed from the lock file into DIR of --deps.
// Exits 77 (skipped) where no Chromium is installed, except in CI.
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import {createRequire} from "node:module";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";

const SKIPPED = 77;
const here = path.dirname(fileURLToPath(import.meta.url));

function options() {
  const found = {};
  const args = process.argv.slice(2);
  for (let i = 0; i < args.length; i += 2) {
    found[args[i].replace(/^--/, "")] = path.resolve(args[i + 1]);
  }
  for (const needed of ["overview", "valuation", "example", "make-league",
                        "screenshots", "deps"]) {
    if (!found[needed]) throw new Error("missing --" + needed);
  }
  return found;
}

const failures = [];
function check(condition, message) {
  if (!condition) failures.push(message);
  return condition;
}

// The packages, installed from the lock file when the folder lacks them.
function packages(deps) {
  fs.mkdirSync(deps, {recursive: true});
  const lock = fs.readFileSync(path.join(here, "package-lock.json"), "utf8");
  const installed = path.join(deps, "package-lock.json");
  const done = fs.existsSync(path.join(deps, "node_modules")) &&
      fs.existsSync(installed) && fs.readFileSync(installed, "utf8") === lock;
  if (!done) {
    fs.copyFileSync(path.join(here, "package.json"), path.join(deps, "package.json"));
    fs.writeFileSync(installed, lock);
    const npm = spawnSync("npm", ["ci", "--no-audit", "--no-fund"], {
      cwd: deps, stdio: "inherit",
      env: {...process.env, PUPPETEER_SKIP_DOWNLOAD: "1"}});
    if (npm.status !== 0) throw new Error("npm ci failed in " + deps);
  }
  const require = createRequire(path.join(deps, "package.json"));
  return {
    puppeteer: require("puppeteer-core"),
    axe: fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8"),
  };
}

function run(tool, folder, ...args) {
  return spawnSync(tool, args, {cwd: folder, input: "", encoding: "latin1"});
}

function makeLeague(tools, teams, folder, ...more) {
  const made = spawnSync("python3", [tools["make-league"], String(teams), folder, ...more]);
  if (made.status !== 0) throw new Error("make_league: " + made.stderr);
}

const read = (folder, file) => fs.readFileSync(path.join(folder, file), "latin1");
const write = (folder, file, text) =>
  fs.writeFileSync(path.join(folder, file), text, "latin1");
const rosters = (folder) => read(folder, "teams.dir").split(/\s+/).filter(Boolean);

// A report's player lines, token by token.
function reportLines(folder, roster, name = "INFO_" + roster) {
  const file = path.join(folder, name);
  if (!fs.existsSync(file)) return [];
  return read(folder, name).split("\r\n").slice(2)
      .map((line) => line.split(/\s+/).filter(Boolean))
      .filter((cells) => cells.length >= 11).slice(0, 50);
}

// The lines of the copy of a report that the last run kept.
function keptLines(folder, roster) {
  return reportLines(folder, roster, path.join("previous-reports", "INFO_" + roster));
}

// The kept runs' folders, as the run names them.
const generations = (folder) => {
  const kept = path.join(folder, "previous-reports");
  return fs.existsSync(kept) ? fs.readdirSync(kept).filter((name) => /^run-\d{4,}_/.test(name)) : [];
};

// What a Value cell stands for: 450K, 1.9M, 12.25M.
function shownValue(cell) {
  const m = /^(-?\d+)(?:\.(\d{1,2}))?([KM])$/.exec(cell);
  if (!m) return null;
  if (m[3] === "K") return Number(m[1]) * 1000;
  return Number(m[1]) * 1e6 + Number((m[2] || "").padEnd(6, "0"));
}
const shownWage = (cell) => Number(cell.replace(/^\$/, "").replace(",", ""));
const number = (text) => Number(text.replace(/\u2212/g, "-").replace(/[^0-9.\-]/g, ""));

// A week in a league that a run has just valued: some skills and ages
// change, a player leaves some teams.
function aWeekPasses(folder) {
  rosters(folder).forEach((roster, team) => {
    if (team % 5 !== 0) return;
    const lines = read(folder, roster).split("\r\n");
    // The first player (a goalkeeper: St is his main skill) one point
    // better, or worse at the top of the value table.
    const cells = lines[2].split(/(\s+)/);
    const st = Number(cells[6]);
    cells[6] = String(st < 20 ? st + 1 : st - 1).padStart(cells[6].length);
    lines[2] = cells.join("");
    if (team % 10 === 0) lines.splice(lines.length - 2, 1);  // one leaves
    write(folder, roster, lines.join("\r\n"));
  });
}

async function opened(browser, page, file, viewport, dark = false) {
  await page.setViewport(viewport);
  await page.emulateMediaFeatures([{name: "prefers-color-scheme", value: dark ? "dark" : "light"}]);
  await page.goto("file://" + file, {waitUntil: "load"});
  return page;
}

async function newPage(browser, requests) {
  const page = await browser.newPage();
  page.on("request", (request) => {
    const url = request.url();
    if (!url.startsWith("file:") && !url.startsWith("data:")) requests.push(url);
  });
  await page.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener("securitypolicyviolation",
                              (event) => window.violations.push(event.violatedDirective));
  });
  return page;
}

async function axeViolations(page, axe) {
  await page.evaluate(axe);
  return page.evaluate(async () => {
    const result = await window.axe.run(document, {resultTypes: ["violations"]});
    return result.violations.map((v) => v.id + " (" + v.nodes.length + "): " +
                                 v.nodes.slice(0, 2).map((n) => n.target.join(" ")).join("; "));
  });
}

async function checkFirstScreen(page, what) {
  const boxes = await page.evaluate(() => {
    const box = (element) => {
      if (!element) return null;
      const r = element.getBoundingClientRect();
      return {top: r.top, bottom: r.bottom, left: r.left, right: r.right};
    };
    return {
      height: innerHeight,
      made: box(document.querySelector(".made time")),
      basis: box(document.querySelector("#basis")),
      totals: box(document.querySelector("#week-totals")),
      settings: box(document.querySelector("#week-settings") || document.querySelector("#week-totals")),
      notes: box(document.querySelector("#week-notes") || document.querySelector("#week-totals")),
      risers: box(document.querySelector("#week-risers")),
      fallers: box(document.querySelector("#week-fallers")),
      arrivals: box(document.querySelector("#week-new")),
      departures: box(document.querySelector("#week-gone")),
    };
  });
  for (const piece of ["made", "basis", "totals", "settings", "notes", "risers", "fallers", "arrivals", "departures"]) {
    const box = boxes[piece];
    check(box && box.top >= 0 && box.bottom <= boxes.height,
          `${what}: ${piece} is not on the first screen: ${JSON.stringify(box)}`);
  }
}

async function checkPhoneWidth(page, what) {
  const wide = await page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const found = [];
    if (document.documentElement.scrollWidth > width) found.push("the page scrolls sideways");
    for (const element of document.querySelectorAll("body *")) {
      if (element.closest(".scroll") || element.closest(".sr")) continue;
      const r = element.getBoundingClientRect();
      if (r.width > 0 && (r.right > width + 1 || r.left < -1)) {
        found.push(element.tagName + "." + element.className + " " + Math.round(r.left) + "-" + Math.round(r.right));
      }
    }
    return found.slice(0, 5);
  });
  check(wide.length === 0, `${what}: wider than the phone: ${wide.join(", ")}`);
  // Each table scrolls inside its own box, which the phone holds, with
  // its name column sticky.
  const boxes = await page.evaluate(() => Array.from(document.querySelectorAll("table"), (table) => {
    const box = table.closest(".scroll");
    const first = table.querySelector("tbody th");
    return {id: table.id || table.dataset.title, boxed: !!box,
            right: box ? box.getBoundingClientRect().right : 0, width: document.documentElement.clientWidth,
            sticky: !first || getComputedStyle(first).position === "sticky"};
  }));
  const loose = boxes.filter((b) => !b.boxed || b.right > b.width + 1 || !b.sticky);
  check(loose.length === 0, `${what}: tables not in a scroll box of the phone's width: ${JSON.stringify(loose.slice(0, 3))}`);
  // No text under 12 px, that of the charts as they are drawn included.
  const smallest = await page.evaluate(() => {
    let least = {size: Infinity, text: ""};
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const element = node.parentElement;
      if (!node.textContent.trim() || element.closest(".sr, title, script, style")) continue;
      if (element.getClientRects().length === 0) continue;
      let size = parseFloat(getComputedStyle(element).fontSize);
      const svg = element.closest("svg");
      if (svg) size *= svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
      if (size < least.size) least = {size, text: node.textContent.slice(0, 40)};
    }
    return least;
  });
  check(smallest.size >= 12, `${what}: text of ${smallest.size.toFixed(1)} px at the phone's width: ${smallest.text}`);
}

// Ten kept runs, made as the run leaves them: a folder each with its
// summary, the squad values rising run by run.
function keepRuns(folder, runs) {
  const teams = rosters(folder);
  for (let n = 1; n <= runs; ++n) {
    const day = String(n).padStart(2, "0");
    const generation = path.join(folder, "previous-reports", `run-${String(n).padStart(4, "0")}_2027-01-${day}_10-00`);
    fs.mkdirSync(generation, {recursive: true});
    let summary = "League Valuation's summary\r\n#summary 1\r\n#run 0 2027-01-" + day + " 10:00\r\n";
    for (const roster of teams) {
      const players = reportLines(folder, roster);
      const values = players.map((cells) => Math.max(0, shownValue(cells[9]) - (runs - n) * 10000));
      const wages = players.map((cells) => shownWage(cells[7]));
      summary += `team ${values.reduce((a, b) => a + b, 0)} ${wages.reduce((a, b) => a + b, 0)} ${players.length} INFO_${roster}\r\n`;
      players.forEach((cells, i) => { summary += `player ${values[i]} ${wages[i]} ${cells[0]}\r\n`; });
    }
    fs.writeFileSync(path.join(generation, "summary.txt"), summary, "latin1");
    fs.copyFileSync(path.join(folder, "value_settings.dat"), path.join(generation, "value_settings.dat"));
  }
}

// The DOM's tables: each team section's rows, and the teams table by team.
async function tables(page) {
  return page.evaluate(() => {
    const cells = (row) => Array.from(row.cells, (cell) => ({text: cell.textContent, v: cell.dataset.v}));
    const sections = {};
    for (const section of document.querySelectorAll("section.team")) {
      const table = section.querySelector("table");
      sections[section.querySelector("h2").textContent] =
          table ? Array.from(table.tBodies[0].rows, cells) : [];
    }
    const teams = {};
    for (const row of document.querySelectorAll("#teams-table tbody tr")) {
      teams[row.cells[0].firstChild.textContent] = cells(row);
    }
    const heads = Array.from(document.querySelectorAll("#teams-table thead th"), (th) => th.textContent.replace(/[\u25B2\u25BC]/g, "").trim());
    return {sections, teams, heads};
  });
}

function checkAgainstReports(dom, folder, what) {
  const column = (name) => dom.heads.indexOf(name);
  for (const roster of rosters(folder)) {
    const expected = reportLines(folder, roster).map((cells) => cells.slice(0, 11));
    const shown = (dom.sections[roster] || []).map((row) => row.slice(0, 11).map((c) => c.text));
    check(JSON.stringify(shown) === JSON.stringify(expected),
          `${what}: the section of ${roster} differs from its report:\n${JSON.stringify(shown.slice(0, 2))}\n${JSON.stringify(expected.slice(0, 2))}`);
    const row = dom.teams[roster];
    if (!check(row, `${what}: no row for ${roster}`)) continue;
    check(number(row[column("Players")].text) === expected.length &&
          number(row[column("Wage bill")].text) ===
              expected.reduce((sum, cells) => sum + shownWage(cells[7]), 0),
          `${what}: the teams table's row of ${roster}`);
  }
}

// The changes as the reports before and after a run show them; where a
// report already held what the run wrote, against the copy that the run
// before it kept.
function checkChanges(dom, folder, before, kept, what) {
  const column = (name) => dom.heads.indexOf(name);
  let players = 0;
  for (const roster of rosters(folder)) {
    const now = reportLines(folder, roster);
    // One basis for the whole league: a week's changes since the run.
    const old = before[roster];
    const byName = new Map();
    for (const cells of old) if (!byName.has(cells[0])) byName.set(cells[0], cells);
    const rows = dom.sections[roster] || [];
    now.forEach((cells, i) => {
      const was = byName.get(cells[0]);
      const row = rows[i] || [];
      const shown = row.slice(11, 13).map((c) => c.v === undefined ? c.text : Number(c.v));
      const expected = was
          ? [shownValue(cells[9]) - shownValue(was[9]), shownWage(cells[7]) - shownWage(was[7])]
          : ["new", "new"];
      players += 1;
      check(JSON.stringify(shown) === JSON.stringify(expected),
            `${what}: ${roster} ${cells[0]}: changes ${JSON.stringify(shown)}, the reports say ${JSON.stringify(expected)}`);
    });
    const names = new Set(now.map((cells) => cells[0]));
    const gone = new Set(old.map((cells) => cells[0]).filter((name) => !names.has(name)));
    const sum = (lines, cell) => lines.reduce((total, cells) => total + cell(cells), 0);
    const row = dom.teams[roster];
    const expected = [
      sum(now, (c) => shownValue(c[9])) - sum(old, (c) => shownValue(c[9])),
      sum(now, (c) => shownWage(c[7])) - sum(old, (c) => shownWage(c[7])),
      now.filter((c) => !byName.has(c[0])).length, gone.size];
    const shown = ["Value change", "Wage change", "New", "Gone"].map((name) => number(row[column(name)].text));
    check(JSON.stringify(shown) === JSON.stringify(expected),
          `${what}: ${roster}'s changes in the teams table: ${shown}, the reports say ${expected}`);
  }
  check(players > 7000, `${what}: only ${players} players compared`);
}

async function checkSortAndFilter(page, what) {
  const order = async (column) => page.evaluate((column) =>
    // A team's cell: its link's text, without the marks beside it.
    Array.from(document.querySelectorAll("#teams-table tbody tr"),
               (row) => (row.cells[column].querySelector("a") || row.cells[column]).textContent), column);
  const heads = (await tables(page)).heads;
  const click = (name) => page.evaluate((index) =>
    document.querySelectorAll("#teams-table thead th")[index].querySelector("button").click(), heads.indexOf(name));
  await click("Wage bill");
  const wages = (await order(heads.indexOf("Wage bill"))).map(number);
  check(wages.every((w, i) => i === 0 || wages[i - 1] >= w) && new Set(wages).size > 1,
        `${what}: one click on Wage bill gave ${wages.slice(0, 5)}`);
  const sorted = await page.evaluate(() => ({
    sort: document.querySelectorAll("#teams-table thead th")[5].getAttribute("aria-sort"),
    status: document.getElementById("sort-status").textContent}));
  check(sorted.status.includes("largest first"), `${what}: the sort is not announced: ${sorted.status}`);
  await click("Team");
  const names = await order(0);
  const natural = [...names].sort(new Intl.Collator(undefined, {numeric: true, sensitivity: "base"}).compare);
  check(JSON.stringify(names) === JSON.stringify(natural) && names[1] === "t1" && names[2] === "t2",
        `${what}: one click on Team gave ${names.slice(0, 5)}`);
  await page.type("#filter", "t12");
  await new Promise((resolve) => setTimeout(resolve, 500));
  const shown = await page.evaluate(() => ({
    rows: Array.from(document.querySelectorAll("#teams-table tbody tr")).filter((r) => !r.hidden)
        .map((r) => (r.cells[0].querySelector("a") || r.cells[0]).textContent),
    sections: Array.from(document.querySelectorAll("section.team")).filter((s) => !s.hidden).length,
    count: document.getElementById("filter-count").textContent}));
  const wanted = names.filter((name) => name.includes("t12"));
  check(JSON.stringify(shown.rows.sort()) === JSON.stringify(wanted.sort()) && shown.sections === wanted.length &&
        shown.count.startsWith(wanted.length + " teams"),
        `${what}: the filter t12 shows ${shown.rows.length} rows, ${shown.sections} sections (${shown.count})`);
  await page.evaluate(() => { document.getElementById("filter").value = ""; });
}

async function checkPrint(page, folder, what, work) {
  const pages = {};
  for (const format of ["A4", "Letter"]) {
    const pdf = path.join(work, `${what}-${format}.pdf`);
    await page.pdf({path: pdf, format, preferCSSPageSize: true, printBackground: false});
    pages[format] = (fs.readFileSync(pdf, "latin1").match(/\/Type\s*\/Page\b/g) || []).length;
  }
  // Laid out for print at the width of landscape Letter, the narrower
  // paper (279 mm less 20 mm of margins).
  await page.emulateMediaType("print");
  await page.setViewport({width: Math.floor((279.4 - 20) / 25.4 * 96), height: 700});
  const printed = await page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const tables = Array.from(document.querySelectorAll("table"));
    return {
      cut: tables.filter((t) => t.getBoundingClientRect().right > width + 1).map((t) => t.id || t.dataset.title).slice(0, 3),
      screenOnly: Array.from(document.querySelectorAll(".screen-only, .skip, #filter-box"))
          .filter((e) => getComputedStyle(e).display !== "none").length,
      named: Array.from(document.querySelectorAll("section.team table")).every((t) =>
        getComputedStyle(t.querySelector(".print-name")).display === "table-row" &&
        t.querySelector(".print-name").textContent === t.closest("section").querySelector("h2").textContent),
    };
  });
  await page.emulateMediaType(null);
  check(printed.cut.length === 0, `${what}: printed, these tables are wider than the paper: ${printed.cut}`);
  check(printed.screenOnly === 0, `${what}: ${printed.screenOnly} screen-only pieces are printed`);
  check(printed.named, `${what}: a team's printed table does not carry its name`);
  const teams = rosters(folder).length;
  for (const [format, count] of Object.entries(pages)) {
    check(count >= teams && count <= teams * 3 + 10, `${what}: printed on ${count} ${format} pages`);
  }
  return pages;
}

async function main() {
  const tools = options();
  const chromium = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find((p) => fs.existsSync(p));
  if (!chromium) {
    console.log("no Chromium installed");
    return ["", "false"].includes(process.env.CI || "") ? SKIPPED : 1;
  }
  const {puppeteer, axe} = packages(tools.deps);
  fs.mkdirSync(tools.screenshots, {recursive: true});
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "overview-browser-"));
  const docsLeague = path.join(os.tmpdir(), "league");
  let madeDocsLeague = false;
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking",
           "--disable-component-update", "--no-first-run"]});
  const figures = {};
  try {
    const requests = [];
    const page = await newPage(browser, requests);
    const control = path.join(work, "control.html");
    fs.writeFileSync(control, '<!DOCTYPE html><img src="http://127.0.0.1:9/probe.png">');
    await page.goto("file://" + control, {waitUntil: "load"}).catch(() => {});
    check(requests.length > 0, "the control page's request was not seen: the check cannot see requests");
    requests.length = 0;

    // The example league, and a week in a league of 149 teams.
    // The picture for the README shows the page's header, which names the
    // league's folder: its league lies in a folder of a plain name, made
    // only for it (never one that is already there).
    if (tools.docs) {
      fs.mkdirSync(docsLeague);
      madeDocsLeague = true;
    }
    const leagues = {example: path.join(work, "example"), "league-149": path.join(work, "league-149"),
                     season: tools.docs ? docsLeague : path.join(work, "season")};
    fs.cpSync(tools.example, leagues.example, {recursive: true});
    makeLeague(tools, 149, leagues["league-149"]);
    run(tools.valuation, leagues["league-149"]);
    aWeekPasses(leagues["league-149"]);
    // A season of ten kept runs, and a week since the last.
    makeLeague(tools, 12, leagues.season);
    run(tools.valuation, leagues.season);
    fs.rmSync(path.join(leagues.season, "previous-reports"), {recursive: true, force: true});
    keepRuns(leagues.season, 10);
    aWeekPasses(leagues.season);
    for (const [what, folder] of Object.entries(leagues)) {
      const before = Object.fromEntries(rosters(folder).map((r) => [r, reportLines(folder, r)]));
      const kept = Object.fromEntries(rosters(folder).map((r) => [r, keptLines(folder, r)]));
      const overview = run(tools.overview, folder);
      check(overview.status === 0, `${what}: league-overview: ${overview.stdout}`);
      const file = path.join(folder, "league-overview.html");
      for (const [size, viewport] of [["1366", {width: 1366, height: 900}], ["390", {width: 390, height: 844}]]) {
        await opened(browser, page, file, viewport);
        if (size === "1366" && what === "league-149") {
          figures.load = await page.evaluate(() => performance.getEntriesByType("navigation")[0].loadEventStart);
        }
        await checkFirstScreen(page, `${what} at ${size}`);
        await page.screenshot({path: path.join(tools.screenshots, `${what}-${size}.png`)});
        if (size === "390") await checkPhoneWidth(page, what);
        // Light and dark at both sizes for the example; for the large
        // league, where axe takes most of a minute, light on the desktop.
        const modes = what !== "league-149" ? [false, true] : size === "1366" ? [false] : [];
        for (const dark of modes) {
          if (dark) await opened(browser, page, file, viewport, true);
          const started = Date.now();
          const violations = await axeViolations(page, axe);
          check(violations.length === 0,
                `${what} at ${size}${dark ? ", dark" : ""}: axe finds ${violations.join(" | ")}`);
          console.log(`${what} at ${size}${dark ? ", dark" : ""}: axe in ${Date.now() - started} ms`);
        }
        if (size === "1366") {
          await opened(browser, page, file, viewport, true);
          await page.screenshot({path: path.join(tools.screenshots, `${what}-dark.png`)});
        }
      }
      await opened(browser, page, file, {width: 1366, height: 900});
      const script = await page.evaluate(() => ({
        buttons: document.querySelectorAll("th button").length,
        violations: window.violations}));
      check(script.buttons > 0, `${what}: the page's script did not run`);
      check(script.violations.length === 0, `${what}: CSP violations: ${script.violations}`);
      if (what === "season") {
        const season = await page.evaluate(() => ({
          points: document.querySelectorAll("#season-value svg:not(.narrow) circle.run").length,
          wages: document.querySelectorAll("#season-wages svg:not(.narrow) circle.run").length,
          lines: document.querySelectorAll("#teams-table svg.spark").length,
          players: document.querySelectorAll("section.team svg.spark").length,
          basis: document.getElementById("basis").textContent}));
        check(season.points === 10 && season.wages === 10,
              `season: ${season.points} and ${season.wages} points in the season charts, not one per kept run (10)`);
        check(season.lines === 12 && season.players > 12 * 20,
              `season: ${season.lines} teams' and ${season.players} players' lines of the season`);
        check(season.basis.startsWith("Since the run of 2027-01-10 10:00"), `season: the basis is ${season.basis}`);
        if (tools.docs) await page.screenshot({path: tools.docs});
      }
      if (what !== "season") run(tools.valuation, folder);
      const dom = await tables(page);
      if (what !== "season") checkAgainstReports(dom, folder, what);
      if (what === "league-149") {
        checkChanges(dom, folder, before, kept, what);
        await checkSortAndFilter(page, what);
      }
      await opened(browser, page, file, {width: 1366, height: 900});
      figures[what] = await checkPrint(page, folder, what, work);
    }
    check(requests.length === 0, `requests left the pages: ${requests.slice(0, 3)}`);

    // Mistakes planted in a league a run has valued: a setting (the age
    // key 17 read as 0: every 17-year-old worth 0K), a roster whose header
    // lost a column name, one whose header lacks St.
    const planted = path.join(work, "planted");
    makeLeague(tools, 30, planted);
    run(tools.valuation, planted);
    write(planted, "value_settings.dat", read(planted, "value_settings.dat").replace(/^17( +)\d+/m, "17$1" + "0"));
    write(planted, "t5", read(planted, "t5").replace(" Nat ", " "));
    write(planted, "t7", read(planted, "t7").replace("  St ", "  Xx "));
    run(tools.overview, planted);
    await opened(browser, page, path.join(planted, "league-overview.html"), {width: 1366, height: 900});
    const box = await page.evaluate(() => Array.from(document.querySelectorAll("#attention li"), (li) => ({
      text: li.textContent, links: Array.from(li.querySelectorAll("a"), (a) => a.textContent)})));
    await page.screenshot({path: path.join(tools.screenshots, "planted-1366.png")});
    const item = (start) => box.find((li) => li.text.startsWith(start)) || {text: "", links: []};
    check(item("League-wide change").text.includes("Every player aged 17") &&
          (item("League-wide change").text.includes("the key 17") ||
           (generations(planted).length > 0 && item("League-wide change").text.includes("age 17 1150 to 0"))),
          "the planted age key is not in the needs-attention box: " + JSON.stringify(box));
    check(item("Whole teams changed").links.includes("t5"),
          "the planted header mistake (t5) is not in the needs-attention box: " + JSON.stringify(box));
    check(item("Wrong values").links.includes("t7"),
          "the planted missing St column (t7) is not in the needs-attention box: " + JSON.stringify(box));

    // Names and notes that are markup.
    const hostile = path.join(work, "hostile");
    makeLeague(tools, 1, hostile, "--players", "3");
    const name = "<script>document.title='owned'</script>";
    const note = "<img_src=x_onerror=document.title='owned'>";
    for (const file of ["t0", "INFO_t0"]) {
      let text = read(hostile, file);
      const first = /T0P00_\w+/.exec(text)[0];
      text = text.replaceAll(first, name);
      if (file === "INFO_t0") text = text.replace(/(<script>[^\r]*?)note_0/, "$1" + note);
      write(hostile, file, text);
    }
    run(tools.overview, hostile);
    await opened(browser, page, path.join(hostile, "league-overview.html"), {width: 1366, height: 900});
    const shown = await page.evaluate(() => ({
      title: document.title, scripts: document.scripts.length,
      cells: Array.from(document.querySelectorAll("td, th"), (c) => c.textContent)}));
    check(!shown.title.includes("owned"), "a name ran as a script");
    check(shown.scripts === 1, `${shown.scripts} scripts in the DOM`);
    check(shown.cells.includes(name) && shown.cells.includes(note), "the markup names do not show as text");
  } finally {
    await browser.close();
    fs.rmSync(work, {recursive: true, force: true});
    if (madeDocsLeague) fs.rmSync(docsLeague, {recursive: true, force: true});
  }
  for (const message of failures) console.log("FAILED:", message);
  console.log(`149-team page: load event after ${Math.round(figures.load || 0)} ms; printed on ` +
              `${JSON.stringify(figures["league-149"] || {})} pages, the example on ${JSON.stringify(figures.example || {})}`);
  console.log(`browser test: ${failures.length} failures; screenshots in ${tools.screenshots}`);
  return failures.length ? 1 : 0;
}

process.exit(await main());
