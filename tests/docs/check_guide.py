#!/usr/bin/env python3
"""Fails unless the user's guide is plain text and holds every message text
the tools print.

The guide, docs/guide.txt, is what the package ships as guide.txt and what
officials read in Notepad: lines of at most 80 characters, no Markdown
marks (no backquotes, no ** or __, no tables of |, no # headings, no
pictures), tables as aligned columns.

The texts are the string literals of the sources: every literal that
begins an "ERROR!! " message, every literal of the checker's findings and
of the command line the tools share (adjacent literals joined, as the
compiler joins them), and the checker's and the overview's own messages.
Each must stand in the guide word for word (white space folded), so that a
new message cannot go undocumented.

The guide's figures of the file formats (the key lines read, the rows and
players kept, the line pieces, the ages that have keys and the age bands)
are read from the constants of the sources that hold them, and the guide
must say each as the code has it.

usage: check_guide.py SOURCE_DIR
"""
import pathlib
import re
import sys

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
# Literals that follow one another with only white space between them.
JOINED = re.compile(r'"(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*')
MOST_CHARACTERS = 80
MARKDOWN = [
    (re.compile(r"`"), "a backquote"),
    (re.compile(r"\*\*|__"), "bold marks"),
    (re.compile(r"^\s*\|"), "a table row of |"),
    (re.compile(r"^#"), "a # heading"),
    (re.compile(r"!\["), "a picture"),
    (re.compile(r"\]\("), "a link"),
]


def fold(text):
    return " ".join(text.split())


def literals(path):
    """Each run of adjacent literals of a file, joined."""
    source = "\n".join(line for line in path.read_text().splitlines()
                       if not line.lstrip().startswith("#"))
    for run in JOINED.finditer(source):
        yield "".join(LITERAL.findall(run.group(0)))


def pieces(text):
    """The fixed words of a message built with `+`: the literal's text."""
    return fold(text.replace('\\"', '"'))


def form_problems(text):
    """Where the guide is not plain text as Notepad shows it."""
    problems = []
    for number, line in enumerate(text.splitlines(), 1):
        if len(line) > MOST_CHARACTERS:
            problems.append("line %d has %d characters" % (number, len(line)))
        for mark, what in MARKDOWN:
            if mark.search(line):
                problems.append("line %d has %s" % (number, what))
        if "\t" in line:
            problems.append("line %d has a tab" % number)
    return problems


def constant(root, header, name):
    """The value of `inline constexpr ... name = N;` in src/header."""
    match = re.search(r"\b%s\s*=\s*(\d+);" % name,
                      (root / "src" / header).read_text())
    if not match:
        raise SystemExit("no constant %s in src/%s" % (name, header))
    return int(match.group(1))


def listed(numbers):
    """16, 20, 22 and 30."""
    words = [str(n) for n in numbers]
    return ", ".join(words[:-1]) + " and " + words[-1]


def span(first, last):
    """The ages first to last as the guide writes them."""
    if first == last:
        return str(first)
    return "%d %s %d" % (first, "and" if last == first + 1 else "to", last)


def ordinal(n):
    return "%d%s" % (n, {1: "st", 2: "nd", 3: "rd"}.get(
        n % 10 if n % 100 not in (11, 12, 13) else 0, "th"))


def format_figures(root):
    """The sentences of the guide that state a figure of the formats."""
    settings = "inputs/value_settings.h"
    key_lines = constant(root, settings, "kMaxKeyLines")
    rows = constant(root, settings, "kMaxValueRows")
    oldest = constant(root, settings, "kOldestKeyedAge")
    bands = [int(age) for age in re.findall(
        r'\{(\d+), "Val\d+"', (root / "src" / settings).read_text())]
    if not bands:
        raise SystemExit("no kAgeBands in src/" + settings)
    keyed = [age for age in range(bands[0], oldest + 1) if age not in bands]
    players = constant(root, "inputs/roster.h", "kMaxPlayers")
    notes = constant(root, "report/info_report.h", "kMaxNotes")
    piece = constant(root, "textfile/text_file.h", "kLinePieceMax")
    sentences = [
        "At most %d lines are read as key lines: after the %s the section "
        "ends even without VALUES." % (key_lines, ordinal(key_lines)),
        "no VALUES line among the %d lines of keys" % key_lines,
        "At most %d rows are read." % rows,
        "only %d rows are read" % rows,
        "At most %d players." % players,
        "only %d players are valued" % players,
        "only %d notes are read back" % notes,
        "A line longer than %d characters is read in pieces of %d"
        % (piece - 1, piece),
        "the line is longer than %d characters" % (piece - 1),
        "The keys (%d in all;" % (2 + len(keyed)),
        "The ages %s have no key" % listed(bands),
        "times 1000 at the ages %s," % listed(bands),
        "A player under %d counts as %d, one over %d as %d."
        % (bands[0], bands[0], oldest, oldest),
    ]
    ends = [first - 1 for first in bands[1:]] + [oldest]
    for first, last in zip(bands, ends):
        sentences.append("the value at ages %s" % span(first, last))
    return sentences


def main():
    root = pathlib.Path(sys.argv[1])
    text = (root / "docs" / "guide.txt").read_text()
    problems = form_problems(text)
    for problem in problems:
        print("docs/guide.txt: " + problem)
    guide = fold(text)
    wanted = set()
    for source in (root / "src").rglob("*.cpp"):
        for literal in literals(source):
            if literal.startswith("ERROR!! "):
                wanted.add(pieces(literal))
    checker = [source for source in sorted((root / "src" / "check").glob(
        "*.cpp")) if source.name != "check_main.cpp"]
    for source in checker + sorted((root / "src" / "cli").glob("*.cpp")):
        for literal in literals(source):
            # The words of the findings; short pieces (", ", "0 there") are
            # pieces of longer texts that the guide writes with
            # placeholders.
            if len(fold(literal)) >= 12:
                wanted.add(pieces(literal))
    for literal in literals(root / "src" / "overview" / "overview_main.cpp"):
        if literal.startswith(("The next run stops with", "Wrote")):
            wanted.add(pieces(literal))
    wanted.update(fold(sentence) for sentence in format_figures(root))
    missing = sorted(text for text in wanted if text not in guide)
    for text in missing:
        print("not in docs/guide.txt: " + text)
    print("guide: %d message texts documented, %d missing, %d problems of "
          "form" % (len(wanted) - len(missing), len(missing), len(problems)))
    return 1 if missing or problems else 0


if __name__ == "__main__":
    sys.exit(main())
