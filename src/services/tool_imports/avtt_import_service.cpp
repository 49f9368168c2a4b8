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

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace orvel {
namespace {

const QString sourceTag = u"import"_s;

struct OpenedExport {
    std::shared_ptr<ZipReader> archive;
    OrderedMap<QString, AvttPassageFiles> groups;
};

OpenedExport openExport(const QString& path) {
    auto archive = std::make_shared<ZipReader>(path);
    validateToolExportBounds(*archive, avttExportBounds);
    auto groups = groupAvttPassages(*archive);
    return {std::move(archive), std::move(groups)};
}

QString baseNameOf(const QString& entryName) {
    const QString path = posixEntryName(entryName);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString timecodesText(ZipReader& archive, const ZipEntry& entry) {
    QString text = readAvttTimecodes(archive, entry);
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

} // namespace

AvttScan scanAvttTakes(const QString& path, const QString& fingerprint, const QString& tempFolder) {
    try {
        ensureFolder(tempFolder);
        const QTemporaryDir folder(QDir(tempFolder).filePath(u"avtt_scan_XXXXXX"_s));
        if (!folder.isValid()) {
            return {};
        }
        const QString staging = folder.filePath(u"take"_s);
        OpenedExport opened = openExport(path);
        AvttScan scan;
        for (const auto& [key, files] : opened.groups) {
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
        scan.sourceIds.sort();
        return scan;
    } catch (const std::exception&) {
        return {};
    }
}

AvttImportService::AvttImportService(OrvelAppState& state, PreferenceStore& preferences,
                                     const AppFolders& folders, Ffmpeg ffmpeg)
    : _state(state), _preferences(preferences), _folders(folders), _ffmpeg(std::move(ffmpeg)) {}

QCoro::Task<AvttImportResult> AvttImportService::importZip(QString path,
                                                           AvttImportOptions options) {
    co_await _state.awaitInitialLoad();
    const QString projectId = _state.projects().activeProjectId();
    if (projectId.isEmpty()) {
        co_return AvttImportResult{.errors = {u"No active project to import into."_s}};
    }
    const QString tempRoot = _folders.orvelTempDirectory();
    co_await offThread([tempRoot] { ensureFolder(tempRoot); });
    const QTemporaryDir staging(QDir(tempRoot).filePath(u"import_XXXXXX"_s));
    if (!staging.isValid()) {
        throw FileError(tempRoot, staging.errorString());
    }
    const OpenedExport opened = co_await offThread([path] { return openExport(path); });
    ImportPassageLookup passages(_preferences, projectId, _state.clock());
    const QString recordings =
        QDir(_folders.orvelApplicationSupportDirectory()).filePath(u"recordings"_s);
    co_await offThread([recordings] { ensureFolder(recordings); });

    int total = 0;
    for (const auto& [key, files] : opened.groups) {
        total += files.audio ? 1 : 0;
    }
    int done = 0;
    const auto progress = [&] {
        ++done;
        if (options.onProgress) {
            options.onProgress(done, total);
        }
    };
    const QString fingerprint = _state.identities().localFingerprint();
    AvttImportResult result;
    QList<ToolImportJob> jobs;
    for (const auto& [key, files] : opened.groups) {
        if (!files.audio) {
            continue;
        }
        const QString stem = avttPassageStem(baseNameOf(files.audio->name));
        std::optional<QString> timecodes;
        if (files.timecodes) {
            timecodes = co_await offThread([archive = opened.archive, entry = *files.timecodes] {
                return timecodesText(*archive, entry);
            });
        }
        const auto ref = deriveAvttPassageRef(stem, timecodes);
        const QString title = avttTitleFromStem(stem);
        const QString indexReference = ref ? ref->indexReference : QString();
        const QString passageId =
            passages.passageFor({.title = title,
                                 .bookName = ref ? ref->bookName : QString(),
                                 .reference = ref ? ref->displayReference : QString(),
                                 .indexReference = indexReference,
                                 .lookupTitle = title});
        const StagedSource staged = co_await stageImportSource(
            _state, opened.archive, *files.audio, staging.path(), int(jobs.size()), passageId,
            options.knownChecksums.value(key));
        if (staged.presentTakeId) {
            ++result.takesSkipped;
            progress();
            continue;
        }
        const QList<TranslationVerseMarker> markers =
            ref && timecodes
                ? parseSectionMarkers(avttTimecodesInsideIndexReference(*timecodes, indexReference),
                                      indexReference)
                      .markers
                : QList<TranslationVerseMarker>();
        const Timestamp modified = files.audio->modifiedAt.toLocal();
        jobs.append(
            {.stagedPath = staged.path,
             .label = stem,
             .take = importedTake(
                 {.projectId = projectId,
                  .passageId = passageId,
                  .label = title,
                  .indexReference = indexReference,
                  .markers = markers,
                  .sourceChecksum = staged.checksum,
                  .sourceId = toolImportSourceId(staged.checksum, fingerprint, sourceTag, key),
                  .createdAt = isPlausibleImportTime(modified) ? modified : _state.clock().now(),
                  .fingerprint = fingerprint})});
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
