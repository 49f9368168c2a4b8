/*
 * Backs up one project by hand through the real queue, payload, state and worker services over a
 * temporary profile, and checks what each run leaves on the queue and on the project's state. A
 * request passes from the manual service to the project backup, which has a checkpoint built, its
 * payload stored and its entry queued, then a progress inventory queued beside it, and runs the
 * worker only if asked. Sealing is replaced by a small file, and the session refuses its token, so
 * no backend takes part. The services share one queue and one clock that moves only when a test
 * moves it, which makes stamps and their order exact.
 */
#include "platform/network/http_client.h"
#include "services/backup/backend/api_client.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/manual_backup.h"
#include "services/backup/progress_inventory_queue.h"
#include "services/backup/records/backup_errors.h"
#include "services/backup/records/hlc_timestamp.h"
#include "services/backup/upload_queue_service.h"
#include "services/bundles/cloud_backup_bundle_exporter.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/waiting.h"

#include <QDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// The folder and checkpoint come by value because the coroutine may still be suspended on `hold`
// after its caller has returned; references would dangle by then.
QCoro::Task<QString> writeSealedStandIn(QString folder, SyncCheckpoint checkpoint,
                                        std::optional<Promise<>> hold = std::nullopt) {
    // With a hold, the export stops before it makes its file, so the checkpoint is not queued
    // until the test resolves the promise.
    if (hold) {
        co_await hold->task();
    }
    co_return test::makeFile(folder + "/" + checkpoint.checkpointId.value() + ".orvel", "sealed");
}

// The co_return is not reached, but it makes this a coroutine: the exception is kept in the task
// and thrown where the token is awaited, as with a real session, and not at the call.
QCoro::Task<QString> refuseToken() {
    throw CloudBackupStateError("no session in this test");
    co_return QString();
}

void forget(const QString&) {}

class ManualBackupTest : public ::testing::Test {
protected:
    // The creator's fingerprint has to equal the identity's in request(), or the backup is refused
    // as notProjectCreator. The saved state must be enabled and carry both identifiers, since a
    // backup is refused without them.
    ManualBackupTest() {
        _states.initialize();
        _project.creatorFingerprint = "fp";
        _states.saveState("project-1", {.projectId = "b1", .orgId = "o1", .enabled = true});
    }

    // Gives a request that passes the eligibility checks and only queues. Its stamp is the clock's
    // present time, so two calls without an advance between them carry equal stamps.
    ManagedCloudBackupManualBackupRequest request() {
        return {
            .localProjectId = "project-1",
            .content = {
                .project = _project,
                .identity = {.fingerprint = "fp"},
                .recipientMembers = {TrustMember{.fingerprint = "fp"}},
                .accessors = {
                    .recordingsForProject = [](const QString&) { return QList{test::makeTake()}; },
                    .commentsForProject = [](const QString&) { return QList<RefineComment>(); }},
                .coversThroughHlc = HlcTimestamp{.wallTime = _clock.nowUtc(), .nodeId = "fp"},
                .runUpload = false}};
    }

    /// Two backups of the project, of which the one that began first is queued last, with
    /// `sendEarlier` its upload; gives the later one's result.
    ManagedCloudBackupManualBackupResult overlappingBackups(bool sendEarlier) {
        const auto requestNow = [this] {
            ManagedCloudBackupManualBackupRequest made = request();
            made.content.coversThroughHlc =
                HlcTimestamp{.wallTime = _clock.nowUtc(), .nodeId = "fp"};
            return made;
        };
        // Copies of a promise share one state: the export waits on the copy in `_exportHold`, and
        // resolving `exported` releases it.
        const Promise<> exported;
        _exportHold = exported;
        ManagedCloudBackupManualBackupRequest first = requestNow();
        first.content.runUpload = sendEarlier;
        // The task is kept and not awaited here. It runs up to the held export, so the earlier
        // request already has its stamp while its checkpoint is still unqueued.
        auto earlier = _manual.backUpNow(std::move(first));
        // The builder empties `_exportHold` as it takes it, which tells that the first backup is
        // inside its export. If the second started sooner it could take the hold itself, and
        // awaiting it would not end, as the promise is resolved only afterwards.
        EXPECT_TRUE(test::waitUntil([this] { return !_exportHold; }));
        // Puts the later stamp one second after the earlier one; with equal stamps neither backup
        // would be the newer.
        _clock.advance(1s);
        auto later = test::await(_manual.backUpNow(requestNow()));
        // Released only once the later backup is complete, so the older checkpoint reaches a queue
        // that already holds the newer one.
        exported.resolve();
        (void)test::await(std::move(earlier));
        return later;
    }

    // Returns a copy of the exception so that a test can look at both message and reason. A backup
    // that succeeds ends in a runtime_error, which is of another type and so fails the test.
    ManagedCloudBackupManualBackupException failureOf(ManagedCloudBackupManualBackupRequest made) {
        try {
            (void)test::await(_manual.backUpNow(std::move(made)));
        } catch (const ManagedCloudBackupManualBackupException& error) {
            return error;
        }
        throw std::runtime_error("The backup did not fail");
    }

    // Members are built in this order and destroyed in reverse. Each service refers to ones above
    // it, so the profile and the clock have to stay first and `_manual` last.
    test::TempProfile _profile;
    test::ManualClock _clock;
    Project _project = test::makeProject("project-1");
    /// Holds the next export until it is resolved.
    std::optional<Promise<>> _exportHold;
    ManagedCloudBackupStateService _states{_profile.preferences(), _clock};
    ManagedCloudBackupUploadQueueService _queue{_profile.preferences(), _clock};
    ManagedCloudBackupPayloadFileStore _payloads{_profile.supportPath()};
    ManagedCloudBackupCheckpointPayloadBuilder _builder{
        [this](SyncCheckpoint checkpoint) {
            // Taking the hold out with std::exchange lets it stop one export only; the next finds
            // nullopt and runs straight through.
            return writeSealedStandIn(_profile.supportPath("staging"), std::move(checkpoint),
                                      std::exchange(_exportHold, std::nullopt));
        },
        _clock};
    ManagedCloudBackupCheckpointQueueService _checkpoints{_queue, _payloads, _builder};
    ManagedCloudBackupProgressInventoryQueueService _inventories{_queue, _payloads, _clock};
    HttpClient _http;
    // The address is on this machine and the token is refused, so a backup that runs its upload
    // ends in a failure without a real backend.
    ManagedCloudBackupApiClient _api{
        {.functionsBaseUrl = QUrl("https://127.0.0.1:1/functions/v1"),
         .backendUrl = QUrl("https://127.0.0.1:1"),
         .http = _http,
         .clock = _clock},
        ManagedCloudBackupApiClient::Session{.accessToken = refuseToken, .refuse = forget}};
    HttpManagedCloudBackupSignedUploader _uploader{_api};
    ManagedCloudBackupUploadWorker _worker{
        {.queue = _queue, .api = _api, .payloads = _payloads, .uploader = _uploader}};
    ManagedCloudBackupProjectBackupService _backups{_checkpoints, _inventories, _worker};
    ManagedCloudBackupManualBackupService _manual{_backups, _states, _queue};
};

// The two pending uploads are the checkpoint and its progress inventory, whose id is the
// checkpoint's behind "progress-". The stamp can be compared with that of a fresh request because
// the clock has not moved.
TEST_F(ManualBackupTest, KeepsAQueuedCheckpointOnTheState) {
    const auto result = test::await(_manual.backUpNow(request()));
    EXPECT_FALSE(result.uploaded);
    EXPECT_FALSE(result.failed);
    EXPECT_TRUE(result.state.lastCheckpointId.startsWith("checkpoint-"));
    EXPECT_EQ(result.state.pendingUploadCount, 2);
    EXPECT_EQ(result.state.lastEntityHlc, request().content.coversThroughHlc);
    EXPECT_TRUE(_queue.entry("progress-" + result.state.lastCheckpointId));
}

// A change is held before each backup, and in the second run another while the takes are being
// read. The first run ends with 0 held changes; the second takes in the one from before and leaves
// the one from during, so it ends with 1.
TEST_F(ManualBackupTest, TakesInOnlyTheChangesThatWaitedUntilItCollectedTheProject) {
    const auto shownAfterSending = [this](bool changedWhileCollecting) {
        _states.holdPending("project-1");
        ManagedCloudBackupManualBackupRequest made = request();
        // The accessor is copied out before it is replaced, and the new one captures it by value,
        // since `made` is moved into the backup.
        const auto takes = made.content.accessors.recordingsForProject;
        made.content.accessors.recordingsForProject = [=, this](const QString& id) {
            if (changedWhileCollecting) {
                _states.holdPending(id);
            }
            return takes(id);
        };
        (void)test::await(_manual.backUpNow(std::move(made)));
        return _states.markBackupSucceeded("cp", "project-1", 0).pendingUploadCount;
    };
    EXPECT_EQ(shownAfterSending(false), 0);
    EXPECT_EQ(shownAfterSending(true), 1);
}

// Four backups are made: the first is marked as uploading, and the second and third are each
// replaced by the next. That leaves the first checkpoint, the last one and the last one's
// inventory: three entries, three payload files and a pending count of 3.
TEST_F(ManualBackupTest, KeepsOneWaitingCopyOfTheProjectWhileNothingGoesOut) {
    _states.updateState("project-1", [](const CloudBackupState& state) {
        return state.copyWith({.lastCheckpointId = "cp-sent"});
    });
    // The advance gives each backup a later stamp than the one before, so that it counts as the
    // newer copy.
    const auto backUp = [this] {
        _clock.advance(1s);
        return test::await(_manual.backUpNow(request())).state.lastCheckpointId;
    };
    const QString first = backUp();
    // One that is under way stays, and is replaced by none.
    ASSERT_TRUE(_queue.markUploading(first));
    (void)backUp();
    (void)backUp();
    const QString last = backUp();

    QStringList queued;
    for (const CloudBackupUploadQueueEntry& entry : _queue.entries()) {
        queued.append(entry.id);
        EXPECT_TRUE(_payloads.hasPayload(entry.id)) << entry.id.toStdString();
    }
    // The progress of each is in the newest inventory.
    EXPECT_EQ(queued, (QStringList{first, last, "progress-" + last}));
    EXPECT_EQ(
        QDir(_profile.supportPath("managed_cloud_backup/payloads")).entryList(QDir::Files).size(),
        3);
    // The backend knows none of the replaced checkpoints: the last follows what they followed.
    EXPECT_EQ(_queue.entry(last)->metadata.value("expectedBaseCheckpointId"), first);
    EXPECT_EQ(_states.stateForLocalProject("project-1")->pendingUploadCount, 3);
}

TEST_F(ManualBackupTest, ABackupThatBeganEarlierAndEndsLaterLeavesTheNewerOneWaiting) {
    const auto later = overlappingBackups(false);

    // The later backup collected the project after the earlier one: its copy is not replaced by
    // the older one, and the state, whose stamp seeds the next backup, does not go back to it.
    const QString newer = later.state.lastCheckpointId;
    QStringList checkpoints;
    for (const CloudBackupUploadQueueEntry& entry : _queue.entries()) {
        if (entry.kind == CloudBackupUploadKind::checkpoint) {
            checkpoints.append(entry.id);
            EXPECT_TRUE(_payloads.hasPayload(entry.id)) << entry.id.toStdString();
        }
    }
    // The older checkpoint is kept beside the newer one. The newer stands last although it was
    // queued first, so the order of entries() is not the order of queueing.
    ASSERT_EQ(checkpoints.size(), 2);
    EXPECT_EQ(checkpoints.last(), newer);
    EXPECT_TRUE(_queue.entry("progress-" + newer));
    const CloudBackupState state = *_states.stateForLocalProject("project-1");
    EXPECT_EQ(state.lastCheckpointId, newer);
    // The state keeps the stamp of the newer checkpoint, one second past that of the backup that
    // finished last.
    EXPECT_EQ(state.lastEntityHlc, _queue.entry(newer)->hlc);

    // Under a clock set back, the project's clock still tells the next backup as the newest.
    _clock.advance(-1h);
    // By the clock alone this request would be stamped an hour before the newer waiting checkpoint
    // and would count as older. The stamp is therefore drawn from a service seeded with the
    // state's last one, which gives a later stamp even though the wall time is behind it.
    ManagedCloudBackupManualBackupRequest next = request();
    next.content.coversThroughHlc =
        ManagedCloudBackupHlcService(state.lastEntityHlc, "fp", _clock).next();
    const QString newest = test::await(_manual.backUpNow(std::move(next))).state.lastCheckpointId;
    checkpoints.clear();
    for (const CloudBackupUploadQueueEntry& entry : _queue.entries()) {
        if (entry.kind == CloudBackupUploadKind::checkpoint) {
            checkpoints.append(entry.id);
        }
    }
    // Being newer than both waiting checkpoints, this one replaces both.
    EXPECT_EQ(checkpoints, QStringList{newest});
}

TEST_F(ManualBackupTest, AnOvertakenCheckpointThatIsSentLeavesTheStateWithTheNewerOne) {
    // Another pass sends the earlier checkpoint as soon as it is queued, while this backup's own
    // pass is refused.
    ASSERT_TRUE(_queue.tryBeginPass());
    // The earlier backup is still held in its export when the later one is queued, so the first
    // checkpoint the handler sees is the newer one. A checkpoint with another id is then the
    // earlier, and is completed at once as if it had been sent.
    QString newer;
    const QMetaObject::Connection sending =
        QObject::connect(&_queue, &ManagedCloudBackupUploadQueueService::changed, [&] {
            for (const CloudBackupUploadQueueEntry& entry : _queue.entries()) {
                if (entry.kind != CloudBackupUploadKind::checkpoint) {
                    continue;
                }
                if (newer.isEmpty()) {
                    newer = entry.id;
                } else if (entry.id != newer) {
                    _queue.markCompleted(entry.id, "cp-older");
                }
            }
        });
    const auto later = overlappingBackups(true);
    // The handler refers to locals of this test, while the queue lives on in the fixture, so it
    // must be disconnected before the test body ends.
    QObject::disconnect(sending);
    _queue.endPass();
    ASSERT_EQ(newer, later.state.lastCheckpointId);
    const CloudBackupState state = *_states.stateForLocalProject("project-1");
    EXPECT_EQ(state.lastCheckpointId, later.state.lastCheckpointId);
    // The completed upload was of the overtaken checkpoint, so it does not count as a successful
    // backup on a state that names the newer one.
    EXPECT_FALSE(state.lastSuccessfulBackupAt);
}

TEST_F(ManualBackupTest, RecordsEveryFailureBeforeReportingIt) {
    ManagedCloudBackupManualBackupRequest unknown = request();
    unknown.localProjectId = "unknown";
    EXPECT_EQ(failureOf(unknown).message(), "Managed backup is not active for this project");
    // A refusal for a project without a state must not create one.
    EXPECT_FALSE(_states.stateForLocalProject("unknown"));

    ManagedCloudBackupManualBackupRequest foreign = request();
    foreign.content.project.creatorFingerprint = "other";
    const auto refused = failureOf(foreign);
    EXPECT_EQ(refused.message(), "Project is not eligible for managed backup");
    EXPECT_EQ(refused.reason(), ManagedCloudBackupEligibilityReason::notProjectCreator);
    EXPECT_EQ(_states.stateForLocalProject("project-1")->lastError, refused.message());

    ManagedCloudBackupManualBackupRequest uploading = request();
    uploading.content.runUpload = true;
    // A failed upload comes back as a result and is not thrown, unlike the refusals around it: by
    // then the backup has got past its checks, and the error is kept on the returned state.
    const auto result = test::await(_manual.backUpNow(uploading));
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.state.lastError, "Managed backup upload is not ready");

    _states.updateState("project-1", [](const CloudBackupState& state) {
        return state.copyWith({.requiresAuthRebind = true});
    });
    EXPECT_EQ(failureOf(request()).message(), "managed_cloud_backup_requires_reconnect");
}

// Calls the project backup directly, with the cloud state passed in, so the refusals come from its
// own checks and not from the manual service.
TEST_F(ManualBackupTest, ProjectBackupRefusesBeforeReadingAnythingAndStampsWhatItQueues) {
    int reads = 0;
    // Counts each reading of the takes, so that a refusal that came only after collecting the
    // project would show.
    const auto counted = [&reads, this] {
        ManagedCloudBackupProjectBackupContent content = request().content;
        content.accessors.recordingsForProject = [&reads](const QString&) {
            ++reads;
            return QList<TranslationRecording>();
        };
        return content;
    };
    const CloudBackupState active{.projectId = "b1", .orgId = "o1", .enabled = true};
    // The first state is both paused and in need of a reconnect, and its message shows that the
    // check for an active backup comes first. In the third, an organisation of one space counts as
    // missing.
    const std::pair<CloudBackupState, QString> refusals[] = {
        {active.copyWith(
             {.enrollmentStatus = CloudBackupEnrollmentStatus::paused, .requiresAuthRebind = true}),
         "Managed backup is not active for this project"},
        {active.copyWith({.requiresAuthRebind = true}), "managed_cloud_backup_requires_reconnect"},
        {{.projectId = "b1", .orgId = " ", .enabled = true},
         "Managed backup state is missing org or project identifiers"},
    };
    // The fixture initializes only the states, so the queue is loaded here before its entries are
    // counted.
    _queue.ensureInitialized();
    for (const auto& [state, message] : refusals) {
        try {
            (void)test::await(_backups.backUpNow({.cloudState = state, .content = counted()}));
            ADD_FAILURE() << message.toStdString();
        } catch (const ManagedCloudBackupProjectBackupException& error) {
            EXPECT_EQ(error.message(), message);
            EXPECT_FALSE(error.reason());
        }
    }
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(_queue.pendingCount(), 0);

    // Without a stamp, given or kept on the state, no inventory can say how far it covers.
    ManagedCloudBackupProjectBackupContent unstamped = counted();
    unstamped.coversThroughHlc.reset();
    const auto result =
        test::await(_backups.backUpNow({.cloudState = active, .content = unstamped}));
    EXPECT_FALSE(result.checkpointResult.entry.hlc);
    // Only the checkpoint is queued, where a stamped backup queues two entries.
    EXPECT_EQ(_queue.pendingCount(), 1);
    EXPECT_EQ(result.uploadResult.attemptedCount, 0);
}

} // namespace
} // namespace orvel
