#pragma once

#include "utils/task.h"

#include <QFile>
#include <QObject>

class QLocalServer;
class QLocalSocket;

namespace orvel {

/// Keeps a profile to one process, and carries the file of a later launch over to that process.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        /// This process holds the profile until the object is gone.
        first,
        /// Another process holds it and has taken the path.
        handedOver,
        /// Another process holds it and does not answer.
        unavailable,
        /// Its lock cannot be opened for writing, and no process holds it: the folder may not be
        /// written.
        unopenable,
    };

    explicit SingleInstance(const QString& profileDirectory);
    ~SingleInstance() override;

    /// Takes the profile, or hands `path` (which may be empty) to the process that has it.
    [[nodiscard]] QCoro::Task<Claim> claim(QString path);
    /// Once this process holds the profile: whether it takes the paths of later launches. While it
    /// ends, a path it took would go with it, so a later launch is turned away and waits for the
    /// profile to start itself.
    void setTakingLaunches(bool taking);

signals:
    /// A later launch asks for the window, and for `path` to be opened unless that is empty.
    void launchRequested(const QString& path);

private:
    /// Opens the lock, unless it cannot be written and nothing holds it.
    [[nodiscard]] bool openLock();
    [[nodiscard]] bool tryLock();
    void listen();
    void receive(QLocalSocket* socket);
    [[nodiscard]] QCoro::Task<bool> handOver(QString path);

    QFile _lock;
    QString _socketName;
    QLocalServer* _server;
    bool _holdsProfile = false;
    bool _takingLaunches = true;
};

} // namespace orvel
