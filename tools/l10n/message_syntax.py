"""Reads the subset of ICU message syntax that the catalogue uses.

    {name}                                                  an argument or a build setting
    {count, plural, =0{...} one{...} other{...}}            only `other` is required
    {setting, select, none{...} other{...}}                 `none` serves an empty build setting

An apostrophe is literal. As in ICU, one that stands right before a brace is written twice.
"""

import re
from dataclasses import dataclass

BRANCHES = {"plural": ("=0", "one", "other"), "select": ("none", "other")}

_LITERAL = re.compile(r"[^{}]+")
_OPENING = re.compile(r"\{\s*(\w+)\s*(?:\}|,\s*(plural|select)\s*,)")
_BRANCH = re.compile(r"\s*([=\w]+)\s*\{")
_CLOSING = re.compile(r"\s*\}")


class MessageError(Exception):
    """A message that cannot be read or does not fit its key."""


@dataclass
class Placeholder:
    name: str


@dataclass
class Choice:
    name: str
    kind: str
    branches: dict


def parse(text):
    """Returns the message as a list of literal strings, placeholders and choices."""
    parts, end = _parse_parts(text, 0)
    if end != len(text):
        raise MessageError(f"unmatched '}}' at offset {end}")
    return parts


def walk(parts):
    """Yields every placeholder and choice, those inside branches too."""
    for part in parts:
        if isinstance(part, str):
            continue
        yield part
        if isinstance(part, Choice):
            for branch in part.branches.values():
                yield from walk(branch)


def _parse_parts(text, at):
    parts = []
    while at < len(text) and text[at] != "}":
        if literal := _LITERAL.match(text, at):
            at = literal.end()
            if at < len(text) and literal[0].replace("''", "").endswith("'"):
                raise MessageError("an apostrophe before a brace must be written twice")
            parts.append(literal[0].replace("''", "'"))
        elif not (opening := _OPENING.match(text, at)):
            raise MessageError(f"malformed placeholder at offset {at}")
        elif opening[2]:
            branches, at = _parse_branches(text, opening.end(), BRANCHES[opening[2]])
            parts.append(Choice(opening[1], opening[2], branches))
        else:
            parts.append(Placeholder(opening[1]))
            at = opening.end()
    return parts, at


def _parse_branches(text, at, allowed):
    branches = {}
    while not (closing := _CLOSING.match(text, at)):
        branch = _BRANCH.match(text, at)
        if not branch or branch[1] not in allowed or branch[1] in branches:
            raise MessageError(f"expected one each of {', '.join(allowed)} at offset {at}")
        branches[branch[1]], at = _parse_parts(text, branch.end())
        if at == len(text):
            raise MessageError("unmatched '{'")
        at += 1
    if "other" not in branches:
        raise MessageError("the branch 'other' is missing")
    return branches, closing.end()
