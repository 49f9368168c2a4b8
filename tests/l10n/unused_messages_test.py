"""Runs the check for message keys that nothing shows, on a tiny source tree."""

import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "tools" / "l10n" / "unused_messages.py"


def unused(sources):
    """The keys that the check reports, for a catalogue of four keys and the given sources."""
    with tempfile.TemporaryDirectory() as name:
        root = Path(name)
        messages = root / "l10n" / "messages"
        messages.mkdir(parents=True)
        keys = {"called": "a", "pointed": "b", "commented": "c", "listed": "d"}
        (messages / "app_localizations_en.json").write_text(json.dumps(keys))
        (messages / "listed.cpp").write_text("l10n.listed();")
        for file, text in sources.items():
            (root / file).write_text(text)
        command = [sys.executable, CHECK, "--source", root, "--messages", messages]
        result = subprocess.run(command, capture_output=True, encoding="utf-8", check=False)
        reported = [line.split(": error: ")[1].split()[0] for line in result.stdout.splitlines()]
        return result.returncode, reported


class UnusedMessagesTest(unittest.TestCase):
    def test_only_a_key_that_code_names_counts_as_shown(self):
        code, reported = unused(
            {
                "screen.cpp": "label->setText(l10n.called());\n// l10n.commented()\n",
                "tabs.h": "/* commented */ auto label = &AppLocalizations::pointed;\n",
            }
        )
        self.assertEqual(code, 1)
        self.assertEqual(reported, ["commented", "listed"])

    def test_a_catalogue_that_is_all_shown_passes(self):
        code, reported = unused(
            {"screen.cpp": "l10n.called(); l10n.pointed(); l10n.commented(); l10n.listed();"}
        )
        self.assertEqual((code, reported), (0, []))


if __name__ == "__main__":
    unittest.main()
