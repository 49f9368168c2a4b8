#include "platform/network/http_client.h"
#include "services/backup/auto_backup_service.h"
#include "services/backup/backend/api_client.h"
#include "services/backup/backend/cloud_config.h"
#include "services/backup/backend/session_service.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/records/backup_errors.h"
#include "services/backup/upload_queue_service.h"
#include "services/security/identity_service.h"
#include "services/system/connectivity_provider.h"
#include "support/backend/backend_session.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/network/test_authority.h"
#include "support/platform/scripted_desktop.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/async.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

/// Each backup and drain that the service asked for, answered as the test says.
struct ScriptedBackups {
    // Local project ids in the order in which their backups were attempted, failed attempts
    // included.
    QStringList backedUp;
    // Counts drains as they start, while endedDrains counts them as they finish; held drains lie
    // between the two.
    int drains = 0;
    /// While set, each drain waits until the test lets its gate go.
    bool holdDrains = false;
    // One flag per held drain, in starting order, shared with the coroutine that waits on it.
    // Setting a flag to false lets that drain alone go on.
    std::vector<std::shared_ptr<bool>> heldDrains;
    int endedDrains = 0;
    /// What each drain does to the states besides, as the real one counts the queue afresh.
    std::function<void()> onDrain = [] {};
    // Resetting this lets a batch run without any identity.
    std::optional<DeviceIdentity> identity = DeviceIdentity{.fingerprint = "fp"};
    // May return a result marked as failed or throw; the two kinds of failure are recorded
    // differently.
    std::function<ManagedCloudBackupManualBackupResult(const Project&)> answer =
        [](const Project&) { return ManagedCloudBackupManualBackupResult{.uploaded = true}; };
};

// A free coroutine with the script as its parameter: parameters are copied into the coroutine's
// frame, while the captures of a coroutine lambda would last only as long as the lambda object.
QCoro::Task<std::optional<DeviceIdentity>> identityOf(ScriptedBackups* script) {
    co_return script->identity;
}

// Takes the project by value, so the frame owns it however long the caller's copy lives.
QCoro::Task<ManagedCloudBackupManualBackupResult> backUpWith(ScriptedBackups* script,
                                                             Project project) {
    // Noted before the answer is asked for, so an attempt whose answer throws is counted too.
    script->backedUp.append(project.id);
    co_return script->answer(project);
}

QCoro::Task<ManagedCloudBackupUploadWorkerResult> drainWith(ScriptedBackups* script) {
    ++script->drains;
    if (script->holdDrains) {
        const auto held = std::make_shared<bool>(true);
        script->heldDrains.push_back(held);
        // Looks at the flag again after each short delay. The co_await hands control back to the
        // event loop, without which the test could never get to clear the flag.
        while (*held) {
            co_await delay(std::chrono::milliseconds(1));
        }
    }
    // Runs before the end is counted: a test that sees endedDrains go up can rely on the state
    // changes of onDrain having been made.
    script->onDrain();
    ++script->endedDrains;
    co_return ManagedCloudBackupUploadWorkerResult{};
}

// Holds the real state service and queue over a temporary profile, with one project ready for
// backup and one paused.
class AutoBackupTest : public ::testing::Test {
protected:
    // States, queue and connectivity are initialized here, before a test creates a service that
    // works on them.
    AutoBackupTest() {
        _connectivity.initialize();
        _states.initialize();
        _queue.initialize();
        // States are found by the local project id, here "active", while projectId names the
        // backup project, here "b1". Queue entries carry the latter, which is why later tests
        // queue for "b1" and not for "active".
        _states.saveState("active", {.projectId = "b1", .orgId = "o", .enabled = true});
        _states.saveState("paused", {.projectId = "b2",
                                     .orgId = "o",
                                     .enabled = true,
                                     .enrollmentStatus = CloudBackupEnrollmentStatus::paused});
    }

    // The clock is checked every 5 ms, so a jump of the manual clock is noticed soon within a
    // wait.
    ManagedCloudBackupAutoBackupService::Dependencies dependencies() {
        return {.states = _states,
                .queue = _queue,
                .connectivity = _connectivity,
                .network = _network,
                .clock = _clock,
                .clockCheck = 5ms};
    }

    // The lambdas hold a pointer to the fixture's script, not a copy, so a test can change answers
    // or the identity after the service was made. The service is a local of the test and is gone
    // before the script.
    std::unique_ptr<ManagedCloudBackupAutoBackupService> scripted() {
        ScriptedBackups* script = &_script;
        return std::make_unique<ManagedCloudBackupAutoBackupService>(
            dependencies(),
            ManagedCloudBackupAutoBackupService::Operations{
                .identity = [script] { return identityOf(script); },
                .backUp = [script](Project project, DeviceIdentity,
                                   qsizetype) { return backUpWith(script, std::move(project)); },
                .drain = [script](qsizetype) { return drainWith(script); }});
    }

    static Project project(const QString& id) { return test::makeProject(id); }

    /// Queues the upload of a checkpoint of the backup project `projectId`, as its export leaves
    /// it.
    void queueCheckpoint(const QString& projectId) {
        // The id is fixed, so tests can mark this entry by name; one such entry at a time is meant
        // to be in the queue.
        _queue.enqueue({.id = "checkpoint-1",
                        .projectId = projectId,
                        .kind = CloudBackupUploadKind::checkpoint,
                        .objectPath = u"o/"_s + projectId + u"/checkpoint-1"_s,
                        .objectSha256 = "ab",
                        .objectSizeBytes = 1});
    }

    // Changes the network and waits until connectivity has taken it in, so what follows starts
    // from a settled connection. A failed ASSERT here leaves this helper only, not the calling
    // test.
    void setOnline(bool online) {
        _network.setKinds({online ? ConnectionKind::wifi : ConnectionKind::none});
        ASSERT_TRUE(test::waitUntil([&] { return _connectivity.isOnline() == online; }));
    }

    // Later members are built from earlier ones: the profile, clock and network have to come
    // first.
    test::TempProfile _profile;
    test::ManualClock _clock;
    test::ScriptedNetworkMonitor _network;
    ConnectivityProvider _connectivity{_network};
    ManagedCloudBackupStateService _states{_profile.preferences(), _clock};
    ManagedCloudBackupUploadQueueService _queue{_profile.preferences(), _clock};
    ScriptedBackups _script;
};

TEST_F(AutoBackupTest, BacksUpAMinuteAfterTheLastChange) {
    const auto service = scripted();
    // Changes fall at 0, 20 and 40 seconds, and the loop leaves the clock at 60. Each change
    // starts the minute afresh, so the backup is due at 100.
    for (int change = 0; change < 3; ++change) {
        service->scheduleProjectBackup(project("active"));
        _clock.advance(20s);
        test::drainEvents();
    }
    // Three changes wait for one backup, so one is pending, not three.
    EXPECT_EQ(_states.stateForLocalProject("active")->pendingUploadCount, 1);
    EXPECT_EQ(service->backupDue(), _clock.nowUtc() + 40s);
    // At 99 seconds nothing may have run; the last second below makes it due.
    _clock.advance(39s);
    test::drainEvents();
    EXPECT_TRUE(_script.backedUp.isEmpty());
    _clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return !_script.backedUp.isEmpty(); }));
    EXPECT_EQ(_script.backedUp, QStringList{"active"});
}

TEST_F(AutoBackupTest, BacksUpOnlyEnabledActiveProjects) {
    const auto service = scripted();
    // A deleted project and one with a blank id are turned down at once: not even a due time is
    // set.
    Project deleted = project("active");
    deleted.deletedAt = _clock.nowUtc();
    service->scheduleProjectBackup(deleted);
    service->scheduleProjectBackup(project(" "));
    EXPECT_FALSE(service->backupDue());

    service->scheduleProjectBackup(project("paused"));
    service->scheduleProjectBackup(project("unknown"));
    service->scheduleProjectBackup(project("active"));
    _clock.advance(60s);
    // That the others were left out can be told only when the whole batch is over, hence both
    // conditions.
    ASSERT_TRUE(test::waitUntil([&] { return !service->backupDue() && !service->isRunning(); }));
    EXPECT_EQ(_script.backedUp, QStringList{"active"});
    // Passing over a paused project is no failure and leaves no error; passing over an unknown one
    // creates no state for it.
    EXPECT_EQ(_states.stateForLocalProject("paused")->lastError, "");
    EXPECT_FALSE(_states.stateForLocalProject("unknown"));
}

TEST_F(AutoBackupTest, WaitsWhileOfflineAndRunsAtOnceWhenBackOnline) {
    const auto service = scripted();
    setOnline(false);
    EXPECT_TRUE(service->isPausedForOffline());
    service->scheduleProjectBackup(project("active"));
    _clock.advance(60s);
    // The minute has gone by, yet the backup is still due: being offline puts it off and does not
    // drop it.
    ASSERT_TRUE(test::waitUntil([&] { return service->backupDue().has_value(); }));
    EXPECT_TRUE(_script.backedUp.isEmpty());

    setOnline(true);
    // The clock is not moved after the connection returns. Coming back online is enough to start
    // both the drain and the waiting backup.
    ASSERT_TRUE(
        test::waitUntil([&] { return _script.drains == 1 && !_script.backedUp.isEmpty(); }));
    EXPECT_FALSE(service->backupDue());
}

TEST_F(AutoBackupTest, RecordsEachFailureAndGoesOn) {
    _states.saveState("second", {.projectId = "b3", .orgId = "o", .enabled = true});
    // One project fails by an exception and the other by a result marked as failed, so both ways
    // are covered in one batch. The first must not keep the second from its turn.
    _script.answer = [](const Project& made) -> ManagedCloudBackupManualBackupResult {
        if (made.id == "active") {
            throw ManagedCloudBackupApiException(500, "enroll-project failed (r): down");
        }
        return {.state = {.lastError = " "}, .failed = true};
    };
    const auto service = scripted();
    service->scheduleProjectBackup(project("active"));
    service->scheduleProjectBackup(project("second"));
    _clock.advance(60s);
    ASSERT_TRUE(
        test::waitUntil([&] { return _script.backedUp.size() == 2 && !service->isRunning(); }));
    // For an exception, the status code stands in front of its message.
    EXPECT_EQ(_states.stateForLocalProject("active")->lastError,
              "500 enroll-project failed (r): down");
    // The result brought only a space as its error, which counts as blank, so a general text is
    // recorded in its place.
    EXPECT_EQ(_states.stateForLocalProject("second")->lastError, "Managed backup upload failed");
    // A failed backup is not scheduled again by itself; the next change does that.
    EXPECT_FALSE(service->backupDue());
    // The change that never reached the queue is still to be sent, whatever the queue's count.
    _states.markBackupSucceeded("cp-1", "active", 0);
    // The count given was 0, but the mark left by the thrown failure keeps it at 1. The failure
    // that came back as a result leaves no such mark, so the other project stands at 0.
    EXPECT_EQ(_states.stateForLocalProject("active")->pendingUploadCount, 1);
    EXPECT_EQ(_states.stateForLocalProject("second")->pendingUploadCount, 0);
    // Until a backup collects it.
    _script.answer = [](const Project&) {
        return ManagedCloudBackupManualBackupResult{.uploaded = true};
    };
    service->scheduleProjectBackup(project("active"));
    _clock.advance(60s);
    ASSERT_TRUE(
        test::waitUntil([&] { return _script.backedUp.size() == 3 && !service->isRunning(); }));
    // After a backup that went through, the mark is gone and the queue's count of 0 is taken as it
    // is.
    EXPECT_EQ(_states.updatePendingUploadCount("active", 0).pendingUploadCount, 0);
}

TEST_F(AutoBackupTest, DropsABatchWithoutIdentityAndDoesNothingOnceDisposed) {
    _script.identity.reset();
    const auto service = scripted();
    service->scheduleProjectBackup(project("active"));
    _clock.advance(60s);
    // Without an identity the batch is given up, not kept: nothing is due afterwards and nothing
    // was attempted.
    ASSERT_TRUE(test::waitUntil([&] { return !service->backupDue() && !service->isRunning(); }));
    EXPECT_TRUE(_script.backedUp.isEmpty());

    _script.identity = DeviceIdentity{.fingerprint = "fp"};
    // An identity is there again, so from here on it is the disposal alone that can stop the
    // backup.
    service->scheduleProjectBackup(project("active"));
    // Disposing withdraws the backup already waiting, and the two calls after it have no effect.
    service->dispose();
    service->scheduleProjectBackup(project("active"));
    service->drainNow();
    // Twice the waiting time, so a timer that had survived would have fired.
    _clock.advance(120s);
    test::drainEvents();
    EXPECT_FALSE(service->backupDue());
    EXPECT_TRUE(_script.backedUp.isEmpty());
    EXPECT_EQ(_script.drains, 0);
}

TEST_F(AutoBackupTest, KeepsAWaitingBackupMarkedThroughADrain) {
    // The queue holds nothing of the change yet.
    _script.onDrain = [this] { _states.updatePendingUploadCount("active", 0); };
    const auto service = scripted();
    service->scheduleProjectBackup(project("active"));
    // The mark has to be there before the drain, or its survival below would mean nothing.
    ASSERT_EQ(_states.stateForLocalProject("active")->pendingUploadCount, 1);
    service->drainNow();
    // Waits for the end of the drain and not its start, because onDrain writes the 0 just before
    // the end is counted.
    ASSERT_TRUE(test::waitUntil([&] { return _script.endedDrains == 1 && !service->isRunning(); }));
    EXPECT_EQ(_states.stateForLocalProject("active")->pendingUploadCount, 1);
    // A drain sends what is queued and leaves the waiting change alone, which is neither run early
    // nor forgotten.
    EXPECT_TRUE(service->backupDue());
    service->dispose();
}

// Here the counts are written straight to the state service, with no drain of this service in
// between. The mark of a waiting change must therefore hold for any writer of the count.
TEST_F(AutoBackupTest, KeepsAWaitingChangeShownWhenAnotherWorkerCountsTheQueue) {
    const auto service = scripted();
    service->scheduleProjectBackup(project("active"));
    // The pass of another backup sends what the project queued before, and writes what the queue
    // holds: that is not the change, which waits for its minute.
    _states.markBackupSucceeded("cp-1", "active", 0);
    _states.updatePendingUploadCount("active", 0);
    EXPECT_EQ(_states.stateForLocalProject("active")->pendingUploadCount, 1);
    // Turned off, the project has nothing pending once the queue is counted.
    _states.disableProject("active");
    EXPECT_EQ(_states.updatePendingUploadCount("active", 0).pendingUploadCount, 0);
    service->dispose();
}

TEST_F(AutoBackupTest, SchedulesAtTheStartOnlyWhatAChangeMarkedAndNothingQueued) {
    // As a run that ended within the minute leaves them: the change marked one pending backup.
    const auto marked = [&](const QString& id, CloudBackupEnrollmentStatus status) {
        // Saving under "paused" replaces the state which the fixture gave that project.
        _states.saveState(id, {.projectId = u"b-"_s + id,
                               .orgId = "o",
                               .enabled = true,
                               .enrollmentStatus = status,
                               .pendingUploadCount = 1});
    };
    marked("unsent", CloudBackupEnrollmentStatus::active);
    marked("queued", CloudBackupEnrollmentStatus::active);
    marked("paused", CloudBackupEnrollmentStatus::paused);
    // Its checkpoint waits in the queue, which the drain sends.
    queueCheckpoint(u"b-queued"_s);
    const auto service = scripted();
    // Five projects, one reason each: "active" has no pending mark, "queued" has its checkpoint in
    // the queue, "paused" is not active, "unknown" has no state. That leaves "unsent".
    service->scheduleUnsentBackups({project("active"), project("unsent"), project("queued"),
                                    project("paused"), project("unknown")});
    // What is found at the start waits the full minute like a fresh change.
    ASSERT_EQ(service->backupDue(), _clock.nowUtc() + 60s);
    _clock.advance(60s);
    ASSERT_TRUE(test::waitUntil([&] { return !service->backupDue() && !service->isRunning(); }));
    EXPECT_EQ(_script.backedUp, QStringList{"unsent"});
    service->dispose();
}

TEST_F(AutoBackupTest, RetriesWhatAnotherWorkersPassFailed) {
    const auto service = scripted();
    EXPECT_FALSE(service->retryDue());
    queueCheckpoint(u"b1"_s);
    // Plays the pass of another worker on the shared queue: begin, upload, fail, end. The service
    // takes no part and must learn of the failure from the queue.
    ASSERT_TRUE(_queue.tryBeginPass());
    ASSERT_TRUE(_queue.markUploading("checkpoint-1"));
    ASSERT_TRUE(_queue.markFailed("checkpoint-1", "503 Signed upload failed"));
    _queue.endPass();
    ASSERT_TRUE(service->retryDue());
    // A first failure is retried 300 seconds later, counted from the failure, as the clock has not
    // moved since.
    EXPECT_EQ(*service->retryDue(), _clock.nowUtc() + 300s);

    _clock.advance(300s);
    // The scripted drain does not touch the queue, so the failed entry stays there until the test
    // completes it by hand.
    ASSERT_TRUE(test::waitUntil([&] { return _script.drains == 1; }));

    // What waits for a project whose backup is off is no retry.
    _queue.markCompleted("checkpoint-1");
    // "b2" is the backup project of the paused state.
    queueCheckpoint(u"b2"_s);
    // An empty pass, so that a pass has ended here as well; the missing retry is then due to the
    // paused project.
    ASSERT_TRUE(_queue.tryBeginPass());
    _queue.endPass();
    EXPECT_FALSE(service->retryDue());
    service->dispose();
}

TEST_F(AutoBackupTest, RunsUntilTheLastOfOverlappingDrainsEnds) {
    setOnline(true);
    // With both drains held, the test decides which of them ends first.
    _script.holdDrains = true;
    const auto service = scripted();
    service->drainNow();
    service->drainNow();
    ASSERT_TRUE(test::waitUntil([&] { return _script.heldDrains.size() == 2; }));
    *_script.heldDrains[0] = false;
    ASSERT_TRUE(test::waitUntil([&] { return _script.endedDrains == 1; }));
    // Lets the service deal with the end of the first drain before it is asked whether it still
    // runs.
    test::drainEvents();
    // One drain is over and one is not. A plain flag cleared by the first to end would wrongly say
    // that the service is idle.
    EXPECT_TRUE(service->isRunning());
    *_script.heldDrains[1] = false;
    ASSERT_TRUE(test::waitUntil([&] { return !service->isRunning(); }));
    service->dispose();
}

TEST(BackupConnection, AnyActualConnectionAllowsEitherPolicy) {
    // Mobile data is accepted even under wifiOnly. A list that holds just the kind "none" and an
    // empty list both mean that there is no connection.
    for (const auto policy :
         {CloudBackupNetworkPolicy::wifiOnly, CloudBackupNetworkPolicy::wifiAndMobile}) {
        EXPECT_TRUE(isManagedCloudBackupConnectionAllowed(policy, {ConnectionKind::mobile}));
        EXPECT_FALSE(isManagedCloudBackupConnectionAllowed(policy, {ConnectionKind::none}));
        EXPECT_FALSE(isManagedCloudBackupConnectionAllowed(policy, {}));
    }
}

/// The whole road over the stand-in backend: a failed upload turns into a success once the
/// backend heals and the retry is due, without any other trigger.
class AutoBackupOverTheBackendTest : public AutoBackupTest {
protected:
    // Creates an identity, a project made by that identity and a take with a real file behind it,
    // since these backups read and upload the audio.
    AutoBackupOverTheBackendTest() {
        _identity = test::await(_identities.createIdentity("Amina", "en"));
        _project = test::makeProject("project-1");
        _project.creatorFingerprint = _identity.fingerprint;
        TranslationRecording take = test::makeTake("rec_1");
        take.filePath = test::makeFile(_profile.supportPath("files/rec_1.m4a"), "audio");
        _takes = {take};
    }

    // Gives the fixture's takes whatever project is asked for, which suits tests with a single
    // project. The lambdas refer to the fixture, so they read the takes at the time of the call.
    ManagedCloudBackupProjectAccessors accessors() {
        return {.recordingsForProject = [this](const QString&) { return _takes; },
                .commentsForProject = [](const QString&) { return QList<RefineComment>(); }};
    }

    // Both the direct backup and the automatic service get these same states, queue and secrets,
    // so each sees what the other left behind.
    ManagedCloudBackupShared shared() {
        return {.states = _states,
                .queue = _queue,
                .payloads = _payloads,
                .identity = _identities,
                .secrets = _secrets,
                .folders = _profile.folders(),
                .clock = _clock};
    }

    test::StandInBackend _backend{_clock};
    test::ScriptedSecureStore _secrets;
    IdentityService _identities{_secrets, _clock};
    ManagedCloudBackupPayloadFileStore _payloads{_profile.supportPath()};
    // Built from the backend's address and key, so the backend has to be declared before it.
    const ManagedCloudBackupCloudConfig _config = ManagedCloudBackupCloudConfig::fromSettings(
        _backend.baseUrl().toString(), "", _backend.anonKey());
    DeviceIdentity _identity;
    Project _project;
    QList<TranslationRecording> _takes;
};

TEST_F(AutoBackupOverTheBackendTest, RetriesAFailedUploadWhenItIsDue) {
    HttpClient http({.extraAuthorities = {test::TestAuthority::shared().certificate()}});
    test::BackendSession session(_config, http, _secrets, _clock);
    const auto api = session.client();
    ManagedCloudBackupCloudBackupService enrolling(*api, shared());
    // The first backup is made directly. It enrols the project, without which the service would
    // pass over it, and confirms the first checkpoint.
    ASSERT_TRUE(test::await(enrolling.backUpProject(_project, _identity, accessors())).uploaded);

    const auto service = ManagedCloudBackupAutoBackupService::fromCloudConfig(
        _config, session.service(), accessors(), shared(), dependencies(),
        {.extraAuthorities = {test::TestAuthority::shared().certificate()}});
    // Keeps failing uploads until heal(), so the failure does not depend on how many files are
    // sent.
    _backend.failAlways("put", {.status = 503, .body = ""});
    _clock.advance(1s);
    service->scheduleProjectBackup(_project);
    _clock.advance(60s);
    ASSERT_TRUE(test::waitUntil([&] {
        return !_states.stateForLocalProject("project-1")->lastError.isEmpty() &&
               !service->isRunning();
    }));
    EXPECT_EQ(_states.stateForLocalProject("project-1")->lastError, "503 Signed upload failed");
    ASSERT_TRUE(service->retryDue());
    EXPECT_EQ(*service->retryDue(), _clock.nowUtc() + 300s);

    // Healed before the clock moves: the other way round, the retry could still meet the failing
    // backend and be put off again.
    _backend.heal();
    _clock.advance(300s);
    ASSERT_TRUE(
        test::waitUntil([&] { return _queue.entries().isEmpty() && !service->isRunning(); }));
    const auto state = *_states.stateForLocalProject("project-1");
    EXPECT_EQ(state.lastError, "");
    EXPECT_EQ(state.pendingUploadCount, 0);
    // The clock stands still during the retry, so the time of success can be compared exactly.
    EXPECT_EQ(state.lastSuccessfulBackupAt, _clock.nowUtc());
    // One checkpoint from the enrolment and one from the retry. The retry sends the queued one and
    // does not make a third.
    EXPECT_EQ(_backend.confirmedCheckpoints().size(), 2);
    EXPECT_EQ(state.lastCheckpointId, _backend.confirmedCheckpoints().last().id);
    EXPECT_FALSE(service->retryDue());
    service->dispose();
}

TEST_F(AutoBackupOverTheBackendTest, BindsTheProjectAgainWhenItsSessionWasLost) {
    const QString sessionKey = "managed_cloud_backup_auth_session";
    HttpClient http({.extraAuthorities = {test::TestAuthority::shared().certificate()}});
    test::BackendSession first(_config, http, _secrets, _clock);
    const auto api = first.client();
    ManagedCloudBackupCloudBackupService backups(*api, shared());
    ASSERT_TRUE(test::await(backups.backUpProject(_project, _identity, accessors())).uploaded);
    // Keeps the session as it was after the first backup, to be put back once it has become
    // outdated.
    const QString enrolling = test::await(_secrets.read(sessionKey)).value();

    // The next backup renews the session, and its upload fails. The application then ends
    // before the renewed session is saved: the backend has taken back the refresh token.
    _clock.advance(2h);
    _backend.failAlways("put", {.status = 503, .body = ""});
    // The upload failure comes back as a result here, and the checkpoint stays in the queue.
    ASSERT_TRUE(test::await(backups.backUpProject(_project, _identity, accessors())).failed);
    // Overwrites the renewed session with the old one, which leaves the store as an end before
    // saving would.
    test::await(_secrets.write(sessionKey, enrolling));
    const auto lastStamp = _states.stateForLocalProject("project-1")->lastEntityHlc;
    const qsizetype queued = _queue.entries().size();
    // An empty queue would make the later comparison with this number worthless.
    ASSERT_GT(queued, 0);
    _backend.heal();

    // At the next start the only way in is as a new user, whom the backend refuses the project.
    // Binding it again, with the identity's signed proof, is refused at first: the user is told.
    _clock.advance(300s);
    // Fails a single call, so the next attempt at binding is answered normally.
    _backend.failNext("enroll-project",
                      {.status = 403, .body = R"({"error":"rebind proof refused"})"});
    // A new session service over the same secrets, as after a restart: all it can find is the
    // outdated session.
    const auto session = _config.createSessionService(http, _secrets, _clock);
    const auto service = ManagedCloudBackupAutoBackupService::fromCloudConfig(
        _config, *session, accessors(), shared(), dependencies(),
        {.extraAuthorities = {test::TestAuthority::shared().certificate()}});
    // Nothing has changed in the project, so it is the drain of the queue that runs into the lost
    // session.
    service->drainNow();
    ASSERT_TRUE(test::waitUntil([&] {
        return !_states.stateForLocalProject("project-1")->lastError.isEmpty() &&
               !service->isRunning();
    }));
    CloudBackupState state = *_states.stateForLocalProject("project-1");
    // The refusal is remembered in the state, its message is kept for the user, and the queue
    // keeps all its entries.
    EXPECT_TRUE(state.requiresAuthRebind);
    EXPECT_EQ(state.lastError, "403 rebind proof refused");
    EXPECT_EQ(_queue.entries().size(), queued);

    // When the retry is due, it goes through by itself: every checkpoint confirmed once, and the
    // next one is stamped after the last.
    _clock.advance(300s);
    // No call is made to the service: moving the clock to the due time is what sets off the second
    // attempt.
    ASSERT_TRUE(
        test::waitUntil([&] { return _queue.entries().isEmpty() && !service->isRunning(); }));
    state = *_states.stateForLocalProject("project-1");
    EXPECT_FALSE(state.requiresAuthRebind);
    EXPECT_EQ(state.lastError, "");
    EXPECT_EQ(state.pendingUploadCount, 0);
    ASSERT_EQ(_backend.confirmedCheckpoints().size(), 2);
    // Two paths show two separate checkpoints, and not one that was uploaded and confirmed twice.
    EXPECT_NE(_backend.confirmedCheckpoints().at(0).objectPath,
              _backend.confirmedCheckpoints().at(1).objectPath);
    EXPECT_EQ(state.lastCheckpointId, _backend.confirmedCheckpoints().last().id);
    EXPECT_EQ(state.lastSuccessfulBackupAt, _clock.nowUtc());
    // Equal to the stamp read after the failed backup, so binding again and sending the queued
    // entries did not set it back or move it on.
    EXPECT_EQ(state.lastEntityHlc, lastStamp);
    // One sign-up for the first backup and one for the new user after the restart; the second
    // attempt at binding uses that user again.
    EXPECT_EQ(_backend.requestsTo("signup").size(), 2);
    service->dispose();
}

} // namespace
} // namespace orvel
