// How the media cache's size weighs on what views ask while they are drawn: whether an address is
// cached and where, and the catalogue badge's count.

#include "bench/content/cache_status.h"

#include "bench/harness/benchmark.h"
#include "platform/network/http_client.h"
#include "providers/packaged_data/sensitive_asset_format.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/content_cache_manifest.h"
#include "services/content/content_cache_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace orvel::bench {
namespace {

constexpr int fewFiles = 20;
constexpr int manyFiles = 20'000;
constexpr int catalogueEntries = 400;
constexpr int queries = 20'000;
constexpr int counts = 200;
constexpr int rounds = 7;

QString mediaUrl(int index) {
    return u"https://media.example/guide/step-%1.mp3"_s.arg(index);
}

/// A cache folder of `files` small files and its manifest, as the cache writes them.
void fillCache(const QString& root, int files) {
    const QString cacheRoot = QDir(root).filePath(u"content_cache"_s);
    CacheManifest entries;
    for (int index = 0; index < files; ++index) {
        const QString url = mediaUrl(index);
        const QString path = ContentCacheService::cachedFilePath(cacheRoot, url, u".mp3"_s);
        // Written plainly: durability is not what is measured, and 20,000 syncs take minutes.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(64, 'a')) != 64) {
            qFatal("Cannot write %s", qPrintable(path));
        }
        entries.insert(url,
                       {.url = url, .localPath = path, .sizeBytes = 64, .pinned = index % 2 == 1});
    }
    writeContentCacheManifest(entries, cacheRoot, cacheRoot + u"/manifest.json"_s);
}

void writeCatalogue(const QString& root) {
    QStringList bundles;
    for (int index = 0; index < catalogueEntries; ++index) {
        bundles.append(u"{\"id\": \"pub-eng-%1\", \"version\": \"1\", \"publisher\": \"pub\", "
                       u"\"languageCode\": \"eng\", \"bookNumber\": %1, "
                       u"\"projectTypes\": [\"ancient\", \"tradition\"]}"_s.arg(index + 1));
    }
    const QString text = u"{\"bundles\": [%1]}"_s.arg(bundles.join(u','));
    writeFileDurably(QDir(root).filePath(u"catalog_cache.enc"_s), encryptSensitiveAsset(text));
}

struct Timings {
    Milliseconds status;
    Milliseconds badge;
};

Timings measure(int files) {
    test::TempProfile profile;
    const QString root = profile.supportPath();
    fillCache(root, files);
    writeCatalogue(root);
    // Half of the catalogue is installed, a quarter of it seen.
    QStringList installed;
    QStringList seen;
    for (int index = 0; index < catalogueEntries / 2; ++index) {
        installed.append(u"\"pub-eng-%1\": \"1\""_s.arg(index + 1));
        QDir().mkpath(root + u"/content_bundles/pub/eng/%1"_s.arg(index + 1));
        seen.append(u"\"pub-eng-%1@1\""_s.arg(catalogueEntries / 2 + index / 2 + 1));
    }
    profile.preferences().setString(u"catalog_installed_bundles"_s,
                                    u"{"_s + installed.join(u',') + u"}"_s);
    profile.preferences().setString(u"seen_catalog_entries"_s, u"["_s + seen.join(u',') + u"]"_s);

    ResourceStorageState storage;
    HttpClient http;
    SystemClock clock;
    QTemporaryDir assets;
    SensitiveAssetService packagedData(assets.path());
    ContentCacheService cache(profile.preferences(), profile.folders(), storage, http, clock);
    test::await(cache.initialize());
    CatalogService catalog({.preferences = profile.preferences(),
                            .folders = profile.folders(),
                            .storage = storage,
                            .packagedData = packagedData,
                            .http = http,
                            .catalogHost = {},
                            .runningVersion = [] { return u"1.0.0"_s; }});
    test::await(catalog.initialize());
    if (cache.cachedFileCount() != files || catalog.visibleEntries().size() != catalogueEntries) {
        qFatal("The benchmark's cache or catalogue did not load");
    }

    QStringList urls;
    for (int index = 0; index < queries; ++index) {
        urls.append(mediaUrl(index % files));
    }
    int found = 0;
    const Milliseconds status = median(rounds, [&] {
        return timeOf([&] {
            for (const QString& url : urls) {
                found += cache.localPath(url) ? 1 : 0;
                found += cache.totalCachedBytes() > 0 ? 1 : 0;
            }
        });
    });
    int badge = 0;
    const Milliseconds count = median(rounds, [&] {
        return timeOf([&] {
            for (int index = 0; index < counts; ++index) {
                badge += catalog.newSinceSeenForProjectType(ProjectType::ancient);
            }
        });
    });
    if (found != 2 * queries * rounds || badge != counts * rounds * catalogueEntries / 4) {
        qFatal("The benchmark's queries gave wrong answers");
    }
    return {.status = status, .badge = count};
}

} // namespace

bool benchCacheStatus() {
    const Timings few = measure(fewFiles);
    const Timings many = measure(manyFiles);
    const bool status = report({.name = u"20,000 cached files: status queries against 20"_s,
                                .measured = many.status.count(),
                                .baseline = few.status.count(),
                                .limit = 1.2});
    const bool badge = report({.name = u"20,000 cached files: badge count against 20"_s,
                               .measured = many.badge.count(),
                               .baseline = few.badge.count(),
                               .limit = 1.2});
    return status && badge;
}

} // namespace orvel::bench
