#pragma once

#include "models/comments/refine_comment.h"
#include "models/takes/translation_recording.h"
#include "providers/comments/comment_store.h"
#include "services/import_journal/import_journal.h"
#include "utils/task.h"

#include <QHash>
#include <QString>

#include <optional>

// The journal of one running import: what it makes is noted before it is made, durably before a
// project, a folder or files, and in the turn that stores it for a passage or a take. The note that
// its records landed goes with the last of them. Once the import is over, however it ended,
// `settle` takes back what it made and left empty, and clears the journal.

namespace orvel {

class OrvelAppState;
class PreferenceStore;

class ImportJournalRun {
public:
    /// Kept under `keyPrefix` and the run's id, so that imports may run side by side.
    ImportJournalRun(OrvelAppState& state, PreferenceStore& preferences, QStringView keyPrefix);

    /// Names the run: its working folders may be named after it.
    [[nodiscard]] const QString& id() const { return _journal.id; }
    [[nodiscard]] const QString& key() const { return _key; }
    [[nodiscard]] bool hasBegun() const { return _begun; }

    /// Durable when it returns. A project that the import is to make is named here, before it is
    /// made. Throws when the disk refuses it.
    [[nodiscard]] QCoro::Task<> begin(std::optional<QString> createdProjectId = std::nullopt);
    /// Durable when it returns: before the folder or the files are made.
    [[nodiscard]] QCoro::Task<> noteFolder(QString folder);
    [[nodiscard]] QCoro::Task<> noteFilePrefix(QString prefix);
    /// Noted in the turn that stores the record, which then reaches the disk no sooner.
    void notePassage(const QString& projectId, const QString& passageId);
    void noteTake(const QString& takeId);
    /// The take as it stood before the import first merged into it, to be put back should the
    /// disk refuse the import. Kept in memory only: on the disk, the take stays as it was until
    /// the import's records land.
    void noteMergedTake(const TranslationRecording& before);
    /// The same for the comments of a take, before the import first changes them.
    void noteMergedComments(const QString& takeId);
    /// The records have been handed to the store: the note goes with them, held by the batch
    /// that holds them.
    void markApplied();
    /// The disk refused the records together with the note that they landed: on the disk the
    /// import is still under way, so `settle` takes back all that it made, as the next start would,
    /// and puts back the takes and comments it merged into as they were.
    void markRefused();
    /// Once the import is over, however it ended: what it made and left empty goes, and so do
    /// its working files. Then the journal is cleared.
    [[nodiscard]] QCoro::Task<> settle();

private:
    [[nodiscard]] QCoro::Task<> writeDurably();

    OrvelAppState& _state;
    PreferenceStore& _preferences;
    QString _key;
    ImportJournal _journal;
    /// By id.
    QHash<QString, TranslationRecording> _mergedTakes;
    /// By the id of their take.
    QHash<QString, CommentStore::TakeComments> _mergedComments;
    bool _begun = false;
    bool _refused = false;
};

/// At start: resolves every journal kept under `keyPrefix`. True when an import had been cut
/// short and what it had made has been taken back, which the user is to be told once.
[[nodiscard]] QCoro::Task<bool>
recoverInterruptedImports(OrvelAppState& state, PreferenceStore& preferences, QString keyPrefix);

} // namespace orvel
