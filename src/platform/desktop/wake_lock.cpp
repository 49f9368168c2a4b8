/*
 * Holds at most one screen saver inhibition over the session bus. Inhibit is asked asynchronously
 * and its reply brings a cookie, which UnInhibit must give back; _wanted keeps the latest wish
 * while the reply is on its way.
 */
#include "platform/desktop/wake_lock.h"

#include "utils/literals.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace orvel {
namespace {

QDBusMessage screenSaverCall(const QString& method) {
    const auto service = u"org.freedesktop.ScreenSaver"_s;
    return QDBusMessage::createMethodCall(service, u"/org/freedesktop/ScreenSaver"_s, service,
                                          method);
}

} // namespace

SystemWakeLock::~SystemWakeLock() {
    uninhibit();
}

void SystemWakeLock::setEnabled(bool enabled) {
    _wanted = enabled;
    if (enabled) {
        inhibit();
    } else {
        uninhibit();
    }
}

void SystemWakeLock::inhibit() {
    const auto bus = QDBusConnection::sessionBus();
    if (_cookie || _asking || !bus.isConnected()) {
        return;
    }
    _asking = true;
    const auto call = screenSaverCall(u"Inhibit"_s) << u"Orvel"_s << _reason();
    // The watcher belongs to _pendingCalls, a member, so it goes with this object and its callback
    // cannot run on a destroyed one.
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(call), &_pendingCalls);
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, answer, [this, answer] {
        _asking = false;
        if (const QDBusPendingReply<quint32> reply = *answer; reply.isValid()) {
            _cookie = reply.value();
        }
        // Switching off during the call found no cookie to return, so the release happens here.
        if (!_wanted) {
            uninhibit();
        }
        answer->deleteLater();
    });
}

void SystemWakeLock::uninhibit() {
    if (const auto cookie = std::exchange(_cookie, std::nullopt)) {
        QDBusConnection::sessionBus().send(screenSaverCall(u"UnInhibit"_s) << *cookie);
    }
}

} // namespace orvel
