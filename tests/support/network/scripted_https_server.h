#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSslServer;
class QSslSocket;

namespace orvel::test {

struct ReceivedRequest {
    QByteArray method;
    QByteArray path;
    /// By lower-case name.
    QHash<QByteArray, QByteArray> headers;

    [[nodiscard]] QByteArray header(const QByteArray& name) const {
        return headers.value(name.toLower());
    }
};

/// What the server does with one request. It closes the connection after each answer.
struct ScriptedResponse {
    int status = 200;
    QByteArray body{};
    QList<std::pair<QByteArray, QByteArray>> headers{};
    /// The Content-Length sent, if it is not the body's; none sends the body's.
    std::optional<qint64> declaredLength{};
    /// Sends no Content-Length at all: the body ends where the connection closes.
    bool withoutLength = false;
    /// Sends only this many bytes of the body, then closes (or stalls).
    std::optional<qint64> cutAfter{};
    /// In the place of closing after the cut, falls silent and keeps the connection.
    bool stallAtCut = false;
    /// Sends nothing at all, not even the status.
    bool silent = false;
    /// Sends the body `dripBytes` at a time each time this passes, then closes.
    std::optional<std::chrono::milliseconds> dripEvery{};
    qsizetype dripBytes = 1;
    /// Before answering, takes in the request's body (by its Content-Length) `takeBytes` at a
    /// time each time this passes, as a server that reads slowly.
    std::optional<std::chrono::milliseconds> takeEvery{};
    qsizetype takeBytes = 1;
};

/// An HTTPS server on 127.0.0.1 whose answers a test scripts, for the faults that a real web
/// server does not make on demand: cut connections, stalls, wrong lengths and error bodies. Its
/// certificate is signed by `TestAuthority::shared()`.
class ScriptedHttpsServer : public QObject {
public:
    using Script = std::function<ScriptedResponse(const ReceivedRequest&)>;

    /// On a free port, unless a port is given.
    explicit ScriptedHttpsServer(Script script, quint16 port = 0);
    ~ScriptedHttpsServer() override;

    [[nodiscard]] QUrl url(const QString& path) const;
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] const QList<ReceivedRequest>& requests() const { return _requests; }
    void setScript(Script script) { _script = std::move(script); }
    /// Cuts every open connection, stalled ones too, so that no transfer outlives a test.
    void dropConnections();
    /// Sends the rest of every stalled answer and closes, as a connection that recovers.
    void releaseStalled();

private:
    void serve(QSslSocket* socket);
    void answer(QSslSocket* socket, const ReceivedRequest& request,
                const ScriptedResponse& response);
    void takeBody(QSslSocket* socket, const ReceivedRequest& request, ScriptedResponse response,
                  qint64 received);
    static void drip(QSslSocket* socket, const QByteArray& body, qsizetype bytes,
                     std::chrono::milliseconds every);

    Script _script;
    std::unique_ptr<QSslServer> _server;
    QList<ReceivedRequest> _requests;
};

} // namespace orvel::test
