/*
 * Exercises the layer that runs named download tasks over the content cache and tells listeners of
 * their progress. Batches and measured operations are started under an id, held or cancelled
 * midway, and checked through the task's state, the change signal and the requests that reached a
 * scripted server. A second fixture installs content bundles, loads the readers from them and
 * checks which remote addresses are collected for a book, a passage or a kind of media. Its
 * addresses are compared as lists, so their order counts too.
 */
#include "services/content_cache/content_cache_provider.h"

#include "models/passages/pericope.h"
#include "platform/network/http_client.h"
#include "services/content/end_user_terms.h"
#include "services/content/install/content_bundle_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/content/fixture_content.h"
#include "support/network/scripted_https_server.h"
#include "support/network/test_authority.h"
#include "support/platform/temp_profile.h"
#include "support/readers/installed_readers.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::ReceivedRequest;
using test::ScriptedHttpsServer;
using test::ScriptedResponse;

// A provider over a real cache, with a server that answers each path with a body of its own. The
// provider is not yet initialised, and tests begin with that step unless they are about its
// absence.
class CacheProviderTest : public testing::Test {
protected:
    CacheProviderTest()
        : _server([](const ReceivedRequest& request) {
              return ScriptedResponse{.body = "media of " + request.path};
          }) {}

    QString url(const QString& path) const { return _server.url(path).toString(); }
    // Numbered addresses, "/batch/0.mp3" and on, all different, so that each one costs a request
    // of its own.
    QStringList urls(int count) const {
        QStringList list;
        for (int index = 0; index < count; ++index) {
            list.append(url(u"/batch/%1.mp3"_s.arg(index)));
        }
        return list;
    }

    ScriptedHttpsServer _server;
    test::TempProfile _profile;
    SystemClock _clock;
    ResourceStorageState _storage;
    HttpClient _http{{.extraAuthorities = {test::TestAuthority::shared().certificate()}}};
    // Built from the members above it, as the provider is from the cache, so the order of
    // declaration is the order they need. Destruction runs the other way and takes the provider
    // first.
    ContentCacheService _cache{_profile.preferences(), _profile.folders(), _storage, _http, _clock};
    ContentCacheProvider _provider{_cache};
};

// A second call with an id that is already running waits for the same batch and gets the same
// result, instead of starting another.
TEST_F(CacheProviderTest, JoinsABatchOfTheSameIdAndReportsItsProgress) {
    int notifications = 0;
    QObject::connect(&_provider, &ContentCacheProvider::changed, [&] { ++notifications; });
    test::await(_provider.initialize());
    EXPECT_TRUE(_provider.isInitialized());

    const QStringList list = urls(4);
    std::vector<double> seen;
    QObject::connect(&_provider, &ContentCacheProvider::changed, [&] {
        if (const auto progress = _provider.downloadProgress(u"audio:x"_s)) {
            seen.push_back(*progress);
        }
    });
    // Both calls are made before either is awaited, so the second finds the first still active.
    auto first = _provider.downloadWithProgress(u"audio:x"_s, list);
    auto second = _provider.downloadWithProgress(u"audio:x"_s, list);
    EXPECT_TRUE(_provider.isDownloading(u"audio:x"_s));
    const BatchDownloadResult result = test::await(std::move(first));
    EXPECT_EQ(test::await(std::move(second)), result);
    EXPECT_EQ(result.downloaded, 4);
    // Two separate batches would have shown up to eight requests for the four addresses.
    EXPECT_EQ(_server.requests().size(), 4) << "one batch ran";
    EXPECT_FALSE(_provider.isDownloading(u"audio:x"_s));
    EXPECT_EQ(_provider.downloadProgress(u"audio:x"_s), std::nullopt);
    // The addresses are fetched in groups of three, so four of them pass through 3 / 4. That
    // fraction is exact in a double, which lets the search compare for equality.
    EXPECT_NE(std::ranges::find(seen, 0.75), seen.end()) << "3 of 4 after the first group";
    EXPECT_GT(notifications, 3);
}

// One id carries one task at a time. A measured operation refuses a second one with an error,
// while a batch of the same id queues behind it.
TEST_F(CacheProviderTest, ABatchWaitsForAMeasuredOperationOfItsId) {
    test::await(_provider.initialize());
    // Holds the operation at a known point. The copy captured by the coroutine shares its state
    // with this one, so resolving it here lets the operation go on.
    const Promise<> release;
    qint64 reportedTotal = -1;
    // A named closure, because a coroutine made from a lambda reads the captures from the closure
    // object, which has to live as long as the coroutine runs.
    auto operation = [release](ByteProgress progress) -> QCoro::Task<int> {
        progress(10, 0);
        co_await release.task();
        progress(50, 100);
        co_return 7;
    };
    auto tracked = _provider.runTracked<int>(u"audio:e"_s, operation, 0);
    const auto task = _provider.task(u"audio:e"_s);
    ASSERT_TRUE(task);
    EXPECT_TRUE(task->byteTracked);
    // Ten bytes were reported with a total of 0; the fraction stays 0 instead of being divided by
    // it.
    EXPECT_EQ(_provider.downloadProgress(u"audio:e"_s), 0.0) << "no total yet";

    EXPECT_THROW(test::await(_provider.runTracked<int>(u"audio:e"_s, operation, 0)),
                 DownloadTaskBusyError);
    // EXPECT_THROW does not hand out the exception, so the call is made again to read its message.
    try {
        test::await(_provider.runTracked<int>(u"audio:e"_s, operation, 0));
    } catch (const DownloadTaskBusyError& error) {
        EXPECT_STREQ(error.what(), "download task audio:e is already active");
    }

    auto batch = _provider.downloadWithProgress(u"audio:e"_s, urls(2));
    // Here a wait that runs out is the success: no request may reach the server in 300 ms while
    // the operation is held.
    EXPECT_FALSE(test::waitUntil([&] { return !_server.requests().isEmpty(); },
                                 std::chrono::milliseconds(300)))
        << "the batch must wait for the measured operation";
    QObject::connect(&_provider, &ContentCacheProvider::changed, [&] {
        // The batch takes over the same id afterwards. Looking at byte-tracked tasks alone keeps
        // its count of files from replacing the total of bytes.
        if (const auto current = _provider.task(u"audio:e"_s); current && current->byteTracked) {
            reportedTotal = current->total;
        }
    });
    release.resolve();
    EXPECT_EQ(test::await(std::move(tracked)), 7);
    EXPECT_EQ(reportedTotal, 100);
    EXPECT_EQ(test::await(std::move(batch)).downloaded, 2);
}

TEST_F(CacheProviderTest, AFailedMeasuredOperationEndsItsTask) {
    // Suspends before it throws, so the failure comes out of a task already under way and not out
    // of the call that starts it.
    auto failing = [](ByteProgress) -> QCoro::Task<> {
        co_await delay(std::chrono::milliseconds(1));
        throw std::runtime_error("pack broke");
    };
    EXPECT_THROW(test::await(_provider.runTracked<void>(u"audio:f"_s, failing, 5)),
                 std::runtime_error);
    // A task left behind by the failure would make the id look busy and turn later operations
    // away.
    EXPECT_FALSE(_provider.isDownloading(u"audio:f"_s));
}

// A cancel takes effect between groups: the three files under way are finished, and the other six
// are not asked for.
TEST_F(CacheProviderTest, CancelStopsABatchAfterItsGroup) {
    test::await(_provider.initialize());
    int notifications = 0;
    QObject::connect(&_provider, &ContentCacheProvider::changed, [&] { ++notifications; });
    _provider.cancelDownload(u"onboarding:all"_s);
    EXPECT_EQ(notifications, 0) << "no task, no news";

    auto batch = _provider.downloadWithProgress(u"onboarding:all"_s, urls(9));
    _provider.cancelDownload(u"onboarding:all"_s);
    // The task stays listed with its mark until the running group is done.
    EXPECT_TRUE(_provider.task(u"onboarding:all"_s)->cancelled);
    const BatchDownloadResult result = test::await(std::move(batch));
    EXPECT_EQ(result.downloaded, 3);
    EXPECT_EQ(_server.requests().size(), 3);
}

// The batch starts the cache itself and is listed from the moment of the call. A cancel in that
// time comes before the first group, so none is fetched, where a cancel during a group still lets
// three through.
TEST_F(CacheProviderTest, ACancelWhileTheCacheStartsDownloadsNothing) {
    ASSERT_FALSE(_provider.isInitialized());
    auto batch = _provider.downloadWithProgress(u"onboarding:all"_s, urls(4));
    ASSERT_TRUE(_provider.isDownloading(u"onboarding:all"_s)) << "known before the cache starts";
    _provider.cancelDownload(u"onboarding:all"_s);
    const BatchDownloadResult result = test::await(std::move(batch));
    EXPECT_TRUE(_provider.isInitialized());
    EXPECT_EQ(result.downloaded, 0);
    EXPECT_TRUE(_server.requests().isEmpty());
    EXPECT_FALSE(_provider.isDownloading(u"onboarding:all"_s));
}

TEST_F(CacheProviderTest, ADisposedProviderSaysNothing) {
    test::await(_provider.initialize());
    int notifications = 0;
    QObject::connect(&_provider, &ContentCacheProvider::changed, [&] { ++notifications; });
    auto batch = _provider.downloadWithProgress(u"b"_s, urls(2));
    _provider.dispose();
    // Counts from after dispose, so the signals sent while the batch started do not matter. The
    // batch itself still completes both files.
    notifications = 0;
    EXPECT_EQ(test::await(std::move(batch)).downloaded, 2);
    EXPECT_EQ(notifications, 0);
}

TEST_F(CacheProviderTest, ABatchThatOutlivesItsProviderLeavesItAlone) {
    // Owned by the test so that it can be destroyed while its batch runs; the cache below it lives
    // on.
    auto provider = std::make_unique<ContentCacheProvider>(_cache);
    test::await(provider->initialize());
    auto batch = provider->downloadWithProgress(u"b"_s, urls(6));
    // Makes sure the batch is in the middle of its first group when the provider goes away.
    ASSERT_TRUE(test::waitUntil([&] { return !_server.requests().isEmpty(); }));
    provider.reset();
    EXPECT_THROW(test::await(std::move(batch)), Cancelled);
}

TEST_F(CacheProviderTest, PlaysALocalCopyAndStreamsTheRest) {
    test::await(_provider.initialize());
    const QString path = _profile.outsidePath(u"missing.mp3"_s);
    // A local path is given back as a file without a look at the disk: nothing was written at this
    // one.
    EXPECT_EQ(_provider.audioSource(path), AudioSource::file(path));
    const QString remote = url(u"/play.mp3"_s);
    EXPECT_EQ(_provider.audioSource(remote), AudioSource::url(remote));

    _provider.cacheAudioInBackground(u"file:///etc/passwd"_s);
    _provider.cacheAudioInBackground(u"not a url"_s);
    _provider.cacheAudioInBackground(remote);
    ASSERT_TRUE(test::waitUntil([&] { return _provider.isCached(remote); }));
    // One request in all: the first two calls, with a local file address and with text that is no
    // address, did not reach the server.
    EXPECT_EQ(_server.requests().size(), 1);
    EXPECT_EQ(_provider.audioSource(remote), AudioSource::file(*_cache.localPath(remote)));
    EXPECT_FALSE(_cache.entry(remote)->pinned) << "background copies may be evicted";
}

/// The fixture Bible, guide, pictures and videos installed, and both readers loaded.
class CacheProviderCollectors : public testing::Test {
protected:
    void SetUp() override {
        ContentBundleService installer({.preferences = _profile.preferences(),
                                        .folders = _profile.folders(),
                                        .storage = _storage,
                                        .termsAccepted = [] { return true; }});
        // The bundles have to be installed before the readers are initialised below, which load
        // what is there at that time. A failed ASSERT in SetUp makes GoogleTest leave out the test
        // body.
        for (const QString& id : {u"ofxbible-eng-41"_s, u"ofxguide-eng-41"_s, u"ofxguide-eng--1"_s,
                                  u"ofxguide-eng--2"_s}) {
            ASSERT_TRUE(test::await(installer.importContentBundle(test::fixtureBundle(id))));
        }
        test::await(_readers.bible.initialize());
        test::await(_readers.guides.initialize(u"eng"_s));
    }

    // The readers must have no walk still running when the profile folder they read from is
    // removed.
    void TearDown() override { EXPECT_TRUE(_readers.walksEnded()); }

    static QString guideMedia(const QString& name) {
        return u"https://127.0.0.1:9/guides/ofxguide/eng/41/"_s + name;
    }

    test::TempProfile _profile;
    ResourceStorageState _storage;
    EndUserTermsStore _terms{_profile.preferences()};
    test::InstalledReaders _readers{_profile.preferences(), _profile.folders(), _storage, _terms};
};

TEST_F(CacheProviderCollectors, ListTheRemoteMediaOfInstalledContent) {
    const QStringList steps = {guideMedia(u"step1.mp3"_s), guideMedia(u"step2.mp3"_s),
                               guideMedia(u"step3.mp3"_s)};
    const QStringList terms = {guideMedia(u"key_terms/t101.mp3"_s),
                               guideMedia(u"key_terms/t102.mp3"_s)};
    EXPECT_EQ(ContentCacheProvider::collectFiaGuideBookUrls(41, _readers.guides, u"eng"_s),
              steps + terms);
    // The last argument leaves out the key terms, and an empty language still finds the guide.
    EXPECT_EQ(ContentCacheProvider::collectFiaGuideBookUrls(41, _readers.guides, {}, false), steps);
    // The language is matched whatever its case.
    EXPECT_EQ(ContentCacheProvider::collectKeyTermsUrls(_readers.guides, u"ENG"_s), terms);

    EXPECT_EQ(
        ContentCacheProvider::collectFiaMediaUrls(_readers.guides, FiaMediaKind::images, u"eng"_s),
        (QStringList{guideMedia(u"river-map.png"_s), guideMedia(u"desert.png"_s)}));
    // A video brings its still picture along, so the list holds two addresses for one video.
    EXPECT_EQ(
        ContentCacheProvider::collectFiaMediaUrls(_readers.guides, FiaMediaKind::videos, u"eng"_s),
        (QStringList{guideMedia(u"introduction.mp4"_s), guideMedia(u"introduction.png"_s)}));
    // An empty language finds nothing here, unlike the book's guide above.
    EXPECT_TRUE(ContentCacheProvider::collectFiaMediaUrls(_readers.guides, FiaMediaKind::images, {})
                    .isEmpty());

    // The identifier is matched after trimming and whatever its case, so " OFXBIBLE " finds
    // "ofxbible".
    const QStringList chapters = ContentCacheProvider::collectTranslationBookUrls(
        _readers.bible, 41, u"eng"_s, u" OFXBIBLE "_s);
    ASSERT_EQ(chapters.size(), 2) << chapters.join(u' ').toStdString();
    EXPECT_TRUE(chapters[0].startsWith(u"https://127.0.0.1:9/bible/ofxbible/eng/41/"));
    EXPECT_TRUE(ContentCacheProvider::collectTranslationBookUrls(_readers.bible, 41, u"spa"_s,
                                                                 u"ofxbible"_s)
                    .isEmpty());
    EXPECT_TRUE(
        ContentCacheProvider::collectTranslationBookUrls(_readers.bible, 41, {}, u"unknown"_s)
            .isEmpty());

    const QStringList passage = ContentCacheProvider::collectPericopeUrls(
        _readers.bible, _readers.guides,
        Pericope{.book = u"Mark"_s, .indexReference = u"41001001-41001008"_s});
    // Three steps and two key terms make the first five entries; the sixth is the one chapter that
    // the passage lies in, out of the two the book has.
    EXPECT_EQ(passage.mid(0, 5), steps + terms);
    ASSERT_EQ(passage.size(), 6) << "then the chapter audio of the passage";
    EXPECT_EQ(passage[5], chapters[0]);
}

} // namespace
} // namespace orvel
