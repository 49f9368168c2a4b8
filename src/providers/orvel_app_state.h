#pragma once

#include "providers/store/store_core.h"
#include "providers/store/topics.h"
#include "utils/promise.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace orvel {

class AppFolders;
class AssistStore;
class Clock;
class CollectionStore;
class CommentStore;
class IdentityStore;
class ImageStore;
class KeyTermStore;
class PreferenceStore;
class ProjectImporter;
class ProjectStore;
class ReferenceAudioStore;
class SelectionStore;
class SensitiveAssetService;
class SettingsStore;
class StoreCore;
class TakeStore;
class WorkInHand;
struct ProjectStageList;
struct StageListUpdate;

/// A wait for the stored state that gave up.
class AppStateNotReadyException : public std::runtime_error {
public:
    explicit AppStateNotReadyException(std::chrono::microseconds waited);
};

/// A load that ended without some of the stored records: what would send records out of the app,
/// or bring them in, refuses rather than go without the rest.
class StoreUnreadableException : public std::runtime_error {
public:
    StoreUnreadableException();
};

/// Whether `failure` is an `AppStateNotReadyException`. Rethrows what is no `std::exception`.
[[nodiscard]] bool isAppStateNotReady(const std::exception_ptr& failure);

/// Everything that the screens read and change: a front over the stores, with the operations that
/// span several of them. A change shows at once and is saved in the background.
class OrvelAppState : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds initialLoadTimeout{20};

    /// Starts the initial load, and opens `preferences` if need be. `projectColorSeed` makes the
    /// colours that new projects get the same each time; they are random without it.
    OrvelAppState(PreferenceStore& preferences, const AppFolders& folders,
                  SensitiveAssetService& assets, const Clock& clock,
                  std::optional<quint32> projectColorSeed = std::nullopt);
    ~OrvelAppState() override;

    [[nodiscard]] SettingsStore& settings() const;
    [[nodiscard]] IdentityStore& identities() const;
    [[nodiscard]] ProjectStore& projects() const;
    [[nodiscard]] ProjectImporter& projectImports() const;
    [[nodiscard]] CollectionStore& collections() const;
    [[nodiscard]] SelectionStore& selection() const;
    [[nodiscard]] ReferenceAudioStore& referenceAudio() const;
    [[nodiscard]] KeyTermStore& keyTerms() const;
    [[nodiscard]] AssistStore& assist() const;
    [[nodiscard]] TakeStore& takes() const;
    [[nodiscard]] CommentStore& comments() const;
    [[nodiscard]] ImageStore& images() const;
    /// What the open window must not take away from the user.
    [[nodiscard]] WorkInHand& workInHand() const;
    /// Batches, and the index of the media files that are in use.
    [[nodiscard]] StoreCore& core() const;

    /// Joins the changes made during its life into one notification and one save.
    [[nodiscard]] StoreCore::Batch batch() const { return StoreCore::Batch(core()); }
    /// Runs `action` as one batch and waits until its changes are durable; see `StoreCore`.
    template <typename Action>
    auto runWithBatchedRecordingUpdates(Action action) const {
        return core().runWithBatchedRecordingUpdates(std::move(action));
    }
    template <typename Action>
    auto runWithBatchedCommentUpdates(Action action) const {
        return core().runWithBatchedCommentUpdates(std::move(action));
    }
    /// The same for work that gives the window its turns through `windowTurn` or
    /// `awaitGivingTurns`, holding back only its own writes.
    template <typename Action>
    auto runWithOwnWrites(Action action) const {
        return core().runWithOwnWrites(std::move(action));
    }
    [[nodiscard]] QCoro::Task<> windowTurn() const { return core().windowTurn(); }
    template <typename T>
    [[nodiscard]] QCoro::Task<T> awaitGivingTurns(QCoro::Task<T> task) const {
        return core().awaitGivingTurns(std::move(task));
    }
    /// Whether a batch, as an import runs in, is holding changes back.
    [[nodiscard]] bool isBatching() const { return core().isBatching(); }
    /// Writes to the preferences in the order of the records: with those that the running batch
    /// holds back, in their transaction, or at once outside a batch.
    void saveWithRecords(StoreCore::Write write) const { core().save(std::move(write)); }
    [[nodiscard]] const Clock& clock() const { return core().clock(); }
    /// The media files that records in memory name.
    [[nodiscard]] const MediaIndex& media() const { return core().media(); }
    /// What stored media paths are relative to; empty when it is not known.
    [[nodiscard]] const QString& supportFolder() const;
    /// The profile's folders that the state was made with.
    [[nodiscard]] const AppFolders& folders() const;

    /// Whether a record in memory names a file in the folder.
    [[nodiscard]] bool isAudioReferencedWithin(const QString& folder) const;
    /// The questions to ask before deleting audio. They also keep a file whose record's removal is
    /// not yet durable, and every file while some record could not be read.
    [[nodiscard]] bool mustKeepAudioFile(const QString& path) const;
    [[nodiscard]] bool mustKeepAudioWithin(const QString& folder) const;
    /// Deletes the audio once all changes are durable, unless a record names it by then.
    void deleteAudioIfUnreferenced(const QStringList& paths);

    /// Ends when the load has, whatever could be read. Never throws. The comments are read last,
    /// once they are wanted: awaiting this wants them, and so does `startCommentLoad`.
    [[nodiscard]] QCoro::Task<> initialLoadComplete() const;
    /// The same, but throws `AppStateNotReadyException` after `limit`. The load itself goes on.
    [[nodiscard]] QCoro::Task<>
    awaitInitialLoad(std::chrono::milliseconds limit = initialLoadTimeout) const;
    /// As `initialLoadComplete`, but throws `StoreUnreadableException` when the load could not read
    /// every record: what puts records into a file or a backup awaits this, so that none goes out
    /// without the comments, or the rest, that could not be read.
    [[nodiscard]] QCoro::Task<> allRecordsRead() const;
    /// The same, but throws `AppStateNotReadyException` after `limit`. What brings records in
    /// awaits this, so that it refuses before it changes anything rather than merge them into a
    /// store that lacks the records they would be merged with.
    [[nodiscard]] QCoro::Task<>
    awaitAllRecordsRead(std::chrono::milliseconds limit = initialLoadTimeout) const;
    [[nodiscard]] bool isInitialLoadDone() const { return _loaded.isSettled(); }
    /// Ends when all but the comments is loaded, which is all that a first screen needs: it shows
    /// at most a count of unread comments, which follows when they are read. Never throws, and
    /// leaves the comments unread.
    [[nodiscard]] QCoro::Task<> firstScreenLoadComplete() const;
    /// The same, but throws `AppStateNotReadyException` after `limit`.
    [[nodiscard]] QCoro::Task<>
    awaitFirstScreenLoad(std::chrono::milliseconds limit = initialLoadTimeout) const;
    /// Reads the comments once the rest is loaded, unless that has been asked already. The window
    /// asks once its first screen is painted.
    void startCommentLoad() const;
    /// The load ended without having read anything, or without the comments. The state looks
    /// empty, or without comments, but is not.
    [[nodiscard]] bool isStoreUnreadable() const { return _storeUnreadable || _commentsUnreadable; }
    /// Starts the load afresh when the store was unreadable: only the comments', when only they
    /// could not be read.
    void retryInitialLoad();
    /// Once the load has ended, prepares the active project's record for quick edits and deletes
    /// the old recordings of key terms that nothing names. It reads every glossary, which no first
    /// screen shows: the start calls it once that screen is painted.
    QCoro::Task<> sweepAfterLoad();

    /// Whether every change so far is durable. One that is not stays pending and is tried again.
    /// It waits for the comments to be read, as an edit of them made before is held until then,
    /// and tries again to read them if they could not be: while edits wait for them, it is false.
    /// `open` says what becomes of the changes that a running batch holds back.
    QCoro::Task<bool> flush(StoreCore::OpenBatches open = StoreCore::OpenBatches::saveSoFar);

    /// Removes the project for good, with its takes, comments, pictures, passages and files.
    void deleteProject(QString id);
    /// Removes a project that an abandoned import left behind. Takes and files stay.
    void discardProjectRow(QString id);
    /// Moves on from an active project without work to the first one that has some.
    void preferPopulatedActiveProject();
    StageListUpdate tryUpdateStageList(const QString& projectId, const ProjectStageList& stages);
    /// Credits the local identity with what was made on this install under the fingerprints, and
    /// counts the takes, comments and projects that changed.
    int adoptOrphanedContent(const QSet<QString>& fingerprints);

    /// For each project that can be backed up, a text that changes whenever its content does.
    /// Comparable within one run only.
    [[nodiscard]] QHash<QString, QString> cloudBackupContentFingerprintsByProjectId() const;

    /// Forgets everything in memory. The stored data is for the caller to wipe.
    void clearAllState();

signals:
    void changed(orvel::Topics topics);
    /// `clearAllState` has forgotten everything. What others hold for the state goes too.
    void cleared();
    /// Whatever is playing belongs to a project that is being left.
    void playbackInterrupted();
    /// A load has ended without reading every record, so `isStoreUnreadable()` holds until a retry
    /// sets out to read them again. The comments are read after the first screen, so this may come
    /// once it shows.
    void becameUnreadable();

private:
    class Stores;

    void refuseWhileUnreadable() const;
    QCoro::Task<> load();
    QCoro::Task<> loadStores();
    QCoro::Task<> loadComments();
    QCoro::Task<> loadCommentsAgain();
    QCoro::Task<> followLocalFingerprint();
    void followActiveProject();

    std::unique_ptr<Stores> _stores;
    Promise<> _loaded;
    Promise<> _firstScreenLoaded;
    Promise<> _commentsWanted;
    bool _storeUnreadable = false;
    bool _commentsUnreadable = false;
};

} // namespace orvel
