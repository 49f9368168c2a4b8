#include "services/readers/refresh/pending_content_refreshes.h"

#include "services/content/end_user_terms.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::makeFile;

class PendingRefreshes : public testing::Test {
protected:
    PendingRefreshes() {
        makeFile(bundles + u"/ofxguide/eng/41/manifest.json"_s, R"({"contentType":"study_guide"})");
        makeFile(bundles + u"/ofxguide/eng/41/book.json"_s, R"({"book_number": 41})");
        makeFile(bundles + u"/ofxotn/eng/41/manifest.json"_s,
                 R"({"contentType":"translator_notes"})");
        makeFile(bundles + u"/ofxotn/eng/41/notes.json"_s, R"({"notes": []})");
        makeFile(bundles + u"/ofxbible/eng/41/manifest.json"_s,
                 R"({"contentType":"bible_text","publisher":"ofxbible","languageCode":"eng",
                     "bookNumber":41,"translationName":"Fixture","license":"Public Domain"})");
        makeFile(
            bundles + u"/ofxbible/eng/41/book.json"_s,
            R"({"book_number":41,"chapters":[{"number":1,"audio_url":"","verses":[{"number":1,"text":"a"}]}]})");
    }

    void TearDown() override {
        EXPECT_TRUE(test::waitUntil([&] { return fingerprints.walksInFlight() == 0; }));
    }

    void loadAll() {
        test::await(guides.initialize(u"eng"_s));
        test::await(otn.refresh(u"eng"_s));
        test::await(bible.initialize());
        ASSERT_TRUE(test::waitUntil([&] {
            return guides.fingerprint() != pendingContentBundleFingerprint &&
                   otn.fingerprint() != pendingContentBundleFingerprint &&
                   bible.fingerprint() != pendingContentBundleFingerprint;
        }));
    }

    std::vector<QCoro::Task<>> pending(std::optional<QString> fiaLanguage = std::nullopt) {
        return test::await(pendingContentRefreshes({.guides = guides,
                                                    .sourceText = &bible,
                                                    .otn = &otn,
                                                    .fiaLanguage = fiaLanguage,
                                                    .otnLanguage = u"eng"_s},
                                                   storage, fingerprints));
    }

    test::TempProfile profile;
    ResourceStorageState storage;
    ContentBundleFingerprints fingerprints{storage};
    const QString bundles = profile.supportPath(u"content_bundles"_s);
    const ContentBundleReaderDependencies dependencies{.preferences = profile.preferences(),
                                                       .folders = profile.folders(),
                                                       .storage = storage,
                                                       .fingerprints = fingerprints};
    FiaContentService guides{dependencies};
    OtnContentService otn{dependencies};
    EndUserTermsStore terms{profile.preferences()};
    BibleService bible{{.preferences = profile.preferences(),
                        .folders = profile.folders(),
                        .storage = storage,
                        .fingerprints = fingerprints,
                        .terms = terms,
                        .contentLanguages = {}}};
};

TEST_F(PendingRefreshes, ReloadsWhatWasNeverLoadedAndNothingWhenCurrent) {
    auto first = pending();
    EXPECT_EQ(first.size(), 3);
    for (auto& task : first) {
        test::await(std::move(task));
    }
    EXPECT_TRUE(guides.isLoaded());
    EXPECT_TRUE(otn.isLoaded());
    EXPECT_TRUE(bible.isLoaded());
    EXPECT_TRUE(bible.findPassage(u"41001001-41001001"_s));
    ASSERT_TRUE(test::waitUntil([&] { return fingerprints.walksInFlight() == 0; }));

    EXPECT_TRUE(pending().empty());
    EXPECT_EQ(fingerprints.walksInFlight(), 0);
}

TEST_F(PendingRefreshes, ADiskChangeElsewhereIsCaughtUpAndAChangeHereReloads) {
    loadAll();
    storage.bumpContentBundlesDiskGeneration();
    EXPECT_TRUE(pending().empty());
    EXPECT_EQ(guides.loadedContentBundlesDiskGeneration(), storage.contentBundlesDiskGeneration());
    EXPECT_EQ(otn.loadedContentBundlesDiskGeneration(), storage.contentBundlesDiskGeneration());
    EXPECT_EQ(bible.loadedContentBundlesDiskGeneration(), storage.contentBundlesDiskGeneration());

    makeFile(bundles + u"/ofxguide/eng/42/manifest.json"_s, R"({"contentType":"study_guide"})");
    storage.bumpContentBundlesDiskGeneration();
    auto reloads = pending();
    EXPECT_EQ(reloads.size(), 3);
    for (auto& task : reloads) {
        test::await(std::move(task));
    }
}

TEST_F(PendingRefreshes, SwitchesTheGuideLanguageWithoutAReload) {
    loadAll();
    auto switched = pending(FiaContentService::fiaLanguageFor(u"fr"_s));
    ASSERT_EQ(switched.size(), 1);
    test::await(std::move(switched.front()));
    EXPECT_EQ(guides.language(), u"fra"_s);
}

TEST_F(PendingRefreshes, AMovedRootReloadsWithoutAWalk) {
    loadAll();
    storage.bumpResourceRootGeneration();
    auto reloads = pending();
    EXPECT_EQ(reloads.size(), 3);
    EXPECT_EQ(fingerprints.walksInFlight(), 0);
    for (auto& task : reloads) {
        test::await(std::move(task));
    }
}

} // namespace
} // namespace orvel
