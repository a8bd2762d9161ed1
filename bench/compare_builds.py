#!/usr/bin/env python3
"""Times two builds of the tool side by side on the benchmark's leagues.

Each round runs every tool once, in turn, each on a fresh copy of the
league with warm caches; the medians of the wall times and their ratio to
the first tool are printed. Use it to decide whether a mechanism (threads,
batches) pays: build the tool with and without it, and compare.

usage: compare_builds.py TOOL OTHER_TOOL... [--folder DIR] [--teams N ...]
                         [--runs N] [--large-runs N]
"""
import argparse
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from run_benchmark import fresh_copy, run_child  # noqa: E402


def time_commands(commands, teams, folder, runs, statuses=(1,), fresh=True):
    """The median wall time of each command (label -> argument list) on
    the benchmark's league of `teams` teams: each round runs every command
    once, in turn, each on a fresh copy of the league with warm caches
    (with `fresh` false, all on one copy: for commands that write
    nothing)."""
    pristine = os.path.join(folder, "league-%d" % teams, "pristine")
    if not os.path.isdir(pristine):
        subprocess.run([sys.executable, os.path.join(HERE, "make_league.py"),
                        str(teams), pristine], check=True)
    work = os.path.join(folder, "league-%d" % teams, "compare")
    times = {label: [] for label in commands}
    if not fresh:
        fresh_copy(pristine, work)
    for _ in range(runs):
        for label, command in commands.items():
            if fresh:
                fresh_copy(pristine, work)
            wall, _, status = run_child(command, work)
            if status not in statuses:
                sys.exit("%s ended with status %d" % (" ".join(command),
                                                      status))
            times[label].append(wall)
    return {label: statistics.median(walls) for label, walls in times.items()}


def compare(tools, teams, folder, runs):
    medians = time_commands({tool: [tool] for tool in tools}, teams, folder,
                            runs)
    first = medians[tools[0]]
    for tool in tools:
        print("%6d teams  %7.3f s  %.2f  %s" % (teams, medians[tool],
                                                medians[tool] / first, tool))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tools", nargs="+")
    parser.add_argument("--folder",
                        default=os.path.join(HERE, "..", "build", "bench"))
    parser.add_argument("--teams", type=int, nargs="+", default=[149, 20000])
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--large-runs", type=int, default=7)
    args = parser.parse_args()
    tools = [os.path.abspath(tool) for tool in args.tools]
    for teams in args.teams:
        compare(tools, teams, os.path.abspath(args.folder),
                args.runs if teams < 1000 else args.large_runs)


if __name__ == "__main__":
    main()
