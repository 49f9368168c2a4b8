// Kills a process in the middle of moving the content, and in the middle of the recovery after it,
// at random moments, and checks after each restart that exactly one root is active and whole, its
// cache listing every copy that it holds.

#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_store.h"
#include "services/content/content_cache_manifest.h"
#include "services/content/content_cache_service.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/migration/resource_migration.h"
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_migration_journal.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_root_change.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/child_test.h"
#include "support/content/test_archive.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/hash.h"
#include "utils/literals.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_MOVE_PROFILE";
constexpr const char* recoveryVariable = "ORVEL_INTERRUPTED_RECOVERY_PROFILE";
constexpr const char* installingVariable = "ORVEL_INTERRUPTED_INSTALLING_PROFILE";
constexpr int rounds = 20;

QString cardOf(const QString& base) {
    return base + u"/card"_s;
}

/// Every content file of a root, by its path in the root, with its digest.
QMap<QString, QString> contentOf(const QString& root) {
    QMap<QString, QString> files;
    for (const QStringView folder : resourceContentFolders) {
        QDirIterator found(QDir(root).filePath(folder.toString()),
                           QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                           QDirIterator::Subdirectories);
        while (found.hasNext()) {
            const QString path = found.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                files.insert(QDir(root).relativeFilePath(path), u"unreadable"_s);
                continue;
            }
            Hasher hasher;
            while (!file.atEnd()) {
                hasher.add(file.read(1 << 20));
            }
            files.insert(QDir(root).relativeFilePath(path), hasher.hexDigest());
        }
    }
    return files;
}

/// Four books of random audio in a root, with the catalogue's copy; gives its content.
QMap<QString, QString> fillWithBooks(const QString& root, QRandomGenerator& random) {
    for (int index = 0; index < 40; ++index) {
        QByteArray bytes(512 * 1024 + index * 4099, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        test::makeFile(
            u"%1/content_bundles/qv/eng/%2/audio/%3.m4a"_s.arg(root).arg(index % 4).arg(index),
            bytes);
    }
    for (int book = 0; book < 4; ++book) {
        test::makeFile(u"%1/content_bundles/qv/eng/%2/manifest.json"_s.arg(root).arg(book),
                       u"{\"publisher\":\"qv\",\"languageCode\":\"eng\",\"bookNumber\":%1,"
                       "\"version\":\"1\"}"_s.arg(book)
                           .toUtf8());
    }
    test::makeFile(root + u"/catalog_cache.enc"_s, "catalogue");
    // The media cache's copies, and the list of them that the move merges into the new place.
    const QString cache = root + u"/content_cache"_s;
    CacheManifest cached;
    for (int index = 0; index < 30; ++index) {
        const QString url = u"https://media/%1.mp3"_s.arg(index);
        const QString path = u"%1/audio/%2.mp3"_s.arg(cache).arg(index);
        test::makeFile(path, QByteArray(20'000 + index, char('a' + index % 26)));
        cached.insert(url, {.url = url, .localPath = path, .sizeBytes = 20'000 + index});
    }
    writeContentCacheManifest(cached, cache, cache + u"/manifest.json"_s);
    return contentOf(root);
}

/// The copies that the cache in `root` lists, by address, with their paths in the cache: each one
/// that the list names, whether it is there or not.
QMap<QString, QString> cacheListOf(const QString& root) {
    const QString cache = root + u"/content_cache"_s;
    QMap<QString, QString> listed;
    const auto read = readContentCacheManifest(cache + u"/manifest.json"_s, cache);
    for (const auto& [key, entry] : read.value_or(CacheManifest())) {
        listed.insert(key, QDir(cache).relativeFilePath(entry.localPath));
    }
    return listed;
}

QString activeRootOf(const AppFolders& folders) {
    PreferenceStore preferences(folders.preferencesPath());
    preferences.openBlocking();
    return orvelResourceRootDirectory(preferences, folders);
}

/// Runs the child test `name` on the profile in `base`, given in `variable`, killed after
/// `killAfter` when given; gives how long it ran.
std::chrono::milliseconds runKilledAfter(const QString& name, const char* variable,
                                         const QString& base,
                                         std::optional<std::chrono::milliseconds> killAfter) {
    const auto child = test::startChildTest(name, variable, base);
    QElapsedTimer ran;
    ran.start();
    if (killAfter && !child->waitForFinished(int(killAfter->count()))) {
        child->kill();
    }
    child->waitForFinished(-1);
    return std::chrono::milliseconds(ran.elapsed());
}

/// The move in a child process, as `runKilledAfter` runs it.
std::chrono::milliseconds runMove(const QString& base,
                                  std::optional<std::chrono::milliseconds> killAfter) {
    return runKilledAfter(u"InterruptedMove.ChildMovesTheContent"_s, profileVariable, base,
                          killAfter);
}

/// A child that moves the content of the profile in `base`.
struct MovingChild {
    explicit MovingChild(const QString& base) : base(base), profile(base) {}

    /// Out to the card, or back in when the card is active; expects the move to succeed and the
    /// preferences to be stored.
    void move() {
        const QString internal = profile.folders.orvelApplicationSupportDirectory();
        const QString active = orvelResourceRootDirectory(profile.preferences, profile.folders);
        const bool toCard = active == internal;
        const QString card = cardOf(base);
        const auto outcome = test::await(migration.run(
            {.sourceContentRoot = active,
             .destContentRoot = toCard ? card + u"/orvel_resources"_s : internal,
             .destParentPath = toCard ? card : internal,
             .destKind = toCard ? ResourceStorageKind::custom : ResourceStorageKind::internal}));
        EXPECT_EQ(outcome.status, ResourceMigrationStatus::succeeded);
        EXPECT_TRUE(test::await(profile.preferences.flush()));
    }

    QString base;
    test::ReopenedProfile profile;
    ResourceStorageState storage;
    ResourceMigrationActivity activity;
    const SystemClock clock;
    ResourceMigration migration{{.preferences = profile.preferences,
                                 .storage = storage,
                                 .activity = activity,
                                 .clock = clock,
                                 .mergeCacheManifests = mergeContentCacheManifestsOfMove}};
};

/// The move, in the child: out to the card, or back in when the card is active.
TEST(InterruptedMove, ChildMovesTheContent) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    MovingChild(base).move();
}

/// The next start's recovery, in the child, which may be killed as well.
TEST(InterruptedMove, ChildRecovers) {
    ORVEL_CHILD_TEST_VALUE(base, recoveryVariable);
    test::ReopenedProfile profile(base);
    ResourceStorageState storage;
    test::await(recoverInterruptedResourceMigration(profile.preferences, profile.folders, storage));
    EXPECT_TRUE(test::await(profile.preferences.flush()));
}

/// Runs the recovery in a child process, killed at a random moment within `within`.
void runKilledRecovery(const QString& base, std::chrono::microseconds within,
                       QRandomGenerator& random) {
    const auto child =
        test::startChildTest(u"InterruptedMove.ChildRecovers"_s, recoveryVariable, base);
    test::killWithin(*child, within, random);
}

TEST(InterruptedMove, LeavesExactlyOneWholeRootWhereverItIsKilled) {
    const QTemporaryDir base;
    const AppFolders folders = test::profileFoldersIn(base.path());
    const QString internal = folders.orvelApplicationSupportDirectory();
    ensureFolder(cardOf(base.path()));
    QRandomGenerator random(QRandomGenerator::global()->generate());
    const QMap<QString, QString> whole = fillWithBooks(internal, random);
    const QMap<QString, QString> listed = cacheListOf(internal);

    const auto runChild = [&base](std::optional<std::chrono::milliseconds> killAfter) {
        return runMove(base.path(), killAfter);
    };

    // Two whole moves, out and back, tell how long one takes here; the kills fall within such a
    // span, process start included.
    const auto span = std::min(runChild(std::nullopt), runChild(std::nullopt));
    runChild(std::nullopt);
    ASSERT_EQ(activeRootOf(folders), cardOf(base.path()) + u"/orvel_resources"_s);
    int killed = 0;
    QSet<QString> outcomes;
    const auto otherRoot = [&](const QString& active) {
        return active == internal ? cardOf(base.path()) + u"/orvel_resources"_s : internal;
    };
    for (int round = 0; round < rounds; ++round) {
        // The place that the move goes to holds bytes of its own, which its copy must never take
        // for what it brought there: a catalogue's copy, which the move leaves alone.
        test::makeFile(otherRoot(activeRootOf(folders)) + u"/catalog_cache.json"_s, "its own");
        const auto moment =
            std::chrono::milliseconds(random.bounded(qint64(span.count() * 19 / 20)));
        if (runChild(moment) < moment) {
            // The move ended before its moment came.
        } else {
            ++killed;
        }
        // On every other round the start after the kill is cut short too; then the next start
        // recovers, as it does.
        if (round % 2 == 1) {
            runKilledRecovery(base.path(), std::chrono::microseconds(span) / 2, random);
        }
        PreferenceStore preferences(folders.preferencesPath());
        preferences.openBlocking();
        ResourceStorageState storage;
        test::await(recoverInterruptedResourceMigration(preferences, folders, storage));
        const QString active = orvelResourceRootDirectory(preferences, folders);
        const QString other = otherRoot(active);
        outcomes.insert(active);
        EXPECT_EQ(contentOf(active), whole)
            << "round " << round << ", killed at " << moment.count();
        EXPECT_EQ(cacheListOf(active), listed) << "round " << round;
        EXPECT_EQ(contentOf(other).keys(), QStringList()) << "round " << round;
        EXPECT_FALSE(migratingTempExists(other)) << "round " << round;
        EXPECT_EQ(readResourceMigrationJournal(preferences), std::nullopt) << "round " << round;
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_GE(killed, rounds / 2) << "most kills must fall inside a move";
    std::printf("%d of %d moves killed; the content ended on %lld root(s)\n", killed, rounds,
                qint64(outcomes.size()));
}

/// The two bundles that the move of a round runs beside: the first installed from before it
/// begins, the second asked for once its copy is under way. Each leaves its mark beside the
/// profile once it is in.
QList<qint64> booksOfRound(int round) {
    return {100 + round * 2, 101 + round * 2};
}
QString archiveOf(const QString& base, qint64 book) {
    return u"%1/bundle-%2.zip"_s.arg(base).arg(book);
}
QString markOf(const QString& base, qint64 book) {
    return u"%1/installed-%2"_s.arg(base).arg(book);
}
QString roundFileOf(const QString& base) {
    return base + u"/round"_s;
}

/// A bundle of random audio; gives the digest of its audio.
QString writeBundleArchive(const QString& path, qint64 book, QRandomGenerator& random) {
    QByteArray audio(1024 * 1024 + int(book), Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(audio.data()), audio.size() / 4);
    test::writeArchive(
        path, {{u"manifest.json"_s,
                u"{\"contentType\":\"study_guide\",\"publisher\":\"qv\",\"languageCode\":\"eng\","
                "\"bookNumber\":%1,\"version\":\"1\"}"_s.arg(book)
                    .toUtf8()},
               {u"book.json"_s, "{}"},
               {u"audio/step.m4a"_s, audio}});
    Hasher hasher;
    hasher.add(audio);
    return hasher.hexDigest();
}

QCoro::Task<> installAndMark(ContentBundleService& bundles, QString base, qint64 book) {
    if (co_await bundles.importContentBundle(archiveOf(base, book))) {
        test::makeFile(markOf(base, book), "in");
    }
}

/// The move, in the child, with the two bundles of its round installed beside it.
TEST(InterruptedMove, ChildMovesTheContentWhileInstalling) {
    ORVEL_CHILD_TEST_VALUE(base, installingVariable);
    MovingChild child(base);
    ContentBundleService bundles({.preferences = child.profile.preferences,
                                  .folders = child.profile.folders,
                                  .storage = child.storage,
                                  .termsAccepted = [] { return true; }});
    const QList<qint64> books = booksOfRound(readFile(roundFileOf(base)).toInt());
    QCoro::Task<> first = installAndMark(bundles, base, books[0]);
    std::optional<QCoro::Task<>> second;
    const ResourceMigrationActivity& activity = child.activity;
    QObject::connect(&activity, &ResourceMigrationActivity::changed, [&] {
        if (!second && activity.copiedBytes() > 0) {
            second.emplace(installAndMark(bundles, base, books[1]));
        }
    });
    child.activity.begin();
    child.move();
    child.activity.end();
    test::await(std::move(first));
    if (second) {
        test::await(std::move(*second));
    }
}

// Bundles installed while the content moves go into the root that the move leaves active, whenever
// the process is killed: none that said it was in is lost, and the other root holds nothing.
TEST(InterruptedMove, LosesNoBundleInstalledBesideAKilledMove) {
    const QTemporaryDir base;
    const AppFolders folders = test::profileFoldersIn(base.path());
    const QString internal = folders.orvelApplicationSupportDirectory();
    const QString card = cardOf(base.path()) + u"/orvel_resources"_s;
    ensureFolder(cardOf(base.path()));
    QRandomGenerator random(QRandomGenerator::global()->generate());
    const QMap<QString, QString> books = fillWithBooks(internal, random);
    QMap<qint64, QString> audio;
    const auto runRound = [&](int round, std::optional<std::chrono::milliseconds> killAfter) {
        test::makeFile(roundFileOf(base.path()), QByteArray::number(round));
        for (const qint64 book : booksOfRound(round)) {
            audio.insert(book, writeBundleArchive(archiveOf(base.path(), book), book, random));
        }
        return runKilledAfter(u"InterruptedMove.ChildMovesTheContentWhileInstalling"_s,
                              installingVariable, base.path(), killAfter);
    };
    const auto span = runRound(0, std::nullopt);
    ASSERT_EQ(activeRootOf(folders), card);
    for (const qint64 book : booksOfRound(0)) {
        ASSERT_TRUE(QFile::exists(markOf(base.path(), book))) << "a whole round installs both";
    }
    int killed = 0;
    for (int round = 1; round <= rounds / 2; ++round) {
        const auto moment =
            std::chrono::milliseconds(random.bounded(qint64(span.count() * 19 / 20)));
        killed += runRound(round, moment) >= moment ? 1 : 0;
        PreferenceStore preferences(folders.preferencesPath());
        preferences.openBlocking();
        ResourceStorageState storage;
        test::await(recoverInterruptedResourceMigration(preferences, folders, storage));
        const QString active = orvelResourceRootDirectory(preferences, folders);
        const QMap<QString, QString> held = contentOf(active);
        for (auto file = books.cbegin(); file != books.cend(); ++file) {
            EXPECT_EQ(held.value(file.key()), file.value()) << "round " << round;
        }
        for (auto book = audio.cbegin(); book != audio.cend(); ++book) {
            if (QFile::exists(markOf(base.path(), book.key()))) {
                EXPECT_EQ(held.value(u"content_bundles/qv/eng/%1/audio/step.m4a"_s.arg(book.key())),
                          book.value())
                    << "round " << round << ", book " << book.key();
            }
        }
        EXPECT_EQ(contentOf(active == internal ? card : internal), (QMap<QString, QString>()))
            << "round " << round;
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_GE(killed, rounds / 4) << "most kills must fall inside a move";
}

} // namespace
} // namespace orvel
