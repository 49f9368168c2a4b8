#pragma once

#include "models/comments/refine_comment.h"
#include "models/take_merge/take_edits.h"
#include "providers/takes/passage_marks.h"
#include "providers/takes/take_focus.h"
#include "providers/takes/take_importer.h"
#include "providers/takes/take_queries.h"
#include "providers/takes/take_repairs.h"

namespace orvel {

class CommentStore;

/// What the recorder knows of a take that it has just made.
struct NewTake {
    QString id{};
    QString pericopeId{};
    /// Empty for the project that is active when the take is added.
    QString projectId{};
    QString filePath{};
    qint64 durationMs = 0;
    QString indexReference{};
    int orderIndex = 0;
    std::optional<QString> label{};
    Waveform waveformSamples{};
    /// The samples were measured from the audio file, and need not be measured again.
    bool keepWaveform = false;
    QList<TranslationVerseMarker> verseMarkers{};
    QList<TakeTermMark> termMarks{};
    QList<TakeTermDenial> termDenials{};
    std::optional<Timestamp> termMarksUpdatedAt{};
    int termMarksEditCount = 0;
};

/// The takes of all projects, and every change that the local user makes to them. Changes are made
/// in memory at once and notify `Topic::takes`. A take is found by its id alone, which is unique;
/// the operations that give a flag give false, and change nothing, when there is no such take.
class TakeStore : public QObject, public TakeQueries {
    Q_OBJECT

public:
    TakeStore(StoreCore& core, StoreContext& context, CommentStore& comments);

    QCoro::Task<> load();
    /// Empties the store without touching the preferences or any file.
    void clear();
    /// Whether some stored record may name audio that this run does not know of. While it is true,
    /// no recording session may be cleaned away.
    [[nodiscard]] bool recordingsLoadIncomplete() const;

    /// The take chosen for the Refine tab, and the one whose text is to be opened.
    [[nodiscard]] TakeFocus& focus() { return _focus; }
    [[nodiscard]] const TakeFocus& focus() const { return _focus; }
    /// Which passages were just exported or imported.
    [[nodiscard]] PassageMarks& marks() { return _marks; }
    [[nodiscard]] const PassageMarks& marks() const { return _marks; }
    /// Takes that come from outside, and the note that new text arrived on one.
    [[nodiscard]] TakeImporter& imports() { return _importer; }
    [[nodiscard]] const TakeImporter& imports() const { return _importer; }
    [[nodiscard]] TakeRepairs& repairs() { return _repairs; }

    /// A draft by the local identity, at the stage its passage has reached. It is not yet stored.
    [[nodiscard]] TranslationRecording recordingForNewTake(const NewTake& made) const;
    /// Files the take last under its passage, in place of any take with its id.
    void addRecording(TranslationRecording take);
    /// Files the take where the take with its id stands, or as `addRecording` does without one.
    void replaceRecording(TranslationRecording take);
    /// Stores a copy with its own audio file. Throws `FileError`, and stores nothing, without one.
    QCoro::Task<TranslationRecording> copyRecordingToMine(TranslationRecording take);

    /// The label as a typed name; a text that shows nothing removes the label.
    bool renameRecording(const QString& takeId, const QString& text);
    bool setRecordingMarkers(const QString& takeId, const QList<TranslationVerseMarker>& markers);
    bool setRecordingWaveform(const QString& takeId, const QList<double>& samples);
    /// The waveform as one that the store has begun to write, for work that holds many waveforms
    /// before their takes are added, such as an import: it then holds none of them in memory. A
    /// take that gets it is saved without writing it again; one that no take gets is dropped when
    /// the store next opens.
    [[nodiscard]] Waveform waveformWrittenAhead(const QList<double>& samples);
    bool setRecordingVerseText(const QString& takeId, const VerseTextEdit& textEdit);
    /// The same, with the new record made and encoded on the pool: a take may have thousands of
    /// sections. It is a part of a second, waited for, so it takes no place behind long work. A
    /// change that came to the take meanwhile is kept, the texts going onto it.
    QCoro::Task<bool> setRecordingVerseTextOffThread(QString takeId, VerseTextEdit textEdit);
    /// Also false when neither the status nor the stage changes. No stage keeps the take's own.
    bool setRecordingStatus(const QString& takeId, RecordingStatus status,
                            std::optional<int> stage = {});
    /// The same, and says so in a comment made of the two texts.
    void setRecordingStatusWithAudit(const QString& takeId, RecordingStatus status,
                                     const QString& statusText, std::optional<int> stage = {},
                                     const std::optional<QString>& stageName = {});
    /// Publishes the take for its passage in the active project, or withdraws it.
    void togglePublishedRecording(const QString& pericopeId, const QString& takeId);

    bool softDeleteRecording(const QString& takeId);
    bool restoreRecording(const QString& takeId);
    /// Keeps the comments. The audio goes once the removal is durable, unless it is still in use.
    bool removeRecording(const QString& takeId);
    /// Also removes the comments.
    void permanentlyDeleteRecording(const QString& takeId);
    /// Drops the record alone, for a take whose audio its recorder still holds.
    bool forgetRecording(const QString& takeId);
    /// Permanently deletes every take that names the project.
    void removeProjectTakes(const QString& projectId);

    /// These change the user's own takes of the passage's reference in the active project, and
    /// count them. Of a passage without a reference, they change those filed under it.
    int updatePassageReference(const QString& newReference, const Pericope& passage);
    int updatePassageLabel(const QString& newLabel, const Pericope& passage);

    /// Says whether the passage's future takes count toward progress, until the project changes.
    void registerPassageProgressFlag(const QString& pericopeId, bool countsTowardProgress);
    /// The same for the takes that it has already, which are counted.
    int restampCountsTowardProgress(const QString& pericopeId, bool countsTowardProgress);
    void clearPassageProgressFlags() { _progressExcludedPericopeIds.clear(); }

    /// Credits the local identity with what these authors recorded on this install, and counts it.
    int adoptOrphanedTakes(const QSet<QString>& fingerprints);

    /// The comments on a project's live takes, by round and then by time.
    [[nodiscard]] QList<RefineComment> refineCommentsForProjectId(const QString& projectId) const;

private:
    template <typename Edit>
    bool edit(const QString& takeId, Edit edited);
    template <typename Edit>
    int editEach(const TakeTable::Takes& takes, Edit edited);

    [[nodiscard]] TakeTable::Takes ownTakesOf(const Pericope& passage) const;
    /// Deletes what copies that a kill cut short left without a record.
    QCoro::Task<> settleCutShortCopies();
    [[nodiscard]] Editor editor() const;
    void loadCurrentRecordingIds();
    void forgetCurrentRecording(const QString& takeId);

    StoreCore& _core;
    StoreContext& _context;
    CommentStore& _comments;
    QSet<QString> _progressExcludedPericopeIds;
    OrderedMap<QString, QString> _currentRecordingIds;
    TakeFocus _focus;
    PassageMarks _marks;
    TakeImporter _importer;
    TakeRepairs _repairs;
};

} // namespace orvel
