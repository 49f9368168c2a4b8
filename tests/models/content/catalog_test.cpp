#include "models/content/cache_entry.h"
#include "models/content/catalog.h"
#include "models/content/catalog_rules.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <functional>

#include <gtest/gtest.h>

namespace orvel {
namespace {

CatalogEntry entryFrom(const char* json) {
    return CatalogEntry::fromJson(parseJson(QByteArrayView(json)));
}

TEST(CatalogEntry, ReadsTheCatalogueForms) {
    // Several fields forgive odd values: a size of 12.9 is cut to 12, a numeric usageRestriction
    // does not fail, and of the project types "x" and 3 are skipped while "oral" is read as
    // tradition.
    const CatalogEntry entry = entryFrom(R"({"id": "a", "translationNameEnglish": "Plain",
        "audioSizeBytes": 12.9, "usageRestriction": 5, "projectTypes": ["oral", "x", 3]})");
    EXPECT_EQ(entry.contentType, ContentType::unknown);
    EXPECT_EQ(entry.translationName, "Plain");
    EXPECT_EQ(entry.audioSizeBytes, 12);
    EXPECT_FALSE(entry.isAppOnly());
    EXPECT_EQ(entry.projectTypes, QList{ProjectType::tradition});

    const Json written = entry.toJson();
    EXPECT_EQ(written["contentType"], "");
    EXPECT_EQ(written["translationName"], "Plain");
    // The English name fills translationName when that is missing and is written back under
    // translationName alone. Reading the result again must still give an equal entry.
    EXPECT_FALSE(written.contains("translationNameEnglish"));
    EXPECT_EQ(CatalogEntry::fromJson(written), entry);
}

TEST(CatalogEntry, FindsItsProjectTypes) {
    // Types are looked for in projectTypes, either a list or a single text, then in projectType,
    // and last in the content type. Case and outer blanks do not matter. "scripture" and "ancient"
    // both mean ancient and are not merged, so that list holds it twice. A dictionary whose only
    // type is unknown falls back to ancient.
    const std::pair<const char*, QList<ProjectType>> cases[] = {
        {R"({"projectTypes": "Health"})", {ProjectType::health}},
        {R"({"projectTypes": [], "projectType": "radio"})", {ProjectType::media}},
        {R"({"projectTypes": [" scripture ", "ancient"]})",
         {ProjectType::ancient, ProjectType::ancient}},
        {R"({"contentType": "glossary"})",
         {ProjectType::tradition, ProjectType::health, ProjectType::literacy, ProjectType::media,
          ProjectType::ancient}},
        {R"({"contentType": "dictionary", "projectTypes": ["nothing"]})", {ProjectType::ancient}},
    };
    for (const auto& [json, types] : cases) {
        EXPECT_EQ(entryFrom(json).projectTypes, types) << json;
    }
}

TEST(CatalogEntry, RefusesValuesOfTheWrongType) {
    // The 12.9 that audioSizeBytes accepts is refused for sizeBytes, which has to be written as an
    // integer.
    for (const char* json : {R"({"sizeBytes": 12.9})", R"({"id": 4})", R"({"bookNumber": "4"})",
                             R"({"audioFileCount": "many"})"}) {
        EXPECT_THROW((void)entryFrom(json), JsonError) << json;
    }
}

TEST(CatalogEntry, RefusesSizesThatNoContentHas) {
    // Twice a size, or the sizes of a whole catalogue, must still be a number.
    for (const char* json :
         {R"({"sizeBytes": 9223372036854775807})", R"({"sizeBytes": -9223372036854775807})",
          R"({"audioSizeBytes": 4611686018427387904})", R"({"audioPackSizeBytes": 1e18})"}) {
        // Fitting a qint64 is not enough: 4611686018427387904 is 2^62, and twice that is 2^63, one
        // more than the type can hold.
        EXPECT_THROW((void)entryFrom(json), JsonError) << json;
    }
    // 17592186044416 is 2^44 and still accepted. A negative size also passes the reader; for
    // sizeBytes it is visibleCatalogEntries that turns it away. The fraction of 5000000000.5 is
    // cut off, and the rest needs more than 32 bits.
    const CatalogEntry large = entryFrom(R"({"sizeBytes": 17592186044416, "audioSizeBytes": -1,
        "audioPackSizeBytes": 5000000000.5})");
    EXPECT_EQ(large.sizeBytes, qint64(1) << 44);
    EXPECT_EQ(large.audioSizeBytes, -1);
    EXPECT_EQ(large.audioPackSizeBytes, 5'000'000'000);
}

TEST(Catalog, ReadsReleasesLeniently) {
    // Releases belong in an object keyed by platform. A list in that place counts as no releases,
    // and the key is then not written. A missing version reads as 1.
    const Catalog fromList =
        Catalog::fromJson(parseJson(QByteArrayView(R"({"bundles": [], "appReleases": []})")));
    EXPECT_TRUE(fromList.appReleases.isEmpty());
    EXPECT_FALSE(fromList.toJson().contains("appReleases"));
    EXPECT_EQ(fromList.version, 1);

    const Catalog withRelease = Catalog::fromJson(parseJson(QByteArrayView(
        R"({"appReleases": {"windows": {"latestVersion": "2.0", "url": "https://x/y"}, "mac": 3}})")));
    // The "mac" release is a number, so it is skipped and the one for Windows survives.
    ASSERT_EQ(withRelease.appReleases.size(), 1);
    EXPECT_EQ(withRelease.appReleases.value(u"windows"_s).latestVersion, "2.0");
    EXPECT_EQ(Catalog::fromJson(withRelease.toJson()), withRelease);

    for (const char* json :
         {R"([])", R"({"bundles": [1]})", R"({"version": "2"})", R"({"updated": 5})"}) {
        EXPECT_THROW((void)Catalog::fromJson(parseJson(QByteArrayView(json))), JsonError) << json;
    }
}

TEST(ClientVersions, CompareByTheirNumbers) {
    // Missing parts count as zero, so 1.2 equals 1.2.0, and parts compare as numbers, so 1.10 is
    // above 1.9. What follows "-" or "+" is ignored. A version with a part that is no number, or
    // an empty one, ranks below valid ones: "1..2" is below even "0".
    const std::tuple<const char*, const char*, int> cases[] = {
        {"1.2", "1.2.0", 0}, {"1.10", "1.9", 1},     {"2.0.0-beta", "2.0.0", 0}, {"1.x", "0.1", -1},
        {"", "0.0.1", -1},   {"1.4.0", "1.4.1", -1}, {"2.0+7", "2.0.0", 0},      {"1..2", "0", -1},
    };
    for (const auto& [a, b, order] : cases) {
        EXPECT_EQ(compareClientVersions(QString::fromUtf8(a), QString::fromUtf8(b)), order)
            << a << " " << b;
    }
}

TEST(VisibleEntries, KeepTheNewestOfAnIdInItsFirstPlace) {
    const auto entry = [](QString id, QString version, QString minimum = {}) {
        return CatalogEntry{.id = std::move(id),
                            .publisher = u"Qv"_s,
                            .version = std::move(version),
                            .url = u"https://content.test/a.zip"_s,
                            .minClientVersion = std::move(minimum)};
    };
    const QList<CatalogEntry> entries{entry("a", "1.2"), entry("b", "1"), entry("a", "1.10"),
                                      entry("b", "1.0"), entry("c", "1", "3.0")};
    // Version 1.10 of "a" replaces 1.2 but keeps its place at the front. "1" and "1.0" of "b" are
    // equal, so the earlier entry stays. "c" asks for client 3.0 and is hidden from 2.0.
    const QList<CatalogEntry> visible = visibleCatalogEntries(entries, u"2.0");
    ASSERT_EQ(visible.size(), 2);
    EXPECT_EQ(visible[0], entry("a", "1.10"));
    EXPECT_EQ(visible[1], entry("b", "1"));
    EXPECT_EQ(visibleCatalogEntries(entries, u"3.1").size(), 3);
    // An empty client version ranks below 0.1, so an entry that asks for a minimum stays hidden
    // from such a client.
    EXPECT_EQ(visibleCatalogEntries({entry("c", "1", "0.1")}, u"").size(), 0);
}

TEST(VisibleEntries, LeaveOutWhatCouldNeverBeInstalled) {
    const CatalogEntry usable{.id = u"qv-eng-40"_s,
                              .publisher = u"Qv"_s,
                              .bookNumber = 40,
                              .audioPackUrl = u"https://content.test/qv-eng-40-audio.zip"_s,
                              .url = u"https://content.test/qv-eng-40.zip"_s};
    // Every change spoils one field of an otherwise usable entry, so a failure names the rule that
    // was lost. The ids and publishers are refused when they could not serve as plain path
    // segments.
    const std::pair<const char*, std::function<void(CatalogEntry&)>> unusable[] = {
        {"id climbs", [](CatalogEntry& entry) { entry.id = u"../.."_s; }},
        {"id empty", [](CatalogEntry& entry) { entry.id.clear(); }},
        {"publisher climbs", [](CatalogEntry& entry) { entry.publisher = u".."_s; }},
        {"publisher holds a drive", [](CatalogEntry& entry) { entry.publisher = u"C:"_s; }},
        {"book below", [](CatalogEntry& entry) { entry.bookNumber = lowestBundleBookNumber - 1; }},
        {"book beyond",
         [](CatalogEntry& entry) { entry.bookNumber = highestBundleBookNumber + 1; }},
        {"local file", [](CatalogEntry& entry) { entry.url = u"file:///etc/passwd"_s; }},
        {"plain web", [](CatalogEntry& entry) { entry.url = u"http://content.test/a.zip"_s; }},
        {"local pack", [](CatalogEntry& entry) { entry.audioPackUrl = u"file:///etc/passwd"_s; }},
        // Summed over a catalogue, such sizes would overflow.
        {"size below", [](CatalogEntry& entry) { entry.sizeBytes = -1; }},
        {"size beyond",
         [](CatalogEntry& entry) { entry.sizeBytes = std::numeric_limits<qint64>::max(); }},
        {"pack beyond",
         [](CatalogEntry& entry) { entry.audioPackSizeBytes = highestContentByteCount + 1; }},
    };
    // The unchanged entry has to be visible first; otherwise the empty results below would prove
    // nothing.
    EXPECT_EQ(visibleCatalogEntries({usable}, u"1.0").size(), 1);
    for (const auto& [why, change] : unusable) {
        CatalogEntry entry = usable;
        change(entry);
        EXPECT_TRUE(visibleCatalogEntries({entry}, u"1.0").isEmpty()) << why;
    }
    CatalogEntry withoutPack = usable;
    withoutPack.audioPackUrl.clear();
    withoutPack.bookNumber = -1;
    // The scheme is matched without regard to case.
    withoutPack.url = u"HTTPS://content.test/a.zip"_s;
    // An empty address is allowed, unlike one that is not https: the entry stays visible although
    // it has nothing to download.
    CatalogEntry withoutAddress = usable;
    withoutAddress.url.clear();
    EXPECT_EQ(visibleCatalogEntries({withoutPack, withoutAddress}, u"1.0").size(), 1) << "one id";
    EXPECT_EQ(visibleCatalogEntries({withoutAddress}, u"1.0").size(), 1);
    EXPECT_EQ(visibleCatalogEntries({withoutPack}, u"1.0").size(), 1);
    // A negative book number is not out of range as such: -1 and -2 are both accepted.
    for (const qint64 guideMedia : {-1, -2}) {
        CatalogEntry media = usable;
        media.bookNumber = guideMedia;
        EXPECT_EQ(visibleCatalogEntries({media}, u"1.0").size(), 1) << guideMedia;
    }
}

TEST(DownloadFileNames, FitAFileSystemNameWithTheirPartialSuffix) {
    const auto named = [](const QString& segment) {
        return catalogDownloadFileName(u"https://a.example/"_s + segment).value();
    };
    // A short name stays as it was, so that downloads cut short by it are resumed.
    const QString shortName = named(u"guide.zip"_s);
    EXPECT_TRUE(shortName.startsWith(u"guide-"_s) && shortName.endsWith(u".zip"_s)) << shortName;
    // The 9 characters of "guide.zip" grow by 17: a "-" and a digest of 16 characters, put before
    // the extension.
    EXPECT_EQ(shortName.size(), 9 + 17);
    // With its "-", digest and ".part", the longest name that is kept takes all 255 bytes.
    const QString longestKept = QString(233 - 4, u'b') + u".zip"_s;
    EXPECT_EQ(named(longestKept).size(), longestKept.size() + 17);
    // The limit counts UTF-8 bytes, not characters: 120 letters of U+0915 take 3 bytes each, 360
    // in all. The name with 300 times "z" has its length in the extension, so cutting the stem
    // alone would not be enough.
    const QString cases[] = {
        QString(300, u'a') + u".zip"_s,
        QString(120, QChar(0x0915)) + u".zip"_s,
        // Cut between the halves of a pair, the name would not be valid.
        u"a"_s + u"\U0001F600"_s.repeated(100) + u".orvel"_s,
        u"a."_s + QString(300, u'z'),
        QString(233 - 4 + 1, u'b') + u".zip"_s,
    };
    for (const QString& segment : cases) {
        const QString name = named(segment);
        EXPECT_LE((name + u".part"_s).toUtf8().size(), 255) << name;
        EXPECT_TRUE(namesAddressedDownload(name)) << name;
        EXPECT_TRUE(name.isValidUtf16()) << name;
        // The starts of the stem and the extension, around the digest.
        const qsizetype dot = name.lastIndexOf(u'.');
        // Going back 17 characters from the dot removes the "-" and the digest, which leaves the
        // stem, possibly cut.
        EXPECT_TRUE(segment.startsWith(name.first(dot - 17))) << name;
        EXPECT_TRUE(segment.sliced(segment.lastIndexOf(u'.')).startsWith(name.sliced(dot))) << name;
    }
    EXPECT_TRUE(named(cases[0]).endsWith(u".zip"_s));
    // Both stems lose their last character in the cut, so the digest has to cover the part that is
    // gone, or two downloads would share a file.
    EXPECT_NE(named(QString(300, u'a') + u"1.zip"_s), named(QString(300, u'a') + u"2.zip"_s));
}

TEST(ContentBytes, AreShownInTheLargestFittingUnit) {
    // KB are rounded to whole numbers, so 1536 bytes show as 2 KB, while MB and GB keep one
    // decimal unless it is zero. The unit is chosen before rounding: one byte less than 1 GB shows
    // as 1024 MB.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1536, "2 KB"},
        {1 << 20, "1 MB"},
        {3 << 19, "1.5 MB"},
        {(1LL << 30) - 1, "1024 MB"},
        {1LL << 30, "1 GB"},
        {3LL << 29, "1.5 GB"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(formatContentBytes(bytes), QString::fromUtf8(text)) << bytes;
    }
}

TEST(ResourceCopyright, IsThatOfTheFirstTranslationWordsEntryThatNamesOne) {
    const auto entry = [](ContentType type, const char* copyright) {
        return CatalogEntry{.contentType = type, .copyright = QString::fromUtf8(copyright)};
    };
    const QString fallback = QStringLiteral(ORVEL_TRANSLATION_WORDS_COPYRIGHT);
    const std::pair<QList<CatalogEntry>, QString> cases[] = {
        {{}, fallback},
        {{entry(ContentType::dictionary, "© Other")}, fallback},
        {{entry(ContentType::translationWords, "  ")}, fallback},
        {{entry(ContentType::dictionary, "© Other"),
          entry(ContentType::translationWords, " © 2024 Tw "),
          entry(ContentType::translationWords, "© Later")},
         u"© 2024 Tw"_s},
    };
    for (const auto& [entries, line] : cases) {
        EXPECT_EQ(resourceCopyright(entries), line) << entries.size();
    }
}

TEST(UpstreamInt, TakesWhatANumberCanBeWrittenAs) {
    // Texts are trimmed and read as numbers, and fractions are cut towards zero, so -3.9 gives -3.
    // Whatever holds no number gives 0 and does not throw.
    const std::pair<const char*, qint64> cases[] = {
        {"7", 7}, {"\" 12 \"", 12}, {"\"x\"", 0}, {"-3.9", -3}, {"true", 0}, {"null", 0},
    };
    for (const auto& [json, value] : cases) {
        EXPECT_EQ(upstreamInt(parseJson(QByteArrayView(json))), value) << json;
    }
}

TEST(CacheEntry, ReadsMissingValuesAsDefaults) {
    const auto entry = CacheEntry::tryParse(
        parseJson(QByteArrayView(R"({"url": "https://a/b.mp3", "local_path": "audio/x.mp3",
                           "cached_at": "soon"})")));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->sizeBytes, 0);
    EXPECT_FALSE(entry->pinned);
    // An unreadable time becomes the start of the epoch in local time, which survives being
    // written and read again.
    EXPECT_EQ(entry->cachedAt, Timestamp::fromMicroseconds(0, Timestamp::Zone::local));
    EXPECT_EQ(CacheEntry::tryParse(entry->toJson()), entry);
    // Without a usable url and local_path there is no record at all: a missing path or a numeric
    // url gives an empty result, not an exception.
    EXPECT_FALSE(CacheEntry::tryParse(parseJson(QByteArrayView(R"({"url": "https://a"})"))));
    EXPECT_FALSE(
        CacheEntry::tryParse(parseJson(QByteArrayView(R"({"url": 1, "local_path": ""})"))));

    // The cache adds up its files' sizes: one that no file has reads as unknown.
    const std::pair<const char*, qint64> sizes[] = {
        {"12", 12}, {"-5", 0}, {"9223372036854775807", 0}, {"\"12\"", 0}, {"12.5", 0}};
    // Unlike upstreamInt, this reader neither takes the number from "12" in quotes nor cuts 12.5:
    // both give 0, and the record itself is kept.
    for (const auto& [size, bytes] : sizes) {
        const std::string json =
            std::string(R"({"url": "u", "local_path": "audio/x.mp3", "size_bytes": )") + size + "}";
        EXPECT_EQ(CacheEntry::tryParse(parseJson(QByteArrayView(json)))->sizeBytes, bytes) << size;
    }
}

} // namespace
} // namespace orvel
