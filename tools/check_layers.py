#!/usr/bin/env python3
"""Checks that no folder of src/ includes one above it, that no libraries include each other in a
cycle, that nothing below views/ uses Qt Widgets, that the system is called only from platform/,
that the widgets name every colour through the theme, that only the application moves the shown
tab, that the stores' shared core stays inside providers/, and that no view reaches the preference
store."""

import graphlib
import re
import subprocess
import sys
from functools import cache
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent / "src"
LAYERS = ["platform/disk", "utils", "platform", "scripture", "l10n", "models", "providers", "services",
          "views/kit", "views", "screens", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s*(["<])([^">]+)[">]', re.MULTILINE)
WIDGETS = re.compile(r"QtWidgets.*|Q(Application|\w*Widget|\w*Dialog|\w*BoxLayout|Label|Menu)")
WIDGETS_LINK = re.compile(r"\bQt6?::Widgets\b")
SYSTEM = re.compile(r'^\s*#\s*(include\s*<(unistd|fcntl|io|windows|dirent|dlfcn|signal|poll|pwd)\.h>'
                    r"|include\s*<sys/|if(def)?\b.*\bQ_OS_)", re.MULTILINE)
COLOR_LITERAL = re.compile(r"\bargb\(\s*0x|\bQColor\(\s*[0-9\"u]|\bQt::(white|black|transparent|red"
                           r"|green|blue|gray|yellow|cyan|magenta)\b")
THEME = Path("views/kit/theme")
MOVES_TAB = re.compile(r"\b(setTabIndex|visitTab)\(")
PREFERENCE_STORE = Path("platform/preferences/preference_store.h")
REACHES_CORE = re.compile(r"(\.|->)core\(\)")


@cache
def widgets_headers():
    """The names of Qt Widgets' headers, such as QPushButton; none when Qt cannot say where."""
    try:
        headers = subprocess.run(["qtpaths6", "--query", "QT_INSTALL_HEADERS"], check=True,
                                 capture_output=True, text=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return frozenset()
    folder = Path(headers) / "QtWidgets"
    return frozenset(p.name for p in folder.iterdir()) if folder.is_dir() else frozenset()


def is_widgets_header(name):
    return WIDGETS.fullmatch(name) is not None or name in widgets_headers()


def layer(path):
    return next(i for i, name in enumerate(LAYERS) if path.is_relative_to(name))


def library(path):
    """The nearest folder that is a CMake target."""
    return next((p for p in path.parents if (SOURCE / p / "CMakeLists.txt").exists()), path.parent)


def include_problem(path, target):
    if path.parts[0] in ("views", "screens") and target == PREFERENCE_STORE:
        return "reaches the preference store; settings go through SettingsStore"
    if layer(target) > layer(path):
        return f"includes {target}, which stands above it"
    if path.parts[0] == target.parts[0] == "screens" and path.parts[1] != target.parts[1]:
        return f"includes {target}; screens reach each other through the Navigator"
    return None


def problems():
    uses = {}
    for file in sorted([*SOURCE.rglob("*.h"), *SOURCE.rglob("*.cpp")]):
        path = file.relative_to(SOURCE)
        if path.parts[0] not in LAYERS:
            yield f"{path}: belongs to no layer"
            continue
        text = file.read_text(encoding="utf-8")
        if path.parts[0] != "platform" and (found := SYSTEM.search(text)):
            yield f"{path}: {found.group(0).strip()} belongs in platform/"
        if layer(path) >= LAYERS.index("views/kit") and not path.is_relative_to(THEME):
            if found := COLOR_LITERAL.search(text):
                yield f"{path}: {found.group(0)}…: name the colour in {THEME}"
        if path.parts[0] != "app" and path.parent != Path("providers/settings") and \
                MOVES_TAB.search(text):
            yield f"{path}: moves the shown tab, which is the Navigator's to do"
        if path.parts[0] != "providers" and REACHES_CORE.search(text):
            yield f"{path}: reaches the stores' core; ask OrvelAppState instead"
        for quote, name in INCLUDE.findall(text):
            if quote == "<":
                if layer(path) < LAYERS.index("views/kit") and is_widgets_header(name):
                    yield f"{path}: includes <{name}> below the views"
            elif (target := Path(name)).parts[0] in LAYERS:
                if problem := include_problem(path, target):
                    yield f"{path}: {problem}"
                if library(target) != library(path):
                    uses.setdefault(library(path), set()).add(library(target))

    for file in SOURCE.rglob("CMakeLists.txt"):
        path = file.relative_to(SOURCE)
        if layer(path) < LAYERS.index("views/kit") and WIDGETS_LINK.search(file.read_text()):
            yield f"{path}: links Qt Widgets below the views"

    try:
        graphlib.TopologicalSorter(uses).prepare()
    except graphlib.CycleError as error:
        yield "include cycle: " + " <- ".join(map(str, error.args[1]))


if __name__ == "__main__":
    found = list(problems())
    for line in found:
        print(line, file=sys.stderr)
    sys.exit(1 if found else 0)
