/*
 * Drives project backups end to end against a test backend and checks both sides: what the backend
 * received and what the device saved. A backup goes from eligibility and enrolment, through
 * collecting the records and stamping them, to queueing and uploading an encrypted checkpoint and
 * a progress inventory. The tests share one fixture whose clock, secrets, states and queue carry
 * over from one backup to the next within a test, so later assertions depend on earlier backups.
 * Time moves when a test advances the clock, which lets stamps and times be compared exactly.
 */
#include "models/identity/recovery_payload.h"
#include "platform/network/http_client.h"
#include "services/backup/backend/api_client.h"
#include "services/backup/backend/cloud_config.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/cloud_backup_service.h"
#include "services/backup/enrollment_service.h"
#include "services/backup/records/backup_errors.h"
#include "services/backup/recovery_keys.h"
#include "services/backup/upload_queue_service.h"
#include "services/bundles/bundle_service.h"
#include "services/security/identity_service.h"
#include "support/backend/backend_session.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/network/test_authority.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/base64.h"
#include "utils/files.h"
#include "utils/folder_tree.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::BackendFault;

// Raises the flag before it suspends, so a caller that sees the flag set knows the backup has
// reached this wait. The promise is taken by value and so lives in the coroutine's frame for as
// long as the wait lasts.
QCoro::Task<> readOnce(Promise<> read, bool* waiting) {
    *waiting = true;
    co_await read.task();
}

class CloudBackupServiceTest : public ::testing::Test {
protected:
    // The body runs once the members below are built, so the identity service is ready here. The
    // project takes the new identity's fingerprint because a backup is refused to a device that is
    // not the project's creator. The audio of rec_1 is written with known bytes, which tests later
    // look for inside the opened bundle.
    CloudBackupServiceTest() {
        _identity = test::await(_identities.createIdentity("Amina", "en"));
        _project = test::makeProject("project-1");
        _project.creatorFingerprint = _identity.fingerprint;
        TranslationRecording kept = test::makeTake("rec_1");
        kept.filePath = test::makeFile(_profile.supportPath("files/rec_1.m4a"), "take audio");
        _takes = {kept, test::makeTake("rec_2")};
        _comments = {test::makeComment("comment-1", "rec_1")};
    }

    // The lambdas read the fixture's lists when they are called, not when the accessors are made.
    // A take added after a backup has begun but before it collects is therefore part of that
    // backup.
    ManagedCloudBackupProjectAccessors accessors() {
        return {.recordingsForProject = [this](const QString&) { return _takes; },
                .commentsForProject = [this](const QString&) { return _comments; }};
    }

    ManagedCloudBackupManualBackupResult backUp() {
        return test::await(_service.backUpProject(_project, _identity, accessors()));
    }

    /// Begins a backup and gives it once it waits for `read` to read the project's records.
    QCoro::Task<ManagedCloudBackupManualBackupResult> backUpOnceRead(const Promise<>& read) {
        // The lambda and this function each hold a share of the flag, while readOnce gets a raw
        // pointer. That pointer is written before readOnce first suspends, when this function is
        // still here polling the flag.
        const auto waiting = std::make_shared<bool>(false);
        ManagedCloudBackupProjectAccessors waitingForRecords = accessors();
        waitingForRecords.recordsRead = [read, waiting] { return readOnce(read, waiting.get()); };
        auto backup = _service.backUpProject(_project, _identity, waitingForRecords);
        // Returning any sooner would let the caller move the clock or start another backup before
        // this one reaches its wait, and the order the overlap tests rely on would be lost.
        EXPECT_TRUE(test::waitUntil([&] { return *waiting; }));
        return backup;
    }

    // Gives back a copy of the exception so that a test can look at its reason or message. An
    // exception of another type is not caught here and fails the test as itself.
    template <typename Exception>
    Exception failure() {
        try {
            backUp();
        } catch (const Exception& error) {
            return error;
        }
        // Thrown outside the try block, so the handler above cannot take it for the expected
        // failure, even if Exception were a base of std::runtime_error.
        throw std::runtime_error("The backup did not fail as expected");
    }

    // Declaration order matters from here on: members are built top to bottom and destroyed in
    // reverse. The backend needs the clock, the session needs the backend's configuration, the
    // HTTP client and the secrets, and the service needs the client and the stores, so each comes
    // after what it is given.
    test::TempProfile _profile;
    test::ManualClock _clock;
    test::StandInBackend _backend{_clock};
    test::ScriptedSecureStore _secrets;
    HttpClient _http{{.extraAuthorities = {test::TestAuthority::shared().certificate()}}};
    test::BackendSession _session{_backend.config(), _http, _secrets, _clock};
    // Comes before the service, whose initialiser dereferences this pointer.
    std::unique_ptr<ManagedCloudBackupApiClient> _api = _session.client();
    IdentityService _identities{_secrets, _clock};
    ManagedCloudBackupStateService _states{_profile.preferences(), _clock};
    ManagedCloudBackupUploadQueueService _queue{_profile.preferences(), _clock};
    ManagedCloudBackupPayloadFileStore _payloads{_profile.supportPath()};
    ManagedCloudBackupCloudBackupService _service{*_api,
                                                  {.states = _states,
                                                   .queue = _queue,
                                                   .payloads = _payloads,
                                                   .identity = _identities,
                                                   .secrets = _secrets,
                                                   .folders = _profile.folders(),
                                                   .clock = _clock}};
    DeviceIdentity _identity;
    Project _project;
    QList<TranslationRecording> _takes;
    QList<RefineComment> _comments;
};

TEST_F(CloudBackupServiceTest, EnrolsAndUploadsWhatOnlyItAndTheOrganisationCanOpen) {
    const auto result = backUp();
    EXPECT_TRUE(result.uploaded);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(_backend.requestsTo("support-org-bootstrap").size(), 2);
    ASSERT_EQ(_backend.confirmedCheckpoints().size(), 1);
    const auto checkpoint = _backend.confirmedCheckpoints()[0];
    EXPECT_EQ(result.state.lastCheckpointId, checkpoint.id);
    // Equality holds to the tick because nothing advances the clock during the backup.
    EXPECT_EQ(result.state.lastSuccessfulBackupAt, _clock.nowUtc());
    // The stamp's node is the device's fingerprint, which tells apart stamps of equal time and
    // counter made on different devices.
    EXPECT_EQ(result.state.lastEntityHlc->nodeId, _identity.fingerprint);
    EXPECT_EQ(result.state.creatorFingerprint, _identity.fingerprint);
    EXPECT_EQ(result.state.networkPolicy, CloudBackupNetworkPolicy::wifiAndMobile);
    EXPECT_EQ(_states.stateForLocalProject("project-1"), result.state);
    EXPECT_TRUE(_queue.entries().isEmpty());

    // The organisation holds the identity's seeds and the project's recovery key.
    ASSERT_EQ(_backend.recoveredIdentityPayloads().size(), 1);
    EXPECT_EQ(RecoveryPayload::fromBytes(_backend.recoveredIdentityPayloads()[0]),
              test::await(_identities.exportSeed()));
    const QString keyName =
        SecureStorageManagedCloudBackupProjectRecoveryKeyStore::storageKey("project-1");
    EXPECT_EQ(encodeBase64(_backend.projectRecoveryKeys().value(0)),
              _secrets.entries.value(keyName));

    // Opening the stored checkpoint with the organisation's key pair and the device's public
    // exchange key shows that the organisation can read it without any secret of the device.
    BundleService bundles(_profile.folders(), _clock);
    const QString folder = _profile.supportPath("opened");
    QDir().mkpath(folder);
    const auto opened = test::await(bundles.importEncryptedBundle(
        _backend.storedFile(checkpoint.objectPath), folder, _backend.orgKeyPair(),
        _backend.orgFingerprint(), ExchangePublicKey{_identity.publicExchangeKey}));
    EXPECT_EQ(opened.manifest.bundleType, BundleType::sync);
    EXPECT_FALSE(opened.manifest.recordings.isEmpty());
    EXPECT_EQ(readFile(opened.audioFiles.value("rec_1")), "take audio");
    EXPECT_TRUE(opened.manifest.fullProjectState.has_value());

    // The inventory is parsed as JSON straight from the stored file, with no key, unlike the
    // checkpoint bundle above. It carries counts: two takes and one comment, as the constructor
    // set them up.
    ASSERT_EQ(_backend.confirmedEntities().size(), 1);
    const Json inventory =
        parseJson(readFile(_backend.storedFile(_backend.confirmedEntities()[0])));
    EXPECT_EQ(inventory["projectId"].get<QString>(), result.state.projectId);
    EXPECT_EQ(inventory["recordingCount"], 2);
    EXPECT_EQ(inventory["commentCount"], 1);
    EXPECT_TRUE(
        _backend.confirmedEntities()[0].contains("/progress_inventory/progress-checkpoint-"));
}

TEST_F(CloudBackupServiceTest, StampsEachBackupAfterTheLast) {
    const auto first = backUp();
    // A clock set back still gives a later stamp.
    _clock.advance(-std::chrono::seconds(1));
    const auto second = backUp();
    EXPECT_TRUE(second.uploaded);
    // If the first backup was stamped (T, c), the clock now reads T minus one second. The second
    // stamp keeps T and becomes (T, c + 1), which still sorts after the first.
    EXPECT_EQ(second.state.lastEntityHlc->wallTime, first.state.lastEntityHlc->wallTime);
    EXPECT_EQ(second.state.lastEntityHlc->counter, first.state.lastEntityHlc->counter + 1);
    const auto completes = _backend.requestsTo("complete-upload");
    // Each backup here completes two uploads, the checkpoint and then the inventory. After two
    // backups there are four requests, so size() - 2 is index 2, the second backup's checkpoint.
    const Json lastCheckpoint = parseJson(completes[completes.size() - 2].body);
    EXPECT_EQ(lastCheckpoint["kind"], "checkpoint");
    // The new checkpoint names the one it builds on, taken from the state the first backup saved.
    EXPECT_EQ(lastCheckpoint["expectedBaseCheckpointId"].get<QString>(),
              first.state.lastCheckpointId);
    // The second backup finds the saved state and enrols no more.
    EXPECT_EQ(_backend.requestsTo("enroll-project").size(), 1);
}

TEST_F(CloudBackupServiceTest, StampsABackupWhenItCollectsTheProject) {
    (void)backUp();
    // This backup begins first but waits for the records to be read, so it collects last.
    const Promise<> read;
    // With the first backup at T, the waiting one begins at T+1 s, the next runs whole at T+2 s,
    // and the waiting one collects at T+3 s. A stamp taken at its beginning would be T+1 s and
    // sort before the backup that overtook it.
    _clock.advance(std::chrono::seconds(1));
    auto earlier = backUpOnceRead(read);
    _clock.advance(std::chrono::seconds(1));
    (void)backUp();
    // Added after the overtaking backup has finished, so the waiting backup alone can hold it.
    // That is why the last inventory must count three recordings.
    _takes.append(test::makeTake("rec_3"));
    _clock.advance(std::chrono::seconds(1));
    read.resolve();
    EXPECT_TRUE(test::await(std::move(earlier)).uploaded);

    // Its checkpoint holds the newest work, so it is the one the project's state names.
    const CloudBackupState state = *_states.stateForLocalProject("project-1");
    EXPECT_EQ(state.lastCheckpointId, _backend.confirmedCheckpoints().last().id);
    // T+3 s, the moment of collecting.
    EXPECT_EQ(state.lastEntityHlc->wallTime, _clock.nowUtc());
    const Json inventory =
        parseJson(readFile(_backend.storedFile(_backend.confirmedEntities().last())));
    EXPECT_EQ(inventory["recordingCount"], 3);
}

// The wall clock may go back between two backups that overlap: the one that collects last still
// stamps after the other, which began later but was stamped first.
TEST_F(CloudBackupServiceTest, StampsOverlappingBackupsInTheOrderTheyCollectWhenTheClockGoesBack) {
    (void)backUp();
    const Promise<> read;
    _clock.advance(std::chrono::seconds(1));
    auto earlier = backUpOnceRead(read);
    const HlcTimestamp between = *backUp().state.lastEntityHlc;
    // The clock goes from T+1 s, where the overtaking backup was stamped, to T+0.5 s. That is
    // still later than the very first backup at T, so comparing with the state as it was when the
    // waiting backup began would give T+0.5 s. Only the state as it is at collection leads to T+1
    // s with the counter raised by one.
    _clock.advance(-std::chrono::milliseconds(500));
    read.resolve();
    (void)test::await(std::move(earlier));

    const HlcTimestamp last = *_states.stateForLocalProject("project-1")->lastEntityHlc;
    EXPECT_EQ(last.wallTime, between.wallTime);
    EXPECT_EQ(last.counter, between.counter + 1);
    EXPECT_EQ(_states.stateForLocalProject("project-1")->lastCheckpointId,
              _backend.confirmedCheckpoints().last().id);
}

// Covers both ways a bundle leaves the temporary folder: stored as a payload for the queue, or
// removed because storing it failed.
TEST_F(CloudBackupServiceTest, LeavesNoWrittenBundleBehindWhetherOrNotItWasQueued) {
    const QDir temporary(_profile.folders().orvelTempDirectory());
    const auto leftOver = [&] {
        // Hidden entries are listed too, so a temporary file whose name starts with a dot counts
        // as left over.
        return temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    (void)backUp();
    EXPECT_EQ(leftOver(), QStringList());

    // The payloads cannot be stored, so the written bundle is never taken from where it lies.
    deleteTreeQuietly(_profile.supportPath("managed_cloud_backup/payloads"));
    // A plain file now bears the folder's name, so nothing can be created below that path. Unlike
    // withdrawn permissions, this also stops a process that runs as root.
    test::makeFile(_profile.supportPath("managed_cloud_backup/payloads"), "not a folder");
    _clock.advance(std::chrono::seconds(1));
    EXPECT_THROW(backUp(), std::exception);
    EXPECT_EQ(leftOver(), QStringList());
}

// Puts the project into the state of one recovered on another install, then checks that backing up
// joins the existing backup project instead of creating a second one.
TEST_F(CloudBackupServiceTest, RebindsARecoveredProjectWithASignedProof) {
    const auto first = backUp();
    _states.saveState("project-1",
                      first.state.copyWith({.enabled = false, .requiresAuthRebind = true}));
    // A new install signs in as another anonymous user, who may write only after the re-binding.
    test::await(_secrets.remove("managed_cloud_backup_auth_session"));
    _clock.advance(std::chrono::seconds(1));
    // Works on the same secure store, from which the saved session has just been removed, so it
    // has to sign up again. The identity's keys are still there, and the proof can be signed with
    // them.
    test::BackendSession newInstall(_backend.config(), _http, _secrets, _clock);
    const auto api = newInstall.client();
    // Shares the fixture's stores, and so finds the state that asks for the re-binding.
    ManagedCloudBackupCloudBackupService fresh(*api, {.states = _states,
                                                      .queue = _queue,
                                                      .payloads = _payloads,
                                                      .identity = _identities,
                                                      .secrets = _secrets,
                                                      .folders = _profile.folders(),
                                                      .clock = _clock});
    const auto again = test::await(fresh.backUpProject(_project, _identity, accessors()));
    EXPECT_TRUE(again.uploaded);
    EXPECT_EQ(again.state.projectId, first.state.projectId);
    EXPECT_FALSE(again.state.requiresAuthRebind);
    const Json rebind = parseJson(_backend.requestsTo("enroll-project").last().body);
    // The request names the backup project it claims and carries a signature, which a first
    // enrolment has no need of.
    EXPECT_EQ(rebind["recoveredBackupProjectId"].get<QString>(), first.state.projectId);
    EXPECT_TRUE(rebind.contains("identityProofSignature"));
    EXPECT_EQ(_backend.requestsTo("signup").size(), 2);
}

TEST_F(CloudBackupServiceTest, ABackupThatOutlivesTheApplicationsStoresEndsQuietly) {
    // Keeps the three stores together so that a single reset destroys them all at once.
    struct Stores {
        Stores(PreferenceStore& preferences, const Clock& clock, const QString& folder)
            : states(preferences, clock), queue(preferences, clock), payloads(folder) {}

        ManagedCloudBackupStateService states;
        ManagedCloudBackupUploadQueueService queue;
        ManagedCloudBackupPayloadFileStore payloads;
    };
    auto stores = std::make_unique<Stores>(_profile.preferences(), _clock, _profile.supportPath());
    // The service stays, as the flow that backs up keeps it, while the application's stores go.
    ManagedCloudBackupCloudBackupService outliving(*_api, {.states = stores->states,
                                                           .queue = stores->queue,
                                                           .payloads = stores->payloads,
                                                           .identity = _identities,
                                                           .secrets = _secrets,
                                                           .folders = _profile.folders(),
                                                           .clock = _clock});
    // The task is created before endsCancelled can call the lambda, so the stores go after the
    // backup has begun. It must then end as cancelled and not go on to use them.
    EXPECT_TRUE(test::endsCancelled(outliving.backUpProject(_project, _identity, accessors()),
                                    [&] { stores.reset(); }));
}

TEST_F(CloudBackupServiceTest, RefusesIneligibleAndMismatchedProjectsBeforeQueueing) {
    _project.creatorFingerprint = "someone else";
    const auto refused = failure<ManagedCloudBackupProjectBackupException>();
    EXPECT_EQ(refused.reason(), ManagedCloudBackupEligibilityReason::notProjectCreator);
    // Eligibility is decided on the device: not even the organisation's details have been asked
    // for when the backup is refused.
    EXPECT_TRUE(_backend.requests().isEmpty());

    _project.creatorFingerprint = _identity.fingerprint;
    (void)backUp();
    // Copies the saved state and changes nothing but the organisation, so the mismatch is the one
    // thing that can stop the next backup.
    _states.saveState("project-1", [&] {
        CloudBackupState other = *_states.stateForLocalProject("project-1");
        other.orgId = "another-org";
        return other;
    }());
    const auto mismatched = failure<CloudBackupStateError>();
    EXPECT_STREQ(mismatched.what(), "Cloud backup state does not match the support org");
    EXPECT_TRUE(_queue.entries().isEmpty());
}

TEST_F(CloudBackupServiceTest, RecordsAFailedUploadOnTheProject) {
    // The backend keeps refusing the file uploads until heal() is called, while enrolment still
    // succeeds. The backup thus gets as far as its queue, and the failure comes back in the result
    // instead of as an exception.
    _backend.failAlways("put", {.status = 503, .body = R"({"message":"storage unavailable"})"});
    const auto result = backUp();
    EXPECT_TRUE(result.failed);
    EXPECT_FALSE(result.uploaded);
    EXPECT_EQ(result.state.lastError,
              R"(503 Signed upload failed: {"message":"storage unavailable"})");
    // Both the checkpoint and the inventory are still waiting in the queue.
    EXPECT_EQ(result.state.pendingUploadCount, 2);
    EXPECT_EQ(_states.stateForLocalProject("project-1")->lastError, result.state.lastError);

    _takes[0].filePath = _profile.supportPath("files/gone.m4a");
    _backend.heal();
    // An error this early, before anything is queued, is thrown to the caller, in contrast to the
    // failed upload above, which is reported in the result.
    _backend.failNext("support-org-bootstrap", {.status = 500, .body = R"({"error":"down"})"});
    EXPECT_THROW(backUp(), ManagedCloudBackupApiException);
}

// A checkpoint without a recording that cannot be read would pass for the whole project: the
// backup stops, on the project's state too, in words that say which recording it is.
TEST_F(CloudBackupServiceTest, NamesTheRecordingThatCannotBeReadAndQueuesNothing) {
    // On Linux this counts as a regular file and the process may open it, but reading from its
    // start fails because nothing is mapped at address zero. It fails for root as well, which a
    // file without read permission would not. Systems without it skip the test.
    const QString failing = u"/proc/self/mem"_s;
    if (!QFileInfo(failing).isFile()) {
        GTEST_SKIP() << "No file here fails as it is read";
    }
    _project.name = u"Kano"_s;
    _takes[0].label = u"Morning"_s;
    // Each case pairs one change to the fixture with the name the error must show: the project and
    // the take, those two and the voice message, or the project and the key term.
    const QList<std::pair<std::function<void()>, QString>> cases = {
        {[&] { _takes[0].filePath = failing; }, uR"("Kano · Morning")"_s},
        {[&] { _comments[0].audioPath = failing; }, uR"("Kano · Morning · 🎤 Voice message")"_s},
        {[&] {
             _project.keyTerms.insert(u"t_light"_s, {.id = u"t_light"_s,
                                                     .term = {.label = u"Light"_s},
                                                     .translation = {.audioPath = failing}});
         },
         uR"("Kano · Light")"_s},
    };
    // Copied before the first case runs, because that case overwrites the path in place. Every
    // round starts by restoring the take, the comments and the key terms, so exactly one recording
    // is unreadable at a time.
    const TranslationRecording readable = _takes[0];
    for (const auto& [makeUnreadable, name] : cases) {
        SCOPED_TRACE(name.toStdString());
        _takes[0] = readable;
        _comments = {test::makeComment("comment-1", "rec_1")};
        _project.keyTerms = {};
        makeUnreadable();
        const QString expected = u"Could not read stored audio for "_s + name + u'.';
        EXPECT_EQ(failure<ManagedCloudBackupManualBackupException>().message(), expected);
        // A state exists although no backup has succeeded yet, since enrolment saves it before the
        // audio is read. The error therefore has a place to be recorded.
        EXPECT_EQ(_states.stateForLocalProject("project-1")->lastError, expected);
        EXPECT_EQ(_queue.pendingCount(_states.stateForLocalProject("project-1")->projectId), 0);
    }
}

// No backup text can name a picture, so one that cannot be read goes where a picture whose file is
// gone goes, rather than failing the project's every backup without a word of why.
TEST_F(CloudBackupServiceTest, LeavesOutAPictureThatCannotBeReadAndBacksUpTheRest) {
    const QString failing = u"/proc/self/mem"_s;
    if (!QFileInfo(failing).isFile()) {
        GTEST_SKIP() << "No file here fails as it is read";
    }
    const QString seen = test::makeFile(_profile.supportPath("files/seen.png"), "picture");
    // The unreadable picture comes first, so leaving it out must not end the loop before the
    // readable one is reached.
    _comments[0].images = {{.id = u"unreadable"_s, .path = failing},
                           {.id = u"seen"_s, .path = seen}};
    const auto result = backUp();
    EXPECT_TRUE(result.uploaded);
    // Leaving out a picture is not recorded as an error, unlike an unreadable recording, which
    // stops the backup.
    EXPECT_TRUE(result.state.lastError.isEmpty());

    BundleService bundles(_profile.folders(), _clock);
    const QString folder = _profile.supportPath("opened");
    QDir().mkpath(folder);
    const auto opened = test::await(bundles.importEncryptedBundle(
        _backend.storedFile(_backend.confirmedCheckpoints().at(0).objectPath), folder,
        _backend.orgKeyPair(), _backend.orgFingerprint(),
        ExchangePublicKey{_identity.publicExchangeKey}));
    EXPECT_EQ(readFile(opened.audioFiles.value("rec_1")), "take audio");
    ASSERT_EQ(opened.manifest.comments.size(), 1);
    const QList<BundleCommentImage> images = opened.manifest.comments.first().images;
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images.first().id, u"seen"_s);
    // The manifest's filename is the key under which the import lists the extracted picture, so
    // the two have to agree for the bytes to be found.
    EXPECT_EQ(readFile(opened.commentImageFiles.value(images.first().filename)), "picture");
}

TEST_F(CloudBackupServiceTest, EnrolsUnderThePolicyAskedForAndSavesOnlyAUsableAnswer) {
    // Calls enrolment directly, without a backup around it, but on the fixture's states, so what
    // it saves can be read back from there.
    ManagedCloudBackupEnrollmentService enrollment(*_api, _identities, _states, _secrets);
    const ExchangeKeyPair exchange = test::await(_identities.getExchangeKeyPair());
    const auto enrol = [&](ManagedCloudBackupEnrollment request) {
        return test::await(enrollment.enrollWithDefaultSupportOrg(std::move(request)));
    };
    // The return type is plain auto, so the value is copied out of the parsed document, a
    // temporary that is gone when the lambda returns.
    const auto sentPolicy = [&] {
        return parseJson(_backend.requestsTo("enroll-project").last().body)["networkPolicy"];
    };
    (void)enrol({.localProjectId = "project-1",
                 .appProjectId = "project-1",
                 .identity = _identity,
                 .exchangeKeyPair = exchange,
                 .networkPolicy = CloudBackupNetworkPolicy::wifiOnly});
    EXPECT_EQ(sentPolicy(), "wifi_only");
    // A copy, kept to show further down that a failed enrolment leaves the saved state as it was.
    const CloudBackupState saved = *_states.stateForLocalProject("project-1");

    // Whatever the answer says, a project just enrolled needs no binding again; an answer that
    // names no backup project changes nothing here.
    _backend.failNext("enroll-project",
                      {.status = 200,
                       .body = R"({"state":{"projectId":"bp-9","orgId":"org-support",)"
                               R"("requiresAuthRebind":true}})"});
    // The answer says a re-binding is required, yet both the returned and the saved state must say
    // it is not. The request also leaves out the policy, which makes the default, wifi_and_mobile,
    // the one that is sent.
    EXPECT_FALSE(enrol({.localProjectId = "project-2",
                        .appProjectId = "project-2",
                        .identity = _identity,
                        .exchangeKeyPair = exchange})
                     .state.requiresAuthRebind);
    EXPECT_EQ(sentPolicy(), "wifi_and_mobile");
    EXPECT_FALSE(_states.stateForLocalProject("project-2")->requiresAuthRebind);
    // The state in this answer has an organisation but no projectId, so it is rejected before
    // anything is saved over project-1.
    _backend.failNext("enroll-project", {.status = 200, .body = R"({"state":{"orgId":"o"}})"});
    EXPECT_THROW(enrol({.localProjectId = "project-1",
                        .appProjectId = "project-1",
                        .identity = _identity,
                        .exchangeKeyPair = exchange}),
                 std::invalid_argument);
    EXPECT_EQ(_states.stateForLocalProject("project-1"), saved);

    // A re-binding is signed, so it is refused without the keys before the backend hears of it.
    const qsizetype sent = _backend.requestsTo("enroll-project").size();
    // Naming a recovered backup project makes this a re-binding, and the request brings no signing
    // keys. The unchanged request count below shows that the refusal happens before anything is
    // sent.
    EXPECT_THROW(enrol({.localProjectId = "project-1",
                        .appProjectId = "project-1",
                        .identity = _identity,
                        .exchangeKeyPair = exchange,
                        .recoveredBackupProjectId = saved.projectId}),
                 CloudBackupStateError);
    EXPECT_EQ(_backend.requestsTo("enroll-project").size(), sent);
}

} // namespace
} // namespace orvel
