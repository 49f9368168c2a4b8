// Exporting and importing a bundle of 2,000 takes, against copying and hashing the same files with
// cp and sha256sum; and the peak memory of a 2 GB bundle against that of a 200 MB one.
//
//   bench_bundle                     both measurements
//   bench_bundle --peak BYTES        one export and import of takes of that many bytes in all,
//                                    printing the peak resident memory in KiB (run by the above)
//   bench_bundle --near-limit        one bundle just under the 4 GiB limit, and one just over

#include "bench/harness/benchmark.h"
#include "bench/harness/take_files.h"
#include "services/bundles/bundle_service.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThreadPool>

#include <cstdio>
#include <limits>

using namespace orvel;

namespace {

constexpr int takeCount = 2'000;

struct Round {
    bench::Milliseconds exportTime;
    bench::Milliseconds importTime;
};

/// How long exporting `takes` takes; `bundle` is then the path of the bundle written.
bench::Milliseconds exportTime(BundleService& service, const QHash<QString, QString>& files,
                               const QList<TranslationRecording>& takes, QString& bundle) {
    Project project{.id = u"p"_s, .name = u"Bench"_s, .bookCodes = {u"MRK"_s}};
    return bench::timeOf([&] {
        bundle = test::await(service.exportBundle({.bundleType = BundleType::delivery,
                                                   .project = project,
                                                   .recordingFiles = files,
                                                   .recordings = takes}));
    });
}

/// How long importing `bundle` takes, which goes afterwards with what it extracted.
bench::Milliseconds importTime(BundleService& service, const test::TempProfile& profile,
                               const QString& bundle, const QList<TranslationRecording>& takes,
                               int round) {
    const QString folder = profile.supportPath(u"recordings/import_%1"_s.arg(round));
    const auto time = bench::timeOf([&] {
        const auto result = test::await(service.importBundle(bundle, {.extractDir = folder}));
        if (result.audioFiles.size() != takes.size()) {
            throw std::runtime_error("The import lost takes");
        }
    });
    QFile::remove(bundle);
    QDir(folder).removeRecursively();
    return time;
}

Round exportAndImport(BundleService& service, const test::TempProfile& profile,
                      const QHash<QString, QString>& files,
                      const QList<TranslationRecording>& takes, int round) {
    QString bundle;
    Round times;
    times.exportTime = exportTime(service, files, takes, bundle);
    times.importTime = importTime(service, profile, bundle, takes, round);
    return times;
}

bench::Milliseconds copyAndHash(const QString& source, const QString& target) {
    const auto time = bench::timeOf([&] {
        QProcess copy;
        copy.start(u"cp"_s, {u"-r"_s, source, target});
        copy.waitForFinished(-1);
        QProcess hash;
        hash.setStandardOutputFile(QProcess::nullDevice());
        hash.setWorkingDirectory(source);
        QStringList names = QDir(source).entryList(QDir::Files);
        hash.start(u"sha256sum"_s, names);
        hash.waitForFinished(-1);
        if (copy.exitCode() != 0 || hash.exitCode() != 0) {
            throw std::runtime_error("cp or sha256sum failed");
        }
    });
    QDir(target).removeRecursively();
    return time;
}

void measurePeak(qint64 totalBytes) {
    // One worker: memory that one thread frees another's allocator does not reuse, so with more
    // the peak would depend on which thread each step happened to land on.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const test::TempProfile profile;
    const test::ManualClock clock;
    BundleService service(profile.folders(), clock);
    QList<TranslationRecording> takes;
    const auto files = bench::writeRandomTakes(profile.outsidePath(u"takes"_s), takeCount,
                                               totalBytes / takeCount, takes);
    // The peak from here on: making the takes is no part of the measurement.
    bench::resetPeakResident();
    (void)exportAndImport(service, profile, files, takes, 0);
    bench::printPeakResident();
}

void nearLimit() {
    const test::TempProfile profile;
    const test::ManualClock clock;
    BundleService service(profile.folders(), clock);
    QList<TranslationRecording> takes;
    // Room for the manifest below the limit; one more mebibyte goes over it.
    constexpr qint64 fourGiB = qint64(4) * 1024 * 1024 * 1024;
    const auto files = bench::writeRandomTakes(profile.outsidePath(u"takes"_s), 4,
                                               fourGiB / 4 - 1024 * 1024, takes);
    const auto round = exportAndImport(service, profile, files, takes, 0);
    std::printf("just under the limit: export %.0f ms, import %.0f ms\n", round.exportTime.count(),
                round.importTime.count());
    QFile extra(profile.outsidePath(u"takes/extra.m4a"_s));
    if (!extra.open(QIODevice::WriteOnly) || !extra.resize(8 * 1024 * 1024)) {
        throw std::runtime_error("Cannot write the extra take");
    }
    extra.close();
    auto over = files;
    over.insert(u"extra"_s, extra.fileName());
    takes.append({.id = u"extra"_s, .filePath = extra.fileName()});
    try {
        (void)test::await(service.exportBundle({.bundleType = BundleType::delivery,
                                                .project = {.name = u"Bench"_s},
                                                .recordingFiles = over,
                                                .recordings = takes}));
        std::printf("just over the limit: written, which it must not be\n");
    } catch (const BundleException& error) {
        std::printf("just over the limit: %s\n", qPrintable(error.message()));
        if (error.message() == u"Bundle exceeds maximum allowed size"_s) {
            return;
        }
    }
    throw std::runtime_error("A bundle over the limit was not refused for its size");
}

void run(bench::Report& report) {
    if (const std::optional<qint64> bytes = bench::peakRunBytes()) {
        measurePeak(*bytes);
        return;
    }
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 2 && arguments[1] == u"--near-limit"_s) {
        nearLimit();
        return;
    }

    const test::TempProfile profile;
    const test::ManualClock clock;
    BundleService service(profile.folders(), clock);
    QList<TranslationRecording> takes;
    const QString source = profile.outsidePath(u"takes"_s);
    const auto files = bench::writeRandomTakes(source, takeCount, 100 * 1024, takes);

    // Each round imports the bundle that its export wrote.
    constexpr int rounds = 3;
    QString bundle;
    const auto [baseline, exporting, importing] = bench::leastInTurns(
        rounds, [&] { return copyAndHash(source, profile.outsidePath(u"copy"_s)); },
        [&] { return exportTime(service, files, takes, bundle); },
        [&](int round) { return importTime(service, profile, bundle, takes, round); });
    report(u"bundle export of 2,000 takes against cp and sha256sum"_s, exporting, baseline, 1.2);
    report(u"bundle import of 2,000 takes against cp and sha256sum"_s, importing, baseline, 1.2);

    bench::reportPeaksOfChildren(report, u"peak memory of a 2 GB bundle against a 200 MB one"_s);
}

} // namespace

// Failures end the run through its destructors, which take the takes and bundles away again.
int main(int argc, char** argv) {
    return bench::runBenchmark(argc, argv, {}, run);
}
