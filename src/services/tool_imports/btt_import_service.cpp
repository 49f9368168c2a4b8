#include "services/tool_imports/btt_import_service.h"

#include "models/recording/waveform_samples.h"
#include "models/tool_imports/import_source.h"
#include "models/tool_imports/wav_cue_markers.h"
#include "platform/folders/app_folders.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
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

OpenedToolExport<std::optional<BttManifest>> openExport(const QString& path) {
    return openToolExport(path, bttExportBounds,
                          [](ZipReader& archive) { return readBttManifest(archive); });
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

/// Where a take goes.
struct BttPlace {
    QString passageId;
    QString title;
    QString indexReference;
};

BttPlace placeOf(ImportPassageLookup& passages, const BttManifest& manifest,
                 const QString& bookName, const BttTake& take) {
    const QString indexReference =
        bttIndexReference(manifest.bookNumber, take.chapter, take.startVerse, take.endVerse);
    const QString reference = referenceText(take);
    const QString title =
        (bookName.isEmpty() ? manifest.bookSlug.toUpper() : bookName) + u' ' + reference;
    return {.passageId =
                passages.passageFor({.title = indexReference.isEmpty() ? title : QString(),
                                     .bookName = bookName,
                                     .reference = indexReference.isEmpty() ? QString() : reference,
                                     .indexReference = indexReference,
                                     .lookupTitle = title}),
            .title = title,
            .indexReference = indexReference};
}

/// What every take of one import is staged with.
struct BttStaging {
    std::shared_ptr<ZipReader> archive;
    QString folder;
    QString projectId;
    QString fingerprint;
    QString bookName;
};

/// Stages the take's WAV and reads its cues and peaks. None when its passage has it already.
QCoro::Task<std::optional<ToolImportJob>> stageBttTake(OrvelAppState& state, BttStaging staging,
                                                       BttTake take, BttPlace place, int jobIndex,
                                                       QString checksum) {
    const QString stagedPath = QDir(staging.folder).filePath(u"src_%1.wav"_s.arg(jobIndex));
    const QByteArray wav = co_await guarded(
        &state, offThread([archive = staging.archive, entry = take.entry, stagedPath] {
            return stageWav(*archive, entry, stagedPath);
        }));
    if (checksum.isEmpty()) {
        checksum = co_await guarded(&state, offThread([wav] { return sha256Hex(wav); }));
    }
    if (importSourceHolder(state, place.passageId, checksum)) {
        co_await guarded(&state, offThread([stagedPath] { QFile::remove(stagedPath); }));
        co_return std::nullopt;
    }
    const bool marksVerses = !place.indexReference.isEmpty() && take.endVerse > take.startVerse;
    const auto [markers, peaks] = co_await guarded(&state, offThread([wav, marksVerses] {
        return std::pair(marksVerses ? cueMarkers(wav) : QList<TranslationVerseMarker>(),
                         bttWavPeaks(wav));
    }));
    const Timestamp modified = take.entry.modifiedAt.toLocal();
    co_return ToolImportJob{
        .stagedPath = stagedPath,
        .label = place.title,
        .take = {.projectId = staging.projectId,
                 .passageId = place.passageId,
                 .label = place.title,
                 .indexReference = place.indexReference,
                 .markers = markers,
                 .sourceChecksum = checksum,
                 .sourceId =
                     toolImportSourceId(checksum, staging.fingerprint, sourceTag, takeKey(take)),
                 .createdAt = isPlausibleImportTime(modified) ? modified : state.clock().now(),
                 .fingerprint = staging.fingerprint},
        // Written now, so that hundreds of waveforms do not wait in memory.
        .peaks = peaks.isEmpty() ? Waveform() : state.takes().waveformWrittenAhead(peaks)};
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
        auto opened = openExport(path);
        if (!opened.contents) {
            return {};
        }
        const QString staging = folder.filePath(u"take.wav"_s);
        BttScan scan;
        for (const BttTake& take : resolveBttTakes(*opened.archive, *opened.contents, false)) {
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

QCoro::Task<BttImportResult> BttImportService::importZip(QString path, BttImportOptions options) {
    const QString projectId = co_await projectToImportInto();
    if (projectId.isEmpty()) {
        co_return BttImportResult{.errors = {noActiveProjectImportError}};
    }
    const auto run =
        co_await guarded(&_state, beginRun(u"tr_import_"_s, options.onProgress, options.journal));
    const auto opened = co_await guarded(&_state, offThread([path] { return openExport(path); }));
    if (!opened.contents) {
        co_return BttImportResult{.errors = {unrecognizedExportImportError}};
    }
    const BttManifest& manifest = *opened.contents;
    const QList<BttTake> takes = co_await guarded(
        &_state, offThread([archive = opened.archive, manifest, all = options.importAllTakes] {
            return resolveBttTakes(*archive, manifest, all);
        }));
    ImportPassageLookup passages(_preferences, projectId, _state.clock(), run->journal());
    co_await guarded(&_state, run->beginTakes(int(takes.size())));

    const BttStaging staging{.archive = opened.archive,
                             .folder = run->stagingFolder(),
                             .projectId = projectId,
                             .fingerprint = _state.identities().localFingerprint(),
                             .bookName = manifest.bookNumber
                                             ? englishBookNames().value(*manifest.bookNumber - 1)
                                             : QString()};
    BttImportResult result;
    QList<ToolImportJob> jobs;
    jobs.reserve(takes.size());
    for (const BttTake& take : takes) {
        const BttPlace place = placeOf(passages, manifest, staging.bookName, take);
        std::optional<ToolImportJob> job =
            co_await guarded(&_state, stageBttTake(_state, staging, take, place, int(jobs.size()),
                                                   options.knownChecksums.value(takeKey(take))));
        if (!job) {
            ++result.takesSkipped;
            run->advance();
            continue;
        }
        jobs.append(std::move(*job));
    }

    result.add(co_await guarded(&_state, run->convertAndApply(_state, _ffmpeg, std::move(jobs))));
    co_return result;
}

} // namespace orvel
