/*
 * Takes a move of the content from the request to its outcome. makeMove() hands over a factory
 * that builds a real migration on the fixture's profile, and location() gives the service that is
 * asked how much room the card has now. The move and its migration share one activity, so the
 * tests read activity.running() during and after a run to see that it is held and then given back.
 * The two candidates are written by hand, and tests copy them and change a field to make a case.
 */
#include "services/content/migration/resource_storage_move.h"

#include "resource_move_fixture.h"
#include "services/content/migration/resource_storage_location.h"

#include "utils/files.h"

#include <QFile>

namespace orvel {
namespace {

class ResourceStorageMoveTest : public ResourceMove {
protected:
    ResourceStorageMoveTest() { ensureFolder(card); }

    [[nodiscard]] std::shared_ptr<ResourceStorageMove> makeMove() {
        // The factory runs when a move needs its migration, not here. The two callbacks come from
        // the move and are passed on, which is how a stop request reaches the migration and its
        // byte counts come back.
        return std::make_shared<ResourceStorageMove>(
            activity, [this](std::function<bool()> cancelled,
                             std::function<void(qint64, qint64)> onProgress) {
                ++migrationsMade;
                return std::make_unique<ResourceMigration>(ResourceMigrationDependencies{
                    .preferences = profile.preferences(),
                    .storage = storage,
                    .activity = activity,
                    .clock = clock,
                    .isCancelled = std::move(cancelled),
                    .onProgress = std::move(onProgress),
                    .changeRoot = [this] { return changeRoot(); },
                    .mergeCacheManifests = [](QString, QString) { return readyTask(); }});
            });
    }

    [[nodiscard]] std::shared_ptr<ResourceStorageLocationService> location() {
        return std::make_shared<ResourceStorageLocationService>(
            profile.preferences(), profile.folders(), storage, clock,
            ResourceStorageOperations{
                .readFreeBytes = [this](QString) -> QCoro::Task<std::optional<qint64>> {
                    // Read at the time of the call, so the value a test sets last is the one that
                    // counts, and an empty value stands for a reading that failed.
                    co_return freeOnCard;
                }});
    }

    // The 700'000 bytes are not measured from the folder. They only have to be above zero for the
    // place to have content worth moving.
    const ResourceStorageCandidate phone{.kind = ResourceStorageKind::internal,
                                         .path = internal,
                                         .selected = true,
                                         .consumedBytes = 700'000,
                                         .writable = true};
    const ResourceStorageCandidate kit{.kind = ResourceStorageKind::removable,
                                       .path = card,
                                       .freeBytes = 1'000'000'000,
                                       .writable = true};
    std::optional<qint64> freeOnCard = 1'000'000'000;
    int migrationsMade = 0;
    // The context for signal connections and for run(). As a member it outlives the awaits in the
    // tests, except where a test brings its own to destroy.
    QObject asker;
};

// A move goes only to another place that can be written, with content to take along.
TEST_F(ResourceStorageMoveTest, MovesOnlyToAnotherWritablePlaceWithContentToTake) {
    ResourceStorageCandidate readOnly = kit;
    readOnly.writable = false;
    ResourceStorageCandidate empty = phone;
    empty.consumedBytes = 0;
    // Unknown usage is treated like no content: an empty optional refuses the move just as 0 does.
    ResourceStorageCandidate unmeasured = phone;
    unmeasured.consumedBytes.reset();
    EXPECT_TRUE(ResourceStorageMove::canMove(phone, kit));
    EXPECT_FALSE(ResourceStorageMove::canMove(phone, phone));
    EXPECT_FALSE(ResourceStorageMove::canMove(phone, readOnly));
    EXPECT_FALSE(ResourceStorageMove::canMove(empty, kit));
    EXPECT_FALSE(ResourceStorageMove::canMove(unmeasured, kit));
}

// The move holds the install's activity from its start to its end, reports its figures, and
// moves the content to the card's folder.
TEST_F(ResourceStorageMoveTest, RunsTheMoveWithinTheActivityAndReportsItsFigures) {
    const auto move = makeMove();
    QList<bool> runningAtProgress;
    // Records the activity at the moment of each report, since after the run it has already ended
    // and could no longer show that it was held.
    QObject::connect(move.get(), &ResourceStorageMove::progressed, &asker,
                     [&] { runningAtProgress.append(activity.running()); });
    const ResourceMigrationOutcome outcome = test::await(move->run(&asker, location(), phone, kit));
    EXPECT_EQ(outcome.status, ResourceMigrationStatus::succeeded);
    EXPECT_FALSE(activity.running());
    // An empty list would also contain no false, so without this check the next one would pass
    // even if no progress had been reported.
    ASSERT_FALSE(runningAtProgress.isEmpty());
    EXPECT_FALSE(runningAtProgress.contains(false));
    // Rules out that the next comparison holds merely because both figures are 0.
    EXPECT_GT(move->totalBytes(), 0);
    EXPECT_EQ(move->copiedBytes(), move->totalBytes());
    EXPECT_EQ(activeRoot(), cardRoot);
    EXPECT_TRUE(QFile::exists(cardRoot + u"/content_bundles/qv/eng/40/audio/1.mp3"_s));
}

// The room that the place reports now counts over what the listing said; without a reading, the
// listing's figure stands.
TEST_F(ResourceStorageMoveTest, ChecksTheRoomThatThePlaceHasNow) {
    // In the first case the listing promises 1'000'000'000 bytes but the card reports 10, and 10
    // decides. In the second there is no reading, so the listed 10 decides. Both are too little
    // for the content.
    const struct {
        const char* name;
        std::optional<qint64> freeNow;
        qint64 listed;
        ResourceMigrationStatus status;
    } cases[] = {
        {"full now", 10, 1'000'000'000, ResourceMigrationStatus::refusedSpace},
        {"unread, listed full", std::nullopt, 10, ResourceMigrationStatus::refusedSpace},
    };
    for (const auto& [name, freeNow, listed, status] : cases) {
        SCOPED_TRACE(name);
        freeOnCard = freeNow;
        ResourceStorageCandidate target = kit;
        target.freeBytes = listed;
        EXPECT_EQ(test::await(makeMove()->run(&asker, location(), phone, target)).status, status);
        EXPECT_FALSE(activity.running());
        // A refusal comes before anything changes, so the root is still the internal folder.
        EXPECT_EQ(activeRoot(), internal);
    }
}

// Stop ends the move as cancelled, also when the activity is asked elsewhere; a failure that
// escapes the move is its outcome, and the activity ends either way.
TEST_F(ResourceStorageMoveTest, StopsWhenAskedAndReportsAFailureThatEscapes) {
    const auto move = makeMove();
    // Asks for the stop from within a progress report, so it arrives when the migration is already
    // at work and not before it has begun.
    QObject::connect(move.get(), &ResourceStorageMove::progressed, &asker,
                     [&] { move->requestStop(); });
    EXPECT_EQ(test::await(move->run(&asker, location(), phone, kit)).status,
              ResourceMigrationStatus::cancelled);
    EXPECT_FALSE(activity.running());
    EXPECT_EQ(activeRoot(), internal);

    // The factory throws before there is a migration, so no phase has been entered and the failure
    // is put down to the precheck.
    const auto failing = std::make_shared<ResourceStorageMove>(
        activity,
        [](std::function<bool()>,
           std::function<void(qint64, qint64)>) -> std::unique_ptr<ResourceMigration> {
            throw std::runtime_error("No room for the journal");
        });
    const ResourceMigrationOutcome outcome =
        test::await(failing->run(&asker, location(), phone, kit));
    // The expected status comes from an error of the same type with another text, so the message
    // must make no difference to it.
    EXPECT_EQ(outcome.status, migrationStatusForEscapedRunner(std::runtime_error("")));
    EXPECT_EQ(outcome.failedPhase, ResourceMigrationPhase::precheck);
    EXPECT_FALSE(activity.running());
}

// Whoever asked may go while the move runs: the move still ends, and with it the activity.
TEST_F(ResourceStorageMoveTest, EndsTheActivityWhenTheAskerGoesMeanwhile) {
    auto gone = std::make_unique<QObject>();
    bool cancelled = false;
    // A named closure, because the coroutine uses its captures after it has been suspended.
    auto waiter = [&]() -> QCoro::Task<> {
        try {
            co_await makeMove()->run(gone.get(), location(), phone, kit);
        } catch (const Cancelled&) {
            cancelled = true;
        }
    };
    // The task runs up to its first suspension right here, so run() has already received the asker
    // when the next line destroys it.
    auto waiting = waiter();
    gone.reset();
    test::await(std::move(waiting));
    EXPECT_TRUE(cancelled);
    // The waiter is told of the cancellation no sooner than the activity has ended, so a new move
    // could begin straight away.
    EXPECT_FALSE(activity.running());
}

} // namespace
} // namespace orvel
