/*
 * Gives a test one install to work on: bundles go in from archives written on the spot, and packs
 * are imported and exported through services made for each call. They all share one profile,
 * storage state and media cache, so what one call leaves is what the next one finds. Each helper
 * waits for its work to end, which lets a test read as a plain sequence. A test that fills the
 * cache directly calls its initialize first, as cacheStepAudio does.
 */
#pragma once

#include "platform/network/http_client.h"
#include "services/content/content_cache_service.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/packs/resource_pack_export.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/content/test_archive.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/literals.h"

#include <optional>
#include <stdexcept>

namespace orvel::test {

/// Media addresses that the bundles of these tests name.
inline const QString stepUrl = u"https://media.example/guide/step1.mp3"_s;
inline const QString termUrl = u"https://media.example/terms/t7.mp3"_s;
inline const QString paddedUrl = u"https://media.example/images/padded.png"_s;

/// One install with its bundles, media cache and installed ledger.
struct Install {
    Install() = default;

    ContentBundleService& bundles() { return _bundles; }

    std::optional<ResourcePackImportResult> importPack(const QString& pack) {
        // The service can be local because await returns only once the import has ended.
        ResourcePackImportService service(
            {.preferences = profile.preferences(),
             .folders = profile.folders(),
             .storage = storage,
             .cache = cache,
             .ledger = {.ensureInitialized = {},
                        .markInstalled = [this](const QList<std::pair<QString, QString>>& bundles) {
                            // Pairs are appended as reported, duplicates included, while the
                            // counter rises once per call: three bundles in one call add three
                            // pairs but one write.
                            ledger.append(bundles);
                            ++ledgerWrites;
                        }}});
        return test::await(service.importPack(pack));
    }

    /// A pack of every installed bundle.
    std::optional<ResourcePackExportResult> exportInstalled() {
        ResourcePackExportService exporter(_bundles, cache, profile.folders(), clock);
        return test::await(
            exporter.exportResources(test::await(_bundles.listInstalledEntries(false)), u"x"_s));
    }

    /// Opens the media cache and caches the guide's step audio in it, from a file outside; false
    /// where the cache refuses it.
    [[nodiscard]] bool cacheStepAudio() {
        test::await(cache.initialize());
        const QString step = test::makeFile(profile.outsidePath(u"step1.mp3"_s), "step audio");
        return test::await(cache.importLocalFile(stepUrl, step));
    }

    void install(const QList<test::ArchiveEntry>& entries) {
        const QString zip = test::writeArchive(profile.outsidePath(u"b.zip"_s), entries);
        // Throws because a fatal gtest assertion in a helper would return only from the helper,
        // and the test would go on without its bundle.
        if (!test::await(_bundles.importContentBundle(zip))) {
            throw std::runtime_error("The bundle did not install");
        }
    }

    // Members are built in this order and destroyed in reverse, so the profile, storage, clock and
    // client must stand before the services that are given them.
    test::TempProfile profile;
    ResourceStorageState storage;
    SystemClock clock;
    HttpClient http;
    ContentCacheService cache{profile.preferences(), profile.folders(), storage, http, clock};
    QList<std::pair<QString, QString>> ledger;
    /// How often the import wrote to the ledger.
    int ledgerWrites = 0;

private:
    ContentBundleService _bundles{{.preferences = profile.preferences(),
                                   .folders = profile.folders(),
                                   .storage = storage,
                                   .termsAccepted = [] { return true; }}};
};

// The extra text is spliced in unescaped right after the book number, so it has to start with a
// comma, as in ,"title":"x".
inline QByteArray manifestOf(const char* publisher, int book, const char* extra = "") {
    return QByteArray(R"({"publisher":")") + publisher +
           R"(","languageCode":"eng","contentType":"study_guide","version":"3","bookNumber":)" +
           QByteArray::number(book) + extra + "}";
}

} // namespace orvel::test
