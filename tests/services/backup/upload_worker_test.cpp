#include "platform/network/http_client.h"
#include "services/backup/backend/api_client.h"
#include "services/backup/backend/cloud_config.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/payload_store.h"
#include "services/backup/upload_queue_service.h"
#include "services/backup/upload_worker.h"
#include "services/system/connectivity_provider.h"
#include "support/backend/backend_session.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/network/test_authority.h"
#include "support/platform/scripted_desktop.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/hash.h"

#include <memory>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::BackendFault;

class UploadWorkerTest : public ::testing::Test {
protected:
    // States and queue have to be loaded before they are used. The stored count of 5 matches no
    // entry, so another number read later must have been written by the code under test.
    UploadWorkerTest() {
        _states.initialize();
        _queue.initialize();
        _states.saveState(_local, {.projectId = _project,
                                   .orgId = _backend.orgId(),
                                   .enabled = true,
                                   .pendingUploadCount = 5});
    }

    // Saves the payload before queueing the entry, so that a pass never meets an entry whose bytes
    // are still to come. The local project id in the metadata leads the worker to the state it has
    // to update; the entry's projectId is the backend's. The stamp stays empty unless given.
    CloudBackupUploadQueueEntry queueCheckpoint(const QString& id, const QByteArray& bytes,
                                                std::optional<HlcTimestamp> stamp = {}) {
        CloudBackupUploadQueueEntry entry{.id = id,
                                          .projectId = _project,
                                          .orgId = _backend.orgId(),
                                          .kind = CloudBackupUploadKind::checkpoint,
                                          .objectPath = _backend.orgId() + "/" + _project +
                                                        "/checkpoints/" + id + ".orvel",
                                          .objectSha256 = sha256Hex(bytes),
                                          .objectSizeBytes = bytes.size(),
                                          .hlc = stamp,
                                          .metadata = {{"checkpointId", id},
                                                       {"checkpointType", "sync_bundle"},
                                                       {"localProjectId", _local}},
                                          .createdAt = _clock.nowUtc()};
        test::await(_payloads.savePayload(bytes, entry));
        return _queue.enqueue(entry);
    }

    /// An inventory as a backup queues it names its local project; `local` may leave it out.
    CloudBackupUploadQueueEntry queueInventory(const QString& id, const QString& local = {}) {
        return queueInventoryIn(id, _queue, _payloads, local);
    }

    // Takes the queue and the store as arguments, so that a test can use ones it destroys itself.
    // An inventory that names no local project changes no state when it ends; one that names it
    // has the project's pending count written again.
    CloudBackupUploadQueueEntry queueInventoryIn(const QString& id,
                                                 ManagedCloudBackupUploadQueueService& queue,
                                                 ManagedCloudBackupPayloadFileStore& payloads,
                                                 const QString& local = {}) {
        const QByteArray bytes = R"({"version":1})";
        CloudBackupUploadQueueEntry entry{
            .id = id,
            .projectId = _project,
            .orgId = _backend.orgId(),
            .kind = CloudBackupUploadKind::progressInventory,
            .objectPath = _backend.orgId() + "/" + _project + "/progress_inventory/" + id + ".json",
            .objectSha256 = sha256Hex(bytes),
            .objectSizeBytes = bytes.size(),
            .hlc = HlcTimestamp{.wallTime = _clock.nowUtc(), .nodeId = "me"},
            .metadata = {{"entityType", "progress_inventory"}, {"entityId", id}},
            .createdAt = _clock.nowUtc()};
        if (!local.isEmpty()) {
            entry.metadata.insert("localProjectId", local);
        }
        test::await(payloads.savePayload(bytes, entry));
        return queue.enqueue(entry);
    }

    ManagedCloudBackupUploadWorkerResult pass(qsizetype limit = 10) {
        return test::await(_worker.runOnce(limit));
    }

    // The order of the members matters. The session needs the backend's configuration, the
    // uploader needs the client, and the worker refers to nearly all of them, so it is declared
    // after them and destroyed before them.
    test::TempProfile _profile;
    test::ManualClock _clock;
    test::StandInBackend _backend{_clock};
    test::ScriptedSecureStore _secrets;
    HttpClient _http{{.extraAuthorities = {test::TestAuthority::shared().certificate()}}};
    test::BackendSession _session{_backend.config(), _http, _secrets, _clock};
    std::unique_ptr<ManagedCloudBackupApiClient> _api = _session.client();
    ManagedCloudBackupStateService _states{_profile.preferences(), _clock};
    ManagedCloudBackupUploadQueueService _queue{_profile.preferences(), _clock};
    ManagedCloudBackupPayloadFileStore _payloads{_profile.supportPath()};
    HttpManagedCloudBackupSignedUploader _uploader{*_api};
    ManagedCloudBackupUploadWorker _worker{{.queue = _queue,
                                            .api = *_api,
                                            .payloads = _payloads,
                                            .uploader = _uploader,
                                            .states = &_states}};
    const QString _local = "local-1";
    // Registers the local project with the backend, so it has to follow _local and _backend. The
    // constructor's body, which uses it, runs once the members are built.
    const QString _project = _backend.addProject(_local);
};

TEST_F(UploadWorkerTest, StoresConfirmsAndRemovesEachEntry) {
    const QByteArray bytes(300 * 1024, 'c');
    const auto checkpoint = queueCheckpoint("checkpoint-1", bytes);
    queueInventory("progress-checkpoint-1");

    const auto result = pass();
    EXPECT_EQ(result.attemptedCount, 2);
    EXPECT_EQ(result.uploadedCount, 2);
    ASSERT_EQ(_backend.confirmedCheckpoints().size(), 1);
    const QString backendId = _backend.confirmedCheckpoints()[0].id;
    // The result maps the id in the queue to the id the backend gave the checkpoint.
    EXPECT_EQ(result.completedCheckpointIds.value("checkpoint-1"), backendId);
    EXPECT_EQ(readFile(_backend.storedFile(checkpoint.objectPath)), bytes);
    EXPECT_EQ(_backend.confirmedEntities().size(), 1);
    EXPECT_TRUE(_queue.entries().isEmpty());
    EXPECT_FALSE(_payloads.hasPayload("checkpoint-1"));

    const auto put = _backend.requestsTo("put").first();
    EXPECT_EQ(put.header("apikey"), _backend.anonKey().toUtf8());
    EXPECT_TRUE(put.header("authorization").startsWith("Bearer access-"));
    // Storage is asked not to overwrite an object that is already there. A repeated put is
    // therefore refused, which the tests of lost answers below rely on.
    EXPECT_EQ(put.header("x-upsert"), "false");
    EXPECT_EQ(put.header("cache-control"), "max-age=3600");

    const auto state = *_states.stateForLocalProject(_local);
    // The state keeps the backend's checkpoint id and not the one the entry had in the queue.
    EXPECT_EQ(state.lastCheckpointId, backendId);
    EXPECT_EQ(state.lastSuccessfulBackupAt, _clock.nowUtc());
    // The inventory still waited when the checkpoint was recorded.
    EXPECT_EQ(state.pendingUploadCount, 1);
}

TEST_F(UploadWorkerTest, KeepsAFailedEntryWithASafeReason) {
    struct Case {
        QString route;
        BackendFault fault;
        QString lastError;
    };
    // Each row fails one route once. Tokens are blanked in the kept text, even one cut short: in
    // the long answer the token starts at offset 65533, and the expected text ends without its
    // closing quote. An answer with status 200 but a wrong path or URL is kept under 500, a number
    // the backend did not send. Of the last row's 1048576 letters, 320 are kept, followed by dots.
    const Case cases[] = {
        {"put",
         {.status = 400, .body = R"({"error":"denied", "access_token": "tok123"})"},
         R"(400 Signed upload failed: {"error":"denied", "access_token": "<redacted>"})"},
        {"put", {.status = 409, .body = ""}, "409 Signed upload failed"},
        // Only the answer's start is read, and it may end inside a token.
        {"put",
         {.status = 400,
          .body = "{" + QByteArray(65516, ' ') + R"("access_token":"tok123456789"})"},
         R"(400 Signed upload failed: { "access_token":"<redacted>")"},
        {"complete-upload",
         {.status = 200, .body = R"({"checkpoint":{"id":" "}})"},
         "Checkpoint completion missing server checkpoint id"},
        {"create-upload-url",
         {.status = 200, .body = R"({"path":"elsewhere","signedUrl":"https://x/"})"},
         "500 Signed upload path did not match queue entry"},
        {"create-upload-url",
         {.status = 200, .body = R"({"signedUrl":"https://attacker.example/upload?token=t"})"},
         "500 Signed upload URL was not on the backend"},
        {"create-upload-url",
         {.status = 200, .body = R"({"signedUrl":"upload here"})"},
         "Managed backup upload failed"},
        {"create-upload-url",
         {.status = 503, .body = R"({"error":"busy","requestId":"req-1"})"},
         "503 create-upload-url failed (req-1): busy"},
        // Answers of the wrong shape, or that send the upload elsewhere, fail only their entry.
        {"create-upload-url",
         {.status = 200, .body = R"({"signedUrl":5})"},
         "Managed backup upload failed"},
        {"complete-upload",
         {.status = 200, .body = "[]"},
         "200 Managed backup response was not a JSON object"},
        {"put",
         {.status = 307, .body = "", .headers = {{"Location", "https://elsewhere.example/"}}},
         "307 Signed upload failed"},
        // Kept with the entry and the project's state, and shown, only as far as anyone reads.
        {"complete-upload",
         {.status = 400, .body = R"({"error":")" + QByteArray(1 << 20, 'e') + R"("})"},
         "400 " + QString(320, u'e') + "..."},
    };
    int index = 0;
    for (const Case& item : cases) {
        const QString id = QStringLiteral("checkpoint-%1").arg(++index);
        queueCheckpoint(id, "bytes of " + id.toUtf8());
        // The fault waits for the next request to that route, so it is set just before the pass
        // that is to meet it.
        _backend.failNext(item.route, item.fault);
        const auto result = pass();
        EXPECT_EQ(result.failedCount, 1) << id.toStdString();
        const auto entry = *_queue.entry(id);
        EXPECT_EQ(entry.status, CloudBackupUploadStatus::failed);
        EXPECT_EQ(entry.lastError, item.lastError) << id.toStdString();
        EXPECT_EQ(entry.nextAttemptAt, _clock.nowUtc() + 300s);
        // The entry and the project's state keep the same text, so whatever is redacted or
        // shortened for one is so for the other.
        EXPECT_EQ(_states.stateForLocalProject(_local)->lastError, item.lastError);
        _clock.advance(301s);
        // Takes the failed entry away. Its retry is due after the 301 seconds, and the next row's
        // pass would otherwise attempt two entries.
        _queue.markCompleted(id);
    }

    const auto missing = queueCheckpoint("checkpoint-missing", "x");
    // Removes the bytes behind the queue's back. The entry then fails with the payload store's own
    // message.
    _payloads.deletePayload(missing.id);
    (void)pass();
    EXPECT_EQ(_queue.entry(missing.id)->lastError, "Managed backup payload was not found");
}

TEST_F(UploadWorkerTest, RetriesEveryStepAndIsConfirmedOnce) {
    const auto entry = queueCheckpoint("checkpoint-1", "checkpoint bytes");
    _backend.failNext("complete-upload", {.status = 500, .body = R"({"error":"db down"})"});
    EXPECT_EQ(pass().failedCount, 1);
    // The fault comes at the last step: the bytes are stored, but no checkpoint is confirmed.
    EXPECT_FALSE(_backend.storedFile(entry.objectPath).isEmpty());
    EXPECT_TRUE(_backend.confirmedCheckpoints().isEmpty());

    // The retry is due only after 300 seconds, so a pass run at once attempts nothing.
    EXPECT_EQ(pass().attemptedCount, 0);
    _clock.advance(300s);
    const auto retry = pass();
    EXPECT_EQ(retry.uploadedCount, 1);
    // The retry starts from the beginning, with a new URL and a second put, although the object is
    // there already. The backend still ends up with one checkpoint, and the success clears the
    // error on the project.
    EXPECT_EQ(_backend.requestsTo("create-upload-url").size(), 2);
    EXPECT_EQ(_backend.requestsTo("put").size(), 2);
    EXPECT_EQ(_backend.confirmedCheckpoints().size(), 1);
    EXPECT_EQ(_states.stateForLocalProject(_local)->lastError, "");
}

TEST_F(UploadWorkerTest, FinishesAnUploadThatTheStorageTookWhateverItsAnswer) {
    // Each stored, and then answered so.
    const BackendFault answers[] = {
        // Lost, as when the connection broke or the application ended before it came: the next
        // attempt finds the path taken.
        {.cut = true, .afterWork = true},
        {.status = 200, .body = QByteArray(200 * 1024, 'x'), .afterWork = true},
        {.status = 201, .body = "{", .headers = {{"Content-Length", "900"}}, .afterWork = true},
    };
    int index = 0;
    for (const BackendFault& answer : answers) {
        const QString id = QStringLiteral("checkpoint-%1").arg(++index);
        queueCheckpoint(id, "bytes of " + id.toUtf8());
        _backend.failNext("put", answer);
        // The entry counts as uploaded in the same pass, without a wait for a retry.
        EXPECT_EQ(pass().uploadedCount, 1) << id.toStdString();
        EXPECT_FALSE(_queue.entry(id)) << id.toStdString();
        EXPECT_EQ(_backend.confirmedCheckpoints().size(), index);
        EXPECT_EQ(_states.stateForLocalProject(_local)->lastError, "") << id.toStdString();
    }
    // The storage refuses the path again; the backend's check of what it holds decides.
    EXPECT_EQ(_backend.requestsTo("put").size(), 4);

    // A path that holds other bytes is not taken for this upload.
    const auto other = queueCheckpoint("checkpoint-other", "these bytes");
    _backend.failNext("put", {.status = 409, .body = R"({"error":"Duplicate"})"});
    EXPECT_EQ(pass().failedCount, 1);
    // The reason kept is the answer to the put itself, and the number of confirmed checkpoints
    // stays at 3.
    EXPECT_EQ(_queue.entry(other.id)->lastError,
              R"(409 Signed upload failed: {"error":"Duplicate"})");
    EXPECT_EQ(_backend.confirmedCheckpoints().size(), 3);
}

TEST_F(UploadWorkerTest, RecordsOnlyTheNewestCheckpointsOutcomeOnTheProject) {
    // As a backup does, each checkpoint is stamped after the last and recorded once queued.
    const auto backUp = [&](const QString& id) {
        const auto entry = queueCheckpoint(
            id, id.toUtf8(), HlcTimestamp{.wallTime = _clock.nowUtc(), .nodeId = "me"});
        _states.markCheckpointQueued(entry, _local, _queue.pendingCount(_project));
    };
    backUp("checkpoint-1");
    _backend.failNext("put", {.status = 500, .body = ""});
    EXPECT_EQ(pass().failedCount, 1);
    _clock.advance(100s);
    backUp("checkpoint-2");
    _backend.failNext("put", {.status = 503, .body = ""});
    EXPECT_EQ(pass().failedCount, 1);

    // The earlier one goes through while the later one waits for its retry.
    _clock.advance(200s);
    // The clock stands at 300 seconds. "checkpoint-1" failed at 0 and is due now; "checkpoint-2"
    // failed at 100 and waits until 400.
    EXPECT_EQ(pass().uploadedCount, 1);
    auto state = *_states.stateForLocalProject(_local);
    // The later checkpoint's failure stays on the project. Had the earlier one's success cleared
    // it, the project would look backed up while its newest work still waits.
    EXPECT_EQ(state.lastError, "503 Signed upload failed");
    // Until it is uploaded, the newest checkpoint is recorded under its id in the queue; success
    // replaces that with the backend's id.
    EXPECT_EQ(state.lastCheckpointId, "checkpoint-2");
    EXPECT_EQ(state.pendingUploadCount, 1);

    _clock.advance(100s);
    EXPECT_EQ(pass().uploadedCount, 1);
    state = *_states.stateForLocalProject(_local);
    EXPECT_EQ(state.lastError, "");
    EXPECT_EQ(state.lastCheckpointId, _backend.confirmedCheckpoints().last().id);
    EXPECT_EQ(state.lastSuccessfulBackupAt, _clock.nowUtc());
    EXPECT_EQ(state.pendingUploadCount, 0);

    // An earlier checkpoint that keeps failing after a later one went through says nothing
    // against the work that is safe.
    _clock.advance(1s);
    backUp("checkpoint-3");
    _backend.failNext("put", {.status = 500, .body = ""});
    EXPECT_EQ(pass().failedCount, 1);
    _clock.advance(1s);
    backUp("checkpoint-4");
    EXPECT_EQ(pass().uploadedCount, 1);
    _clock.advance(300s);
    _backend.failNext("put", {.status = 500, .body = ""});
    // "checkpoint-3" fails a second time, after "checkpoint-4" has been stored. The state takes
    // over the count of 1 but neither the error nor another checkpoint id.
    EXPECT_EQ(pass().failedCount, 1);
    state = *_states.stateForLocalProject(_local);
    EXPECT_EQ(state.lastError, "");
    EXPECT_EQ(state.lastCheckpointId, _backend.confirmedCheckpoints().last().id);
    EXPECT_EQ(state.pendingUploadCount, 1);
}

TEST_F(UploadWorkerTest, CountsWhatWaitsAsEachUploadOfTheProjectEnds) {
    queueCheckpoint("checkpoint-1", "1");
    queueInventory("progress-checkpoint-1", _local);
    // The pass goes on with other work, during which the application may end.
    QList<qint64> counts;
    // The slot reads the state during the signal, so the list holds the count as it stood at each
    // change and shows how many changes there were.
    QObject::connect(&_states, &ManagedCloudBackupStateService::changed, [&] {
        counts.append(_states.stateForLocalProject(_local)->pendingUploadCount);
    });
    EXPECT_EQ(pass().uploadedCount, 2);
    // One change for each upload: 1 still waits when the checkpoint ends, and 0 when the inventory
    // does. The end of the application between the two would leave a true count behind.
    EXPECT_EQ(counts, (QList<qint64>{1, 0}));

    queueInventory("progress-checkpoint-2", _local);
    _backend.failNext("put", {.status = 500, .body = ""});
    counts.clear();
    EXPECT_EQ(pass().failedCount, 1);
    EXPECT_EQ(counts, QList<qint64>{1});
    // A failed inventory keeps its place in the count, but its error is not shown as the
    // project's.
    EXPECT_EQ(_states.stateForLocalProject(_local)->lastError, "");
}

TEST_F(UploadWorkerTest, TakesACheckpointQueuedBeforeAnyStampForAnOvertakenOne) {
    // A project's first backup may have nothing to stamp its checkpoint with.
    const auto unstamped = queueCheckpoint("checkpoint-1", "1");
    // Recorded with no stamp, so there is nothing but its absence to compare with the stamp of the
    // next checkpoint.
    _states.markCheckpointQueued(unstamped, _local, _queue.pendingCount(_project));
    _backend.failNext("put", {.status = 500, .body = ""});
    EXPECT_EQ(pass().failedCount, 1);
    _clock.advance(1s);
    const auto stamped = queueCheckpoint("checkpoint-2", "2",
                                         HlcTimestamp{.wallTime = _clock.nowUtc(), .nodeId = "me"});
    _states.markCheckpointQueued(stamped, _local, _queue.pendingCount(_project));
    EXPECT_EQ(pass().uploadedCount, 1);
    // Taken before the retry, because afterwards the last confirmed checkpoint is the overtaken
    // one.
    const QString newest = _backend.confirmedCheckpoints().last().id;

    _clock.advance(300s);
    EXPECT_EQ(pass().uploadedCount, 1);
    const CloudBackupState state = *_states.stateForLocalProject(_local);
    // "checkpoint-1" is confirmed last but holds less. If an entry without a stamp were not taken
    // for the older one, its id would now replace the newer checkpoint's.
    EXPECT_EQ(state.lastCheckpointId, newest);
    EXPECT_EQ(state.lastError, "");
    EXPECT_EQ(state.pendingUploadCount, 0);
}

TEST_F(UploadWorkerTest, TakesTenEntriesAPassAndOnePassAtATime) {
    for (int index = 0; index < 12; ++index) {
        // The numbers are padded to two digits, so that ids queued at the same time sort in the
        // order of their numbers.
        queueInventory(QStringLiteral("progress-%1").arg(index, 2, 10, QChar(u'0')));
    }
    HttpManagedCloudBackupSignedUploader otherUploader(*_api);
    // A second worker on the same queue, as two callers might have. Two passes at once could take
    // up the same entry, so the later one returns at once and says so.
    ManagedCloudBackupUploadWorker other(
        {.queue = _queue, .api = *_api, .payloads = _payloads, .uploader = otherUploader});
    // Left without a limit, a pass takes ten entries. This one is started but not awaited, so it
    // is still under way when the other worker tries.
    auto first = _worker.runOnce();
    const auto second = test::await(other.runOnce());
    EXPECT_TRUE(second.alreadyRunning);
    const auto result = test::await(std::move(first));
    EXPECT_EQ(result.uploadedCount, 10);
    EXPECT_EQ(_queue.entries().size(), 2);
    EXPECT_EQ(pass().uploadedCount, 2);
}

TEST_F(UploadWorkerTest, APassThatOutlivesTheQueueEndsQuietly) {
    // The worker stays, as the backup that runs it keeps it, while the application's queue and
    // payload store go.
    auto queue =
        std::make_unique<ManagedCloudBackupUploadQueueService>(_profile.preferences(), _clock);
    auto payloads = std::make_unique<ManagedCloudBackupPayloadFileStore>(_profile.supportPath());
    queue->initialize();
    queueInventoryIn("progress-1", *queue, *payloads);
    ManagedCloudBackupUploadWorker worker(
        {.queue = *queue, .api = *_api, .payloads = *payloads, .uploader = _uploader});
    // The worker does not own the queue or the store, and both go while its pass is unfinished.
    // The pass has to end as cancelled and must not touch either of them again.
    EXPECT_TRUE(test::endsCancelled(worker.runOnce(10), [&] {
        payloads.reset();
        queue.reset();
    }));
}

TEST_F(UploadWorkerTest, KeepsAPayloadUntilItsRemovalFromTheQueueIsDurable) {
    queueCheckpoint("checkpoint-1", "bytes");
    // The upload goes through and the entry leaves the queue in memory, but the list on the disk
    // still names it.
    _profile.disk().setFailing(true);
    EXPECT_EQ(pass().uploadedCount, 1);
    EXPECT_TRUE(_queue.entries().isEmpty());
    // After a restart the entry would be loaded again and need its bytes, so the payload is not
    // deleted before the shorter list is written.
    EXPECT_TRUE(_payloads.hasPayload("checkpoint-1"));

    _profile.disk().setFailing(false);
    queueInventory("progress-1");
    EXPECT_EQ(pass().uploadedCount, 1);
    // With the disk working, the removal is written and the payload goes with it.
    EXPECT_FALSE(_payloads.hasPayload("progress-1"));
}

TEST_F(UploadWorkerTest, PausesWhileOffline) {
    test::ScriptedNetworkMonitor network;
    ConnectivityProvider connectivity(network);
    connectivity.initialize();
    network.setKinds({ConnectionKind::none});
    // The monitor's change may reach the provider later, so the test waits for it before it builds
    // on being offline.
    ASSERT_TRUE(test::waitUntil([&] { return !connectivity.isOnline(); }));
    ManagedCloudBackupUploadWorker offline({.queue = _queue,
                                            .api = *_api,
                                            .payloads = _payloads,
                                            .uploader = _uploader,
                                            .connectivity = &connectivity});
    queueInventory("progress-1");
    // The limit of 0 is not complained about here: being offline is found first, and no request is
    // sent. The fixture's worker has no connectivity provider and refuses the same limit below.
    EXPECT_TRUE(test::await(offline.runOnce(0)).pausedForOffline);
    EXPECT_TRUE(_backend.requests().isEmpty());
    EXPECT_THROW(test::await(_worker.runOnce(0)), std::invalid_argument);
}

TEST_F(UploadWorkerTest, SendsNothingOfAProjectWhoseBackupWasTurnedOffUntilItIsOnAgain) {
    const QString other = "local-2";
    const QString otherProject = _backend.addProject(other);
    _states.saveState(other,
                      {.projectId = otherProject, .orgId = _backend.orgId(), .enabled = true});
    queueCheckpoint("checkpoint-1", "first");
    CloudBackupUploadQueueEntry elsewhere = queueInventory("progress-1");
    // The copy keeps the size and checksum of the first inventory, so the same bytes have to be
    // saved again under the new id before it is queued.
    elsewhere.id = "progress-2";
    elsewhere.projectId = otherProject;
    elsewhere.objectPath = _backend.orgId() + "/" + otherProject + "/progress_inventory/x.json";
    test::await(_payloads.savePayload(R"({"version":1})", elsewhere));
    _queue.enqueue(elsewhere);
    _states.disableProject(_local);

    // A pass of one entry still reaches the project that backs up.
    auto result = pass(1);
    EXPECT_EQ(result.uploadedCount, 1);
    EXPECT_EQ(_backend.confirmedEntities().size(), 1);
    EXPECT_TRUE(_backend.confirmedCheckpoints().isEmpty());
    EXPECT_EQ(_queue.pendingCount(_project), 2);
    // Held projects are left out here too. Their entries are ready but may not go, and a caller
    // waiting for the next attempt would otherwise be woken for nothing.
    EXPECT_EQ(_queue.nextAttemptAt(_states.heldBackupProjectIds()), std::nullopt);

    _states.activateProject(_local);
    result = pass();
    // Turning the project on again is enough; its entries kept their place and need not be queued
    // anew.
    EXPECT_EQ(result.uploadedCount, 2);
    EXPECT_EQ(_backend.confirmedCheckpoints().size(), 1);
}

TEST_F(UploadWorkerTest, StopsSendingAProjectTurnedOffWhileAPassSendsIt) {
    // Another local project backs up into the same backup project and is off from the start.
    _states.saveState("local-copy", {.projectId = _project, .orgId = _backend.orgId()});
    // Queued first but sent second: both entries have the same creation time, and "checkpoint-1"
    // sorts before "progress-1".
    queueInventory("progress-1");
    queueCheckpoint("checkpoint-1", "first");
    _backend.holdAnswers("put");
    auto running = _worker.runOnce();
    // One held answer means that the first upload is under way and the second has not begun, which
    // is the moment the project is turned off.
    ASSERT_TRUE(test::waitUntil([&] { return _backend.heldAnswers() == 1; }));

    // This was the one local project that still had backup on for the shared backup project, so
    // the whole of it is held from now on.
    _states.disableProject(_local);
    _backend.releaseHeldAnswers();
    const auto result = test::await(std::move(running));
    // The upload already begun is finished and confirmed. The single put shows that the pass looks
    // at the projects' states again before the next entry and not just at its start.
    EXPECT_EQ(result.uploadedCount, 1);
    EXPECT_EQ(_backend.confirmedCheckpoints().size(), 1);
    EXPECT_EQ(_backend.requestsTo("put").size(), 1);
    // The inventory waits as it was, neither failed nor tried.
    ASSERT_EQ(_queue.entries().size(), 1);
    EXPECT_EQ(_queue.entries()[0].id, "progress-1");
    EXPECT_EQ(_queue.entries()[0].status, CloudBackupUploadStatus::queued);
    EXPECT_EQ(_queue.entries()[0].attemptCount, 0);
}

TEST_F(UploadWorkerTest, DrainRecordsEveryProjectsPendingCount) {
    // A project without entries, whose count is 0 already.
    _states.saveState("untouched", {.projectId = "bp-other", .orgId = "o"});
    queueCheckpoint("checkpoint-1", "bytes");
    _backend.failNext("put", {.status = 500, .body = ""});
    ManagedCloudBackupDrainService drain(_states, _queue, _worker);
    int changes = 0;
    QObject::connect(&_states, &ManagedCloudBackupStateService::changed, [&] { ++changes; });
    (void)test::await(drain.drainOnce());
    EXPECT_EQ(_states.stateForLocalProject(_local)->pendingUploadCount, 1);
    EXPECT_EQ(_states.stateForLocalProject(_local)->lastError, "500 Signed upload failed");

    _clock.advance(300s);
    // Counts the second drain alone, leaving out the changes of the first.
    changes = 0;
    (void)test::await(drain.drainOnce());
    const auto state = *_states.stateForLocalProject(_local);
    EXPECT_EQ(state.pendingUploadCount, 0);
    EXPECT_EQ(state.lastError, "");
    EXPECT_FALSE(state.lastCheckpointId.isEmpty());
    // One change covers the drain: the checkpoint's outcome and the count of 0 are not announced
    // separately, and the project without entries adds none.
    EXPECT_EQ(changes, 1);
}

TEST_F(UploadWorkerTest, DrainStoresTheCountsOfManyRestoredProjectsInOneChange) {
    ManagedCloudBackupStateService::States restored;
    for (int index = 0; index < 200; ++index) {
        restored.insert(QStringLiteral("restored-%1").arg(index),
                        {.projectId = QStringLiteral("restored-bp-%1").arg(index),
                         .orgId = "o",
                         .pendingUploadCount = 1,
                         .requiresAuthRebind = true});
    }
    // Stored before the signal is connected, so that this change is not counted.
    _states.saveStates(restored);
    // The inventory names no local project, so the worker itself records nothing on a state, and
    // the one change counted below is the drain's.
    queueInventory("progress-1");
    _backend.failNext("put", {.status = 500, .body = ""});
    int changes = 0;
    QObject::connect(&_states, &ManagedCloudBackupStateService::changed, [&] { ++changes; });

    ManagedCloudBackupDrainService drain(_states, _queue, _worker);
    (void)test::await(drain.drainOnce());
    // The drain corrects 201 states, 200 from 1 to 0 and the fixture's from 5 to 1. Stored one by
    // one, they would mean as many writes and signals.
    EXPECT_EQ(changes, 1);
    const auto states = _states.statesByLocalProjectId();
    EXPECT_EQ(states.get(_local)->pendingUploadCount, 1);
    for (int index = 0; index < 200; ++index) {
        const auto state = states.get(QStringLiteral("restored-%1").arg(index));
        ASSERT_TRUE(state);
        EXPECT_EQ(state->pendingUploadCount, 0);
        // Only the count is replaced; the mark that a restored project has to be bound again must
        // outlast the drain.
        EXPECT_TRUE(state->requiresAuthRebind);
    }
}

} // namespace
} // namespace orvel
