// Kills a process that queues and uploads checkpoints at random moments, under changing faults of
// the backend, and checks that nothing queued is lost or confirmed twice, and that no payload is
// left behind.
//
//   backup_soak ROUNDS               the whole run, with the backend in this process
//   backup_soak --child FOLDER URL   one life of the backing-up process (run by the above)
//   backup_soak --finish FOLDER URL  one last life that uploads whatever is left, an hour later

#include "platform/network/http_client.h"
#include "platform/preferences/preference_store.h"
#include "services/backup/backend/api_client.h"
#include "services/backup/backend/cloud_config.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/checkpoint_queue.h"
#include "services/backup/payload_store.h"
#include "services/backup/upload_queue_service.h"
#include "services/backup/upload_worker.h"
#include "services/bundles/cloud_backup_bundle_exporter.h"
#include "support/backend/backend_session.h"
#include "support/backend/stand_in_backend.h"
#include "support/network/test_authority.h"
#include "support/platform/scripted_secure_store.h"
#include "support/shifted_clock.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>

using namespace orvel;
using namespace std::chrono_literals;

namespace {

// soak() saves the backup state under this id and live() looks it up by the same one; with two
// different ids live() would have no state to read.
const QString localProject = QStringLiteral("project-1");

QCoro::Task<QString> writeSealedStandIn(QString folder, SyncCheckpoint checkpoint) {
    // bounded() leaves out its upper end, so a payload has from 65,536 to 131,071 bytes.
    QByteArray bytes(64 * 1024 + QRandomGenerator::global()->bounded(64 * 1024), Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / 4);
    const QString path = folder + "/" + checkpoint.checkpointId.value() + ".orvel";
    writeFileDurably(path, bytes);
    co_return path;
}

/// The lines of a file that may not be written yet.
QStringList lines(const QString& path) {
    return QString::fromUtf8(tryReadFile(path).value_or(QByteArray()))
        .split(u'\n', Qt::SkipEmptyParts);
}

// Both modes build the same parts over the same folder, so each life takes up the queue, the
// payloads and the journal where the last one was killed. Finishing moves the clock that the
// session, states, queue and builder share forward by an hour, queues nothing new and returns once
// the queue is empty. Otherwise the loop runs until the kill or a failed flush.
int live(const QString& folder, const QUrl& backend, bool finishing) {
    const test::ShiftedClock clock(finishing ? 1h : 0h);
    PreferenceStore preferences(folder + "/preferences.sqlite");
    test::await(preferences.open());
    test::ScriptedSecureStore secrets;
    HttpClient http({.extraAuthorities = QSslCertificate::fromPath(folder + "/authority.pem")});
    test::BackendSession session(
        ManagedCloudBackupCloudConfig::fromSettings(backend.toString(), {}, "anon-key-for-tests"),
        http, secrets, clock);
    const auto api = session.client();
    ManagedCloudBackupStateService states(preferences, clock);
    states.initialize();
    ManagedCloudBackupUploadQueueService queue(preferences, clock);
    queue.initialize();
    ManagedCloudBackupPayloadFileStore payloads(folder + "/support");
    // As the application does at its start.
    QStringList queued;
    for (const CloudBackupUploadQueueEntry& entry : queue.entries()) {
        queued.append(entry.id);
    }
    // Whatever is not in the list counts as a leftover of a killed life, so the sweep has to come
    // before this life queues its first checkpoint.
    test::await(payloads.sweepPayloadsExcept(queued));
    // A kill after the queue made a checkpoint durable but before the journal had it leaves one
    // that the journal lacks, which this life will upload: it counts as queued.
    const QString journalPath = folder + "/queued.txt";
    const QStringList journaled = lines(journalPath);
    QFile journal(journalPath);
    if (!journal.open(QIODevice::Append)) {
        return 1;
    }
    // With a and b in the queue and only a in the journal, b is added. An id must not stand there
    // twice, as soak() counts each line as one checkpoint.
    for (const QString& id : queued) {
        if (!journaled.contains(id)) {
            journal.write(id.toUtf8() + '\n');
        }
    }
    journal.flush();
    syncFile(journalPath);
    HttpManagedCloudBackupSignedUploader uploader(*api);
    ManagedCloudBackupUploadWorker worker({.queue = queue,
                                           .api = *api,
                                           .payloads = payloads,
                                           .uploader = uploader,
                                           .states = &states});
    ManagedCloudBackupCheckpointPayloadBuilder builder(
        [folder](SyncCheckpoint checkpoint) {
            return writeSealedStandIn(folder + "/staging", std::move(checkpoint));
        },
        clock);
    ManagedCloudBackupCheckpointQueueService checkpoints(queue, payloads, builder);
    ensureFolder(folder + "/staging");
    const CloudBackupState state = *states.stateForLocalProject(localProject);

    if (finishing) {
        // A life that neither fails nor empties the queue would stay in this loop; soak() stops
        // waiting for it after 120 seconds and reports the run as failed.
        while (!queue.entries().isEmpty()) {
            const auto result = test::await(worker.runOnce());
            if (result.failedCount > 0) {
                std::fprintf(stderr, "An upload failed on a healed backend\n");
                return 1;
            }
        }
        test::await(preferences.flush());
        return 0;
    }
    for (;;) {
        const auto queued = test::await(checkpoints.queueSyncCheckpoint(
            {.orgId = state.orgId,
             .backupProjectId = state.projectId,
             .snapshot = {.project = {.id = localProject}},
             .recipientMembers = {TrustMember{.fingerprint = "fp"}}}));
        // Only what the queue holds durably counts as queued.
        if (!test::await(queue.flush())) {
            return 1;
        }
        // The id is journaled after the queue holds it and before the upload starts. A kill just
        // before this line is made good by the next life, which finds the id in the queue.
        // Uploading first could leave a confirmed checkpoint that the journal does not know, which
        // soak() counts as unqueued.
        journal.write(queued.entry.id.toUtf8() + '\n');
        journal.flush();
        syncFile(journal.fileName());
        (void)test::await(worker.runOnce());
    }
}

int soak(const QString& program, int rounds) {
    QTemporaryDir folder;
    const SystemClock clock;
    // The backend lives in this process, so it outlives each killed child and its list of
    // confirmed checkpoints spans the whole run.
    test::StandInBackend backend(clock);
    QFile authority(folder.filePath("authority.pem"));
    if (!authority.open(QIODevice::WriteOnly) ||
        authority.write(test::TestAuthority::shared().certificate().toPem()) < 0) {
        return 1;
    }
    authority.close();
    {
        // The scope ends this store before a child opens the same file, and the flush at its end
        // makes sure that the state is there to be read.
        PreferenceStore preferences(folder.filePath("preferences.sqlite"));
        test::await(preferences.open());
        ManagedCloudBackupStateService states(preferences, clock);
        states.initialize();
        states.saveState(localProject, {.projectId = backend.addProject(localProject),
                                        .orgId = backend.orgId(),
                                        .enabled = true});
        test::await(preferences.flush());
    }
    const QStringList routes = {"put", "complete-upload", "create-upload-url", "signup"};
    // Runs one child process and says whether it started and ended as expected. Without a kill
    // time the child has to end by itself with exit code 0; a killed one only has to be gone.
    const auto live = [&](const QString& mode, std::optional<int> killAfterMs) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, {mode, folder.path(), backend.baseUrl().toString()});
        if (!test::waitUntil([&] { return child.state() == QProcess::Running; })) {
            return false;
        }
        // The condition of this wait is never true, so it just lets the time pass. A plain sleep
        // would not do, since the backend has to answer the child from this process meanwhile.
        if (killAfterMs) {
            (void)test::waitUntil([] { return false; }, std::chrono::milliseconds(*killAfterMs));
            child.kill();
        }
        return test::waitUntil([&] { return child.state() == QProcess::NotRunning; }, 120s) &&
               (killAfterMs || child.exitCode() == 0);
    };
    for (int round = 0; round < rounds; ++round) {
        backend.heal();
        const QString route = routes[QRandomGenerator::global()->bounded(routes.size())];
        // bounded(3) gives 0, 1 or 2, so about two rounds in three have a fault: a status from 500
        // to 503 for the next one to three requests of the chosen route.
        if (QRandomGenerator::global()->bounded(3) != 0) {
            backend.failNext(route, {.status = 500 + int(QRandomGenerator::global()->bounded(4))},
                             1 + int(QRandomGenerator::global()->bounded(3)));
        }
        // The kill falls 200 to 1,999 ms after the child is seen running, so it can hit the start
        // of a life as well as its queueing or uploading.
        if (!live("--child", 200 + int(QRandomGenerator::global()->bounded(1800)))) {
            std::fprintf(stderr, "Round %d did not start or end\n", round);
            return 1;
        }
    }
    backend.heal();
    if (!live("--finish", std::nullopt)) {
        std::fprintf(stderr, "The last life did not upload what was left\n");
        return 1;
    }

    const QStringList queued = lines(folder.filePath("queued.txt"));
    QHash<QString, int> confirmed;
    for (const auto& checkpoint : backend.confirmedCheckpoints()) {
        ++confirmed[QFileInfo(checkpoint.objectPath).completeBaseName()];
    }
    // A checkpoint holds the whole project, so one that waited when a newer one was queued was
    // replaced by it: it is lost only when nothing queued after it was confirmed either.
    int lost = 0;
    int replaced = 0;
    bool laterConfirmed = false;
    // Goes from the newest to the oldest. With a, b, c and d queued and only b confirmed, d and c
    // are lost, as nothing after them was confirmed, and a is replaced by b.
    for (auto id = queued.crbegin(); id != queued.crend(); ++id) {
        if (confirmed.value(*id) == 1) {
            laterConfirmed = true;
        } else if (confirmed.contains(*id) || !laterConfirmed) {
            // An id confirmed more than once lands here too, and is counted again below as
            // confirmed twice.
            ++lost;
        } else {
            ++replaced;
        }
    }
    int twice = 0;
    int unqueued = 0;
    for (auto count = confirmed.cbegin(); count != confirmed.cend(); ++count) {
        twice += count.value() > 1 ? 1 : 0;
        unqueued += queued.contains(count.key()) ? 0 : 1;
    }
    const int leftPayloads = int(QDir(folder.filePath("support/managed_cloud_backup/payloads"))
                                     .entryList(QDir::Files)
                                     .size());
    std::printf("%d kills, %lld checkpoints queued, %lld confirmed, %d replaced by a newer one, "
                "%d lost, %d confirmed twice, %d confirmed unqueued, %d payload files left\n",
                rounds, qint64(queued.size()), qint64(confirmed.size()), replaced, lost, twice,
                unqueued, leftPayloads);
    // Replaced checkpoints do not fail the run: the exit code is 0 when the other four counts are
    // zero.
    return lost == 0 && twice == 0 && unqueued == 0 && leftPayloads == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    try {
        // The program's own name counts as an argument, so a child has four and the whole run has
        // two.
        if (arguments.size() == 4 && (arguments[1] == "--child" || arguments[1] == "--finish")) {
            return live(arguments[2], QUrl(arguments[3]), arguments[1] == "--finish");
        }
        if (arguments.size() == 2) {
            return soak(application.applicationFilePath(), arguments[1].toInt());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: backup_soak ROUNDS\n");
    return 2;
}
