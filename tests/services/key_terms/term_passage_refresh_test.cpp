/*
 * Checks how the passage ranges that a term took from its sources are computed again. A lookup
 * turns each source pointer into ranges, or into nothing when the source cannot be read, and the
 * refresh combines the answers into a new term with a status. The first test uses a hand-made
 * lookup to fix the rules for combining; the fixture then installs guides and a glossary on disk
 * and builds the lookup with the real readers. Ranges set by hand stay apart from all this.
 */
#include "services/key_terms/term_passage_refresh.h"

#include "services/content/install/content_bundle_fingerprint.h"
#include "services/content/install/content_bundle_service.h"
#include "services/key_terms/glossary_archive.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::makeFile;

TermPassageRange range(qint64 start, qint64 end) {
    return {start, end};
}

// The digits before the last six are the book, then come three for the chapter and three for the
// verse: 43003016 is book 43, chapter 3, verse 16. This range ends in book 2, so it touches two
// books.
const TermPassageRange genesis{1001001, 2002003};
const TermPassageRange john{43003016, 43003016};
const TermPassageRange johnLater{43010011, 43010018};

// Puts the given ranges where a refresh may replace them, and one fixed range among the hand-set
// ones, which each case then expects to find unchanged.
ProjectKeyTerm termWith(QList<TermSourcePointer> sources, QList<TermPassageRange> ranges) {
    ProjectKeyTerm term;
    term.id = u"t"_s;
    term.term.label = u"Shepherd"_s;
    term.sources = std::move(sources);
    term.passageRefs = std::move(ranges);
    term.handPassageRefs = {range(19023001, 19023006)};
    return term;
}

TEST(TermPassageRefresh, RecomputesAllOrNothingAndLeavesHandRanges) {
    const FiaTermSource guide{u"eng"_s, u"Shepherd"_s};
    const ArticleTermSource article{u"dictionary"_s, 9, u"eng"_s};
    // Answers only for the guide, with its ranges out of order on purpose; the article stands for
    // a source that cannot be read.
    const TermPassageLookup lookup =
        [&](const TermSourcePointer& source) -> std::optional<QList<TermPassageRange>> {
        if (source == TermSourcePointer(guide)) {
            return QList{johnLater, john};
        }
        return std::nullopt;
    };
    struct Case {
        const char* name;
        ProjectKeyTerm term;
        TermPassageRefreshStatus status;
        QList<TermPassageRange> ranges;
    };
    // One source without an answer is enough to keep the old ranges, even if another could be
    // read, and so is having no source. The same ranges in another order count as unchanged and
    // keep that order. A repeated range does count as a change: john, john, johnLater becomes
    // john, johnLater. New ranges come out sorted.
    const Case cases[] = {
        {"no source", termWith({}, {john}), TermPassageRefreshStatus::sourceUnavailable, {john}},
        {"unknown kind",
         termWith({guide, OpaqueTermSource{}}, {john}),
         TermPassageRefreshStatus::sourceUnavailable,
         {john}},
        {"one unreadable",
         termWith({guide, article}, {}),
         TermPassageRefreshStatus::sourceUnavailable,
         {}},
        {"other order",
         termWith({guide}, {johnLater, john}),
         TermPassageRefreshStatus::unchanged,
         {johnLater, john}},
        {"twice",
         termWith({guide}, {john, john, johnLater}),
         TermPassageRefreshStatus::updated,
         {john, johnLater}},
        {"new", termWith({guide}, {genesis}), TermPassageRefreshStatus::updated, {john, johnLater}},
    };
    for (const Case& c : cases) {
        const auto refresh = refreshSeededTermPassages(lookup, c.term);
        EXPECT_EQ(refresh.status, c.status) << c.name;
        EXPECT_EQ(refresh.term.passageRefs, c.ranges) << c.name;
        EXPECT_EQ(refresh.term.handPassageRefs, c.term.handPassageRefs) << c.name;
    }
    EXPECT_EQ(termPassageRefreshStatusText(TermPassageRefreshStatus::sourceUnavailable),
              u"TermPassageRefreshStatus.sourceUnavailable");
}

/// Installed content on disk, read by the real readers.
class InstalledRefresh : public testing::Test {
protected:
    // Writes the manifest and the one book that make up a guide; the passages are JSON objects
    // already joined by commas.
    void guideBook(const QString& language, int book, const QString& passages) {
        const QString folder = bundles + u"/ofxguide/%1/%2"_s.arg(language).arg(book);
        makeFile(folder + u"/manifest.json"_s,
                 R"({"contentType":"study_guide","publisher":"ofxguide","version":"1.0.0"})");
        makeFile(folder + u"/book.json"_s,
                 u"{\"book_number\": %1, \"pericopes\": [%2]}"_s.arg(book).arg(passages).toUtf8());
        // The files were written behind the services' backs, so the generation is raised to tell
        // readers that what they know of the disk is out of date.
        storage.bumpContentBundlesDiskGeneration();
    }
    // The lookup is loaded for this very term and then applied to it, so each call sees the
    // content installed at that moment.
    TermPassageRefresh refresh(const ProjectKeyTerm& term) {
        const auto lookup =
            test::await(loadTermPassageRefreshSources({.bundles = installer,
                                                       .guides = guides,
                                                       .dictionary = dictionary,
                                                       .translationWords = words,
                                                       .storage = storage,
                                                       .fingerprints = fingerprints},
                                                      term));
        return refreshSeededTermPassages(lookup, term);
    }
    // Fingerprint walks may still be reading the temporary folder; they must end before the
    // members below are destroyed.
    void TearDown() override {
        EXPECT_TRUE(test::waitUntil([&] { return fingerprints.walksInFlight() == 0; }));
    }

    // Later members hold or use earlier ones: the readers share the storage state and the
    // fingerprints, so a raised generation reaches them all.
    test::TempProfile profile;
    ResourceStorageState storage;
    ContentBundleFingerprints fingerprints{storage};
    const QString bundles = profile.supportPath(u"content_bundles"_s);
    const ContentBundleReaderDependencies dependencies{.preferences = profile.preferences(),
                                                       .folders = profile.folders(),
                                                       .storage = storage,
                                                       .fingerprints = fingerprints};
    ContentBundleService installer{{.preferences = profile.preferences(),
                                    .folders = profile.folders(),
                                    .storage = storage,
                                    .termsAccepted = [] { return true; }}};
    FiaContentService guides{dependencies};
    DictionaryContentService dictionary{dependencies};
    TranslationWordsContentService words{dependencies};
};

TEST_F(InstalledRefresh, KeepsTheRangesOfBooksWithoutAGuide) {
    // Only the passage in chapter 10 carries the term, in lower case, which still matches
    // "Shepherd"; the one in chapter 3 is keyed to another word.
    guideBook(u"eng"_s, 43,
              R"({"id": "jhn-10", "index_reference": "43010011-43010018",
                  "key_terms": ["shepherd"]},
                 {"id": "jhn-3", "index_reference": "43003016-43003016", "key_terms": ["Love"]})");
    test::await(guides.initialize(u"eng"_s));
    const TermPassageRange spanning{42024001, 43001002};
    // The guide covers book 43 alone. The range john lies wholly in that book and is dropped
    // because the guide no longer gives it. The ranges genesis and spanning touch books without a
    // guide, so they are kept, and the result is sorted by start.
    const auto refreshed =
        refresh(termWith({FiaTermSource{u"eng"_s, u"Shepherd"_s}}, {genesis, john, spanning}));
    EXPECT_EQ(refreshed.status, TermPassageRefreshStatus::updated);
    EXPECT_EQ(refreshed.term.passageRefs, (QList{genesis, spanning, johnLater}));

    const auto french = refresh(termWith({FiaTermSource{u"fra"_s, u"Berger"_s}}, {genesis}));
    EXPECT_EQ(french.status, TermPassageRefreshStatus::sourceUnavailable);

    // A guide installed afterwards adds its ranges, and now speaks for the range into its book.
    guideBook(u"eng"_s, 42,
              R"({"id": "luk-15", "index_reference": "42015004-42015007",
                  "key_terms": ["Shepherd "]})");
    // Starts from the refreshed term, so the range from book 42 into 43 is still there to be
    // judged. Both its books now have a guide and neither gives it, so it goes. The trailing space
    // in the new guide's key term does not prevent the match.
    const auto again = refresh(refreshed.term);
    EXPECT_EQ(again.status, TermPassageRefreshStatus::updated);
    EXPECT_EQ(again.term.passageRefs, (QList{genesis, range(42015004, 42015007), johnLater}));
}

TEST_F(InstalledRefresh, DeliveredTermsTakeTheRangesOfTheirInstalledGlossary) {
    const auto manifest = glossaryManifestForProject(u"d1"_s, u"eng"_s, {});
    // Exported with one range of each kind. For the receiving term both are simply ranges of its
    // source, so the refresh below returns the two together, sorted.
    const ExportedGlossaryTerm exported{.termId = u"e1"_s,
                                        .term = {.label = u"Shepherd"_s},
                                        .passageRefs = {johnLater},
                                        .handPassageRefs = {john}};
    const QString file = profile.outsidePath(u"g.orvel"_s);
    writeFileDurably(file, *encodeGlossaryArchive({}, manifest, {exported}));
    ASSERT_TRUE(test::await(installer.importContentBundle(file)));

    const DeliveryTermSource installed{u"d1"_s, u"e1"_s};
    // No range is kept from before here: genesis goes, although the glossary says nothing about
    // its books.
    const auto delivered = refresh(termWith({installed}, {genesis}));
    EXPECT_EQ(delivered.status, TermPassageRefreshStatus::updated);
    EXPECT_EQ(delivered.term.passageRefs, (QList{john, johnLater}));

    // The first pointer can be resolved, but no glossary d2 is installed, and one gap makes the
    // whole refresh unavailable.
    const auto partly = refresh(termWith({installed, DeliveryTermSource{u"d2"_s, u"e1"_s}}, {}));
    EXPECT_EQ(partly.status, TermPassageRefreshStatus::sourceUnavailable);

    // An article source of this kind gives no ranges to refresh from, so the term is left as it
    // was.
    const auto otherKind =
        refresh(termWith({ArticleTermSource{u"images"_s, 1, u"eng"_s}}, {genesis}));
    EXPECT_EQ(otherKind.status, TermPassageRefreshStatus::sourceUnavailable);
}

} // namespace
} // namespace orvel
