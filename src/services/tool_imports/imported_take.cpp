/*
 * Does the steps around the conversion of an imported take. Its passage is found or made first,
 * because staging compares each source with the takes that its passage has. Staging reads those
 * takes before it starts, then one background job extracts, hashes and compares the sources, and
 * drops the file of a source that is there already. The take's record is built last, when the
 * length of the converted audio is known. `importSourceHolder` makes the same comparison by
 * itself, with the takes present when it is called.
 */
#include "services/tool_imports/imported_take.h"

#include "models/tool_imports/exported_text.h"
#include "models/tool_imports/import_source.h"
#include "providers/orvel_app_state.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/takes/take_store.h"
#include "services/tool_imports/tool_import_journal.h"
#include "services/tool_imports/tool_import_pipeline.h"
#include "utils/async.h"
#include "utils/checksum.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "utils/uuid.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <limits>

namespace orvel {
namespace {

// The first year that counts: a time in 2000 is plausible, one in 1999 is not.
constexpr int earliestPlausibleYear = 2000;

/// Titles are compared as they are shown: a passage stored before its export's name was cleaned
/// and trimmed, or one whose name cleans away to nothing, is still found by the same export.
QString titleKey(const QString& title) {
    return trim(exportedName(title)).toLower();
}

// The first take in the list's order wins when several match. The id is copied out, so the result
// does not depend on the list staying alive.
std::optional<QString> holderAmong(const TakeList& takes, const QString& checksum) {
    const auto found = std::find_if(takes.cbegin(), takes.cend(), [&checksum](const auto& take) {
        return recordingMatchesImportSource(take, checksum);
    });
    return found == takes.cend() ? std::nullopt : std::optional(found->id);
}

/// The markers that an export gives, at most a few thousand. A position before the take's start
/// or past its end marks no sound: it is brought to the nearer end, as a peer's markers are. A
/// take of unknown length has no end to keep.
QList<TranslationVerseMarker> markersInside(const QList<TranslationVerseMarker>& markers,
                                            qint64 durationMs) {
    // `first` must not be asked for more than the list holds, hence the smaller of the two sizes.
    // The result is a list of its own, so the caller's markers keep their positions.
    QList<TranslationVerseMarker> kept =
        markers.first(std::min(markers.size(), mostImportedVerseMarkers));
    // With a length of 5000, positions -20 and 7300 become 0 and 5000. With a length of 0 the
    // limit is the largest number, so 7300 stays and only negative positions move.
    const qint64 last = durationMs > 0 ? durationMs : std::numeric_limits<qint64>::max();
    for (TranslationVerseMarker& marker : kept) {
        marker.positionMs = std::clamp<qint64>(marker.positionMs, 0, last);
    }
    return kept;
}

} // namespace

// The service must be loaded before its passages are read. The tables are filled once here, and
// `passageFor` adds to them what it makes.
ImportPassageLookup::ImportPassageLookup(PreferenceStore& preferences, const QString& projectId,
                                         const Clock& clock, ToolImportJournal* journal)
    : _service(preferences), _projectId(projectId), _clock(clock), _journal(journal) {
    _service.load(projectId);
    for (const CustomPassage& passage : _service.passages()) {
        if (!passage.indexReference.isEmpty()) {
            // A passage with a reference is left out of the title tables, so a search by title
            // does not end at one. Of two passages with the same reference, the later in the list
            // replaces the earlier.
            _byReference.insert(passage.indexReference, passage.id);
            continue;
        }
        _byTitle.insert(titleKey(passage.title), passage.id);
        // These are also in the title table, but there they share one key and replace one another.
        // Here the stored title keeps them apart.
        if (!passage.title.isEmpty() && !hasVisibleText(passage.title)) {
            _byEarlierTitle.insert(passage.title, passage.id);
        }
    }
}

// Looks by reference when there is one and otherwise by title, never by both: a wanted passage
// whose reference is not found is made, even if its title is taken. The earlier title is tried
// only for a passage without a reference, after the lookup title has failed.
QString ImportPassageLookup::passageFor(const Wanted& wanted) {
    const bool byReference = !wanted.indexReference.isEmpty();
    auto& lookup = byReference ? _byReference : _byTitle;
    const QString key = byReference ? wanted.indexReference : titleKey(wanted.lookupTitle);
    if (const auto found = lookup.constFind(key); found != lookup.cend()) {
        return *found;
    }
    // As it was stored, not as cleaned: all such titles clean to nothing alike.
    if (const auto earlier = _byEarlierTitle.constFind(wanted.earlierLookupTitle);
        !byReference && !wanted.earlierLookupTitle.isEmpty() && earlier != _byEarlierTitle.cend()) {
        return *earlier;
    }
    // The new passage gets the title to show, but is entered below under the key it was looked up
    // by. The two may differ, and the next take with the same lookup title must still find it.
    const CustomPassage passage{.id = u"custom-"_s + newUuid(),
                                .title = wanted.title,
                                .bookName = wanted.bookName,
                                .reference = wanted.reference,
                                .indexReference = wanted.indexReference,
                                .createdAt = _clock.now(),
                                .countsTowardProgress = true};
    // Noted before it is added: a stop between the two leaves a note without a passage, not a
    // passage that the journal does not know.
    if (_journal) {
        _journal->notePassage(_projectId, passage.id);
    }
    _service.add(passage);
    lookup.insert(key, passage.id);
    return passage.id;
}

void throwStagingPastBounds() {
    throw ArchiveBoundsError("The export names more audio than it holds.");
}

QCoro::Task<StagedSource> stageImportSource(OrvelAppState& state,
                                            std::shared_ptr<ZipReader> archive, ZipEntry entry,
                                            QString folder, int jobIndex, QString passageId,
                                            QString knownChecksum) {
    // One source is staged as a list of one, so both ways share the same rules. `first` is valid
    // because the list form gives one result for each source.
    const QList<StagedSource> staged = co_await guarded(
        &state,
        state.awaitGivingTurns(stageImportSources(state, std::move(archive),
                                                  {{.entry = std::move(entry),
                                                    .passageId = std::move(passageId),
                                                    .knownChecksum = std::move(knownChecksum)}},
                                                  std::move(folder), jobIndex)));
    co_return staged.first();
}

QCoro::Task<QList<StagedSource>> stageImportSources(OrvelAppState& state,
                                                    std::shared_ptr<ZipReader> archive,
                                                    QList<SourceToStage> sources, QString folder,
                                                    int firstJobIndex) {
    // What each source is matched against on the worker: the takes its passage has now.
    QList<TakeList> present;
    // Read here, before the worker starts, so that the worker compares against copies and does not
    // touch the state. Entry `n` belongs to source `n`.
    present.reserve(sources.size());
    for (const SourceToStage& source : sources) {
        present.append(state.takes().recordingsFor(source.passageId));
    }
    // Everything is captured by value, and the archive through its shared pointer, so the worker
    // does not lean on this coroutine's variables.
    co_return co_await guarded(
        &state, offThreadInBackground([archive, sources, present, folder, firstJobIndex] {
            QList<StagedSource> staged;
            staged.reserve(sources.size());
            int jobIndex = firstJobIndex;
            for (qsizetype index = 0; index < sources.size(); ++index) {
                const ZipEntry& entry = sources[index].entry;
                // The name is made from the job index and the entry's extension: index 4 and
                // "audio/Take.WAV" give "src_4.wav".
                StagedSource source{.path = QDir(folder).filePath(
                                        stagedSourceName(u"src_%1"_s.arg(jobIndex), entry.name)),
                                    .checksum = sources[index].knownChecksum};
                extractArchiveEntryUnsynced(*archive, entry, source.path);
                // A known checksum saves reading the file again. Without one the hash is taken
                // from the file just written, and a failure ends the staging of the whole list.
                if (source.checksum.isEmpty()) {
                    const auto hashed = sha256OfFileBlocking(source.path);
                    if (!hashed) {
                        throw FileError(source.path, u"The staged audio could not be read"_s);
                    }
                    source.checksum = *hashed;
                }
                source.presentTakeId = holderAmong(present[index], source.checksum);
                // The number is kept for the next source when the file is dropped. Starting at 5
                // with three sources, the second of them present, the names use 5, 6 and again 6;
                // this works because the second file is removed before the third is written.
                if (source.presentTakeId) {
                    QFile::remove(source.path);
                } else {
                    ++jobIndex;
                }
                // A source that is present is reported too, so that results and sources keep the
                // same positions. Its path then names a file that is gone.
                staged.append(std::move(source));
            }
            return staged;
        }));
}

std::optional<QString> importSourceHolder(const OrvelAppState& state, const QString& passageId,
                                          const QString& checksum) {
    return holderAmong(state.takes().recordingsFor(passageId), checksum);
}

// Fills in what the export says. The converted file's path, its checksum, the take's place in the
// passage and its waveform are left for `takeToImport`.
TranslationRecording importedTake(const ImportedTakeFacts& facts, qint64 durationMs) {
    const bool hasTranscription = std::any_of(
        facts.markers.cbegin(), facts.markers.cend(),
        [](const TranslationVerseMarker& marker) { return !isBlank(marker.transcription); });
    // A draft counts as untouched. The same holds for a missing reference or transcription: its
    // author stays empty and its time unset, so that the record does not claim a change that
    // nobody made.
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
    take.durationMs = durationMs;
    // The same length bounds the markers, so a length of 0 leaves late markers where they are.
    take.verseMarkers = markersInside(facts.markers, durationMs);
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

// An absent time is not plausible, and neither is an invalid one, since Qt gives its year as 0.
bool isPlausibleImportTime(const std::optional<Timestamp>& time) {
    return time && time->toDateTime().date().year() >= earliestPlausibleYear;
}

} // namespace orvel
