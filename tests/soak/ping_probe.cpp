/*
 * Measures how long a window takes to answer pings, from a thread with its own X11 connection. One
 * ping is in flight at a time: run() sends it, waits for the matching answer and records the
 * pause. The atomics carry the results to longestPause() and answered(), which other threads may
 * call while the probe runs.
 */
#include "soak/ping_probe.h"

#include <QGuiApplication>
#include <QWindow>

#include <X11/Xlib.h>

#include <chrono>
#include <stdexcept>
#include <sys/select.h>

namespace orvel::test {
namespace {

using namespace std::chrono;

constexpr auto pingEvery = 10ms;

// Uses the steady clock, so that setting the system's time cannot distort a pause.
qint64 nowMs() {
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

/// Waits until the connection has an event or `timeout` has passed.
void awaitEvent(Display* display, milliseconds timeout) {
    // Xlib may already have read events into its own queue. The socket would then stay quiet, and
    // select() would sit out the whole timeout.
    if (XPending(display) > 0) {
        return;
    }
    const int socket = ConnectionNumber(display);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    // The timeout goes wholly into microseconds, 10 ms being 10000, so it must stay below one
    // second.
    timeval wait{.tv_sec = 0, .tv_usec = static_cast<suseconds_t>(timeout.count() * 1000)};
    ::select(socket + 1, &readable, nullptr, nullptr, &wait);
}

} // namespace

// The thread is the last member, so the atomics it writes exist before it starts.
PingProbe::PingProbe(quint64 window)
    : _thread([this, window](std::stop_token stop) { run(std::move(stop), window); }) {}

PingProbe::~PingProbe() {
    // The jthread joins when it is destroyed, before the atomics go. The loop sees the request
    // after its current wait of at most about 10 ms.
    _thread.request_stop();
}

qint64 PingProbe::longestPause() const {
    // Read once, and before _longestPause: run() stores a pause before it clears this, so a ping
    // answered meanwhile is not missed. With a record of 40 ms and a ping sent 120 ms ago, the
    // result is 120.
    const qint64 since = _awaitedSince;
    return std::max<qint64>(_longestPause, since == 0 ? 0 : nowMs() - since);
}

void PingProbe::run(std::stop_token stop, quint64 window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        throw std::runtime_error("The ping probe could not reach the display");
    }
    const Window root = DefaultRootWindow(display);
    // The window answers to the root, where a window manager would hear it.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    long serial = 0;
    qint64 sentAt = 0;
    qint64 answeredAt = 0;
    while (!stop.stop_requested()) {
        // The gap runs from the last answer, not the last sending: an answer after 30 ms puts the
        // next ping at about 40 ms. A frozen window gets no pile of pings.
        if (sentAt == 0 && nowMs() - answeredAt >= pingEvery.count()) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(ping);
            // The serial number comes back in the answer and ties it to the ping still awaited.
            event.xclient.data.l[1] = ++serial;
            event.xclient.data.l[2] = long(window);
            XSendEvent(display, window, False, NoEventMask, &event);
            XFlush(display);
            sentAt = nowMs();
            _awaitedSince = sentAt;
        }
        awaitEvent(display, pingEvery);
        // The root's event mask also brings in news of other windows, so the queue is emptied and
        // all but the answer dropped.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == protocols &&
                Atom(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == serial &&
                sentAt != 0) {
                answeredAt = nowMs();
                _longestPause = std::max<qint64>(_longestPause, answeredAt - sentAt);
                _awaitedSince = 0;
                sentAt = 0;
                ++_answered;
            }
        }
    }
    XCloseDisplay(display);
}

// Takes the visible window with the largest area, so a 300x200 dialog loses to a 1200x800 window.
// On a tie the first one found stays.
quint64 mainWindowId() {
    const QWindow* largest = nullptr;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() &&
            (largest == nullptr ||
             window->width() * window->height() > largest->width() * largest->height())) {
            largest = window;
        }
    }
    if (largest == nullptr) {
        throw std::runtime_error("No window shows");
    }
    return largest->winId();
}

} // namespace orvel::test
