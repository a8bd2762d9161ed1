#!/usr/bin/env python3
"""Fails unless the user's guide holds every message text the tools print.

The texts are the string literals of the sources: every literal that
begins an "ERROR!! " message, every literal of the checker's findings
(adjacent literals joined, as the compiler joins them), and the checker's
and the overview's own command-line messages. Each must stand in
docs/guide.md word for word (white space folded), so that a new message
cannot go undocumented.

usage: check_guide.py SOURCE_DIR
"""
import pathlib
import re
import sys

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
# Literals that follow one another with only white space between them.
JOINED = re.compile(r'"(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*')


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


def main():
    root = pathlib.Path(sys.argv[1])
    guide = fold((root / "docs" / "guide.md").read_text().replace("`", ""))
    wanted = set()
    for source in (root / "src").rglob("*.cpp"):
        for text in literals(source):
            if text.startswith("ERROR!! "):
                wanted.add(pieces(text))
    for text in literals(root / "src" / "check" / "check.cpp"):
        # The words of the findings; short pieces (", ", "0 there") are
        # pieces of longer texts that the guide writes with placeholders.
        if len(fold(text)) >= 12:
            wanted.add(pieces(text))
    for text in literals(root / "src" / "check" / "check_main.cpp"):
        if text.startswith("league-check: "):
            wanted.add(pieces(text))
    for text in literals(root / "src" / "overview" / "overview_main.cpp"):
        if text.startswith(("league-overview: ", "The next run stops with",
                            "Wrote")):
            wanted.add(pieces(text))
    missing = sorted(text for text in wanted if text not in guide)
    for text in missing:
        print("not in docs/guide.md: " + text)
    print("guide: %d message texts documented, %d missing"
          % (len(wanted) - len(missing), len(missing)))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
