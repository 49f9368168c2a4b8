/*
 * Runs the content cache against a scripted local HTTPS server and a temporary profile, and judges
 * it by its answers, by the requests the server received and by the files left on disk. A test
 * usually loads the cache first, then downloads, imports or removes addresses, and reads the
 * manifest back after flushing it. Tests of loading turn this round: they write files and a
 * manifest by hand before the load. For the cases that depend on timing, a transfer is stalled, a
 * worker pool is kept busy or the storage state is marked as moving or wiping, and the test acts
 * while the cache is held in that state. Unfinished tasks are observed through shared flags and
 * outcomes, since the cache itself may be destroyed before they end.
 */
#include "platform/folders/app_folders.h"
#include "platform/network/http_client.h"
#include "platform/preferences/preference_store.h"
#include "services/content/content_cache_folder.h"
#include "services/content/content_cache_service.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/busy_pool.h"
#include "support/network/scripted_https_server.h"
#include "support/network/test_authority.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <tuple>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::ReceivedRequest;
using test::ScriptedHttpsServer;
using test::ScriptedResponse;

// One gibibyte in bytes, as a 64-bit value, so that 3 * gib (3221225472) does not overflow as it
// would in a 32-bit int.
constexpr qint64 gib = 1LL << 30;

/// A download's answer, once it has one.
using DownloadOutcome = std::shared_ptr<std::optional<std::optional<QString>>>;

// The outer optional stays empty until the download has ended; the inner one is the cache's
// answer, empty when nothing was fetched. The address and the outcome are taken by value so that
// they live in the coroutine's frame, while the cache is a reference and is used only to start the
// download.
QCoro::Task<> noteDownload(ContentCacheService& cache, QString address, DownloadOutcome outcome) {
    *outcome = co_await cache.downloadUrl(address);
}

/// Sends the first bytes of a body, then falls silent.
ScriptedResponse stallingAnswer(const ReceivedRequest&) {
    // Of 65536 bytes 4096 go out, so the transfer has begun and can neither complete nor fail by
    // itself at the moment a test steps in.
    return ScriptedResponse{
        .body = QByteArray(64 * 1024, 'x'), .cutAfter = 4096, .stallAtCut = true};
}

// The fixture gives a test its own server, profile, storage state and HTTP client, with one cache
// built over them but not yet loaded. Tests load it themselves, since several must first put a
// manifest or a preference in place.
class ContentCacheTest : public testing::Test {
protected:
    // The default script picks an answer by the start of the request's path, so a test chooses a
    // failure simply by the address it asks for. startStalledDownload replaces this script.
    ContentCacheTest()
        : _server([](const ReceivedRequest& request) {
              if (request.path.startsWith("/missing")) {
                  return ScriptedResponse{.status = 404, .body = "gone"};
              }
              // 1 MiB with no length announced: a limit on size can then take effect only while
              // the body is being read, not from the headers.
              if (request.path.startsWith("/endless")) {
                  return ScriptedResponse{.body = QByteArray(1 << 20, 'e'), .withoutLength = true};
              }
              if (request.path.startsWith("/empty")) {
                  return ScriptedResponse{};
              }
              if (request.path.startsWith("/garbled")) {
                  return ScriptedResponse{.body = "not compressed",
                                          .headers = {{"Content-Encoding", "gzip"}}};
              }
              // The body repeats the path, so a test can tell which address a file came from and
              // how long it is: "/a.mp3" gives "media of /a.mp3", 15 bytes.
              return ScriptedResponse{.body = "media of " + request.path};
          }) {}

    QString url(const QString& path) const { return _server.url(path).toString(); }
    QString cacheRoot() const { return _profile.supportPath(u"content_cache"_s); }

    // A further service over the same profile and storage state stands for a restart of the
    // program: it knows what the earlier one left on disk, and nothing until initialize() has run.
    std::unique_ptr<ContentCacheService> makeCache() {
        return std::make_unique<ContentCacheService>(_profile.preferences(), _profile.folders(),
                                                     _storage, _http, _clock);
    }

    /// A download under way, with its answer once it has one.
    struct StalledDownload {
        QString address;
        DownloadOutcome outcome;
        QCoro::Task<> task;
    };

    /// Loads the cache and starts a download of `path`, whose answer stalls after its first bytes
    /// unless another is given.
    StalledDownload startStalledDownload(const QString& path,
                                         ScriptedHttpsServer::Script answer = stallingAnswer) {
        // The load has to come first: a download asked of an unloaded cache answers nullopt and
        // sends no request, so there would be nothing to stall.
        test::await(_cache->initialize());
        // The new script holds for later requests too, so a test that calls this gets the default
        // answers no more.
        _server.setScript(std::move(answer));
        const QString address = url(path);
        const auto outcome = std::make_shared<std::optional<std::optional<QString>>>();
        // The members are initialised from left to right, and a QCoro task runs at once up to its
        // first suspension, so the download is already under way when this returns. The outcome is
        // shared between the task and the caller.
        return {address, outcome, noteDownload(*_cache, address, outcome)};
    }

    // The order of these members matters. The cache is built last, from the ones above it, and is
    // destroyed first, while the profile, clock, storage state and client it was given still
    // exist.
    ScriptedHttpsServer _server;
    test::TempProfile _profile;
    SystemClock _clock;
    ResourceStorageState _storage;
    // The server's certificate comes from the test authority, which no system trusts by default;
    // without this entry the client would reject the TLS connection.
    HttpClient _http{{.extraAuthorities = {test::TestAuthority::shared().certificate()}}};
    std::unique_ptr<ContentCacheService> _cache = makeCache();
};

// Sets the flag whether the task returns or throws, because the callers ask only that a wait ends
// at all. The task is moved into this coroutine's frame, and the flag is shared so that it can be
// set whenever the end comes.
QCoro::Task<> noteEnd(QCoro::Task<> task, std::shared_ptr<bool> ended) {
    try {
        co_await std::move(task);
    } catch (...) {
    }
    *ended = true;
}

TEST_F(ContentCacheTest, MayGoWhileItLoads) {
    auto cache = makeCache();
    const auto ended = std::make_shared<bool>(false);
    auto loading = noteEnd(cache->initialize(), ended);
    // The service is destroyed while its load is still pending. A coroutine left suspended for
    // good would keep the flag false and fail the wait below.
    cache.reset();
    EXPECT_TRUE(test::waitUntil([&] { return *ended; }));
}

TEST_F(ContentCacheTest, EndsEveryWaitOnATransferWhenItGoesMidway) {
    StalledDownload first = startStalledDownload(u"/stalls.mp3"_s);
    // Once the server has seen the request, the transfer is certainly midway, and destroying the
    // cache cannot come before it.
    ASSERT_TRUE(test::waitUntil([&] { return !_server.requests().isEmpty(); }));
    // The second asker waits on the first one's transfer rather than fetching again.
    const auto firstEnded = std::make_shared<bool>(false);
    const auto secondEnded = std::make_shared<bool>(false);
    auto firstWait = noteEnd(std::move(first.task), firstEnded);
    auto secondWait = noteEnd(noteDownload(*_cache, first.address, first.outcome), secondEnded);
    _cache.reset();
    EXPECT_TRUE(test::waitUntil([&] { return *firstEnded && *secondEnded; }));
    // A single request shows that the second asker joined the running transfer. With a fetch of
    // its own there would be two.
    EXPECT_EQ(_server.requests().size(), 1);
}

TEST_F(ContentCacheTest, FetchesAnAddressOnceHoweverManyAsk) {
    const QString address = url(u"/guide/step.mp3"_s);
    // Before the load the cache does not know what it holds, so it answers nullopt and sends
    // nothing. The request count further down therefore starts from zero.
    EXPECT_EQ(test::await(_cache->downloadUrl(address)), std::nullopt);
    EXPECT_TRUE(_server.requests().isEmpty());

    test::await(_cache->initialize());
    auto first = _cache->downloadUrl(address);
    // toUpper() changes the scheme, the host and the path, and replace() puts the path back. The
    // two spellings then differ only in the case of scheme and host, which name the same resource,
    // while the case of a path is significant.
    auto second =
        _cache->downloadUrl(address.toUpper().replace(u"/GUIDE/STEP.MP3"_s, u"/guide/step.mp3"_s));
    const auto path = test::await(std::move(first));
    EXPECT_EQ(test::await(std::move(second)), path);
    EXPECT_EQ(_server.requests().size(), 1);

    // The file is named by the SHA-256 of the address as first written plus the extension of its
    // path, in the folder for its kind of media.
    const QString expected =
        cacheRoot() + u"/audio/"_s + sha256Hex(QStringView(address)) + u".mp3"_s;
    ASSERT_EQ(path, expected);
    EXPECT_EQ(readFile(expected), "media of /guide/step.mp3");
    EXPECT_TRUE(_cache->isCached(address));
    EXPECT_FALSE(_cache->entry(address)->pinned);

    // The manifest is saved separately from the download, so it is flushed before it is read. The
    // path in it is relative to the cache folder, which keeps it valid when the folder moves.
    test::await(_cache->flushManifest());
    const QByteArray manifest = readFile(cacheRoot() + u"/manifest.json"_s);
    EXPECT_TRUE(
        manifest.contains("\"audio/" + sha256Hex(QStringView(address)).toUtf8() + ".mp3\""));
    // The second service has only the manifest to go by, so finding the address proves that the
    // entry was stored and not merely held in memory.
    const auto reloaded = makeCache();
    test::await(reloaded->initialize());
    EXPECT_EQ(reloaded->localPath(address), expected);
}

// Five ways to fail: an error status, a cancellation that holds from the start, a body of 1 MiB
// against a bound of 64 KiB, a broken encoding and an empty body. All answer nullopt.
TEST_F(ContentCacheTest, LeavesNothingOfAFailedOrCancelledDownload) {
    test::await(_cache->initialize());
    EXPECT_EQ(test::await(_cache->downloadUrl(url(u"/missing.png"_s))), std::nullopt);
    EXPECT_EQ(
        test::await(_cache->downloadUrl(url(u"/some.png"_s), {.isCancelled = [] { return true; }})),
        std::nullopt);
    // A body of no stated length that runs on past the bound.
    EXPECT_EQ(test::await(_cache->downloadUrl(url(u"/endless.png"_s), {.maxBytes = 64 << 10})),
              std::nullopt);
    // A body that cannot be decompressed gives nothing of the picture.
    EXPECT_EQ(test::await(_cache->downloadUrl(url(u"/garbled.png"_s))), std::nullopt);
    // An empty answer is no picture either, and taking it would keep the real one away for good.
    EXPECT_EQ(test::await(_cache->downloadUrl(url(u"/empty.png"_s))), std::nullopt);
    // Every address above ends in .png, so a file wrongly kept would lie in the images folder, and
    // a partial one in the incoming folder.
    EXPECT_EQ(_cache->cachedFileCount(), 0);
    EXPECT_TRUE(QDir(cacheRoot() + u"/images"_s).isEmpty());
    EXPECT_TRUE(QDir(cacheRoot() + u"/incoming"_s).isEmpty());
}

TEST_F(ContentCacheTest, CachesNothingWhileTheProfileIsAwayAndMakesNothingInItsPlace) {
    test::await(_cache->initialize());
    const QString kept = url(u"/kept.mp3"_s);
    ASSERT_TRUE(test::await(_cache->downloadUrl(kept)));
    // The file to import lies outside the profile, so it is still there after the rename. The
    // import below then fails for want of the profile, not of its source.
    const QString file = test::makeFile(_profile.outsidePath(u"step.m4a"_s), "aac");
    const QString home = _profile.folders().profileDirectory();
    const QString away = _profile.outsidePath(u"away"_s);
    const QString cache = cacheRoot();
    // Renaming the profile's folder imitates a drive that was taken away: the paths the cache
    // holds stay the same but lead nowhere.
    ASSERT_TRUE(QDir().rename(home, away));

    EXPECT_EQ(test::await(_cache->downloadUrl(url(u"/new.png"_s))), std::nullopt);
    EXPECT_FALSE(test::await(_cache->importLocalFile(url(u"/step.mp3"_s), file)));
    // The count is ignored on purpose. What matters here is that neither the removal nor the save
    // after it creates a folder at the old place.
    std::ignore = test::await(_cache->removeUrls({kept}));
    test::await(_cache->flushManifest());
    // As a load that a worker began just before the profile went.
    EXPECT_THROW(std::ignore = loadCacheFolder(cache, QDir(cache).filePath(u"manifest.json"_s)),
                 FileError);
    EXPECT_FALSE(QFileInfo::exists(home)) << "the profile was made again";

    // The profile goes back under its old name, and the same service must work again without being
    // loaded anew.
    ASSERT_TRUE(QDir().rename(away, home));
    EXPECT_TRUE(test::await(_cache->downloadUrl(url(u"/new.png"_s))));
    // Only the folder that holds the cache is never made again.
    ASSERT_TRUE(QDir(cacheRoot()).removeRecursively());
    // With the profile present, a deleted cache folder is created again by the next download.
    EXPECT_TRUE(test::await(_cache->downloadUrl(url(u"/again.png"_s))));
}

TEST_F(ContentCacheTest, StopsATransferThatStalledWhenItIsCancelledOrTheWipeBegins) {
    // A server that keeps its headers back would hold the root's write lease until the idle limit.
    const std::pair<const char*, ScriptedHttpsServer::Script> answers[] = {
        {"after its first bytes", stallingAnswer},
        {"before its headers",
         [](const ReceivedRequest&) { return ScriptedResponse{.silent = true}; }},
    };
    // The two stops reach the transfer by different ways: one names its address, with scheme and
    // host in another case, and the other marks the shared storage state without naming any
    // transfer.
    const std::pair<const char*, std::function<void(const QString&)>> stops[] = {
        {"cancelled by its address",
         [this](QString address) {
             _cache->cancelTransfer(address.toUpper().replace(u"/STALLS.MP3"_s, u"/stalls.mp3"_s));
         }},
        // What it read on would come back after the wipe emptied the root.
        {"by the wipe", [this](const QString&) { _storage.setWipeStarted(); }},
    };
    // Two stalls with two stops make four rounds over one cache and one address. Each round must
    // leave nothing behind, or the next download would be answered from the cache and send no
    // request.
    for (const auto& [stall, answer] : answers) {
        for (const auto& [name, stop] : stops) {
            SCOPED_TRACE(std::string(name) + ", stalled " + stall);
            // The server's list of requests grows over the rounds, so this round's request is
            // recognised by the count rising above its earlier value.
            const qsizetype asked = _server.requests().size();
            const StalledDownload download = startStalledDownload(u"/stalls.mp3"_s, answer);
            ASSERT_TRUE(test::waitUntil([&] { return _server.requests().size() > asked; }));
            stop(download.address);
            ASSERT_TRUE(test::waitUntil([&] { return download.outcome->has_value(); }));
            // The first dereference goes through the shared pointer, the second through the outer
            // optional, which the wait above found filled. What remains is the cache's answer, and
            // it must be empty.
            EXPECT_EQ(**download.outcome, std::nullopt);
            EXPECT_FALSE(_cache->isCached(download.address));
            EXPECT_TRUE(QDir(cacheRoot() + u"/audio"_s).isEmpty());
            EXPECT_TRUE(QDir(cacheRoot() + u"/incoming"_s).isEmpty());
            // The next round needs a server without the old stalled connection and a storage state
            // without the mark of a wipe.
            _server.dropConnections();
            _storage.clearWipeStarted();
        }
    }
}

TEST_F(ContentCacheTest, AFailedDownloadLeavesAnImportOfTheSameAddressWhole) {
    const StalledDownload download = startStalledDownload(u"/both.mp3"_s);
    const QDir incoming(cacheRoot() + u"/incoming"_s);
    // A file in the incoming folder shows that the first bytes have reached the disk, so the
    // import below really meets a partial download of its own address.
    ASSERT_TRUE(test::waitUntil([&] { return !incoming.isEmpty(); }));
    const QString file = test::makeFile(_profile.outsidePath(u"both.mp3"_s), "imported");
    EXPECT_TRUE(test::await(_cache->importLocalFile(download.address, file)));
    // The broken connection makes the download fail after the import has taken the address.
    // Cleaning up must then touch the partial file alone: the download answers nullopt, yet the
    // address stays cached with the imported bytes.
    _server.dropConnections();
    ASSERT_TRUE(test::waitUntil([&] { return download.outcome->has_value(); }));
    EXPECT_EQ(**download.outcome, std::nullopt);
    const auto cached = _cache->localPath(download.address);
    ASSERT_TRUE(cached);
    EXPECT_EQ(readFile(*cached), "imported");
    EXPECT_TRUE(incoming.isEmpty());
}

TEST_F(ContentCacheTest, NamesFilesByTheirLastSegment) {
    // The extension comes from the path's last segment, in lower case. "file.MP3?x=1.wav" gives
    // ".mp3" because the query does not count, and "dir.v2/file" gives nothing because the dot
    // belongs to a folder. An encoded backslash after the dot gives nothing either, so no
    // separator gets into a file name.
    const std::pair<const char*, const char*> cases[] = {
        {"https://h/a/file.MP3?x=1.wav", ".mp3"},
        {"https://h/dir.v2/file", ""},
        {"https://h/a/file.", ""},
        {"https://h/a/b%2Fc.jpg", ".jpg"},
        {"https://h/a/b.x%5C..%5Cy", ""},
        {"not a url at all", ""},
    };
    for (const auto& [address, extension] : cases) {
        EXPECT_EQ(ContentCacheService::urlExtension(QString::fromUtf8(address)), extension)
            << address;
    }
    // The extension chooses the folder, and one that is neither picture nor video, such as .pdf,
    // falls to audio.
    EXPECT_TRUE(ContentCacheService::cachedFilePath(u"/c"_s, u"https://h/v.webm"_s, u".webm"_s)
                    .startsWith(u"/c/video/"));
    EXPECT_TRUE(ContentCacheService::cachedFilePath(u"/c"_s, u"https://h/v.pdf"_s, u".pdf"_s)
                    .startsWith(u"/c/audio/"));
}

TEST_F(ContentCacheTest, ImportsALocalFilePinned) {
    const QString file = test::makeFile(_profile.outsidePath(u"Step.M4A"_s), "aac");
    const QString address = url(u"/step.mp3"_s);
    EXPECT_TRUE(test::await(_cache->importLocalFile(address, file)));
    const auto entry = _cache->entry(address);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->pinned);
    // The name combines both sources: the hash is of the address, which ends in .mp3, and the
    // extension is the local file's own, with M4A put in lower case.
    EXPECT_EQ(entry->localPath,
              cacheRoot() + u"/audio/"_s + sha256Hex(QStringView(address)) + u".m4a"_s);
    // No file exists under the name with an x added, and the import reports that as false rather
    // than by an exception.
    EXPECT_FALSE(test::await(_cache->importLocalFile(url(u"/other.mp3"_s), file + u"x"_s)));
}

// A removal lists the address until its file is gone: an import or a download meanwhile waits for
// it, rather than take the copy about to go as made.
TEST_F(ContentCacheTest, AnImportOrADownloadDuringARemovalOfItsAddressKeepsACopy) {
    const QString file = test::makeFile(_profile.outsidePath(u"step.mp3"_s), "mp3");
    const QString address = url(u"/step.mp3"_s);
    ASSERT_TRUE(test::await(_cache->importLocalFile(address, file)));
    // The removal is started but not awaited, so the import on the next line meets an address that
    // is still listed and whose file is about to go.
    auto removing = _cache->removeUrls({address});
    EXPECT_TRUE(test::await(_cache->importLocalFile(address, file)));
    EXPECT_EQ(test::await(std::move(removing)).removed, 1);
    // The removal counted the old copy, and the import then made a new one. Had the import taken
    // the listed entry as good enough, the address or its file would be gone here.
    ASSERT_TRUE(_cache->isCached(address));
    EXPECT_TRUE(QFile::exists(_cache->entry(address)->localPath));

    removing = _cache->removeUrls({address});
    // The same race with a download: returning the path of the listed copy at once would hand out
    // a file that the removal then deletes.
    const std::optional<QString> downloaded = test::await(_cache->downloadUrl(address));
    EXPECT_EQ(test::await(std::move(removing)).removed, 1);
    ASSERT_TRUE(downloaded);
    EXPECT_TRUE(QFile::exists(*downloaded));
    EXPECT_TRUE(_cache->isCached(address));
}

// A video of hundreds of megabytes is copied in beside the pool that painting waits for, up to its
// place in the cache; the cache's list is written after.
TEST_F(ContentCacheTest, CopiesALocalFileInWhileTheSharedPoolIsBusy) {
    const QString file = test::makeFile(_profile.outsidePath(u"Step.M4A"_s), "aac");
    const QString address = url(u"/step.mp3"_s);
    const QString cached = cacheRoot() + u"/audio/"_s + sha256Hex(QStringView(address)) + u".m4a"_s;
    // The second function tells when the copy counts as done while the pool is still busy: the
    // file is at its final place with all 3 bytes of "aac".
    EXPECT_TRUE(
        test::awaitBesideBusyPool<bool>([&] { return _cache->importLocalFile(address, file); },
                                        [&] { return QFileInfo(cached).size() == 3; }));
    EXPECT_EQ(readFile(cached), "aac");
}

TEST_F(ContentCacheTest, DownloadsABatchThreeAtATime) {
    test::await(_cache->initialize());
    QStringList urls;
    for (int index = 0; index < 7; ++index) {
        urls.append(url(u"/batch/%1.mp3"_s.arg(index)));
    }
    // Two of the seven addresses are cached beforehand, which leaves five to fetch: a group of
    // three and a group of two.
    test::await(_cache->importLocalFile(urls[1], test::makeFile(_profile.outsidePath(u"a.mp3"_s))));
    test::await(_cache->importLocalFile(urls[4], test::makeFile(_profile.outsidePath(u"b.mp3"_s))));
    std::vector<int> progress;
    const BatchDownloadResult result =
        test::await(_cache->downloadUrls(urls, {}, [&progress](int done, int total) {
            EXPECT_EQ(total, 7);
            progress.push_back(done);
        }));
    // Files already cached count as done from the start, so the first report is 2 + 1 = 3 of 7,
    // and the five downloads then take it to 7.
    EXPECT_EQ(progress, (std::vector{3, 4, 5, 6, 7}));
    EXPECT_EQ(result.downloaded, 5);
    EXPECT_EQ(result.alreadyCached, 2);
    EXPECT_GT(result.bytesDownloaded, 0);
    EXPECT_TRUE(_cache->allCached(urls));
    // A batch pins what it fetches, whereas a single downloadUrl call without options leaves its
    // entry unpinned.
    EXPECT_TRUE(_cache->entry(urls[0])->pinned);
}

// A move of the content that waits for the writes running begins between two groups of a batch.
TEST_F(ContentCacheTest, ABatchLetsAWaitingMoveBeginBetweenItsGroups) {
    test::await(_cache->initialize());
    QStringList urls;
    // Four addresses make one full group of three and a second group of one, so there is exactly
    // one gap in which a move can begin.
    for (int index = 0; index < 4; ++index) {
        urls.append(url(u"/batch/%1.mp3"_s.arg(index)));
    }
    std::shared_ptr<void> moveWaits;
    int done = 0;
    QCoro::Task<BatchDownloadResult> batch = _cache->downloadUrls(urls, {}, [&](int count, int) {
        done = count;
        // The hold is taken inside the report of the third file, before the batch can go on to its
        // second group. It lasts as long as the pointer is kept.
        if (count == 3) {
            moveWaits = _storage.holdWhileAwaitingRootWrites();
        }
    });
    ASSERT_TRUE(test::waitUntil([&] { return done == 3; }));
    // A group begun regardless has ended well before this.
    EXPECT_FALSE(test::waitUntil([&] { return done == 4; }, 500ms));
    // Releasing the hold lets the last group start. The batch was only delayed, so all four files
    // count as downloaded.
    moveWaits.reset();
    EXPECT_EQ(test::await(std::move(batch)).downloaded, 4);
}

TEST_F(ContentCacheTest, EvictsTheLeastRecentlyUsedUnpinnedFiles) {
    // Sizes come from the manifest, so small files can stand for large ones.
    const QString root = cacheRoot();
    CacheManifest entries;
    // Makes a small file and an entry that claims the given size and time of last use. Eviction
    // reckons with the claimed figures.
    const auto add = [&](const QString& name, qint64 size, qint64 usedAt, bool pinned) {
        const QString path = test::makeFile(root + u"/audio/"_s + name);
        entries.insert(url(u"/"_s + name), {.url = url(u"/"_s + name),
                                            .localPath = path,
                                            .sizeBytes = size,
                                            .lastAccessedAt = Timestamp::fromMicroseconds(usedAt),
                                            .pinned = pinned});
    };
    add(u"old.mp3"_s, gib / 2, 1, false);
    add(u"middle.mp3"_s, gib, 2, false);
    add(u"recent.mp3"_s, gib, 3, false);
    // The pinned entry is the largest and the longest unused, so it would be the first to go if
    // pinning did not exempt it from eviction.
    add(u"kept.mp3"_s, 3 * gib, 0, true);
    writeContentCacheManifest(entries, root, root + u"/manifest.json"_s);

    test::await(_cache->initialize());
    ASSERT_TRUE(test::await(_cache->downloadUrl(url(u"/fresh.mp3"_s))));
    // 2.5 GiB and the fresh file: the first pass goes below 2 GiB, the second below 1 GiB.
    EXPECT_FALSE(_cache->isCached(url(u"/old.mp3"_s)));
    // Traced with the 19 bytes of the fresh file: dropping old.mp3 leaves 2 GiB and 19 bytes,
    // still too much, so middle.mp3 goes as well. The 1 GiB and 19 bytes left are over the second
    // limit, so recent.mp3 follows.
    EXPECT_FALSE(_cache->isCached(url(u"/middle.mp3"_s)));
    EXPECT_FALSE(_cache->isCached(url(u"/recent.mp3"_s)));
    EXPECT_TRUE(_cache->isCached(url(u"/fresh.mp3"_s)));
    EXPECT_TRUE(_cache->isCached(url(u"/kept.mp3"_s)));
    EXPECT_FALSE(QFile::exists(root + u"/audio/old.mp3"_s));
}

TEST_F(ContentCacheTest, LoadsWhatTheManifestNamesAndFindsOnDisk) {
    const QString root = cacheRoot();
    const QString kept = test::makeFile(root + u"/audio/kept.mp3"_s);
    // The first path is absolute and from another machine's root; its part after content_cache
    // still names a file in the present folder. The second names a file that does not exist.
    const CacheManifest entries{
        {u"https://a/kept"_s,
         {.url = u"https://a/kept"_s, .localPath = u"C:\\old\\content_cache\\audio\\kept.mp3"_s}},
        {u"https://a/gone"_s, {.url = u"https://a/gone"_s, .localPath = root + u"/audio/gone"_s}},
    };
    // Only the staged copy survived.
    writeContentCacheManifest(entries, root, root + u"/manifest.json.tmp"_s);
    // There is no manifest.json, so the load has to fall back on the staged file beside it.
    test::await(_cache->initialize());
    EXPECT_EQ(_cache->localPath(u"https://a/kept"_s), kept);
    EXPECT_EQ(_cache->cachedFileCount(), 1);
    test::await(_cache->flushManifest());
    // The save writes manifest.json itself, without the entry whose file is gone and with the
    // foreign path turned into one relative to the cache folder.
    const auto rewritten = readContentCacheManifest(root + u"/manifest.json"_s);
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->keys(), QList{u"https://a/kept"_s});
    EXPECT_EQ(rewritten->value(u"https://a/kept"_s).localPath, "audio/kept.mp3");
}

TEST_F(ContentCacheTest, KeepsTheOldRootsManifestWhenTheRootChangesBeforeASave) {
    const QString root = cacheRoot();
    const QString address = u"https://a/kept.mp3"_s;
    test::makeFile(root + u"/audio/kept.mp3"_s);
    writeContentCacheManifest(
        {{address, {.url = address, .localPath = root + u"/audio/kept.mp3"_s}}}, root,
        root + u"/manifest.json"_s);
    test::await(_cache->initialize());
    // A use asks for a save, and the root changes before it runs.
    _cache->markUsed(address);
    // The preference still names the same root, so the cache drops its list and reads the same
    // manifest again. If the pending save wrote the list while it was empty, the stored entry
    // would be lost.
    test::await(_cache->onResourceStorageRootChanged());
    test::await(_cache->flushManifest());
    const auto stored = readContentCacheManifest(root + u"/manifest.json"_s);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->keys(), QList{address});
    EXPECT_TRUE(_cache->isCached(address));
}

TEST_F(ContentCacheTest, ClaimsNoImportThatARootChangeOvertook) {
    const QString address = u"https://a/shipped.mp3"_s;
    const QString shipped = test::makeFile(_profile.outsidePath(u"bundle/shipped.m4a"_s));
    test::await(_cache->initialize());
    // The task is left running on purpose, so that the change of root falls into the middle of the
    // copy.
    auto importing = _cache->importLocalFile(address, shipped);
    // The root moves while the file is being copied into the old one.
    const QString card = _profile.outsidePath(u"card"_s);
    ASSERT_TRUE(QDir().mkpath(card));
    _profile.preferences().setString(resourceRootPathKey.toString(), card);
    test::await(_cache->onResourceStorageRootChanged());
    const bool imported = test::await(std::move(importing));
    // Either result is allowed, since the copy may end before or after the change. What must hold
    // is that the answer agrees with the cache: true for an address it does not list would be a
    // false claim.
    EXPECT_EQ(imported, _cache->isCached(address));
}

TEST_F(ContentCacheTest, KeepsAnEntryOnlyWhereAFileCanBeRead) {
    const QString root = cacheRoot();
    const QString plain = test::makeFile(root + u"/audio/plain.mp3"_s);
    const QString deeper = test::makeFile(root + u"/audio/deeper/plain.mp3"_s);
    ASSERT_TRUE(QDir().mkpath(root + u"/images"_s));
    // A link to a readable file counts as a file. The next link has no target, and the folder
    // named like a video exists but cannot be read as a file, so a mere check for existence would
    // not tell these cases apart.
    ASSERT_TRUE(QFile::link(plain, root + u"/images/linked.png"_s));
    ASSERT_TRUE(QFile::link(root + u"/audio/nothing.mp3"_s, root + u"/images/dangling.png"_s));
    ASSERT_TRUE(QDir().mkpath(root + u"/video/folder.mp4"_s));
    const std::pair<QString, bool> paths[] = {{plain, true},
                                              {deeper, true},
                                              {root + u"/images/linked.png"_s, true},
                                              {root + u"/images/dangling.png"_s, false},
                                              {root + u"/video/folder.mp4"_s, false},
                                              {root + u"/audio/gone.mp3"_s, false}};
    CacheManifest entries;
    for (const auto& [path, kept] : paths) {
        // The path also serves as the address, which lets the loop below look each entry up by the
        // path it tests.
        entries.insert(path, {.url = path, .localPath = path});
    }
    // Two addresses whose files are one.
    const QString twin = u"https://a/twin.mp3"_s;
    entries.insert(twin, {.url = twin, .localPath = plain});
    writeContentCacheManifest(entries, root, root + u"/manifest.json"_s);
    test::await(_cache->initialize());
    for (const auto& [path, kept] : paths) {
        EXPECT_EQ(_cache->entry(path).has_value(), kept) << path;
    }
    // Two entries may share one file, and the load keeps both instead of treating the second as a
    // duplicate.
    EXPECT_TRUE(_cache->entry(twin));
}

TEST_F(ContentCacheTest, TakesEachEntryForTheAddressThatKeysIt) {
    // A record that names another address than its key: a use or a removal of the key must not
    // reach the entry of the address that the record names.
    const QString root = cacheRoot();
    const QString mislabelled = u"https://a/mislabelled.mp3"_s;
    const QString other = u"https://a/other.mp3"_s;
    const QString otherFile = test::makeFile(root + u"/audio/other.mp3"_s, "other");
    const CacheManifest entries{
        {mislabelled,
         {.url = other,
          .localPath = test::makeFile(root + u"/audio/mislabelled.mp3"_s, "mis"),
          .sizeBytes = 3}},
        {other, {.url = other, .localPath = otherFile, .sizeBytes = 5}},
    };
    writeContentCacheManifest(entries, root, root + u"/manifest.json"_s);
    test::await(_cache->initialize());
    // The load puts the key in place of the address in the record, so later uses and removals that
    // go by the entry's own address reach the right one.
    EXPECT_EQ(_cache->entry(mislabelled)->url, mislabelled);

    _cache->markUsed(mislabelled);
    EXPECT_EQ(_cache->entry(other)->localPath, otherFile);
    EXPECT_EQ(test::await(_cache->removeUrls({mislabelled})).removed, 1);
    EXPECT_FALSE(_cache->entry(mislabelled));
    EXPECT_EQ(_cache->localPath(other), otherFile);
    // Of the 3 + 5 bytes listed, the removal took the 3 of the mislabelled entry and left the
    // other's 5.
    EXPECT_EQ(_cache->totalCachedBytes(), 5);
}

TEST_F(ContentCacheTest, KeepsEachEntrysPlaceThroughASaveAndALoad) {
    const QString root = cacheRoot();
    const QString outside = test::makeFile(_profile.outsidePath(u"elsewhere/outside.mp3"_s));
    // Address, the file's place in the cache folder (none: outside it), and whether it is kept.
    const std::tuple<QString, QString, bool> cases[] = {
        {u"https://a/nested"_s, u"audio/deeper/plain.mp3"_s, true},
        {u"https://例え.jp/音声.mp3"_s, u"audio/ملف صوتي.mp3"_s, true},
        {u"https://a/image"_s, u"images/Ünïcode.png"_s, true},
        {u"https://a/outside"_s, QString(), false},
    };
    CacheManifest entries;
    for (const auto& [address, place, kept] : cases) {
        const QString path = place.isEmpty() ? outside : test::makeFile(root + u'/' + place);
        entries.insert(address, {.url = address, .localPath = path, .sizeBytes = 1});
    }
    writeContentCacheManifest(entries, root, root + u"/manifest.json"_s);

    // The first round reads the manifest written above, the second the one that the cache saved
    // after dropping an entry. Both must give the same places.
    for (int load = 0; load < 2; ++load) {
        _cache = makeCache();
        test::await(_cache->initialize());
        for (const auto& [address, place, kept] : cases) {
            const auto entry = _cache->entry(address);
            ASSERT_EQ(entry.has_value(), kept) << address;
            if (kept) {
                EXPECT_EQ(entry->url, address);
                EXPECT_EQ(entry->localPath, root + u'/' + place) << address;
                EXPECT_EQ(_cache->localPath(address), entry->localPath);
            }
        }
        // The first load drops the entry outside and writes the manifest again.
        test::await(_cache->flushManifest());
        const auto stored = readContentCacheManifest(root + u"/manifest.json"_s);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->size(), 3);
        for (const auto& [address, place, kept] : cases) {
            // For the dropped address value() returns a default entry, whose empty path equals the
            // empty place in its case, so one comparison serves all four.
            EXPECT_EQ(stored->value(address).localPath, place) << address;
        }
    }
    const CacheRemoval removal = test::await(_cache->removeUrls({u"https://a/nested"_s}));
    EXPECT_EQ(removal.removed, 1);
    EXPECT_FALSE(QFile::exists(root + u"/audio/deeper/plain.mp3"_s));
    // The outside file was named by the manifest at first, but dropping its entry must not delete
    // a file that lies beyond the cache folder.
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(ContentCacheTest, WritesTheManifestAgainOnlyWhenAStoredPathChangesItsForm) {
    const QString root = cacheRoot();
    const QString path = test::makeFile(root + u"/audio/kept.mp3"_s);
    const CacheManifest asStored{
        {u"https://a/kept"_s, {.url = u"https://a/kept"_s, .localPath = path}}};
    // A line end that the cache's own writing would not keep.
    const QByteArray bytes = serializeContentCacheManifest(asStored, root) + '\n';
    test::makeFile(root + u"/manifest.json"_s, bytes);
    test::await(_cache->initialize());
    test::await(_cache->flushManifest());
    EXPECT_EQ(_cache->localPath(u"https://a/kept"_s), path);
    // Equal bytes, including the added line end, prove that a load which changes nothing causes no
    // write.
    EXPECT_EQ(readFile(root + u"/manifest.json"_s), bytes);

    Json json = parseJson(bytes);
    // Only the form of the path changes; it still leads to the same file. That alone must be
    // enough for the new service to save the manifest with the relative path.
    json["https://a/kept"]["local_path"] = u"C:\\old\\content_cache\\audio\\kept.mp3"_s;
    test::makeFile(root + u"/manifest.json"_s, toJsonBytes(json));
    _cache = makeCache();
    test::await(_cache->initialize());
    test::await(_cache->flushManifest());
    EXPECT_EQ(_cache->localPath(u"https://a/kept"_s), path);
    const auto rewritten = readContentCacheManifest(root + u"/manifest.json"_s);
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->value(u"https://a/kept"_s).localPath, u"audio/kept.mp3"_s);
}

TEST_F(ContentCacheTest, RemovesEntriesAndCountsWhatWasFreed) {
    test::await(_cache->initialize());
    const QString a = url(u"/a.mp3"_s);
    const QString b = url(u"/b.mp3"_s);
    ASSERT_TRUE(test::await(_cache->downloadUrl(a)));
    ASSERT_TRUE(test::await(_cache->downloadUrl(b)));
    // The file is deleted behind the cache's back, so the entry for b remains listed with its size
    // although there is nothing left to free.
    QFile::remove(_cache->entry(b)->localPath);

    // An empty list of references removes nothing by default, so a caller that failed to gather
    // its references does not empty the cache. The test of a moving root passes true as second
    // argument to have it removed all the same.
    EXPECT_EQ(test::await(_cache->reclaimUnreferenced({})), CacheRemoval{});
    EXPECT_EQ(_cache->cachedFileCount(), 2);
    // The repeated address counts once, and b counts as removed although its file was already
    // gone. Only the 15 bytes of a were freed, yet the total falls to 0 because both entries leave
    // the list.
    const CacheRemoval removal = test::await(_cache->removeUrls({a, b, a}));
    EXPECT_EQ(removal.removed, 2);
    EXPECT_EQ(removal.bytes, qint64(QByteArray("media of /a.mp3").size()));
    EXPECT_EQ(_cache->totalCachedBytes(), 0);
}

// Thousands of files are deleted beside the pool that painting waits for, and behind no long work;
// the list is written after.
TEST_F(ContentCacheTest, RemovesFilesWhileOtherWorkFillsTheWorkers) {
    test::await(_cache->initialize());
    const QString address = url(u"/a.mp3"_s);
    const QString file = test::await(_cache->downloadUrl(address)).value();
    // The second function is the condition to be met while the lanes are still occupied: the file
    // must be gone by then, and the rest of the removal may finish afterwards.
    const CacheRemoval removal = test::awaitBesideBusyLanes<CacheRemoval>(
        [&] { return _cache->removeUrls({address}); }, [&] { return !QFile::exists(file); });
    EXPECT_EQ(removal.removed, 1);
    EXPECT_FALSE(_cache->isCached(address));
}

// A file deleted from the root while a move copies it would come back with the copy: each way of
// removing waits for the move to end.
TEST_F(ContentCacheTest, RemovesNothingWhileTheRootIsBeingMoved) {
    test::await(_cache->initialize());
    const QString address = url(u"/a.mp3"_s);
    // Each way is wrapped to answer 1 when it removed the address; clearAll is judged by whether
    // the address is still cached. A coroutine lambda reads its captures from the lambda object
    // after it resumes, so the array has to outlive the tasks.
    const std::function<QCoro::Task<int>()> removals[] = {
        [&]() -> QCoro::Task<int> { co_return (co_await _cache->removeUrls({address})).removed; },
        [&]() -> QCoro::Task<int> {
            co_return (co_await _cache->reclaimUnreferenced({}, true)).removed;
        },
        [&]() -> QCoro::Task<int> {
            co_await _cache->clearAll();
            co_return _cache->isCached(address) ? 0 : 1;
        },
    };
    for (const auto& remove : removals) {
        // The round before deleted the file, so it is fetched again before the root is closed; a
        // download is itself a write to the root.
        const auto file = test::await(_cache->downloadUrl(address));
        ASSERT_TRUE(file);
        _storage.setMigrationRunning(true);
        _storage.closeRootForMigration();
        QCoro::Task<int> removing = remove();
        // A removal that went ahead would have deleted the file on a worker by now.
        test::finishPoolWork();
        ASSERT_TRUE(test::finishLongWork());
        // The workers have been drained by now, so a task that is still not ready is waiting for
        // the move and not for its turn.
        EXPECT_FALSE(removing.isReady());
        EXPECT_TRUE(QFile::exists(*file)) << "deleted from the root being copied";
        // The end of the move releases the waiting removal, which must then do its work in full
        // rather than give up.
        _storage.setMigrationRunning(false);
        EXPECT_EQ(test::await(std::move(removing)), 1);
        EXPECT_FALSE(QFile::exists(*file));
    }
}

TEST_F(ContentCacheTest, RefusesARootThatCannotBeWritten) {
    // The folder named here is not created, as with a drive that is not plugged in. The load must
    // throw and leave the cache unloaded, so that it does not pass for an empty cache that is
    // ready for use.
    _profile.preferences().setString(u"resource_root_path"_s, _profile.outsidePath(u"unplugged"_s));
    EXPECT_THROW(test::await(_cache->initialize()), ContentCacheError);
    EXPECT_FALSE(_cache->isInitialized());
}

} // namespace
} // namespace orvel
