#!/usr/bin/env python3
"""Times whole runs of the tool on two generated leagues against two floors.

For each league: the run's wall time (the best of several runs, each on a
fresh copy with warm caches, so that other load on the machine counts
least), teams per second, peak resident memory (the
figure `/usr/bin/time -v` prints as "Maximum resident set size"), and two
floors that do only file work on the same bytes:
  - plain copy: `cat` of every input file and a `cp` of the reports the run
    wrote;
  - durable copy: every report written to a temporary file, flushed to the
    disk (fdatasync), renamed over the old report, and the folder synced
    once at the end, one report after another: what the tool's durable
    replacement costs at the least when done naively.

usage: run_benchmark.py TOOL [--folder DIR] [--runs N] [--large-runs N]
                        [--large-teams N]
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(command, cwd):
    """Wall seconds and exit status of one command."""
    start = time.perf_counter()
    status = subprocess.run(command, cwd=cwd, shell=isinstance(command, str),
                            stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL).returncode
    return time.perf_counter() - start, status


def peak_memory_kib(tool, cwd):
    """Peak resident KiB of one run, as /usr/bin/time -v reports it."""
    report = os.path.join(cwd, "..", "time.txt")
    subprocess.run(["/usr/bin/time", "-v", "-o", report, tool], cwd=cwd,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    with open(report) as lines:
        for line in lines:
            if "Maximum resident set size" in line:
                return int(line.split(":")[1])
    sys.exit("no peak memory in " + report)


def fresh_copy(pristine, work):
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(pristine, work)
    subprocess.run("cat * > /dev/null", shell=True, cwd=work, check=True)


def durable_copy(reports, folder):
    """Seconds to replace every report in `folder` durably, one by one."""
    contents = []
    for report in reports:
        with open(report, "rb") as source:
            contents.append((os.path.basename(report), source.read()))
    start = time.perf_counter()
    for name, data in contents:
        temporary = os.path.join(folder, "~copy.tmp")
        descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL)
        os.write(descriptor, data)
        os.fdatasync(descriptor)
        os.close(descriptor)
        os.rename(temporary, os.path.join(folder, name))
    descriptor = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    os.fsync(descriptor)
    os.close(descriptor)
    return time.perf_counter() - start


def measure(tool, name, teams, folder, runs):
    pristine = os.path.join(folder, "%s-%d" % (name, teams), "pristine")
    if not os.path.isdir(pristine):
        subprocess.run([sys.executable, os.path.join(HERE, "make_league.py"),
                        str(teams), pristine], check=True)
    work = os.path.join(os.path.dirname(pristine), "work")
    floor = os.path.join(os.path.dirname(pristine), "floor")
    tool_times, copy_times, durable_times = [], [], []
    for _ in range(runs):
        fresh_copy(pristine, work)
        seconds, status = timed([tool], work)
        if status != 1:
            sys.exit("the tool ended with status %d" % status)
        tool_times.append(seconds)
        # The floor: every input read once, every report byte written once.
        shutil.rmtree(floor, ignore_errors=True)
        os.makedirs(floor)
        subprocess.run("cat * > /dev/null", shell=True, cwd=work, check=True)
        copy = ("cat teams.dir value_settings.dat t* INFO_* > /dev/null && "
                "cp INFO_* '%s/'" % floor)
        seconds, _ = timed(copy, work)
        copy_times.append(seconds)
        reports = sorted(os.path.join(work, report)
                         for report in os.listdir(work)
                         if report.startswith("INFO_"))
        durable_times.append(durable_copy(reports, floor))
    fresh_copy(pristine, work)
    peak = peak_memory_kib(tool, work)
    run = min(tool_times)
    copy = min(copy_times)
    durable = min(durable_times)
    print("%-8s %6d teams  run %7.3f s  %8.0f teams/s  peak %6.1f MiB  "
          "plain copy %7.3f s (ratio %.2f)  durable copy %7.3f s (ratio %.2f)"
          % (name, teams, run, teams / run, peak / 1024, copy, run / copy,
             durable, run / durable))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tool")
    parser.add_argument("--folder", default=os.path.join(HERE, "..", "build", "bench"))
    parser.add_argument("--runs", type=int, default=20,
                        help="runs of the league of 149 teams")
    parser.add_argument("--large-runs", type=int, default=5,
                        help="runs of the large league")
    parser.add_argument("--large-teams", type=int, default=20000)
    args = parser.parse_args()
    tool = os.path.abspath(args.tool)
    args.folder = os.path.abspath(args.folder)
    measure(tool, "maxima", 149, args.folder, args.runs)
    measure(tool, "large", args.large_teams, args.folder, args.large_runs)


if __name__ == "__main__":
    main()
