#include "services/translate/discard_undo.h"

#include "utils/async.h"
#include "utils/files.h"

#include <QLoggingCategory>

namespace orvel {

namespace {
Q_LOGGING_CATEGORY(discardLog, "orvel.translate.discard")
} // namespace

DiscardUndo::DiscardUndo(RecordingServices services, ReferenceTest keepsFolder,
                         std::chrono::milliseconds delay)
    : _services(std::move(services)), _keepsFolder(std::move(keepsFolder)) {
    _timer.setSingleShot(true);
    // It must not run out while the offer is still on the screen.
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setInterval(delay);
    connect(&_timer, &QTimer::timeout, this, &DiscardUndo::finalize);
}

const PendingTakeRecoveryService& DiscardUndo::markers() {
    return _markers ? *_markers : _markers.emplace(_services);
}

void DiscardUndo::offer(const PendingTake& take) {
    _timer.stop();
    const auto earlier = std::exchange(_active, take);
    if (earlier && !isSamePath(earlier->sessionDirectory, take.sessionDirectory)) {
        launch(deleteSession(earlier));
    }
    launch(persistThenArm(take));
}

QCoro::Task<std::optional<UndoneDiscard>> DiscardUndo::undo() {
    _timer.stop();
    auto take = std::exchange(_active, std::nullopt);
    if (!take) {
        co_return std::nullopt;
    }
    const bool isNotedDown = co_await guarded(this, noteDownAgain(*take));
    co_return UndoneDiscard{.take = std::move(*take), .isNotedDown = isNotedDown};
}

void DiscardUndo::finalize() {
    _timer.stop();
    launch(deleteSession(std::exchange(_active, std::nullopt)));
}

QCoro::Task<> DiscardUndo::persistThenArm(PendingTake take) {
    try {
        co_await guarded(this, markers().persistPendingDiscard(take));
    } catch (const std::exception& error) {
        qCWarning(discardLog) << "The discard was not noted on disk:" << error.what();
    }
    if (_active == take) {
        _timer.start();
    }
}

QCoro::Task<> DiscardUndo::deleteSession(std::optional<PendingTake> take) {
    if (take) {
        const QString folder = take->sessionDirectory;
        auto marked = co_await guarded(this, markers().markedSessionDirectory());
        if (marked && isSamePath(*marked, folder)) {
            marked.reset();
            co_await guarded(this, markers().clearMarker());
        }
        co_await guarded(this, deleteUnsavedSessionDirectory(_keepsFolder, marked, folder));
    }
    // Otherwise the marker is that of a later discard by now.
    if (!_active) {
        co_await clearDiscardMarker();
    }
}

QCoro::Task<bool> DiscardUndo::noteDownAgain(PendingTake take) {
    // The discard cleared the pending take marker, and the recorder writes it only once it has
    // restored the session: in between, the session would be an abandoned folder. Where the
    // marker cannot be written, the session waits in its own folder for its turn.
    bool isNotedDown = false;
    try {
        const auto marked = co_await guarded(this, markers().markedSessionDirectory());
        if (!marked || isSamePath(*marked, take.sessionDirectory)) {
            co_await guarded(this, markers().persistOpenSession(take));
            isNotedDown = true;
        }
    } catch (const FileError& error) {
        qCWarning(discardLog) << "The reopened session was not marked:" << error.what();
    }
    if (!isNotedDown) {
        try {
            co_await guarded(this, markers().persistWaitingSession(take));
            isNotedDown = true;
        } catch (const FileError& error) {
            qCWarning(discardLog) << "The reopened session was not noted on disk:" << error.what();
        }
    }
    co_await guarded(this, clearDiscardMarker());
    co_return isNotedDown;
}

QCoro::Task<> DiscardUndo::clearDiscardMarker() {
    co_await markers().clearPendingDiscard();
}

} // namespace orvel
