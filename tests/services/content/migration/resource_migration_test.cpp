/*
 * Checks how the content moves from one root folder to another: what is refused before anything is
 * written, what a finished move leaves in both places, and what becomes of one that is stopped,
 * fails or is cut off. Tests on the ResourceMove fixture arrange files, run a move and look at its
 * outcome, the active root, the folders and the journal in the preferences. Hooks such as
 * isCancelled, afterCopy and onRootChange act in the middle of a move and stay set until a test
 * replaces them. After a cut-off move, recoverInterruptedResourceMigration plays the next start.
 */
#include "resource_move_fixture.h"

#include "services/content/content_cache_manifest.h"
#include "services/content/migration/resource_migration.h"
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_migration_journal.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/busy_pool.h"
#include "support/platform/file_size_limit.h"
#include "support/platform/folder_snapshot.h"
#include "support/platform/qt_texts.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTimer>

#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::makeFile;
using Status = ResourceMigrationStatus;
using Phase = ResourceMigrationPhase;

TEST_F(ResourceMove, MovesToAFolderAndBackAndLeavesNothingBehind) {
    ensureFolder(card);
    const auto there = move(toCard());
    EXPECT_EQ(there.status, Status::succeeded);
    // The source is deleted last, once the copy is verified and the switch is committed, so until
    // then the old root is still whole.
    EXPECT_EQ(there.phases, (QList<Phase>{Phase::precheck, Phase::copy, Phase::adopt, Phase::verify,
                                          Phase::commit, Phase::deleteSource}));
    // The audio of 700'000 bytes, the 6 of "cached", 9 more and the bundle's manifest. The cache's
    // own manifest is not in the sum, since it is merged.
    EXPECT_EQ(there.requiredBytes, 700'000 + 6 + 9 + qint64(bundleManifest.size()));
    EXPECT_EQ(activeRoot(), cardRoot);
    EXPECT_EQ(profile.preferences().getBool(preferInternalResourceRootKey.toString()), false);
    EXPECT_EQ(readFile(cardRoot + u"/content_bundles/qv/eng/40/manifest.json"_s), bundleManifest);
    EXPECT_EQ(readFile(cardRoot + u"/content_cache/ab12.mp3"_s), "cached");
    EXPECT_FALSE(QFile::exists(cardRoot + u"/content_cache/manifest.json"_s))
        << "the manifests are merged, not copied";
    EXPECT_EQ(merges, (QList<std::pair<QString, QString>>{{cardRoot, internal}}));
    // Android's media scanner passes over a folder with this file, so the content does not turn up
    // among the user's music.
    EXPECT_TRUE(QFile::exists(cardRoot + u"/.nomedia"_s));
    EXPECT_FALSE(QFile::exists(internal + u"/content_bundles"_s));
    EXPECT_FALSE(QFile::exists(internal + u"/catalog_cache.enc"_s));
    // Recordings are no part of the content that moves, and the deletion of the source must pass
    // them by.
    EXPECT_TRUE(QFile::exists(internal + u"/recordings/take.m4a"_s));
    EXPECT_EQ(readResourceMigrationJournal(profile.preferences()), std::nullopt);
    EXPECT_EQ(progress.first(), (std::pair<qint64, qint64>{0, *there.requiredBytes}));
    EXPECT_EQ(progress.last(), (std::pair{*there.requiredBytes, *there.requiredBytes}));
    // A move that succeeds tells of the new root once: the count is 1 after the way out and 2
    // after the way back.
    EXPECT_EQ(rootChanges, 1);

    const auto back = move(toInternal());
    EXPECT_EQ(back.status, Status::succeeded);
    EXPECT_EQ(activeRoot(), internal);
    EXPECT_EQ(profile.preferences().getBool(preferInternalResourceRootKey.toString()), true);
    EXPECT_EQ(readFile(internal + u"/content_bundles/qv/eng/40/audio/1.mp3"_s).size(), 700'000);
    EXPECT_EQ(resourceBytesConsumedSync(cardRoot), 0);
    EXPECT_EQ(rootChanges, 2);
}

// Gigabytes of content are copied, hashed and deleted beside the pool that painting waits for.
TEST_F(ResourceMove, MovesWhileTheSharedPoolIsBusy) {
    ensureFolder(card);
    // Held until the end of the test, so a step of the move that queued for the shared pool would
    // wait behind it.
    const test::BusyPool busy;
    EXPECT_EQ(move(toCard()).status, Status::succeeded);
    EXPECT_EQ(readFile(cardRoot + u"/content_bundles/qv/eng/40/audio/1.mp3"_s).size(), 700'000);
}

TEST_F(ResourceMove, RefusesBeforeWritingAnything) {
    ensureFolder(card);
    // The slash at the end makes no other place: source and destination are the same root, and no
    // phase is entered.
    EXPECT_EQ(move({.sourceContentRoot = internal, .destContentRoot = internal + u"/"_s}).phases,
              QList<Phase>{});

    // Moving inward keeps half a gigabyte free besides the content.
    ensureFolder(cardRoot);
    makeFile(cardRoot + u"/content_bundles/x.bin"_s, QByteArray(1000, 'x'));
    storage.setMigrationRunning(false);
    profile.preferences().setString(resourceRootPathKey.toString(), card);
    deleteTreeQuietly(internal + u"/content_bundles"_s);
    deleteTreeQuietly(internal + u"/content_cache"_s);
    deleteFileQuietly(internal + u"/catalog_cache.enc"_s);
    // 536'870'912 bytes of reserve and the 1000 of x.bin make 536'871'912. One byte less is
    // refused, and exactly that much is enough.
    const auto tight = move(toInternal(536'871'911));
    EXPECT_EQ(tight.status, Status::refusedSpace);
    EXPECT_EQ(tight.requiredBytes, 536'871'912);
    EXPECT_EQ(tight.availableBytes, 536'871'911);
    EXPECT_EQ(tight.failedPhase, Phase::precheck);
    EXPECT_EQ(move(toInternal(536'871'912)).status, Status::succeeded);
}

TEST_F(ResourceMove, RefusesConflictsAndFilesTooLargeForACard) {
    ensureFolder(card);
    // Six bytes, as "cached" has, but other ones: the precheck takes a file of the same name and
    // size for an equal one.
    makeFile(cardRoot + u"/content_cache/ab12.mp3"_s, "other!");
    makeFile(cardRoot + u"/catalog_cache.enc"_s, "stale");
    // With no space at all, the refusal tells what the move would have needed. The 6 bytes of
    // ab12.mp3 are missing from it, while the catalogue's copy is counted although a stale one is
    // there, because it is overwritten.
    const auto same = move(toCard(0));
    EXPECT_EQ(same.status, Status::refusedSpace) << "an equal file is skipped, not counted";
    EXPECT_EQ(same.requiredBytes, 700'000 + 9 + qint64(bundleManifest.size()));

    // Eleven bytes against six: a file of another size is the place's own and may not be
    // overwritten.
    makeFile(cardRoot + u"/content_cache/ab12.mp3"_s, "longer file");
    const auto conflict = move(toCard());
    EXPECT_EQ(conflict.status, Status::refusedConflict);
    EXPECT_EQ(conflict.detail, u"ab12.mp3"_s);
    deleteFileQuietly(cardRoot + u"/content_cache/ab12.mp3"_s);

    // FAT32 holds files of up to 4'294'967'295 bytes, and this one is a byte larger. Resizing an
    // empty file writes no data, so the test does not need 4 GB where the file system keeps holes.
    QFile huge(internal + u"/content_cache/huge.mp4"_s);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(4'294'967'296));
    huge.close();
    const auto large = move(toCard());
    EXPECT_EQ(large.status, Status::refusedFileTooLarge);
    EXPECT_EQ(large.requiredBytes, 4'294'967'296);
    EXPECT_EQ(large.detail, u"huge.mp4"_s);
    ASSERT_TRUE(QFile::resize(huge.fileName(), 4'294'967'295));
    // One byte less passes the check of sizes: the refusal is now for space, which shows that the
    // move got past it.
    EXPECT_EQ(move(toCard(0)).status, Status::refusedSpace);
    EXPECT_EQ(readResourceMigrationJournal(profile.preferences()), std::nullopt);
    EXPECT_EQ(activeRoot(), internal);
}

TEST_F(ResourceMove, RefusesADestinationWithALinkOnTheWayAndTouchesNothingOutside) {
    const QString outside = profile.outsidePath(u"elsewhere"_s);
    const std::pair<QString, QString> levels[] = {{u"content_bundles/qv"_s, u"eng/40/"_s},
                                                  {u"content_bundles/qv/eng"_s, u"40/"_s},
                                                  {u"content_bundles/qv/eng/40"_s, {}},
                                                  {u"content_cache"_s, {}}};
    // Each round starts with a new card, because a link left from the round before would decide
    // the outcome in place of its own.
    for (const auto& [link, inside] : levels) {
        deleteTreeQuietly(card);
        deleteTreeQuietly(outside);
        // Nothing there is in the way of the copy, which would go through the link.
        makeFile(outside + u'/' + inside + u"keep/keep.txt"_s, "outside");
        // Makes the folders above the link and not the link's own place, where an existing folder
        // would keep it from being made.
        ensureFolder(QFileInfo(cardRoot + u'/' + link).path());
        ASSERT_TRUE(QFile::link(outside, cardRoot + u'/' + link));
        const auto before = test::folderSnapshot(outside);

        const auto outcome = move(toCard());
        EXPECT_EQ(outcome.status, Status::refusedConflict) << qPrintable(link);
        EXPECT_EQ(outcome.failedPhase, Phase::precheck);
        EXPECT_EQ(test::folderSnapshot(outside), before) << qPrintable(link);
        EXPECT_EQ(activeRoot(), internal);
        EXPECT_EQ(readResourceMigrationJournal(profile.preferences()), std::nullopt);
    }
    EXPECT_TRUE(QFile::exists(internal + u"/content_bundles/qv/eng/40/audio/1.mp3"_s));
}

TEST_F(ResourceMove, RefusesAPlaceInsideTheContentThatItMoves) {
    makeFile(internal + u"/catalog_downloads/part.zip"_s, "part");
    const QString way = profile.outsidePath(u"way"_s);
    ensureFolder(QFileInfo(way).path());
    // By its text `way` is a path outside the root, and it lies in content_cache once the link is
    // followed, so comparing texts would let it pass.
    ASSERT_TRUE(QFile::link(internal + u"/content_cache"_s, way));
    const auto before = test::folderSnapshot(internal);
    // The parent chosen, directly inside each content folder or reached through a link.
    const QString parents[] = {internal + u"/content_bundles/qv/eng"_s,
                               internal + u"/content_cache"_s, way,
                               internal + u"/catalog_downloads"_s};
    // A copy placed inside the content would be part of its own source and would go when that is
    // deleted.
    for (const QString& parent : parents) {
        const auto outcome = move({.sourceContentRoot = internal,
                                   .destContentRoot = parent + u"/orvel_resources"_s,
                                   .destParentPath = parent,
                                   .destKind = ResourceStorageKind::custom});
        EXPECT_EQ(outcome.status, Status::refusedInsideContent) << qPrintable(parent);
        EXPECT_EQ(outcome.failedPhase, Phase::precheck) << qPrintable(parent);
        EXPECT_EQ(test::folderSnapshot(internal), before) << qPrintable(parent);
        EXPECT_EQ(activeRoot(), internal);
        EXPECT_EQ(readResourceMigrationJournal(profile.preferences()), std::nullopt);
    }
    // A place beside the content, at the top of the root, takes it.
    EXPECT_EQ(move({.sourceContentRoot = internal,
                    .destContentRoot = internal + u"/orvel_resources"_s,
                    .destParentPath = internal,
                    .destKind = ResourceStorageKind::custom})
                  .status,
              Status::succeeded);
    // Read after the source was deleted: the deletion takes the content folders and leaves the new
    // root beside them.
    EXPECT_EQ(
        readFile(internal + u"/orvel_resources/content_bundles/qv/eng/40/audio/1.mp3"_s).size(),
        700'000);
}

TEST_F(ResourceMove, TakesAPlaceThatIsTheActiveRootUnderAnotherNameForThatRoot) {
    ensureFolder(card);
    ASSERT_EQ(move(toCard()).status, Status::succeeded);
    const auto before = test::folderSnapshot(cardRoot).keys();
    // The same card reached by another name, and the same root reached through a link of its own.
    const QString alias = profile.outsidePath(u"alias"_s);
    const QString shortcut = profile.outsidePath(u"shortcut"_s);
    ASSERT_TRUE(QFile::link(card, alias));
    ensureFolder(shortcut);
    ASSERT_TRUE(QFile::link(cardRoot, shortcut + u"/orvel_resources"_s));
    for (const QString& parent : {alias, shortcut}) {
        const auto outcome = move({.sourceContentRoot = cardRoot,
                                   .destContentRoot = parent + u"/orvel_resources"_s,
                                   .destParentPath = parent,
                                   .destKind = ResourceStorageKind::custom});
        // Success without a phase: there is nothing to move. Taken for another place, the root
        // would be deleted as the source of a move onto itself.
        EXPECT_EQ(outcome.status, Status::succeeded) << qPrintable(parent);
        EXPECT_TRUE(outcome.phases.isEmpty()) << qPrintable(parent);
        EXPECT_EQ(test::folderSnapshot(cardRoot).keys(), before) << qPrintable(parent);
        EXPECT_EQ(activeRoot(), cardRoot);
        EXPECT_EQ(readResourceMigrationJournal(profile.preferences()), std::nullopt);
    }
}

TEST_F(ResourceMove, KeepsAFileWhoseNameIsNoText) {
    ensureFolder(card);
    // A name of bytes that no text encoding reads, as a card written elsewhere may hold.
    const QByteArray folder = QFile::encodeName(internal + u"/content_bundles/qv/eng/40/audio"_s);
    const QByteArray odd = folder + "/\xff\xfe take.mp3";
    // Opened by its raw bytes: 0xFF and 0xFE occur in no UTF-8 text, so a QString could not carry
    // the name to the file and back.
    const int handle = ::open(odd.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(::write(handle, "odd", 3), 3);
    ::close(handle);

    const auto outcome = move(toCard());
    // A file that the move cannot name cannot be copied, and deleting the source would lose it.
    // The move therefore ends in the precheck, before even the new root's folder is made.
    EXPECT_EQ(outcome.status, Status::verifyFailed);
    EXPECT_EQ(outcome.failedPhase, Phase::precheck);
    EXPECT_EQ(::access(odd.constData(), F_OK), 0);
    EXPECT_EQ(activeRoot(), internal);
    EXPECT_FALSE(QFileInfo::exists(cardRoot));
}

TEST_F(ResourceMove, RefusesAPlaceHoldingAFileWhereTheCopyNeedsAFolder) {
    // What stands in the way, with the name that the refusal gives.
    const std::pair<QString, QString> cases[] = {
        {u"content_cache"_s, u"ab12.mp3"_s},
        {u"content_bundles/qv/eng/40/audio"_s, u"1.mp3"_s},
        {u"catalog_cache.enc/mine.txt"_s, u"catalog_cache.enc"_s},
    };
    // The first two put a file where a folder is needed, and the refusal names the file on its way
    // there. The third is the reverse: catalog_cache.enc is a folder with mine.txt in it, where a
    // file should go.
    for (const auto& [file, name] : cases) {
        deleteTreeQuietly(card);
        makeFile(cardRoot + u'/' + file, "mine");
        const auto outcome = move(toCard());
        EXPECT_EQ(outcome.status, Status::refusedConflict) << qPrintable(file);
        EXPECT_EQ(outcome.failedPhase, Phase::precheck) << qPrintable(file);
        EXPECT_EQ(outcome.detail, name) << qPrintable(file);
        EXPECT_EQ(readFile(cardRoot + u'/' + file), "mine") << qPrintable(file);
        EXPECT_EQ(activeRoot(), internal);
        EXPECT_EQ(readResourceMigrationJournal(profile.preferences()), std::nullopt);
    }
}

TEST_F(ResourceMove, TakesNothingAlongThatALinkInTheContentLeadsTo) {
    ensureFolder(card);
    const QString outside = profile.outsidePath(u"mine"_s);
    makeFile(outside + u"/letters/thesis.doc"_s, "my work");
    deleteFileQuietly(internal + u"/catalog_cache.enc"_s);
    // At every level: a folder of a bundle, a cached file, a whole content folder and the
    // catalogue's copy.
    ASSERT_TRUE(QFile::link(outside, internal + u"/content_bundles/qv/eng/40/docs"_s));
    ASSERT_TRUE(
        QFile::link(outside + u"/letters/thesis.doc"_s, internal + u"/content_cache/cd.mp3"_s));
    ASSERT_TRUE(QFile::link(outside + u"/letters"_s, internal + u"/catalog_downloads"_s));
    ASSERT_TRUE(
        QFile::link(outside + u"/letters/thesis.doc"_s, internal + u"/catalog_cache.enc"_s));
    const auto before = test::folderSnapshot(outside);

    EXPECT_EQ(move(toCard()).status, Status::succeeded);
    // The old root's links go with the source, but the deletion must not follow them.
    EXPECT_EQ(test::folderSnapshot(outside), before);
    const auto moved = test::folderSnapshot(cardRoot);
    for (const QString& path : moved.keys()) {
        EXPECT_FALSE(moved.value(path).contains("my work")) << qPrintable(path);
    }
    // Without this the loop above would hold for an empty card too.
    EXPECT_TRUE(moved.contains(u"content_bundles/qv/eng/40/audio/1.mp3"_s));
}

TEST_F(ResourceMove, MovesWithoutTheBundlesThatALinkInTheBundleFoldersPlaceLeadsTo) {
    ensureFolder(card);
    const QString shelf = profile.outsidePath(u"shelf"_s);
    makeFile(internal + u"/content_bundles/qv/eng/40/book.json"_s, "{}");
    ASSERT_TRUE(QDir().rename(internal + u"/content_bundles"_s, shelf));
    ASSERT_TRUE(QFile::link(shelf, internal + u"/content_bundles"_s));
    const auto before = test::folderSnapshot(shelf);

    // Such a bundle is none of the root's, so no move is held back for want of it.
    EXPECT_EQ(move(toCard()).status, Status::succeeded);
    EXPECT_EQ(test::folderSnapshot(shelf), before);
    EXPECT_FALSE(QFileInfo::exists(cardRoot + u"/content_bundles"_s));
}

TEST_F(ResourceMove, UndoesACancelledOrFailedCopy) {
    ensureFolder(card);
    // False until the first progress is reported, so the stop comes after the precheck, when the
    // move has begun to work on the card.
    isCancelled = [this] { return !progress.isEmpty(); };
    const auto cancelled = move(toCard());
    EXPECT_EQ(cancelled.status, Status::cancelled);
    EXPECT_EQ(resourceBytesConsumedSync(cardRoot), 0);
    EXPECT_FALSE(migratingTempExists(cardRoot));
    EXPECT_EQ(readResourceMigrationJournal(profile.preferences()), std::nullopt);
    EXPECT_EQ(activeRoot(), internal);
    EXPECT_TRUE(QFile::exists(internal + u"/content_bundles/qv/eng/40/audio/1.mp3"_s));

    // A copy that reads back otherwise is caught before the switch.
    isCancelled = [] { return false; };
    // Six bytes for the six of "cached": the size is right, and comparing contents is what finds
    // the damage.
    afterCopy = [this] { makeFile(cardRoot + u"/content_cache/ab12.mp3"_s, "damage"); };
    const auto damaged = move(toCard());
    EXPECT_EQ(damaged.status, Status::verifyFailed);
    // The verification gives the path in the root, where the precheck's refusals give the bare
    // name.
    EXPECT_EQ(damaged.detail, u"content_cache/ab12.mp3"_s);
    EXPECT_EQ(resourceBytesConsumedSync(cardRoot), 0);
    EXPECT_EQ(activeRoot(), internal);

    afterCopy = {};
    // Here the preferences cannot be stored, while the card takes the copy. The status differs
    // from the storageFull of a card that fills up, and the copy is undone all the same.
    profile.disk().setFailing(true);
    const auto unsaved = move(toCard());
    EXPECT_EQ(unsaved.status, Status::phoneStorageFull);
    EXPECT_EQ(resourceBytesConsumedSync(cardRoot), 0);
    profile.disk().setFailing(false);
}

TEST_F(ResourceMove, WaitsForTheWritesRunningAndHoldsBackThoseThatBeginLater) {
    ensureFolder(card);
    // The move asks whether to stop each time it looks at the writes again: the write ends at the
    // second look.
    ResourceRootWrite running = test::await(storage.beginRootWrite());
    int looks = 0;
    isCancelled = [&] {
        // Looks are counted while the write runs. Letting it go at the second shows that the move
        // asks again by itself; afterwards the first condition is false and the count stays at 2.
        if (storage.rootWritesRunning() && ++looks == 2) {
            running.reset();
        }
        return false;
    };
    std::optional<QCoro::Task<ResourceRootWrite>> later;
    bool heldBack = false;
    afterCopy = [&] {
        later.emplace(storage.beginRootWrite());
        // Gives the write a chance to begin, so that one still not ready is held back and not
        // merely waiting for its turn.
        test::drainEvents();
        heldBack = !later->isReady();
    };
    EXPECT_EQ(move(toCard()).status, Status::succeeded);
    EXPECT_EQ(looks, 2);
    EXPECT_TRUE(heldBack) << "a write that begins during the copy waits for the move";
    ASSERT_TRUE(later);
    EXPECT_TRUE(test::waitUntil([&] { return later->isReady(); })) << "and begins once it ended";
    // The finished task holds the write as its result, and dropping the task ends the write.
    later.reset();
    EXPECT_FALSE(storage.rootWritesRunning()) << "the write ended with its last copy";

    // A move stopped while it waits has written nothing.
    running = test::await(storage.beginRootWrite());
    afterCopy = {};
    isCancelled = [] { return true; };
    const auto stopped = move(toInternal());
    EXPECT_EQ(stopped.status, Status::cancelled);
    EXPECT_EQ(stopped.phases, QList<Phase>{Phase::precheck});
    EXPECT_EQ(activeRoot(), cardRoot);
    EXPECT_EQ(readResourceMigrationJournal(profile.preferences()), std::nullopt);
    running.reset();
    EXPECT_TRUE(storage.beginRootWrite().isReady()) << "nothing is held back after it";
}

TEST_F(ResourceMove, RollsBackAFailedSwitchAndFollowsTheOldRootAgain) {
    ensureFolder(card);
    // The record of installed bundles must read the same after the rollback as it did before the
    // switch.
    profile.preferences().setString(u"catalog_installed_bundles"_s, u"{\"qv-eng-40\":\"2\"}"_s);
    failRootChange = true;
    const auto outcome = move(toCard());
    EXPECT_EQ(outcome.status, Status::commitFailed);
    EXPECT_EQ(rootChanges, 2) << "the services follow the old root again";
    EXPECT_EQ(activeRoot(), internal);
    // The key was absent before the move, so rolling back removes it; a stored false would be a
    // choice that nobody made.
    EXPECT_FALSE(profile.preferences().containsKey(preferInternalResourceRootKey.toString()));
    EXPECT_EQ(profile.preferences().getString(u"catalog_installed_bundles"_s),
              u"{\"qv-eng-40\":\"2\"}"_s);
    EXPECT_EQ(resourceBytesConsumedSync(cardRoot), 0);
    EXPECT_TRUE(QFile::exists(internal + u"/content_cache/ab12.mp3"_s));
    EXPECT_EQ(readResourceMigrationJournal(profile.preferences()), std::nullopt);
}

TEST_F(ResourceMove, KeepsTheCopyWhenTheSwitchCannotBeTakenBackOnTheDisk) {
    ensureFolder(card);
    // The switch reaches the disk; then the disk fills up, and the step after it fails.
    failRootChange = true;
    // The hook runs at the change of root, after the switch is stored, so the failing disk stops
    // the attempt to store the way back.
    onRootChange = [this] { profile.disk().setFailing(true); };
    const auto outcome = move(toCard());
    EXPECT_EQ(outcome.status, Status::commitFailed);

    // The application ends there; the next start reads what reached the disk, and settles the
    // move from there.
    PreferenceStore& reopened = profile.reopenPreferences();
    profile.disk().setFailing(false);
    ResourceStorageState next;
    test::await(recoverInterruptedResourceMigration(reopened, profile.folders(), next));
    // Either root may be the active one here. The rule is that the one the preferences name is
    // whole.
    const QString active = orvelResourceRootDirectory(reopened, profile.folders());
    EXPECT_EQ(QFileInfo(active + u"/content_bundles/qv/eng/40/audio/1.mp3"_s).size(), 700'000)
        << qPrintable(active);
    EXPECT_TRUE(QFile::exists(active + u"/content_cache/ab12.mp3"_s)) << qPrintable(active);
    EXPECT_EQ(readResourceMigrationJournal(reopened), std::nullopt);
}

TEST_F(ResourceMove, StopsForTheWipeAndLeavesTheFoldersToIt) {
    ensureFolder(card);
    // Used as a hook: it answers false each time, so what stops the move is the wipe that it
    // starts.
    isCancelled = [this] {
        if (!progress.isEmpty()) {
            storage.setWipeStarted();
        }
        return false;
    };
    const auto outcome = move(toCard());
    EXPECT_EQ(outcome.status, Status::interrupted);
    EXPECT_FALSE(storage.migrationRunning());
    // The journal stays, unlike after a cancelled move, since it is how the wipe learns of the
    // second folder that may hold content.
    EXPECT_TRUE(readResourceMigrationJournal(profile.preferences()));
    EXPECT_EQ(resourceMigrationWipeDirectories(profile.preferences(), internal),
              (QStringList{internal, cardRoot}));

    storage.setMigrationRunning(true);
    EXPECT_EQ(move(toCard()).status, Status::interrupted);
}

TEST_F(ResourceMove, AMoveThatOutlivesTheApplicationStopsWhereItStands) {
    ensureFolder(card);
    // The state that the application owns, on the heap so that it can be destroyed while the
    // migration object lives on.
    struct Install {
        ResourceStorageState storage;
        ResourceMigrationActivity activity;
    };
    // The move stays, as the flow that runs it keeps it, while the install goes: before the copy,
    // or once the files are across.
    for (const bool afterTheCopy : {false, true}) {
        auto install = std::make_unique<Install>();
        ResourceMigration migration({.preferences = profile.preferences(),
                                     .storage = install->storage,
                                     .activity = install->activity,
                                     .clock = clock,
                                     .mergeCacheManifests = [&](QString, QString) {
                                         if (afterTheCopy) {
                                             // From the event loop, once this call has returned:
                                             // destroying the state inside the call would pull it
                                             // from under the code that is still running.
                                             QTimer::singleShot(0, [&install] { install.reset(); });
                                         }
                                         return readyTask();
                                     }});
        install->activity.begin();
        EXPECT_TRUE(test::endsCancelled(migration.run(toCard()), [&] {
            if (!afterTheCopy) {
                install.reset();
            }
        })) << afterTheCopy;
        // In both cases the switch has not been made, so the old root stays active and whole.
        EXPECT_EQ(activeRoot(), internal) << afterTheCopy;
        EXPECT_EQ(readFile(internal + u"/content_bundles/qv/eng/40/manifest.json"_s),
                  bundleManifest);
        // The next start puts right what the move left.
        ResourceStorageState next;
        test::await(
            recoverInterruptedResourceMigration(profile.preferences(), profile.folders(), next));
        EXPECT_EQ(resourceBytesConsumedSync(cardRoot), 0) << afterTheCopy;
        EXPECT_EQ(readResourceMigrationJournal(profile.preferences()), std::nullopt)
            << afterTheCopy;
    }
}

TEST_F(ResourceMove, ACopyCutShortInAPlaceWithContentOfItsOwnIsUndoneAtTheNextStart) {
    const QByteArray own =
        R"({"publisher":"qv","languageCode":"eng","bookNumber":41,"version":"1"})";
    makeFile(cardRoot + u"/content_bundles/qv/eng/41/manifest.json"_s, own);
    makeFile(cardRoot + u"/content_cache/cd34.mp3"_s, "its own");
    makeFile(cardRoot + u"/catalog_cache.enc"_s, "its catalogue");
    // The catalogue's copy is overwritten by the move, as one that the network rebuilds.
    const auto ownFiles = [this] {
        QMap<QString, QByteArray> files;
        for (const auto& [path, content] : test::folderSnapshot(cardRoot).asKeyValueRange()) {
            // Folders end in a slash and have no content. The marker and files that can be rebuilt
            // may change in a move, so they do not tell whether the place kept its own.
            if (!path.endsWith(u'/') && path != u".nomedia"_s &&
                !isRegenerableResourceRootFile(path)) {
                files.insert(path, QCryptographicHash::hash(content, QCryptographicHash::Sha256));
            }
        }
        return files;
    };
    const auto cardBefore = ownFiles();
    ResourceStorageState install;
    // The process dies while the last file is on its way: the files before it are across, and
    // it lies half-written beside its place.
    ResourceMigration migration({.preferences = profile.preferences(),
                                 .storage = install,
                                 .activity = activity,
                                 .clock = clock,
                                 .mergeCacheManifests = [&](QString, QString) -> QCoro::Task<> {
                                     // The merge is called with the files already across. Renaming
                                     // the last to its temporary name gives the picture of a copy
                                     // in progress, and the exception leaves the move without its
                                     // undoing, as the death of the process would.
                                     const QString last = cardRoot + u"/content_cache/ab12.mp3"_s;
                                     QFile::rename(last, last + u".migrating"_s);
                                     throw Cancelled();
                                 }});
    EXPECT_THROW(std::ignore = test::await(migration.run(toCard())), Cancelled);
    ASSERT_TRUE(QFile::exists(cardRoot + u"/content_bundles/qv/eng/40/audio/1.mp3"_s));
    // The recovery goes by the journal: one that still says "copy" means that the switch was not
    // made, so the old root stays and the copy is taken back.
    ASSERT_EQ(readResourceMigrationJournal(profile.preferences())->phase, u"copy"_s);

    ResourceStorageState next;
    EXPECT_TRUE(test::await(
        recoverInterruptedResourceMigration(profile.preferences(), profile.folders(), next)))
        << "the start tells of the move that it took back";
    EXPECT_EQ(readResourceMigrationJournal(profile.preferences()), std::nullopt);
    EXPECT_EQ(activeRoot(), internal);
    EXPECT_FALSE(QFile::exists(cardRoot + u"/content_bundles/qv/eng/40/audio/1.mp3"_s));
    EXPECT_FALSE(QFile::exists(cardRoot + u"/content_bundles/qv/eng/40/manifest.json"_s));
    // Bundle 41 and cd34.mp3 lie in the same content folders as what the move brought, so the
    // undoing cannot delete content_bundles or content_cache as a whole.
    EXPECT_EQ(ownFiles(), cardBefore) << "the place keeps its own files, and only them";
    EXPECT_EQ(readFile(internal + u"/content_bundles/qv/eng/40/audio/1.mp3"_s).size(), 700'000);
    EXPECT_EQ(readFile(internal + u"/content_cache/ab12.mp3"_s), "cached");
}

TEST_F(ResourceMove, SaysWhenThePlaceFillsUpHalfWay) {
    ensureFolder(card);
    // The place takes the first part of the largest file and then no more, as a full card does.
    const auto outcome = moveWithin(600'000, toCard());

    EXPECT_EQ(outcome.status, Status::storageFull);
    // The largest file has 700'000 bytes and the limit is 600'000, so its copy breaks off part of
    // the way. The precheck had passed, since it goes by the free space reported to it.
    EXPECT_EQ(outcome.failedPhase, Phase::copy);
    EXPECT_EQ(resourceBytesConsumedSync(cardRoot), 0);
    EXPECT_FALSE(migratingTempExists(cardRoot));
    EXPECT_EQ(readResourceMigrationJournal(profile.preferences()), std::nullopt);
    EXPECT_EQ(activeRoot(), internal);
    EXPECT_EQ(readFile(internal + u"/content_bundles/qv/eng/40/audio/1.mp3"_s).size(), 700'000);
}

TEST(ResourceMoveFailures, TellAFullDiskFromAGoneOne) {
    const std::pair<const char*, ResourceMigrationStatus> cases[] = {
        {"/card/a: No space left on device", ResourceMigrationStatus::storageFull},
        {"/card/a: The disk did not take all the data", ResourceMigrationStatus::storageFull},
        {"/card/a: source missing", ResourceMigrationStatus::storageRemoved},
        {"/card/a: No such file or directory", ResourceMigrationStatus::storageRemoved},
        {"/card/a: Input/output error", ResourceMigrationStatus::storageRemoved},
        {"/card/a: Permission denied", ResourceMigrationStatus::interrupted},
    };
    // The kind of failure is read from the words of the message, as a plain runtime_error carries
    // nothing else. A full disk and a place that is gone are told apart, and a refused permission,
    // which is neither, counts as interrupted.
    for (const auto& [message, status] : cases) {
        EXPECT_EQ(resourceMigrationStatusForIo(std::runtime_error(message)), status) << message;
    }
    // The system words its failures in the language of the window.
    const test::QtTextsIn arabic(u"ar"_s);
    // The message is made while the Arabic texts are in force, so its words differ from those
    // above and the mapping has to know the system's own wording, not just the English.
    const std::string full = ("/card/a: " + test::diskFullMessage()).toStdString();
    EXPECT_EQ(resourceMigrationStatusForIo(std::runtime_error(full)),
              ResourceMigrationStatus::storageFull)
        << full;
    const std::string gone = ("/card/a: " + qt_error_string(ENOENT)).toStdString();
    EXPECT_EQ(resourceMigrationStatusForIo(std::runtime_error(gone)),
              ResourceMigrationStatus::storageRemoved)
        << gone;
    const std::string denied = ("/card/a: " + qt_error_string(EACCES)).toStdString();
    EXPECT_EQ(resourceMigrationStatusForIo(std::runtime_error(denied)),
              ResourceMigrationStatus::interrupted)
        << denied;
}

} // namespace
} // namespace orvel
