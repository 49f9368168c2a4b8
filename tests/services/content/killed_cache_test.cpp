#include "platform/network/http_client.h"
#include "services/content/content_cache_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/child_test.h"
#include "support/network/scripted_https_server.h"
#include "support/network/test_authority.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* killedCacheVariable = "ORVEL_KILLED_CACHE_PROFILE";

QString ackedPath(const QString& base) {
    return base + u"/acked.txt"_s;
}

QString importedUrl(int index) {
    return u"https://media.example/step-%1.mp3"_s.arg(index);
}

QStringList ackedUrls(const QString& base) {
    QFile file(ackedPath(base));
    QStringList urls;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty()) {
                urls.append(importedUrl(line.toInt()));
            }
        }
    }
    return urls;
}

/// In a child, notes at once that the piece of work `index` is done, where ackedUrls() reads it.
void noteAcked(QFile& acked, int index) {
    acked.write(QByteArray::number(index) + '\n');
    acked.flush();
}

/// The media cache of the profile in `base`, loaded as a start of the application loads it.
struct CacheOfProfile : test::ReopenedProfile {
    explicit CacheOfProfile(const QString& base) : ReopenedProfile(base) {
        test::await(cache.initialize());
    }

    ResourceStorageState storage;
    HttpClient http{{.extraAuthorities = {test::TestAuthority::shared().certificate()}}};
    SystemClock clock;
    ContentCacheService cache{preferences, folders, storage, http, clock};
};

/// Runs the child test `name` on the profile in `base`, and kills it at a random moment once it
/// has noted one more piece of work done. False when it never did.
[[nodiscard]] bool killOnceItNotesMore(const QString& name, const char* variable,
                                       const QString& base, QRandomGenerator& random) {
    const auto child = test::startChildTest(name, variable, base);
    const qsizetype before = ackedUrls(base).size();
    if (!test::waitUntil([&] { return ackedUrls(base).size() > before; })) {
        return false;
    }
    test::killWithin(*child, 200ms, random);
    return true;
}

/// Ten rounds on one profile, each of which kills the child test `name` once it has noted one more
/// piece of work done, and then hands `check` the cache as the next start loads it, the profile's
/// folder and the round. Ends at the first fatal failure.
void killRoundAfterRound(
    const QString& name, const char* variable,
    const std::function<void(const CacheOfProfile& next, const QString& base, int round)>& check) {
    const QTemporaryDir base;
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(killOnceItNotesMore(name, variable, base.path(), random));

        // As the next start does.
        const CacheOfProfile next(base.path());
        check(next, base.path(), round);
        if (testing::Test::HasFatalFailure()) {
            return;
        }
        // A copy that the kill cut short lay only where the start empties.
        const QDir cache(next.cache.cacheRoot());
        EXPECT_TRUE(QDir(cache.filePath(u"incoming"_s)).isEmpty()) << "in round " << round;
    }
}

/// In the child: imports one file after another, and notes each import once its manifest is
/// written.
TEST(KilledCache, ChildImportsFiles) {
    ORVEL_CHILD_TEST_VALUE(base, killedCacheVariable);
    CacheOfProfile started(base);
    const QString source = test::makeFile(base + u"/shipped.m4a"_s, QByteArray(64 * 1024, 'a'));
    QFile acked(ackedPath(base));
    ASSERT_TRUE(acked.open(QIODevice::Append));
    for (int index = int(ackedUrls(base).size()) * 2;; ++index) {
        ASSERT_TRUE(test::await(started.cache.importLocalFile(importedUrl(index), source)));
        test::await(started.cache.flushManifest());
        noteAcked(acked, index);
    }
}

TEST(KilledCache, KeepsEveryImportThatItsManifestNamedWhereverItIsKilled) {
    killRoundAfterRound(
        u"KilledCache.ChildImportsFiles"_s, killedCacheVariable,
        [](const CacheOfProfile& next, const QString& base, int round) {
            for (const QString& url : ackedUrls(base)) {
                ASSERT_TRUE(next.cache.isCached(url)) << url << " in round " << round;
            }
            const QDir audio(QDir(next.cache.cacheRoot()).filePath(u"audio"_s));
            for (const QString& name : audio.entryList(QDir::Files | QDir::Hidden)) {
                EXPECT_TRUE(name.endsWith(u".m4a"_s)) << name << " in round " << round;
            }
        });
}

constexpr const char* killedDownloadVariable = "ORVEL_KILLED_DOWNLOAD_PROFILE";
constexpr qsizetype downloadedBytes = 2 << 20;

/// In the child: downloads a few addresses over and over, each once it has been removed, and notes
/// each download once its manifest is written.
TEST(KilledCache, ChildDownloadsFiles) {
    ORVEL_CHILD_TEST_VALUE(base, killedDownloadVariable);
    const test::ScriptedHttpsServer server([](const test::ReceivedRequest&) {
        return test::ScriptedResponse{.body = QByteArray(downloadedBytes, 'm')};
    });
    CacheOfProfile started(base);
    QFile acked(ackedPath(base));
    ASSERT_TRUE(acked.open(QIODevice::Append));
    for (int index = 0;; ++index) {
        const QString url = server.url(u"/step-%1.mp3"_s.arg(index % 3)).toString();
        if (started.cache.isCached(url)) {
            test::await(started.cache.removeUrls({url}));
        }
        ASSERT_TRUE(test::await(started.cache.downloadUrl(url)));
        test::await(started.cache.flushManifest());
        noteAcked(acked, index);
    }
}

TEST(KilledCache, LeavesNoPartOfADownloadUnderACachedNameWhereverItIsKilled) {
    killRoundAfterRound(u"KilledCache.ChildDownloadsFiles"_s, killedDownloadVariable,
                        [](const CacheOfProfile& next, const QString&, int round) {
                            const QDir audio(QDir(next.cache.cacheRoot()).filePath(u"audio"_s));
                            for (const QFileInfo& file : audio.entryInfoList(QDir::Files)) {
                                EXPECT_EQ(file.size(), downloadedBytes)
                                    << file.fileName() << " in round " << round;
                            }
                        });
}

} // namespace
} // namespace orvel
