/*
 * Counts the holds on a requested application end and signals the end once the count is back at
 * zero. holdQuitWhile() pairs one arm() with one release() or abandon() around a piece of work,
 * and ExitWork shares one run of work among several such holds.
 */
#include "services/system/desktop_quit_barrier.h"

#include "utils/async.h"

#include <QLoggingCategory>
#include <QPointer>

namespace orvel {

namespace {

Q_LOGGING_CATEGORY(lcQuit, "orvel.quit")

/// Settles `ended` as `work` ends, with its exception when it fails or its owner goes.
QCoro::Task<> settleWith(QCoro::Task<bool> work, Promise<bool> ended) {
    try {
        ended.resolve(co_await std::move(work));
    } catch (...) {
        ended.reject(std::current_exception());
    }
}

/// Runs `hold`, and keeps `open` alive until it has ended.
QCoro::Task<bool> keepingOpen(QCoro::Task<bool> hold, std::shared_ptr<void> open) {
    const bool held = co_await std::move(hold);
    // A coroutine's parameters live as long as its frame, so without this _openHold could outlast
    // the hold.
    open.reset();
    co_return held;
}

} // namespace

DesktopQuitBarrier::DesktopQuitBarrier() {
    _quitCheck.setSingleShot(true);
    connect(&_quitCheck, &QTimer::timeout, this, &DesktopQuitBarrier::checkQuit);
}

void DesktopQuitBarrier::arm() {
    ++_holds;
    _exitRequested = true;
}

void DesktopQuitBarrier::release() {
    if (_holds > 0) {
        --_holds;
        // Restarts the timer, so an arm() that follows in the same turn is counted before
        // checkQuit() runs.
        _quitCheck.start(0);
    }
}

void DesktopQuitBarrier::abandon() {
    // Cleared first, so the check that release() queues finds no request and does not end the
    // application.
    const bool wasRequested = std::exchange(_exitRequested, false);
    release();
    if (wasRequested) {
        emit exitCalledOff();
    }
}

void DesktopQuitBarrier::checkQuit() {
    if (_exitRequested && _holds == 0) {
        _exitRequested = false;
        emit exitRequired();
    }
}

QCoro::Task<bool> holdQuitWhile(DesktopQuitBarrier* barrier, QCoro::Task<bool> work,
                                std::chrono::milliseconds limit) {
    const QPointer<DesktopQuitBarrier> held(barrier);
    barrier->arm();
    bool isSafe = true;
    // Kept until the hold is given back; rethrowing at once would leave the count above zero.
    std::exception_ptr cancelled;
    try {
        isSafe = co_await withTimeout(std::move(work), limit);
    } catch (const TimeoutError&) {
        qCWarning(lcQuit) << "Unsaved work is taking too long; the application ends without it";
    } catch (const std::exception& error) {
        qCWarning(lcQuit) << "Unsaved work could not be kept:" << error.what();
    } catch (const Cancelled&) {
        // The work's owner has gone, and the work with it.
        cancelled = std::current_exception();
    }
    if (held && isSafe) {
        held->release();
    } else if (held) {
        held->abandon();
    }
    if (cancelled) {
        std::rethrow_exception(cancelled);
    }
    co_return isSafe;
}

void ExitWork::hold(const QObject* owner, DesktopQuitBarrier& barrier, const Start& start,
                    std::chrono::milliseconds limit) {
    // With a limit of 5 s and work of 8 s, a second request at 3 s returns while the first hold is
    // open; one at 6 s finds that hold expired and holds again until 8 s.
    if (!isRunning()) {
        _ended.emplace();
        launch(settleWith(guarded(owner, start()), *_ended));
    } else if (!_openHold.expired() && barrier.isHolding()) {
        // The end that this request asks for waits for the work already.
        return;
    }
    auto open = std::make_shared<bool>();
    _openHold = open;
    launch(guarded(owner,
                   keepingOpen(holdQuitWhile(&barrier, _ended->task(), limit), std::move(open))));
}

} // namespace orvel
