#pragma once

#include "platform/preferences/side_value.h"
#include "providers/store/media_index.h"
#include "providers/store/topics.h"
#include "utils/clock.h"
#include "utils/promise.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <stdexcept>
#include <vector>

namespace orvel {

class PreferenceStore;

/// The changes of a batch could not be made durable. They stay in memory, and saving is retried.
class SaveException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What a write to the store changes: a value's key, or a row of a list. A write with an empty key
/// names nothing, so no other write can stand in for it: a copy that holds it saves it.
struct StoreWriteTarget {
    QString key{};
    QString group{};
    QString row{};

    bool operator==(const StoreWriteTarget&) const = default;
    friend size_t qHash(const StoreWriteTarget& target, size_t seed = 0) {
        return qHashMulti(seed, target.key, target.group, target.row);
    }
};

/// What all stores share: the way to the disk, the one change signal, and the order in which a
/// change takes effect. Listeners hear of it, it is saved, and only then are its files deleted.
class StoreCore : public QObject {
    Q_OBJECT

public:
    using Write = std::function<void(PreferenceStore&)>;

    /// What a flush does with the changes that a running batch holds back.
    enum class OpenBatches {
        /// They are saved now, as far as the batch has come: for a save that cannot wait for it.
        saveSoFar,
        /// They are saved with the rest of the batch once it has ended, so that no part of an
        /// import outlives the application without the rest. What is outside it is saved at once.
        awaitEnd,
    };

    /// Joins the changes made during its life into one notification, one save and then one round
    /// of deletions. Batches nest and overlap; the last one to end finishes them all.
    class [[nodiscard]] Batch {
    public:
        explicit Batch(StoreCore& core);
        ~Batch();
        Q_DISABLE_COPY_MOVE(Batch)

    private:
        QPointer<StoreCore> _core;
    };

    using WriteTarget = StoreWriteTarget;

    /// Holds back the writes of one long piece of work that gives the window its turns, such as
    /// a copy of thousands of records or a tool import, so that they reach the disk together when
    /// it ends: a kill leaves all of it or none. What the window saves in those turns reaches the
    /// disk as it would without the work, and a row that it writes is not written over again by an
    /// older form that the work held. Like a batch, it holds back notifications and deletions until
    /// it ends.
    class [[nodiscard]] OwnWrites {
    public:
        explicit OwnWrites(StoreCore& core);
        /// Saves what it holds, as the end of a batch does.
        ~OwnWrites();
        Q_DISABLE_COPY_MOVE(OwnWrites)

    private:
        friend class StoreCore;
        struct Held {
            Write write;
            WriteTarget target;
            quint64 order = 0;
        };

        QPointer<StoreCore> _core;
        OwnWrites* _outer = nullptr;
        std::vector<Held> _held;
    };

    /// `supportFolder` is what stored media paths are relative to; empty when it is not known.
    StoreCore(PreferenceStore& preferences, const Clock& clock, QString supportFolder);
    ~StoreCore() override;

    [[nodiscard]] PreferenceStore& preferences() const { return _preferences; }
    [[nodiscard]] const Clock& clock() const { return _clock; }
    [[nodiscard]] const QString& supportFolder() const { return _supportFolder; }
    [[nodiscard]] MediaIndex& media() { return _media; }
    [[nodiscard]] const MediaIndex& media() const { return _media; }

    /// Emits `changed` now; inside a batch, or from a listener, when that has ended.
    void notify(Topics topics);
    /// Writes now, or at the end of the batch. `write` owns what it needs, and changes `target`.
    void save(Write write, WriteTarget target = {});
    /// Gives the window a turn. The writes made in it are not those of the work that runs, if
    /// that holds its own.
    [[nodiscard]] QCoro::Task<> windowTurn();
    /// Awaits `task` as work that holds its own writes gives the window its turns: what the window
    /// writes meanwhile is not the work's, and the work's code after the await holds its writes
    /// again. What `task` writes once it has begun to wait is not held. An await of such work
    /// that goes through neither this nor `windowTurn` lets what the work writes after it reach
    /// the disk at once, as it would without the work.
    template <typename T>
    [[nodiscard]] QCoro::Task<T> awaitGivingTurns(QCoro::Task<T> task);
    /// Writes new bulky bytes now, even inside a batch, so that a batch of hundreds of records
    /// does not hold them all in memory. Nothing refers to them until a row that carries them is
    /// saved.
    void saveSideValueAhead(const SideValue& side);
    /// Deletes the files once all changes are durable, unless a record names them by then. The
    /// queue of files to delete is saved with the change that drops them, so that a kill before
    /// they are gone leaves them to the next start.
    void deleteFilesIfUnreferenced(MediaKind kind, const QStringList& paths);
    /// At a start, once the records are loaded: queues again what an earlier run was to delete
    /// and had not, as a kill or a crash leaves it. Each still goes only if no record names it.
    void resumeDeletions();

    /// Whether every change so far is durable, even those that a running batch held back.
    QCoro::Task<bool> flush(OpenBatches open = OpenBatches::saveSoFar);
    /// Ends once no batch is open; at once when none is.
    [[nodiscard]] QCoro::Task<> batchesEnded() const;
    /// Forgets the writes that a batch holds back, so that none outlives a wipe.
    void cancelHeldWrites();

    [[nodiscard]] bool isBatching() const { return _openBatches > 0; }

    /// Runs `action`, which returns a value or a task, as a batch and waits until its changes are
    /// durable. Throws `SaveException` when they are not, and otherwise what the action threw.
    template <typename Action>
    auto runWithBatchedRecordingUpdates(Action action) {
        return runBatch(std::move(action), "The recordings save did not commit.");
    }

    template <typename Action>
    auto runWithBatchedCommentUpdates(Action action) {
        return runBatch(std::move(action), "The session save did not commit.");
    }

    /// The same for work that gives the window its turns through `windowTurn` or
    /// `awaitGivingTurns`, holding only its own writes back.
    template <typename Action>
    auto runWithOwnWrites(Action action) {
        return runBatch(std::move(action), "The work's own writes did not commit.", Holding::own);
    }

signals:
    void changed(orvel::Topics topics);

private:
    template <typename T>
    struct Awaited : std::type_identity<T> {};
    template <typename T>
    struct Awaited<QCoro::Task<T>> : std::type_identity<T> {};

    /// Whose writes a running action holds back: all that are made meanwhile, or its own.
    enum class Holding { all, own };

    template <typename Action, typename Returned = std::invoke_result_t<Action&>,
              typename T = typename Awaited<Returned>::type>
    QCoro::Task<T> runBatch(Action action, const char* refusal, Holding holding = Holding::all);

    template <typename T, typename Action>
    static QCoro::Task<> perform(Action& action, auto& result);
    QCoro::Task<> runAndCommit(std::function<QCoro::Task<>()> action, const char* refusal,
                               Holding holding);

    /// Whether a batch that holds every write is open.
    [[nodiscard]] bool holdsWrites() const { return _openBatches > _ownWriteBatches; }
    /// Once the window has an event to handle, the code that runs is not that of work that holds
    /// its own writes, until that work goes on after an await of `awaitGivingTurns`.
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Makes `own` the work whose code runs, unless it has ended meanwhile.
    void resumeOwnWrites(OwnWrites* own);
    void endBatch();
    void releaseOwnWrites(OwnWrites& own);
    void deliver();
    void releaseHeldWrites();
    void scheduleDeletion();
    /// Holds the deletions while a worker looks for links among the named files, as the first
    /// deletion after a change of them would on this thread.
    QCoro::Task<> deleteOnceLinksAreFound();
    void deleteFilesIfSafe();
    /// Saves the queue of files to delete with what is saved now: a deletion queued by a change
    /// reaches the disk with it.
    void saveQueuedDeletions(MediaKind kind, QStringList canonicalPaths);
    /// Takes out of the saved queue what has left the one in memory.
    void forgetSavedDeletions(const MediaIndex::DeletionRound& round);

    PreferenceStore& _preferences;
    const Clock& _clock;
    QString _supportFolder;
    MediaIndex _media;

    int _openBatches = 0;
    /// Of the open batches, those of work that holds its own writes.
    int _ownWriteBatches = 0;
    /// The work whose code runs now, if it holds its own writes.
    OwnWrites* _capturing = nullptr;
    /// Counts the writes, in order, while such work runs.
    quint64 _writeOrder = 0;
    /// While such work runs: the order of the latest write to each target that was not its own.
    QHash<WriteTarget, quint64> _latestOtherWrites;
    std::vector<OwnWrites*> _ownWrites;
    /// Settled when the open batches have all ended.
    Promise<> _batchesEnded;
    /// Settled when the search that holds the deletions has ended.
    Promise<> _searchEnded;
    bool _delivering = false;
    bool _deletionScheduled = false;
    bool _deletionsHeld = false;
    Topics _undelivered;
    std::vector<Write> _heldWrites;
};

template <typename T, typename Action>
QCoro::Task<> StoreCore::perform(Action& action, auto& result) {
    constexpr bool isFlow = std::is_same_v<std::invoke_result_t<Action&>, QCoro::Task<T>>;
    if constexpr (std::is_void_v<T> && isFlow) {
        co_await action();
    } else if constexpr (std::is_void_v<T>) {
        action();
    } else if constexpr (isFlow) {
        result.emplace(co_await action());
    } else {
        result.emplace(action());
    }
    co_return;
}

template <typename T>
QCoro::Task<T> StoreCore::awaitGivingTurns(QCoro::Task<T> task) {
    const QPointer<StoreCore> alive(this);
    // The window's events take the work's turn from it; an await within `task` does not.
    OwnWrites* const running = _capturing;
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        if (alive) {
            resumeOwnWrites(running);
        }
    } else {
        T result = co_await std::move(task);
        if (alive) {
            resumeOwnWrites(running);
        }
        co_return result;
    }
}

template <typename Action, typename Returned, typename T>
QCoro::Task<T> StoreCore::runBatch(Action action, const char* refusal, Holding holding) {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    co_await runAndCommit([&action, &result] { return perform<T>(action, result); }, refusal,
                          holding);
    if constexpr (!std::is_void_v<T>) {
        co_return std::move(*result);
    }
}

} // namespace orvel
