#include "services/tool_imports/apm_import_service.h"

#include "models/tool_imports/apm_references.h"
#include "models/tool_imports/import_source.h"
#include "platform/folders/app_folders.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/tool_imports/apm_export_archive.h"
#include "services/tool_imports/run_bounded.h"
#include "services/tool_imports/tool_import_pipeline.h"
#include "utils/async.h"
#include "utils/checksum.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "utils/uuid.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace orvel {
namespace {

const QString sourceTag = u"ptfimport"_s;
constexpr int earliestPlausibleYear = 2000;

struct OpenedExport {
    std::shared_ptr<ZipReader> archive;
    std::optional<ApmExport> apm;
};

OpenedExport openExport(const QString& path) {
    auto archive = std::make_shared<ZipReader>(path);
    validateToolExportBounds(*archive, apmExportBounds);
    auto apm = readApmExport(*archive);
    return {std::move(archive), std::move(apm)};
}

std::optional<ZipEntry> entryOf(const ApmMedia& media, const QHash<QString, ZipEntry>& entries) {
    const auto name = media.audioUrl ? apmMediaEntryName(*media.audioUrl) : std::nullopt;
    const auto found = name ? entries.constFind(*name) : entries.cend();
    return found == entries.cend() ? std::nullopt : std::optional(*found);
}

bool isPlausible(const std::optional<Timestamp>& time) {
    return time && time->toDateTime().date().year() >= earliestPlausibleYear;
}

RecordingStatus statusOf(ApmPassageStage stage) {
    switch (stage) {
    case ApmPassageStage::affirmed:
        return RecordingStatus::affirmed;
    case ApmPassageStage::refine:
        return RecordingStatus::refined;
    case ApmPassageStage::draft:
        break;
    }
    return RecordingStatus::draft;
}

QString missingAudioMessage(const ApmPassage& passage, const ApmMedia& media) {
    return u"Audio for \"%1\" (version %2) is not in the export."_s.arg(apmPassageLabel(passage))
        .arg(media.version);
}

/// The custom passages of the project that takes are filed under, found by reference or title.
class PassageLookup {
public:
    PassageLookup(PreferenceStore& preferences, const QString& projectId, const Clock& clock)
        : _service(preferences), _clock(clock) {
        _service.load(projectId);
        for (const CustomPassage& passage : _service.passages()) {
            if (!passage.indexReference.isEmpty()) {
                _byReference.insert(passage.indexReference, passage.id);
            } else if (!passage.title.isEmpty()) {
                _byTitle.insert(passage.title.toLower(), passage.id);
            }
        }
    }

    QString passageFor(const ApmPassage& apm, const QString& indexReference, const QString& label) {
        auto& lookup = indexReference.isEmpty() ? _byTitle : _byReference;
        const QString key = indexReference.isEmpty() ? label.toLower() : indexReference;
        if (const auto found = lookup.constFind(key); found != lookup.cend()) {
            return *found;
        }
        const CustomPassage passage{
            .id = u"custom-"_s + newUuid(),
            .title = indexReference.isEmpty() ? label : apm.title,
            .bookName = apmCanonicalBookName(apm.bookNumber),
            .reference = indexReference.isEmpty() ? QString() : apmReferenceDisplay(apm),
            .indexReference = indexReference,
            .createdAt = _clock.now(),
            .countsTowardProgress = true};
        _service.add(passage);
        lookup.insert(key, passage.id);
        return passage.id;
    }

private:
    CustomPassageService _service;
    const Clock& _clock;
    QHash<QString, QString> _byReference;
    QHash<QString, QString> _byTitle;
};

struct TakeFacts {
    QString projectId;
    QString passageId;
    QString label;
    QString indexReference;
    QList<TranslationVerseMarker> markers;
    RecordingStatus status = RecordingStatus::draft;
    QString sourceChecksum;
    QString sourceId;
    Timestamp createdAt;
    QString fingerprint;
};

TranslationRecording takeOf(const TakeFacts& facts) {
    const bool hasTranscription = std::any_of(
        facts.markers.cbegin(), facts.markers.cend(),
        [](const TranslationVerseMarker& marker) { return !isBlank(marker.transcription); });
    const bool changedStatus = facts.status != RecordingStatus::draft;
    const bool hasReference = !facts.indexReference.isEmpty();
    TranslationRecording take;
    take.id = u"rec_import_"_s + newUuid();
    take.projectId = facts.projectId;
    take.pericopeId = facts.passageId;
    take.fileSizeBytes = 0;
    take.createdAt = facts.createdAt;
    take.label = facts.label;
    take.indexReference = facts.indexReference;
    take.verseMarkers = facts.markers;
    take.sourceFileChecksum = facts.sourceChecksum;
    take.sourceRecordingId = facts.sourceId;
    take.authorFingerprint = facts.fingerprint;
    take.labelUpdatedBy = facts.fingerprint;
    take.sourceExportedBy = facts.fingerprint;
    take.purpose = RecordingPurpose::translation;
    take.status = facts.status;
    take.statusChangedBy = changedStatus ? facts.fingerprint : QString();
    take.statusChangedAt = changedStatus ? std::optional(facts.createdAt) : std::nullopt;
    take.txUpdatedBy = hasTranscription ? facts.fingerprint : QString();
    take.txUpdatedAt = hasTranscription ? std::optional(facts.createdAt) : std::nullopt;
    take.labelUpdatedAt = facts.createdAt;
    take.referenceUpdatedBy = hasReference ? facts.fingerprint : QString();
    take.referenceUpdatedAt = hasReference ? std::optional(facts.createdAt) : std::nullopt;
    take.verseMarkersUpdatedBy = facts.markers.isEmpty() ? QString() : facts.fingerprint;
    take.countsTowardProgress = true;
    return take;
}

} // namespace

QString apmTakeKey(const QString& passageId, const QString& mediaId) {
    return u"p"_s + passageId + u"/m"_s + mediaId;
}

QList<ApmTake> resolveApmTakes(const ApmExport& apm, const QHash<QString, ZipEntry>& entries,
                               bool importAllTakes) {
    QList<ApmTake> takes;
    for (const ApmPassage& passage : apm.passages) {
        bool first = true;
        for (const ApmMedia& media : passage.media) {
            const auto entry = entryOf(media, entries);
            if (!entry) {
                continue;
            }
            takes.append({.passage = passage, .media = media, .entry = *entry, .isNewest = first});
            first = false;
            if (!importAllTakes) {
                break;
            }
        }
    }
    return takes;
}

QList<std::pair<ApmPassage, ApmMedia>> unresolvedApmTakes(const ApmExport& apm,
                                                          const QHash<QString, ZipEntry>& entries,
                                                          bool importAllTakes) {
    QList<std::pair<ApmPassage, ApmMedia>> missing;
    for (const ApmPassage& passage : apm.passages) {
        const auto newest = std::find_if(
            passage.media.cbegin(), passage.media.cend(),
            [&entries](const ApmMedia& media) { return entryOf(media, entries).has_value(); });
        for (const ApmMedia& media : passage.media) {
            if (entryOf(media, entries)) {
                continue;
            }
            if (importAllTakes || newest == passage.media.cend() ||
                media.version > newest->version) {
                missing.append({passage, media});
            }
        }
    }
    return missing;
}

int apmRecordingCount(const QString& path) {
    return withPtf<int>(
        path,
        [](ZipReader& archive, const ApmExport& apm) {
            return int(resolveApmTakes(apm, apmFilesByEntryName(archive), false).size());
        },
        0);
}

QString apmSuggestedProjectName(const QString& path) {
    return withPtf<QString>(
        path, [](ZipReader&, const ApmExport& apm) { return apmProjectName(apm); }, QString());
}

ApmScan scanApmTakes(const QString& path, const QString& fingerprint, const QString& tempFolder) {
    ensureFolder(tempFolder);
    QTemporaryDir folder(QDir(tempFolder).filePath(u"ptf_scan_XXXXXX"_s));
    if (!folder.isValid()) {
        return {};
    }
    const QString staging = folder.filePath(u"take"_s);
    return withPtf<ApmScan>(
        path,
        [&](ZipReader& archive, const ApmExport& apm) {
            ApmScan scan{.hasComments = !apm.comments.isEmpty(),
                         .suggestedName = apmProjectName(apm)};
            for (const ApmTake& take : resolveApmTakes(apm, apmFilesByEntryName(archive), false)) {
                writeArchiveEntryToFile(archive, take.entry, staging);
                const auto checksum = sha256OfFileBlocking(staging);
                if (!checksum) {
                    throw FileError(staging, u"The staged audio could not be read"_s);
                }
                const QString key = apmTakeKey(take.passage.id, take.media.id);
                scan.checksums.insert(key, *checksum);
                scan.sourceIds.append(toolImportSourceId(*checksum, fingerprint, sourceTag, key));
            }
            scan.sourceIds.sort();
            return scan;
        },
        ApmScan{});
}

ApmImportService::ApmImportService(OrvelAppState& state, PreferenceStore& preferences,
                                   const AppFolders& folders, Ffmpeg ffmpeg)
    : _state(state), _preferences(preferences), _folders(folders), _ffmpeg(std::move(ffmpeg)) {}

QCoro::Task<ApmImportResult> ApmImportService::importPtf(QString path, ApmImportOptions options) {
    co_await _state.awaitInitialLoad();
    const QString projectId = _state.projects().activeProjectId();
    if (projectId.isEmpty()) {
        co_return ApmImportResult::failed(u"No active project to import into."_s);
    }
    const QString tempRoot = _folders.orvelTempDirectory();
    co_await offThread([tempRoot] { ensureFolder(tempRoot); });
    // Removed with everything staged in it, whichever way the import ends.
    const QTemporaryDir staging(QDir(tempRoot).filePath(u"ptf_import_XXXXXX"_s));
    if (!staging.isValid()) {
        throw FileError(tempRoot, staging.errorString());
    }
    const OpenedExport opened = co_await offThread([path] { return openExport(path); });
    if (!opened.apm) {
        co_return ApmImportResult::failed(u"Unrecognized recordings export."_s);
    }
    const ApmExport& apm = *opened.apm;
    const QHash<QString, ZipEntry> entries = apmFilesByEntryName(*opened.archive);

    ApmImportResult result;
    for (const auto& [passage, media] : unresolvedApmTakes(apm, entries, options.importAllTakes)) {
        result.errors.append(missingAudioMessage(passage, media));
    }
    const QList<ApmTake> takes = resolveApmTakes(apm, entries, options.importAllTakes);
    PassageLookup passages(_preferences, projectId, _state.clock());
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
    QList<ToolImportJob> jobs;
    for (const ApmTake& take : takes) {
        const QString indexReference = apmIndexReference(take.passage);
        const QString label = apmPassageLabel(take.passage);
        const QString passageId = passages.passageFor(take.passage, indexReference, label);
        const QString staged =
            QDir(staging.path()).filePath(stagedSourceName(int(jobs.size()), take.entry.name));
        co_await offThread([archive = opened.archive, entry = take.entry, staged] {
            extractArchiveEntryUnsynced(*archive, entry, staged);
        });
        const QString key = apmTakeKey(take.passage.id, take.media.id);
        QString checksum = options.knownChecksums.value(key);
        if (checksum.isEmpty()) {
            const auto hashed = co_await sha256OfFile(staged);
            if (!hashed) {
                throw FileError(staged, u"The staged audio could not be read"_s);
            }
            checksum = *hashed;
        }
        const TakeList present = _state.takes().recordingsFor(passageId);
        if (std::any_of(present.cbegin(), present.cend(), [&checksum](const auto& existing) {
                return recordingMatchesImportSource(existing, checksum);
            })) {
            co_await offThread([staged] { QFile::remove(staged); });
            ++result.takesSkipped;
            progress();
            continue;
        }
        const Timestamp createdAt = isPlausible(take.media.createdAt)    ? *take.media.createdAt
                                    : isPlausible(take.entry.modifiedAt) ? take.entry.modifiedAt
                                                                         : _state.clock().now();
        jobs.append(
            {.stagedPath = staged,
             .label = label,
             .take = takeOf(
                 {.projectId = projectId,
                  .passageId = passageId,
                  .label = label,
                  .indexReference = indexReference,
                  .markers = apmMarkersAndText(take.passage, take.media),
                  .status = take.isNewest ? statusOf(take.passage.stage) : RecordingStatus::draft,
                  .sourceChecksum = checksum,
                  .sourceId = toolImportSourceId(checksum, fingerprint, sourceTag, key),
                  .createdAt = createdAt,
                  .fingerprint = fingerprint})});
    }

    const ToolImportOutcome outcome =
        co_await convertAndApplyToolImportJobs({.state = _state,
                                                .ffmpeg = _ffmpeg,
                                                .recordingsFolder = recordings,
                                                .concurrency = toolImportTranscodeConcurrency(),
                                                .onConverted = progress},
                                               jobs);
    result.takesImported = outcome.imported;
    result.takesSkipped += outcome.unchanged;
    result.passagesTouched = int(outcome.touchedPassageIds.size());
    result.errors += outcome.errors;
    co_return result;
}

} // namespace orvel
