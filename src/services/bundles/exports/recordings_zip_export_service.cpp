/*
 * Packs takes into a ZIP in two stages that share no mutable state but one atomic stop flag.
 * `exportRecordingsZip` runs first on the interface thread, turning each take and the names it
 * needs into a plain `ArchiveWork`. The worker then passes that to `writeArchive`, where `addTake`
 * gives each take with an audio file its entries and `ArchiveBudget` and `UniqueStems` watch over
 * limits and names. The index comes last, since it lists what went in and what was skipped.
 * Progress travels back through `ProgressRelay`, and the same passage lookup also serves
 * `resolvePassageLabels`.
 */
#include "services/bundles/exports/recordings_zip_export_service.h"

#include "l10n/app_localizations.h"
#include "models/formats/export_names.h"
#include "models/verse_text/marker_text.h"
#include "scripture/reference_format.h"
#include "services/bundles/exports/recordings_archive_layout.h"
#include "services/file_delivery/export_cleanup.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "utils/zip/zip_writer.h"

#include <QFileInfo>

namespace orvel {
namespace {

// The index counts too, so the takes may fill at most 65,535 entries. Reaching the limit exactly
// is allowed; one more throws.
constexpr qsizetype maxArchiveEntries = 65'536;
// 4 GiB of uncompressed data, applied to a single entry and to the sum of all entries.
constexpr qint64 maxArchiveBytes = 4'294'967'296;
constexpr auto indexEntryName = "archive_index.txt"_L1;

/// What the interface thread knows of a take before the worker looks at its file.
struct PlannedTake {
    TranslationRecording take;
    QString passageLabel;
    // Goes into the full file name, the text files and, when grouping, the folder name.
    QString projectName;
    // Part of a full name; for a short name it is only the fallback when the passage label leaves
    // nothing usable.
    QString orderLabel;
};

/// Hands the worker's progress to the service on the interface thread. The worker keeps it alive;
/// the connection goes with the service.
class ProgressRelay : public QObject {
    Q_OBJECT

signals:
    // Emitted on the worker, while the service lives on the interface thread, so Qt queues the
    // call over to that thread.
    void reached(double fraction);
};

/// Counts the archive's entries and bytes against its limits as they are added.
class ArchiveBudget {
public:
    void addEntries(qsizetype count) {
        _entries += count;
        if (_entries > maxArchiveEntries) {
            throw RecordingsZipExportException(u"Archive exceeds the maximum entry count limit"_s);
        }
    }

    // The single size is tested first, so one huge file gets its own message. It also keeps the
    // sum far from overflow: at most 4 GiB is already counted and at most 4 GiB is added.
    void addBytes(qint64 size) {
        if (size > maxArchiveBytes) {
            throw RecordingsZipExportException(
                u"Archive entry exceeds the maximum file size limit"_s);
        }
        _bytes += size;
        if (_bytes > maxArchiveBytes) {
            throw RecordingsZipExportException(
                u"Archive exceeds the maximum uncompressed size limit"_s);
        }
    }

private:
    qsizetype _entries = 0;
    qint64 _bytes = 0;
};

/// Names made so far, so that two takes never share one.
class UniqueStems {
public:
    // Gives the bare name first and numbers from 2 after it: three takes called "Mark 1" become
    // "Mark 1", "Mark 1 (2)" and "Mark 1 (3)". The result lacks the prefix, because names need to
    // differ only within one folder.
    QString take(const QString& prefix, const QString& stem) {
        const QString base = guardReservedFilenameStem(stem.isEmpty() ? u"recording"_s : stem);
        // Every number below the last one given to a name is taken still, so the search goes on
        // from there: a thousand takes of one passage cost no more than one.
        int& next = _nextNumber[prefix + base];
        QString candidate = next == 0 ? base : numbered(base, next);
        // A number may be taken by a take whose own name looks like that: if "A (2)" came first as
        // a name of its own, the second "A" moves on to "A (3)".
        while (_taken.contains(prefix + candidate)) {
            // The `max` lifts the initial 0 to 1, so the first repeat is tried as 2.
            next = std::max(next, 1) + 1;
            candidate = numbered(base, next);
        }
        _taken.insert(prefix + candidate);
        return candidate;
    }

private:
    static QString numbered(const QString& base, int n) {
        return base + u" ("_s + QString::number(n) + u')';
    }

    // Full keys, folder included, of every stem handed out.
    QSet<QString> _taken;
    /// By folder and name: the last number tried after it, 0 while only the bare name was.
    QHash<QString, int> _nextNumber;
};

// All that the worker needs, held by value, so that it reads neither the service nor its passage
// lists while the interface thread goes on using them.
struct ArchiveWork {
    QString fileName;
    QString archiveName;
    Timestamp exportedAt;
    QList<PlannedTake> takes;
    bool groupByProject = false;
    bool useFullNames = true;
};

// Empty for a flat archive, else the folder with its closing slash, ready to be put before a file
// name. Projects whose names come out alike share a folder; their takes stay apart because
// `UniqueStems` works on this prefix.
QString folderPrefix(const PlannedTake& planned, bool groupByProject) {
    if (!groupByProject) {
        return {};
    }
    const QString name = fittedNameSegment(sanitizeFilenameSegment(planned.projectName));
    return guardReservedFilenameStem(name.isEmpty() ? u"project"_s : name) + u'/';
}

// `text` picks the marker field to read, so one function serves transcriptions and back
// translations. Markers with nothing to say give no line, and an empty list tells `addTake` to
// leave the file out.
QStringList verseLines(const QList<TranslationVerseMarker>& markers,
                       QString TranslationVerseMarker::* text) {
    QStringList lines;
    for (const auto& marker : markers) {
        if (const QString line = archiveLine(marker.*text); !line.isEmpty()) {
            lines.append(marker.label() + u'\t' + line);
        }
    }
    return lines;
}

/// Adds the take's entries, and gives its summary.
RecordingArchiveSummary addTake(ZipWriter& archive, ArchiveBudget& budget, UniqueStems& stems,
                                const PlannedTake& planned, const ArchiveWork& work,
                                qint64 audioSize) {
    const auto& take = planned.take;
    QString stem = work.useFullNames
                       ? fullRecordingStem(planned.projectName, planned.passageLabel,
                                           planned.orderLabel, take.label, take.createdAt)
                       : fittedNameSegment(sanitizeFilenameSegment(planned.passageLabel));
    // When this is empty as well, `UniqueStems` falls back to "recording".
    if (stem.isEmpty()) {
        stem = fittedNameSegment(sanitizeFilenameSegment(planned.orderLabel));
    }
    const QString prefix = folderPrefix(planned, work.groupByProject);
    // From here on all the take's entries are built from this one stem, which is what keeps its
    // audio and its texts recognizable as a set.
    stem = stems.take(prefix, stem);

    const auto ordered = inVerseOrder(take.verseMarkers, take.indexReference);
    const QStringList transcription = verseLines(ordered, &TranslationVerseMarker::transcription);
    const QStringList backTranslation =
        verseLines(ordered, &TranslationVerseMarker::backTranslation);
    // Any marker is enough for a timing file, even when none of them has text.
    const bool hasTiming = !take.verseMarkers.isEmpty();
    // Charged before anything is added to the archive. A take with a transcription and markers but
    // no back translation costs 1 + 1 + 0 + 1 = 3 entries.
    budget.addEntries(1 + qsizetype(!transcription.isEmpty()) +
                      qsizetype(!backTranslation.isEmpty()) + qsizetype(hasTiming));
    budget.addBytes(audioSize);

    const QString audioFileName = stem + archiveAudioExtension(take.filePath);
    const QString audioEntry = prefix + audioFileName;
    archive.addFile(audioEntry, take.filePath);
    // Captures by reference, so it must not outlive this call. The size charged is that of the
    // UTF-8 bytes, which for many scripts is larger than the number of characters.
    const auto addText = [&](const QString& suffix, const QString& type, const QString& header,
                             const QStringList& lines) {
        const QByteArray text = recordingTextFile(type, planned.projectName, planned.passageLabel,
                                                  stem, audioFileName, header, lines)
                                    .toUtf8();
        budget.addBytes(text.size());
        archive.addBytes(prefix + stem + suffix, text);
    };
    if (!transcription.isEmpty()) {
        addText(u"_transcription.txt"_s, u"Transcription"_s, u"Verse\tText"_s, transcription);
    }
    if (!backTranslation.isEmpty()) {
        addText(u"_back_translation.txt"_s, u"Back Translation"_s, u"Verse\tText"_s,
                backTranslation);
    }
    if (hasTiming) {
        QStringList timing;
        // Goes through the markers as the take holds them, not in the verse order used for the
        // texts above.
        for (const auto& marker : take.verseMarkers) {
            timing.append(marker.label() + u'\t' + QString::number(marker.positionMs) + u'\t' +
                          sectionTimestamp(marker.positionMs));
        }
        addText(u"_section_timing.txt"_s, u"Section Timing"_s, u"Section\tPosition Ms\tTimestamp"_s,
                timing);
    }
    // `stem` is without the folder, `audioEntryName` with it.
    return {.stem = stem,
            .audioEntryName = audioEntry,
            .hasTranscription = !transcription.isEmpty(),
            .hasBackTranslation = !backTranslation.isEmpty(),
            .hasSectionTiming = hasTiming};
}

/// Writes the archive, and reports each take's fraction once its last entry is written.
int writeArchive(const ArchiveWork& work, const QString& path,
                 const std::function<void(double)>& report,
                 const std::shared_ptr<std::atomic<bool>>& stopped) {
    ZipWriter archive(path);
    ArchiveBudget budget;
    UniqueStems stems;
    QList<RecordingArchiveSummary> exported;
    QStringList skipped;
    // For each take, in order, the number of entries that are in once it is.
    QList<qsizetype> entriesAfter;
    qsizetype entries = 0;
    for (const auto& planned : work.takes) {
        const QFileInfo file(planned.take.filePath);
        // A take without a path, or whose path is not an existing file, is no error: its id goes
        // into the index as skipped and the export carries on.
        if (planned.take.filePath.isEmpty() || !file.isFile()) {
            skipped.append(planned.take.id);
        } else {
            exported.append(addTake(archive, budget, stems, planned, work, file.size()));
            entries = archive.entryCount();
        }
        // A skipped take repeats the count before it. Takes with 3 entries, none and 2 entries
        // give 3, 3, 5.
        entriesAfter.append(entries);
    }
    // Checked before the index is added, so an archive holding nothing but an index is never
    // finished.
    if (exported.isEmpty()) {
        throw RecordingsZipExportException(
            u"No selected recordings had audio files available for ZIP export"_s);
    }
    // Needs both lists complete, hence after the loop.
    const QByteArray index =
        recordingsArchiveIndex(work.archiveName, work.exportedAt, exported, skipped).toUtf8();
    budget.addBytes(index.size());
    budget.addEntries(1);
    archive.addBytes(indexEntryName, index);

    // Skipped takes count here, so progress moves past them as well.
    const double takeCount = double(work.takes.size());
    // The extra one is the index.
    const double totalEntries = double(entries + 1);
    qsizetype reported = 0;
    // Must be set before `finish()`, as must the cancel check, for either to take effect while the
    // entries are written out.
    archive.setProgressObserver([&](double done) {
        // The small addition absorbs rounding: 1/49 times 49 comes out just under 1 in doubles,
        // and the first entry would otherwise be reported late.
        const double written = done * totalEntries + 1e-9;
        // One call may pass several takes. With 3, 3, 5 from above, reaching 3 entries reports 1/4
        // and 2/4 together, and reaching 5 reports 3/4; the last quarter is left for the index.
        while (reported < entriesAfter.size() && double(entriesAfter[reported]) <= written) {
            ++reported;
            report(double(reported) / (takeCount + 1));
        }
    });
    archive.setCancelCheck([&stopped] { return stopped->load(); });
    archive.finish();
    return int(exported.size());
}

} // namespace

RecordingsZipExportException::RecordingsZipExportException(const QString& message,
                                                           const QString& cause)
    : std::runtime_error((u"RecordingsZipExportException: "_s + message +
                          (cause.isEmpty() ? QString() : u" ("_s + cause + u')'))
                             .toStdString()),
      _message(message),
      _cause(cause) {}

// A snapshot of the passages, made anew for each call and looked up by id or reference rather than
// searched for each take.
class RecordingsZipExportService::Lookups {
public:
    QHash<QString, CustomPassage> customById;
    QHash<QString, ImportedPassage> importedById;
    QHash<QString, ImportedPassage> importedByIndexReference;

    /// None when nothing names the take's passage.
    [[nodiscard]] std::optional<QString> passageLabel(const TranslationRecording& take,
                                                      const QString& language) const {
        // The sources are tried from the most specific down: a custom passage by id, an imported
        // one by id, an imported one by reference, the reference itself written out, and last the
        // take's own label.
        if (const auto found = customById.constFind(take.pericopeId); found != customById.cend()) {
            return found->displayTitleForLanguage(language);
        }
        if (const auto found = importedById.constFind(take.pericopeId);
            found != importedById.cend()) {
            return found->displayTitleForLanguage(language);
        }
        if (!take.indexReference.isEmpty()) {
            // Reached when the take's passage id matches nothing; an imported passage with exactly
            // the same reference can still name it.
            if (const auto found = importedByIndexReference.constFind(take.indexReference);
                found != importedByIndexReference.cend()) {
                return found->displayTitleForLanguage(language);
            }
            if (const auto formatted = formatIndexReference(take.indexReference, language);
                formatted && !formatted->isEmpty()) {
                return formatted;
            }
        }
        // A label of nothing but spaces counts as none.
        if (take.label && !isBlank(*take.label)) {
            return trim(*take.label);
        }
        return std::nullopt;
    }

    /// Inside the archive, whatever the language of the interface.
    [[nodiscard]] QString archivedPassageLabel(const TranslationRecording& take,
                                               const QString& language) const {
        // Only the fallback word is fixed; a name that is found still comes in `language`.
        return passageLabel(take, language).value_or(u"Passage"_s);
    }
};

// `clock` is kept by reference and must outlive the service.
RecordingsZipExportService::RecordingsZipExportService(PreferenceStore& preferences,
                                                       AppFolders folders, const Clock& clock,
                                                       QObject* parent)
    : QObject(parent),
      _customPassages(preferences),
      _importedPassages(preferences),
      _folders(std::move(folders)),
      _clock(clock) {}

// Does not wait for the worker. The worker shares ownership of the flag, so it can still read it
// after the service is gone.
RecordingsZipExportService::~RecordingsZipExportService() {
    _stopped->store(true);
}

RecordingsZipExportService::Lookups
RecordingsZipExportService::loadLookups(const QString& scopeId) {
    _customPassages.load(scopeId);
    Lookups lookups;
    for (const auto& passage : _customPassages.passages()) {
        lookups.customById.insert(passage.id, passage);
    }
    for (const auto& passage : _importedPassages.passages()) {
        lookups.importedById.insert(passage.id, passage);
        // Without this test all passages lacking a reference would compete for the one empty key.
        // Where several share a reference, the last one listed wins.
        if (!passage.indexReference.isEmpty()) {
            lookups.importedByIndexReference.insert(passage.indexReference, passage);
        }
    }
    return lookups;
}

// Finds names just as the archive does, and differs only in what it calls a passage that nothing
// names.
QHash<QString, QString> RecordingsZipExportService::resolvePassageLabels(
    const QString& scopeId, const QList<TranslationRecording>& takes, const QString& uiLanguage) {
    const Lookups lookups = loadLookups(scopeId);
    QHash<QString, QString> labels;
    // Shown to people, so a passage that nothing names is named in their language.
    const QString unnamed = l10nForUiLanguage(uiLanguage).passageLabelFallback();
    for (const auto& take : takes) {
        labels.insert(take.id, lookups.passageLabel(take, uiLanguage).value_or(unnamed));
    }
    return labels;
}

// Takes its arguments by value because it is a coroutine: references could dangle once it
// suspends. The callbacks `orderLabel` and `projectNameResolver` are called before the worker
// starts, on the caller's thread.
QCoro::Task<RecordingsZipExportResult> RecordingsZipExportService::exportRecordingsZip(
    QString scopeId, Project project, std::function<QString(int)> orderLabel,
    QList<TranslationRecording> takes, QString uiLanguage, RecordingsZipExportOptions options) {
    if (takes.isEmpty()) {
        throw RecordingsZipExportException(u"No recordings selected for ZIP export"_s);
    }
    emit progress(0.0);
    try {
        const Lookups lookups = loadLookups(scopeId);
        // The time is read once, so that the file name and the index agree.
        ArchiveWork work{.archiveName = options.archiveName.value_or(project.name),
                         .exportedAt = _clock.now().toLocal(),
                         .groupByProject = options.groupByProject,
                         .useFullNames = options.useFullNames};
        work.fileName =
            buildOrvelExportName({u"recordings"_s}, u"zip", work.exportedAt, work.archiveName);
        for (auto& take : takes) {
            // Read before the take is moved away below: `orderLabel` is called after that move and
            // must not need the take.
            const int ordinal = take.numberWhenMade();
            QString passageLabel = lookups.archivedPassageLabel(take, uiLanguage);
            QString projectName = options.projectNameResolver
                                      ? options.projectNameResolver(take.projectId)
                                      : project.name;
            work.takes.append({.take = std::move(take),
                               .passageLabel = std::move(passageLabel),
                               .projectName = std::move(projectName),
                               .orderLabel = orderLabel(ordinal)});
        }

        // Shared with the worker's closure, which keeps it alive as long as it may emit.
        const auto relay = std::make_shared<ProgressRelay>();
        connect(relay.get(), &ProgressRelay::reached, this, &RecordingsZipExportService::progress);
        // Copying every take may take minutes: the shared pool stays free for painting.
        RecordingsZipExportResult result = co_await guarded(
            this, offThreadInBackground([work = std::move(work), folders = _folders, relay,
                                         stopped = _stopped] {
                RecordingsZipExportResult written;
                // The count is set from inside the callback, which is given the path to write to.
                written.zipPath = stageExportFile(folders, work.fileName, [&](const QString& path) {
                    written.recordingCount = writeArchive(
                        work, path, [&relay](double fraction) { emit relay->reached(fraction); },
                        stopped);
                });
                return written;
            }));
        // The worker's own reports end at n / (n + 1) at most, so the final step is made here,
        // once the file is in place.
        emit progress(1.0);
        co_return result;
    } catch (const RecordingsZipExportException&) {
        // Passed on untouched. The next handler would catch it too and bury a precise message,
        // such as the one for an exceeded limit, under the general one.
        throw;
    } catch (const std::exception& error) {
        // Everything else becomes the one exception type callers have to handle, with the original
        // text kept as its cause.
        throw RecordingsZipExportException(u"Failed to export recordings ZIP"_s,
                                           QString::fromUtf8(error.what()));
    }
}

} // namespace orvel

#include "recordings_zip_export_service.moc"
