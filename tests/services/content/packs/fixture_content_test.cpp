/*
 * Imports ready-made bundles and a whole pack into a temporary profile, and checks where they land
 * and that their audio can be played from the cache. Both ways of importing fill the fixture's one
 * cache. stepUrls() takes the audio addresses from the installed book and
 * expectPinnedUnderItsDigest() looks them up there, which together show that book and cache agree.
 */
#include "platform/network/http_client.h"
#include "services/content/content_cache_service.h"
#include "services/content/embedded_audio_migration.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/content/fixture_content.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvel {
namespace {

class FixtureContent : public testing::Test {
protected:
    // The lambdas read the fixture when called, so a change to termsAccepted also reaches a
    // service that was built before it.
    ContentBundleService bundles() {
        return ContentBundleService({.preferences = profile.preferences(),
                                     .folders = profile.folders(),
                                     .storage = storage,
                                     .termsAccepted = [this] { return termsAccepted; },
                                     .migrateEmbeddedAudio =
                                         [this](QString folder, std::optional<QString> root) {
                                             return migrateEmbeddedAudio(cache, folder, root);
                                         }});
    }

    // Looks at the first passage only, whose list of audio is what the tests expect to hold three
    // addresses.
    QStringList stepUrls(const QString& guide) {
        const Json book = parseJson(QByteArrayView(readFile(guide + u"/book.json"_s)));
        QStringList urls;
        for (const Json& url : book["pericopes"][0]["audio_mp3"]) {
            urls.append(QString::fromStdString(url.get<std::string>()));
        }
        return urls;
    }

    // Returns void because the ASSERT macros leave the function with a plain return. A failure
    // there ends this helper, but the calling test goes on.
    void expectPinnedUnderItsDigest(const QStringList& urls) {
        ASSERT_EQ(urls.size(), 3);
        for (const QString& url : urls) {
            const auto path = cache.localPath(url);
            ASSERT_TRUE(path) << qPrintable(url);
            // The name starts with the SHA-256 of the address as text, not of the audio. A prefix
            // is compared, so an extension may follow.
            EXPECT_TRUE(QFileInfo(*path).fileName().startsWith(sha256Hex(QStringView(url))));
            EXPECT_TRUE(cache.entry(url)->pinned);
            EXPECT_GT(QFileInfo(*path).size(), 0);
        }
    }

    test::TempProfile profile;
    ResourceStorageState storage;
    SystemClock clock;
    HttpClient http;
    // Declared after the members it is built from, as they have to be initialised before it and
    // destroyed after it.
    ContentCacheService cache{profile.preferences(), profile.folders(), storage, http, clock};
    bool termsAccepted = false;
};

TEST_F(FixtureContent, TheGuideLandsInItsFolderWithItsStepAudioCached) {
    test::await(cache.initialize());
    auto service = bundles();
    const auto result =
        test::await(service.importContentBundle(test::fixtureBundle(u"ofxguide-eng-41"_s)));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->path, profile.supportPath(u"content_bundles/ofxguide/eng/41"_s));
    EXPECT_EQ(result->catalogId(), u"ofxguide-eng-41"_s);
    expectPinnedUnderItsDigest(stepUrls(result->path));

    // A refusal is an empty result, and its reason is kept in the service, so the same object has
    // to be asked for it.
    EXPECT_EQ(test::await(service.importContentBundle(test::fixtureBundle(u"ofxlocked-eng-43"_s))),
              std::nullopt);
    EXPECT_EQ(service.lastImportError(), ContentBundleImportError::termsRequired);
    // The same bundle and the same service succeed once the terms are accepted, so the earlier
    // refusal leaves nothing behind that blocks a second try.
    termsAccepted = true;
    EXPECT_TRUE(
        test::await(service.importContentBundle(test::fixtureBundle(u"ofxlocked-eng-43"_s))));
}

TEST_F(FixtureContent, TheResourcePackInstallsEveryBundleOffline) {
    int recorded = 0;
    ResourcePackImportService packs(
        {.preferences = profile.preferences(),
         .folders = profile.folders(),
         .storage = storage,
         .cache = cache,
         .ledger = {.markInstalled = [&](const QList<std::pair<QString, QString>>& bundles) {
             // Adds up the sizes, so the total is 5 whether the ledger is told of all bundles at
             // once or in several calls.
             recorded += int(bundles.size());
         }}});
    const auto result = test::await(packs.importPack(test::fixturePack(u"resources-ofx.orvel"_s)));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result,
              (ResourcePackImportResult{.installedBundleCount = 5, .cachedMediaCount = 3}));
    EXPECT_EQ(recorded, 5);
    // A separate service finds the bundles, so what the pack installed can be read from the
    // profile and does not depend on the importer.
    auto service = bundles();
    const auto entries = test::await(service.listInstalledEntries(false));
    EXPECT_EQ(entries.size(), 5);
    expectPinnedUnderItsDigest(stepUrls(profile.supportPath(u"content_bundles/ofxguide/eng/41"_s)));
}

} // namespace
} // namespace orvel
