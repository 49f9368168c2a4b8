#include "platform/desktop/shutdown_watcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/eventfd.h>

namespace orvel {
namespace {

constexpr int endingSignals[] = {SIGTERM, SIGHUP, SIGINT};

/// Never closed, because a handler on another thread may be just about to write to it.
int wakeUpDescriptor() {
    static const int descriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return descriptor;
}

void wakeEventLoop(int) {
    const int interrupted = errno;
    ::eventfd_write(wakeUpDescriptor(), 1);
    errno = interrupted;
}

void handleEndingSignalsWith(void (*handler)(int)) {
    for (const int number : endingSignals) {
        struct sigaction action{};
        // Whoever started the program with a signal ignored, as nohup does, meant it.
        if (::sigaction(number, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) {
            continue;
        }
        action.sa_handler = handler;
        // A shutdown may well ask twice. Only a second Ctrl+C means "now".
        action.sa_flags = static_cast<int>(SA_RESTART | (number == SIGINT ? SA_RESETHAND : 0));
        ::sigaction(number, &action, nullptr);
    }
}

} // namespace

ShutdownWatcher::ShutdownWatcher() {
    if (wakeUpDescriptor() < 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(wakeUpDescriptor(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        if (eventfd_t count = 0; ::eventfd_read(wakeUpDescriptor(), &count) == 0) {
            emit shutdownRequested();
        }
    });
    handleEndingSignalsWith(wakeEventLoop);
}

ShutdownWatcher::~ShutdownWatcher() {
    handleEndingSignalsWith(SIG_DFL);
}

} // namespace orvel
