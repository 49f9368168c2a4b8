#include "platform/desktop/single_instance.h"

#include "utils/async.h"
#include "utils/literals.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

#include <sys/file.h>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcInstance, "orvel.instance")

/// The other process may still be starting, or just be leaving.
constexpr auto claimTimeout = 20s;
constexpr auto claimRetryInterval = 100ms;

// A request is the percent-encoded path on one line. Any answer acknowledges it.
constexpr qint64 maxRequestBytes = 64 * 1024;

/// Not in the profile itself, because a socket's path is limited to about a hundred bytes.
QString socketNameFor(const QString& profileDirectory) {
    const auto digest = QCryptographicHash::hash(QDir(profileDirectory).canonicalPath().toUtf8(),
                                                 QCryptographicHash::Sha256);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .absoluteFilePath(u"orvel-"_s + QString::fromLatin1(digest.toHex().left(16)));
}

} // namespace

SingleInstance::SingleInstance(const QString& profileDirectory)
    : _lock(QDir(profileDirectory).filePath(u"instance.lock"_s)),
      _socketName(socketNameFor(profileDirectory)),
      _server(new QLocalServer(this)) {
    connect(_server, &QLocalServer::newConnection, this, [this] {
        while (auto* socket = _server->nextPendingConnection()) {
            socket->setReadBufferSize(maxRequestBytes);
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
        }
    });
}

SingleInstance::~SingleInstance() {
    // Before the lock goes, or this would remove the socket of the next process.
    _server->close();
}

QCoro::Task<SingleInstance::Claim> SingleInstance::claim(QString path) {
    if (!_lock.isOpen() && !openLock()) {
        co_return Claim::unopenable;
    }
    // The other process has a working folder of its own.
    if (const QFileInfo file(path); file.exists()) {
        path = file.absoluteFilePath();
    }
    const QDeadlineTimer deadline(claimTimeout);
    while (!tryLock()) {
        if (co_await guarded(this, handOver(path))) {
            co_return Claim::handedOver;
        }
        if (deadline.hasExpired()) {
            co_return Claim::unavailable;
        }
        co_await guarded(this, delay(claimRetryInterval));
    }
    _holdsProfile = true;
    if (_takingLaunches) {
        listen();
    }
    co_return Claim::first;
}

void SingleInstance::setTakingLaunches(bool taking) {
    if (std::exchange(_takingLaunches, taking) == taking || !_holdsProfile) {
        return;
    }
    // Without the socket a later launch learns at once that nothing takes its path, and goes back
    // to waiting for the profile.
    if (taking) {
        listen();
    } else {
        _server->close();
    }
}

bool SingleInstance::openLock() {
    if (_lock.open(QIODevice::ReadWrite)) {
        return true;
    }
    const QString reason = _lock.errorString();
    // A lock needs only to be read, so one that may no longer be written still shows a process
    // that holds the profile, and that process can still be handed the path.
    if (_lock.open(QIODevice::ReadOnly)) {
        if (!tryLock()) {
            return true;
        }
        ::flock(_lock.handle(), LOCK_UN);
        _lock.close();
    }
    qCWarning(lcInstance) << "Could not lock the profile:" << reason;
    return false;
}

// Unlike a QLockFile, this lock ends with its process and needs no free space.
bool SingleInstance::tryLock() {
    return ::flock(_lock.handle(), LOCK_EX | LOCK_NB) == 0;
}

void SingleInstance::listen() {
    QLocalServer::removeServer(_socketName);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(_socketName)) {
        qCWarning(lcInstance) << "Later launches cannot reach this one:" << _server->errorString();
    }
}

void SingleInstance::receive(QLocalSocket* socket) {
    // Connected before the socket closed: left unanswered, the launch tries again.
    if (!_takingLaunches) {
        socket->abort();
        return;
    }
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= maxRequestBytes) {
            socket->abort();
        }
        return;
    }
    const auto path =
        QString::fromUtf8(QByteArray::fromPercentEncoding(socket->readLine().trimmed()));
    socket->write("\n");
    socket->flush();
    socket->disconnectFromServer();
    emit launchRequested(path);
}

QCoro::Task<bool> SingleInstance::handOver(QString path) {
    const Promise<bool> taken;
    QLocalSocket socket;
    connect(&socket, &QLocalSocket::connected, &socket,
            [&] { socket.write(path.toUtf8().toPercentEncoding() + '\n'); });
    connect(&socket, &QLocalSocket::readyRead, &socket, [taken] { taken.resolve(true); });
    connect(&socket, &QLocalSocket::errorOccurred, &socket, [taken] { taken.resolve(false); });
    QTimer::singleShot(claimTimeout, &socket, [taken] { taken.resolve(false); });
    socket.connectToServer(_socketName);
    co_return co_await taken.task();
}

} // namespace orvel
