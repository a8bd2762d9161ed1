#!/usr/bin/env python3
"""Writes a large invented league for the benchmark.

Every team has a roster in the usual aligned layout and a previous report
with a note for every player; the value settings have a row for every main
skill the rosters hold. With --warnings W, the previous reports carry notes
of players who are no longer in the rosters, so that league-check gives W
warnings in all: each such note is one, and each report that has any adds
one that counts them (the run drops those notes).

usage: make_league.py TEAMS FOLDER [--players N] [--seed S] [--warnings W]
"""
import argparse
import os
import random
import sys

COLUMNS = ["Age", "Nat", "St", "Tk", "Ps", "Sh", "Ag", "KAb", "TAb", "PAb",
           "SAb", "Gam", "Sav", "Ktk", "Kps", "Sht", "Gls", "Ass", "DP",
           "Inj", "Sus"]
WIDTHS = {"Nat": 4, "KAb": 4, "TAb": 4, "PAb": 4, "SAb": 4}
NATIONS = ["eng", "sco", "wal", "nir", "irl", "fra", "ger", "esp", "ned"]
MULTIPLIERS = {17: 1150, 18: 1300, 19: 1450, 21: 1100, 23: 1050, 24: 1100,
               25: 1100, 26: 1050, 27: 1000, 28: 950, 29: 900, 31: 900,
               32: 800, 33: 700, 34: 600, 35: 450, 36: 350, 37: 250, 38: 150}
MAX_SKILL = 20


def crlf(lines):
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def player(rng, team, number):
    main = rng.randint(6, MAX_SKILL)
    position = number % 4
    skills = [1, rng.randint(2, main), rng.randint(2, main), rng.randint(2, main)]
    if position == 0:
        skills = [main, rng.randint(1, 5), rng.randint(1, 8), rng.randint(1, 5)]
    else:
        skills[position] = main
    values = {"Age": rng.randint(16, 37), "Nat": rng.choice(NATIONS),
              "St": skills[0], "Tk": skills[1], "Ps": skills[2],
              "Sh": skills[3], "Inj": rng.choice([0] * 9 + [2]),
              "Sus": rng.choice([0] * 12 + [1])}
    name = "T%dP%02d_%s" % (team, number, rng.choice(["Vane", "Rook", "Penn", "Yeo"]))
    return name, values


def roster_text(rng, players):
    header = "Name".ljust(13) + "".join(c.rjust(WIDTHS.get(c, 3) + 1) for c in COLUMNS)
    lines = [header, "-" * len(header)]
    for name, values in players:
        line = name.ljust(13)
        for column in COLUMNS:
            value = values.get(column, rng.randint(0, 60))
            line += str(value).rjust(WIDTHS.get(column, 3) + 1)
        lines.append(line)
    return crlf(lines)


def previous_report(players, gone=0):
    """The report of the last run, with a note for every player; the first
    `gone` of them renamed, as if they had left the team since."""
    lines = ["Name            Age Pos St Tk Ps Sh Wage     Sta  Value   Information",
             "-" * 69]
    for number, (name, v) in enumerate(players):
        if number < gone:
            name = "Gone" + name
        lines.append("%-16s%3d  MF%3d%3d%3d%3d $1,000   OK   100K    note_%d"
                     % (name, v["Age"], v["St"], v["Tk"], v["Ps"], v["Sh"], number))
    return crlf(lines)


def gone_per_team(teams, warnings, players):
    """How many notes of players gone each team's report holds, so that the
    warnings (one per note, one per report with any) come to `warnings`."""
    if warnings == 0:
        return [0] * teams
    per_team = [warnings // teams + (1 if t < warnings % teams else 0)
                for t in range(teams)]
    if min(per_team) < 2 or max(per_team) > players + 1:
        sys.exit("--warnings must be between 2 and %d a team" % (players + 1))
    return [count - 1 for count in per_team]


def settings_text():
    lines = ["Benchmark league value settings", "Key           Number",
             "Second_Skill  300", "Third_Skill   150"]
    lines += ["%-13d %d" % (age, m) for age, m in MULTIPLIERS.items()]
    lines += ["VALUES", "Skill  Val16  Val20  Val22  Val30   Wage", "-" * 40]
    for s in range(1, MAX_SKILL + 1):
        lines.append("%5d %6d %6d %6d %6d %6d" % (s, s * s * 3, s * s * 5, s * s * 6, s * s * 3, s * s * 15 + 100))
    return crlf(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("teams", type=int)
    parser.add_argument("folder")
    parser.add_argument("--players", type=int, default=50)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--warnings", type=int, default=0)
    args = parser.parse_args()
    gone = gone_per_team(args.teams, args.warnings, args.players)
    rng = random.Random(args.seed)
    os.makedirs(args.folder, exist_ok=True)
    names = []
    for team in range(args.teams):
        roster = "t%d" % team
        players = [player(rng, team, n) for n in range(args.players)]
        with open(os.path.join(args.folder, roster), "wb") as f:
            f.write(roster_text(rng, players))
        with open(os.path.join(args.folder, "INFO_" + roster), "wb") as f:
            f.write(previous_report(players, gone[team]))
        names.append(roster)
    with open(os.path.join(args.folder, "teams.dir"), "wb") as f:
        f.write(crlf(names))
    with open(os.path.join(args.folder, "value_settings.dat"), "wb") as f:
        f.write(settings_text())


if __name__ == "__main__":
    main()
