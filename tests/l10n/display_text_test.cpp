/*
 * Pins the helpers that turn codes, names, counts and whole messages into text fit for a screen.
 * The first tests start from a raw language code and check its canonical form, its own name, its
 * writing direction and the tag for its book names. The isolation tests check where U+2066 or
 * U+2068 and the closing U+2069 go, so that a piece of text can't reorder the line around it.
 * Names from elsewhere run through the shared samples of test::hostileTexts() twice, as shown and
 * as read aloud, which keeps the two forms in step.
 */
#include "l10n/display_text.h"

#include "l10n/app_localizations.h"
#include "support/hostile_texts.h"
#include "support/printers.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Codes are trimmed and put in lower case: " ENG " gives "en". The two lookups don't follow each
// other: "zh-Hant" and "cmn" share the code "zh" but keep separate names, and "fre" is named
// although its code stays "fre". An unknown code is only tidied to "nld", while its name is the
// input itself, spaces included.
TEST(ContentLanguage, HasOneCanonicalCodeAndANativeName) {
    const struct {
        QString code, canonical, endonym;
    } cases[] = {
        {" ENG ", "en", "English"},
        {"zh-Hant", "zh", "繁體中文"},
        {"cmn", "zh", "简体中文"},
        {"ee", "ewe", "Ewe"},
        {"fre", "fre", "Français"},
        {" NLD ", "nld", " NLD "},
        {"", "", ""},
    };
    for (const auto& [code, canonical, endonym] : cases) {
        EXPECT_EQ(canonicalLanguageCode(code), canonical);
        EXPECT_EQ(contentLanguageEndonym(code), endonym);
    }
    // A fallback name takes the place of the echoed code when the language is unknown.
    EXPECT_EQ(contentLanguageEndonym("nld", "Dutch"), u"Dutch"_s);
}

// A code that is given settles the direction alone, whatever letters the sample holds.
TEST(ContentLanguage, TheSampleDecidesTheDirectionOnlyWithoutACode) {
    EXPECT_EQ(contentTextDirection("arb"), Qt::RightToLeft);
    EXPECT_EQ(contentTextDirection("he", u"שלום"), Qt::LeftToRight);
    // A blank code counts as none. The digit and the space have no strong direction, so the first
    // Hebrew letter decides.
    EXPECT_EQ(contentTextDirection("   ", u"1 שלום"), Qt::RightToLeft);
    EXPECT_EQ(contentTextDirection("", u"नमस्ते"), Qt::LeftToRight);
    EXPECT_EQ(contentTextDirection(""), Qt::LeftToRight);
}

// Pass the raw code here, not the result of canonicalLanguageCode(): that folds "zh-Hant" into
// "zh", and the script would be lost. The result is spelled with an underscore, as the interface
// tags are.
TEST(ContentLanguage, BookNamesKeepTheChineseScriptsApart) {
    EXPECT_EQ(bookNameLanguageForContent("ZH-HANT"), u"zh_Hant"_s);
    EXPECT_EQ(bookNameLanguageForContent("cmn"), u"zh"_s);
    EXPECT_EQ(bookNameLanguageForContent("spa"), u"es"_s);
    // An unsupported language and an empty code both give no value rather than an English default,
    // so a caller has to choose its own fallback.
    EXPECT_EQ(bookNameLanguageForContent("nld"), std::nullopt);
    EXPECT_EQ(bookNameLanguageForContent(""), std::nullopt);
}

// The local name is shown when the interface speaks the translation's language. "spa" and "es"
// must match here, so comparing the two codes as plain strings would break the first row. A blank
// name on either side gives way to the other.
TEST(TranslationNames, TheLocalNameServesItsOwnReaders) {
    EXPECT_EQ(translationDisplayNameForUiLanguage("spa", "Free", " Libre ", "es"), u"Libre"_s);
    EXPECT_EQ(translationDisplayNameForUiLanguage("spa", "Free", "Libre", "en"), u"Free"_s);
    EXPECT_EQ(translationDisplayNameForUiLanguage("spa", "Free", " ", "es"), u"Free"_s);
    EXPECT_EQ(translationDisplayNameForUiLanguage("spa", " ", "Libre"), u"Libre"_s);
    // Names are trimmed before they are compared, so "Libre" and " Libre" leave one entry, and
    // blank names leave none.
    EXPECT_EQ(translationSearchNames("Libre", " Libre"), QStringList({"Libre"}));
    EXPECT_EQ(translationSearchNames("", " "), QStringList());
}

// The whole phrase belongs to the language, not only the noun: Hausa puts the number last, so a
// number joined in front of a translated word would be wrong. Zero takes the plural in French
// here.
TEST(FileCount, FollowsTheWordsAndOrderOfTheLanguage) {
    EXPECT_EQ(localizedFileCountForUiLanguage("es", 1), u"1 archivo"_s);
    EXPECT_EQ(localizedFileCountForUiLanguage(" fr ", 0), u"0 fichiers"_s);
    EXPECT_EQ(localizedFileCountForUiLanguage("ha", 3), u"fayloli 3"_s);
    EXPECT_EQ(localizedFileCountSummaryForUiLanguage("ES", 2, "~4 MB"), u"2 files · ~4 MB"_s);
}

// The figure is looked up in the finished message, because a translation may place it anywhere.
// The match is literal: "~12 MB" isn't found in a message that writes "~12 Mo", which then comes
// back unchanged.
TEST(Isolation, SetsApartTheFigureAMessageWritesAndLeavesATextWithoutItAsItIs) {
    const AppLocalizations ar = l10nForUiLanguage("ar");
    EXPECT_EQ(isolatedWithin(ar.downloadSelectionEstimate(12, 6), u"~12 MB"_s),
              u"\u2068~12 MB\u2069 · 6 ملف"_s);
    EXPECT_EQ(isolatedWithin(u"~12 Mo · 6 fichiers"_s, u"~12 MB"_s), u"~12 Mo · 6 fichiers"_s);
    // An empty figure must not count as found, or an empty pair of isolates would be added to the
    // text.
    EXPECT_EQ(isolatedWithin(u"text"_s, QString()), u"text"_s);
}

// Embeddings and overrides are dropped, as are isolates left open and closers without an opener.
// Balanced pairs stay, and so do the plain marks U+200E and U+200F. In the last row U+2069 closes
// the inner U+2068, which leaves U+2067 open, so only U+2067 goes.
TEST(Isolation, NoMarkOfDirectionInANameReachesPastItsIsolate) {
    const std::pair<QString, QString> cases[] = {
        {u"Kano"_s, u"\u2068Kano\u2069"_s},
        {u"\u202Eonak"_s, u"\u2068onak\u2069"_s},
        {u"a\u2069\u202Eb"_s, u"\u2068ab\u2069"_s},
        {u"\u2066x\u202Ay\u202C\u2067"_s, u"\u2068xy\u2069"_s},
        {u"\u200Fكانو\u200E"_s, u"\u2068\u200Fكانو\u200E\u2069"_s},
        {u"\u2068Kano\u2069 · 3"_s, u"\u2068\u2068Kano\u2069 · 3\u2069"_s},
        {u"a\u2067b\u2068c\u2069"_s, u"\u2068ab\u2068c\u2069\u2069"_s},
    };
    for (const auto& [name, shown] : cases) {
        EXPECT_EQ(isolated(name), shown) << name.toStdString();
    }
}

TEST(Isolation, ANameFromElsewhereShowsAsOneRunOnOneLine) {
    for (const auto& [what, sent, shown] : test::hostileTexts()) {
        EXPECT_EQ(isolatedName(sent), test::isolatedRun(shown)) << what;
    }
    // A name with nothing visible gives an empty string, not an empty isolate, so a caller can
    // still test for emptiness and show something else.
    EXPECT_EQ(isolatedName(u" \n\t"_s), QString()) << "nothing to set apart";
    EXPECT_EQ(isolatedName(u"\u200F \u2067\u200B"_s), QString()) << "nothing that shows";
}

// Uses the same expected text as the test above, but without the isolate around it. A change to
// the cleaning or the cut must therefore reach both functions.
TEST(Isolation, AReaderHearsANameFromElsewhereCutAsItShowsAndWithoutMarks) {
    for (const auto& [what, sent, shown] : test::hostileTexts()) {
        EXPECT_EQ(readableName(sent), shown) << what;
    }
    EXPECT_EQ(readableName(u"\u200FAmina\u2066 \u200E\u2069Bello"_s), u"Amina Bello"_s);
    EXPECT_EQ(readableName(u"\u200F \u2067\u200B"_s), QString()) << "nothing to say";
    // The marks take room on the line, so that a reader hears as many words as show.
    const QString marked = QString(30, u'\u200F') + u"word "_s.repeated(20);
    // Thirty marks and ten words with nine spaces between them make 79 characters, and the
    // ellipsis is the eightieth. Dropping the marks before the cut would let a reader hear more
    // words than the line shows.
    EXPECT_EQ(readableName(marked), QStringList(10, u"word"_s).join(u' ') + u'\u2026');
}

// In a right-to-left line the dash of a range takes the line's direction: "التكوين 1:1–31" drew as
// "31–1:1" wherever a label lost the isolate that its reference had been given, or never had one.
TEST(Isolation, SetsApartEachRangeOfNumbersOnce) {
    // A range is numbers joined by a dash or hyphen without spaces, and punctuation after it stays
    // outside. An isolate around the range alone is enough, but one that also holds the book's
    // name is not, so the fifth row gains an inner pair.
    const std::pair<QString, QString> cases[] = {
        {u"التكوين 1:1–31"_s, u"التكوين \u20681:1–31\u2069"_s},
        {u"آية 2–3"_s, u"آية \u20682–3\u2069"_s},
        {u"يوحنا 3:16–4:2; 5:1-3."_s, u"يوحنا \u20683:16–4:2\u2069; \u20685:1-3\u2069."_s},
        // Already set apart, as a book's name and its reference are, it stays so.
        {u"يوحنا \u20681:1–3\u2069"_s, u"يوحنا \u20681:1–3\u2069"_s},
        {u"\u2068يوحنا 1:1–3 \u2069"_s, u"\u2068يوحنا \u20681:1–3\u2069 \u2069"_s},
        // Across books only the numbers are set apart; a lone verse, a time or a count keeps its
        // order by itself.
        {u"التكوين 50:26–الخروج 1:1"_s, u"التكوين 50:26–الخروج 1:1"_s},
        {u"آية 12 من 0:06"_s, u"آية 12 من 0:06"_s},
        {u"2 – 3"_s, u"2 – 3"_s},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(withReferencesIsolated(text), shown) << text.toStdString();
    }
    // isolatedName() sets ranges apart by itself, inside the isolate of the whole name, so the two
    // closers at the end are expected.
    EXPECT_EQ(isolatedName(u"التكوين 1:1–31"_s), u"\u2068التكوين \u20681:1–31\u2069\u2069"_s);
}

// A label from elsewhere may run to megabytes. A run of "1:1:1" was read again from each of its
// numbers, so long that the search gave up and left the range after it as it was.
TEST(Isolation, FindsARangeAfterALongRunOfNumbers) {
    // The run holds 40,001 numbers and no dash, so it must come back untouched. Only a search that
    // doesn't start again at each number gets to the real range behind it.
    const QString run = u"1:"_s.repeated(40'000) + u"1 "_s;
    EXPECT_EQ(withReferencesIsolated(run + u"آية 2–3"_s), run + u"آية \u20682–3\u2069"_s);
}

// An ending counts only when no word runs straight into its dot, so "Kano.orvel" stays whole. The
// row with a vowel sign before the dot checks that a combining mark also counts as part of the
// word. A hyphenated tail belongs to the ending, while a closing bracket or full stop doesn't.
TEST(Isolation, SetsApartTheFileEndingsASentenceNamesButNoNameOrFullStop) {
    const struct {
        QString text;
        QString isolated;
    } cases[] = {
        {u"هذا ليس ملف حزمة .orvel"_s, u"هذا ليس ملف حزمة \u2066.orvel\u2069"_s},
        {u"استورد حزمة .orvel أو ملفاً (.zip)."_s,
         u"استورد حزمة \u2066.orvel\u2069 أو ملفاً (\u2066.zip\u2069)."_s},
        {u"Keep the .orvel-backup file."_s, u"Keep the \u2066.orvel-backup\u2069 file."_s},
        {u"Saved Kano.orvel. Done."_s, u"Saved Kano.orvel. Done."_s},
        {u"كانو.orvel"_s, u"كانو.orvel"_s},
        {u"كانوٌ.orvel"_s, u"كانوٌ.orvel"_s},
        {u"No file here."_s, u"No file here."_s},
    };
    // Inside this loop isolated is the expected string and hides the function of the same name.
    for (const auto& [text, isolated] : cases) {
        EXPECT_EQ(withFileEndingsIsolated(text), isolated) << text.toStdString();
    }
    // Checks a real message as well, since the rows above would still pass if the shipped hint
    // wrote its ending in a form the search misses.
    const AppLocalizations ar = l10nForUiLanguage("ar");
    EXPECT_TRUE(withFileEndingsIsolated(ar.importBundleHint()).contains(u"\u2066.orvel\u2069"_s));
}

} // namespace
} // namespace orvel
