#!/usr/bin/env python3
"""Times whole runs of the tool against the bare file work of the same league.

For each league size: the medians of interleaved runs (each on a fresh copy
of the league, with warm caches) of the tool and of three floors built in
bench/floors.cpp, which do only the file work of the same run (read every
roster and previous report whole, write each report's bytes with one
write):
  - plain: open the report with truncation, write;
  - safe: temporary file, write, close, rename over the report;
  - durable: safe plus fdatasync before each rename and one folder fsync.
Also the tool's user CPU time per team and its peak resident memory (the
"Maximum resident set size" of /usr/bin/time -v, Debian package time).
With --checker, the checker is timed in the same rounds on the same
leagues, with its peak memory; with --overview, league-overview the same
way, and the size of its page and the time the page takes to load in
headless Chromium (navigation start to the load event, the median of five
loads, of three for leagues of 1000 teams and more). With --warnings W
the leagues' previous reports hold notes of players who left, W warnings
of the checker in all (see make_league.py); --no-floors times the tool and
its companions only.

usage: run_benchmark.py TOOL FLOORS [--checker CHECKER] [--overview OVERVIEW]
                        [--folder DIR] [--teams N ...] [--runs N]
                        [--large-runs N] [--warnings W] [--no-floors]
"""
import argparse
import base64
import hashlib
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run_child(command, cwd):
    """Wall seconds, user CPU seconds and exit status of one command."""
    start = time.perf_counter()
    child = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    return wall, usage.ru_utime, os.waitstatus_to_exitcode(status)


def peak_memory_kib(command, cwd):
    """Peak resident KiB of one run, as /usr/bin/time -v reports it (the
    child's own figure: wait4's would count the forked Python)."""
    report = os.path.join(cwd, "..", "time.txt")
    subprocess.run(["/usr/bin/time", "-v", "-o", report] + command, cwd=cwd,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    with open(report) as lines:
        for line in lines:
            if "Maximum resident set size" in line:
                return int(line.split(":")[1])
    sys.exit("no peak memory in " + report)


def fresh_copy(pristine, work):
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(pristine, work)
    # Warm caches: every input read once (and the kept reports of a league
    # that holds an earlier run's previous-reports).
    subprocess.run("find . -type f -exec cat {} + > /dev/null", shell=True,
                   cwd=work, check=True)


def page_load_seconds(page, work, loads=5):
    """How long headless Chromium takes from navigation to the load event
    of `page`, read by a script added to a copy of it (and to its
    policy)."""
    chromium = shutil.which("chromium") or sys.exit("no chromium installed")
    script = ("addEventListener('load',function(){document.body.setAttribute("
              "'data-load-ms',String(performance.now()))})")
    digest = base64.b64encode(hashlib.sha256(script.encode()).digest())
    with open(page, encoding="utf-8") as source:
        text = source.read()
    text = text.replace("script-src '", "script-src 'sha256-%s' '"
                        % digest.decode(), 1)
    text = text.replace("<body>", "<body><script>%s</script>" % script, 1)
    timed = os.path.join(work, "..", "timed-page.html")
    with open(timed, "w", encoding="utf-8") as out:
        out.write(text)
    command = [chromium, "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking",
               "--user-data-dir=" + os.path.join(work, "..", "profile")]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    seconds = []
    for _ in range(loads):
        dom = subprocess.run(command + ["--dump-dom", "file://" + timed],
                             capture_output=True, text=True, check=True).stdout
        seconds.append(float(re.search(r'data-load-ms="([0-9.]+)"',
                                       dom).group(1)) / 1000)
    return statistics.median(seconds)


def measure(tool, floors, companions, teams, folder, runs, warnings=0,
            with_floors=True):
    base = os.path.join(folder, "league-%d" % teams +
                        ("-%dw" % warnings if warnings else ""))
    pristine = os.path.join(base, "pristine")
    if not os.path.isdir(pristine):
        subprocess.run([sys.executable, os.path.join(HERE, "make_league.py"),
                        str(teams), pristine, "--warnings", str(warnings)],
                       check=True)
    # The bytes that the floors write: the reports of one run of the tool.
    reports = os.path.join(base, "reports")
    if not os.path.isdir(reports):
        fresh_copy(pristine, reports)
        run_child([tool], reports)
    work = os.path.join(base, "work")
    times = {"run": []}
    if with_floors:
        times.update({"plain": [], "safe": [], "durable": []})
    for name in companions:
        times[name] = []
    user = []
    for _ in range(runs):
        for name in times:
            fresh_copy(pristine, work)
            if name == "run":
                wall, cpu, status = run_child([tool], work)
                if status != 1:
                    sys.exit("the tool ended with status %d" % status)
                user.append(cpu)
            elif name in companions:
                wall, _, status = run_child([companions[name], "."], work)
                if status not in (0, 1):
                    sys.exit("%s ended with status %d" % (name, status))
            else:
                wall, _, status = run_child([floors, name, reports], work)
                if status != 0:
                    sys.exit("the %s floor failed" % name)
            times[name].append(wall)
    fresh_copy(pristine, work)
    peak = peak_memory_kib([tool], work)
    median = {name: statistics.median(values) for name, values in times.items()}
    run = median["run"]
    if with_floors:
        print("%6d teams  run %7.3f s  plain %7.3f s (%.2f)  safe %7.3f s "
              "(%.2f)  durable %7.3f s (%.2f)  user CPU %5.1f us/team  peak "
              "%5.1f MiB"
              % (teams, run, median["plain"], run / median["plain"],
                 median["safe"], run / median["safe"], median["durable"],
                 run / median["durable"],
                 statistics.median(user) / teams * 1e6, peak / 1024))
    else:
        print("%6d teams  run %7.3f s  user CPU %5.1f us/team  peak %5.1f MiB"
              % (teams, run, statistics.median(user) / teams * 1e6,
                 peak / 1024))
    for name, companion in companions.items():
        companion_peak = peak_memory_kib([companion, "."], work)
        print("%6d teams  %s %7.3f s (%.2f of the run)  peak %5.1f MiB"
              % (teams, name, median[name], median[name] / run,
                 companion_peak / 1024))
    if "overview" in companions:
        page = os.path.join(work, "league-overview.html")
        # A large page loads in seconds: three loads are enough there.
        print("%6d teams  the page (%.1f MB) loads in %.3f s"
              % (teams, os.path.getsize(page) / 1e6,
                 page_load_seconds(page, work, 5 if teams < 1000 else 3)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tool")
    parser.add_argument("floors")
    parser.add_argument("--checker", help="league-check, timed beside")
    parser.add_argument("--overview", help="league-overview, timed beside")
    parser.add_argument("--folder",
                        default=os.path.join(HERE, "..", "build", "bench"))
    parser.add_argument("--teams", type=int, nargs="+",
                        default=[149, 20000, 50000])
    parser.add_argument("--runs", type=int, default=11,
                        help="runs of each league of fewer than 1000 teams")
    parser.add_argument("--large-runs", type=int, default=5,
                        help="runs of each larger league")
    parser.add_argument("--warnings", type=int, default=0,
                        help="the checker's warnings in each league")
    parser.add_argument("--no-floors", action="store_true",
                        help="time the tool and its companions only")
    args = parser.parse_args()
    tool = os.path.abspath(args.tool)
    floors = os.path.abspath(args.floors)
    folder = os.path.abspath(args.folder)
    companions = {name: os.path.abspath(path) for name, path in
                  (("check", args.checker), ("overview", args.overview))
                  if path}
    for teams in args.teams:
        measure(tool, floors, companions, teams, folder,
                args.runs if teams < 1000 else args.large_runs,
                args.warnings, not args.no_floors)


if __name__ == "__main__":
    main()
