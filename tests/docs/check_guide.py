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
    for source in [root / "src" / "check" / "check.cpp"] + sorted(
            (root / "src" / "cli").glob("*.cpp")):
        for literal in literals(source):
            # The words of the findings; short pieces (", ", "0 there") are
            # pieces of longer texts that the guide writes with
            # placeholders.
            if len(fold(literal)) >= 12:
                wanted.add(pieces(literal))
    for literal in literals(root / "src" / "overview" / "overview_main.cpp"):
        if literal.startswith(("The next run stops with", "Wrote")):
            wanted.add(pieces(literal))
    missing = sorted(text for text in wanted if text not in guide)
    for text in missing:
        print("not in docs/guide.txt: " + text)
    print("guide: %d message texts documented, %d missing, %d problems of "
          "form" % (len(wanted) - len(missing), len(missing), len(problems)))
    return 1 if missing or problems else 0


if __name__ == "__main__":
    sys.exit(main())
