/*
 * Checks how the interface texts are found, formatted and worded. Lookup by Locale refuses a
 * language it doesn't have, while lookup by a language tag falls back to English. formatMessage
 * picks a plural form from the count and the language's PluralRule, and the texts with counts are
 * checked in their final wording. Tests that loop over interfaceLanguages() take in a newly added
 * language without being changed.
 */
#include "l10n/app_localizations.h"

#include "l10n/interface_language.h"
#include "l10n/message_format.h"
#include "l10n/ui_locale.h"
#include "support/printers.h"
#include "utils/literals.h"

#include <QStringList>
#include <gmock/gmock.h>

namespace orvel {
namespace {

// The script must match to the letter: "Hant" finds the traditional Chinese texts, but "hant"
// falls back to plain "zh". A region alone never selects a script, so "TW" gives "zh" as well.
// "in" is the old code for Indonesian and leads to "id".
TEST(CatalogueLookup, GoesByLanguageAndExactScriptAndIgnoresTheRegion) {
    const std::pair<Locale, QString> cases[] = {
        {Locale("in"), "id"},           {Locale("en", {}, "GB"), "en"},
        {Locale("fr", "Latn"), "fr"},   {Locale("zh", "Hant"), "zh_Hant"},
        {Locale("zh", "hant"), "zh"},   {Locale("zh", "Hans"), "zh"},
        {Locale("zh", {}, "TW"), "zh"},
    };
    for (const auto& [locale, tag] : cases) {
        EXPECT_EQ(lookupAppLocalizations(locale).localeName(), tag);
    }
}

TEST(CatalogueLookup, RefusesOtherLanguagesUnlessEnglishMayStandIn) {
    // The matcher calls the lambda itself, so the exception is thrown inside the check. The
    // message names the locale with an underscore between language and script.
    EXPECT_THAT([] { return lookupAppLocalizations(Locale("sr", "Latn")); },
                testing::ThrowsMessage<UnsupportedLocaleError>(
                    testing::HasSubstr("unsupported locale \"sr_Latn\".")));
    EXPECT_EQ(l10nForUiLanguage("de").localeName(), u"en"_s);
    EXPECT_EQ(l10nForUiLanguage("").localeName(), u"en"_s);
    // A tag from stored settings or the desktop may carry a region, or be no tag at all.
    const std::pair<QString, QString> tags[] = {
        {"ZH-hant", "zh_Hant"}, {"zh-Hant-TW", "zh_Hant"},
        {"pt-BR", "pt"},        {"ar_EG", "ar"},
        {"in", "id"},           {"_", "en"},
        {"zh__Hant", "zh"},     {"\u0639\u0631\u0628", "en"},
    };
    // Unlike a Locale built by hand, a tag has its case put right first, so "ZH-hant" finds
    // "zh_Hant". Both "-" and "_" separate the parts. In "zh__Hant" the empty part hides the
    // script, which leaves "zh", and letters outside the Latin alphabet give English.
    for (const auto& [tag, name] : tags) {
        EXPECT_EQ(l10nForUiLanguage(tag).localeName(), name) << tag;
    }
}

TEST(CatalogueLookup, EveryInterfaceLanguageHasTextsOfItsOwn) {
    QStringList titles;
    // A language that fell back to the texts of another would repeat that one's title.
    for (const InterfaceLanguage& language : interfaceLanguages()) {
        titles
            << l10nForUiLanguage(language.tag.toString().replace('_', '-')).saveRecordingDialog();
    }
    // removeDuplicates returns how many entries it took out, so 0 means that all titles differ.
    EXPECT_EQ(titles.removeDuplicates(), 0);
}

TEST(CatalogueLookup, NamesAndCreditLinesReadTheSameInEveryLanguage) {
    using Text = QString (AppLocalizations::*)() const;
    // Pointers to member functions let one list of texts be called on the object of each language.
    // A text belongs here only if it must not be translated at all.
    const Text fixed[] = {
        &AppLocalizations::orvelAssistTitle,
        &AppLocalizations::divisionFia,
        &AppLocalizations::divisionBsb,
        &AppLocalizations::formatUsfm,
        &AppLocalizations::exportFormatZipFiles,
        &AppLocalizations::fiaAttribution,
        &AppLocalizations::dictionaryAttribution,
        &AppLocalizations::translationNotesAttribution,
        &AppLocalizations::translationWordsAttribution,
        &AppLocalizations::translationNotesLicenseTitle,
        &AppLocalizations::translationWordsLicenseTitle,
    };
    // Without an argument the texts are English, which serves as the standard for the others.
    const AppLocalizations en;
    for (const InterfaceLanguage& language : interfaceLanguages()) {
        const AppLocalizations l10n(language);
        for (const Text text : fixed) {
            EXPECT_EQ((l10n.*text)(), (en.*text)()) << language.tag.toString();
        }
    }
}

// In a pattern, the digit is the index of the argument, and z, s and p introduce the forms for
// zero, singular and plural; {0} inside a form prints the number. Count 0 under oneOnly is not
// singular and gives "0 many", but under zeroAndOne it gives "one". A z form goes before both.
// Where s is absent, 1 takes the p form, and text outside the braces stays, as in "<1 many>".
// Large numbers get no grouping marks.
TEST(MessageFormat, ChoosesTheFormByCountAndRule) {
    const struct {
        QStringView pattern;
        PluralRule rule;
        qint64 count;
        QString text;
    } cases[] = {
        {u"{0s{one}p{{0} many}}", PluralRule::oneOnly, 0, "0 many"},
        {u"{0s{one}p{{0} many}}", PluralRule::zeroAndOne, 0, "one"},
        {u"{0s{one}p{{0} many}}", PluralRule::oneOnly, 1, "one"},
        {u"{0s{one}p{{0} many}}", PluralRule::zeroAndOne, 1000000, "1000000 many"},
        {u"{0z{none}s{one}p{many}}", PluralRule::zeroAndOne, 0, "none"},
        {u"<{0p{{0} many}}>", PluralRule::zeroAndOne, 1, "<1 many>"},
    };
    for (const auto& [pattern, rule, count, text] : cases) {
        const MessageArgument arguments[] = {count};
        EXPECT_EQ(formatMessage(pattern, rule, arguments), text);
    }
}

TEST(MessageFormat, NoneButFrenchPortugueseAndHindiCountZeroAsOne) {
    // These are the tags whose rule must treat 0 like 1. A new language with that rule has to be
    // added here, or the first check in the loop fails for it.
    const QStringList zeroIsOne = {"fr", "hi", "pt"};
    for (const InterfaceLanguage& language : interfaceLanguages()) {
        // Formats with the language's own rule, so the checks below depend on the table of
        // languages and not on a rule chosen here.
        const auto form = [&language](QStringView pattern, qint64 count) {
            const MessageArgument arguments[] = {count};
            return formatMessage(pattern, language.pluralRule, arguments);
        };
        const QString tag = language.tag.toString();
        // Only this pattern shows the rule for 0, as it has no z form. With one, as in the next
        // check, 0 gives "zero" in every language.
        EXPECT_EQ(form(u"{0s{one}p{other}}", 0), zeroIsOne.contains(tag) ? "one" : "other") << tag;
        EXPECT_EQ(form(u"{0z{zero}s{one}p{other}}", 0), u"zero"_s) << tag;
        EXPECT_EQ(form(u"{0z{zero}s{one}p{other}}", 1), u"one"_s) << tag;
        EXPECT_EQ(form(u"{0z{zero}s{one}p{other}}", 2), u"other"_s) << tag;
        // A million is plural everywhere, also where 0 counts as one.
        EXPECT_EQ(form(u"{0s{one}p{other}}", 1000000), u"other"_s) << tag;
    }
}

TEST(EnglishTexts, ComeOutAsWritten) {
    const AppLocalizations en;
    // Most rows come in pairs around a change of form, such as 1 and 2 uploads. In the import
    // progress the noun follows the total and not the number done: 0 of 1 is "recording", 1 of 2
    // is "recordings". exportTextSummary(3, 2, 1) chooses three forms independently in one
    // sentence. An empty argument leaves its place blank, hence the two spaces in "Marker
    // removed".
    const std::pair<QString, QString> rows[] = {
        {en.navShare(), "Share"},
        {en.adoptWorkConfirm(), "Yes, it's mine"},
        {en.recordingCount(0), "0 recordings"},
        {en.recordingCount(1), "1 recording"},
        {en.backupRecoveryCloudPendingUploads(1), "1 upload pending"},
        {en.backupRecoveryCloudPendingUploads(2), "2 uploads pending"},
        {en.backupRecoveryCloudComplete(1), "Cloud backup complete for 1 project"},
        {en.backupRecoveryCloudQueued(3), "Cloud backup queued for 3 projects"},
        {en.collectionMemberCount(1000), "1000 projects"},
        {en.trustCirclesPeerCount(0), "No one yet"},
        {en.projectKeyTermSeedAdd(2), "Add 2"},
        {en.welcomeImportProgress(0, 1), "Importing 0 of 1 recording…"},
        {en.welcomeImportProgress(1, 2), "Importing 1 of 2 recordings…"},
        {en.welcomeDownloadNBooks(1), "Download 1 book"},
        {en.exportTextSummary(3, 2, 1), "3 passages → 2 chapters in 1 book"},
        {en.avttImportSummary(1, 2), "Imported 1 recording into 2 passages."},
        {en.importedRecordings(1), "1 recording imported"},
        {en.importedRecordings(0), "0 recordings imported"},
        {en.zipFilesCreated(1), "ZIP ready with 1 recording"},
        {en.zipFilesCreated(4), "ZIP ready with 4 recordings"},
        {en.deleteProjectBody(1), "This project has 1 recording. It will be permanently deleted."},
        {en.deleteProjectBody(0),
         "This project has 0 recordings. They will all be permanently deleted."},
        {en.welcomeFilesDownloaded(1), "1 file downloaded"},
        {en.welcomeFilesDownloaded(12), "12 files downloaded"},
        {en.downloadLinksSummary(1, "3 MB"), "1 file · 3 MB"},
        {en.downloadLinksSummary(2, "3 MB"), "2 files · 3 MB"},
        {en.catalogBatchComplete("Maps", 1), "Maps — 1 resource downloaded"},
        {en.catalogBatchComplete("Maps", 5), "Maps — 5 resources downloaded"},
        {en.coverageHeaderSummary(57, 3, 12), "57% verses · 3/12 passages"},
        {en.verseMarkerRemoved(""), "Marker  removed"},
        {en.noContentAvailable(""), "No content available yet for\n\"\""},
        // A laptop is not a phone: the internal place is this computer.
        {en.resourceStorageInternalLabel(), "This computer"},
        {en.resourceStorageRecordingsStayInternal(),
         "Your recordings always stay on this computer."},
        {en.resourceStorageMovePhoneStorageFull(),
         "This computer's storage is full. Free up space on it, then try again."},
        {en.preloadedCardOfferDismiss(), "Keep using this computer"},
        {en.preloadedCardLowSpaceTitle(), "Not enough room on this computer"},
        {en.preloadedCardOfferBodyConflict(),
         "This memory card has different resources than what is on this computer. Choose which "
         "to use."},
        {en.phoneLimitsBannerSlow(), "This computer may be slow"},
        {en.phoneLimitsSlowTts(),
         "This computer runs an older 32-bit system, so the app will be slower."},
        {en.phoneLimitsMemoryTts(),
         "This computer has little memory, so large projects may not open. A computer with 3 "
         "gigabytes of memory or more works best."},
        // A peer runs the same application, so it too is on a computer.
        {en.trustCirclesReplaceKeysBody("Ana", "Team"),
         "You already have keys for Ana. This code has different ones. They are in: Team.\n\nIf "
         "Ana reinstalled or changed computers, replacing is expected.\n\nIf you were not "
         "expecting this, cancel and check with Ana in person."},
    };
    for (const auto& [actual, expected] : rows) {
        EXPECT_EQ(actual, expected);
    }
}

// Names are typed by people and may hold any character. Here the first argument contains "{1}",
// "%2" and an open brace, and the second is a closing brace. Both must come out unchanged: the
// "{1}" inside the name must not be replaced by the second argument, and the unmatched braces must
// not upset the pattern.
TEST(EnglishTexts, NeverReadAnArgumentAsSyntax) {
    EXPECT_EQ(AppLocalizations().trustCirclesKeysReplaced("{1} %2 {", "}"),
              u"Replaced keys for {1} %2 { in: }"_s);
}

} // namespace
} // namespace orvel
