#include "support/waiting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QScopeGuard>
#include <QThreadPool>
#include <QTimer>

#include <array>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <system_error>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace orvel::test {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    // Wakes the loop for conditions that change without an event, such as a file appearing.
    QTimer poll;
    poll.start(5);

    const QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void drainEvents() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void finishPoolWork() {
    // What the pool answers may hand it more work, which is waited for in turn.
    QThreadPool& pool = *QThreadPool::globalInstance();
    do {
        pool.waitForDone();
        drainEvents();
    } while (pool.activeThreadCount() > 0);
}

void deliverPostedEvents() {
    // Posted last and at the lowest priority, it is delivered after everything posted before it.
    class Marker : public QObject {
    public:
        bool delivered = false;

    protected:
        bool event(QEvent* event) override {
            if (event->type() == QEvent::User) {
                delivered = true;
                return true;
            }
            return QObject::event(event);
        }
    };
    Marker marker;
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), std::numeric_limits<int>::min());
    if (!waitUntil([&] { return marker.delivered; })) {
        throw std::runtime_error("The posted events were never delivered");
    }
}

std::optional<std::chrono::milliseconds>
timeUntilCalled(const std::function<void(std::function<void()>)>& arm,
                std::chrono::milliseconds timeout) {
    // Shared with the call, which may yet be made after a wait that gave up.
    const auto calledAfter = std::make_shared<std::optional<std::chrono::milliseconds>>();
    QElapsedTimer clock;
    clock.start();
    arm([calledAfter, clock] { *calledAfter = std::chrono::milliseconds(clock.elapsed()); });
    if (!waitUntil([&] { return calledAfter->has_value(); }, timeout)) {
        return std::nullopt;
    }
    return *calledAfter;
}

bool waitWithoutEventsUntil(const QString& folder, const std::function<bool()>& condition,
                            std::chrono::milliseconds timeout) {
    const int watcher = inotify_init1(IN_CLOEXEC);
    if (watcher < 0) {
        throw std::system_error(errno, std::generic_category(), "inotify_init1");
    }
    const auto closing = qScopeGuard([watcher] { ::close(watcher); });
    constexpr std::uint32_t changes =
        IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MOVED_TO | IN_DELETE;
    if (inotify_add_watch(watcher, QFile::encodeName(folder).constData(), changes) < 0) {
        throw std::system_error(errno, std::generic_category(), folder.toStdString());
    }
    // The watch is in place before the first look, so no change after that look goes unseen.
    const QDeadlineTimer deadline(timeout);
    while (!condition()) {
        const qint64 left = deadline.remainingTime();
        if (left == 0) {
            return false;
        }
        pollfd ready{.fd = watcher, .events = POLLIN, .revents = 0};
        if (::poll(&ready, 1, int(left)) > 0) {
            std::array<char, 4096> events{};
            if (::read(watcher, events.data(), events.size()) < 0 && errno != EINTR) {
                throw std::system_error(errno, std::generic_category(), "inotify read");
            }
        }
    }
    return true;
}

} // namespace orvel::test
