"""Finds texts left in English in a translated catalogue.

A text may read as its English text only where the language says it so too: a name, a unit, a loan
word, a clock marker, or a text made of its arguments alone. Anything else that equals English was
copied in and never translated.
"""

import json
import re
import unittest
from pathlib import Path

MESSAGES = Path(__file__).resolve().parents[2] / "src" / "l10n" / "messages"

# Names and credit lines that read the same in every language.
EVERYWHERE = {
    "dictionaryAttribution",
    "divisionBsb",
    "divisionFia",
    "exportFormatZipFiles",
    "fiaAttribution",
    "formatUsfm",
    "orvelAssistTitle",
    "translationNotesAttribution",
    "translationNotesLicenseTitle",
    "translationWordsAttribution",
    "translationWordsLicenseTitle",
}
# The clock markers, which Bislama writes as English does, and which the languages on a 24-hour
# clock never show. Any other language names the halves of the day in its own words.
CLOCK = {"timestampAm", "timestampPm"}
CLOCK_AS_ENGLISH = {"bi", "fr", "id", "pt"}

SAME_AS_ENGLISH = {
    "ar": "briefDiffTitle divisionEwe otnAttribution",
    "es": """assistExperimentalSection assistExperimentalTitle audioSettingsSection
        backupRecoveryLocalTab briefDiffTitle dictionaryLicenseTitle divisionEwe downloadLinksAudio
        helperChat listSeparator noButton otnAttribution versePrefix videoType videosType""",
    "hi": "briefDiffTitle dictionaryLicenseTitle divisionEwe listSeparator otnAttribution",
    "lo": "briefDiffTitle dictionaryLicenseTitle divisionEwe listSeparator otnAttribution",
    "zh": "briefDiffTitle dictionaryLicenseTitle divisionEwe otnAttribution",
    "zh_Hant": "briefDiffTitle dictionaryLicenseTitle divisionEwe otnAttribution",
    "bi": """assistSeverityInfo audioSettingsSection briefDiffTitle briefStopTooltip
        dictionaryLicenseTitle divisionEwe downloadLinksAudio downloadLinksSummaryAudio infoTooltip
        listSeparator noButton otnAttribution securityOpen timestampMonthJun timestampOtherYear
        timestampThisYear yesButton""",
    "fr": """assistSeverityInfo audioSettingsSection backupRecoveryCloudTab backupRecoveryLocalTab
        briefDiffTitle briefVersionLabel collections dictionaryLicenseTitle divisionChapter
        divisionEwe downloadLinksAudio exportFormatLabel imageLabel imagesType listSeparator
        okButton otnAttribution passageLabelFallback pauseTooltip projectKeyTermSourceArticle
        projectKeyTermSourcesSection projectTypeTradition sectionsLabel signatureLabel
        transcriptionLabel ttsPause versePrefix""",
    "ha": """briefDiffTitle dictionaryLicenseTitle divisionEwe listSeparator otnAttribution
        timestampOtherYear timestampThisYear""",
    "id": """assistSeverityInfo audioSettingsSection backupRecoveryCloudTab briefDiffTitle
        collectionShareModeData dictionaryLicenseTitle divisionEwe downloadLinksAudio
        downloadLinksSummaryAudio editAction editTooltip exportFormatLabel helperChat infoTooltip
        listSeparator otnAttribution projectTypeMedia timestampMonthApr timestampMonthFeb
        timestampMonthJan timestampMonthJul timestampMonthJun timestampMonthMar timestampMonthNov
        timestampMonthSep videoType""",
    "pt": """assistExperimentalSection assistExperimentalTitle backupRecoveryLocalTab briefDiffTitle
        helperChat listSeparator okButton versePrefix""",
}


def read(tag):
    texts = json.loads((MESSAGES / f"app_localizations_{tag}.json").read_text(encoding="utf-8"))
    # Traditional Chinese holds only the texts in which it differs from Simplified Chinese.
    return {**read("zh"), **texts} if tag == "zh_Hant" else texts


def only_arguments(text):
    return not re.sub(r"\{\w+\}", "", text).strip(" :")


def left_in_english(tag, texts):
    english = read("en")
    clock = CLOCK if tag in CLOCK_AS_ENGLISH else set()
    allowed = EVERYWHERE | clock | set(SAME_AS_ENGLISH[tag].split())
    return sorted(
        key
        for key, text in texts.items()
        if text == english.get(key) and key not in allowed and not only_arguments(text)
    )


class EnglishLeftInTest(unittest.TestCase):
    def test_every_text_is_translated_unless_the_language_says_it_as_english_does(self):
        for tag in SAME_AS_ENGLISH:
            with self.subTest(tag):
                self.assertEqual(left_in_english(tag, read(tag)), [])

    def test_a_text_copied_from_english_is_found_but_not_one_of_arguments_alone(self):
        english = read("en")
        copied = {"saveButton": english["saveButton"], "labelWithColon": english["labelWithColon"]}
        self.assertEqual(left_in_english("fr", {**read("fr"), **copied}), ["saveButton"])


if __name__ == "__main__":
    unittest.main()
