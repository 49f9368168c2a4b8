#pragma once

#include "models/takes/translation_recording.h"
#include "providers/passages/custom_passage_service.h"
#include "utils/task.h"
#include "utils/zip/zip_reader.h"

#include <QHash>

#include <memory>

// What the imports of the three recording tools do alike before a take is converted: find or make
// its passage, stage its audio under a name of ours, and see whether the passage has it already.

namespace orvel {

class Clock;
class OrvelAppState;
class PreferenceStore;
class ToolImportJournal;

/// The project's custom passages, found by index reference or, without one, by title in any case.
/// A passage that is missing is made and saved at once, and found by the takes after it.
class ImportPassageLookup {
public:
    /// A passage made is noted in `journal`, when there is one, as it is saved.
    ImportPassageLookup(PreferenceStore& preferences, const QString& projectId, const Clock& clock,
                        ToolImportJournal* journal = nullptr);

    struct Wanted {
        QString title;
        QString bookName;
        /// Shown without the book.
        QString reference;
        QString indexReference;
        /// What a passage without a reference is found by.
        QString lookupTitle;
        /// The title that an earlier version gave the passage, when that shows nothing but is not
        /// empty: found as it is, after the lookup title, among passages titled so.
        QString earlierLookupTitle;
    };

    [[nodiscard]] QString passageFor(const Wanted& wanted);

private:
    /// Read once: each passage made is only added.
    CustomPassageService _service;
    QString _projectId;
    const Clock& _clock;
    ToolImportJournal* _journal;
    QHash<QString, QString> _byReference;
    QHash<QString, QString> _byTitle;
    /// By the title as stored, for the titles that show nothing but are not empty, as earlier
    /// versions gave some.
    QHash<QString, QString> _byEarlierTitle;
};

struct StagedSource {
    QString path;
    /// Of the source audio as the export holds it.
    QString checksum;
    /// The take of the passage made from the same audio; the staged file is gone then.
    std::optional<QString> presentTakeId;
};

/// Writes the entry into `folder` as the job's source file and hashes it, unless `knownChecksum`
/// is given. Throws `ZipError` or `FileError`.
[[nodiscard]] QCoro::Task<StagedSource>
stageImportSource(OrvelAppState& state, std::shared_ptr<ZipReader> archive, ZipEntry entry,
                  QString folder, int jobIndex, QString passageId, QString knownChecksum);

struct SourceToStage {
    ZipEntry entry;
    QString passageId;
    /// Empty when the staged file is to be hashed.
    QString knownChecksum;
};

/// Throws `ArchiveBoundsError`.
[[noreturn]] void throwStagingPastBounds();

/// Throws `ArchiveBoundsError` when the entries that the items stage, each as often as it is named,
/// come to more bytes than the export may hold. A table or manifest that names one entry over and
/// over would otherwise have a file of a few kilobytes write gigabytes, and fill the disk.
template <typename Staged>
void validateStagedBytes(const QList<Staged>& items, ArchiveBounds bounds) {
    qint64 room = bounds.maxTotalBytes;
    for (const Staged& item : items) {
        if (item.entry.size > room) {
            throwStagingPastBounds();
        }
        room -= item.entry.size;
    }
}

/// Stages the sources in order, as `stageImportSource` does each, in one trip to a worker: the job
/// index counts on from `firstJobIndex` over the sources that their passages do not have.
[[nodiscard]] QCoro::Task<QList<StagedSource>>
stageImportSources(OrvelAppState& state, std::shared_ptr<ZipReader> archive,
                   QList<SourceToStage> sources, QString folder, int firstJobIndex);

/// The take of the passage that was made from the audio with this checksum.
[[nodiscard]] std::optional<QString>
importSourceHolder(const OrvelAppState& state, const QString& passageId, const QString& checksum);

/// What an imported take says of itself before its audio is converted.
struct ImportedTakeFacts {
    QString projectId;
    QString passageId;
    QString label;
    QString indexReference;
    /// In the order of their positions; only the first few thousand are kept.
    QList<TranslationVerseMarker> markers;
    RecordingStatus status = RecordingStatus::draft;
    QString sourceChecksum;
    QString sourceId;
    Timestamp createdAt;
    QString fingerprint;
};

/// The record of a take whose converted audio lasts `durationMs` (0 when its length is unknown).
[[nodiscard]] TranslationRecording importedTake(const ImportedTakeFacts& facts, qint64 durationMs);

/// Whether a time can be an export's: tools write zero dates where they know none.
[[nodiscard]] bool isPlausibleImportTime(const std::optional<Timestamp>& time);

} // namespace orvel
