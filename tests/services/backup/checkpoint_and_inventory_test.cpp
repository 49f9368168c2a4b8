/*
 * Tests the two services that put backup work on the upload queue: one for checkpoints, which
 * exports a bundle and stores it as payload, and one for progress inventories, which stores a JSON
 * summary. Both write a payload file and a queue entry under the same id, and the tests check that
 * these two stay in agreement when a request is repeated, overlaps another or finds its payload
 * damaged. The inventory's counting rules are checked by themselves through its builder. The last
 * test takes the queue and the payload store away while queueing is still running.
 */
#include "services/backup/checkpoint_queue.h"
#include "services/backup/payload_store.h"
#include "services/backup/progress_inventory_queue.h"
#include "services/backup/records/backup_errors.h"
#include "services/backup/upload_queue_service.h"
#include "services/bundles/cloud_backup_bundle_exporter.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/json.h"

#include <QFile>

#include <memory>

#include <gtest/gtest.h>

#include <limits>

namespace orvel {
namespace {

using namespace std::chrono_literals;

/// Writes a small file in the place of a sealed bundle, so that the queueing alone is tested.
QCoro::Task<QString> writeBundle(QString folder, QStringList* exported, SyncCheckpoint checkpoint) {
    // Folder and checkpoint are taken by value, so the coroutine owns them across suspensions. The
    // list is a bare pointer and has to outlive the task.
    const QString id = checkpoint.checkpointId.value();
    exported->append(id);
    co_return test::makeFile(folder + "/" + id + ".orvel", "sealed " + id.toUtf8());
}

// The members depend on those above them: the queue and payload store use the profile, and the
// checkpoint service refers to queue, payloads and builder. Keep that order, which also has them
// destroyed in reverse.
class CheckpointQueueTest : public ::testing::Test {
protected:
    ManagedCloudBackupCheckpointRequest request() {
        return {.orgId = "o1",
                .backupProjectId = "b1",
                .snapshot = {.project = test::makeProject("project-1")},
                .recipientMembers = {TrustMember{.fingerprint = "fp"}}};
    }

    // Returns the name of the argument for a bad argument and the message for a payload failure,
    // so one helper serves both kinds of test. An empty result means that the queueing succeeded.
    QString failureOf(ManagedCloudBackupCheckpointRequest made) {
        try {
            (void)test::await(_checkpoints.queueSyncCheckpoint(std::move(made)));
        } catch (const CloudBackupArgumentError& error) {
            return error.name();
        } catch (const ManagedCloudBackupPayloadException& error) {
            return error.message();
        }
        return {};
    }

    test::TempProfile _profile;
    test::ManualClock _clock;
    QStringList _exported;
    ManagedCloudBackupUploadQueueService _queue{_profile.preferences(), _clock};
    ManagedCloudBackupPayloadFileStore _payloads{_profile.supportPath()};
    ManagedCloudBackupCheckpointPayloadBuilder _builder{
        [this](SyncCheckpoint checkpoint) {
            return writeBundle(_profile.supportPath("staging"), &_exported, std::move(checkpoint));
        },
        _clock};
    ManagedCloudBackupCheckpointQueueService _checkpoints{_queue, _payloads, _builder};
};

TEST_F(CheckpointQueueTest, QueuesTheBundleAsItsPayload) {
    ManagedCloudBackupCheckpointRequest made = request();
    made.expectedBaseCheckpointId = " cp-0 ";
    const auto entry = test::await(_checkpoints.queueSyncCheckpoint(made)).entry;
    // Without an id in the request, the id is made from the clock in microseconds.
    const QString id =
        QStringLiteral("checkpoint-%1").arg(_clock.nowUtc().microsecondsSinceEpoch());
    EXPECT_EQ(entry.id, id);
    EXPECT_EQ(entry.createdAt, _clock.nowUtc());
    EXPECT_EQ(entry.objectPath, "o1/b1/checkpoints/" + id + ".orvel");
    // The blanks around " cp-0 " are trimmed before the value goes into the metadata.
    EXPECT_EQ(entry.metadata.value("expectedBaseCheckpointId"), "cp-0");
    EXPECT_EQ(entry.metadata.value("localProjectId"), "project-1");
    EXPECT_FALSE(entry.hlc);
    const QByteArray bytes = "sealed " + id.toUtf8();
    EXPECT_EQ(entry.objectSha256, sha256Hex(bytes));
    EXPECT_EQ(readFile(_payloads.payloadPath(id)), bytes);
    // The bundle ends up in the payload store and its staging file is gone, so exports do not pile
    // up there.
    EXPECT_FALSE(QFile::exists(_profile.supportPath("staging/" + id + ".orvel")));

    made.checkpointId = id;
    // A repeat under a queued id returns the entry as it stands. The changed base checkpoint is
    // not taken over, and the exporter is not run again.
    made.expectedBaseCheckpointId = "  ";
    EXPECT_EQ(test::await(_checkpoints.queueSyncCheckpoint(made)).entry, entry);
    EXPECT_EQ(_exported.size(), 1);
    // With the entry queued but its file gone, the repeat fails instead of returning an entry that
    // could not be uploaded.
    _payloads.deletePayload(id);
    EXPECT_EQ(failureOf(made), "Managed backup checkpoint payload was not found");
}

// Two backups of a project in one tick of the clock: the newer is queued, not taken for the first.
TEST_F(CheckpointQueueTest, TwoBuiltAtOneMomentGetIdsOfTheirOwn) {
    ManagedCloudBackupCheckpointRequest made = request();
    const auto first = test::await(_checkpoints.queueSyncCheckpoint(made)).entry;
    // The snapshot differs while the clock stands still, so an id from the time alone would be the
    // same for both and the repeat rule would hand back the first entry.
    made.snapshot.project.name = "Mark, revised";
    const auto second = test::await(_checkpoints.queueSyncCheckpoint(made)).entry;
    EXPECT_NE(second.id, first.id);
    EXPECT_EQ(_exported, QStringList({first.id, second.id}));
    // Payload and entry are both looked up under the second id, to show that the newer backup did
    // not land on the older one's file.
    EXPECT_EQ(readFile(_payloads.payloadPath(second.id)), "sealed " + second.id.toUtf8());
    const auto queued = _queue.entry(second.id);
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->objectSha256, second.objectSha256);
    // Once the clock has moved on, the ids are its own again.
    _clock.advance(1s);
    EXPECT_EQ(test::await(_checkpoints.queueSyncCheckpoint(made)).entry.id,
              QStringLiteral("checkpoint-%1").arg(_clock.nowUtc().microsecondsSinceEpoch()));
}

// The id becomes part of a file name and an object path, hence the refusal of a slash. The empty
// export list shows that arguments are checked before any bundle is written.
TEST_F(CheckpointQueueTest, RefusesBadArgumentsBeforeExporting) {
    ManagedCloudBackupCheckpointRequest made = request();
    made.recipientMembers.clear();
    EXPECT_EQ(failureOf(made), "recipientMembers");
    made = request();
    made.checkpointId = "a/b";
    EXPECT_EQ(failureOf(made), "checkpointId");
    made = request();
    made.orgId = " ";
    EXPECT_EQ(failureOf(made), "orgId");
    EXPECT_TRUE(_exported.isEmpty());

    made = request();
    // Dots and a dash are allowed in an id, even with no letter or digit among them.
    made.checkpointId = ".-.";
    EXPECT_EQ(test::await(_checkpoints.queueSyncCheckpoint(made)).entry.id, ".-.");
}

// Of six takes, the deleted one and the source recording do not count, which leaves a, b, c and d.
// The take d has a blank passage: it counts in the project's totals but makes no passage, so there
// are two passages for four recordings.
TEST(ProgressInventory, CountsLiveTakesPerPassage) {
    const Timestamp t = test::recordTime();
    Project project = test::makeProject("project-1");
    project.updatedAt = t;
    project.publishedRecordings.insert("p2", "a");
    const auto take = [&](const QString& id, const QString& passage, RecordingStatus status,
                          const QString& reference) {
        TranslationRecording made = test::makeTake(id, passage);
        made.status = status;
        made.indexReference = reference;
        made.createdAt = t;
        made.durationMs = 1000;
        return made;
    };
    TranslationRecording deleted = take("gone", "p2", RecordingStatus::affirmed, "1");
    deleted.deletedAt = t;
    TranslationRecording source = take("source", "p2", RecordingStatus::affirmed, "1");
    source.purpose = RecordingPurpose::source;
    TranslationRecording later = take("b", "p2", RecordingStatus::refined, "43003016");
    later.txUpdatedAt = t + 5min;
    // p2 stands first in this list, yet p1 is expected first in the result, so the order of
    // passages does not follow the order of takes.
    const QList<TranslationRecording> takes = {take("a", "p2", RecordingStatus::affirmed, " "),
                                               later,
                                               take("c", "p1", RecordingStatus::draft, ""),
                                               take("d", " ", RecordingStatus::draft, "9"),
                                               deleted,
                                               source};
    RefineComment onLater = test::makeComment("c1", "b");
    onLater.createdAt = t + 10min;
    const QList<RefineComment> comments = {onLater, test::makeComment("c2", "d"),
                                           test::makeComment("c3", "gone")};

    const ProgressInventory inventory = ManagedCloudBackupProgressInventoryBuilder::build(
        "b1", comments, t + 1h, "o1", project, takes);
    EXPECT_EQ(inventory.recordingCount, 4);
    // The comment on the deleted take is left out. The one on d counts here, though no passage
    // shows it.
    EXPECT_EQ(inventory.commentCount, 2);
    // The comment at ten minutes is later than the change of take b at five, so comments count as
    // activity too.
    EXPECT_EQ(inventory.lastActivityAt, t + 10min);
    ASSERT_EQ(inventory.passages.size(), 2);
    const auto& first = inventory.passages[0];
    EXPECT_EQ(first.pericopeId, "p1");
    EXPECT_EQ(first.workflowStatus, "draft");
    const auto& second = inventory.passages[1];
    // Take a has a blank reference, so the passage uses the one from b.
    EXPECT_EQ(second.indexReference, "43003016");
    // The passage holds an affirmed and a refined take and reports affirmed, although the refined
    // one was changed later.
    EXPECT_EQ(second.workflowStatus, "affirmed");
    EXPECT_EQ(second.recordingCount, 2);
    // Two takes of 1000 ms each; the deleted and the source take of the same passage would have
    // made it 4000.
    EXPECT_EQ(second.durationMs, 2000);
    EXPECT_EQ(second.commentCount, 1);
    EXPECT_EQ(second.publishedRecordingId, "a");
    EXPECT_EQ(second.lastUpdatedAt, t + 10min);
    EXPECT_EQ(ProgressInventory::fromJson(inventory.toJson()), inventory);

    // Durations that a peer's bundle brought sum to the largest one held instead of wrapping.
    TranslationRecording huge = take("h1", "p3", RecordingStatus::draft, "2");
    // Half the largest value plus one is 2 to the power 62. Two of them make 2 to the power 63,
    // one more than a qint64 can hold, so a plain sum would overflow.
    huge.durationMs = std::numeric_limits<qint64>::max() / 2 + 1;
    TranslationRecording other = huge;
    other.id = "h2";
    EXPECT_EQ(
        ManagedCloudBackupProgressInventoryBuilder::build("b1", {}, t, "o1", project, {huge, other})
            .passages.value(0)
            .durationMs,
        std::numeric_limits<qint64>::max());

    // The project still names a published recording for p2, but without a live take that makes no
    // passage. The last activity is then t, which is both the project's update time and the time
    // passed in.
    const ProgressInventory empty =
        ManagedCloudBackupProgressInventoryBuilder::build("b1", {}, t, "o1", project, {});
    EXPECT_TRUE(empty.passages.isEmpty());
    EXPECT_EQ(empty.lastActivityAt, t);
}

/// The queue of one install, and an inventory of a project with one take.
class ProgressInventoryQueue : public ::testing::Test {
protected:
    test::TempProfile profile;
    test::ManualClock clock;
    ManagedCloudBackupUploadQueueService queue{profile.preferences(), clock};
    ManagedCloudBackupPayloadFileStore payloads{profile.supportPath()};
    ManagedCloudBackupProgressInventoryQueueService inventories{queue, payloads, clock};
    // Reads the clock while it is being built, so it must stay below it. The fixed inventory id
    // makes every repeat meet the same queue entry.
    const ManagedCloudBackupProgressInventoryRequest request{
        .orgId = "o1",
        .backupProjectId = "b1",
        .project = test::makeProject("project-1"),
        .hlc = {.wallTime = clock.nowUtc(), .nodeId = "fp"},
        .recordings = {test::makeTake()},
        .comments = {},
        .inventoryId = "progress-1"};
};

TEST_F(ProgressInventoryQueue, QueuesOnceAndChecksWhatIsQueued) {
    test::await(inventories.queueProgressInventory(request));
    const auto entry = *queue.entry("progress-1");
    EXPECT_EQ(entry.objectPath, "o1/b1/progress_inventory/progress-1.json");
    EXPECT_EQ(entry.kind, CloudBackupUploadKind::progressInventory);
    // Read by the support organisation's tools: every key, in its order, and no blanks.
    EXPECT_EQ(
        readFile(payloads.payloadPath("progress-1")),
        R"({"version":1,"projectId":"b1","orgId":"o1","computedAt":"2025-03-01T08:15:00.000Z",)"
        R"("lastActivityAt":"2025-03-01T08:00:00.000Z","recordingCount":1,"commentCount":0,)"
        R"("passages":[{"pericopeId":"passage-1","indexReference":"43003016-43003018",)"
        R"("displayLabel":"","hasRecording":true,"recordingCount":1,"publishedRecordingId":"",)"
        R"("durationMs":10000,"workflowStatus":"draft","commentCount":0,)"
        R"("lastUpdatedAt":"2025-03-01T08:00:00.000Z"}]})");

    // A later time alone does not make a new entry: the request keeps its id and stamp, so the
    // queue still holds one.
    clock.advance(1s);
    test::await(inventories.queueProgressInventory(request));
    EXPECT_EQ(queue.entries().size(), 1);

    const auto failure = [&] {
        try {
            test::await(inventories.queueProgressInventory(request));
        } catch (const ManagedCloudBackupPayloadException& error) {
            return error.message();
        }
        return QString();
    };
    // A repeat also checks the payload that is already there. Damaged and missing files give
    // different messages, and neither is quietly replaced.
    writeFileDurably(payloads.payloadPath("progress-1"), QByteArray("not json"));
    EXPECT_EQ(failure(), "Managed backup progress inventory payload is invalid or corrupted");
    payloads.deletePayload("progress-1");
    EXPECT_EQ(failure(), "Managed backup progress inventory payload was not found");

    ManagedCloudBackupProgressInventoryRequest blank = request;
    blank.project.id = " ";
    // A project id made of blanks is refused even though the same inventory id is already queued.
    EXPECT_THROW(test::await(inventories.queueProgressInventory(blank)), std::invalid_argument);
}

// Queued twice at once, as when two backups of a project overlap: the later finds the earlier's
// entry in the queue, which it is no newer than, and leaves its payload.
TEST_F(ProgressInventoryQueue, TwoOverlappingQueueingsOfOneInventoryKeepItsPayload) {
    // Both are started before either is awaited, so that they can overlap.
    QCoro::Task<> first = inventories.queueProgressInventory(request);
    QCoro::Task<> second = inventories.queueProgressInventory(request);
    test::await(std::move(first));
    test::await(std::move(second));
    ASSERT_EQ(queue.entries().size(), 1);
    // The payload must still be there and parse: the later call, in giving way, may not delete or
    // spoil the file that the entry refers to.
    EXPECT_EQ(parseJson(readFile(payloads.payloadPath("progress-1")))["recordingCount"], 1);
}

TEST(BackupQueuesAfterTheApplication, QueueingThatOutlivesTheQueueEndsQuietly) {
    // The queueing services stay, as they do for the backup that runs them, while the
    // application's queue and payload store go.
    test::TempProfile profile;
    test::ManualClock clock;
    QStringList exported;
    ManagedCloudBackupCheckpointPayloadBuilder builder{
        [&](SyncCheckpoint checkpoint) {
            return writeBundle(profile.supportPath("staging"), &exported, std::move(checkpoint));
        },
        clock};
    // Each service gets its own round, with a queue and a payload store of its own that can be
    // destroyed without touching the other round.
    for (const bool checkpoint : {true, false}) {
        auto queue =
            std::make_unique<ManagedCloudBackupUploadQueueService>(profile.preferences(), clock);
        auto payloads = std::make_unique<ManagedCloudBackupPayloadFileStore>(profile.supportPath());
        ManagedCloudBackupCheckpointQueueService checkpoints(*queue, *payloads, builder);
        ManagedCloudBackupProgressInventoryQueueService inventories(*queue, *payloads, clock);
        // A coroutine lambda keeps its captures in the lambda object, not in the running task, so
        // it has a name here and lives until the round is over. Calling a temporary one would
        // leave the task with dangling captures.
        auto queueing = [&]() -> QCoro::Task<> {
            if (checkpoint) {
                std::ignore = co_await checkpoints.queueSyncCheckpoint(
                    {.orgId = "o1",
                     .backupProjectId = "b1",
                     .snapshot = {.project = test::makeProject("project-1")},
                     .recipientMembers = {TrustMember{.fingerprint = "fp"}}});
            } else {
                co_await inventories.queueProgressInventory(
                    {.orgId = "o1",
                     .backupProjectId = "b1",
                     .project = test::makeProject("project-1"),
                     .hlc = {.wallTime = clock.nowUtc(), .nodeId = "fp"},
                     .recordings = {},
                     .comments = {},
                     .inventoryId = "progress-1"});
            }
        };
        // Both stores are destroyed while the services still hold references to them. After each
        // suspension the queueing must notice this and end as cancelled, since any further use of
        // the queue or the payloads would touch freed memory.
        EXPECT_TRUE(test::endsCancelled(queueing(), [&] {
            payloads.reset();
            queue.reset();
        })) << checkpoint;
    }
}

} // namespace
} // namespace orvel
