#!/usr/bin/env python3
"""Writes the fixture content set: bundle ZIPs of every kind, an audio pack, a resource pack and
the "catalog.json" that lists them.

Every text here is our own and every picture, sound and video is generated, so the set can be
made anywhere and nothing of it is committed. The Bible's audio is eSpeak NG reading each verse,
with the verses' start and end in that chapter's audio taken from the sample counts.

    make_fixture_content.py OUTPUT_FOLDER --pack-data PROGRAM [--base-url URL] [--windows-release VERSION]
"""

import argparse
import hashlib
import io
import json
import shutil
import subprocess
import tempfile
import wave
import zipfile
from pathlib import Path

LANGUAGE = "eng"
LANGUAGE_NAME = "English"
# Nothing listens here: a player or a download that reaches for the media fails at once, without
# leaving this computer.
MEDIA_HOST = "https://127.0.0.1:9"
# Fixed, so that the same set makes the same bytes.
ENTRY_TIME = (2026, 1, 1, 0, 0, 0)
PAUSE_SECONDS = 0.25

MARK = [
    {
        "number": 1,
        "heading": "The messenger in the desert",
        "verses": [
            "This is where the good news begins.",
            "A voice was promised long ago, to make the road ready.",
            "The voice calls out in the empty land.",
            "A man came to the river and spoke of a new start.",
            "People came from the towns to hear him.",
            "He wore rough clothes and ate what the land gave.",
            "He said that someone greater was coming after him.",
            "He said, I wash with water, but he will give the Spirit.",
        ],
    },
    {
        "number": 2,
        "heading": "A man is carried to the house",
        "verses": [
            "Some days later he came home to the town.",
            "So many gathered that there was no room at the door.",
            "Four friends came carrying a man who could not walk.",
            "They opened the roof and let him down on his mat.",
            # Verses 5 and 6 are read as one bridge.
            ("He saw their trust and spoke kindly to the man. Some who sat there questioned it in their hearts.", 6),
            "He asked them which was easier to say.",
            "Then he told the man to stand up and walk home.",
        ],
    },
]

JOHN = [
    {
        "number": 1,
        "heading": "The word at the beginning",
        "verses": [
            "In the beginning the word was already there.",
            "Through it everything came to be.",
            "In it was life, and the life was a light.",
        ],
    }
]


class Output:
    def __init__(self, folder: Path, base_url: str, pack_data: Path):
        self.folder = folder
        self.base_url = base_url.rstrip("/")
        self.pack_data = pack_data
        self.work = Path(tempfile.mkdtemp(prefix="fixture_content_"))
        self.catalog_entries = []

    def close(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def temp(self, name: str) -> Path:
        return self.work / name


def run(arguments):
    subprocess.run(arguments, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def speak(out: Output, text: str, name: str) -> Path:
    path = out.temp(name + ".wav")
    run(["espeak-ng", "-v", "en", "-s", "160", "-w", str(path), text])
    return path


def encode_m4a(wav: Path, target: Path):
    run(["ffmpeg", "-y", "-loglevel", "error", "-i", str(wav), "-c:a", "aac", "-b:a", "48k", str(target)])


def silence_frames(rate: int) -> bytes:
    return b"\0\0" * int(rate * PAUSE_SECONDS)


def read_chapter_audio(out: Output, book_code: str, chapter: dict):
    """Speaks every verse and joins them with short pauses. Gives the WAV and each verse's span."""
    pieces = []
    rate = None
    for index, verse in enumerate(chapter["verses"]):
        text = verse[0] if isinstance(verse, tuple) else verse
        with wave.open(str(speak(out, text, f"{book_code}_{chapter['number']}_{index}")), "rb") as spoken:
            rate = spoken.getframerate()
            pieces.append(spoken.readframes(spoken.getnframes()))
    spans = []
    frames = bytearray()
    for piece in pieces:
        start = len(frames) // 2
        frames += piece
        spans.append((start / rate, (len(frames) // 2) / rate))
        frames += silence_frames(rate)
    joined = out.temp(f"{book_code}_{chapter['number']:03}.wav")
    with wave.open(str(joined), "wb") as target:
        target.setnchannels(1)
        target.setsampwidth(2)
        target.setframerate(rate)
        target.writeframes(bytes(frames))
    return joined, spans


def image(out: Output, name: str, colour: str) -> bytes:
    path = out.temp(name + ".png")
    run(["ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i", f"color=c={colour}:s=320x200",
         "-frames:v", "1", str(path)])
    return path.read_bytes()


def video(out: Output, name: str) -> bytes:
    path = out.temp(name + ".mp4")
    run(["ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=0x456179:s=320x180:d=2:r=10",
         "-f", "lavfi", "-i", "sine=frequency=330:duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
         "-c:a", "aac", "-b:a", "32k", "-shortest", str(path)])
    return path.read_bytes()


def spoken_m4a(out: Output, text: str, name: str) -> bytes:
    target = out.temp(name + ".m4a")
    encode_m4a(speak(out, text, name), target)
    return target.read_bytes()


def write_zip(path: Path, files: dict):
    path.parent.mkdir(parents=True, exist_ok=True)
    with zipfile.ZipFile(path, "w") as archive:
        for name, content in files.items():
            info = zipfile.ZipInfo(name, ENTRY_TIME)
            compress = zipfile.ZIP_STORED if name.endswith((".m4a", ".mp4", ".png")) else zipfile.ZIP_DEFLATED
            info.compress_type = compress
            archive.writestr(info, content if isinstance(content, bytes) else content.encode("utf-8"))


def as_json(value) -> bytes:
    return (json.dumps(value, ensure_ascii=False, indent=1) + "\n").encode("utf-8")


def sha256(data: bytes) -> str:
    return hashlib.sha256(data).hexdigest()


def add_bundle(out: Output, manifest: dict, files: dict, extra_catalog=None) -> dict:
    """Writes the bundle's ZIP and lists it in the catalogue."""
    entry_id = f"{manifest['publisher'].lower()}-{manifest['languageCode']}-{manifest['bookNumber']}"
    zip_path = out.folder / "bundles" / f"{entry_id}.zip"
    write_zip(zip_path, {"manifest.json": as_json(manifest), **files})
    data = zip_path.read_bytes()
    entry = {key: value for key, value in manifest.items() if key not in ("licenseUrl", "rightsNotice", "source")}
    entry.update({
        "id": entry_id,
        "languageName": LANGUAGE_NAME,
        "sizeBytes": len(data),
        "url": f"{out.base_url}/bundles/{entry_id}.zip",
        "checksum": "sha256:" + sha256(data),
    })
    entry.update(extra_catalog or {})
    out.catalog_entries.append(entry)
    return {"id": entry_id, "manifest": manifest, "files": {"manifest.json": as_json(manifest), **files}}


def media_url(*parts: str) -> str:
    return "/".join([MEDIA_HOST, *parts])


def bible_usfm(book_code: str, book_name: str, chapters: list) -> str:
    lines = [f"\\id {book_code} Orvel fixtures", f"\\h {book_name}"]
    for chapter in chapters:
        lines += [f"\\c {chapter['number']}", f"\\s1 {chapter['heading']}", "\\p"]
        number = 1
        for verse in chapter["verses"]:
            text, end_verse = verse if isinstance(verse, tuple) else (verse, None)
            label = f"{number}-{end_verse}" if end_verse else str(number)
            lines.append(f"\\v {label} {text}")
            number = (end_verse or number) + 1
    return "\n".join(lines) + "\n"


def bible_book(out: Output, manifest: dict, chapters: list, with_audio: bool):
    """Packs the book with the application's own tool, as a team would: its USFM text and, with
    audio, each chapter's recording with a label track that times its verses. Gives the bundle's
    files besides its manifest, the manifest, and the (url, bytes) of its recordings."""
    publisher = manifest["publisher"]
    book_code = manifest["bookCode"]
    book_number = manifest["bookNumber"]
    work = out.temp(f"bible-{publisher}")
    audio = work / "audio"
    audio.mkdir(parents=True, exist_ok=True)
    (work / "book.usfm").write_text(bible_usfm(book_code, manifest["bookName"], chapters), encoding="utf-8")
    (work / "manifest.json").write_bytes(as_json(manifest))
    base_url = media_url("bible", publisher, LANGUAGE, str(book_number))
    if with_audio:
        for chapter in chapters:
            stem = f"{book_code}_{chapter['number']:03}"
            wav, spans = read_chapter_audio(out, book_code, chapter)
            encode_m4a(wav, audio / f"{stem}.m4a")
            number = 1
            labels = []
            for verse, (start, end) in zip(chapter["verses"], spans):
                labels.append(f"{start:.6f}\t{end:.6f}\t{number}")
                number = ((verse[1] if isinstance(verse, tuple) else None) or number) + 1
            (audio / f"{stem}.txt").write_text("\n".join(labels) + "\n", encoding="utf-8")
    bundle = work / "bundle.zip"
    run([str(out.pack_data), "bible", str(work / "manifest.json"), str(work / "book.usfm"), str(bundle),
         str(audio), base_url])
    with zipfile.ZipFile(bundle) as archive:
        files = {name: archive.read(name) for name in archive.namelist()}
    packed_manifest = json.loads(files.pop("manifest.json"))
    media = [(f"{base_url}/{Path(name).name}", data) for name, data in files.items() if name.startswith("audio/")]
    return files, packed_manifest, media


def make_bible(out: Output):
    manifest = {
        "contentType": "bible_text",
        "publisher": "ofxbible",
        "languageCode": LANGUAGE,
        "bookNumber": 41,
        "bookCode": "MRK",
        "bookName": "Mark",
        "version": "1.0.0",
        "translationName": "Orvel Fixture Bible",
        "translationNameLocal": "Orvel Fixture Bible",
        "translationAbbreviation": "OFB",
        "license": "CC BY 4.0",
        "licenseUrl": "https://creativecommons.org/licenses/by/4.0/",
        "rightsNotice": "Written for the tests of Orvel.",
        "source": "Orvel fixtures",
    }
    files, manifest, media = bible_book(out, manifest, MARK, with_audio=True)
    pack_name = "audio-ofxbible-eng-41.orvel"
    bundle = add_bundle(out, manifest, files, {
        "audioFileCount": len(media),
        "audioSizeBytes": sum(len(data) for _, data in media),
        "audioPackUrl": f"{out.base_url}/packs/{pack_name}",
    })
    # The audio pack carries the chapters' audio for an install of the text without it.
    text_only = {name: data for name, data in bundle["files"].items() if not name.startswith("audio/")}
    write_pack(out, pack_name, [(bundle, text_only, media)])
    out.catalog_entries[-1]["audioPackSizeBytes"] = (out.folder / "packs" / pack_name).stat().st_size


def make_app_only_bible(out: Output):
    manifest = {
        "contentType": "bible_text",
        "publisher": "ofxlocked",
        "languageCode": LANGUAGE,
        "bookNumber": 43,
        "bookCode": "JHN",
        "bookName": "John",
        "version": "1.0.0",
        "translationName": "Orvel Fixture Bible, for use in the app",
        "translationAbbreviation": "OFA",
        "license": "All rights reserved",
        "rightsNotice": "Written for the tests of Orvel; for use inside the application only.",
        "source": "Orvel fixtures",
        "usageRestriction": "appOnly",
    }
    files, manifest, _ = bible_book(out, manifest, JOHN, with_audio=False)
    return add_bundle(out, manifest, files)


STEPS = [
    ("Listen", "<p>Listen to the passage twice, and tell it back to each other.</p>"),
    ("Picture it", "<p>Look at the map of the river and the desert.</p>"),
    ("Key words", "<p>Talk about <a href=\"#t101\">messenger</a> and <b>repent</b> in your language.</p>"),
]

KEY_TERMS = {
    "t101": ("messenger", "<p>Someone sent ahead to bring news.</p>"),
    "t102": ("repent", "<p>To turn around and live in a new way.</p>"),
}


def make_guide(out: Output):
    base = media_url("guides", "ofxguide", LANGUAGE, "41")
    step_urls = [f"{base}/step{index + 1}.mp3" for index in range(len(STEPS))]
    map_url = f"{base}/river-map.png"
    picture_url = f"{base}/desert.png"
    video_url = f"{base}/introduction.mp4"
    thumbnail_url = f"{base}/introduction.png"
    files = {}
    for index, (title, _) in enumerate(STEPS):
        files[f"audio/steps/step{index + 1}.m4a"] = spoken_m4a(out, f"Step {index + 1}. {title}.", f"step{index + 1}")
    terms = {}
    for tid, (name, definition) in KEY_TERMS.items():
        url = f"{base}/key_terms/{tid}.mp3"
        files[f"audio/key_terms/{tid}.m4a"] = spoken_m4a(out, name, tid)
        terms[tid] = {"name": name, "language": LANGUAGE, "definition_html": definition, "audio_mp3": url}
    book = {
        "language": LANGUAGE,
        "book_number": 41,
        "book_code": "MRK",
        "book_name": "Mark",
        "pericopes": [{
            "id": "eng:mrk-1-1",
            "language": LANGUAGE,
            "content_id": 1001,
            "reference_id": 1,
            "title": "Mark 1:1-8",
            "index_reference": "41001001-41001008",
            "version": "1.0.0",
            "passage": {"start_usfm": "MRK 1:1", "end_usfm": "MRK 1:8"},
            "audio_mp3": step_urls,
            "text_steps": [{"title": title, "html": html} for title, html in STEPS],
            "key_terms": [name for name, _ in KEY_TERMS.values()],
            "maps": [{"title": "The river", "image_url": map_url}],
            "images": [{"title": "The desert", "image_url": picture_url}],
            "videos": [{"title": "Introduction", "thumbnail_url": thumbnail_url, "video_url": video_url,
                        "duration_seconds": 2}],
        }],
    }
    files["book.json"] = as_json(book)
    files["key_terms.json"] = as_json(terms)
    manifest = {"contentType": "study_guide", "publisher": "ofxguide", "languageCode": LANGUAGE,
                "bookNumber": 41, "bookCode": "MRK", "bookName": "Mark", "version": "1.0.0",
                "license": "CC BY-SA 4.0"}
    guide = add_bundle(out, manifest, files)

    images = add_bundle(out, {"contentType": "images", "publisher": "ofxguide", "languageCode": LANGUAGE,
                              "bookNumber": -1, "version": "1.0.0", "license": "CC BY-SA 4.0"}, {
        "image_index.json": as_json({map_url: "images/river-map.png", picture_url: "images/desert.png",
                                     thumbnail_url: "images/introduction.png"}),
        "images/river-map.png": image(out, "river-map", "0x9EF2E4"),
        "images/desert.png": image(out, "desert", "0xCCE8E2"),
        "images/introduction.png": image(out, "introduction", "0xCCE5FF"),
    })
    videos = add_bundle(out, {"contentType": "videos", "publisher": "ofxguide", "languageCode": LANGUAGE,
                              "bookNumber": -2, "version": "1.0.0", "license": "CC BY-SA 4.0"}, {
        "video_index.json": as_json({video_url: "videos/introduction.mp4"}),
        "videos/introduction.mp4": video(out, "introduction"),
    })
    return [guide, images, videos]


def notes_book(notes: list) -> bytes:
    return as_json({"language": LANGUAGE, "book_number": 41, "book_code": "MRK", "book_name": "Mark",
                    "notes": [{"content_id": index + 1, "reference_id": index + 1, "version": "1.0.0",
                               "title": title, "index_reference": reference, "language": LANGUAGE,
                               "content": content} for index, (title, reference, content) in enumerate(notes)]})


def make_notes(out: Output):
    translator = add_bundle(out, {"contentType": "translator_notes", "publisher": "ofxotn",
                                  "languageCode": LANGUAGE, "bookNumber": 41, "version": "1.0.0"}, {
        "notes.json": notes_book([
            ("Mark 1:1-8", "41001000", "<p>This section tells of the messenger who prepares the way.</p>"),
            ("Mark 1:1", "41001001", "<p><b>good news</b>: a message that makes people glad.</p>"),
            ("Mark 1:4", "41001004", "<p><b>a new start</b>: turning away from the old way of life.</p>"),
        ])})
    translation = add_bundle(out, {"contentType": "translation_notes", "publisher": "ofxtn",
                                   "languageCode": LANGUAGE, "bookNumber": 41, "version": "1.0.0"}, {
        "notes.json": notes_book([
            ("Mark 2 (#1)", "41002000", "<p>The whole chapter takes place in one house.</p>"),
            ("Mark 2:3-4", "41002003-41002004", "<p>Say how a roof of that time could be opened.</p>"),
            ("Mark 2:4 (#2)", "41002004", "<p><i>mat</i>: a thin bed that can be carried.</p>"),
        ])})
    return [translator, translation]


def make_dictionary(out: Output):
    def article(content_id, title, content, passages, links):
        return {"content_id": content_id, "reference_id": content_id, "version": "1.0.0", "title": title,
                "index_reference": title.lower().replace(" ", "-"), "language": LANGUAGE, "content": content,
                "associations": {
                    "passage": [{"start_ref": start, "start_ref_usfm": "", "end_ref": end, "end_ref_usfm": ""}
                                for start, end in passages],
                    "resource": [{"reference_id": other, "content_id": other, "resource_code": "dictionary",
                                  "label": label, "language": LANGUAGE} for other, label in links]}}
    def link(content_id, label):
        return f'<span data-bnType="resourceReference" data-resourceId="{content_id}">{label}</span>'

    # Long enough to scroll in its sheet, so that going back can show where the reader was.
    river = "".join([
        "<p>Running water that people crossed and washed in.</p>",
        "<p>The Jordan runs from the hills in the north down to the Dead Sea in the south. In most places"
        " it is narrow, and in the dry months people could wade across it.</p>",
        "<p>After the rains it rose over its banks, and the thick bushes along it hid wild animals.</p>",
        "<p>People went down to the river to wash, to water their animals and to fetch water for their"
        " homes. Towns were built near rivers and springs, because water was hard to find.</p>",
        "<p>When John baptized people in the Jordan, they went down into the water as a sign that they"
        " were turning from their sins.</p>",
        "<p>East of the river the land rises to high plains; to the west lie the hills of Judea and the"
        f" dry land that the Bible calls the {link(202, 'Desert')}.</p>",
        "<p>In many languages a river is named by its size: a stream can be stepped over, a river must"
        " be waded or swum. Choose a word that fits water deep enough to baptize in.</p>",
        "<p>Where the people who will hear the translation have no rivers, describe it as water that"
        " keeps running between two banks all year.</p>",
        "<p>A river can also stand for plenty: the prophets speak of rivers in dry land when God makes"
        " a new start for his people.</p>",
        "<p>Crossing a river could be dangerous. Travellers looked for a ford, a place where the water"
        " was shallow and the bottom firm, and waited there when the water was high.</p>",
        "<p>Some rivers ran only after rain. Their dry beds were used as roads, and a sudden storm in"
        " the hills could fill them without warning.</p>",
        "<p>Fish were caught in the larger rivers and in the lake of Galilee, which the Jordan runs"
        " through before it goes on south.</p>",
    ])
    desert = "".join([
        "<p>Dry land with few people.</p>",
        "<p>Little rain falls there, so only thorn bushes and short grass grow. Shepherds led their"
        " flocks through it to find grass after the rains.</p>",
        "<p>People who lived there slept in tents, and their houses in the towns around it had flat"
        f" {link(203, 'roofs')} where they dried their grain.</p>",
    ])
    entries = [
        article(201, "River", river, [("41001004", "41001005")], [(202, "Desert")]),
        article(202, "Desert", desert, [("41001003", "41001004")], [(201, "River"), (203, "Roof")]),
        article(203, "Roof", "<p>Flat roofs of beams and clay could be opened.</p>",
                [("41002004", "41002004")], []),
    ]
    return add_bundle(out, {"contentType": "dictionary", "publisher": "ofxdict", "languageCode": LANGUAGE,
                            "bookNumber": 0, "version": "1.0.0", "derivedFrom": "Orvel fixtures"},
                      {"entries.json": as_json({"entries": entries})})


def pack_resource(bundle: dict, media: list) -> dict:
    manifest = bundle["manifest"]
    return {
        "catalogId": bundle["id"],
        "publisher": manifest["publisher"],
        "languageCode": manifest["languageCode"],
        "bookNumber": manifest["bookNumber"],
        "contentType": manifest["contentType"],
        "version": manifest["version"],
        "media": [{"url": url, "file": f"media/{hashlib.sha256(url.encode()).hexdigest()}.m4a",
                   "checksum": sha256(data), "sizeBytes": len(data)} for url, data in media],
    }


def write_pack(out: Output, name: str, contents: list):
    """Each item: the bundle, the files of it to carry, and (url, bytes) media."""
    files = {}
    resources = []
    for bundle, bundle_files, media in contents:
        manifest = bundle["manifest"]
        root = f"bundles/{manifest['publisher'].lower()}/{manifest['languageCode']}/{manifest['bookNumber']}"
        for path, data in bundle_files.items():
            files[f"{root}/{path}"] = data
        resource = pack_resource(bundle, media)
        for item, (_, data) in zip(resource["media"], media):
            files[item["file"]] = data
        resources.append(resource)
    files["pack.json"] = as_json({"format": "orvel-resource-pack", "version": 1,
                                  "createdAt": "2026-01-01T00:00:00.000", "resources": resources})
    write_zip(out.folder / "packs" / name, files)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", type=Path)
    parser.add_argument("--pack-data", type=Path, required=True,
                        help="the application's pack_data program, which packs the Bible books")
    parser.add_argument("--base-url", default="https://content.orvel.test")
    parser.add_argument("--windows-release", help="a newer release to announce for Windows")
    arguments = parser.parse_args()
    arguments.output.mkdir(parents=True, exist_ok=True)
    out = Output(arguments.output, arguments.base_url, arguments.pack_data)
    try:
        make_bible(out)
        locked = make_app_only_bible(out)
        guide, images, videos = make_guide(out)
        translator, translation = make_notes(out)
        dictionary = make_dictionary(out)
        # A pack made inside the application may hold content that must not leave it.
        write_pack(out, "with-app-only.orvel", [(dictionary, dictionary["files"], []),
                                                (locked, locked["files"], [])])
        # The guide travels with its shipped step audio as cached media, and the notes with it.
        step_media = [(url, guide["files"][f"audio/steps/step{index + 1}.m4a"])
                      for index, url in enumerate(json.loads(guide["files"]["book.json"])["pericopes"][0]["audio_mp3"])]
        guide_files = {name: data for name, data in guide["files"].items() if not name.startswith("audio/steps/")}
        write_pack(out, "resources-ofx.orvel", [(guide, guide_files, step_media), (images, images["files"], []),
                                                (videos, videos["files"], []),
                                                (translator, translator["files"], []),
                                                (translation, translation["files"], [])])
        catalog = {"version": 1, "updated": "2026-01-01T00:00:00Z", "bundles": out.catalog_entries}
        if arguments.windows_release:
            catalog["appReleases"] = {"windows": {"latestVersion": arguments.windows_release,
                                                  "url": f"{out.base_url}/releases/orvel-{arguments.windows_release}.msi"}}
        (out.folder / "catalog.json").write_bytes(as_json(catalog))
    finally:
        out.close()


if __name__ == "__main__":
    main()
