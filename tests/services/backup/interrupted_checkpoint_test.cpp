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

/// In the child: queues a checkpoint of the project after another, each sealed for its own
/// identity, and writes how many are queued durably.
TEST(InterruptedCheckpoint, ChildQueuesCheckpoints) {
    ORVEL_CHILD_TEST_VALUE(base, baseVariable);
    test::KeyedInstall install(u"Amina"_s);
    test::TempProfile profile(base);
    ManagedCloudBackupUploadQueueService queue(profile.preferences(), install.clock);
    ManagedCloudBackupPayloadFileStore payloads(
        profile.folders().orvelApplicationSupportDirectory());
    BundleServiceManagedCloudBackupBundleExporter exporter(profile.folders(), install.clock);
    ManagedCloudBackupCheckpointPayloadBuilder builder(
        [&exporter](SyncCheckpoint checkpoint) {
            return exporter.exportSyncBundle(std::move(checkpoint));
        },
        install.clock);
    ManagedCloudBackupCheckpointQueueService checkpoints(queue, payloads, builder);
    for (int round = 0;; ++round) {
        install.clock.advance(1s);
        (void)test::await(checkpoints.queueSyncCheckpoint(
            {.orgId = u"o1"_s,
             .backupProjectId = u"b1"_s,
             .snapshot = snapshotIn(base),
             .identity = install.identity,
             .signingKeyPair = install.signing,
             .exchangeKeyPair = install.exchange,
             .recipientMembers = {selfRecipient(install.identity, install.clock.nowUtc())}}));
        ASSERT_TRUE(test::await(queue.flush()));
        test::tellParent(round + 1);
    }
}

// Each kill falls anywhere in the second checkpoint or the third, after one that was queued.
TEST(InterruptedCheckpoint, LeavesEveryQueuedCheckpointWholeAndNothingElse) {
    test::killChildTestRoundsReadingTakes(
        projectId, u"InterruptedCheckpoint.ChildQueuesCheckpoints"_s, baseVariable,
        [](const QString& base, int /*done*/) {
            test::ReopenedProfile profile(base);
            test::ManualClock clock;
            ManagedCloudBackupUploadQueueService queue(profile.preferences, clock);
            queue.initialize();
            // A newer checkpoint of the project replaces one that waits.
            const QList<CloudBackupUploadQueueEntry> entries = queue.entries();
            ASSERT_EQ(entries.size(), 1);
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
