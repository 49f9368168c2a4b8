/*
 * Counts running turns and settles one promise when the last ends, which is what a held exit waits
 * for.
 */
#include "services/system/work_before_quit.h"

#include "services/system/desktop_quit_barrier.h"
#include "utils/async.h"

#include <QPointer>

namespace orvel {
namespace {

constexpr std::chrono::minutes limit{1};

} // namespace

WorkBeforeQuit::WorkBeforeQuit(QObject* parent) : QObject(parent) {}

// Work that goes with its owner has nothing left to finish.
WorkBeforeQuit::~WorkBeforeQuit() {
    if (_ended) {
        _ended->resolve(true);
    }
}

WorkBeforeQuit::Turn WorkBeforeQuit::begin() {
    if (_turns++ == 0) {
        _ended.emplace();
    }
    // The pointer is null, yet its deleter still runs when the last copy goes.
    return Turn(nullptr, [self = QPointer(this)](void*) {
        if (self) {
            self->end();
        }
    });
}

void WorkBeforeQuit::end() {
    if (--_turns == 0) {
        // Emptied before resolving, so that work begun in response can set up its own promise.
        std::exchange(_ended, std::nullopt)->resolve(true);
    }
}

bool WorkBeforeQuit::holdExit(DesktopQuitBarrier& barrier) {
    if (!isRunning()) {
        return false;
    }
    _exitHold.hold(this, barrier, [this] { return _ended->task(); }, limit);
    return true;
}

} // namespace orvel
