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
    return Turn(nullptr, [self = QPointer(this)](void*) {
        if (self) {
            self->end();
        }
    });
}

void WorkBeforeQuit::end() {
    if (--_turns == 0) {
        std::exchange(_ended, std::nullopt)->resolve(true);
    }
}

bool WorkBeforeQuit::holdExit(DesktopQuitBarrier& barrier) {
    if (!isRunning()) {
        return false;
    }
    // A request that another holder called off leaves this hold armed but no end asked for: a
    // later request holds the end again, or nothing would follow it.
    if (!_exitHeld || !barrier.isHolding()) {
        launch(holdUntilEnded(&barrier));
    }
    return true;
}

QCoro::Task<> WorkBeforeQuit::holdUntilEnded(DesktopQuitBarrier* barrier) {
    _exitHeld = true;
    co_await guarded(this, holdQuitWhile(barrier, _ended->task(), limit));
    // The end may yet be called off, and a later request must then be heard.
    _exitHeld = false;
}

} // namespace orvel
