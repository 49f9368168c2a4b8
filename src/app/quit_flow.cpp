#include "app/quit_flow.h"

#include "app/app_scope.h"
#include "platform/preferences/preference_store.h"
#include "providers/orvel_app_state.h"
#include "providers/work_in_hand.h"
#include "services/system/desktop_quit_barrier.h"
#include "utils/async.h"
#include "views/context/app_lifecycle.h"
#include "views/kit/overlays/dialogs.h"

namespace orvel {
namespace {

constexpr std::chrono::seconds quitFlushTimeout{10};
/// A save that takes longer than this says why the window is still open; a quicker one shows
/// nothing.
constexpr std::chrono::milliseconds waitingNoticeDelay{400};
/// Longer than the recorder takes to give up on its autosave.
constexpr std::chrono::seconds unattendedEditorTimeout{45};

} // namespace

QuitFlow::QuitFlow(const AppScope& app) : _app(app) {
    connect(&app.quitBarrier, &DesktopQuitBarrier::exitRequired, this,
            [this] { launch(flushThenFinish()); });
    connect(&app.quitBarrier, &DesktopQuitBarrier::exitCalledOff, this, [this] {
        stopSayingWhy();
        updateEnding();
    });
    connect(&app.lifecycle, &AppLifecycle::terminationRequired, this, [this] {
        _finished = true;
        updateEnding();
        emit finished();
    });
    _waitingNotice.setSingleShot(true);
    _waitingNotice.setInterval(waitingNoticeDelay);
    connect(&_waitingNotice, &QTimer::timeout, this, &QuitFlow::sayWhyItWaits);
}

void QuitFlow::request() {
    ask(ExitAsker::user);
}

void QuitFlow::ask(ExitAsker asker) {
    if (_app.lifecycle.askToExit(asker) == ExitAnswer::exit) {
        launch(flushThenFinish());
    } else if (_app.quitBarrier.isHolding() && !_flushing) {
        // The editors that refused are saving, and the end follows once they have. While an
        // earlier request flushes or asks, that request says what it waits for: a notice over its
        // question would hide it, and nothing would take the notice away.
        waitSayingWhy();
    }
    updateEnding();
}

void QuitFlow::updateEnding() {
    // An unattended end is never called off.
    const bool ending = _finished || _flushing || _unattended || _app.quitBarrier.isHolding();
    if (std::exchange(_ending, ending) != ending) {
        emit endingChanged(ending);
    }
}

void QuitFlow::waitSayingWhy() {
    if (_waiting.isOpen()) {
        sayWhyItWaits();
    } else if (!_waitingNotice.isActive()) {
        _waitingNotice.start();
    }
}

void QuitFlow::sayWhyItWaits() {
    const AppLocalizations& l10n = _app.l10n();
    const QString why =
        _app.state.isBatching() ? l10n.quitWaitingForImport() : l10n.quitWaitingForSave();
    if (_waiting.isOpen()) {
        _waiting.setMessage(why);
    } else {
        _waiting = BusyDialog::open(_app.ui, {.message = why, .name = u"quit-waiting"_s});
    }
}

void QuitFlow::stopSayingWhy() {
    _waitingNotice.stop();
    _waiting.close();
}

void QuitFlow::requestUnattended() {
    if (std::exchange(_unattended, true)) {
        return;
    }
    // The system may not wait for the editors, so what is already decided goes to the disk now.
    launch(flush());
    QTimer::singleShot(unattendedEditorTimeout, this, [this] { launch(flushThenFinish()); });
    ask(ExitAsker::unattended);
}

QCoro::Task<> QuitFlow::flushThenFinish() {
    // An earlier request may be waiting for an answer that will not come.
    if (std::exchange(_flushing, true) && !_unattended) {
        co_return;
    }
    updateEnding();
    bool mayEnd = co_await guarded(this, flushSayingWhy()) || _unattended;
    if (!mayEnd) {
        // A store that turns unreadable meanwhile must not take the question away unanswered.
        const WorkInHand::Hold asking = _app.state.workInHand().hold();
        const AppLocalizations& l10n = _app.l10n();
        const QString why = _app.state.isBatching() ? l10n.quitImportUnfinishedNotice()
                                                    : l10n.savingFailingNotice();
        mayEnd = co_await guarded(this, showDestructiveConfirm(_app.ui, l10n.quitUnsavedTitle(),
                                                               why, l10n.closeButton()));
    }
    _flushing = false;
    _finished = _finished || mayEnd;
    updateEnding();
    if (mayEnd) {
        emit aboutToFinish();
        emit finished();
    }
}

QCoro::Task<bool> QuitFlow::flushSayingWhy() {
    waitSayingWhy();
    bool flushed = false;
    try {
        flushed = co_await guarded(this, flush());
    } catch (const std::exception&) {
        // Not on `Cancelled`: the flow, and what it says, went with the window.
        stopSayingWhy();
        throw;
    }
    stopSayingWhy();
    co_return flushed;
}

QCoro::Task<bool> QuitFlow::flush() {
    if (!_app.preferences.isOpen()) {
        co_return true;
    }
    try {
        // An import under way is saved whole once it ends, or, when it does not end in time,
        // not at all: its journal then takes it back at the next start.
        co_return co_await withTimeout(_app.state.flush(StoreCore::OpenBatches::awaitEnd),
                                       quitFlushTimeout);
    } catch (const TimeoutError&) {
        co_return false;
    }
}

} // namespace orvel
