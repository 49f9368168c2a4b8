#include "services/tool_imports/btt_import_service.h"

#include "models/recording/waveform_samples.h"
#include "models/tool_imports/import_source.h"
#include "models/tool_imports/wav_cue_markers.h"
#include "platform/folders/app_folders.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "scripture/book_names.h"
#include "services/tool_imports/btt_export_archive.h"
#include "services/tool_imports/imported_take.h"
#include "services/tool_imports/run_bounded.h"
#include "services/tool_imports/tool_import_pipeline.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace orvel {
namespace {

const QString sourceTag = u"trimport"_s;
constexpr qsizetype fewestPeaks = 50;
constexpr qsizetype mostPeaks = 12000;
constexpr qint64 peaksPerSecond = 100;

struct OpenedExport {
    std::shared_ptr<ZipReader> archive;
    std::optional<BttManifest> manifest;
};

OpenedExport openExport(const QString& path) {
    auto archive = std::make_shared<ZipReader>(path);
    validateToolExportBounds(*archive, bttExportBounds);
    auto manifest = readBttManifest(*archive);
    return {std::move(archive), std::move(manifest)};
}

QString takeKey(const BttTake& take) {
    return u"%1/%2"_s.arg(take.chapter).arg(take.fileName);
}

QString referenceText(const BttTake& take) {
    QString text = u"%1:%2"_s.arg(take.chapter).arg(take.startVerse);
    if (take.endVerse > take.startVerse) {
        text += u"–%1"_s.arg(take.endVerse);
    }
    return text;
}

QList<TranslationVerseMarker> cueMarkers(QByteArrayView wav) {
    QList<TranslationVerseMarker> markers;
    for (const WavCueMarker& cue : parseWavCueMarkers(wav)) {
        markers.append({.verseStart = cue.verse, .positionMs = cue.positionMs});
    }
    return sortTranslationVerseMarkersByPosition(std::move(markers));
}

/// The entry's bytes, also written out as the job's source file.
QByteArray stageWav(ZipReader& archive, const ZipEntry& entry, const QString& path) {
    const QByteArray bytes = archive.read(entry, entry.size);
    writeFileUnsynced(path, [&](QIODevice& file) {
        if (file.write(bytes) != bytes.size()) {
            throw FileError(path, file.errorString());
        }
    });
    return bytes;
}

} // namespace

QList<double> bttWavPeaks(QByteArrayView wav) {
    const auto pcm = readWavPcm16(wav);
    if (!pcm || pcm->samples.isEmpty()) {
        return {};
    }
    const auto durationMs =
        qint64(std::round(double(pcm->samples.size()) * 1000.0 / pcm->sampleRate));
    const qsizetype count =
        std::clamp<qsizetype>(durationMs * peaksPerSecond / 1000, fewestPeaks, mostPeaks);
    return legacyPeaksFromPcm16(std::span(pcm->samples.constData(), pcm->samples.size()), count);
}

BttScan scanBttTakes(const QString& path, const QString& fingerprint, const QString& tempFolder) {
    try {
        ensureFolder(tempFolder);
        const QTemporaryDir folder(QDir(tempFolder).filePath(u"tr_scan_XXXXXX"_s));
        if (!folder.isValid()) {
            return {};
        }
        OpenedExport opened = openExport(path);
        if (!opened.manifest) {
            return {};
        }
        const QString staging = folder.filePath(u"take.wav"_s);
        BttScan scan;
        for (const BttTake& take : resolveBttTakes(*opened.archive, *opened.manifest, false)) {
            const QString checksum = sha256Hex(stageWav(*opened.archive, take.entry, staging));
            scan.checksums.insert(takeKey(take), checksum);
            scan.sourceIds.append(
                toolImportSourceId(checksum, fingerprint, sourceTag, takeKey(take)));
        }
        scan.sourceIds.sort();
        return scan;
    } catch (const std::exception&) {
        return {};
    }
}

BttImportService::BttImportService(OrvelAppState& state, PreferenceStore& preferences,
                                   const AppFolders& folders, Ffmpeg ffmpeg)
    : _state(state), _preferences(preferences), _folders(folders), _ffmpeg(std::move(ffmpeg)) {}

QCoro::Task<BttImportResult> BttImportService::importZip(QString path, BttImportOptions options) {
    co_await _state.awaitInitialLoad();
    const QString projectId = _state.projects().activeProjectId();
    if (projectId.isEmpty()) {
        co_return BttImportResult{.errors = {u"No active project to import into."_s}};
    }
    const QString tempRoot = _folders.orvelTempDirectory();
    co_await offThread([tempRoot] { ensureFolder(tempRoot); });
    const QTemporaryDir staging(QDir(tempRoot).filePath(u"tr_import_XXXXXX"_s));
    if (!staging.isValid()) {
        throw FileError(tempRoot, staging.errorString());
    }
    const OpenedExport opened = co_await offThread([path] { return openExport(path); });
    if (!opened.manifest) {
        co_return BttImportResult{.errors = {u"Unrecognized recordings export."_s}};
    }
    const BttManifest& manifest = *opened.manifest;
    const QList<BttTake> takes =
        co_await offThread([archive = opened.archive, manifest, all = options.importAllTakes] {
            return resolveBttTakes(*archive, manifest, all);
        });
    ImportPassageLookup passages(_preferences, projectId, _state.clock());
    const QString recordings =
        QDir(_folders.orvelApplicationSupportDirectory()).filePath(u"recordings"_s);
    co_await offThread([recordings] { ensureFolder(recordings); });

    const int total = int(takes.size());
    int done = 0;
    const auto progress = [&] {
        ++done;
        if (options.onProgress) {
            options.onProgress(done, total);
        }
    };
    const QString fingerprint = _state.identities().localFingerprint();
    const QString bookName =
        manifest.bookNumber ? englishBookNames().value(*manifest.bookNumber - 1) : QString();
    BttImportResult result;
    QList<ToolImportJob> jobs;
    for (const BttTake& take : takes) {
        const QString indexReference =
            bttIndexReference(manifest.bookNumber, take.chapter, take.startVerse, take.endVerse);
        const QString reference = referenceText(take);
        const QString title =
            (bookName.isEmpty() ? manifest.bookSlug.toUpper() : bookName) + u' ' + reference;
        const QString passageId =
            passages.passageFor({.title = indexReference.isEmpty() ? title : QString(),
                                 .bookName = bookName,
                                 .reference = indexReference.isEmpty() ? QString() : reference,
                                 .indexReference = indexReference,
                                 .lookupTitle = title});
        const QString stagedPath = QDir(staging.path()).filePath(u"src_%1.wav"_s.arg(jobs.size()));
        const QByteArray wav =
            co_await offThread([archive = opened.archive, entry = take.entry, stagedPath] {
                return stageWav(*archive, entry, stagedPath);
            });
        const QString key = takeKey(take);
        QString checksum = options.knownChecksums.value(key);
        if (checksum.isEmpty()) {
            checksum = co_await offThread([wav] { return sha256Hex(wav); });
        }
        if (importSourceHolder(_state, passageId, checksum)) {
            co_await offThread([stagedPath] { QFile::remove(stagedPath); });
            ++result.takesSkipped;
            progress();
            continue;
        }
        const bool marksVerses = !indexReference.isEmpty() && take.endVerse > take.startVerse;
        const auto [markers, peaks] = co_await offThread([wav, marksVerses] {
            return std::pair(marksVerses ? cueMarkers(wav) : QList<TranslationVerseMarker>(),
                             bttWavPeaks(wav));
        });
        const Timestamp modified = take.entry.modifiedAt.toLocal();
        jobs.append(
            {.stagedPath = stagedPath,
             .label = title,
             .take = importedTake(
                 {.projectId = projectId,
                  .passageId = passageId,
                  .label = title,
                  .indexReference = indexReference,
                  .markers = markers,
                  .sourceChecksum = checksum,
                  .sourceId = toolImportSourceId(checksum, fingerprint, sourceTag, key),
                  .createdAt = isPlausibleImportTime(modified) ? modified : _state.clock().now(),
                  .fingerprint = fingerprint}),
             .peaks = peaks});
    }

    const ToolImportOutcome outcome =
        co_await convertAndApplyToolImportJobs({.state = _state,
                                                .ffmpeg = _ffmpeg,
                                                .recordingsFolder = recordings,
                                                .concurrency = toolImportTranscodeConcurrency(),
                                                .onConverted = progress},
                                               jobs);
    result.add(outcome);
    co_return result;
}

} // namespace orvel
