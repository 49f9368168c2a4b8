#pragma once

#include "utils/promise.h"
#include "utils/task.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

/// Puts off the application's end while unsaved work is being written. An editor that refuses a
/// close request arms the barrier, saves, and releases it whether or not saving worked.
class DesktopQuitBarrier : public QObject {
    Q_OBJECT

public:
    DesktopQuitBarrier();

    void arm();
    /// Does nothing when no hold is open.
    void release();
    /// Gives a hold up and calls the end off, for work that would be lost with the application.
    void abandon();
    /// Whether an end was asked for and waits for holds to be released.
    [[nodiscard]] bool isHolding() const { return _exitRequested && _holds > 0; }

signals:
    /// The last hold is gone: end the application with code 0 and ask nobody. Once per request.
    void exitRequired();
    /// Work that held the end would have been lost with the application, so it does not come.
    void exitCalledOff();

private:
    void checkQuit();

    int _holds = 0;
    bool _exitRequested = false;
    /// Runs once all arms and releases of this turn of the event loop are counted.
    QTimer _quitCheck;
};

/// Holds the application's end while `work` runs, then lets it go on; work that ends with false,
/// since what it held the end for would be lost, calls the end off instead. A disk that never
/// answers must not keep the application from ending, so after `limit`, or when the work fails,
/// the end goes on without it. The application may end first, and take the barrier with it.
/// False only when the work said so.
[[nodiscard]] QCoro::Task<bool> holdQuitWhile(DesktopQuitBarrier* barrier, QCoro::Task<bool> work,
                                              std::chrono::milliseconds limit);

/// Work that an exit request sets going and that holds the end until it has ended, such as
/// sending a voice note that is still being recorded. It runs once however often the end is asked
/// for meanwhile. Another holder may call that end off while it runs, or the hold may run out
/// while others still hold the end: a later request then holds the end again until the same work
/// has ended, within a time limit of its own, since nothing else would follow the request.
class ExitWork {
public:
    using Start = std::function<QCoro::Task<bool>()>;

    [[nodiscard]] bool isRunning() const { return _ended && !_ended->isSettled(); }
    /// Begins the work with `start` unless it runs already, and holds the end while it does, for
    /// at most `limit` from this request. `owner` takes the holds with it.
    void hold(const QObject* owner, DesktopQuitBarrier& barrier, const Start& start,
              std::chrono::milliseconds limit);

private:
    std::optional<Promise<bool>> _ended;
    /// Alive while the latest hold of the end for the work is open.
    std::weak_ptr<void> _openHold;
};

} // namespace orvel
