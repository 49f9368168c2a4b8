// How the media cache's size weighs on what views ask while they are drawn: whether the addresses
// of the rows on screen are cached and where, and the catalogue badge's count. The same rows are
// asked for whether the cache holds 20 files or 20,000, half of them cached and half not.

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

// The rows asked for include files 0 to 19 (rowsOnScreen / 2 of them), so this may not drop below
// 20, or the small install would miss files that the large one finds.
constexpr int fewFiles = 20;
constexpr int manyFiles = 20'000;
// Must stay divisible by 4: the catalogue is split into 200 installed, 100 seen and 100 new
// entries, and the badge check relies on that split.
constexpr int catalogueEntries = 400;
constexpr int rowsOnScreen = 40;
// A whole multiple of rowsOnScreen, here 500 passes over the 40 rows, so exactly half of the
// queries hit a cached file.
constexpr int queries = 20'000;
constexpr int counts = 200;
constexpr int rounds = 15;

// Both the cache's contents and the queries take their addresses from here, so an index below the
// number of files is cached and a higher one is not.
QString mediaUrl(int index) {
    return u"https://media.example/guide/step-%1.mp3"_s.arg(index);
}

/// A cache folder of `files` small files and its manifest, as the cache writes them.
void fillCache(const QString& root, int files) {
    const QString cacheRoot = QDir(root).filePath(u"content_cache"_s);
    CacheManifest entries;
    for (int index = 0; index < files; ++index) {
        const QString url = mediaUrl(index);
        // The service itself names the file, so each one lies where the cache's own naming puts it
        // for that address.
        const QString path = ContentCacheService::cachedFilePath(cacheRoot, url, u".mp3"_s);
        // Written plainly: durability is not what is measured, and 20,000 syncs take minutes.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // The 64 bytes must agree with sizeBytes in the manifest entry below.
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
        // The one argument fills both %1 markers, so index 6 gives id "pub-eng-7" and bookNumber
        // 7.
        bundles.append(u"{\"id\": \"pub-eng-%1\", \"version\": \"1\", \"publisher\": \"pub\", "
                       u"\"languageCode\": \"eng\", \"bookNumber\": %1, "
                       u"\"projectTypes\": [\"ancient\", \"tradition\"]}"_s.arg(index + 1));
    }
    const QString text = u"{\"bundles\": [%1]}"_s.arg(bundles.join(u','));
    writeFileDurably(QDir(root).filePath(u"catalog_cache.enc"_s), encryptSensitiveAsset(text));
}

/// One install whose media cache holds `files` files, with its cache and catalogue loaded.
class Install {
public:
    // The services are constructed as members before this body runs, but load only in
    // initialize(). Files and preferences must therefore all be written before the two awaits.
    explicit Install(int files) {
        const QString root = _profile.supportPath();
        fillCache(root, files);
        writeCatalogue(root);
        // Half of the catalogue is installed, a quarter of it seen.
        QStringList installed;
        QStringList seen;
        for (int index = 0; index < catalogueEntries / 2; ++index) {
            installed.append(u"\"pub-eng-%1\": \"1\""_s.arg(index + 1));
            QDir().mkpath(root + u"/content_bundles/pub/eng/%1"_s.arg(index + 1));
            // Index / 2 names each seen entry twice: indexes 0 and 1 give 201, 198 and 199 give
            // 300. Entries 1 to 200 are installed and 201 to 300 seen, which leaves 301 to 400 as
            // new.
            seen.append(u"\"pub-eng-%1@1\""_s.arg(catalogueEntries / 2 + index / 2 + 1));
        }
        _profile.preferences().setString(u"catalog_installed_bundles"_s,
                                         u"{"_s + installed.join(u',') + u"}"_s);
        _profile.preferences().setString(u"seen_catalog_entries"_s,
                                         u"["_s + seen.join(u',') + u"]"_s);
        test::await(_cache.initialize());
        test::await(_catalog.initialize());
        // An install that loaded nothing would answer quickly and make the comparison meaningless,
        // so it ends the run here.
        if (_cache.cachedFileCount() != files ||
            _catalog.visibleEntries().size() != catalogueEntries) {
            qFatal("The benchmark's cache or catalogue did not load");
        }
        // Addresses are built ahead, so that formatting strings is not part of the measured time.
        for (int index = 0; index < queries; ++index) {
            const int row = index % rowsOnScreen;
            // Row 38 asks for file 19, which both installs hold. Row 1 asks for 20001, past the
            // end of even the large cache, so both installs get identical hits and misses.
            _urls.append(row % 2 == 0 ? mediaUrl(row / 2) : mediaUrl(manyFiles + row));
        }
    }

    [[nodiscard]] Milliseconds timeStatusQueries() {
        int found = 0;
        const Milliseconds time = timeOf([&] {
            for (const QString& url : _urls) {
                found += _cache.localPath(url) ? 1 : 0;
                found += _cache.totalCachedBytes() > 0 ? 1 : 0;
            }
        });
        // The address lookup succeeds for 10,000 of the queries and the byte total is positive for
        // all 20,000, so 30,000 is expected. Using the sum also keeps the calls from being
        // optimised away.
        if (found != queries / 2 + queries) {
            qFatal("The status queries gave wrong answers");
        }
        return time;
    }

    [[nodiscard]] Milliseconds timeBadgeCounts() {
        int badge = 0;
        const Milliseconds time = timeOf([&] {
            for (int index = 0; index < counts; ++index) {
                badge += _catalog.newSinceSeenForProjectType(ProjectType::ancient);
            }
        });
        // Each count must find the 100 entries that are neither installed nor seen, so 200 counts
        // add up to 20,000.
        if (badge != counts * catalogueEntries / 4) {
            qFatal("The badge count is wrong");
        }
        return time;
    }

private:
    // Order matters: the cache and the catalogue are constructed from the members above them, and
    // destruction in reverse order takes the services down first.
    test::TempProfile _profile;
    ResourceStorageState _storage;
    HttpClient _http;
    SystemClock _clock;
    QTemporaryDir _assets;
    SensitiveAssetService _packagedData{_assets.path()};
    ContentCacheService _cache{_profile.preferences(), _profile.folders(), _storage, _http, _clock};
    CatalogService _catalog{{.preferences = _profile.preferences(),
                             .folders = _profile.folders(),
                             .storage = _storage,
                             .packagedData = _packagedData,
                             .http = _http,
                             .catalogHost = {},
                             .runningVersion = [] { return u"1.0.0"_s; }}};
    QStringList _urls;
};

} // namespace

void benchCacheStatus(Report& report) {
    Install few(fewFiles);
    Install many(manyFiles);
    // Results are bound by position, so the names must keep the order of the four callables.
    const auto [fewStatus, manyStatus, fewBadge, manyBadge] = leastInTurns(
        rounds, [&] { return few.timeStatusQueries(); }, [&] { return many.timeStatusQueries(); },
        [&] { return few.timeBadgeCounts(); }, [&] { return many.timeBadgeCounts(); });
    // The larger cache is the measured side and the smaller the baseline: if 20 files take 10 ms,
    // 20,000 may take 12 ms.
    report(u"20,000 cached files: status queries against 20"_s, manyStatus, fewStatus, 1.2);
    report(u"20,000 cached files: badge count against 20"_s, manyBadge, fewBadge, 1.2);
}

} // namespace orvel::bench
