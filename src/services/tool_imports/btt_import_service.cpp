/*
 * Turns the takes of a BTT export into takes of a project, with verse markers from the WAV's cues
 * and a waveform from its samples. The import resolves the takes from the manifest, finds a
 * passage for each, stages its WAV, and applies the kept jobs together at the end. The scan
 * resolves only the chosen takes, extracts and hashes them, and returns checksums that the import
 * can look up by the same take key. The export is opened off the calling thread during an import,
 * whereas the scan does all its work on the thread that calls it.
 */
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
#include "utils/checksum.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

namespace orvel {
namespace {

// The scan and the import both pass it when they make source ids, so it has to stay the same for
// the two.
const QString sourceTag = u"trimport"_s;
constexpr qsizetype fewestPeaks = 50;
// Reached at 120 seconds; a longer recording keeps this count and gets wider windows instead.
constexpr qsizetype mostPeaks = 12000;
constexpr qint64 peaksPerSecond = 100;

// Two failures stay apart: an archive that cannot be opened throws, while one without a usable
// manifest gives empty contents, which callers have to check.
OpenedToolExport<std::optional<BttManifest>> openExport(const QString& path) {
    return openToolExport(path, bttExportBounds,
                          [](ZipReader& archive) { return readBttManifest(archive); });
}

// Joins the scan to the import: checksums are stored and looked up under this text, so a change of
// form must reach both. Chapter 3 and "a.wav" give "3/a.wav". The file name is filled in last, so
// a "%1" inside it is left alone.
QString takeKey(const BttTake& take) {
    return u"%1/%2"_s.arg(take.chapter).arg(take.fileName);
}

// Chapter 3 with verses 4 to 6 gives "3:4–6"; an end verse equal to the start, or below it, gives
// just "3:4".
QString referenceText(const BttTake& take) {
    QString text = u"%1:%2"_s.arg(take.chapter).arg(take.startVerse);
    if (take.endVerse > take.startVerse) {
        text += u"–%1"_s.arg(take.endVerse);
    }
    return text;
}

// The cues may be listed in the file in another order than they are heard, hence the sort by
// position.
QList<TranslationVerseMarker> cueMarkers(QByteArrayView wav) {
    QList<TranslationVerseMarker> markers;
    for (const WavCueMarker& cue : parseWavCueMarkers(wav)) {
        markers.append({.verseStart = cue.verse, .positionMs = cue.positionMs});
    }
    return sortTranslationVerseMarkersByPosition(std::move(markers));
}

/// What the staged WAV says of its verses and its waveform. The file is read through a map, so
/// that no WAV is held in memory however far it inflated.
std::pair<QList<TranslationVerseMarker>, QList<double>> readStagedWav(const QString& path,
                                                                      bool marksVerses) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(path, file.errorString());
    }
    const qint64 size = file.size();
    // An empty file cannot be mapped, so it is read as an empty view; only a failed map of a file
    // with content is an error.
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !mapped) {
        throw FileError(path, file.errorString());
    }
    const QByteArrayView wav(reinterpret_cast<const char*>(mapped), mapped ? size : 0);
    // Both results are built before `file` is closed, which ends the map. Nothing returned may
    // keep a view into it.
    return {marksVerses ? cueMarkers(wav) : QList<TranslationVerseMarker>(), bttWavPeaks(wav)};
}

/// Where a take goes.
struct BttPlace {
    QString passageId;
    QString title;
    QString indexReference;
};

BttPlace placeOf(ImportPassageLookup& passages, const BttManifest& manifest,
                 const QString& bookName, const BttTake& take) {
    // Comes out empty when the take's place cannot be expressed as an index reference, which
    // decides below how the passage is described.
    const QString indexReference =
        bttIndexReference(manifest.bookNumber, take.chapter, take.startVerse, take.endVerse);
    const QString reference = referenceText(take);
    // Without a book name the slug stands in, in capitals: "mrk" with 3:4 gives "MRK 3:4".
    const QString title =
        (bookName.isEmpty() ? manifest.bookSlug.toUpper() : bookName) + u' ' + reference;
    // The passage is given either a title or a reference, never both: the title serves only when
    // there is no index reference. The lookup title is passed in both cases.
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
                                                       QString knownChecksum) {
    const StagedSource staged = co_await guarded(
        &state,
        state.awaitGivingTurns(stageImportSource(state, staging.archive, take.entry, staging.folder,
                                                 jobIndex, place.passageId, knownChecksum)));
    // Returns before the cues and samples are read, so a take that is already present costs no
    // waveform.
    if (staged.presentTakeId) {
        co_return std::nullopt;
    }
    // Cues serve only to divide several verses. A take of 1:1 gets no markers, one of 1:1–3 does,
    // and one without an index reference has no verses to pin them to.
    const bool marksVerses = !place.indexReference.isEmpty() && take.endVerse > take.startVerse;
    // The cues have to be taken from the staged WAV at this point, because the converted take no
    // longer carries them.
    const auto [markers, peaks] = co_await guarded(
        &state, state.awaitGivingTurns(offThreadInBackground([path = staged.path, marksVerses] {
            return readStagedWav(path, marksVerses);
        })));
    // The entry's own time dates the take if it is plausible; otherwise the clock's present time
    // does.
    const Timestamp modified = take.entry.modifiedAt.toLocal();
    co_return ToolImportJob{
        .stagedPath = staged.path,
        .label = place.title,
        .take = {.projectId = staging.projectId,
                 .passageId = place.passageId,
                 .label = place.title,
                 .indexReference = place.indexReference,
                 .markers = markers,
                 .sourceChecksum = staged.checksum,
                 .sourceId = toolImportSourceId(staged.checksum, staging.fingerprint, sourceTag,
                                                takeKey(take)),
                 .createdAt = isPlausibleImportTime(modified) ? modified : state.clock().now(),
                 .fingerprint = staging.fingerprint},
        // Written now, so that hundreds of waveforms do not wait in memory.
        .peaks = peaks.isEmpty() ? Waveform() : state.takes().waveformWrittenAhead(peaks)};
}

} // namespace

// Divides the recording into equal windows and draws one peak from each. A WAV whose samples
// cannot be read as 16-bit PCM, or that has no frames, gives an empty list, and the import then
// stores an empty waveform.
QList<double> bttWavPeaks(QByteArrayView wav) {
    const auto pcm = readWavPcm16(wav);
    if (!pcm || pcm->frameCount() == 0) {
        return {};
    }
    const qint64 frames = pcm->frameCount();
    // At 44,100 frames a second, 441,000 frames last 10,000 ms and give 1,000 peaks, each from 441
    // frames.
    const auto durationMs = qint64(std::round(double(frames) * 1000.0 / pcm->sampleRate));
    // A clip of 0.2 seconds would give 20 peaks and is raised to 50; five minutes would give
    // 30,000 and are held to 12,000.
    const qsizetype count =
        std::clamp<qsizetype>(durationMs * peaksPerSecond / 1000, fewestPeaks, mostPeaks);
    // Window by window, so that only one window's samples are ever copied out of the file.
    QList<double> peaks;
    peaks.reserve(count);
    std::vector<qint16> window;
    for (qint64 index = 0; index < count; ++index) {
        // Each start is worked out from the index rather than added up, so rounding never
        // accumulates and a window ends where the next begins: 120 frames in 50 windows start at
        // 0, 2, 4, 7.
        const qint64 first = index * frames / count;
        // With fewer frames than peaks some windows would be empty. They take one frame instead,
        // so 20 frames still fill 50 peaks, with neighbours sharing a frame.
        window.resize(size_t(std::max<qint64>(1, (index + 1) * frames / count - first)));
        const qsizetype copied = pcm->copySamples(first, window);
        // Only the samples really copied are measured; the rest of the window may still hold those
        // of the previous one.
        peaks += legacyPeaksFromPcm16(std::span(window).first(size_t(copied)), 1);
    }
    return peaks;
}

// One take that fails to extract or hash empties the whole result, so no partial scan is handed
// out.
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
        // Only the chosen take of each chunk is scanned, so an import of all takes finds no known
        // checksum for the others.
        const QList<BttTake> takes = resolveBttTakes(*opened.archive, *opened.contents, false);
        // The manifest may name one file in several chunks, and each mention is written out again,
        // so the takes are checked as a list, apart from the archive's own bounds.
        validateStagedBytes(takes, bttExportBounds);
        BttScan scan;
        for (const BttTake& take : takes) {
            // The same path is used for each take, so its checksum has to be computed before the
            // next one is written.
            writeArchiveEntryToFile(*opened.archive, take.entry, staging);
            const auto checksum = sha256OfFileBlocking(staging);
            if (!checksum) {
                return {};
            }
            scan.checksums.insert(takeKey(take), *checksum);
            scan.sourceIds.append(
                toolImportSourceId(*checksum, fingerprint, sourceTag, takeKey(take)));
        }
        // Sorted so that the ids do not depend on the order of the takes.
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
    const auto run = co_await guarded(
        &_state,
        _state.awaitGivingTurns(beginRun(u"tr_import_"_s, options.onProgress, options.journal)));
    const auto opened = co_await guarded(&_state, _state.awaitGivingTurns(offThreadInBackground(
                                                      [path] { return openExport(path); })));
    // The archive opened but held no usable manifest: this is reported in the result, not thrown.
    if (!opened.contents) {
        co_return BttImportResult{.errors = {unrecognizedExportImportError}};
    }
    // Refers into `opened`, which lives as long as this coroutine; the work sent off the thread
    // gets a copy of its own.
    const BttManifest& manifest = *opened.contents;
    const QList<BttTake> takes = co_await guarded(
        &_state, _state.awaitGivingTurns(offThreadInBackground(
                     [archive = opened.archive, manifest, all = options.importAllTakes] {
                         return resolveBttTakes(*archive, manifest, all);
                     })));
    validateStagedBytes(takes, bttExportBounds);
    ImportPassageLookup passages(_preferences, projectId, _state.clock(), run->journal());
    co_await guarded(&_state, _state.awaitGivingTurns(run->beginTakes(int(takes.size()))));

    // Book numbers count from 1 and the list of names from 0, hence the subtraction. A number
    // beyond the list gives an empty name, and the titles then fall back to the slug.
    const BttStaging staging{.archive = opened.archive,
                             .folder = run->stagingFolder(),
                             .projectId = projectId,
                             .fingerprint = _state.identities().localFingerprint(),
                             .bookName = manifest.bookNumber
                                             ? englishBookNames().value(*manifest.bookNumber - 1)
                                             : QString()};
    for (const BttTake& take : takes) {
        // The place comes first because staging looks for the audio within that passage. The takes
        // are handled one by one, so the lookup is never shared between two at once.
        const BttPlace place = placeOf(passages, manifest, staging.bookName, take);
        run->keep(co_await guarded(&_state, _state.awaitGivingTurns(stageBttTake(
                                                _state, staging, take, place, run->keptJobs(),
                                                options.knownChecksums.value(takeKey(take))))));
    }
    // Kept jobs are applied only after the last take is staged; an exception earlier in the loop
    // never gets this far.
    co_return co_await guarded(&_state, _state.awaitGivingTurns(run->applyKept(_state, _ffmpeg)));
}

} // namespace orvel
