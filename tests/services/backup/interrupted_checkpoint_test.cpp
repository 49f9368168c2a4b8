// Kills a process while it writes and queues checkpoints of a project, and checks what the kill
// left: the takes it read are as they were, every queued checkpoint has its whole payload, and
// once the next start has swept, no payload of no entry and no half-written bundle is left.

#include "models/identity/trust_recipients.h"
#include "services/backup/checkpoint_queue.h"
#include "services/backup/payload_store.h"
#include "services/backup/upload_queue_service.h"
#include "services/bundles/cloud_backup_bundle_exporter.h"
#include "services/file_delivery/export_cleanup.h"
#include "support/child_test.h"
#include "support/manual_clock.h"
#include "support/platform/folder_snapshot.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/records/takes_on_disk.h"
#include "support/security/keyed_install.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* baseVariable = "ORVEL_INTERRUPTED_CHECKPOINT_BASE";
const QString projectId = u"kano"_s;

ManagedCloudBackupProjectSnapshot snapshotIn(const QString& base) {
    const test::TakesOnDisk takes{.base = base, .projectId = projectId};
    return {.project = test::makeProject(projectId),
            .recordings = takes.takes(),
            .recordingFiles = takes.files()};
}

/// Queues checkpoints of the project in the profile at `base`, each sealed for its own identity.
struct CheckpointsIn {
    explicit CheckpointsIn(QString folder) : base(std::move(folder)) {}

    void queueOne() {
        install.clock.advance(1s);
        (void)test::await(checkpoints.queueSyncCheckpoint(
            {.orgId = u"o1"_s,
             .backupProjectId = u"b1"_s,
             .snapshot = snapshotIn(base),
             .identity = install.identity,
             .signingKeyPair = install.signing,
             .exchangeKeyPair = install.exchange,
             .recipientMembers = {selfRecipient(install.identity, install.clock.nowUtc())}}));
    }

    QString base;
    test::KeyedInstall install{u"Amina"_s};
    test::TempProfile profile{base};
    ManagedCloudBackupUploadQueueService queue{profile.preferences(), install.clock};
    ManagedCloudBackupPayloadFileStore payloads{
        profile.folders().orvelApplicationSupportDirectory()};
    BundleServiceManagedCloudBackupBundleExporter exporter{profile.folders(), install.clock};
    ManagedCloudBackupCheckpointPayloadBuilder builder{[this](SyncCheckpoint checkpoint) {
                                                           return exporter.exportSyncBundle(
                                                               std::move(checkpoint));
                                                       },
                                                       install.clock};
    ManagedCloudBackupCheckpointQueueService checkpoints{queue, payloads, builder};
};

/// In the child: queues a checkpoint of the project after another and writes how many are queued
/// durably.
TEST(InterruptedCheckpoint, ChildQueuesCheckpoints) {
    ORVEL_CHILD_TEST_VALUE(base, baseVariable);
    CheckpointsIn checkpoints(base);
    for (int round = 0;; ++round) {
        checkpoints.queueOne();
        ASSERT_TRUE(test::await(checkpoints.queue.flush()));
        test::tellParent(round + 1);
    }
}

/// In the child: queues one checkpoint and stops the moment it is queued.
TEST(InterruptedCheckpoint, ChildQueuesOneCheckpoint) {
    ORVEL_CHILD_TEST_VALUE(base, baseVariable);
    CheckpointsIn checkpoints(base);
    checkpoints.queueOne();
    test::tellParentAndAwaitTheKill("queued");
}

TEST(InterruptedCheckpoint, KeepsACheckpointOnceItIsQueued) {
    const QTemporaryDir base;
    test::TakesOnDisk{.base = base.path(), .projectId = projectId}.write();
    ASSERT_TRUE(test::killChildTestOnLine(
        {u"InterruptedCheckpoint.ChildQueuesOneCheckpoint"_s, baseVariable, base.path()},
        "queued"));

    test::ReopenedProfile profile(base.path());
    test::ManualClock clock;
    ManagedCloudBackupUploadQueueService queue(profile.preferences, clock);
    queue.initialize();
    ASSERT_EQ(queue.entries().size(), 1);
    ManagedCloudBackupPayloadFileStore payloads(profile.folders.orvelApplicationSupportDirectory());
    EXPECT_NO_THROW(test::await(payloads.verifyPayload(queue.entries()[0])));
}

// Each kill falls anywhere in the second checkpoint or the third, after one that was queued.
TEST(InterruptedCheckpoint, LeavesEveryQueuedCheckpointWholeAndNothingElse) {
    test::killChildTestRoundsReadingTakes(
        projectId, u"InterruptedCheckpoint.ChildQueuesCheckpoints"_s, baseVariable,
        [](const QString& base, int done) {
            test::ReopenedProfile profile(base);
            test::ManualClock clock;
            ManagedCloudBackupUploadQueueService queue(profile.preferences, clock);
            queue.initialize();
            // A newer checkpoint of the project replaces one that waits.
            const QList<CloudBackupUploadQueueEntry> entries = queue.entries();
            ASSERT_EQ(entries.size(), 1);
            // It is the last that the child said was queued, or the one it queued after: the
            // child's clock starts where this one does and moves a second for each.
            ASSERT_TRUE(entries[0].createdAt);
            const auto round = std::chrono::duration_cast<std::chrono::seconds>(
                *entries[0].createdAt - clock.nowUtc());
            EXPECT_GE(round.count(), done);
            EXPECT_LE(round.count(), done + 1);
            const QString support = profile.folders.orvelApplicationSupportDirectory();
            ManagedCloudBackupPayloadFileStore payloads(support);
            EXPECT_NO_THROW(test::await(payloads.verifyPayload(entries[0])));

            test::await(payloads.sweepPayloadsExcept({entries[0].id}));
            EXPECT_EQ(test::filesBelow(QDir(support).filePath(u"managed_cloud_backup/payloads"_s)),
                      QStringList{entries[0].id + u".bin"_s});
            const QString temporary = profile.folders.orvelTempDirectory();
            test::await(sweepAbandonedExportStagingAtStartup(
                profile.folders, Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()) + 1min));
            EXPECT_EQ(test::filesBelow(temporary), QStringList());
        });
}

} // namespace
} // namespace orvel
