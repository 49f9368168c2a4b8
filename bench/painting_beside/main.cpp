// The longest pause of the window's thread on two processors while it paints a large picture as
// the raster engine does, which hands the fills to the shared pool and waits for them, and long
// jobs run on a large project: a backup's list of 3,000 takes and their recovery package, a text
// export and a workbook of a whole Bible, a recordings export of another tool with a long take, the
// deletion of one take of 3,000, the copies of a take of 300 MB, the start's sweep of 3,000
// recording sessions, and the merge and the emptying of media caches of 3,000 files, each beside
// hashes of a large file on the shared pool.
// Each is judged against a pause that a user notices.

#include "bench/harness/benchmark.h"
#include "bench/harness/take_files.h"
#include "bench/painting_beside/pause.h"
#include "bench/painting_beside/take_work.h"
#include "platform/audio/ffmpeg.h"
#include "providers/projects/project_store.h"
#include "scripture/versification.h"
#include "services/backup/project_backup.h"
#include "services/backup/recovery_package_export.h"
#include "services/backup/recovery_package_service.h"
#include "services/bundles/exports/project_text_export_service.h"
#include "services/bundles/exports/tracking_export_service.h"
#include "services/security/identity_service.h"
#include "services/tool_imports/btt_import_service.h"
#include "support/platform/scripted_secure_store.h"
#include "support/records/builders.h"
#include "support/state/recovery_sources.h"
#include "support/state/test_install.h"
#include "support/tool_exports/tool_export_fixtures.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QFile>

#include <stdexcept>

namespace orvel::bench {
namespace {

using namespace std::chrono_literals;

constexpr int packageTakes = 3'000;
constexpr qint64 packageTakeBytes = 256 * 1024;
constexpr qint64 hashedBytes = qint64(300) << 20;
constexpr qint64 longTakeBytes = qint64(64) << 20;
/// A pause that a user notices.
constexpr double noticedPauseMs = 100;

/// The pauses while a backup lists the files of a project of 3,000 takes, and while a recovery
/// package of it is written.
std::pair<Milliseconds, Milliseconds> backupPauses(test::TestInstall& install,
                                                   const QString& largeFile) {
    test::ScriptedSecureStore secrets;
    IdentityService identity{secrets, install.clock()};
    Project project = test::makeProject(u"p1"_s);
    project.creatorFingerprint =
        test::await(identity.createIdentity(u"Amina"_s, u"en"_s)).fingerprint;
    install->projects().createProject(project);
    QList<TranslationRecording> takes;
    writeRandomTakes(install.supportPath(u"takes"_s), packageTakes, packageTakeBytes, takes);
    for (TranslationRecording& take : takes) {
        take.projectId = project.id;
        install.addTake(take);
    }
    install.settle();
    const Milliseconds listing = pauseDuring(largeFile, [&] {
        const auto snapshot = test::await(collectProjectSnapshot(
            project, cloudBackupAccessorsOf(install.state(), install.preferences())));
        if (snapshot.recordingFiles.size() != packageTakes) {
            throw std::runtime_error("The backup did not list every take's file");
        }
    });
    RecoveryPackageService packages{install.folders(), install.clock()};
    const RecoveryExportSources sources = test::recoverySourcesOf(install, identity, secrets);
    const Milliseconds package = pauseDuring(largeFile, [&] {
        if (!test::await(exportRecoveryPackageOfAllProjects(packages, sources, {}))) {
            throw std::runtime_error("No recovery package was written");
        }
    });
    return {listing, package};
}

/// Every verse of the Bible, with a back translation, in takes of a chapter each.
std::shared_ptr<const ProjectTextExportRequest> wholeBible() {
    auto request = std::make_shared<ProjectTextExportRequest>();
    request->project = test::makeProject(u"bible"_s);
    request->textTypes = {u"back_translation"_s};
    request->typeLabels = {{u"back_translation"_s, u"Back Translation"_s}};
    for (int book = 1; book <= 66; ++book) {
        const std::span<const int> verses = chapterVerseCounts(book);
        for (int chapter = 1; chapter <= int(verses.size()); ++chapter) {
            const int first = book * 1'000'000 + chapter * 1000 + 1;
            const int last = first + verses[chapter - 1] - 1;
            const QString reference =
                u"%1-%2"_s.arg(first, 8, 10, QChar(u'0')).arg(last, 8, 10, QChar(u'0'));
            Pericope passage = test::makePericope(u"p%1"_s.arg(first), reference);
            TranslationRecording take =
                test::makeTake(u"t%1"_s.arg(first), passage.id, request->project.id);
            take.indexReference = reference;
            for (int verse = 1; verse <= verses[chapter - 1]; ++verse) {
                take.verseMarkers.append({.verseStart = verse,
                                          .positionMs = verse * 1000,
                                          .backTranslation = u"And it came to pass"_s});
            }
            request->selectedPassageIds.insert(passage.id);
            request->pericopes.append(std::move(passage));
            request->recordings.append(std::move(take));
        }
    }
    return request;
}

Milliseconds textExportPause(const test::TestInstall& install, const QString& largeFile) {
    ProjectTextExportService service(install.folders());
    const auto request = wholeBible();
    return pauseDuring(largeFile, [&] {
        if (!test::await(service.plan(request)).hasFiles ||
            test::await(service.write(request)).path.isEmpty()) {
            throw std::runtime_error("The text export wrote nothing");
        }
    });
}

Milliseconds trackingExportPause(test::TestInstall& install, const QString& largeFile) {
    const TrackingExportService service(install.folders());
    const auto request = wholeBible();
    // Every take of a whole Bible recorded five times over.
    QList<TrackingRow> rows;
    for (int version = 0; version < 5; ++version) {
        for (const TranslationRecording& take : request->recordings) {
            TrackingRow row;
            row.projectName = u"Bible"_s;
            row.passage = take.pericopeId;
            row.reference = take.indexReference;
            row.status = u"draft"_s;
            row.durationSeconds = 60;
            row.recordingId = take.id;
            rows.append(std::move(row));
        }
    }
    return pauseDuring(largeFile, [&] {
        if (test::await(service.exportTrackingXlsx(u"Bible"_s, install.clock().now(), rows))
                .isEmpty()) {
            throw std::runtime_error("The tracking export wrote nothing");
        }
    });
}

/// An export of another recording tool whose one take is a long silence.
QString longTakeExport(const test::TestInstall& install) {
    const QString path = install.outsidePath(u"export.zip"_s);
    test::writeSilentBttExport(path, install.outsidePath(u"long.wav"_s), longTakeBytes);
    return path;
}

Milliseconds toolImportPause(test::TestInstall& install, const QString& largeFile) {
    install->projects().createProject(test::makeProject(u"imported"_s));
    install->projects().setActiveProject(u"imported"_s);
    const QString path = longTakeExport(install);
    BttImportService service(install.state(), install.preferences(), install.folders(),
                             Ffmpeg::locate());
    return pauseDuring(largeFile, [&] {
        if (test::await(service.importZip(path, {})).takesImported != 1) {
            throw std::runtime_error("The long take was not imported");
        }
    });
}

void run(Report& report) {
    test::TestInstall install;
    const QString largeFile = install.outsidePath(u"large.bin"_s);
    ensureFolder(install.outsidePath(u""_s));
    {
        QFile file(largeFile);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(hashedBytes)) {
            throw std::runtime_error("The large file could not be written");
        }
    }
    const auto judge = [&report](const QString& name, Milliseconds pause) {
        report({.name = name, .measured = pause.count(), .baseline = noticedPauseMs});
    };
    const auto [listing, package] = backupPauses(install, largeFile);
    judge(u"the longest pause painting while a backup lists the files of 3,000 takes"_s, listing);
    judge(u"the longest pause painting while a recovery package of 3,000 takes is written"_s,
          package);
    judge(u"the longest pause painting while a whole Bible's text is exported"_s,
          textExportPause(install, largeFile));
    judge(u"the longest pause painting while a whole Bible's takes are listed in a workbook"_s,
          trackingExportPause(install, largeFile));
    judge(u"the longest pause painting while another tool's export of a long take is imported"_s,
          toolImportPause(install, largeFile));
    const TakeWorkPauses work = takeWorkPauses(install, largeFile);
    judge(u"the longest pause painting while a take of 3,000 is deleted"_s, work.linkSearch);
    judge(u"the longest pause painting while a take of 300 MB is copied"_s, work.takeCopy);
    judge(u"the longest pause painting while a take of 300 MB is opened in the editor"_s,
          work.editorCopy);
    judge(u"the longest pause painting while 3,000 recording sessions are swept at start"_s,
          work.sessionScans);
    judge(u"the longest pause painting while the lists of two media caches of 3,000 files merge"_s,
          work.cacheMerge);
    judge(u"the longest pause painting while a media cache of 3,000 files is emptied"_s,
          work.cacheRemoval);
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "painting_beside"},
                                      orvel::bench::run);
}
