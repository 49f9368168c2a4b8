/*
 * Checks the text shown for a content bundle, from catalogue fields to the finished label. Most
 * checks build an entry in memory, pass it with English as the display language to the label
 * functions, and compare exact strings. The rest call the joining and type-mapping helpers
 * directly, so no installed bundle or profile is needed.
 */
#include "l10n/app_localizations.h"
#include "services/content/labels/bundle_label.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

CatalogEntry named(ContentType type, QString name, QString abbreviation, QString publisher) {
    CatalogEntry entry;
    entry.contentType = type;
    entry.translationName = std::move(name);
    entry.translationAbbreviation = std::move(abbreviation);
    entry.publisher = std::move(publisher);
    entry.languageCode = u"eng"_s;
    return entry;
}

TEST(BundleLabel, NamesTheSourceAndAddsTheTypeExceptForBibleText) {
    const AppLocalizations l10n;
    struct Case {
        CatalogEntry entry;
        QString source;
        QString withType;
    };
    // The name wins over abbreviation and publisher in the first row. In the second, "web" and
    // "WEB" differ only in case, and the abbreviation's spelling is shown.
    const Case cases[] = {
        {named(ContentType::bibleText, u"World English Bible"_s, u"WEB"_s, u"pub"_s),
         u"World English Bible"_s, u"World English Bible"_s},
        {named(ContentType::bibleText, u"web"_s, u"WEB"_s, u"pub"_s), u"WEB"_s, u"WEB"_s},
        {named(ContentType::dictionary, u""_s, u""_s, u" ACME "_s), u"ACME"_s,
         u"ACME — Dictionary"_s},
        {named(ContentType::images, u""_s, u""_s, u""_s), u""_s, u"Images"_s},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(displayBundleSource(item.entry, u"en"_s), item.source) << item.source;
        EXPECT_EQ(bundleSourceWithType(item.entry, l10n, u"en"_s), item.withType) << item.source;
    }
}

TEST(BundleLabel, ShowsTheCataloguesNamesOnOneLineThatCannotTurnTheTextAfterThem) {
    const AppLocalizations l10n;
    // Line feeds and U+2029 turn into blanks, and one at the end is trimmed; direction controls
    // such as U+202E vanish without leaving a blank. A name of mere whitespace counts as missing,
    // so the publisher, cleaned the same way, takes its place.
    const std::pair<CatalogEntry, QString> cases[] = {
        {named(ContentType::bibleText, u"World\nEnglish\u2029Bible\n"_s, u""_s, u""_s),
         u"World English Bible"_s},
        {named(ContentType::bibleText, u"\u202Eevil\u202C name\u2067"_s, u""_s, u""_s),
         u"evil name"_s},
        {named(ContentType::dictionary, u" \t"_s, u""_s, u"\u202EACME\r\n"_s),
         u"ACME — Dictionary"_s},
    };
    for (const auto& [entry, shown] : cases) {
        EXPECT_EQ(bundleSourceWithType(entry, l10n, u"en"_s), shown) << shown;
    }
}

TEST(BundleLabel, JoinsASourceThatHoldsADashWithABlank) {
    // A second dash would blur where the source ends, so "Text" follows after a blank, once the
    // outer blanks are trimmed.
    EXPECT_EQ(bundleSourceCombined(u" WEB — World English "_s, u"Text"_s),
              u"WEB — World English Text"_s);
    // With one side blank, no separator is left dangling.
    EXPECT_EQ(bundleSourceCombined(u"ACME"_s, u" "_s), u"ACME"_s);
    EXPECT_EQ(bundleSourceCombined(u""_s, u"Images"_s), u"Images"_s);
}

TEST(BundleLabel, KindsAndTypeNames) {
    const AppLocalizations l10n;
    EXPECT_EQ(bundleTypeName(ContentType::unknown, l10n), u"?"_s);
    EXPECT_EQ(bundleTypeName(ContentType::sourceRecordings, l10n), u"Reference Recordings"_s);
    EXPECT_EQ(primaryArtifactKind(ContentType::video), BundleArtifactKind::video);
    EXPECT_EQ(primaryArtifactKind(ContentType::videos), BundleArtifactKind::video);
    EXPECT_EQ(primaryArtifactKind(ContentType::sourceRecordings), BundleArtifactKind::audio);
    EXPECT_EQ(primaryArtifactKind(ContentType::glossary), BundleArtifactKind::text);
    // A code that has no expansion comes back unchanged.
    EXPECT_EQ(expandPublisherCode(u"XYZ"_s), u"XYZ"_s);
}

} // namespace
} // namespace orvel
