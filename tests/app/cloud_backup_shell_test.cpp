#include "app/backed_up_restart.h"
#include "app/cloud_backup_automation.h"
#include "platform/preferences/preference_store.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/backup/auto_backup_service.h"
#include "services/backup/records/cloud_backup_state.h"
#include "services/backup/upload_queue_service.h"
#include "support/app/test_app.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/records/builders.h"
#include "utils/json.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

const QString statesKey = u"managed_cloud_backup_states"_s;
const QString queueKey = u"managed_cloud_backup_upload_queue"_s;

class CloudBackupShellTest : public testing::Test {
protected:
    test::TestAppOptions options() {
        return {.clock = &_clock,
                .cloudBackup = ManagedCloudBackupCloudConfig::fromSettings(
                    _backend.baseUrl().toString(), {}, _backend.anonKey()),
                .trustsTestServers = true};
    }

    // Reads the state as persisted in the preferences, not from the running service, so it can be
    // asked for across a restart. It is empty until the key exists and holds an entry for
    // `project-1`; a caller that dereferences the result needs that entry to be there already.
    std::optional<CloudBackupState> stateOf(test::TestApp& app) const {
        const auto text = app.profile.preferences().getString(statesKey);
        if (!text) {
            return std::nullopt;
        }
        const Json states = parseJson(*text);
        return states.contains("project-1")
                   ? std::make_optional(CloudBackupState::fromJson(states["project-1"]))
                   : std::nullopt;
    }

    test::ManualClock _clock;
    // Declared after `_clock`, which its initializer uses: members are built in the order of their
    // declaration.
    test::StandInBackend _backend{_clock};
};

TEST_F(CloudBackupShellTest, BacksUpAChangedProjectAMinuteLater) {
    test::TestApp app(options());
    test::restartBackedUp(app, _backend);

    app.addTake(test::makeTake(u"rec_1"_s));
    ASSERT_TRUE(test::waitUntil([&] { return stateOf(app)->pendingUploadCount == 1; }));
    EXPECT_TRUE(_backend.requestsTo(u"create-upload-url"_s).isEmpty());
    _clock.advance(60s);
    ASSERT_TRUE(test::waitUntil([&] { return !_backend.confirmedCheckpoints().isEmpty(); }));
    // The backend can confirm a checkpoint before the application has written the outcome down, so
    // the state gets a wait of its own before the ids are compared.
    ASSERT_TRUE(test::waitUntil([&] { return stateOf(app)->lastSuccessfulBackupAt.has_value(); }));
    EXPECT_EQ(stateOf(app)->lastCheckpointId, _backend.confirmedCheckpoints()[0].id);
}

TEST_F(CloudBackupShellTest, BacksUpATakeThatCameWithAChangeOfWhatIsShown) {
    test::TestApp app(options());
    test::restartBackedUp(app, _backend);
    // Recording has to be on beforehand, or turning it off inside the batch would change nothing
    // and the take would come alone.
    app.state().settings().setRecording(true);
    {
        // A recording ends in one notification with the take it leaves.
        const auto batch = app.state().batch();
        app.state().settings().setRecording(false);
        app.addTake(test::makeTake(u"rec_1"_s));
    }
    EXPECT_TRUE(test::waitUntil([&] { return stateOf(app)->pendingUploadCount == 1; }));
}

TEST_F(CloudBackupShellTest, BacksUpAtTheNextStartAChangeThatTheLastRunEndedTooSoonToSend) {
    test::TestApp app(options());
    test::restartBackedUp(app, _backend);
    app.addTake(test::makeTake(u"rec_1"_s));
    ASSERT_TRUE(test::waitUntil([&] { return stateOf(app)->pendingUploadCount == 1; }));
    app.save();

    // The application ends within the minute that the backup waits for, twice: the second time
    // once the start's drain has counted the uploads that the queue holds, which are none.
    const auto waitingAfterTheDrain = [&app] {
        // Fetched again at each poll and checked for null, because polling begins right after
        // `start()`.
        const ManagedCloudBackupAutoBackupService* backups = app.context().cloudBackup.service();
        return backups && backups->backupDue() && !backups->isRunning();
    };
    for (int start = 0; start < 2; ++start) {
        app.stop();
        app.start();
        ASSERT_TRUE(test::waitUntil(waitingAfterTheDrain)) << start;
        // The queue is empty here, so a count taken from the queue alone would be 0; the change
        // that was not sent keeps it at 1.
        EXPECT_EQ(stateOf(app)->pendingUploadCount, 1);
    }
    _clock.advance(60s);
    ASSERT_TRUE(test::waitUntil([&] { return !_backend.confirmedCheckpoints().isEmpty(); }));
    EXPECT_TRUE(test::waitUntil([&] {
        return stateOf(app)->lastSuccessfulBackupAt && stateOf(app)->pendingUploadCount == 0;
    })) << stateOf(app)->pendingUploadCount;
}

TEST_F(CloudBackupShellTest, SendsAtTheNextStartTheUploadsThatFailedBefore) {
    test::TestApp app(options());
    test::restartBackedUp(app, _backend);

    _backend.failAlways(u"create-upload-url"_s, {.status = 500});
    app.addTake(test::makeTake(u"rec_1"_s));
    _clock.advance(60s);
    // One text per queued upload: an empty one for an entry without an error, and no texts at all
    // when the key is missing, since `[]` is parsed in its place.
    const auto queueErrors = [&app] {
        QStringList errors;
        const auto text = app.profile.preferences().getString(queueKey);
        for (const Json& entry : parseJson(text.value_or(u"[]"_s))) {
            errors.append(entry.value("lastError", Json("")).get<QString>());
        }
        return errors;
    };
    // Something is queued, every entry has failed and the run is over. Stopping any sooner could
    // leave an entry that was not tried yet.
    ASSERT_TRUE(test::waitUntil([&] {
        return !queueErrors().isEmpty() && !queueErrors().contains(QString()) &&
               !app.context().cloudBackup.service()->isRunning();
    }));
    EXPECT_TRUE(queueErrors().first().startsWith(u"500 create-upload-url failed"_s))
        << queueErrors().first();
    app.save();

    // The application ends before the retry is due, and the backend heals meanwhile: nothing
    // but the start itself takes the uploads up again.
    app.stop();
    _backend.heal();
    _clock.advance(ManagedCloudBackupUploadQueueService::retryDelay);
    app.start();
    ASSERT_TRUE(test::waitUntil([&] { return queueErrors().isEmpty(); }));
    ASSERT_EQ(_backend.confirmedCheckpoints().size(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return stateOf(app)->pendingUploadCount == 0; }));
    EXPECT_EQ(stateOf(app)->lastCheckpointId, _backend.confirmedCheckpoints()[0].id);
    EXPECT_EQ(stateOf(app)->lastError, u""_s);
}

TEST_F(CloudBackupShellTest, StaysAwayFromTheBackendWhenNotConfigured) {
    test::TestAppOptions unconfigured = options();
    unconfigured.cloudBackup.reset();
    test::TestApp app(unconfigured);
    app.addTake(test::makeTake(u"rec_1"_s));
    // Twice the minute that a configured backup waits, so one scheduled by mistake would have sent
    // its request by now.
    _clock.advance(120s);
    app->settle();
    EXPECT_TRUE(_backend.requests().isEmpty());
}

} // namespace
} // namespace orvel
