// Importing an APM export of 300 takes, against converting the same audio files with FFmpeg at the
// import's own concurrency; the peak memory of that import against one of 30 takes; and importing
// again an export of 2,000 takes that are all present, which only stages and hashes each one,
// against extracting and hashing the same entries in one loop.
//
//   bench_tool_import                    both measurements
//   bench_tool_import --peak EXPORT N    one import of that export of N takes into a new install,
//                                        printing the peak resident memory in KiB (run by the
//                                        above, so that writing the export weighs on no figure)

#include "bench/harness/benchmark.h"
#include "models/tool_imports/apm_references.h"
#include "platform/audio/ffmpeg.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/recording/audio_import.h"
#include "services/tool_imports/apm_export_archive.h"
#include "services/tool_imports/apm_import_service.h"
#include "services/tool_imports/imported_take.h"
#include "services/tool_imports/run_bounded.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/tool_exports/tool_export_fixtures.h"
#include "support/waiting.h"
#include "utils/checksum.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

using namespace orvel;
using namespace std::chrono_literals;

namespace {

constexpr int takeCount = 300;
constexpr int smallTakeCount = 30;
constexpr int distinctClips = 6;
constexpr int presentTakeCount = 2000;
constexpr int rounds = 3;

/// As `test::await`, with the patience that hundreds of conversions on two cores need.
template <typename T>
T awaitLong(QCoro::Task<T> task) {
    const auto outcome = std::make_shared<test::detail::Outcome<T>>();
    const auto settling = test::detail::settle(std::move(task), outcome);
    if (!test::waitUntil([&] { return outcome->value.has_value() || outcome->error; }, 1h)) {
        throw std::runtime_error("The awaited task never finished");
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->value);
    }
}

/// An export of one passage per take, each `clipLength` and a little more of MP3; and the same
/// audio as files.
QStringList writeExport(const QString& path, const QString& audioFolder, int takes,
                        std::chrono::milliseconds clipLength = 6s) {
    QList<QByteArray> clips;
    for (int clip = 0; clip < distinctClips; ++clip) {
        clips.append(test::encodedAudio(test::tone(220.0 + 40 * clip, clipLength * 2 / 3) +
                                            test::silence(500ms) +
                                            test::tone(330.0 + 30 * clip, clipLength / 3),
                                        u"a.mp3"_s));
    }
    test::ApmExportFixture fixture;
    QStringList files;
    ensureFolder(audioFolder);
    for (int index = 0; index < takes; ++index) {
        const QString id = QString::number(index + 1);
        const int chapter = index / 20 + 1;
        const int verse = index % 20 + 1;
        fixture
            .row(u"passages"_s, test::apmRow(id, {{"sequencenum", index},
                                                  {"book", "LUK"},
                                                  {"start-chapter", chapter},
                                                  {"start-verse", verse},
                                                  {"end-chapter", chapter},
                                                  {"end-verse", verse}}))
            .row(u"mediafiles"_s, test::apmRow(u"m"_s + id, {{"passage-id", id}}))
            .row(u"attachedmediafiles"_s,
                 test::apmRow(u"m"_s + id, {{"audio-url", "media/" + id.toStdString() + ".mp3"}}))
            // Each take's own bytes, as a real export's are: a trailing tag changes the checksum.
            .file(u"media/%1.mp3"_s.arg(id), clips[index % distinctClips] + "TAG" + id.toUtf8());
        const QString file = QDir(audioFolder).filePath(id + u".mp3"_s);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("Cannot write " + file.toStdString());
        }
        out.write(clips[index % distinctClips] + "TAG" + id.toUtf8());
        files.append(file);
    }
    fixture.write(path);
    return files;
}

void prepare(test::TestInstall& install) {
    install->identities().setLocalFingerprint(u"Bench-Bench-Bench"_s);
    install->projects().createProject(test::makeProject(u"p1"_s));
    install->projects().setActiveProject(u"p1"_s);
}

bench::Milliseconds importOnce(test::TestInstall& install, const QString& path, int expected) {
    ApmImportService service(install.state(), install.preferences(), install.folders(),
                             Ffmpeg::locate());
    ApmImportResult result;
    const auto time = bench::timeOf([&] { result = awaitLong(service.importPtf(path)); });
    if (result.takesImported != expected || !result.errors.isEmpty()) {
        throw std::runtime_error("The import did not bring every take");
    }
    return time;
}

bench::Milliseconds convertOnly(const QStringList& files, const QString& target) {
    ensureFolder(target);
    const auto time = bench::timeOf([&] {
        awaitLong(
            runBounded(files, toolImportTranscodeConcurrency(), [&target](const QString& file) {
                return [](QString source, QString folder) -> QCoro::Task<> {
                    const auto converted = co_await importAudioFileToM4a(
                        Ffmpeg::locate(), {.sourcePath = source,
                                           .destDir = folder,
                                           .stem = QFileInfo(source).completeBaseName()});
                    if (!converted) {
                        throw std::runtime_error("FFmpeg failed");
                    }
                }(file, target);
            }));
    });
    QDir(target).removeRecursively();
    return time;
}

/// Files on each passage of the export a take of its audio, as an earlier import of it would have.
void fileAsImported(test::TestInstall& install, const QString& path) {
    ZipReader archive(path);
    const auto apm = readApmExport(archive);
    ImportPassageLookup passages(install.preferences(), u"p1"_s, install->clock());
    for (const ApmTake& take : resolveApmTakes(*apm, apmFilesByEntryName(archive), false)) {
        TranslationRecording held = test::makeTake(
            u"rec_"_s + take.media.id,
            passages.passageFor({.indexReference = apmIndexReference(take.passage)}), u"p1"_s);
        held.sourceFileChecksum = sha256Hex(archive.read(take.entry, take.entry.size));
        install->takes().addRecording(held);
    }
}

/// Reads the export, then extracts each take's audio and hashes it, one after another on this
/// thread.
bench::Milliseconds extractAndHash(const QString& path, const QString& folder) {
    ensureFolder(folder);
    const QString staged = QDir(folder).filePath(u"take.mp3"_s);
    const auto time = bench::timeOf([&] {
        ZipReader archive(path);
        const auto apm = readApmExport(archive);
        for (const ApmTake& take : resolveApmTakes(*apm, apmFilesByEntryName(archive), false)) {
            extractArchiveEntryUnsynced(archive, take.entry, staged);
            if (!sha256OfFileBlocking(staged)) {
                throw std::runtime_error("The staged audio could not be read");
            }
            QFile::remove(staged);
        }
    });
    QDir(folder).removeRecursively();
    return time;
}

/// Imports the export again, every take of it being present: the counter must reach the total.
bench::Milliseconds importPresent(test::TestInstall& install, const QString& path, int expected) {
    ApmImportService service(install.state(), install.preferences(), install.folders(),
                             Ffmpeg::locate());
    int lastDone = 0;
    ApmImportResult result;
    const auto time = bench::timeOf([&] {
        result = awaitLong(service.importPtf(
            path, {.onProgress = [&lastDone](int done, int) { lastDone = done; }}));
    });
    if (result.takesSkipped != expected || result.takesImported != 0 || !result.errors.isEmpty() ||
        lastDone != expected) {
        throw std::runtime_error("The import did not find every take present");
    }
    return time;
}

void measurePeak(const QString& path, int takes) {
    test::TestInstall install;
    prepare(install);
    // The peak from here on: the install's own set-up is no part of the measurement.
    bench::resetPeakResident();
    (void)importOnce(install, path, takes);
    bench::printPeakResident();
}

/// The least of three runs, each importing the same export in a process of its own. None when a run
/// fails.
std::optional<qint64> peakOfChild(const QString& program, int takes) {
    const QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(u"export.ptf"_s);
    (void)writeExport(path, QDir(folder.path()).filePath(u"audio"_s), takes);
    return bench::leastPeakOfChild(program, {u"--peak"_s, path, QString::number(takes)});
}

void run(bench::Report& report) {
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == u"--peak"_s) {
        measurePeak(arguments[2], arguments[3].toInt());
        return;
    }
    std::printf("concurrency %d\n", toolImportTranscodeConcurrency());
    {
        test::TestInstall install;
        prepare(install);
        const QString path = install.outsidePath(u"present.ptf"_s);
        (void)writeExport(path, install.outsidePath(u"present_audio"_s), presentTakeCount, 1s);
        QDir(install.outsidePath(u"present_audio"_s)).removeRecursively();
        fileAsImported(install, path);
        // The median of a few rounds: the import finds every take present each time.
        const auto baseline = bench::median(
            rounds, [&] { return extractAndHash(path, install.outsidePath(u"hashed"_s)); });
        const auto measured =
            bench::median(rounds, [&] { return importPresent(install, path, presentTakeCount); });
        report(u"import of 2000 present takes"_s, measured, baseline, 1.5);
    }
    {
        test::TestInstall install;
        prepare(install);
        const QString path = install.outsidePath(u"export.ptf"_s);
        const QStringList files = writeExport(path, install.outsidePath(u"audio"_s), takeCount);
        const auto baseline = convertOnly(files, install.outsidePath(u"converted"_s));
        const auto measured = importOnce(install, path, takeCount);
        report(u"import of 300 takes"_s, measured, baseline, 1.2);
    }
    const auto large = peakOfChild(QCoreApplication::applicationFilePath(), takeCount);
    const auto small = peakOfChild(QCoreApplication::applicationFilePath(), smallTakeCount);
    if (!large || !small) {
        throw std::runtime_error("A peak measurement failed");
    }
    report({.name = u"peak memory, 300 takes against 30"_s,
            .measured = double(*large),
            .baseline = double(*small),
            .limit = 1.1,
            .unit = u"KiB"_s});
}

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmark(argc, argv, {}, run);
}
