/*
 * Checks which reloads pendingContentRefreshes asks for after the storage has changed, or has not.
 * It compares what the guides, the source text and the translator's notes have loaded with the
 * storage's generations and the fingerprint of the bundle folders. A test brings the readers to a
 * known state, changes the disk or a generation, and counts the tasks returned. Those tasks are
 * then awaited, so that no reload outlives its test.
 */
#include "services/readers/refresh/pending_content_refreshes.h"

#include "services/content/end_user_terms.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/readers/installed_readers.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::makeFile;

class PendingRefreshes : public testing::Test {
protected:
    // The members exist by the time this body runs, so the readers are built first and the files
    // written after, but before any load.
    PendingRefreshes() {
        makeFile(bundles + u"/ofxguide/eng/41/manifest.json"_s, R"({"contentType":"study_guide"})");
        makeFile(bundles + u"/ofxguide/eng/41/book.json"_s, R"({"book_number": 41})");
        makeFile(bundles + u"/ofxotn/eng/41/manifest.json"_s,
                 R"({"contentType":"translator_notes"})");
        makeFile(bundles + u"/ofxotn/eng/41/notes.json"_s, R"({"notes": []})");
    }

    void TearDown() override { EXPECT_TRUE(readers.walksEnded()); }

    void loadAll() {
        test::await(readers.guides.initialize(u"eng"_s));
        test::await(otn.refresh(u"eng"_s));
        test::await(readers.bible.initialize());
        // A load can end before its fingerprint is known, and the reader shows the pending value
        // until then. Without this wait a test could compare against a fingerprint that is not
        // there yet.
        ASSERT_TRUE(test::waitUntil([&] {
            return readers.guides.fingerprint() != pendingContentBundleFingerprint &&
                   otn.fingerprint() != pendingContentBundleFingerprint &&
                   readers.bible.fingerprint() != pendingContentBundleFingerprint;
        }));
    }

    // Awaits only the decision; the tasks it returns are the caller's to await. No `fiaLanguage`
    // means that no change of the guides' language is asked for.
    std::vector<QCoro::Task<>> pending(std::optional<QString> fiaLanguage = std::nullopt) {
        return test::await(pendingContentRefreshes({.guides = readers.guides,
                                                    .sourceText = &readers.bible,
                                                    .otn = &otn,
                                                    .fiaLanguage = fiaLanguage,
                                                    .otnLanguage = u"eng"_s},
                                                   storage, readers.fingerprints));
    }

    test::TempProfile profile;
    ResourceStorageState storage;
    const QString bundles = profile.supportPath(u"content_bundles"_s);
    EndUserTermsStore terms{profile.preferences()};
    test::InstalledReaders readers{profile.preferences(), profile.folders(), storage, terms, {}};
    // Declared after readers, whose dependencies it is built from.
    OtnContentService otn{readers.dependencies()};
};

TEST_F(PendingRefreshes, ReloadsWhatWasNeverLoadedAndNothingWhenCurrent) {
    auto first = pending();
    // One task for each of the guides, the source text and the translator's notes.
    EXPECT_EQ(first.size(), 3);
    for (auto& task : first) {
        test::await(std::move(task));
    }
    EXPECT_TRUE(readers.guides.isLoaded());
    EXPECT_TRUE(otn.isLoaded());
    EXPECT_TRUE(readers.bible.isLoaded());
    ASSERT_TRUE(readers.walksEnded());

    EXPECT_TRUE(pending().empty());
    // With nothing changed, the answer comes without starting a walk of the folders.
    EXPECT_EQ(readers.fingerprints.walksInFlight(), 0);
}

TEST_F(PendingRefreshes, ADiskChangeElsewhereIsCaughtUpAndAChangeHereReloads) {
    loadAll();
    // The generation moves on while the files stay the same. The fingerprints still match, so no
    // reload is due and each reader only takes over the new generation, as checked below.
    storage.bumpContentBundlesDiskGeneration();
    EXPECT_TRUE(pending().empty());
    EXPECT_EQ(readers.guides.loadedContentBundlesDiskGeneration(),
              storage.contentBundlesDiskGeneration());
    EXPECT_EQ(otn.loadedContentBundlesDiskGeneration(), storage.contentBundlesDiskGeneration());
    EXPECT_EQ(readers.bible.loadedContentBundlesDiskGeneration(),
              storage.contentBundlesDiskGeneration());

    // Only a guide's folder is added, yet the fingerprint covers the whole tree and so changes for
    // all three readers.
    makeFile(bundles + u"/ofxguide/eng/42/manifest.json"_s, R"({"contentType":"study_guide"})");
    storage.bumpContentBundlesDiskGeneration();
    // Every reader reads the one "content_bundles" tree, so a change anywhere in it reloads all.
    auto reloads = pending();
    EXPECT_EQ(reloads.size(), 3);
    for (auto& task : reloads) {
        test::await(std::move(task));
    }
}

TEST_F(PendingRefreshes, SwitchesTheGuideLanguageWithoutAReload) {
    loadAll();
    auto switched = pending(FiaContentService::fiaLanguageFor(u"fr"_s));
    // The single task is the guides' change from eng to fra; the other two readers are current and
    // get none.
    ASSERT_EQ(switched.size(), 1);
    test::await(std::move(switched.front()));
    EXPECT_EQ(readers.guides.language(), u"fra"_s);
}

TEST_F(PendingRefreshes, AMovedRootReloadsWithoutAWalk) {
    loadAll();
    // A new root makes each loaded reader stale whatever its files hold, so there is no
    // fingerprint to compare and no walk to wait for.
    storage.bumpResourceRootGeneration();
    auto reloads = pending();
    EXPECT_EQ(reloads.size(), 3);
    EXPECT_EQ(readers.fingerprints.walksInFlight(), 0);
    for (auto& task : reloads) {
        test::await(std::move(task));
    }
}

} // namespace
} // namespace orvel
