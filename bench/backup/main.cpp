// A backup checkpoint of a project of 2,000 takes against exporting the same sealed bundle, and
// the peak memory of a checkpoint of 2 GB against that of a 200 MB one.
//
//   bench_backup                     both measurements
//   bench_backup --peak BYTES        one checkpoint of takes of that many bytes in all, printing
//                                    the peak resident memory in KiB (run by the above)

#include "bench/harness/benchmark.h"
#include "bench/harness/take_files.h"
#include "models/identity/trust_recipients.h"
#include "services/backup/checkpoint_queue.h"
#include "services/backup/payload_store.h"
#include "services/backup/upload_queue_service.h"
#include "services/bundles/cloud_backup_bundle_exporter.h"
#include "services/security/crypto_service.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/base64.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThreadPool>

#include <cstdio>
#include <limits>

using namespace orvel;

namespace {

// Shared by both kinds of run. The timing run writes takes of 100 * 1024 bytes, 204,800,000 bytes
// in all. The peak run divides its total by this count in whole numbers, so a total of 200,000,000
// gives takes of 100,000 bytes.
constexpr int takeCount = 2'000;

// Made once per run and handed to both sides of the comparison, so that each seals with the same
// keys to the same recipients.
struct Sealing {
    DeviceIdentity identity;
    SigningKeyPair signing = CryptoService::generateSigningKeyPair();
    ExchangeKeyPair exchange = CryptoService::generateExchangeKeyPair();
    ExchangeKeyPair organisation = CryptoService::generateExchangeKeyPair();

    // The key pairs are already generated when this body runs, as their default initialisers come
    // first; the identity can therefore copy their public halves.
    Sealing() {
        identity = {.displayName = u"Amina"_s,
                    .publicSigningKey = signing.publicKey.bytes,
                    .publicExchangeKey = exchange.publicKey.bytes,
                    .fingerprint = u"fingerprint"_s};
    }

    // This device and one outside recipient, so a bundle is sealed for two. The organisation's key
    // goes in as base64 text, while the identity holds its own as bytes.
    [[nodiscard]] QList<TrustMember> members() const {
        return {selfRecipient(identity, Timestamp()),
                TrustMember{.displayName = u"Support"_s,
                            .publicExchangeKey = encodeBase64(organisation.publicKey.bytes),
                            .fingerprint = u"org:support:rk-1"_s,
                            .role = TrustRole::admin}};
    }
};

// The exporter takes bundle recipients and the queue takes trust members, so the members are
// converted here and their role is dropped. Keep the takes, files, keys and recipients the same as
// in the request that checkpoint() makes, or the ratio would compare different work.
SyncCheckpoint checkpointOf(const Sealing& sealing, const QHash<QString, QString>& files,
                            const QList<TranslationRecording>& takes, const QString& id) {
    QList<BundleRecipient> recipients;
    for (const TrustMember& member : sealing.members()) {
        recipients.append({.displayName = member.displayName,
                           .fingerprint = member.fingerprint,
                           .publicExchangeKey = member.publicExchangeKey});
    }
    return {.checkpointId = id,
            .snapshot = {.project = {.id = u"p"_s,
                                     .name = u"Bench"_s,
                                     .creatorFingerprint = u"fingerprint"_s},
                         .recordings = takes,
                         .recordingFiles = files},
            .identity = sealing.identity,
            .signingKeyPair = sealing.signing,
            .exchangeKeyPair = sealing.exchange,
            .recipientMembers = recipients};
}

/// One worker thread and the parts of one backup.
struct Backup {
    explicit Backup(test::TempProfile& profile)
        : exporter(profile.folders(), clock),
          queue(profile.preferences(), clock),
          payloads(profile.supportPath()),
          builder(
              [this](SyncCheckpoint checkpoint) {
                  // The builder exports through the same exporter that exportOnly() calls
                  // directly, so the two timings differ by what queueing adds around the export.
                  // The lambda holds `this`, so a Backup must stay where it was built.
                  return exporter.exportSyncBundle(std::move(checkpoint));
              },
              clock),
          checkpoints(queue, payloads, builder) {
        queue.initialize();
    }

    // Members are built in the order declared here, whatever the initialiser list says. The clock
    // comes before the parts that are given it, and the checkpoint service last, as it is given
    // three of the others.
    test::ManualClock clock;
    BundleServiceManagedCloudBackupBundleExporter exporter;
    ManagedCloudBackupUploadQueueService queue;
    ManagedCloudBackupPayloadFileStore payloads;
    ManagedCloudBackupCheckpointPayloadBuilder builder;
    ManagedCloudBackupCheckpointQueueService checkpoints;
};

// Times the queueing up to the entry it returns; the clearing up below is left out of the figure.
bench::Milliseconds checkpoint(Backup& backup, const Sealing& sealing,
                               const QHash<QString, QString>& files,
                               const QList<TranslationRecording>& takes, int round) {
    CloudBackupUploadQueueEntry entry;
    const auto time = bench::timeOf([&] {
        entry = test::await(backup.checkpoints.queueSyncCheckpoint(
                                {.orgId = u"o"_s,
                                 .backupProjectId = u"b"_s,
                                 .snapshot = {.project = {.id = u"p"_s, .name = u"Bench"_s},
                                              .recordings = takes,
                                              .recordingFiles = files},
                                 .identity = sealing.identity,
                                 .signingKeyPair = sealing.signing,
                                 .exchangeKeyPair = sealing.exchange,
                                 .recipientMembers = sealing.members(),
                                 .checkpointId = u"checkpoint-%1"_s.arg(round)}))
                    .entry;
    });
    // The entry outlives the timed lambda so that its id can name both the queue entry and the
    // payload to clear before the next round.
    backup.queue.markCompleted(entry.id);
    backup.payloads.deletePayload(entry.id);
    return time;
}

// The baseline. The bundle is removed once the time is taken, so rounds do not pile up bundles on
// the disk.
bench::Milliseconds exportOnly(Backup& backup, const Sealing& sealing,
                               const QHash<QString, QString>& files,
                               const QList<TranslationRecording>& takes, int round) {
    QString path;
    const auto time = bench::timeOf([&] {
        path = test::await(backup.exporter.exportSyncBundle(
            checkpointOf(sealing, files, takes, u"export-%1"_s.arg(round))));
    });
    QFile::remove(path);
    return time;
}

void measurePeak(qint64 totalBytes) {
    // Set before any work starts. With more workers the peak would depend on which threads held or
    // freed memory at the same moment.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    test::TempProfile profile;
    const Sealing sealing;
    Backup backup(profile);
    QList<TranslationRecording> takes;
    const auto files = bench::writeRandomTakes(profile.outsidePath(u"takes"_s), takeCount,
                                               totalBytes / takeCount, takes);
    // Reset once the takes are written, so that making them does not count towards the peak.
    bench::resetPeakResident();
    (void)checkpoint(backup, sealing, files, takes, 0);
    bench::printPeakResident();
}

void run(bench::Report& report) {
    // Has to come first: a child started for its peak that went on would time the rounds and start
    // children of its own.
    if (const std::optional<qint64> bytes = bench::peakRunBytes()) {
        measurePeak(*bytes);
        return;
    }

    test::TempProfile profile;
    const Sealing sealing;
    Backup backup(profile);
    QList<TranslationRecording> takes;
    const auto files =
        bench::writeRandomTakes(profile.outsidePath(u"takes"_s), takeCount, 100 * 1024, takes);

    constexpr int rounds = 3;
    // The results come back in the order of the lambdas, export first, while the report below
    // takes the checkpoint first. The round number gives each bundle its own id.
    const auto [exporting, checkpointing] = bench::leastInTurns(
        rounds, [&](int round) { return exportOnly(backup, sealing, files, takes, round); },
        [&](int round) { return checkpoint(backup, sealing, files, takes, round); });
    // With an export of 1,000 ms, the limit of 1.3 allows a checkpoint 1,300 ms.
    report(u"checkpoint of 2,000 takes against exporting its bundle"_s, checkpointing, exporting,
           1.3);

    // Each size gets a process of its own, so that neither peak includes the other's memory or
    // that of the rounds above.
    bench::reportPeaksOfChildren(report,
                                 u"peak memory of a 2 GB checkpoint against a 200 MB one"_s);
}

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmark(argc, argv, {}, run);
}
