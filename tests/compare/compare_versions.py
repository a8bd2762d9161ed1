#!/usr/bin/env python3
"""Compares what two versions of the three tools do, byte for byte.

The base version (by default 8664363, the last commit before the history
of runs) is built from `git archive` into
build/compare/base-<commit>/ (kept there for the next time) and the current
tree's build is build/release (configured and built if missing, brought up
to date otherwise). Both versions then run the same commands on the same
leagues, each version in its own fresh copy, with standard input empty:
the checker, the overview with its CSV, the valuation, the checker and the
overview again on the reports it wrote; then a week's changes to the files,
check, overview, a second run over the kept folder, `--undo`, a check, and
but at 20,000 teams an overview, a second undo and a check; for the example
league also the command line's cases (help, version, bad options, no
argument). After each command the standard output, the standard error, the
exit status and every entry of the folder (names, kinds, modes, link
targets, bytes) must be the same; the first difference is printed and the
exit status is 1.

What the current version does differently by design since the base, and
how it is compared instead:
- The reports a run replaced are kept as one generation of a history in
  previous-reports (run-<N>_<date>_<time>/) instead of previous-reports
  itself: the folder is not compared entry by entry; the reports the last
  run kept (the base's previous-reports, the current version's newest
  generation, their lists and own files left out) must be the same bytes.
- A second --undo goes one run further back, and --redo returns: the base's
  second --undo (which returned to the newer reports) is the current
  version's --redo. What both print is compared without the run's number,
  the line that tells what the next --undo or --redo would do, and the
  base's "; run --undo again to return to the ... ones".
- The valuation's usage names --redo and --history: the usage text itself
  is left out of what league-valuation prints for help and bad command
  lines.
- The notes a run drops are counted exactly: a note on the line that a
  byte 26 cuts counts too. Where a case has such a line, the counts of
  dropped notes and of notes at risk are masked (COUNTED_EXACTLY).
- The checker notes each setting changed since the last run, with what it
  does to the players' values and wages: those notes are left out
  (SETTINGS_NOTES).
- The overview's page shows the week and the season from the history: its
  bytes are not compared (its own tests, and the browser's, hold it), only
  that it is there, with its mode; the CSV is compared byte for byte.

The leagues: the example league; leagues of bench/make_league.py, the
benchmark's 149 and 20,000 teams among them, one whose previous reports
hold notes of players who left, one of 51 players a team and one of one;
and the mistakes officials make (in files, names and the team list), each
in a small league of its own, and those of one team all together in one.

With --speed, nothing is compared: both versions' league-valuation and
league-check are timed side by side, alternating, on the benchmark's
leagues (bench/compare_builds.py), and the medians and their ratio printed.

usage: compare_versions.py [--base REV] [--jobs N] [--keep] [--only CASE...]
       compare_versions.py --speed [--base REV] [--rounds N] [--teams N ...]
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
BENCH = os.path.join(ROOT, "bench")
sys.path.insert(0, BENCH)
sys.dont_write_bytecode = True  # no __pycache__ left in bench/
import compare_builds  # noqa: E402

DEFAULT_BASE = "8664363"
TOOLS = ("league-valuation", "league-check", "league-overview")
STEP_SECONDS = 600

# What differs from one run to the next however the code is written, and is
# made the same before comparing:
# - the time: the overview's page says when it was made (as people read it
#   and as <time datetime>), the kept folder's list `kept.txt` stamps the run
#   (seconds and minutes) and `--undo` names that run by its minute. The
#   tools take the time from the clock, with no way to fix it, so these
#   texts are masked, and TZ and the locale are fixed so that both versions
#   word the same moment alike;
# - the folder: the overview's page names the absolute path of the league
#   folder, which is each version's own copy; it is replaced by <folder>;
# - temporary names (`~league-<pid>-<random>-<n>.tmp`,
#   `~previous-reports-<pid>-<random>.old`): none should be left, but if a
#   run leaves one or a message names one, the process id and the random
#   digits are masked, so that what is compared is that it is there.
MONTHS = (b"January|February|March|April|May|June|July|August|September|"
          b"October|November|December")
TIME_MASKS = [
    (re.compile(rb"#run [0-9]+ "), b"#run <seconds> "),
    (re.compile(rb"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}"
                rb"[+-][0-9]{2}:[0-9]{2}"), b"<iso time>"),
    (re.compile(rb"[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}"), b"<time>"),
    (re.compile(rb"[0-9]{1,2} (?:" + MONTHS + rb") [0-9]{4}, [0-9]{2}:[0-9]{2}"),
     b"<time>"),
]
TEMPORARY_MASKS = [
    (re.compile(rb"~league-[0-9]+-[0-9a-f]{8}-[0-9]+\.tmp"),
     b"~league-<pid>-<random>-<n>.tmp"),
    (re.compile(rb"~previous-reports-[0-9]+-[0-9a-f]+\.old"),
     b"~previous-reports-<pid>-<random>.old"),
]
# The files whose bytes hold the time; reports, rosters and the CSV do not,
# and are compared unmasked.
TIMED_FILES = ("league-overview.html", "kept.txt", "plan.txt")
# The tools' environment: nothing of the caller's (a LEAGUE_ test switch, a
# locale) reaches either version.
ENVIRONMENT = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC",
               "LC_ALL": "C", "HOME": os.environ.get("HOME", "/")}


class Difference(Exception):
    pass


def fail(message):
    sys.exit("compare_versions: " + message)


# ---------------------------------------------------------------- building


def git(*args):
    result = subprocess.run(["git", "-C", ROOT] + list(args),
                            capture_output=True)
    return result.returncode, result.stdout.decode().strip()


def base_commit(rev):
    status, commit = git("rev-parse", "--verify", "--quiet", rev + "^{commit}")
    if status != 0 or not commit:
        fail("the base revision %s is not in this repository (a shallow "
             "clone? fetch its full history, or name another with --base)"
             % rev)
    return commit


def build_tools(source, build, configure):
    """Configures `build` once and brings the three tools up to date."""
    if not os.path.isfile(os.path.join(build, "CMakeCache.txt")):
        subprocess.run(configure, cwd=source, check=True,
                       stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target"] + list(TOOLS),
                   cwd=source, check=True, stdout=subprocess.DEVNULL)
    return build


def build_base(commit):
    """The base's three tools, built from the commit's tree (git archive:
    no worktree is registered in the repository, so an interrupted build
    leaves nothing in it) and kept under build/compare/."""
    home = os.path.join(ROOT, "build", "compare", "base-" + commit[:12])
    source = os.path.join(home, "source")
    if not os.path.isfile(os.path.join(source, "CMakeLists.txt")):
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(source)
        archive = subprocess.Popen(["git", "-C", ROOT, "archive", commit],
                                   stdout=subprocess.PIPE)
        subprocess.run(["tar", "-x", "-C", source], stdin=archive.stdout,
                       check=True)
        if archive.wait() != 0:
            fail("git archive %s failed" % commit)
    build = os.path.join(home, "build")
    return build_tools(source, build,
                       ["cmake", "-S", source, "-B", build, "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release",
                        "-DLEAGUE_BUILD_TESTS=OFF"])


def build_current():
    build = os.path.join(ROOT, "build", "release")
    return build_tools(ROOT, build, ["cmake", "--preset", "release"])


# ----------------------------------------------------------------- leagues


def make_league(folder, teams, *options):
    subprocess.run([sys.executable, os.path.join(BENCH, "make_league.py"),
                    str(teams), folder] + [str(o) for o in options],
                   check=True)


def benchmark_league(teams):
    """The benchmark's league of `teams` teams, where bench/ keeps it
    (made there if missing, whole or not at all)."""
    pristine = os.path.join(ROOT, "build", "bench", "league-%d" % teams,
                            "pristine")
    if not os.path.isdir(pristine):
        partial = pristine + ".partial-%d" % os.getpid()
        make_league(partial, teams)
        os.rename(partial, pristine)
    return pristine


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def write(folder, name, data):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def edit(folder, name, change):
    write(folder, name, change(read(folder, name)))


def replaced_once(old, new):
    def change(data):
        if old not in data:
            raise RuntimeError("no %r to replace" % old)
        return data.replace(old, new, 1)
    return change


def player_line(data, index):
    """The byte range of player `index` (0 is the first after the header
    and its rule) of a roster or report."""
    lines = data.split(b"\r\n")
    start = sum(len(line) + 2 for line in lines[:index + 2])
    return start, start + len(lines[index + 2])


def changed_player(index, change):
    def apply(data):
        start, end = player_line(data, index)
        return data[:start] + change(data[start:end]) + data[end:]
    return apply


def words_joined(separator):
    def change(data):
        return b"".join(separator.join(line.split()) + b"\r\n"
                        for line in data.split(b"\r\n")[:-1])
    return change


def with_51_players(data):
    """A roster filled up to 51 players with copies of its last one."""
    lines = data.split(b"\r\n")
    last = lines[-2]
    added = [last.replace(b"_", b"_X%02d_" % i, 1)
             for i in range(51 - (len(lines) - 3))]
    return data + b"".join(line + b"\r\n" for line in added)


def team_list_with(folder, *extra):
    edit(folder, "teams.dir",
         lambda data: data + b"".join(name + b"\r\n" for name in extra))


def moved_team(folder, team, new_name):
    """Roster `team` and its report renamed, and named so in the list."""
    old = b"t%d" % team
    for before, after in ((old, new_name),
                          (b"INFO_" + old, b"INFO_" + new_name)):
        target = os.path.join(folder, after.decode())
        os.makedirs(os.path.dirname(target), exist_ok=True)
        os.rename(os.path.join(folder, before.decode()), target)
    edit(folder, "teams.dir",
         replaced_once(b"\r\n" + old + b"\r\n", b"\r\n" + new_name + b"\r\n"))


# The mistakes of one team, t<n>: its roster and previous report as
# officials damage them in Notepad and Excel, and names and notes that the
# page and the CSV must escape.
def in_roster(change):
    return lambda folder, n: edit(folder, "t%d" % n, change)


def in_report(change):
    return lambda folder, n: edit(folder, "INFO_t%d" % n, change)


def in_both(change):
    return lambda folder, n: (in_roster(change)(folder, n),
                              in_report(change)(folder, n))


def of_player(index, old, new):
    """A change of player `index`'s line: its first `old` becomes `new`."""
    return changed_player(index, lambda line: line.replace(old, new, 1))


def path_of(folder, n, name="t%d"):
    return os.path.join(folder, name % n)


def report_moved_into_link(folder, n):
    os.makedirs(os.path.join(folder, "elsewhere"))
    os.rename(path_of(folder, n, "INFO_t%d"),
              path_of(folder, n, "elsewhere/INFO_t%d"))
    os.symlink(path_of("elsewhere", n, "INFO_t%d"),
               path_of(folder, n, "INFO_t%d"))


def folder_for_report(folder, n):
    os.remove(path_of(folder, n, "INFO_t%d"))
    os.mkdir(path_of(folder, n, "INFO_t%d"))


def capitals_listed_too(folder, n):
    shutil.copy(path_of(folder, n), path_of(folder, n, "T%d"))
    team_list_with(folder, b"T%d" % n)


def windows_names(folder, n):
    moved_team(folder, n, b"COM0")
    shutil.copy(os.path.join(folder, "COM0"), os.path.join(folder, "a|b "))
    team_list_with(folder, b"a|b ")


def text_to_escape(folder, n):
    """A name with HTML's and a spreadsheet's marks and a byte of
    Windows-1252, and notes that are formulas."""
    name = of_player(4, b"_", b"<b>&'\"\xe9")
    in_roster(name)(folder, n)
    in_report(name)(folder, n)
    in_report(of_player(4, b"note_4", b'=HYPERLINK("x")'))(folder, n)
    in_report(of_player(5, b"note_5", b"+1;@2\t"))(folder, n)


TEAM_MISTAKES = {
    "short-line": in_roster(
        lambda d: d + b"Coach_Bell 54 eng retired see the board\r\n"),
    "missing-roster": lambda f, n: edit(
        f, "teams.dir", replaced_once(b"\r\nt%d\r\n" % n, b"\r\nT%d\r\n" % n)),
    "utf16-roster": in_roster(
        lambda d: b"\xff\xfe" + d.decode().encode("utf-16-le")),
    "nul-byte": in_roster(lambda d: d[:10] + b"\0" + d[10:]),
    "csv-roster": in_roster(words_joined(b",")),
    "csv-report": in_report(words_joined(b";")),
    "mac-report": in_report(lambda d: d.replace(b"\r\n", b"\r")),
    "mac-roster": in_roster(lambda d: d.replace(b"\r\n", b"\r")),
    "tabs-roster": in_roster(words_joined(b"\t")),
    "bom-roster": in_roster(lambda d: b"\xef\xbb\xbf" + d),
    "header-lacks-nat": in_roster(replaced_once(b"  Nat", b"")),
    "word-more": in_roster(lambda d: d.replace(b" eng ", b" eng R ")),
    "blank-in-name": in_both(of_player(3, b"_", b" ")),
    "renamed-player": in_roster(of_player(7, b"_", b"x")),
    "long-name": in_roster(of_player(9, b"_", b"_Longer_Than_Sixteen_")),
    "ctrl-z-report": in_report(
        lambda d: d[:len(d) // 2] + b"\x1a" + d[len(d) // 2:]),
    "blank-in-wage": in_report(replaced_once(b"$1,000", b"$1, 000")),
    "report-header-typed-over": in_report(
        lambda d: b"Player, notes; see" + d[4:]),
    "out-of-range": in_roster(changed_player(
        0, lambda line: line[:13] + b"99999999999" + line[17:])),
    "player-51": in_roster(with_51_players),
    "no-report": lambda f, n: os.remove(path_of(f, n, "INFO_t%d")),
    "folder-for-report": folder_for_report,
    "report-link": report_moved_into_link,
    "listed-twice": lambda f, n: team_list_with(f, b"t%d" % n),
    "roster-named-like-report": lambda f, n: team_list_with(
        f, b"INFO_t%d" % n, b"./INFO_t%d" % n),
    "other-capitals": capitals_listed_too,
    "sub-folder": lambda f, n: moved_team(f, n, b"sub/t%d" % n),
    "windows-names": windows_names,
    "text-to-escape": text_to_escape,
}


def in_settings(change):
    return lambda folder: edit(folder, "value_settings.dat", change)


# Mistakes of the files every team shares: each stops a run (or reads
# right), so each gets a league of its own.
LEAGUE_MISTAKES = {
    "utf16-team-list": lambda f: edit(
        f, "teams.dir", lambda d: b"\xfe\xff" + d.decode().encode("utf-16-be")),
    "mac-team-list": lambda f: edit(
        f, "teams.dir", lambda d: d.replace(b"\r\n", b"\r")),
    "decimal-key": in_settings(
        replaced_once(b"Second_Skill  300", b"Second_Skill  0.25")),
    "thousands-wage": in_settings(
        replaced_once(b"    300   1600\r\n", b"    300  1,600\r\n")),
    "csv-value-row": in_settings(
        replaced_once(b"   10    300    500    600    300   1600",
                      b"10,300,500,600,300,1600")),
    "mac-settings": in_settings(lambda d: d.replace(b"\r\n", b"\r")),
    "no-settings": lambda f: os.remove(os.path.join(f, "value_settings.dat")),
    "no-team-list": lambda f: os.remove(os.path.join(f, "teams.dir")),
}


def a_week_later(folder):
    """What changes between two runs: a setting (a change across the
    league), and in the first team a player gone and one new. Leagues
    that lack these files are left as they are."""
    settings = os.path.join(folder, "value_settings.dat")
    if os.path.isfile(settings):
        edit(folder, "value_settings.dat",
             lambda d: d.replace(b"Third_Skill   150", b"Third_Skill   180"))
    try:
        first = read(folder, "teams.dir").split(b"\r\n")[0].decode()
        lines = read(folder, first).split(b"\r\n")
    except (OSError, UnicodeDecodeError):
        return
    if len(lines) > 5:
        new = lines[2].replace(lines[2].split()[0], b"New_Signing", 1)
        write(folder, first, b"\r\n".join(lines[:3] + lines[4:-1] + [new, b""]))


def mistakes_everywhere(folder):
    """One league with every team mistake, each in a team of its own, so
    that the checker lists them all at once."""
    make_league(folder, len(TEAM_MISTAKES) + 2, "--seed", 5, "--players", 12)
    for team, mistake in enumerate(TEAM_MISTAKES.values(), start=1):
        mistake(folder, team)


def generated(*options):
    """A league of bench/make_league.py, laid out in the folder given."""
    def lay_out(folder):
        make_league(folder, *options)
        return folder
    return lay_out


def damaged(teams, seed, mistake):
    """A small generated league with one mistake."""
    def lay_out(folder):
        make_league(folder, teams, "--seed", seed, "--players", 10)
        mistake(folder)
        return folder
    return lay_out


def cases():
    """Name, the function that gives the league's folder to copy (laying
    it out in the folder it is handed, or naming one that exists), and the
    commands: "short", "full", or "full" and the command line's cases
    ("command line"). The largest first, so that the others are done beside
    it."""
    example = os.path.join(ROOT, "examples", "league")
    listed = [
        ("benchmark-20000", lambda _: benchmark_league(20000), "short"),
        ("benchmark-149", lambda _: benchmark_league(149), "full"),
        ("example", lambda _: example, "command line"),
        ("generated-small", generated(9, "--seed", 2), "full"),
        ("generated-warnings",
         generated(40, "--seed", 3, "--warnings", 200), "full"),
        ("generated-51-players", generated(6, "--seed", 4, "--players", 51),
         "full"),
        ("generated-1-player", generated(6, "--seed", 6, "--players", 1),
         "full"),
        ("mistakes-together", lambda f: (mistakes_everywhere(f), f)[1], "full"),
    ]
    for name, mistake in TEAM_MISTAKES.items():
        listed.append(("mistake-" + name,
                       damaged(4, 7, lambda f, m=mistake: m(f, 2)), "full"))
    for name, mistake in LEAGUE_MISTAKES.items():
        listed.append(("mistake-" + name, damaged(3, 8, mistake), "full"))
    return listed


# ---------------------------------------------------------------- commands


def command_line_steps():
    """Help, version and bad command lines, in the league folder's parent;
    each touches nothing."""
    steps = []
    for tool in TOOLS:
        # No "/x": on Linux it names a folder, which a machine may have.
        for args in (["--help"], ["-h"], ["/?"], ["--version"], ["-x"],
                     ["--x"], ["league", "other"], ["no-such-folder"],
                     ["--undo"] if tool != "league-valuation" else ["-u"]):
            steps.append((tool, args, "."))
    return steps + [("league-check", ["--", "league"], ".")]


def without_argument_steps():
    """Each tool without an argument, in the league folder: each pauses for
    an Enter that never comes."""
    return [("league-check", [], "league"), ("league-overview", [], "league"),
            ("league-valuation", [], "league")]


WEEK = ("(a week later)", [], "league")


def league_steps(short=False):
    """Check, look, run; again on what the run wrote; then a week's changes
    to the files, and check, look and run again over the kept folder; undo,
    and undo that undo. The short sequence leaves out what follows the
    first undo but a check: at 20,000 teams an undo takes longer than
    anything else."""
    check = ("league-check", ["league"], ".")
    overview = ("league-overview", ["league", "--csv", "players.csv"], ".")
    run = ("league-valuation", ["league"], ".")
    undo = ("league-valuation", ["--undo", "league"], ".")
    # The base's second --undo returned to the newer reports.
    redo = ("league-valuation", ["--undo", "league"], ".",
            ["--redo", "league"])
    steps = [check, overview, run, check, overview, WEEK, check, overview,
             run, undo, check]
    if short:
        return steps
    return steps + [("league-overview", ["league"], "."), redo, check]


def masked(data, folder, timed):
    data = data.replace(os.fsencode(folder), b"<folder>")
    if timed:
        for pattern, mask in TIME_MASKS:
            data = pattern.sub(mask, data)
    for pattern, mask in TEMPORARY_MASKS:
        data = pattern.sub(mask, data)
    return data


def finished(child, what):
    """Standard output, standard error and exit status of a child, which
    is killed if it hangs (waiting for a lock, or for input it cannot get)."""
    try:
        return child.communicate(timeout=STEP_SECONDS) + (child.returncode,)
    except subprocess.TimeoutExpired:
        child.kill()
        child.communicate()
        raise Difference("%s\n%s did not end within %d s" % (
            what, child.args[0], STEP_SECONDS)) from None


def run_step(bin_dir, case_dir, step, version):
    tool, args, where = step[:3]
    if version == "current" and len(step) > 3:
        args = step[3]
    return subprocess.Popen([os.path.join(bin_dir, tool)] + args,
                            cwd=os.path.join(case_dir, where),
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=ENVIRONMENT)


HISTORY = b"league/previous-reports"
PAGE = b"league-overview.html"
GENERATION = re.compile(rb"run-([0-9]+)_")


def last_kept(case_dir):
    """The folder of the reports the last run kept: the base's
    previous-reports, or the newest generation in it."""
    folder = os.path.join(case_dir, os.fsdecode(HISTORY))
    if not os.path.isdir(folder):
        return None
    numbered = []
    for name in os.listdir(folder):
        found = GENERATION.match(os.fsencode(name))
        if found and os.path.isdir(os.path.join(folder, name)):
            numbered.append((int(found.group(1)), name))
    return os.path.join(folder, max(numbered)[1]) if numbered else folder


def kept_reports(case_dir):
    """The reports the last run kept, by name, with their bytes."""
    folder = last_kept(case_dir)
    kept = {}
    if folder is None:
        return kept
    for entry in os.scandir(folder):
        if (entry.is_file(follow_symlinks=False) and
                entry.name not in ("kept.txt", "value_settings.dat",
                                   "summary.txt", "players.txt")):
            with open(entry.path, "rb") as f:
                kept[entry.name] = f.read()
    return kept


def tree(case_dir):
    """Every entry under the case's folder but the history: masked name ->
    (path, lstat)."""
    entries = {}
    pending = [(case_dir, b"")]
    while pending:
        folder, prefix = pending.pop()
        with os.scandir(folder) as listing:
            for entry in listing:
                key = prefix + os.fsencode(entry.name)
                if key == HISTORY:
                    continue
                if b"~" in key:
                    key = masked(key, case_dir, False)
                info = entry.stat(follow_symlinks=False)
                entries[key] = (entry.path, info)
                if stat.S_ISDIR(info.st_mode):
                    pending.append((entry.path, key + b"/"))
    return entries


def describe(path, info):
    """What is compared besides the bytes: the kind, the mode, a link's
    target."""
    if stat.S_ISLNK(info.st_mode):
        return "link to %s" % os.readlink(path)
    kind = "folder" if stat.S_ISDIR(info.st_mode) else "file"
    return "%s of mode %o" % (kind, stat.S_IMODE(info.st_mode))


def unchanged_mark(info):
    """What changes whenever a file's bytes, mode, links or place change:
    the change time cannot be set back, and a file renamed into place is
    another inode."""
    return (info.st_ino, info.st_size, info.st_mtime_ns, info.st_ctime_ns)


def first_difference_in_lines(name, base, current):
    """Where two texts part: the line and column, and the lines around it
    in both, each cut to a window around that column."""
    base_lines = base.split(b"\n")
    current_lines = current.split(b"\n")
    number = next((i for i, (a, b) in enumerate(zip(base_lines, current_lines))
                   if a != b), min(len(base_lines), len(current_lines)))
    a = base_lines[number] if number < len(base_lines) else b""
    b = current_lines[number] if number < len(current_lines) else b""
    column = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y),
                  min(len(a), len(b)))
    start = max(0, column - 60)

    def shown(lines):
        return "\n".join("    %5d  %r" % (i + 1, lines[i][start:start + 140])
                         for i in range(max(0, number - 2),
                                        min(len(lines), number + 3)))
    return ("%s differs at line %d, column %d (%d bytes in the base, %d "
            "now); from column %d:\n  base:\n%s\n  current:\n%s"
            % (name, number + 1, column + 1, len(base), len(current),
               start + 1, shown(base_lines), shown(current_lines)))


def compare_trees(base_dir, current_dir, known_same):
    """Raises a Difference unless both folders hold the same entries.
    `known_same` maps each entry found the same by the last call to both
    sides' unchanged marks; an entry that neither side has touched since is
    not read again (a check writes nothing, a run leaves the rosters)."""
    base, current = tree(base_dir), tree(current_dir)
    same = {}
    for key in sorted(set(base) | set(current)):
        name = key.decode(errors="backslashreplace")
        if key not in current:
            raise Difference("%s is there after the base version only" % name)
        if key not in base:
            raise Difference("%s is there after the current version only"
                             % name)
        (a_path, a_info), (b_path, b_info) = base[key], current[key]
        marks = unchanged_mark(a_info), unchanged_mark(b_info)
        if known_same.get(key) == marks:
            same[key] = marks
            continue
        kinds = describe(a_path, a_info), describe(b_path, b_info)
        if kinds[0] != kinds[1]:
            raise Difference("%s is a %s in the base and a %s now"
                             % (name, kinds[0], kinds[1]))
        if kinds[0].startswith("file") and not key.endswith(PAGE):
            timed = os.path.basename(a_path) in TIMED_FILES
            with open(a_path, "rb") as a, open(b_path, "rb") as b:
                a_bytes = masked(a.read(), base_dir, timed)
                b_bytes = masked(b.read(), current_dir, timed)
            if a_bytes != b_bytes:
                raise Difference(first_difference_in_lines(name, a_bytes,
                                                           b_bytes))
        same[key] = marks
    known_same.clear()
    known_same.update(same)
    base_kept, current_kept = kept_reports(base_dir), kept_reports(current_dir)
    if base_kept != current_kept:
        names = sorted(set(base_kept) ^ set(current_kept)) or sorted(
            n for n in base_kept if base_kept[n] != current_kept[n])
        raise Difference("the reports the last run kept differ: %s"
                         % ", ".join(names[:5]))


SWAP_LINES = [
    (re.compile(rb"; run --undo again to return to the (newer|older) ones"),
     b""),
    (re.compile(rb" \(run [0-9]+\)"), b""),
    (re.compile(rb"\n(league-valuation --undo would|No older run is kept)"
                rb"[^\n]*"), b""),
]
USAGE = re.compile(rb"usage: league-valuation .*", re.DOTALL)
# The run's account: the notes line names its teams and the way back, and
# lines of two new kinds may stand before it.
ACCOUNT_LINES = [
    (re.compile(rb"( notes? w(?:as|ere) not carried over) in [^\n(]*"
                rb"(\(the reports before this run are in previous-reports\))"
                rb": league-valuation --undo puts them back"), rb"\1 \2"),
    (re.compile(rb"^[0-9]+ players? w(?:as|ere) not valued[^\n]*\n", re.M), b""),
    (re.compile(rb"^The values of [0-9]+ teams? are probably wrong"
                rb"[^\n]*\n", re.M), b""),
]


# The cases with a byte 26 that cuts a line with a note, whose counts of
# dropped notes rose by that note.
COUNTED_EXACTLY = {"mistake-ctrl-z-report", "mistakes-together"}
NOTE_COUNTS = [
    (re.compile(rb"the run drops [0-9]+ of"), b"the run drops N of"),
    (re.compile(rb": [0-9]+ after the byte 26"), b": N after the byte 26"),
    (re.compile(rb"[0-9]+ (notes? at risk)"), rb"N \1"),
    (re.compile(rb"^[0-9]+ (notes? w(?:as|ere) not carried over)", re.M),
     rb"N \1"),
]


# The checker's notes of each setting changed since the last run, which the
# base had no history to compare with.
SETTINGS_NOTES = re.compile(
    rb"^[^\n]*value_settings\.dat: note: [^\n]* (?:changed|is new|is gone)"
    rb" since the last run \(<time>\)[^\n]*\n", re.M)


def normal_output(case, step, data):
    """What a step printed, with what differs by design made the same."""
    tool, args = step[0], step[1]
    if tool == "league-check":
        data = SETTINGS_NOTES.sub(b"", data)
    if case in COUNTED_EXACTLY:
        for pattern, mask in NOTE_COUNTS:
            data = pattern.sub(mask, data)
    if tool == "league-valuation" and "--undo" in args:
        for pattern, mask in SWAP_LINES:
            data = pattern.sub(mask, data)
    if tool == "league-valuation":
        data = USAGE.sub(b"usage", data)
        for pattern, mask in ACCOUNT_LINES:
            data = pattern.sub(mask, data)
    return data


def run_case(case, tools, work, keep):
    name, lay_out, commands = case
    pristine = os.path.join(work, "pristine", name)
    source = lay_out(pristine)
    folders = {}
    for version in tools:
        folders[version] = os.path.join(work, version, name)
        shutil.copytree(source, os.path.join(folders[version], "league"),
                        symlinks=True)
    steps = league_steps(short=commands == "short")
    if commands == "command line":
        steps = command_line_steps() + steps + without_argument_steps()
    known_same = {}
    for number, step in enumerate(steps, start=1):
        if step is WEEK:
            for folder in folders.values():
                a_week_later(os.path.join(folder, "league"))
            continue
        started = time.monotonic()
        children = {v: run_step(tools[v], folders[v], step, v)
                    for v in tools}
        what = "%s, step %d: %s %s" % (name, number, step[0], " ".join(step[1]))
        try:
            results = {v: finished(children[v], what) for v in tools}
        except Difference:
            for child in children.values():
                if child.poll() is None:
                    child.kill()
                    child.wait()
            raise
        ran = time.monotonic()
        if keep:
            with open(os.path.join(work, name + ".log"), "ab") as log:
                out, err, status = results["current"]
                log.write(b"== %s (status %d)\n%s%s" % (what.encode(), status,
                                                         out[:2000], err[:2000]))
        try:
            base, current = (results["base"], results["current"])
            for label, index in (("standard output", 0), ("standard error", 1)):
                a = normal_output(name, step,
                                  masked(base[index], folders["base"], True))
                b = normal_output(name, step, masked(current[index],
                                                     folders["current"], True))
                if a != b:
                    raise Difference(first_difference_in_lines(label, a, b))
            if base[2] != current[2]:
                raise Difference("the exit status is %d in the base and %d now"
                                 % (base[2], current[2]))
            compare_trees(folders["base"], folders["current"], known_same)
            if keep:
                with open(os.path.join(work, name + ".times"), "a") as log:
                    log.write("%s: %.2f s to run, %.2f s to compare\n"
                              % (what, ran - started, time.monotonic() - ran))
        except Difference as difference:
            raise Difference("%s\n%s" % (what, difference)) from None
    if not keep:
        for folder in folders.values():
            shutil.rmtree(folder)
        shutil.rmtree(pristine, ignore_errors=True)
    return name, len(steps)


def compare(tools, args):
    work = tempfile.mkdtemp(prefix="league-compare-")
    chosen = [c for c in cases() if not args.only or c[0] in args.only]
    if not chosen:
        fail("no case named " + " ".join(args.only))
    differences = {}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = {pool.submit(run_case, case, tools, work, args.keep): case[0]
                   for case in chosen}
        for future in concurrent.futures.as_completed(futures):
            try:
                name, steps = future.result()
                print("same: %s (%d commands)" % (name, steps), flush=True)
            except Difference as difference:
                differences[futures[future]] = str(difference)
                print("DIFFERENT: %s" % futures[future], flush=True)
    if differences:
        # The first in the list of cases, not the first to finish, so that
        # two runs over the same fault print the same.
        first = next(case[0] for case in chosen if case[0] in differences)
        print("\nThe versions differ in %d of %d leagues. The first:\n%s"
              % (len(differences), len(chosen), differences[first]))
        print("\nThe folders of the leagues that differ are kept in " + work)
        return 1
    if args.keep:
        print("The folders and each league's log are kept in " + work)
    else:
        shutil.rmtree(work)
    print("No difference in %d leagues." % len(chosen))
    return 0


# ------------------------------------------------------------------- speed


def speed(tools, args):
    """Each row as it is measured: the medians and their ratio."""
    folder = os.path.join(ROOT, "build", "bench")
    print("%-7s %-17s %10s %10s %8s" % ("Teams", "Program", "Base", "Current",
                                       "Ratio"), flush=True)
    for teams in args.teams:
        benchmark_league(teams)
        # The checker writes nothing: one copy serves all its rounds.
        for tool, statuses, fresh in (("league-valuation", (1,), True),
                                      ("league-check", (0, 1), False)):
            commands = {v: [os.path.join(tools[v], tool)] for v in tools}
            medians = compare_builds.time_commands(
                commands, teams, folder, args.rounds, statuses, fresh)
            print("%-7d %-17s %8.3f s %8.3f s %8.2f"
                  % (teams, tool, medians["base"], medians["current"],
                     medians["current"] / medians["base"]), flush=True)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--base", default=DEFAULT_BASE,
                        help="the revision to compare with (default %s)"
                        % DEFAULT_BASE)
    parser.add_argument("--jobs", type=int, default=6,
                        help="leagues compared at once")
    parser.add_argument("--keep", action="store_true",
                        help="keep the folders even without a difference, "
                        "and log what the current version printed")
    parser.add_argument("--only", nargs="+", metavar="CASE",
                        help="compare only these leagues")
    parser.add_argument("--speed", action="store_true",
                        help="time both versions instead of comparing them")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--teams", type=int, nargs="+", default=[149, 20000])
    args = parser.parse_args()
    commit = base_commit(args.base)
    print("Building the base %s and the current tree..." % commit[:12],
          flush=True)
    tools = {"base": build_base(commit), "current": build_current()}
    return speed(tools, args) if args.speed else compare(tools, args)


if __name__ == "__main__":
    sys.exit(main())
