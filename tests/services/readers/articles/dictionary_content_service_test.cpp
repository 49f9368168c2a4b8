/*
 * Checks how article bundles on disk become entries and how these are found again by passage,
 * content id or reference id. A test writes bundles, each a manifest and a list of entries, into a
 * temporary profile, loads a service with `initialize` or `refresh`, and then queries it. The
 * content type in the manifest decides which service takes a bundle up. Lookups answer from what
 * was loaded, and two tests bound their cost, one in time and one in memory.
 */
#include "services/readers/articles/dictionary_content_service.h"

#include "services/resource_root/resource_storage_state.h"
#include "support/heap_peak.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::makeFile;

// A content id may be written as text, so "12" reads as 12, while 12.5 is no whole number and
// gives 0. A reference id written as text is a wrong type and throws, as do a title that is a
// number and associations of the wrong shape.
TEST(DictionaryEntries, ReadTextFormIdsAndFailOnAWrongType) {
    const auto entry = DictionaryEntry::fromJson(parseJson(R"({"content_id": "12",
        "associations": {"passage": [{"start_ref": "01001001", "end_ref": "01001005"}],
                         "resource": [{"content_id": 12.5, "reference_id": 3}]}})"_ba));
    EXPECT_EQ(entry.contentId, 12);
    EXPECT_EQ(entry.resource.first().contentId, 0);
    EXPECT_EQ(entry.resource.first().referenceId, 3);
    // Writing an entry out and reading it back must give an equal entry, including the id that was
    // read as 0.
    EXPECT_EQ(DictionaryEntry::fromJson(entry.toJson()), entry);
    EXPECT_FALSE(entry.hasContent());
    for (const char* text : {R"({"reference_id": "12"})", R"({"title": 1})",
                             R"({"associations": {"passage": [1]}})", R"({"associations": []})"}) {
        EXPECT_THROW((void)DictionaryEntry::fromJson(parseJson(QByteArrayView(text))), JsonError)
            << text;
    }
    // A link without an end overlaps nothing, not even a range that contains its start.
    const DictionaryPassageAssociation open{.startRef = u"01001005"_s};
    EXPECT_FALSE(open.overlapsRange(1001001, 1001005));
}

// The dependencies refer to the storage state and the fingerprints, so those are declared first
// and outlive them.
class ArticleReader : public testing::Test {
protected:
    // `type` picks the service that reads the bundle, and `source` is what that service then names
    // in its provenance.
    void writeBundle(const QString& path, const QByteArray& type, const QString& entries,
                     const QByteArray& source = "Source") {
        makeFile(bundles + u'/' + path + u"/manifest.json"_s,
                 "{\"contentType\":\"" + type + "\",\"derivedFrom\":\"" + source + "\"}");
        makeFile(bundles + u'/' + path + u"/entries.json"_s,
                 (uR"({"entries": [)"_s + entries + u"]}"_s).toUtf8());
    }

    // Walks over the bundles may still run when a test ends. This waits for them while the
    // fingerprints, the storage state and the profile still exist, since the members are destroyed
    // only after `TearDown`.
    void TearDown() override {
        EXPECT_TRUE(test::waitUntil([&] { return fingerprints.walksInFlight() == 0; }));
    }

    // Articles made here share content id 7 and have no reference id, so a lookup by 7 has several
    // candidates to choose from.
    static QString article(const QString& title, const QString& reference, const QString& start,
                           const QString& end, const QString& language = u"eng"_s) {
        return uR"({"title": "%1", "index_reference": "%2", "language": "%3", "content_id": 7,
                    "associations": {"passage": [{"start_ref": "%4", "end_ref": "%5"}]}})"_s.arg(
            title, reference, language, start, end);
    }

    // Keeps the order in which the service returns the entries, so comparisons check the sorting
    // too.
    QStringList titles(const DictionaryContentService& reader, const QString& passage) const {
        QStringList result;
        for (const DictionaryEntry& entry : reader.findEntriesForPassage(passage)) {
            result.append(entry.title);
        }
        return result;
    }

    test::TempProfile profile;
    ResourceStorageState storage;
    ContentBundleFingerprints fingerprints{storage};
    const QString bundles = profile.supportPath(u"content_bundles"_s);
    ContentBundleReaderDependencies dependencies{.preferences = profile.preferences(),
                                                 .folders = profile.folders(),
                                                 .storage = storage,
                                                 .fingerprints = fingerprints};
};

TEST_F(ArticleReader, IndexesArticlesByBookForEachContentType) {
    // Exodus runs from book 1 into book 2 and has to be found from either. "angel" starts at verse
    // 5, the last verse of the passage asked for, and counts because both ends are inclusive;
    // "Later" starts at verse 6 and does not. "Open" has no end and is never matched, and "Wide"
    // meets the passages of every book.
    writeBundle(u"ofxdict/eng/0"_s, "dictionary",
                article(u"Exodus"_s, u"Ex"_s, u"01050001"_s, u"02003010"_s) + u',' +
                    article(u"angel"_s, u"ANGEL"_s, u"01001005"_s, u"01001010"_s) + u',' +
                    article(u"Later"_s, u"later"_s, u"01001006"_s, u"01001010"_s) + u',' +
                    article(u"Open"_s, u"open"_s, u"01001001"_s, QString()) + u',' +
                    article(u"Wide"_s, u"wide"_s, u"00000000"_s, u"99999999999"_s));
    writeBundle(u"ofxdict/spa/intro"_s, "dictionary",
                article(u"Hidden"_s, u"hidden"_s, u"01001001"_s, u"01001005"_s));
    // "Angel again" has the index reference of an article already read, which differs only in
    // case, so it is dropped. Its bundle then adds no article and its source "Copy" is missing
    // from the provenance.
    writeBundle(u"other/eng/1"_s, "dictionary",
                article(u"Angel again"_s, u"angel"_s, u"01001001"_s, u"01001005"_s), "Copy");
    // The reference id is text, which fails the reading of this bundle but not of the others.
    writeBundle(u"other/eng/2"_s, "dictionary", uR"({"title": "Broken", "reference_id": "12"})"_s,
                "Broken");
    writeBundle(u"ofxtw/eng/0"_s, "translation_words",
                article(u"Grace"_s, u"grace"_s, u"01001001"_s, u"01001005"_s, QString()), "Words");

    DictionaryContentService dictionary(dependencies);
    test::await(dictionary.initialize());
    // Titles sort without regard to case: by plain character codes "Wide" would come before
    // "angel".
    EXPECT_EQ(titles(dictionary, u"01001001-01001005"_s), (QStringList{u"angel"_s, u"Wide"_s}));
    EXPECT_EQ(titles(dictionary, u"02001001-02001001"_s), (QStringList{u"Exodus"_s, u"Wide"_s}));
    EXPECT_EQ(titles(dictionary, u"01050002-01050002"_s), (QStringList{u"Exodus"_s, u"Wide"_s}));
    // A passage has to be a range; a single key without an end finds nothing.
    EXPECT_TRUE(titles(dictionary, u"01001001"_s).isEmpty());
    EXPECT_EQ(titles(dictionary, u"00000000-00000001"_s), QStringList{u"Wide"_s})
        << "book 0 is filed like any other";
    EXPECT_EQ(dictionary.provenance(), QStringList{u"Source"_s});
    EXPECT_EQ(dictionary.entries().size(), 5);
    // All five entries have content id 7. The one returned is first by title, not first in the
    // file, where Exodus leads.
    EXPECT_EQ(dictionary.lookupByContentId(7)->title, u"angel"_s);
    EXPECT_EQ(dictionary.lookupByContentId(7, u"spa"_s), std::nullopt);
    // An article without a reference id must not be found under 0.
    EXPECT_EQ(dictionary.lookupByReferenceId(0), std::nullopt);

    TranslationWordsContentService words(dependencies);
    test::await(words.refresh());
    ASSERT_EQ(words.entries().size(), 1);
    // Grace names no language, so it is found only when the lookup does not ask for one.
    EXPECT_EQ(words.lookupByContentId(7, u"eng"_s), std::nullopt);
    EXPECT_EQ(words.lookupByContentId(7)->title, u"Grace"_s);
    EXPECT_EQ(words.provenance(), QStringList{u"Words"_s});
    EXPECT_FALSE(words.needsReload());
}

// An article is found once through whichever of its links meets the passage, in title order over
// every book that the passage touches.
TEST_F(ArticleReader, FindsAnArticleOnceThroughAnyOfItsLinks) {
    // Builds an article with as many links as are given, which `article` cannot do. The title
    // serves as the index reference too, so each one differs.
    const auto linked = [](const QString& title, const QList<std::pair<QString, QString>>& links) {
        QStringList passage;
        for (const auto& [start, end] : links) {
            passage.append(uR"({"start_ref": "%1", "end_ref": "%2"})"_s.arg(start, end));
        }
        return uR"({"title": "%1", "index_reference": "%1", "language": "eng",
                    "associations": {"passage": [%2]}})"_s.arg(title, passage.join(u','));
    };
    writeBundle(
        u"ofxdict/eng/1"_s, "dictionary",
        linked(u"Beta"_s, {{u"01001001"_s, u"01001002"_s}, {u"01001004"_s, u"01001006"_s}}) + u',' +
            linked(u"alpha"_s, {{u"01001020"_s, u"01001030"_s}, {u"02001001"_s, u"02001002"_s}}) +
            u',' + linked(u"Gamma"_s, {{u"02001001"_s, u"03001001"_s}}) + u',' +
            linked(u"delta"_s, {{u"x"_s, u"02001001"_s}, {u"40001001"_s, u"40001001"_s}}));
    DictionaryContentService dictionary(dependencies);
    test::await(dictionary.initialize());

    // Beta covers verses 1–2 and 4–6: a passage over 1–5 meets both links and lists it once, while
    // verse 3 falls into the gap. A passage that runs backwards finds nothing. In delta the link
    // that starts with "x" is passed over and the one in book 40 still counts. Gamma ends in book
    // 3, so a passage from 03000000 still meets it.
    const std::pair<QString, QStringList> cases[] = {
        {u"01001001-01001005"_s, {u"Beta"_s}},
        {u"01001003-01001003"_s, {}},
        {u"01001006-01001001"_s, {}},
        {u"01001001-02001001"_s, {u"alpha"_s, u"Beta"_s, u"Gamma"_s}},
        {u"03000000-40001001"_s, {u"delta"_s, u"Gamma"_s}},
        {u"02000000-02000999"_s, {}},
    };
    for (const auto& [passage, expected] : cases) {
        EXPECT_EQ(titles(dictionary, passage), expected) << passage;
    }
}

TEST_F(ArticleReader, AnArticleFullOfLinksIsAnsweredWithoutAWalkOfTheLibrary) {
    QStringList library;
    // Odd ids are English and even ones Spanish, and each reference id is the content id plus
    // 50,000. Reference 50002 is therefore article 2, in Spanish, and has no English match.
    for (int id = 1; id <= 10000; ++id) {
        library.append(uR"({"title": "Article %1", "index_reference": "a%1", "language": "%2",
                            "content_id": %1, "reference_id": %3, "content": "<p>Text</p>"})"_s
                           .arg(id)
                           .arg(id % 2 == 0 ? u"spa"_s : u"eng"_s)
                           .arg(id + 50000));
    }
    writeBundle(u"ofxdict/eng/0"_s, "dictionary", library.join(u','));
    DictionaryContentService dictionary(dependencies);
    test::await(dictionary.initialize());
    ASSERT_EQ(dictionary.entries().size(), 10000);
    EXPECT_EQ(dictionary.lookupByReferenceId(50002)->contentId, 2);
    EXPECT_EQ(dictionary.lookupByReferenceId(50002, u"eng"_s), std::nullopt);
    EXPECT_EQ(dictionary.lookupByContentId(3, u"eng"_s)->referenceId, 50003);

    // Each link of an article that leads nowhere is looked for in four ways as it is shown.
    QElapsedTimer timer;
    timer.start();
    int found = 0;
    // None of these ids exists under either kind, so each lookup is a miss. A walk through the
    // 10,000 entries for each of the 40,000 lookups would take 400 million comparisons, far beyond
    // the second allowed.
    for (qint64 id = 100001; id <= 110000; ++id) {
        found += int(dictionary.lookupByReferenceId(id, u"eng"_s).has_value()) +
                 int(dictionary.lookupByContentId(id, u"eng"_s).has_value()) +
                 int(dictionary.lookupByReferenceId(id).has_value()) +
                 int(dictionary.lookupByContentId(id).has_value());
    }
    EXPECT_EQ(found, 0);
    EXPECT_LT(timer.elapsed(), 1000);
}

// A dictionary's articles may run to tens of megabytes: their reading holds little more than
// what the reader keeps of them.
TEST_F(ArticleReader, ReadsAGiantDictionaryHoldingLittleMoreThanItsArticles) {
    QString entries;
    for (int index = 0; index < 20'000; ++index) {
        entries +=
            article(u"Word %1"_s.arg(index), u"w%1"_s.arg(index), u"01001001"_s, u"01001005"_s) +
            u',';
    }
    // Removes the comma after the last article, which JSON does not allow.
    entries.chop(1);
    writeBundle(u"ofxdict/eng/0"_s, "dictionary", entries);
    const qint64 fileBytes = QFileInfo(bundles + u"/ofxdict/eng/0/entries.json"_s).size();
    DictionaryContentService dictionary(dependencies);
    // Measured after the service is built and the file written, so `kept` is what the load alone
    // leaves behind.
    const qint64 before = test::heapInUse();
    const qint64 peak = test::peakHeapDuring([&] { test::await(dictionary.initialize()); });
    const qint64 kept = test::heapInUse() - before;
    EXPECT_EQ(dictionary.entries().size(), 20'000);
    // What remains after taking `kept` from the peak was held only during the load. Its limit
    // grows with the file, so it stays meaningful if the articles change in size.
    EXPECT_LT(peak - kept, 4 * fileBytes) << "a file of " << fileBytes << " bytes held " << peak
                                          << ", of which " << kept << " are kept";
}

} // namespace
} // namespace orvel
