#include "providers/store/store_core.h"

#include "platform/preferences/preference_store.h"
#include "utils/async.h"

#include <QTimer>

namespace orvel {
namespace {

// A batch that waits, such as an import, must not keep the window from following the user.
constexpr Topics topicsThatPassABatch = Topic::settings | Topic::tab | Topic::activity;

} // namespace

StoreCore::Batch::Batch(StoreCore& core) : _core(&core) {
    ++core._openBatches;
}

StoreCore::Batch::~Batch() {
    if (_core) {
        _core->endBatch();
    }
}

StoreCore::StoreCore(PreferenceStore& preferences, const Clock& clock, QString supportFolder)
    : _preferences(preferences), _clock(clock), _supportFolder(std::move(supportFolder)) {
    connect(&_preferences, &PreferenceStore::saved, this, &StoreCore::deleteFilesIfSafe);
}

StoreCore::~StoreCore() {
    releaseHeldWrites();
}

void StoreCore::notify(Topics topics) {
    _undelivered |= topics;
    if (!isBatching()) {
        deliver();
    } else if (topics & topicsThatPassABatch) {
        QMetaObject::invokeMethod(this, &StoreCore::deliver, Qt::QueuedConnection);
    }
}

void StoreCore::save(Write write) {
    if (isBatching()) {
        _heldWrites.push_back(std::move(write));
    } else {
        write(_preferences);
    }
}

void StoreCore::saveSideValueAhead(const SideValue& side) {
    _preferences.putSideValue(side);
}

void StoreCore::deleteFilesIfUnreferenced(MediaKind kind, const QStringList& paths) {
    _media.queueDeletion(kind, paths);
    // Not now, even when nothing is pending: the caller may not have saved its change yet.
    scheduleDeletion();
}

QCoro::Task<bool> StoreCore::flush() {
    releaseHeldWrites();
    const bool durable = co_await guarded(this, _preferences.flush());
    deleteFilesIfSafe();
    co_return durable;
}

QCoro::Task<> StoreCore::runAndCommit(std::function<QCoro::Task<>()> action, const char* refusal) {
    const QPointer<StoreCore> alive(this);
    std::exception_ptr failure;
    try {
        const Batch batch(*this);
        co_await action();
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

void StoreCore::endBatch() {
    if (--_openBatches > 0) {
        return;
    }
    // The writes go first: those of a listener must not be overtaken by older ones.
    releaseHeldWrites();
    scheduleDeletion();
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
    if (!isBatching() && !_preferences.hasPendingWrites() && _media.deleteSomeQueuedFiles()) {
        scheduleDeletion();
    }
}

} // namespace orvel
