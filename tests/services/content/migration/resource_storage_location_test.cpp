/*
 * Runs the service that chooses where the resource root lies against a temporary profile, with the
 * volumes, free space, folder picker and file manager replaced by lambdas. The fixture owns the
 * preferences, folders and storage state, and service() builds a new service over them on each
 * call, so what a choice leaves behind has to show in the preferences. Several tests then use the
 * storage state directly to check in which order writes, switches and moves get the root. The
 * closing tests destroy the service or the state while one of its tasks is still suspended.
 */
#include "services/content/install/content_bundle_service.h"
#include "services/content/migration/resource_storage_location.h"
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_migration_journal.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/content/test_archive.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// The delay suspends the caller inside its reading of free space, which leaves a moment to destroy
// the service. It is a free function without captures, so resuming it needs nothing that the
// service owned.
QCoro::Task<std::optional<qint64>> freeBytesAfterAWhile(QString) {
    co_await delay(50ms);
    co_return 1'000'000'000;
}

class StorageLocation : public testing::Test {
protected:
    // The lambdas capture the fixture and read its fields when called, so a test can change
    // volumes or picked without building anything anew. Only the preferences, the folders and the
    // storage state carry over from one call to the next.
    ResourceStorageLocationService service() {
        return {profile.preferences(),
                profile.folders(),
                storage,
                clock,
                {.listRemovableVolumes = [this] { return volumes; },
                 .readFreeBytes =
                     [](QString) { return readyTask(std::optional<qint64>(1'000'000'000)); },
                 .readConsumedBytes = [](QString root) { return resourceBytesConsumed(root); },
                 .revealInFileManager = [this](QString path, auto) { revealed.append(path); },
                 .pickFolder = [this](QString) { return readyTask(picked); },
                 .onResourceRootChanged = [this] { return ++rootChanges, readyTask(); }}};
    }
    // The temporary service lives until the end of the full expression, so it outlasts the wait.
    // Splitting this into a task and a later await would destroy the service first.
    ResourceStorageSnapshot snapshot() { return test::await(service().loadSnapshot()); }

    // Has to stay the first member: internal and card below are initialised from it, and members
    // are initialised in the order of their declaration.
    test::TempProfile profile;
    ResourceStorageState storage;
    const SystemClock clock{};
    const QString internal = profile.folders().orvelApplicationSupportDirectory();
    const QString card = profile.outsidePath(u"card"_s);
    QList<Json> volumes;
    std::optional<QString> picked;
    QStringList revealed;
    int rootChanges = 0;
};

TEST_F(StorageLocation, ListsTheInternalFolderVolumesAndTheChosenFolder) {
    const auto alone = snapshot();
    ASSERT_EQ(alone.candidates.size(), 1);
    EXPECT_TRUE(alone.candidates[0].selected && alone.candidates[0].writable);
    EXPECT_EQ(alone.candidates[0].label, u"Phone"_s);
    EXPECT_FALSE(alone.hasAlternatives);
    EXPECT_EQ(alone.selectedPath, internal);

    ensureFolder(card);
    // Three bytes of content under the card's root, which come back below as consumedBytes.
    test::makeFile(card + u"/orvel_resources/content_bundles/a"_s, "abc");
    const QString readOnly = profile.outsidePath(u"sealed"_s);
    ensureFolder(readOnly);
    // Four entries give two candidates. The one without a path is dropped and the one that names
    // the internal folder is not listed twice, so with the internal folder itself the list has
    // three. The card's path ends in a slash and its label is blank, to check that the path still
    // matches the stored one and that a default label steps in.
    volumes = {Json{{"path", card.toStdString() + "/"}, {"label", "  "}, {"uuid", "1234"}},
               Json{{"path", readOnly.toStdString()}, {"label", "Sealed"}, {"writable", false}},
               Json{{"label", "no path"}}, Json{{"path", internal.toStdString()}}};
    // The preference holds the chosen folder itself, not the orvel_resources folder below it.
    profile.preferences().setString(resourceRootPathKey.toString(), card);
    const auto listed = snapshot();
    ASSERT_EQ(listed.candidates.size(), 3);
    const ResourceStorageCandidate& onCard = listed.candidates[1];
    EXPECT_EQ(onCard.kind, ResourceStorageKind::removable);
    EXPECT_EQ(onCard.label, u"Memory card"_s);
    EXPECT_TRUE(onCard.selected && onCard.writable && !onCard.absent);
    EXPECT_EQ(onCard.uuid, u"1234"_s);
    EXPECT_EQ(onCard.consumedBytes, 3);
    EXPECT_FALSE(listed.candidates[2].writable);
    EXPECT_EQ(listed.selectedCandidate()->path, card);
    EXPECT_EQ(test::await(service().activeRootFreeBytes()), 1'000'000'000);

    // A chosen folder that is gone is still listed, last and selected, without sizes.
    volumes.clear();
    // The preference still names the card after this; just the folder and the volume entry are
    // gone.
    ASSERT_TRUE(QDir(card).removeRecursively());
    const auto removed = snapshot();
    ASSERT_EQ(removed.candidates.size(), 2);
    // With no volume reporting this path any more, the same folder changes from removable to
    // custom.
    EXPECT_EQ(removed.candidates[1].kind, ResourceStorageKind::custom);
    EXPECT_TRUE(removed.candidates[1].selected && removed.candidates[1].absent);
    EXPECT_FALSE(removed.candidates[1].writable || removed.candidates[1].freeBytes);
    EXPECT_TRUE(removed.configuredRootAbsent);
    // The fixture's lambda would still answer 1'000'000'000 here, so an empty result shows that a
    // missing root is not given the figure of some other disk.
    EXPECT_EQ(test::await(service().activeRootFreeBytes()), std::nullopt);
}

TEST_F(StorageLocation, SwitchesOnlyToAFolderThatCanHoldTheRoot) {
    // Two different refusals: a relative path is an error in the path itself, while the card's
    // path is well formed but its folder has not been made yet. Neither may leave a value in the
    // preferences.
    EXPECT_THROW(test::await(service().selectPath(u"relative/card"_s)), ResourceStoragePathError);
    EXPECT_THROW(test::await(service().selectPath(card)), ResourceStorageUnavailableException);
    EXPECT_FALSE(profile.preferences().containsKey(resourceRootPathKey.toString()));

    int unusable = 0;
    picked = card;
    EXPECT_EQ(test::await(service().pickCustomDesktopPath(u"Change location"_s,
                                                          [&unusable] { ++unusable; })),
              std::nullopt);
    // The card's folder still does not exist, so the pick counts as unusable and the callback runs
    // once.
    EXPECT_EQ(unusable, 1);
    // A folder whose name cannot be stored is unusable too; a cancelled or blank pick says nothing.
    const QString dotted = profile.outsidePath(u"my..card"_s);
    ensureFolder(dotted);
    // Of these three answers only the first adds to the count. It stands at 1 from the missing
    // card, goes to 2 for the dotted name, and stays there for the blank and the cancelled pick.
    for (const std::optional<QString>& answer :
         {std::optional(dotted), std::optional(u" "_s), std::optional<QString>()}) {
        picked = answer;
        EXPECT_EQ(test::await(service().pickCustomDesktopPath(u"Change location"_s,
                                                              [&unusable] { ++unusable; })),
                  std::nullopt);
    }
    EXPECT_EQ(unusable, 2);
    EXPECT_FALSE(profile.preferences().containsKey(resourceRootPathKey.toString()));

    picked = card;
    ensureFolder(card);
    EXPECT_EQ(test::await(service().pickCustomDesktopPath(u"Change location"_s, {})), card);
    EXPECT_EQ(orvelResourceRootDirectory(profile.preferences(), profile.folders()),
              card + u"/orvel_resources"_s);
    // Android's media scanner skips a folder that holds a .nomedia file, so the content's audio
    // and images stay out of the gallery and music apps.
    EXPECT_TRUE(QFile::exists(card + u"/orvel_resources/.nomedia"_s));
    service().revealActiveRoot(snapshot());
    EXPECT_EQ(revealed, QStringList{card + u"/orvel_resources"_s});

    // Going back to the internal folder removes the stored path instead of storing the internal
    // one, and records the choice in a preference of its own.
    test::await(service().selectPath(internal));
    EXPECT_FALSE(profile.preferences().containsKey(resourceRootPathKey.toString()));
    EXPECT_EQ(profile.preferences().getBool(preferInternalResourceRootKey.toString()), true);
    // One change for the pick of the card and one for the return. The refused paths and unusable
    // picks before them must not announce a change.
    EXPECT_EQ(rootChanges, 2);
}

// Nothing is moved, but a download under way would finish in the root that it began in, where the
// content no longer is: the switch waits for it, and a write that begins during the switch waits
// for it and then names the new root.
TEST_F(StorageLocation, SwitchesOnceTheWritesRunningHaveEnded) {
    ensureFolder(card);
    // Stands for a download under way. It is held in an optional so that the test can end the
    // write at a moment of its choosing.
    std::optional<ResourceRootWrite> running = test::await(storage.beginRootWrite());
    std::optional<QString> named;
    // The coroutine reaches its captures through this closure, so the closure has to stay a named
    // local that outlives the task. A lambda called as a temporary would leave the resumed
    // coroutine with dangling references.
    const auto write = [&]() -> QCoro::Task<> {
        const ResourceRootWrite writing = co_await storage.beginRootWrite();
        named = orvelResourceRootDirectory(profile.preferences(), profile.folders());
    };
    std::optional<QCoro::Task<>> begunDuringTheSwitch;
    bool waitedForTheSwitch = false;
    ResourceStorageLocationService location(profile.preferences(), profile.folders(), storage,
                                            clock, {.onResourceRootChanged = [&] {
                                                // A QCoro task starts running at once, so with the
                                                // root open the write would have set named before
                                                // the next line. Finding it empty there proves that
                                                // the write was held back.
                                                begunDuringTheSwitch = write();
                                                waitedForTheSwitch = !named;
                                                return readyTask();
                                            }});
    auto switching = location.selectPath(card);
    EXPECT_FALSE(test::waitUntil([&] { return switching.isReady(); }, 500ms));
    // The preference must not change before the running write has ended, or that write would
    // finish in a root that is no longer the active one.
    EXPECT_FALSE(profile.preferences().containsKey(resourceRootPathKey.toString()));

    running.reset();
    test::await(std::move(switching));
    EXPECT_TRUE(waitedForTheSwitch);
    ASSERT_TRUE(begunDuringTheSwitch);
    // The held write resumes through the event loop some time after the switch is over, so its end
    // is polled for and not expected at once.
    ASSERT_TRUE(test::waitUntil([&] { return begunDuringTheSwitch->isReady(); }));
    EXPECT_EQ(named, card + u"/orvel_resources"_s);
    EXPECT_FALSE(storage.rootWritesRunning());
}

// A switch and a move of the content each name the root: one waits for the other to end, and
// the writes wait for both.
TEST_F(StorageLocation, ASwitchAndAMoveTakeTurnsWithTheRoot) {
    storage.setMigrationRunning(true);
    // The flag for a running move is already set, so this task stays suspended until the flag is
    // cleared.
    auto switching = storage.closeRootForSwitch();
    EXPECT_FALSE(test::waitUntil([&] { return switching.isReady(); }, 300ms))
        << "a switch waits for the move under way";
    storage.setMigrationRunning(false);
    // The root stays closed to others for as long as this handle is held; resetting it is what
    // ends the switch.
    std::optional<std::shared_ptr<void>> switched = test::await(std::move(switching));

    storage.setMigrationRunning(true);
    // The empty argument is the question whether to give up, so this move simply waits for its
    // turn.
    auto moving = storage.closeRootOnceWritesEnd({});
    EXPECT_FALSE(test::waitUntil([&] { return moving.isReady(); }, 300ms))
        << "a move waits for the switch under way";
    switched.reset();
    EXPECT_TRUE(test::await(std::move(moving)));
    // The switch has ended by now, so it is the move alone that holds this write back. The move
    // hands out no handle: clearing the flag opens the root again.
    auto writing = storage.beginRootWrite();
    EXPECT_FALSE(test::waitUntil([&] { return writing.isReady(); }, 300ms));
    storage.setMigrationRunning(false);
    EXPECT_TRUE(test::waitUntil([&] { return writing.isReady(); }));
}

// A move given up while it waits for a switch leaves the root to the switch: a write that began
// then would name the root being left.
TEST_F(StorageLocation, AMoveGivenUpBehindASwitchLeavesTheRootClosed) {
    // Here the switch comes first and keeps its handle, so the move below has to queue behind it.
    std::optional<std::shared_ptr<void>> switched = test::await(storage.closeRootForSwitch());
    bool stopped = false;
    storage.setMigrationRunning(true);
    auto moving = storage.closeRootOnceWritesEnd([&] { return stopped; });
    // Set after the move has started to wait, so the move has to notice it while suspended. Its
    // false result says that it never got the root.
    stopped = true;
    EXPECT_FALSE(test::await(std::move(moving)));
    // Clears the flag of the abandoned move. That alone must not let the write through, as the
    // switch's handle is still held.
    storage.setMigrationRunning(false);
    auto writing = storage.beginRootWrite();
    EXPECT_FALSE(test::waitUntil([&] { return writing.isReady(); }, 300ms))
        << "a write waits for the switch still under way";
    switched.reset();
    EXPECT_TRUE(test::waitUntil([&] { return writing.isReady(); }));
}

// A switch and then a move wait for a batch of downloads. The batch pauses until both have
// closed the root in turn: going on once the move had, it would keep the switch waiting to its end.
TEST_F(StorageLocation, AFlowOfWritesPausesUntilEveryWaitingChangeHasTheRoot) {
    // Each waiting change holds a handle of its own. With two handed out, dropping one leaves one,
    // and the flow goes on only when none is left.
    std::shared_ptr<void> switchWaits = storage.holdWhileAwaitingRootWrites();
    std::shared_ptr<void> moveWaits = storage.holdWhileAwaitingRootWrites();
    moveWaits.reset();
    auto pausing = storage.letWaitingMigrationBegin();
    EXPECT_FALSE(test::waitUntil([&] { return pausing.isReady(); }, 300ms))
        << "the flow pauses for the switch that still waits";
    switchWaits.reset();
    EXPECT_TRUE(test::waitUntil([&] { return pausing.isReady(); }));
}

TEST_F(StorageLocation, ReplacesAStoredFolderThatIsNoText) {
    ensureFolder(card);
    // The card checks that the odd value is overwritten, the internal folder that it is removed.
    // The value is stored anew in each round, since the round before has replaced it.
    for (const QString& chosen : {card, internal}) {
        // Such a value reads as no folder chosen, and must not keep another from being chosen.
        profile.preferences().setBool(resourceRootPathKey.toString(), true);
        test::await(service().selectPath(chosen));
        // The two roots have different shapes: the card gets an orvel_resources folder, while the
        // internal folder is itself the root.
        EXPECT_EQ(orvelResourceRootDirectory(profile.preferences(), profile.folders()),
                  chosen == card ? card + u"/orvel_resources"_s : internal);
    }
}

TEST_F(StorageLocation, ChoosesAFolderInstallsThereAndMovesItAllBack) {
    ensureFolder(card);
    picked = card;
    ASSERT_TRUE(test::await(service().pickCustomDesktopPath(u"Change location"_s, {})));

    // Shares the storage state with the migration below, so that both coordinate their use of the
    // root through the same object.
    ContentBundleService bundles({.preferences = profile.preferences(),
                                  .folders = profile.folders(),
                                  .storage = storage,
                                  .termsAccepted = [] { return true; }});
    // The manifest's publisher, language and number become the folders of the installed bundle:
    // qv, eng and 40 give content_bundles/qv/eng/40.
    const QString zip = test::writeArchive(
        profile.outsidePath(u"guide.zip"_s),
        {{u"manifest.json"_s,
          R"({"publisher":"qv","languageCode":"eng","bookNumber":40,"version":"1"})"},
         {u"book.json"_s, "{}"}});
    const auto installed = test::await(bundles.importContentBundle(zip));
    ASSERT_TRUE(installed);
    const QString cardRoot = card + u"/orvel_resources"_s;
    EXPECT_EQ(installed->path, cardRoot + u"/content_bundles/qv/eng/40"_s);

    const auto places = snapshot();
    // The internal folder is listed first, which makes it the destination for the way back.
    const ResourceStorageCandidate target = places.candidates.first();
    ResourceMigrationActivity activity;
    ResourceMigration migration({.preferences = profile.preferences(),
                                 .storage = storage,
                                 .activity = activity,
                                 .clock = clock,
                                 .changeRoot = [] { return readyTask(); }});
    // The source is read from the preferences, which still name the card. The destination root is
    // worked out from path and kind, as the internal folder takes no subfolder.
    const auto outcome = test::await(migration.run(
        {.sourceContentRoot = orvelResourceRootDirectory(profile.preferences(), profile.folders()),
         .destContentRoot = resourceContentRootForCandidate(target.path, target.kind),
         .destParentPath = target.path,
         .destKind = target.kind,
         .destFreeBytes = target.freeBytes}));
    EXPECT_EQ(outcome.status, ResourceMigrationStatus::succeeded);
    EXPECT_EQ(orvelResourceRootDirectory(profile.preferences(), profile.folders()), internal);
    // This service was built while the card was the root, yet it finds the bundle in the internal
    // folder, so it must look the root up again for each question.
    EXPECT_EQ(bundles.getContentPath(u"qv"_s, u"eng"_s, 40),
              internal + u"/content_bundles/qv/eng/40"_s);
    EXPECT_EQ(readFile(internal + u"/content_bundles/qv/eng/40/book.json"_s), "{}");
    EXPECT_FALSE(resourceContentStillPresent(cardRoot));
    // A finished move leaves no journal behind that a later start could take for a move still
    // under way.
    EXPECT_EQ(readResourceMigrationJournal(profile.preferences()), std::nullopt);
}

TEST(StorageLocationRules, ReadsADriveLetterOnlyWhereThereIsOne) {
    // A letter followed by a colon counts, and it comes back in upper case: "e:/books" gives E. In
    // "1:/x" the colon is there but a digit comes before it, so there is no drive.
    const std::pair<QString, std::optional<QChar>> cases[] = {{u"e:/books"_s, u'E'},
                                                              {u"C:"_s, u'C'},
                                                              {u"/media/card"_s, std::nullopt},
                                                              {u"//server/share"_s, std::nullopt},
                                                              {u"1:/x"_s, std::nullopt}};
    for (const auto& [path, letter] : cases) {
        EXPECT_EQ(windowsDriveLetterFromPath(path), letter) << qPrintable(path);
    }
}

TEST_F(StorageLocation, AListingThatOutlivesItsServiceEndsQuietly) {
    // Kept on the heap so that the callback below can destroy it while the listing waits for the
    // slow reading of free space.
    auto location = std::make_unique<ResourceStorageLocationService>(
        profile.preferences(), profile.folders(), storage, clock,
        ResourceStorageOperations{.readFreeBytes = freeBytesAfterAWhile});
    EXPECT_TRUE(test::endsCancelled(location->loadSnapshot(), [&] { location.reset(); }))
        << "it never came back to the service";
}

TEST_F(StorageLocation, AChoiceThatOutlivesTheApplicationsStateEndsQuietly) {
    ensureFolder(card);
    // The service stays, as the flow that chose keeps it, while the application's state goes.
    auto applicationState = std::make_unique<ResourceStorageState>();
    ResourceStorageLocationService location(profile.preferences(), profile.folders(),
                                            *applicationState, clock, {});
    EXPECT_TRUE(test::endsCancelled(location.selectPath(card), [&] { applicationState.reset(); }));
}

} // namespace
} // namespace orvel
