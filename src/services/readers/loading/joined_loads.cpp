/*
 * Tracks the newest load by its id and lets callers wait on a promise instead of the task. `join`
 * launches `run`, which settles that promise, and returns a follower that moves on to a newer
 * load.
 */
#include "services/readers/loading/joined_loads.h"

#include "utils/async.h"

#include <QPointer>

namespace orvel {

QCoro::Task<> JoinedLoads::join(const QString& key, const std::function<QCoro::Task<>()>& start) {
    if (_current && _key == key) {
        return followingSupersession(*_current);
    }
    const Load started{.id = ++_lastId, .done = {}};
    // Set before `start()`, since a load that ends without suspending reaches the cleanup in `run`
    // at once.
    _current = started;
    _key = key;
    launch(guarded(&_owner, run(started, start())));
    return followingSupersession(started);
}

void JoinedLoads::forget() {
    _current.reset();
    _key.reset();
}

QCoro::Task<> JoinedLoads::run(Load load, QCoro::Task<> task) {
    std::exception_ptr failure;
    try {
        co_await guarded(&_owner, std::move(task));
    } catch (const std::exception&) {
        failure = std::current_exception();
    } catch (...) {
        // The owner died: nobody is left to tell.
        load.done.resolve();
        throw;
    }
    // If load 3 ends while 4 is current, 4 stays. Clearing comes before settling, so that a
    // resumed caller cannot join a finished load.
    if (_current && _current->id == load.id) {
        forget();
    }
    if (failure) {
        load.done.reject(failure);
    } else {
        load.done.resolve();
    }
}

QCoro::Task<> JoinedLoads::followingSupersession(Load awaited) {
    const QPointer<const QObject> alive(&_owner);
    for (;;) {
        co_await awaited.done.task();
        // `alive` is tested first: without the owner, `_current` is gone too.
        if (!alive || !_current || _current->id == awaited.id) {
            co_return;
        }
        awaited = *_current;
    }
}

} // namespace orvel
