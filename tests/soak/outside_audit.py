#!/usr/bin/env python3
"""outside_audit.py FOLDER HOLDINGS: holds a soak profile against what the window acknowledged,
from outside the application: the preference file through a connection of its own, the files on
disk, the exports that the imports were given, and FFmpeg to decode every take's audio and its
source. HOLDINGS is the soak's record of what was acknowledged. Prints a "FAULT" line for each
breach, and an "OUTSIDE" line with what it read."""

import hashlib
import json
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import time
import zipfile

TRANSLATORS_PROJECT = "project-1"
# The take whose file the soak damages on purpose, before it asks for a copy of it.
SPOILED_TAKE = "theirs-spoiled"
# Keys of work that a start finishes or undoes before the window opens.
JOURNAL_KEYS = ("first_run_restore_journal", "unfinished_bundle_imports",
                "resource_migration_journal")
JOURNAL_PREFIXES = ("tool_import_journal/",)
AUDIO_SUFFIXES = (".m4a", ".wav", ".mp3", ".opus", ".ogg")
# The tags by which the source id of a take names the tool whose export it came from.
# A backup export stays in the shared working folder this long by the application's clock, which
# runs an hour ahead in every life, as another window may still be handing it on.
HANDOFF_RETENTION_S = 4 * 3600
IMPORT_TAGS = ("-ptfimport-", "-import-", "-trimport-")
# A passage that an import made; one that the user made is named after the time instead.
IMPORTED_PASSAGE = re.compile(r"^custom-[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$")
# The files that the soak plants as other authors' takes, before it stores their records.
PLANTED_AUDIO = re.compile(r"^theirs-[^/]+/final\.m4a$")
# What a replacement file is written to before it takes its name, as in "final.m4a.Xa3bQ9".
REPLACEMENT_LEFTOVER = re.compile(r"\.(m4a|wav|mp3|opus|ogg)\.[A-Za-z0-9]{6}$")
# What a bundle's install, replacement and removal keep aside while they run.
BUNDLE_WORK_FOLDERS = ((".orvel-extracting", "extraction"), (".orvel-replacing", "replaced bundle"),
                       (".orvel-removing", "removal"))
# The reaction that the rounds on a whole Bible's profile toggle.
REACTION = "\U0001F44D"
# How far the length of an imported take may stray from its source's: the encoders' own padding.
LENGTH_SLACK = 0.25

faults = []


def fault(text):
    faults.append(text)
    print("FAULT " + text, flush=True)


def read_store(path):
    connection = sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=30)
    try:
        preferences = {key: (kind, bytes(value)) for key, kind, value in
                       connection.execute("SELECT key, type, value FROM preferences")}
        rows = {}
        for key, text in connection.execute("SELECT key, json FROM list_rows"):
            rows.setdefault(key, []).append(json.loads(bytes(text)))
        return preferences, rows
    finally:
        connection.close()


def text_of(preferences, key):
    kind, value = preferences.get(key, (0, b""))
    return value.decode() if kind == 1 else ""


def flag_of(preferences, key):
    kind, value = preferences.get(key, (0, b""))
    return kind == 3 and value == b"1"


def decodes(path):
    """The whole stream decodes, and lasts more than nothing."""
    decoded = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-xerror", "-i", path,
                              "-f", "null", "-"], capture_output=True, text=True)
    if decoded.returncode != 0 or decoded.stderr.strip():
        return False
    probed = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                             "-of", "default=nw=1:nk=1", path], capture_output=True, text=True)
    try:
        return float(probed.stdout.strip()) > 0
    except ValueError:
        return False


def audit_takes(files, takes, projects, decoded, hostile_audio):
    """Every take names a project and a file of audio that decodes whole, but audio that a
    hostile bundle brought as it was."""
    for take in takes:
        path = take["filePath"]
        path = path if os.path.isabs(path) else os.path.join(files, path)
        if take["id"] == SPOILED_TAKE or take.get("checksum") in hostile_audio:
            continue
        if take.get("projectId", TRANSLATORS_PROJECT) not in projects:
            fault(f"the take {take['id']} is filed under no project")
        if not os.path.isfile(path) or os.path.getsize(path) == 0:
            fault(f"the take {take['id']} has no audio at {path}")
            continue
        signature = f"{path} {os.path.getsize(path)} {os.path.getmtime(path)}"
        if signature in decoded:
            continue
        if decodes(path):
            decoded.add(signature)
        else:
            fault(f"the audio of the take {take['id']} does not decode: {path}")


def duration_of(path):
    probed = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                             "-of", "default=nw=1:nk=1", path], capture_output=True, text=True)
    try:
        return float(probed.stdout.strip())
    except ValueError:
        return None


def given_audio(folder):
    """What the imports were given: each audio entry of the exports that the soak hands them, by
    its SHA-256, with the export, the entry and its length as FFmpeg decodes it. The hostile
    exports of the recording tools are given too, after the samples that they were made from:
    what of them can be read at all, without a length, as the headers of audio that lies claim
    more than it holds."""
    outside = os.path.join(folder, "outside")
    places = [(os.path.join(outside, "exports"), True),
              (os.path.join(outside, "hostile", "tools", "samples"), True),
              (os.path.join(outside, "hostile", "tools"), False)]
    given = {}
    with tempfile.TemporaryDirectory() as scratch:
        for place, measures in places:
            if not os.path.isdir(place):
                continue
            for name in sorted(os.listdir(place)):
                path = os.path.join(place, name)
                try:
                    given_by(path, scratch, given, measures)
                except (zipfile.BadZipFile, OSError, ValueError, EOFError, NotImplementedError):
                    # A hostile export whose lies stop this reader gives what it read before.
                    pass
    return given


def given_by(path, scratch, given, measures):
    """Notes each audio entry of the export at `path` in `given`, with its length if `measures`."""
    if not zipfile.is_zipfile(path):
        return
    with zipfile.ZipFile(path) as archive:
        for entry in archive.infolist():
            if entry.is_dir() or not entry.filename.lower().endswith(AUDIO_SUFFIXES):
                continue
            try:
                data = archive.read(entry)
            except (zipfile.BadZipFile, OSError, ValueError, EOFError, NotImplementedError):
                continue
            digest = hashlib.sha256(data).hexdigest()
            if digest in given:
                continue
            if not measures:
                given[digest] = (path, entry.filename, None)
                continue
            source = os.path.join(scratch, "source" + os.path.splitext(entry.filename)[1])
            with open(source, "wb") as file:
                file.write(data)
            given[digest] = (path, entry.filename, duration_of(source))


def audit_imports(files, takes, given, holdings):
    """Every imported take holds the audio of what its import was given, once per project; every
    acknowledged import is there whole."""
    seen = {}
    present = {}
    for take in takes:
        source_id = take.get("sourceRecordingId") or ""
        if not any(tag in source_id for tag in IMPORT_TAGS):
            continue
        checksum = take.get("sourceFileChecksum") or ""
        if checksum not in given:
            fault(f"the imported take {take['id']} names audio that no import was given")
            continue
        export, entry, length = given[checksum]
        if not source_id.endswith("-" + checksum):
            fault(f"the imported take {take['id']} has a source id of other audio than its own")
        if take.get("deletedAt"):
            continue
        present.setdefault(export, set()).add(checksum)
        key = (take.get("projectId", TRANSLATORS_PROJECT), source_id)
        if key in seen:
            fault(f"the take of {entry} from {os.path.basename(export)} is there twice in one "
                  f"project: {seen[key]} and {take['id']}")
        seen[key] = take["id"]
        path = take["filePath"]
        path = path if os.path.isabs(path) else os.path.join(files, path)
        stored = duration_of(path) if os.path.isfile(path) else None
        if length and stored is not None and abs(stored - length) > LENGTH_SLACK + length / 20:
            fault(f"the take {take['id']} lasts {stored:.2f} s, its source {entry} "
                  f"{length:.2f} s")
    for export, owed in holdings.get("acknowledgedExports", {}).items():
        found = len(present.get(export, ()))
        if found < owed:
            fault(f"the import of {os.path.basename(export)} acknowledged {owed} takes, and the "
                  f"profile holds {found} of its audio")


def audit_passages(takes, rows):
    """No passage that an import made is left without a take."""
    holding = {take.get("pericopeId") for take in takes}
    for key, passages in rows.items():
        if not key.startswith("custom_passages"):
            continue
        for passage in passages:
            if IMPORTED_PASSAGE.match(passage.get("id", "")) and passage["id"] not in holding \
                    and not passage.get("deletedAt"):
                name = passage.get("title") or passage.get("reference")
                fault(f"the passage {passage['id']} (\"{name}\") that an import made holds no "
                      "take")


def audit_projects(takes, projects, holdings):
    """No project that an import made is empty, but one that a sharing bundle's import made
    before a kill, as what an import makes before it fails stays; and no import made a project
    twice."""
    filled = {take.get("projectId", TRANSLATORS_PROJECT) for take in takes}
    names = {}
    for project in projects.values():
        if project["id"] not in (TRANSLATORS_PROJECT, *holdings.get("packageTakes", {}),
                                 *holdings.get("projectsThatMayStayEmpty", [])) and \
                project["id"] not in filled:
            fault(f"the project {project['id']} (\"{project.get('name')}\") holds no take")
        names.setdefault(project.get("name"), []).append(project["id"])
    for name, ids in names.items():
        if len(ids) > 1:
            fault(f"the project \"{name}\" is there {len(ids)} times: {', '.join(ids)}")


def audit_deleted(takes, projects, holdings):
    """A project deleted for good is gone with every take of it."""
    for project in holdings.get("deletedProjects", []):
        if project in projects:
            fault(f"the deleted project {project} is back")
        left = [take["id"] for take in takes if take.get("projectId") == project]
        if left:
            fault(f"the deleted project {project} left {len(left)} takes")


def audit_journals(preferences):
    for key in preferences:
        if key in JOURNAL_KEYS or key.startswith(JOURNAL_PREFIXES):
            fault(f"the start left the unfinished work of \"{key}\"")


def bundles_under(root):
    """Catalogue ids of the bundle folders with a manifest under a content root."""
    found = {}
    content = os.path.join(root, "content_bundles")
    if not os.path.isdir(content):
        return found
    for publisher in os.listdir(content):
        for language in os.listdir(os.path.join(content, publisher)):
            folder = os.path.join(content, publisher, language)
            for book in os.listdir(folder):
                if os.path.isfile(os.path.join(folder, book, "manifest.json")):
                    found.setdefault(f"{publisher}-{language}-{book.split('.')[0]}", []).append(
                        os.path.join(folder, book))
    return found


def audit_content(files, chosen, holdings, preferences):
    """Every bundle lies in exactly one place, unless it was asked for again after a change of
    place left it elsewhere, and each acknowledged one is there. Where only
    moves bring content back from the chosen folder, none is left there once content lies in the
    application's own folder again."""
    roots = {"": bundles_under(files), chosen: bundles_under(os.path.join(chosen,
                                                                           "orvel_resources"))}
    inside = not text_of(preferences, "resource_root_path") or \
        flag_of(preferences, "prefer_internal_resource_root")
    if os.environ.get("ORVEL_SOAK_FOCUS") == "move" and inside:
        for bundle, folders in roots[chosen].items():
            fault(f"the move left the bundle {bundle} behind in {', '.join(folders)}")
        return
    places = {}
    for root, bundles in roots.items():
        for bundle, folders in bundles.items():
            places.setdefault(bundle, []).extend(folders)
    for bundle, folders in places.items():
        held_in = {root for root, bundles in roots.items() if bundle in bundles}
        may_lie_in = set(holdings.get("copies", {}).get(bundle, []))
        if len(folders) > len(held_in) or (len(held_in) > 1 and not held_in <= may_lie_in):
            fault(f"the bundle {bundle} lies in {len(folders)} places: {', '.join(folders)}")
    for bundle in holdings.get("bundles", {}):
        if bundle not in places:
            fault(f"the acknowledged bundle {bundle} lies nowhere")


def is_resumable_part(path):
    """A catalogue download cut short keeps what it received, for its next attempt to resume,
    until a verified whole takes its name."""
    return os.path.basename(os.path.dirname(path)) == "catalog_downloads" and \
        not os.path.exists(path[:-len(".part")])


def is_kept_handoff(path, lives):
    """A backup export that its start may keep yet: one younger than the handoff retention."""
    name = os.path.basename(path).lower()
    return name.startswith("orvel_backup_") and name.endswith(".orvel-backup") and \
        os.path.getmtime(path) >= time.time() + lives * 3600 - HANDOFF_RETENTION_S


def audit_leftovers(folder, lives):
    """No staging, part, extracting, replacing or removing file, nor a delivered copy cut short,
    outlives its work, but a download's part that is to be resumed and a backup export within its
    retention; and no file of audio is empty."""
    temporary = os.path.join(folder, "orvel_studio")
    for base, _, names in os.walk(temporary):
        for name in names:
            if is_kept_handoff(os.path.join(base, name), lives):
                continue
            fault(f"the working file {os.path.join(base, name)} outlived its work")
    for base, folders, names in os.walk(folder):
        for name in folders:
            for suffix, work in BUNDLE_WORK_FOLDERS:
                if name.endswith(suffix):
                    fault(f"the {work} {os.path.join(base, name)} outlived its work")
        for name in names:
            path = os.path.join(base, name)
            if (name.endswith(".part") and not is_resumable_part(path)) or \
                    name.endswith(".orvel-partial") or REPLACEMENT_LEFTOVER.search(name):
                fault(f"the unfinished file {path} outlived its work")
            # A link is none of the application's audio: a spoiled take's may even loop.
            elif name.endswith(AUDIO_SUFFIXES) and not os.path.islink(path) and \
                    os.path.getsize(path) == 0 and "recordings" in path.split(os.sep):
                fault(f"the audio file {path} is empty")


def audit_acknowledged(takes, holdings):
    present = {take["id"] for take in takes}
    for take in holdings.get("importedTakes", []):
        if take not in present:
            fault(f"the imported take {take} is gone")


def audit_restore(takes, projects, holdings):
    """A restore that ended brought every project and take of the package; one that was taken
    back left none of them, nor any project at all on the new profile."""
    expected = holdings.get("packageTakes", {})
    present = {take["id"] for take in takes}
    if holdings.get("restored") == "whole":
        for project, ids in expected.items():
            if project not in projects:
                fault(f"the restored project {project} is missing")
            for take in ids:
                if take not in present:
                    fault(f"the restored take {take} is missing")
    elif holdings.get("restored") == "none" and (projects or takes):
        fault(f"a restore taken back left {len(projects)} projects and {len(takes)} takes")


def audit_whole_bible(takes, rows, holdings):
    """Every take of a whole Bible's profile is there once, and every comment once as it is owed,
    or, while its change was not acknowledged, as it was before."""
    counts = {}
    for take in takes:
        counts[take["id"]] = counts.get(take["id"], 0) + 1
    for take in holdings["generatedTakes"]:
        if counts.get(take, 0) != 1:
            fault(f"the take {take} is there {counts.get(take, 0)} times")
    stored = {}
    for comment in rows.get("refine_sessions", []):
        stored.setdefault(comment.get("id"), []).append(comment)
    for id, owed in holdings.get("comments", {}).items():
        held = stored.get(id, [])

        def holds(present, reacted):
            if not present:
                return not held
            return len(held) == 1 and (held[0].get("reactions", {}).get(REACTION, 0) > 0) == \
                reacted and held[0].get("recordingId") == owed["take"]
        if not holds(owed["isPresent"], owed["isReacted"]) and \
                (owed["isSettled"] or not holds(owed["wasPresent"], owed["wasReacted"])):
            fault(f"the comment {id} is stored {len(held)} times, or not as it was left")
    print(f"OUTSIDE {len(stored)} comments held against {len(holdings.get('comments', {}))}",
          flush=True)


def audit_wipe(files, preferences, rows, holdings):
    """A wipe that ended leaves no record, value or file of the work; one cut short is told."""
    left = sum(len(listed) for listed in rows.values())
    audio = [os.path.join(base, name) for base, _, names in os.walk(files) for name in names
             if name.endswith(AUDIO_SUFFIXES)]
    if holdings["wipe"] == "done" and (left or preferences or audio):
        fault(f"the wipe left {left} records, {len(preferences)} values and {len(audio)} audio "
              "files")
    print(f"OUTSIDE after a wipe {holdings['wipe']}: {left} records, {len(preferences)} values, "
          f"{len(audio)} audio files", flush=True)


def values_in(node, key=None):
    """Every string below `node`, or only those under the key `key`."""
    if isinstance(node, dict):
        for name, value in node.items():
            if key is None or name == key:
                if isinstance(value, str):
                    yield value
            yield from values_in(value, key)
    elif isinstance(node, list):
        for value in node:
            yield from values_in(value, key)


def undated_voice_notes(files, recordings, rows):
    """The entries, within their import's folder, of the voice notes that comments without a
    known time of making name in an import's folder."""
    entries = set()
    for comment in rows.get("refine_sessions", []):
        audio = comment.get("audioPath")
        if not isinstance(audio, str) or not audio or comment.get("createdAt"):
            continue
        place = os.path.relpath(os.path.join(files, audio), recordings).split(os.sep)
        if len(place) > 1 and place[0].startswith("import_"):
            entries.add(os.path.join(*place[1:]))
    return entries


def audit_foreign(folder, files, takes, rows, holdings):
    """The bundles of another member of the team are each in whole, their takes with their
    comments and passages, or not at all, and each acknowledged one is in; and no file that an
    import extracted is left without a record that names it. A file that an earlier audit found
    named was displaced by a later import, which deletes it only once its own records are saved:
    a kill in between leaves it, as it leaves the audio that a saved take of the user's replaced,
    and it is only counted."""
    sent = {}
    for path, acknowledged in holdings.get("foreignBundles", {}).items():
        with zipfile.ZipFile(path) as archive:
            if "manifest.json" in archive.namelist():
                manifest = json.loads(archive.read("manifest.json"))
            else:
                # Sealed: what it holds lies beside it.
                with open(path + ".contents.json") as contents:
                    manifest = json.load(contents)
        sent[path] = (acknowledged, manifest)
    projects = {manifest["project"]["id"] for _, manifest in sent.values()}
    held = {(take.get("projectId"), take["id"]) for take in takes}
    comments = set(values_in(rows.get("refine_sessions", []), "id"))
    for project in projects:
        present = {take for owner, take in held if owner == project}
        bundles = {path: manifest for path, (_, manifest) in sent.items()
                   if manifest["project"]["id"] == project}
        whole = []
        for path, manifest in bundles.items():
            ids = {take["id"] for take in manifest["recordings"]}
            if ids <= present:
                whole.append(path)
            elif sent[path][0]:
                fault(f"the acknowledged bundle {path} lacks the takes "
                      f"{', '.join(sorted(ids - present))}")
        brought = set()
        # A review bundle brings a take's audio once; a later one does not replace it. Whichever
        # came first, the audio is one that a bundle brought.
        sent_audio = {}
        for path in whole:
            for take in bundles[path]["recordings"]:
                sent_audio.setdefault(take["id"], set()).add(take.get("checksum"))
        for take in takes:
            if take.get("projectId") == project and take["id"] in sent_audio and \
                    take.get("checksum") not in sent_audio[take["id"]]:
                fault(f"the take {take['id']} holds audio that no bundle brought")
        for path in whole:
            manifest = bundles[path]
            brought |= {take["id"] for take in manifest["recordings"]}
            missing = [comment["id"] for comment in manifest.get("comments", [])
                       if comment["id"] not in comments]
            if missing:
                fault(f"the bundle {path} is in without its comments {', '.join(missing)}")
            passages = {passage.get("id") for passage in
                        rows.get(f"custom_passages_{project}", []) if not passage.get("deletedAt")}
            lacking = [passage["id"] for passage in manifest.get("customPassages", [])
                       if passage["id"] not in passages]
            if lacking:
                fault(f"the bundle {path} is in without its passages {', '.join(lacking)}")
        if present != brought:
            fault(f"the project {project} holds a part of a bundle: {', '.join(sorted(present))}")
    # Takes, comments and the images that a project keeps beside its passages all name files.
    named = set(values_in(list(rows.values())))
    recordings = os.path.join(files, "recordings")
    state_path = os.path.join(folder, "imported_named.json")
    state = json.load(open(state_path)) if os.path.exists(state_path) else \
        {"named": [], "displaced": []}
    named_before = set(state["named"])
    displaced = set(state["displaced"])
    named_now = set()
    undated_notes = undated_voice_notes(files, recordings, rows)
    for base, _, names in os.walk(recordings):
        folder_of_import = os.path.relpath(base, recordings)
        if not folder_of_import.startswith("import_"):
            continue
        for name in names:
            path = os.path.join(base, name)
            entry = os.path.relpath(path, os.path.join(recordings, folder_of_import.split(os.sep)[0]))
            if path in named or os.path.relpath(path, files) in named:
                named_now.add(path)
            elif path in named_before and path not in displaced:
                print(f"DISPLACED {path} is named by no record since a later import", flush=True)
                displaced.add(path)
            elif path not in displaced and entry in undated_notes:
                # An undated comment takes the voice note of each import of it and never deletes
                # the one before, which may be the only copy of a note; two imports in one life
                # leave one that no audit saw named.
                print(f"DISPLACED {path} is the voice note of an undated comment that a later "
                      "import brought again", flush=True)
                displaced.add(path)
            elif path not in displaced:
                fault(f"the imported file {path} is named by no record")
    with open(state_path, "w") as file:
        json.dump({"named": sorted(named_before | named_now), "displaced": sorted(displaced)},
                  file)


def audit_unnamed_audio(folder, files, preferences, rows):
    """Every file of audio of the user's own is named by a record, or lies in a session that
    waits to be offered again, once a start has had a whole life to tidy the recordings: what a
    start finds may still be on its way out, so only what the last audit found too is held.
    Other sound, in a session without a finished take, is work that no start will offer again;
    beside a finished take, it is what a kill between a save and its tidying left, which is only
    counted, as is a file that holds no sound."""
    named = set(values_in(list(rows.values())))
    for kind, value in preferences.values():
        if kind == 1:
            try:
                named |= set(values_in(json.loads(value)))
            except ValueError:
                named.add(value.decode(errors="replace"))
    recordings = os.path.join(files, "recordings")

    def is_named(path):
        return path in named or os.path.relpath(path, files) in named

    unnamed = {}
    for base, _, names in os.walk(recordings):
        if os.path.relpath(base, recordings).startswith("import_") or \
                any(marker in names for marker in ("pending_take.json", "pending_take.json.tmp")):
            continue
        for name in names:
            path = os.path.join(base, name)
            if not PLANTED_AUDIO.match(os.path.relpath(path, recordings)) and \
                    name.endswith(AUDIO_SUFFIXES) and not is_named(path) and not is_named(base):
                unnamed[path] = "final_output.m4a" in names
    state_path = os.path.join(folder, "unnamed.json")
    state = json.load(open(state_path)) if os.path.exists(state_path) else {"seen": [], "told": []}
    told = set(state["told"])
    for path, is_leftover in sorted(unnamed.items()):
        if path not in state["seen"] or path in told:
            continue
        told.add(path)
        # A segment that a kill cut before its first sound holds nothing to offer.
        if is_leftover or not duration_of(path):
            print(f"LEFTOVER {path} is named by no record", flush=True)
        else:
            fault(f"the audio {path} is named by no record, and no start will offer it")
    with open(state_path, "w") as file:
        json.dump({"seen": sorted(unnamed), "told": sorted(told & set(unnamed))}, file)

def read_decoded(path):
    """The signatures of the audio that an earlier audit decoded whole. The list only spares
    decoding again, so one that a kill cut short is read as none."""
    try:
        with open(path) as file:
            return set(json.load(file))
    except (OSError, ValueError):
        return set()


def write_decoded(path, decoded):
    # A kill may fall in the middle of the write; the list then keeps its last whole form.
    with tempfile.NamedTemporaryFile("w", dir=os.path.dirname(path), delete=False) as file:
        json.dump(sorted(decoded), file)
    os.replace(file.name, path)


def main(folder, holdings_path):
    with open(holdings_path) as file:
        holdings = json.load(file)["holdings"]
    files = os.path.join(folder, "profile", "files")
    store = os.path.join(folder, "profile", "preferences.sqlite")
    if holdings.get("wipe"):
        preferences, rows = read_store(store) if os.path.exists(store) else ({}, {})
        audit_wipe(files, preferences, rows, holdings)
        return 1 if faults else 0
    preferences, rows = read_store(store)
    takes = rows.get("translation_recordings", [])
    projects = {project["id"]: project for project in rows.get("projects", [])}
    decoded_path = os.path.join(folder, "decoded.json")
    decoded = read_decoded(decoded_path)
    if holdings.get("generatedTakes"):
        # Their files hold no sound.
        audit_whole_bible(takes, rows, holdings)
    else:
        audit_takes(files, takes, projects, decoded, set(holdings.get("hostileAudio", [])))
    write_decoded(decoded_path, decoded)
    audit_projects(takes, projects, holdings)
    audit_imports(files, takes, given_audio(folder), holdings)
    audit_passages(takes, rows)
    audit_journals(preferences)
    audit_deleted(takes, projects, holdings)
    audit_content(files, os.path.join(folder, "chosen"), holdings, preferences)
    audit_leftovers(folder, holdings.get("lives", 0))
    audit_acknowledged(takes, holdings)
    audit_restore(takes, projects, holdings)
    audit_foreign(folder, files, takes, rows, holdings)
    audit_unnamed_audio(folder, files, preferences, rows)
    print(f"OUTSIDE {len(takes)} takes in {len(projects)} projects, {len(faults)} faults",
          flush=True)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: outside_audit.py FOLDER HOLDINGS")
    sys.exit(main(sys.argv[1], sys.argv[2]))
