#include "providers/store/store_core.h"

#include "platform/preferences/preference_store.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/stored_path.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(storeLog, "orvel.store")

// A batch that waits, such as an import, must not keep the window from following the user.
constexpr Topics topicsThatPassABatch = Topic::settings | Topic::tab | Topic::activity;

/// The files to delete, one row each: grouped by kind, named by their path as records store it.
const auto deletionQueueKey = u"media_deletion_queue"_s;
constexpr std::array<std::pair<MediaKind, QStringView>, 2> deletionGroups{
    {{MediaKind::audio, u"audio"}, {MediaKind::image, u"image"}}};

QString deletionGroupOf(MediaKind kind) {
    return deletionGroups[static_cast<size_t>(kind)].second.toString();
}

} // namespace

StoreCore::Batch::Batch(StoreCore& core) : _core(&core) {
    if (core._openBatches++ == 0) {
        core._batchesEnded = {};
    }
}

StoreCore::Batch::~Batch() {
    if (_core) {
        _core->endBatch();
    }
}

StoreCore::OwnWrites::OwnWrites(StoreCore& core) : _core(&core), _outer(core._capturing) {
    if (core._openBatches++ == 0) {
        core._batchesEnded = {};
    }
    ++core._ownWriteBatches;
    // The work cannot tell which of its awaits leave the window its turns, so every event that
    // the window handles meanwhile is taken for the window's.
    if (core._ownWrites.empty() && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(&core);
    }
    core._ownWrites.push_back(this);
    core._capturing = this;
}

StoreCore::OwnWrites::~OwnWrites() {
    if (!_core) {
        return;
    }
    StoreCore& core = *_core;
    // It ends in its own code, which goes on as the work around it.
    core._capturing = nullptr;
    std::erase(core._ownWrites, this);
    core.resumeOwnWrites(_outer);
    if (core._ownWrites.empty() && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(&core);
    }
    --core._ownWriteBatches;
    core.releaseOwnWrites(*this);
    core.endBatch();
}

StoreCore::StoreCore(PreferenceStore& preferences, const Clock& clock, QString supportFolder)
    : _preferences(preferences), _clock(clock), _supportFolder(std::move(supportFolder)) {
    connect(&_preferences, &PreferenceStore::saved, this, &StoreCore::deleteFilesIfSafe);
}

StoreCore::~StoreCore() {
    // A batch still open now never ended, as when the application ends in the middle of an
    // import: none of it is saved, so that the next start finds all of it undone rather than
    // part of it kept.
    _heldWrites.clear();
}

void StoreCore::notify(Topics topics) {
    _undelivered |= topics;
    if (!isBatching()) {
        deliver();
    } else if (topics & topicsThatPassABatch) {
        QMetaObject::invokeMethod(this, &StoreCore::deliver, Qt::QueuedConnection);
    }
}

void StoreCore::save(Write write, WriteTarget target) {
    if (_capturing) {
        _capturing->_held.push_back({std::move(write), std::move(target), ++_writeOrder});
        return;
    }
    if (!_ownWrites.empty() && !target.key.isEmpty()) {
        _latestOtherWrites.insert(target, ++_writeOrder);
    }
    if (holdsWrites()) {
        _heldWrites.push_back(std::move(write));
    } else {
        write(_preferences);
    }
}

QCoro::Task<> StoreCore::windowTurn() {
    co_await guarded(this, awaitGivingTurns(delay(std::chrono::milliseconds(0))));
}

bool StoreCore::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // Sent while the running code makes or moves objects, as the work's own code may.
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::ChildPolished:
    case QEvent::DynamicPropertyChange:
    case QEvent::ParentAboutToChange:
    case QEvent::ParentChange:
    case QEvent::ThreadChange:
        break;
    default:
        _capturing = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

void StoreCore::resumeOwnWrites(OwnWrites* own) {
    if (own && std::ranges::find(_ownWrites, own) != _ownWrites.end()) {
        _capturing = own;
    }
}

void StoreCore::releaseOwnWrites(OwnWrites& own) {
    for (OwnWrites::Held& held : std::exchange(own._held, {})) {
        // What another wrote since was made from the state that holds this change already.
        const auto latest = _latestOtherWrites.constFind(held.target);
        if (latest != _latestOtherWrites.cend() && *latest > held.order) {
            continue;
        }
        save(std::move(held.write), std::move(held.target));
    }
    if (_ownWrites.empty()) {
        _latestOtherWrites.clear();
    }
}

void StoreCore::cancelHeldWrites() {
    _heldWrites.clear();
    for (OwnWrites* own : _ownWrites) {
        own->_held.clear();
    }
}

void StoreCore::saveSideValueAhead(const SideValue& side) {
    _preferences.putSideValue(side);
}

void StoreCore::deleteFilesIfUnreferenced(MediaKind kind, const QStringList& paths) {
    saveQueuedDeletions(kind, _media.queueDeletion(kind, paths));
    // Not now, even when nothing is pending: the caller may not have saved its change yet.
    scheduleDeletion();
}

void StoreCore::saveQueuedDeletions(MediaKind kind, QStringList canonicalPaths) {
    if (canonicalPaths.isEmpty()) {
        return;
    }
    for (QString& path : canonicalPaths) {
        path = toStoredPath(path, _supportFolder);
    }
    save([group = deletionGroupOf(kind), canonicalPaths](PreferenceStore& preferences) {
        for (const QString& path : canonicalPaths) {
            preferences.putRow(deletionQueueKey, {.group = group, .id = path, .json = "{}"});
        }
    });
}

void StoreCore::resumeDeletions() {
    try {
        for (const auto& [kind, group] : deletionGroups) {
            QStringList paths;
            for (const PreferenceRow& row : _preferences.rows(deletionQueueKey, group.toString())) {
                paths.append(resolveStoredPath(row.id, _supportFolder));
                // A row is found again by the name that its deletion gives it, which a damaged
                // or hand-edited one may not have.
                if (!isAbsolutePath(paths.last()) ||
                    toStoredPath(canonicalPath(paths.last()), _supportFolder) != row.id) {
                    _preferences.removeRow(deletionQueueKey, row.group, row.id);
                }
            }
            saveQueuedDeletions(kind, _media.queueDeletion(kind, paths));
        }
    } catch (const std::exception& error) {
        // A queue that cannot be read leaves files behind, and never harms a record.
        qCWarning(storeLog) << "The files that an earlier run was to delete stay:" << error.what();
    }
    launch(deleteOnceLinksAreFound());
}

QCoro::Task<> StoreCore::deleteOnceLinksAreFound() {
    _deletionsHeld = true;
    _searchEnded = {};
    try {
        // Thousands of takes make it long, and the quit's flush waits for it: on workers of its
        // own it leaves painting the shared pool and queues behind no copy and no long work.
        co_await guarded(this, offThreadUrgently(_media.linkSearch()));
    } catch (const std::exception& error) {
        qCWarning(storeLog) << "The links among the named files were not found:" << error.what();
    }
    _deletionsHeld = false;
    _searchEnded.resolve();
    scheduleDeletion();
}

QCoro::Task<bool> StoreCore::flush(OpenBatches open) {
    if (open == OpenBatches::awaitEnd && isBatching()) {
        // What was changed outside the batch need not wait for it.
        std::ignore = co_await guarded(this, _preferences.flush());
        // Another may open meanwhile; the writes are released in the turn that finds none.
        while (isBatching()) {
            co_await guarded(this, batchesEnded());
        }
    }
    releaseHeldWrites();
    const bool durable = co_await guarded(this, _preferences.flush());
    // What the change let go is gone when the flush ends, as a caller may count on, once a worker
    // has searched the disk where a deletion needs it.
    while (_deletionsHeld || _media.mustSearchBeforeDeleting()) {
        co_await guarded(this, _deletionsHeld ? _searchEnded.task() : deleteOnceLinksAreFound());
    }
    deleteFilesIfSafe();
    co_return durable;
}

QCoro::Task<> StoreCore::runAndCommit(std::function<QCoro::Task<>()> action, const char* refusal,
                                      Holding holding) {
    const QPointer<StoreCore> alive(this);
    std::exception_ptr failure;
    try {
        if (holding == Holding::own) {
            const OwnWrites own(*this);
            co_await action();
        } else {
            const Batch batch(*this);
            co_await action();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) {
        throw Cancelled();
    }
    if (!isBatching() && !co_await flush()) {
        throw SaveException(refusal);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> StoreCore::batchesEnded() const {
    return isBatching() ? _batchesEnded.task() : readyTask();
}

void StoreCore::endBatch() {
    --_openBatches;
    // The writes go first: those of a listener must not be overtaken by older ones.
    if (!holdsWrites()) {
        releaseHeldWrites();
    }
    if (_openBatches > 0) {
        return;
    }
    scheduleDeletion();
    _batchesEnded.resolve();
    deliver();
}

void StoreCore::deliver() {
    if (_delivering) {
        return;
    }
    _delivering = true;
    const QPointer<StoreCore> alive(this);
    while (const Topics due = isBatching() ? _undelivered & topicsThatPassABatch : _undelivered) {
        _undelivered &= ~due;
        emit changed(due);
        if (!alive) {
            return;
        }
    }
    _delivering = false;
}

void StoreCore::releaseHeldWrites() {
    for (const Write& write : std::exchange(_heldWrites, {})) {
        write(_preferences);
    }
}

void StoreCore::scheduleDeletion() {
    if (std::exchange(_deletionScheduled, true)) {
        return;
    }
    QTimer::singleShot(0, this, [this] {
        _deletionScheduled = false;
        deleteFilesIfSafe();
    });
}

void StoreCore::deleteFilesIfSafe() {
    if (_deletionsHeld || isBatching() || _preferences.hasPendingWrites()) {
        return;
    }
    if (_media.mustSearchBeforeDeleting()) {
        launch(deleteOnceLinksAreFound());
        return;
    }
    const MediaIndex::DeletionRound round = _media.deleteSomeQueuedFiles(_supportFolder);
    forgetSavedDeletions(round);
    if (round.moreWaiting) {
        scheduleDeletion();
    }
}

void StoreCore::forgetSavedDeletions(const MediaIndex::DeletionRound& round) {
    for (const auto& [kind, group] : deletionGroups) {
        const QStringList& settled = round.settled[static_cast<size_t>(kind)];
        if (settled.isEmpty()) {
            continue;
        }
        // After the deletion: a kill before this lands leaves the row, and the next start finds
        // the file gone.
        save([group = group.toString(), settled,
              folder = _supportFolder](PreferenceStore& preferences) {
            for (const QString& path : settled) {
                preferences.removeRow(deletionQueueKey, group, toStoredPath(path, folder));
            }
        });
    }
}

} // namespace orvel
