#!/usr/bin/env python3
"""Lists the message keys that no source under src/ asks for, and fails when there is one.

    unused_messages.py           checks the catalogue against src/
    unused_messages.py --source DIR --messages DIR

A key counts as used where a source names it outside a comment: as a call on the catalogue, or as
a member pointer such as `&AppLocalizations::navChoose`. A key that nothing shows is either owed a
place on its screen or is dead, and then goes from every language.
"""

import argparse
import json
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
REFERENCE = "app_localizations_en.json"
COMMENTS = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
WORD = re.compile(r"\b[A-Za-z_]\w*\b")


def catalogue_keys(messages):
    path = messages / REFERENCE
    try:
        entries = json.loads(path.read_text(encoding="utf-8"))
    except (OSError, ValueError) as error:
        sys.exit(f"{path}: error: {error}")
    return [key for key in entries if not key.startswith("@")]


def words_in_sources(source, messages):
    words = set()
    for path in source.rglob("*"):
        if path.suffix not in (".h", ".cpp") or messages in path.parents:
            continue
        text = COMMENTS.sub("", path.read_text(encoding="utf-8", errors="replace"))
        words.update(WORD.findall(text))
    return words


def unused_keys(source, messages):
    words = words_in_sources(source, messages)
    return [key for key in catalogue_keys(messages) if key not in words]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", type=Path, default=ROOT / "src")
    parser.add_argument("--messages", type=Path, default=ROOT / "src" / "l10n" / "messages")
    arguments = parser.parse_args()
    unused = unused_keys(arguments.source.resolve(), arguments.messages.resolve())
    for key in unused:
        print(f"{arguments.messages / REFERENCE}: error: {key} is shown nowhere")
    return 1 if unused else 0


if __name__ == "__main__":
    sys.exit(main())
