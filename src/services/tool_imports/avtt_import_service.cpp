/*
 * Turns an AVTT export into takes of a project, one for each passage group that has audio. The
 * import opens the archive off the calling thread, stages the groups one after another as jobs,
 * and applies the kept jobs together at the end. The scan walks the same groups without touching
 * the project: it extracts each audio file to a temporary folder and returns its checksum and
 * source id. Those checksums can come back through the import's options, looked up by the same
 * passage key. Both paths build source ids from the checksum, the fingerprint, the tag and the
 * key, so these inputs have to stay alike in both.
 */
#include "services/tool_imports/avtt_import_service.h"

#include "models/tool_imports/avtt_names.h"
#include "models/tool_imports/import_source.h"
#include "models/verse_text/section_markers.h"
#include "platform/folders/app_folders.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/tool_imports/avtt_export_archive.h"
#include "services/tool_imports/imported_take.h"
#include "services/tool_imports/run_bounded.h"
#include "services/tool_imports/tool_import_pipeline.h"
#include "utils/async.h"
#include "utils/checksum.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <tuple>

namespace orvel {
namespace {

// An input of the source ids in both the scan and the import; a change in only one of them would
// keep their ids from being compared.
const QString sourceTag = u"import"_s;

OpenedToolExport<OrderedMap<QString, AvttPassageFiles>> openExport(const QString& path) {
    return openToolExport(path, avttExportBounds,
                          [](ZipReader& archive) { return groupAvttPassages(archive); });
}

// A name without a slash comes back whole, since lastIndexOf gives -1 and the cut then starts at
// 0; "audio/one.mp3" gives "one.mp3".
QString baseNameOf(const QString& entryName) {
    const QString path = posixEntryName(entryName);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString timecodesText(ZipReader& archive, const ZipEntry& entry) {
    QString text = readAvttTimecodes(archive, entry);
    // A byte order mark would otherwise stay glued to the first line's first field when the
    // timecodes are parsed.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

/// What every take of one import is staged with.
struct AvttStaging {
    // Shared, because the work sent off the thread holds its own reference and keeps the reader
    // alive until it is done.
    std::shared_ptr<ZipReader> archive;
    QString folder;
    QString projectId;
    QString fingerprint;
};

/// The title of the passage of the export's `number`th take, counted from 1: a name that cleans
/// away to nothing, or to what shows nothing such as zero-width spaces, would show a blank
/// passage, so that one is named by its place in the export.
QString avttPassageTitle(const QString& title, int number) {
    return hasVisibleText(title) ? title : u"Passage %1"_s.arg(number);
}

/// Reads the group's timecodes, finds or makes its passage and stages its audio. None when the
/// passage has that audio already.
QCoro::Task<std::optional<ToolImportJob>> stageAvttGroup(OrvelAppState& state,
                                                         ImportPassageLookup* passages,
                                                         AvttStaging staging, QString key,
                                                         AvttPassageFiles files, int number,
                                                         int jobIndex, QString knownChecksum) {
    // The audio must be present here: importZip passes over groups without it. The stem comes from
    // the audio's file name, not from the group's key.
    const QString stem = avttPassageStem(baseNameOf(files.audio->name));
    // A label track may hold a million lines, and a name hundreds of words: they are read, and the
    // reference and the title drawn from them, off the interface's thread.
    const auto [timecodes, ref, cleaned] = co_await guarded(
        &state, state.awaitGivingTurns(offThreadInBackground(
                    [archive = staging.archive, timecodesEntry = files.timecodes, stem] {
                        // A group without timecodes gives no text at all rather than an empty one,
                        // and its reference is then derived with only the stem to go by.
                        const std::optional<QString> text =
                            timecodesEntry ? std::optional(timecodesText(*archive, *timecodesEntry))
                                           : std::nullopt;
                        return std::tuple(text, deriveAvttPassageRef(stem, text),
                                          avttTitleFromStem(stem));
                    })));
    const QString title = avttPassageTitle(cleaned, number);
    // Stays empty when no reference could be derived; the passage then goes by its title, and no
    // markers are read.
    const QString indexReference = ref ? ref->indexReference : QString();
    // An earlier import gave such a passage the name that shows nothing.
    const QString passageId =
        passages->passageFor({.title = title,
                              .bookName = ref ? ref->bookName : QString(),
                              .reference = ref ? ref->displayReference : QString(),
                              .indexReference = indexReference,
                              .lookupTitle = title,
                              .earlierLookupTitle = title == cleaned ? QString() : cleaned});
    // The passage has to be settled before this step, because the audio is looked for among what
    // that passage already holds.
    const StagedSource staged =
        co_await guarded(&state, state.awaitGivingTurns(stageImportSource(
                                     state, staging.archive, *files.audio, staging.folder, jobIndex,
                                     passageId, knownChecksum)));
    // Leaving here also spares the parsing of the labels, which only a new take needs.
    if (staged.presentTakeId) {
        co_return std::nullopt;
    }
    QList<TranslationVerseMarker> markers;
    // Markers need both parts: the timecodes are first cut down to the verses of the reference, so
    // without a reference there is nothing to cut them to.
    if (ref && timecodes) {
        markers = co_await guarded(
            &state,
            state.awaitGivingTurns(offThreadInBackground([text = *timecodes, indexReference] {
                return parseSectionMarkers(avttTimecodesInsideIndexReference(text, indexReference),
                                           indexReference)
                    .markers;
            })));
    }
    // The archive's own file time becomes the take's creation time, unless it is implausible, in
    // which case the clock's present time is used.
    const Timestamp modified = files.audio->modifiedAt.toLocal();
    co_return ToolImportJob{
        .stagedPath = staged.path,
        .label = stem,
        .take = {.projectId = staging.projectId,
                 .passageId = passageId,
                 .label = title,
                 .indexReference = indexReference,
                 .markers = markers,
                 .sourceChecksum = staged.checksum,
                 .sourceId =
                     toolImportSourceId(staged.checksum, staging.fingerprint, sourceTag, key),
                 .createdAt = isPlausibleImportTime(modified) ? modified : state.clock().now(),
                 .fingerprint = staging.fingerprint}};
}

} // namespace

// All or nothing: one audio file that cannot be extracted or hashed empties the whole result, so a
// caller never gets a partial scan.
AvttScan scanAvttTakes(const QString& path, const QString& fingerprint, const QString& tempFolder) {
    try {
        ensureFolder(tempFolder);
        // Qt replaces the X's with a unique ending and removes the folder when this object goes
        // out of scope, on the early returns too.
        const QTemporaryDir folder(QDir(tempFolder).filePath(u"avtt_scan_XXXXXX"_s));
        if (!folder.isValid()) {
            return {};
        }
        // One path serves every audio file in turn, so each has to be hashed before the next is
        // written, and the extracted files never pile up on disk.
        const QString staging = folder.filePath(u"take"_s);
        auto opened = openExport(path);
        AvttScan scan;
        for (const auto& [key, files] : opened.contents) {
            if (!files.audio) {
                continue;
            }
            writeArchiveEntryToFile(*opened.archive, *files.audio, staging);
            const auto checksum = sha256OfFileBlocking(staging);
            if (!checksum) {
                return {};
            }
            scan.checksums.insert(key, *checksum);
            scan.sourceIds.append(toolImportSourceId(*checksum, fingerprint, sourceTag, key));
        }
        // Sorted, so that the list does not depend on the order of the groups in the archive.
        scan.sourceIds.sort();
        return scan;
    } catch (const std::exception&) {
        return {};
    }
}

// The path and the options are taken by value, because they must outlive the points where the
// coroutine is suspended.
QCoro::Task<AvttImportResult> AvttImportService::importZip(QString path,
                                                           AvttImportOptions options) {
    const QString projectId = co_await projectToImportInto();
    if (projectId.isEmpty()) {
        co_return AvttImportResult{.errors = {noActiveProjectImportError}};
    }
    const auto run = co_await guarded(
        &_state,
        _state.awaitGivingTurns(beginRun(u"import_"_s, options.onProgress, options.journal)));
    const auto opened = co_await guarded(&_state, _state.awaitGivingTurns(offThreadInBackground(
                                                      [path] { return openExport(path); })));
    ImportPassageLookup passages(_preferences, projectId, _state.clock(), run->journal());
    // Counted ahead so that the announced total leaves out groups without audio: five groups of
    // which two have none announce three takes.
    int total = 0;
    for (const auto& [key, files] : opened.contents) {
        total += files.audio ? 1 : 0;
    }
    co_await guarded(&_state, _state.awaitGivingTurns(run->beginTakes(total)));

    const AvttStaging staging{.archive = opened.archive,
                              .folder = run->stagingFolder(),
                              .projectId = projectId,
                              .fingerprint = _state.identities().localFingerprint()};
    // Counts groups with audio, including those that turn out to be present already. If the second
    // of three groups has no audio, the third gets number 2.
    int number = 0;
    for (const auto& [key, files] : opened.contents) {
        if (!files.audio) {
            continue;
        }
        // Each group is awaited before the next starts, so the lookup, which is passed by pointer,
        // is never used by two groups at once and stays alive throughout.
        run->keep(co_await guarded(
            &_state, _state.awaitGivingTurns(stageAvttGroup(_state, &passages, staging, key, files,
                                                            ++number, run->keptJobs(),
                                                            options.knownChecksums.value(key)))));
    }
    // Reached only when every group has been staged; an exception in the loop leaves before any
    // kept job is applied.
    co_return co_await guarded(&_state, _state.awaitGivingTurns(run->applyKept(_state, _ffmpeg)));
}

} // namespace orvel
