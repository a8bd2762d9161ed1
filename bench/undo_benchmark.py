#!/usr/bin/env python3
"""Times --undo and --redo against the least file work of a swap, and a
run with a full history against an older build's run.

Swap: for each league size, one league valued once by TOOL (so that its
newest generation holds every report it replaced), one valued once by
OLD_TOOL, and a copy of the first for the floor (bench/undo_floor.cpp:
read each report and kept copy once, one plan file flushed, one exchange
per report, both folders synced). Each round times, in turn, TOOL --undo,
TOOL --redo, OLD_TOOL --undo (which there puts back the last run's
reports, or the ones it replaced, in turn) and the floor (whose every run
swaps once more). The medians, the spread of the rounds, and the ratios to
the floor are printed. With --strace, the system calls per report of one
--undo (strace -f -c).

History (--history N): one league that TOOL has valued N times, so that
it holds a full history, and one valued by OLD_TOOL; each round values
both once more, in turn, with settings of the round's own, so that every
report changes; TOOL ages its oldest generation out as it goes.

usage: undo_benchmark.py TOOL OLD_TOOL UNDO_FLOOR [--folder DIR]
                         [--teams N ...] [--runs N] [--strace]
                         [--history N]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from run_benchmark import fresh_copy, run_child  # noqa: E402


def pristine_league(folder, teams):
    pristine = os.path.join(folder, "league-%d" % teams, "pristine")
    if not os.path.isdir(pristine):
        subprocess.run([sys.executable, os.path.join(HERE, "make_league.py"),
                        str(teams), pristine], check=True)
    return pristine


def set_second_skill(league, factor):
    """Settings under which every report differs from the last run's."""
    path = os.path.join(league, "value_settings.dat")
    with open(path, "rb") as settings:
        text = settings.read()
    text = re.sub(rb"Second_Skill +\d+", b"Second_Skill  %d" % factor, text)
    with open(path, "wb") as settings:
        settings.write(text)


def timed(command, cwd):
    wall, _, status = run_child(command, cwd)
    if status != 1:
        sys.exit("%s exited %d in %s" % (" ".join(command), status, cwd))
    return wall


def newest_generation(league):
    kept = os.path.join(league, "previous-reports")
    runs = sorted(name for name in os.listdir(kept) if name.startswith("run-"))
    return os.path.join(kept, runs[-1])


def spread(values):
    return "%.3f-%.3f" % (min(values), max(values))


def print_table(title, times, base):
    print(title)
    floor = statistics.median(times[base])
    for label, values in times.items():
        median = statistics.median(values)
        print("  %-22s %8.3f s  (rounds %s)  %5.2fx" %
              (label, median, spread(values), median / floor))


def syscalls_per_report(command, cwd, teams):
    with tempfile.TemporaryDirectory() as folder:
        counts = os.path.join(folder, "strace.txt")
        subprocess.run(["strace", "-f", "-c", "-o", counts] + command,
                       cwd=cwd, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, check=False)
        with open(counts) as lines:
            total = [line.split() for line in lines
                     if line.strip().endswith("total")]
    # % time, seconds, usecs/call, calls, [errors,] "total"
    calls = int(total[-1][3]) if total else 0
    return calls / teams


def time_swaps(args, teams):
    pristine = pristine_league(args.folder, teams)
    base = os.path.join(args.folder, "league-%d" % teams)
    new, old, floor = (os.path.join(base, name)
                       for name in ("swap-new", "swap-old", "swap-floor"))
    for league, tool in ((new, args.tool), (old, args.old_tool)):
        fresh_copy(pristine, league)
        set_second_skill(league, 310)
        timed([tool], league)
    shutil.rmtree(floor, ignore_errors=True)
    shutil.copytree(new, floor)
    generation = newest_generation(floor)
    times = {"floor": [], "--undo": [], "--redo": [], "old --undo": []}
    for _ in range(args.runs):
        times["--undo"].append(timed([args.tool, "--undo"], new))
        times["--redo"].append(timed([args.tool, "--redo"], new))
        times["old --undo"].append(timed([args.old_tool, "--undo"], old))
        wall, _, status = run_child([args.floor, floor, generation], floor)
        if status != 0:
            sys.exit("the floor failed in %s" % floor)
        times["floor"].append(wall)
    print_table("swap of %d reports, %d rounds" % (teams, args.runs), times,
                "floor")
    if args.strace:
        for label, command, league in (
                ("--undo", [args.tool, "--undo"], new),
                ("old --undo", [args.old_tool, "--undo"], old)):
            print("  %-22s %8.1f system calls per report" %
                  (label, syscalls_per_report(command, league, teams)))


def time_history(args, teams):
    pristine = pristine_league(args.folder, teams)
    base = os.path.join(args.folder, "league-%d" % teams)
    new, old = (os.path.join(base, name)
                for name in ("history-new", "history-old"))
    fresh_copy(pristine, new)
    fresh_copy(pristine, old)
    for run in range(args.history):
        set_second_skill(new, 400 + run)
        timed([args.tool], new)
    factor = 400 + args.history
    times = {"old run": [], "run, full history": []}
    for _ in range(args.runs):
        for label, tool, league in (("run, full history", args.tool, new),
                                    ("old run", args.old_tool, old)):
            set_second_skill(league, factor)
            times[label].append(timed([tool], league))
        factor += 1
    print_table("run of %d teams with %d runs kept, %d rounds" %
                (teams, args.history, args.runs), times, "old run")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("old_tool")
    parser.add_argument("floor")
    parser.add_argument("--folder", default="build/bench")
    parser.add_argument("--teams", type=int, nargs="+", default=[2000, 20000])
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--strace", action="store_true")
    parser.add_argument("--history", type=int, default=0)
    args = parser.parse_args()
    args.folder = os.path.abspath(args.folder)
    args.tool, args.old_tool, args.floor = (
        os.path.abspath(path) for path in (args.tool, args.old_tool,
                                           args.floor))
    for teams in args.teams:
        if args.history:
            time_history(args, teams)
        else:
            time_swaps(args, teams)


if __name__ == "__main__":
    main()
