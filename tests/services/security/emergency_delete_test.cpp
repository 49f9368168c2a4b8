/*
 * Runs whole wipes over a temporary profile with real files and a scripted secure store, then
 * looks at what is left on disk, in the preferences and in the store. A test sets the options, the
 * store's behaviour and its files first, and wipe() then builds a service from them and runs it.
 * Files outside the profile are found through the registry of exports, the configured resource
 * root, the journal of a content move or the marker of a wipe cut short. Most of these ways are
 * tried with a file that has to go and a neighbour that has to stay.
 */
#include "services/resource_root/resource_migration_journal.h"
#include "services/resource_root/resource_storage_state.h"
#include "services/security/emergency_delete_marker.h"
#include "services/security/emergency_delete_service.h"
#include "services/security/exported_file_registry.h"
#include "support/busy_pool.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/json_codec.h"
#include "utils/literals.h"
#include <QDir>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <gmock/gmock.h>

namespace orvel {
namespace {

using test::await;
using test::makeFile;
using namespace std::chrono_literals;

class EmergencyDelete : public testing::Test {
protected:
    EmergencyDelete() {
        // The entry named "unknown" stands for one that a wipe has to find by listing the store or
        // by deleting it whole.
        store.entries = {{u"device_identity"_s, u"{}"_s}, {u"unknown"_s, u"1"_s}};
        profile.preferences().setBool(u"setting"_s, true);
        // Recorded although no such file exists: an export that was moved away must not make a
        // wipe incomplete.
        await(registry.recordWritten(profile.outsidePath(u"moved away"_s)));
        await(registry.recordWritten(exported));
    }

    /// The failure's text, which is empty for a complete wipe.
    std::string wipe() {
        // Built anew for each wipe, so the options have to be set before the call.
        EmergencyDeleteService service(store, profile.preferences(), registry, profile.folders(),
                                       options);
        try {
            // The callback writes a setting of its own, so clearing the preferences only before it
            // would leave a key behind and fail expectLocalDataGone().
            await(service.run([this] {
                stateCleared = true;
                profile.preferences().setBool(u"written by a listener"_s, true);
            }));
            return {};
        } catch (const EmergencyDeleteIncomplete& incomplete) {
            // Set only by an incomplete wipe; after a complete one it keeps its former value.
            identityGone = incomplete.identityGone;
            return incomplete.what();
        }
    }

    void expectLocalDataGone() {
        EXPECT_TRUE(stateCleared && profile.preferences().keys().isEmpty());
        EXPECT_FALSE(QFile::exists(take) || QFile::exists(staged));
    }

    test::TempProfile profile;
    test::ScriptedSecureStore store;
    ExportedFileRegistry registry{store};
    EmergencyDeleteOptions options;
    // The first two lie in the profile's own folders and go with them. The export lies outside and
    // is known only through the registry, and the precious file is recorded nowhere, so it has to
    // outlast each wipe that a test runs.
    const QString take = makeFile(profile.supportPath(u"recordings/1/.take.m4a"_s));
    const QString staged = makeFile(profile.folders().orvelTempDirectory() + u"/staged"_s);
    const QString exported = makeFile(profile.outsidePath(u"pack.orvel"_s));
    const QString precious = makeFile(profile.outsidePath(u"photos/precious"_s));
    bool stateCleared = false;
    bool identityGone = false;
};

TEST_F(EmergencyDelete, RemovesEverythingOfOursAndFollowsNoLink) {
    const QString content = makeFile(profile.outsidePath(u"orvel_resources/book"_s));
    // The configured root is the folder that also holds the precious photos. Only the
    // orvel_resources folder below it may be deleted, not the root itself.
    profile.preferences().setString(u"resource_root_path"_s, profile.outsidePath({}));
    const QString othersTemporary =
        makeFile(profile.folders().systemTemporaryDirectory() + u"/theirs"_s);
    // Staged by an earlier version beside the folders of the profiles, and by another profile.
    const QString shared = QFileInfo(profile.folders().orvelTempDirectory()).path();
    // Both lie in the folder above this profile's temporary one. The loose export goes, while the
    // folder that carries another profile's name stays.
    const QString loose = makeFile(shared + u"/export_1/pack.orvel"_s);
    const QString anotherProfiles = makeFile(shared + u"/profile-0123456789abcdef/staged"_s);
    // Three ways to the precious file: a linked folder inside the support folder, a link recorded
    // as an export, and its own folder recorded as an export. Links may be removed but not
    // followed, and a recorded folder is not deleted.
    QFile::link(QFileInfo(precious).path(), profile.supportPath(u"link"_s));
    QFile::link(precious, profile.outsidePath(u"link.orvel"_s));
    await(registry.recordWritten(profile.outsidePath(u"link.orvel"_s)));
    await(registry.recordWritten(QFileInfo(precious).path()));
    // What a kill left of a copy of the export that was being written.
    const QString cutShort = makeFile(exportWorkingPath(exported));
    // The history of Qt's file dialogs names the folder of the export, so it has to go, while
    // other keys in the same settings stay.
    QSettings(QSettings::UserScope, u"QtProject"_s)
        .setValue(u"FileDialog/lastVisited"_s, QUrl::fromLocalFile(QFileInfo(exported).path()));
    QSettings(QSettings::UserScope, u"QtProject"_s).setValue(u"Theirs/kept"_s, true);

    EXPECT_EQ(wipe(), "");
    expectLocalDataGone();
    EXPECT_TRUE(store.entries.isEmpty() && QDir(profile.supportPath()).isEmpty());
    EXPECT_FALSE(QFile::exists(exported) || QFile::exists(cutShort) || QFile::exists(content));
    EXPECT_TRUE(QFile::exists(precious) && QFile::exists(othersTemporary));
    EXPECT_FALSE(QFile::exists(loose));
    EXPECT_TRUE(QFile::exists(anotherProfiles));
    const QSettings dialogs(QSettings::UserScope, u"QtProject"_s);
    EXPECT_EQ(dialogs.allKeys(), QStringList{u"Theirs/kept"_s}) << "only the dialogs' history goes";

    // After a complete wipe the preferences no longer reach the disk, so a late write by the
    // closing application brings nothing back.
    profile.preferences().setBool(u"written while exiting"_s, true);
    EXPECT_TRUE(profile.reopenPreferences().keys().isEmpty());
}

TEST_F(EmergencyDelete, NeverEmptiesAnEmptyRelativeOrLinkedRoot) {
    // The working directory belongs to the whole process, so it is put back even when an assertion
    // leaves the test early.
    const auto goBack = qScopeGuard([before = QDir::currentPath()] { QDir::setCurrent(before); });
    // From inside the photos folder, the relative roots and the relative export below would really
    // reach the precious file.
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(precious).path()));
    const QString link = profile.outsidePath(u"link"_s);
    QFile::link(QFileInfo(precious).path(), link);
    for (const auto& root : QStringList{{}, u"."_s, u"../photos"_s, link, link + u'/'}) {
        options.resourceRootDirectory = [root] { return root; };
        // Recorded again in each round, because the wipe before emptied the store and the
        // registry's list with it.
        await(registry.recordWritten(u"precious"_s));
        EXPECT_EQ(wipe(), "");
        ASSERT_TRUE(QFile::exists(precious)) << root.toStdString();
    }
}

TEST_F(EmergencyDelete, AHangingSecureStoreStopsNothingElse) {
    store.hanging = true;
    options.storeTimeout = 10ms;
    EXPECT_THAT(wipe(), testing::HasSubstr("timed out"));
    // The store never confirmed that the identity went, so it is not reported as gone, and after
    // the timeout the store is not asked to list its entries either.
    EXPECT_FALSE(identityGone || store.calls.contains(u"readAll"_s));
    expectLocalDataGone();

    // The application goes on, so it must be able to save again.
    profile.preferences().setBool(u"later"_s, true);
    // Unlike after a complete wipe, the preferences are written to disk again.
    EXPECT_TRUE(profile.reopenPreferences().containsKey(u"later"_s));
}

TEST_F(EmergencyDelete, ReportsAnEntryThatStays) {
    // The store keeps this entry even when told to delete it. The wipe is incomplete, yet the
    // identity itself did go, and the two are reported apart.
    store.stickyKeys = {u"unknown"_s};
    EXPECT_EQ(wipe(), "EmergencyDeleteIncomplete: secure storage residue after per-key delete");
    EXPECT_TRUE(identityGone);
    expectLocalDataGone();
}

// The store is deleted whole right after, taking the only record of the exported files with it.
TEST_F(EmergencyDelete, ReportsExportedFilesThatItCouldNotLookUp) {
    store.failingCalls = {u"read emergency_delete_exported_files"_s};
    // The failure ends as soon as the store is deleted whole, so every later look at it succeeds.
    // The message can then only come from the first failed read, which the wipe has to remember
    // until its end.
    store.onCall = [this] {
        if (store.calls.last() == u"removeAll"_s) {
            store.failingCalls.clear();
        }
    };
    EXPECT_EQ(wipe(), "EmergencyDeleteIncomplete: Scripted failure of read "
                      "emergency_delete_exported_files");
    EXPECT_TRUE(identityGone && QFile::exists(exported));
    expectLocalDataGone();
}

TEST_F(EmergencyDelete, ReportsARefusingDiskButNotASpentExportBudget) {
    profile.disk().setFailing(true);
    // With no time at all for exports, the exported file stays. That is not reported: the message
    // names the preferences alone.
    options.exportDeleteBudget = 0ms;
    EXPECT_EQ(wipe(), "EmergencyDeleteIncomplete: preferences clear reported failure");
    EXPECT_TRUE(identityGone && QFile::exists(exported));
}

TEST_F(EmergencyDelete, StopsAContentMoveAndDeletesBothOfItsRoots) {
    const QString from = makeFile(profile.outsidePath(u"card/orvel_resources/content_bundles/a"_s));
    const QString to = makeFile(profile.outsidePath(u"disk/orvel_resources/content_bundles/a"_s));
    // The journal is the only thing that names these two roots, as no resource root is configured
    // here.
    ASSERT_TRUE(await(writeResourceMigrationJournal(
        profile.preferences(), {.sourceContentRoot = profile.outsidePath(u"card/orvel_resources"_s),
                                .destContentRoot = profile.outsidePath(u"disk/orvel_resources"_s),
                                .phase = u"copy"_s,
                                .destWasEmpty = true})));
    ResourceStorageState storage;
    options.resourceStorage = &storage;
    EXPECT_EQ(wipe(), "");
    EXPECT_FALSE(QFile::exists(from) || QFile::exists(to));
    EXPECT_TRUE(storage.wipeStarted()) << "the process ends, and nothing may move meanwhile";

    // A wipe that did not finish lets content move again.
    store.entries = {{u"device_identity"_s, u"{}"_s}};
    store.stickyKeys = {u"device_identity"_s};
    EXPECT_NE(wipe(), "");
    EXPECT_FALSE(storage.wipeStarted());
}

// A download holds its write while it fetches, and puts its file in place at the end.
TEST_F(EmergencyDelete, NothingComesBackFromAWriteThatBeganBeforeOrWaitedDuringIt) {
    const QString root = profile.outsidePath(u"disk/orvel_resources"_s);
    options.resourceRootDirectory = [root] { return std::optional(root); };
    ResourceStorageState storage;
    options.resourceStorage = &storage;
    // The name is taken by value because the coroutine outlives the call's argument. The write is
    // held until the coroutine ends, so it covers the delay and the file put in place after it.
    const auto writeLate = [&](QString name) -> QCoro::Task<> {
        const ResourceRootWrite writing = co_await storage.beginRootWrite();
        co_await delay(300ms);
        makeFile(root + u'/' + name);
    };
    // The task runs at once up to its first wait, so this write has begun before the wipe does.
    auto before = writeLate(u"begun before"_s);
    // A move that holds the root closed, and that the wipe cuts short.
    storage.setMigrationRunning(true);
    // With the root closed, the next write has to wait before it may begin.
    storage.closeRootForMigration();
    auto held = writeLate(u"held by the move"_s);
    // Ends the move at 50 ms, while the first write still has most of its 300 ms to go, so the
    // held write is let on during the wipe.
    QTimer::singleShot(50ms, &storage, [&] { storage.setMigrationRunning(false); });

    EXPECT_EQ(wipe(), "");
    // Both writes must have ended before the files are looked for, since one put in place later
    // would go unseen.
    EXPECT_TRUE(test::waitUntil([&] { return before.isReady() && held.isReady(); }));
    EXPECT_FALSE(QFile::exists(root + u"/begun before"_s));
    EXPECT_FALSE(QFile::exists(root + u"/held by the move"_s));
    EXPECT_FALSE(storage.rootWritesRunning());
}

TEST_F(EmergencyDelete, DeletesNoFolderThatAJournalNamesButARoot) {
    const QString mine = makeFile(profile.outsidePath(u"Documents/content_bundles/mine"_s));
    const QString copied =
        makeFile(profile.outsidePath(u"disk/orvel_resources/content_bundles/a"_s));
    // The two roots of this journal differ in their last folder: only the one named
    // orvel_resources is deleted, and a content_bundles folder under Documents is left alone.
    ASSERT_TRUE(await(writeResourceMigrationJournal(
        profile.preferences(), {.sourceContentRoot = profile.outsidePath(u"Documents"_s),
                                .destContentRoot = profile.outsidePath(u"disk/orvel_resources"_s),
                                .phase = u"copy"_s,
                                .destWasEmpty = true})));
    EXPECT_EQ(wipe(), "");
    EXPECT_TRUE(QFile::exists(mine));
    EXPECT_FALSE(QFile::exists(copied));
}

TEST_F(EmergencyDelete, NamesItsFilesInAMarkerBeforeTheStoresGoAndTakesItAwayAtTheEnd) {
    profile.preferences().setString(u"resource_root_path"_s, profile.outsidePath({}));
    std::optional<EmergencyDeleteMarker> left;
    // Reads the marker at the moment the store is about to be deleted whole, and keeps the first
    // reading only.
    store.onCall = [&] {
        if (store.calls.last() == u"removeAll"_s && !left) {
            left = readEmergencyDeleteMarker(profile.folders());
        }
    };
    EXPECT_EQ(wipe(), "");
    ASSERT_TRUE(left);
    // The marker names orvel_resources below the configured root, not the root itself, and lists
    // the exports in the order they were recorded, the missing one included.
    EXPECT_EQ(*left,
              (EmergencyDeleteMarker{
                  .roots = {profile.supportPath(), profile.outsidePath(u"orvel_resources"_s)},
                  .exports = {profile.outsidePath(u"moved away"_s), exported}}));
    EXPECT_FALSE(hasEmergencyDeleteMarker(profile.folders()));

    store.entries = {{u"device_identity"_s, u"{}"_s}};
    store.stickyKeys = {u"device_identity"_s};
    EXPECT_NE(wipe(), "");
    EXPECT_FALSE(hasEmergencyDeleteMarker(profile.folders())) << "the folders went all the same";
}

// Copies of long takes may hold the prompt workers for seconds, and a backup the long work for
// minutes: the wipe, and the marker that a kill during it needs, wait for neither.
TEST_F(EmergencyDelete, LeavesItsMarkerAndEndsWhileCopiesAndLongWorkFillTheirWorkers) {
    const test::BusyPromptWork copies;
    const test::BusyLongWork longWork;
    ASSERT_TRUE(copies.isFilled() && longWork.isFilled());
    bool wasMarked = false;
    // Looks at each call to the store and stays true once the marker was seen, since the marker is
    // gone again by the end.
    store.onCall = [&] { wasMarked = wasMarked || hasEmergencyDeleteMarker(profile.folders()); };
    EXPECT_EQ(wipe(), "");
    EXPECT_TRUE(wasMarked);
    expectLocalDataGone();
    EXPECT_FALSE(hasEmergencyDeleteMarker(profile.folders()));
}

TEST_F(EmergencyDelete, GoesOnWhenItCannotLeaveItsMarker) {
    // A folder where the marker goes takes no file of that name.
    makeFile(emergencyDeleteMarkerPath(profile.folders()) + u"/in the way"_s);
    EXPECT_EQ(wipe(), "");
    expectLocalDataGone();
    EXPECT_FALSE(QFile::exists(exported));
}

TEST_F(EmergencyDelete, TakesInWhatTheMarkerOfAWipeCutShortNamesAndNothingElse) {
    const QString content = makeFile(profile.outsidePath(u"card/orvel_resources/book"_s));
    // This link has the right folder name but leads to the photos, so the name alone must not be
    // enough.
    const QString link = profile.outsidePath(u"linked/orvel_resources"_s);
    ensureFolder(QFileInfo(link).path());
    QFile::link(QFileInfo(precious).path(), link);
    const auto goBack = qScopeGuard([before = QDir::currentPath()] { QDir::setCurrent(before); });
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(precious).path()));
    const QString photos = QFileInfo(precious).path();
    const QString ownProfile = profile.folders().profileDirectory();
    // Inside this profile but outside its support folder: a root that names the whole profile
    // directory is too wide to be deleted.
    const QString inOwnProfile = makeFile(ownProfile + u"/beside the stores"_s);
    const QString othersSupport = profile.outsidePath(u"other/orvel/files"_s);
    const QString othersTake = makeFile(othersSupport + u"/recordings/take.m4a"_s);
    const QString support = profile.folders().orvelApplicationSupportDirectory();
    // Of these roots, only the support folder and the one on the card may be emptied. The others
    // are a folder of another name, relative paths, a path with "..", a link, the whole profile
    // and another profile's support folder. Of the exports, only the last is a plain absolute path
    // to a file.
    writeEmergencyDeleteMarker(
        profile.folders(),
        {.roots = {support, photos, photos + u'/', u"."_s, u"orvel_resources"_s,
                   photos + u"/../photos"_s, link, ownProfile, othersSupport,
                   profile.outsidePath(u"card/orvel_resources"_s)},
         .exports = {u"precious"_s, photos, photos + u"/../photos/precious"_s, exported}});
    // The stores that named them are gone.
    store.entries.clear();
    profile.preferences().clear();

    EXPECT_EQ(wipe(), "");
    EXPECT_FALSE(QFile::exists(content) || QFile::exists(exported));
    EXPECT_TRUE(QFile::exists(precious) && QFile::exists(inOwnProfile) &&
                QFile::exists(othersTake));
    EXPECT_FALSE(hasEmergencyDeleteMarker(profile.folders()));
}

// A damaged setting may name the content's folder by half of a character; what was written by that
// name goes as any content does, and the wipe takes everything else and ends as it should.
TEST_F(EmergencyDelete, TakesTheContentOfAFolderNamedByHalfOfACharacter) {
    // 0xD800 is the first half of a surrogate pair, which UTF-8 cannot encode alone, so the name
    // on disk may differ from the string in the setting.
    const QString card = profile.outsidePath(u"card"_s) + QChar(0xD800);
    const QString content = makeFile(card + u"/orvel_resources/book"_s);
    profile.preferences().setString(u"resource_root_path"_s, card);
    EXPECT_EQ(wipe(), "");
    expectLocalDataGone();
    EXPECT_FALSE(QFile::exists(content));
    EXPECT_FALSE(QFile::exists(exported));
    EXPECT_FALSE(hasEmergencyDeleteMarker(profile.folders()));
}

TEST(ExportedFileRegistry, KeepsTheNewest500OnceEachAndNeverWritesBlind) {
    test::ScriptedSecureStore store;
    ExportedFileRegistry registry(store);
    const QString entry = u"emergency_delete_exported_files"_s;
    // The number and the empty text are no paths and are dropped on reading, which leaves 499
    // entries, from "0" to "498".
    Json stored = {7, ""};
    for (int i = 0; i < 499; ++i) {
        stored.push_back(QString::number(i));
    }
    store.entries[entry] = toJsonText(stored);
    // "/a" makes 500 entries and "/b" 501, so the oldest, "0", falls out and "1" comes first. The
    // content address and the empty path are not kept, and the second "/a" neither adds an entry
    // nor moves the first.
    for (const auto& path : {u"/a"_s, u"content://x"_s, QString(), u"/b"_s, u"/a"_s}) {
        await(registry.recordWritten(path));
    }
    store.failingCalls = {u"read"_s};
    // When the list cannot be read, nothing is written: storing "/c" alone would wipe out the 500
    // paths already there.
    await(registry.recordWritten(u"/c"_s));
    store.failingCalls.clear();

    const QStringList paths = await(registry.load());
    ASSERT_EQ(paths.size(), 500);
    EXPECT_EQ(paths.first(), u"1"_s);
    EXPECT_EQ(paths.last(2), QStringList({u"/a"_s, u"/b"_s}));
}

} // namespace
} // namespace orvel
