#!/usr/bin/env python3
"""Times whole runs of the tool against the bare file work of the same league.

For each league size, in interleaved rounds (each command once a round,
each on a fresh copy of the league with warm caches): the tool, an older
build's tools with --base, and the floors built in bench/floors.cpp, which
do only the file work of the same run on the bytes one run of the tool
left (plain, safe and durable on one thread; parallel, the run's own file
work with its threads and batches, leaving the run's files byte for
byte). Each command's median, least and greatest wall time and the run's
median over its median; the tool's user CPU time per team and each tool's
peak resident memory (the "Maximum resident set size" of /usr/bin/time -v,
Debian package time). With --checker and --overview, league-check and
league-overview the same way, and the time the overview's page takes to
load in headless Chromium (navigation start to the load event, the median
of five loads, of three for leagues of 1000 teams and more). With
--syscalls N..., each command's system calls a team at those sizes, by
strace -f -c. With --warnings W the leagues' previous reports hold notes
of players who left, W warnings of the checker in all (see
make_league.py); --no-floors times the tools only.

usage: run_benchmark.py TOOL FLOORS [--checker CHECKER] [--overview OVERVIEW]
                        [--base FOLDER] [--folder DIR] [--teams N ...]
                        [--runs N] [--large-runs N] [--floors-only NAME ...]
                        [--warnings W] [--no-floors] [--syscalls N ...]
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


def fresh_copy(pristine, work, linked=False):
    """A copy of the league `pristine` in `work`. The copy before is moved
    into the benchmark's trash folder, not removed: on a disk mounted with
    discard every file freed waits for the device, for minutes at 20,000
    teams (empty the trash when the benchmark is done). `linked` copies by
    hard links, which needs no data written: only for commands that
    replace files by rename and never write into one."""
    if os.path.exists(work):
        trash = os.path.join(os.path.dirname(os.path.dirname(work)), "trash")
        os.makedirs(trash, exist_ok=True)
        os.rename(work, os.path.join(trash, "%s-%d-%d" % (
            os.path.basename(os.path.dirname(work)), os.getpid(),
            time.monotonic_ns())))
    shutil.copytree(pristine, work, copy_function=os.link if linked
                    else shutil.copy2)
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


FLOORS = ("plain", "safe", "durable", "parallel")


def spread(values):
    """The median of `values` with their least and greatest."""
    return statistics.median(values), min(values), max(values)


def shown(values):
    median, least, most = spread(values)
    return "%7.3f s [%.3f-%.3f]" % (median, least, most)


def count_calls(command, cwd, teams, before=0):
    """System calls per team of one run under strace -f -c, less `before`
    calls (a floor's reading of what it writes), with the kinds that make
    one call a team or more."""
    summary = os.path.join(cwd, "..", "strace.txt")
    subprocess.run(["strace", "-f", "-c", "-o", summary] + command, cwd=cwd,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    kinds = {}
    total = 0
    with open(summary) as lines:
        for line in lines:
            words = line.split()
            if len(words) >= 5 and words[-1] != "total" and \
                    words[3].isdigit():
                kinds[words[-1]] = int(words[3])
            elif words and words[-1] == "total":
                total = int(words[3])
    many = sorted(((calls, kind) for kind, calls in kinds.items()
                   if calls >= teams), reverse=True)
    return (total - before) / teams, ["%s %.1f" % (kind, calls / teams)
                                      for calls, kind in many]


def reference_run(tool, pristine, base):
    """The folder of one run of the tool on a copy of the league: the bytes
    that the floors write."""
    reports = os.path.join(base, "reports")
    if not os.path.isdir(reports):
        fresh_copy(pristine, reports)
        run_child([tool], reports)
    return reports


def measure(tools, floors, floor_names, teams, folder, runs, warnings=0,
            syscalls=False):
    """`tools`: label -> (command, statuses), timed beside the floors."""
    base = os.path.join(folder, "league-%d" % teams +
                        ("-%dw" % warnings if warnings else ""))
    pristine = os.path.join(base, "pristine")
    if not os.path.isdir(pristine):
        subprocess.run([sys.executable, os.path.join(HERE, "make_league.py"),
                        str(teams), pristine, "--warnings", str(warnings)],
                       check=True)
    reports = reference_run(tools["run"][0][0], pristine, base)
    work = os.path.join(base, "work")
    commands = dict(tools)
    for name in floor_names:
        commands["%s floor" % name] = ([floors, name, reports], (0,))
    if floor_names:
        # What every floor does before its file work: reading the bytes it
        # writes. Its median is taken off each floor's.
        commands["floor setup"] = ([floors, "setup", reports], (0,))
    times = {label: [] for label in commands}
    user = {label: [] for label in commands}
    # Interleaved: each round runs every command once, in turn.
    for _ in range(runs):
        for label, (command, statuses) in commands.items():
            # The plain floor writes into the reports: a copy of its own.
            fresh_copy(pristine, work, linked=label != "plain floor")
            wall, cpu, status = run_child(command, work)
            if status not in statuses:
                sys.exit("%s ended with status %d" % (label, status))
            times[label].append(wall)
            user[label].append(cpu)
    if floor_names:
        setup = statistics.median(times.pop("floor setup"))
        for label in commands:
            if label.endswith(" floor"):
                times[label] = [wall - setup for wall in times[label]]
        del commands["floor setup"]
        print("%d teams: the floors' setup, %.3f s, taken off each floor's "
              "times" % (teams, setup))
    run = statistics.median(times["run"])
    print("%d teams, %d rounds: median [least-greatest], the run's median "
          "over each median" % (teams, runs))
    for label in commands:
        median = statistics.median(times[label])
        line = "  %-16s %s  %5.2f" % (label, shown(times[label]),
                                      run / median)
        if label == "run":
            line += "  user CPU %5.1f us/team" % (
                statistics.median(user[label]) / teams * 1e6)
        if not label.endswith(" floor"):
            fresh_copy(pristine, work, linked=True)
            line += "  peak %5.1f MiB" % (
                peak_memory_kib(commands[label][0], work) / 1024)
        print(line)
    for label in ("check", "overview"):
        if label in times and "base " + label in times:
            print("  %s / run %.2f, base %s / base run %.2f" % (
                label, statistics.median(times[label]) / run, label,
                statistics.median(times["base " + label]) /
                statistics.median(times["base run"])
                if "base run" in times else float("nan")))
    if syscalls:
        setup_calls = 0
        if floor_names:
            fresh_copy(pristine, work, linked=True)
            setup_calls, _ = count_calls([floors, "setup", reports], work, 1)
        for label, (command, _) in commands.items():
            fresh_copy(pristine, work, linked=label != "plain floor")
            before = setup_calls if label.endswith(" floor") else 0
            per_team, kinds = count_calls(command, work, teams, before)
            print("  %-16s %5.1f system calls a team: %s"
                  % (label, per_team, ", ".join(kinds)))
    if "overview" in tools:
        page = os.path.join(work, "league-overview.html")
        fresh_copy(pristine, work, linked=True)
        run_child(tools["overview"][0], work)
        # A large page loads in seconds: three loads are enough there.
        print("  the page (%.1f MB) loads in %.3f s"
              % (os.path.getsize(page) / 1e6,
                 page_load_seconds(page, work, 5 if teams < 1000 else 3)))
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tool")
    parser.add_argument("floors")
    parser.add_argument("--checker", help="league-check, timed beside")
    parser.add_argument("--overview", help="league-overview, timed beside")
    parser.add_argument("--base", help="the folder of an older build's "
                        "tools (league-valuation and, with --checker or "
                        "--overview, theirs), timed in the same rounds")
    parser.add_argument("--folder",
                        default=os.path.join(HERE, "..", "build", "bench"))
    parser.add_argument("--teams", type=int, nargs="+",
                        default=[149, 2000, 20000, 50000])
    parser.add_argument("--runs", type=int, default=21,
                        help="rounds at each league of fewer than 1000 teams")
    parser.add_argument("--large-runs", type=int, default=20,
                        help="rounds at each larger league")
    parser.add_argument("--floors-only", nargs="*", choices=FLOORS,
                        default=list(FLOORS), dest="floor_names",
                        help="the floors timed (all four by default)")
    parser.add_argument("--warnings", type=int, default=0,
                        help="the checker's warnings in each league")
    parser.add_argument("--no-floors", action="store_true",
                        help="time the tools only")
    parser.add_argument("--syscalls", type=int, nargs="*", default=[2000],
                        help="the leagues at which each command's system "
                             "calls are counted by strace -f -c (2000)")
    args = parser.parse_args()
    tool = os.path.abspath(args.tool)
    floors = os.path.abspath(args.floors)
    folder = os.path.abspath(args.folder)
    tools = {"run": ([tool], (1,))}
    if args.base:
        tools["base run"] = ([os.path.join(os.path.abspath(args.base),
                                           "league-valuation")], (1,))
    for label, path in (("check", args.checker),
                        ("overview", args.overview)):
        if not path:
            continue
        tools[label] = ([os.path.abspath(path), "."], (0, 1))
        if args.base:
            tools["base " + label] = (
                [os.path.join(os.path.abspath(args.base),
                              os.path.basename(path)), "."], (0, 1))
    floor_names = [] if args.no_floors else args.floor_names
    per_team = {}
    for teams in args.teams:
        times = measure(tools, floors, floor_names, teams, folder,
                        args.runs if teams < 1000 else args.large_runs,
                        args.warnings, teams in args.syscalls)
        per_team[teams] = {label: statistics.median(values) / teams
                           for label, values in times.items()}
    # Whether the time grows with the league alone: each size's time a
    # team against the next smaller size's.
    sizes = sorted(per_team)
    for smaller, larger in zip(sizes, sizes[1:]):
        print("time a team at %d teams / at %d teams: %s" % (
            larger, smaller, ", ".join(
                "%s %.2f" % (label, per_team[larger][label] /
                             per_team[smaller][label])
                for label in per_team[larger])))


if __name__ == "__main__":
    main()
