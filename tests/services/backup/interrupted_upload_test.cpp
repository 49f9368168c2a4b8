// Kills a process while it uploads the checkpoints of its queue, then finishes the queue in another
// run: the backend ends up holding each checkpoint once, with its own bytes, and nothing of the
// queue is left behind.

#include "platform/network/http_client.h"
#include "services/backup/backend/api_client.h"
#include "services/backup/backend/cloud_config.h"
#include "services/backup/payload_store.h"
#include "services/backup/upload_queue_service.h"
#include "services/backup/upload_worker.h"
#include "support/backend/backend_session.h"
#include "support/backend/stand_in_backend.h"
#include "support/child_test.h"
#include "support/manual_clock.h"
#include "support/network/test_authority.h"
#include "support/platform/folder_snapshot.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"

#include <QDir>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* settingsVariable = "ORVEL_INTERRUPTED_UPLOAD";
constexpr int checkpointCount = 6;
const QString authorityFile = u"authority.pem"_s;

QString checkpointId(int index) {
    return u"checkpoint-%1"_s.arg(index);
}

/// Large enough that a kill often falls inside the storage's upload.
QByteArray checkpointBytes(int index) {
    return QByteArray(256 * 1024, static_cast<char>('a' + index));
}

QString objectPath(const QString& orgId, const QString& project, int index) {
    return orgId + u'/' + project + u"/checkpoints/"_s + checkpointId(index) + u".orvel"_s;
}

/// Where the backend is, as the parent hands it to the child.
struct Backend {
    QString url;
    QString anonKey;
    QString orgId;
    QString project;

    [[nodiscard]] QString written(const QString& base) const {
        return QStringList{base, url, anonKey, orgId, project}.join(u'\n');
    }
};

/// The worker of one install at `base`, over a backend that only clients trusting `authority`
/// reach.
struct Uploads {
    Uploads(const QString& base, const Backend& backend, const QList<QSslCertificate>& authority)
        : profile(base), backend(backend), http({.extraAuthorities = authority}) {}

    test::TempProfile profile;
    Backend backend;
    test::ManualClock clock;
    test::ScriptedSecureStore secrets;
    HttpClient http;
    test::BackendSession session{
        ManagedCloudBackupCloudConfig::fromSettings(backend.url, {}, backend.anonKey), http,
        secrets, clock};
    std::unique_ptr<ManagedCloudBackupApiClient> api = session.client();
    ManagedCloudBackupPayloadFileStore payloads{profile.supportPath()};
    // As the application has it: the first load deletes what a kill left of payloads that no entry
    // names any longer.
    ManagedCloudBackupUploadQueueService queue{profile.preferences(), clock, &payloads};
    HttpManagedCloudBackupSignedUploader uploader{*api};
    ManagedCloudBackupUploadWorker worker{
        {.queue = queue, .api = *api, .payloads = payloads, .uploader = uploader}};
};

/// In the child: queues the checkpoints, says so, then uploads them one a pass and says after each
/// how many steps it has done.
TEST(InterruptedUpload, ChildUploadsCheckpoints) {
    ORVEL_CHILD_TEST_VALUE(settings, settingsVariable);
    const QStringList parts = settings.split(u'\n');
    ASSERT_EQ(parts.size(), 5);
    const QString& base = parts[0];
    const Backend backend{
        .url = parts[1], .anonKey = parts[2], .orgId = parts[3], .project = parts[4]};
    Uploads uploads(base, backend, QSslCertificate::fromPath(QDir(base).filePath(authorityFile)));
    uploads.queue.initialize();
    for (int index = 0; index < checkpointCount; ++index) {
        const QByteArray bytes = checkpointBytes(index);
        const CloudBackupUploadQueueEntry entry{
            .id = checkpointId(index),
            .projectId = backend.project,
            .orgId = backend.orgId,
            .kind = CloudBackupUploadKind::checkpoint,
            .objectPath = objectPath(backend.orgId, backend.project, index),
            .objectSha256 = sha256Hex(bytes),
            .objectSizeBytes = bytes.size(),
            .createdAt = uploads.clock.nowUtc() + std::chrono::seconds(index)};
        test::await(uploads.payloads.savePayload(bytes, entry));
        (void)uploads.queue.enqueue(entry);
    }
    ASSERT_TRUE(test::await(uploads.queue.flush()));
    // Counts the queueing as the first step.
    int done = 1;
    test::tellParent(done);
    while (done <= checkpointCount) {
        const ManagedCloudBackupUploadWorkerResult result = test::await(uploads.worker.runOnce(1));
        ASSERT_EQ(result.failedCount, 0);
        done += static_cast<int>(result.uploadedCount);
        test::tellParent(done);
    }
    test::tellParentAndAwaitTheKill("done");
}

/// The stand-in backend on a thread of its own, so that it goes on serving while this thread
/// waits for a child.
class BackendThread {
public:
    BackendThread() {
        _thread.start();
        _context->moveToThread(&_thread);
        call([this] {
            _backend = std::make_unique<test::StandInBackend>(_clock);
            return 0;
        });
    }

    ~BackendThread() {
        call([this] {
            _backend.reset();
            return 0;
        });
        _context->deleteLater();
        _thread.quit();
        _thread.wait();
    }

    BackendThread(const BackendThread&) = delete;
    BackendThread& operator=(const BackendThread&) = delete;

    /// `work` done with the backend on its thread, and its result.
    template <typename Work>
    std::invoke_result_t<Work> call(Work work) {
        std::invoke_result_t<Work> result{};
        QMetaObject::invokeMethod(_context, [&] { result = work(); }, Qt::BlockingQueuedConnection);
        return result;
    }

    test::StandInBackend& backend() { return *_backend; }

private:
    test::ManualClock _clock;
    QThread _thread;
    QObject* _context = new QObject;
    std::unique_ptr<test::StandInBackend> _backend;
};

// Each kill falls anywhere in the child's uploads, from its first to after its last.
TEST(InterruptedUpload, StoresEveryCheckpointOnceWhereverTheKillFalls) {
    BackendThread thread;
    test::StandInBackend& stand = thread.backend();
    const QList<QSslCertificate> authority{test::TestAuthority::shared().certificate()};
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int round = 0; round < 4; ++round) {
        const QTemporaryDir base;
        writeFileDurably(QDir(base.path()).filePath(authorityFile), authority[0].toPem());
        const Backend backend = thread.call([&] {
            return Backend{.url = stand.baseUrl().toString(),
                           .anonKey = stand.anonKey(),
                           .orgId = stand.orgId(),
                           .project = stand.addProject(u"local-%1"_s.arg(round))};
        });
        const auto child = test::startChildTest(u"InterruptedUpload.ChildUploadsCheckpoints"_s,
                                                settingsVariable, backend.written(base.path()));
        const int target = 1 + static_cast<int>(random.bounded(checkpointCount));
        // The child reached its uploads; what came of them is the test's.
        ASSERT_GE(test::killOnceCounted(*child, target, 100ms, random), target);

        // The next start finishes what the killed one left.
        Uploads next(base.path(), backend, authority);
        next.queue.initialize();
        for (int pass = 0; pass < 3 && !next.queue.entries().isEmpty(); ++pass) {
            EXPECT_EQ(test::await(next.worker.runOnce()).failedCount, 0) << "round " << round;
        }
        EXPECT_TRUE(next.queue.entries().isEmpty()) << "round " << round;

        const auto confirmed = thread.call([&] {
            QMap<QString, QString> paths;
            for (const test::ConfirmedCheckpoint& checkpoint : stand.confirmedCheckpoints()) {
                if (checkpoint.backupProjectId == backend.project) {
                    EXPECT_FALSE(paths.contains(checkpoint.objectPath)) << "round " << round;
                    paths.insert(checkpoint.objectPath,
                                 sha256Hex(readFile(stand.storedFile(checkpoint.objectPath))));
                }
            }
            return paths;
        });
        QMap<QString, QString> expected;
        for (int index = 0; index < checkpointCount; ++index) {
            expected.insert(objectPath(backend.orgId, backend.project, index),
                            sha256Hex(checkpointBytes(index)));
        }
        EXPECT_EQ(confirmed, expected) << "round " << round;
        // Payloads go once the queue that no longer holds them is on disk, and what a kill left
        // of them goes with the first load of the next start.
        const QString folder = next.profile.supportPath(u"managed_cloud_backup/payloads"_s);
        EXPECT_TRUE(test::waitUntil([&] { return test::filesBelow(folder).isEmpty(); }))
            << test::filesBelow(folder).join(u", "_s).toStdString();
    }
}

} // namespace
} // namespace orvel
