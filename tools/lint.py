#!/usr/bin/env python3
"""Runs clang-tidy over the sources of src/ that a build's compilation database names, as many at
once as there are cores. A source that was found clean is not looked at again while its
preprocessed text (comments and all, so that a NOLINT counts), its flags, the checks and
clang-tidy stay the same: the record of that lies outside the work tree, so that a fresh clone
on the same machine finds it too."""

import argparse
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TIDY = "clang-tidy-19"
PCH = re.compile(r"^(.*)\.pch$")


def arguments(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])


def preprocessing(args):
    """The compiler's arguments that print the source as the compiler reads it."""
    out = []
    skip = False
    for i, arg in enumerate(args):
        if skip:
            skip = False
            continue
        if arg in ("-o", "-c"):
            skip = arg == "-o"
            continue
        if arg == "-include-pch" or (arg == "-Xclang" and i + 1 < len(args)
                                     and args[i + 1] == "-include-pch"):
            continue
        if out and out[-1] == "-Xclang" and (pch := PCH.match(arg)):
            # The precompiled header is read as the header that it was made from.
            out[-1:] = ["-include", pch.group(1)]
            continue
        out.append(arg)
    return out + ["-E", "-P", "-C", "-Wno-everything"]


def settled(text):
    """Without the work tree's own path, which another clone does not share."""
    return text.replace(str(ROOT), "<root>")


def key_of(entry, salt):
    args = arguments(entry)
    printed = subprocess.run(preprocessing(args), cwd=entry["directory"], capture_output=True,
                             check=False)
    if printed.returncode != 0:
        return None
    digest = hashlib.sha256(salt)
    digest.update(settled(" ".join(args)).encode())
    digest.update(settled(printed.stdout.decode(errors="replace")).encode())
    return digest.hexdigest()


def tidy(entry, build):
    result = subprocess.run([TIDY, "-p", str(build), "--quiet", entry["file"]],
                            capture_output=True, text=True, check=False)
    report = "\n".join(line for line in (result.stdout + result.stderr).splitlines()
                       if not re.fullmatch(r"\d+ warnings? (and \d+ errors? )?generated\.", line))
    return result.returncode == 0 and "warning:" not in report and "error:" not in report, report


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("pattern", nargs="?", default="src/",
                        help="a regular expression on the path within the work tree")
    parser.add_argument("-p", dest="build", default=str(ROOT / "build/debug"))
    parser.add_argument("-j", dest="jobs", type=int, default=os.cpu_count())
    options = parser.parse_args()

    build = Path(options.build)
    pattern = re.compile(options.pattern)
    entries = [entry for entry in json.loads((build / "compile_commands.json").read_text())
               if Path(entry["file"]).is_relative_to(ROOT / "src")
               and pattern.search(str(Path(entry["file"]).relative_to(ROOT)))]
    cache = Path(os.environ.get("XDG_CACHE_HOME", Path.home() / ".cache")) / "orvel" / "lint"
    cache.mkdir(parents=True, exist_ok=True)
    version = subprocess.run([TIDY, "--version"], capture_output=True, check=True).stdout
    salt = version + (ROOT / ".clang-tidy").read_bytes()

    started = time.monotonic()
    with ThreadPoolExecutor(options.jobs) as pool:
        keys = list(pool.map(lambda entry: key_of(entry, salt), entries))
        due = [(entry, key) for entry, key in zip(entries, keys)
               if key is None or not (cache / key).exists()]
        print(f"lint: {len(entries) - len(due)} of {len(entries)} sources are known to be clean;"
              f" checking {len(due)} with {options.jobs} jobs", file=sys.stderr)
        failed = 0
        for (entry, key), (clean, report) in zip(due, pool.map(
                lambda pair: tidy(pair[0], build), due)):
            if clean:
                if key is not None:
                    (cache / key).touch()
            else:
                failed += 1
                print(f"{Path(entry['file']).relative_to(ROOT)}:\n{report}\n", flush=True)
    print(f"lint: {failed} of {len(due)} sources with findings, in"
          f" {time.monotonic() - started:.0f} s", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
