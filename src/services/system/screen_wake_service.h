#pragma once

#include <QHash>
#include <QObject>

namespace orvel {

class WakeLock;

/// Keeps the screen awake while at least one holder (a recorder, a player, dictation, a download or
/// an import) asks for it.
class ScreenWakeService : public QObject {
public:
    explicit ScreenWakeService(WakeLock& lock) : _lock(lock) {}

    /// Holds do not add up, and a holder that is destroyed lets go.
    void hold(const QObject* holder, bool on);
    void release(const QObject* holder);

private:
    WakeLock& _lock;
    QHash<const QObject*, QMetaObject::Connection> _holders;
};

} // namespace orvel
