#include "services/system/desktop_quit_barrier.h"

namespace orvel {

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
        _quitCheck.start(0);
    }
}

void DesktopQuitBarrier::abandon() {
    _exitRequested = false;
    release();
}

void DesktopQuitBarrier::checkQuit() {
    if (_exitRequested && _holds == 0) {
        _exitRequested = false;
        emit exitRequired();
    }
}

} // namespace orvel
