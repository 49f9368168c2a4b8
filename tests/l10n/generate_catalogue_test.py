"""Runs the catalogue generator on tiny catalogues, as the build does."""

import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

GENERATOR = Path(__file__).resolve().parents[2] / "tools" / "l10n" / "generate_catalogue.py"
ARGUMENTS = {"takes": {"count": "integer", "name": "text"}}
ENGLISH = {
    "credit": "{notesPublisher, select, none{} other{© {notesPublisher} · }}CC",
    "takes": "{name}: {count, plural, one{1 take} other{{count} takes}}",
}


def generate(languages, *options):
    """Returns the generator's complaints, and the tables it wrote."""
    with tempfile.TemporaryDirectory() as name:
        folder = Path(name)
        (folder / "arguments.json").write_text(json.dumps(ARGUMENTS))
        for tag, texts in {"en": ENGLISH, **languages}.items():
            (folder / f"app_localizations_{tag}.json").write_text(json.dumps(texts))
        command = [sys.executable, GENERATOR, "--messages", folder, "--output", folder, *options]
        result = subprocess.run(command, capture_output=True, encoding="utf-8", check=False)
        if result.returncode:
            return result.stderr, None
        return "", (folder / "message_tables.cpp").read_text(encoding="utf-8")


class GenerateCatalogueTest(unittest.TestCase):
    def test_a_faulty_language_fails_the_build(self):
        cases = [
            ({"credit": "CC"}, "takes: missing"),
            ({**ENGLISH, "extra": "x"}, "extra: not a key"),
            ({**ENGLISH, "takes": "{count} prises"}, "never shows name"),
            ({**ENGLISH, "takes": "{nom} {name} {count}"}, "unknown argument nom"),
            ({**ENGLISH, "takes": "{name} {count, plural, one{{count}}}"}, "'other' is missing"),
            ({**ENGLISH, "takes": "{name} {count, plural, few{a} other{{count}}}"}, "expected"),
            ({**ENGLISH, "takes": "{count} {name, plural, other{{name}}}"}, "needs an integer"),
            ({**ENGLISH, "takes": "{name} {count"}, "malformed"),
            ({**ENGLISH, "takes": "{count} d'{name}"}, "apostrophe"),
            (ENGLISH, "also serves 0"),
            ({**ENGLISH, "takes": "\u2068{name}\u2069 {count}"}, "directional mark"),
            ([ENGLISH], "is not an object of keys"),
        ]
        for texts, complaint in cases:
            with self.subTest(complaint):
                self.assertIn(complaint, generate({"fr": texts})[0])

    def test_a_language_keeps_its_forms_and_punctuation(self):
        fewer_forms = "{name} {count, plural, other{{count}}}"
        cases = [
            ("es", fewer_forms, "the forms count: other where English gives count: one other"),
            ("zh", fewer_forms, None),
            ("zh", "{name} {count, plural, =0{-} one{1} other{{count}}}", "gives the forms"),
            ("id", "{name} {count}", None),
            ("bi", "{name} {count}", "gives the forms"),
            ("hi", "{name} {count, plural, one{{count}} other{{count}}} १", "digits 0 to 9"),
            ("ar", "{name}، {count, plural, one{1} other{{count}}}?", "own comma and question"),
            ("es", "{name}: {count, plural, one{¿1?} other{{count}?}}", "opens with ¿"),
            ("es", "¡{name}! {count, plural, one{¿1?} other{¿{count}?}}", None),
            ("es", "¿{name}\n{count, plural, one{1} other{{count}}}?", None),
            ("es", "¿{name}? {count, plural, one{¿1?} other{{count}?}}", "opens with ¿"),
            ("es", "¡{name}! {count, plural, one{1} other{{count}}}!", "an exclamation with ¡"),
            ("ar", "{name} Wi-Fi {count, plural, one{1} other{{count}}}", "non-breaking hyphen"),
            ("ar", "{name} Wi\u2011Fi {count, plural, one{1} other{{count}}}", None),
            ("lo", "{name} \u0e99\u0ecd\u0eb2 {count}", "one letter each"),
            ("lo", "{name} {count, plural, other{\u0eab\u0e99{count}}}", "one letter each"),
            ("lo", "{name} \u0e99\u0eb3 \u0edc\u0edd \u0eab\u0ebc {count}", None),
            ("id", "{name} {count} café", "uses the letter é, which is not of its alphabet"),
            ("ha", "{name} ƴa {count, plural, one{ɗa} other{{count}}}", "the letter ƴ"),
            ("ha", "{name} Ƙara {count, plural, one{ɗa} other{{count}}}", None),
            ("fr", "{name}: {count, plural, one{{count}} other{{count}}}", "a space before"),
            ("fr", "{name} : {count, plural, one{{count} ?} other{{count}!}}", "a space before"),
        ]
        for tag, takes, complaint in cases:
            with self.subTest(tag=tag, takes=takes):
                complaints = generate({tag: {**ENGLISH, "takes": takes}})[0]
                if complaint:
                    self.assertIn(complaint, complaints)
                else:
                    self.assertEqual(complaints, "")

    def test_traditional_chinese_inherits_from_simplified(self):
        simplified = {"credit": "全屏", "takes": "{name}{count}个"}
        _, tables = generate({"zh": simplified, "zh_Hant": {"takes": "{name}{count}個"}})
        self.assertIn('u"全屏",\nu"{1}{0}個"', tables)

    def test_a_credit_line_names_its_publisher_only_when_there_is_one(self):
        self.assertIn('u"CC"', generate({}, "--setting", "notesPublisher=")[1])
        named = generate({}, "--setting", 'notesPublisher=A "B"')[1]
        self.assertIn(r'u"© A \"B\" · CC"', named)


if __name__ == "__main__":
    unittest.main()
