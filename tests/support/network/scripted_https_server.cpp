/*
 * Answers HTTPS requests on loopback with what the script returns, faults included. serve()
 * gathers bytes until a request's head is complete, records it and asks the script; the response
 * goes to answer(), either directly or after takeBody() has slowly read the request's body.
 * answer() then closes, stalls, stays silent or leaves the body to drip(). The sockets are direct
 * children of this object, which is how dropConnections() and releaseStalled() find them. Signals
 * and timers drive it all, so an event loop must run.
 */
#include "support/network/scripted_https_server.h"

#include "support/network/test_authority.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <stdexcept>

namespace orvel::test {
namespace {

/// The part of a stalled answer that was held back, on its connection.
constexpr char stalledRest[] = "orvelStalledRest";

// Takes the text before the blank line. Splitting at '\n' leaves a '\r' on the lines, which
// trimmed() removes. "GET /a HTTP/1.1" gives the method "GET" and the path "/a"; a first line of
// fewer than two words gives nothing.
std::optional<ReceivedRequest> parseRequest(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() < 2) {
        return std::nullopt;
    }
    ReceivedRequest request{.method = first[0], .path = first[1], .headers = {}};
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QByteArray line = lines[index].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Splits at the first colon, so "Host: a:1" becomes "host" and "a:1". A line without a
        // colon or without a name is passed over, and a repeated name keeps its last value.
        if (colon > 0) {
            request.headers.insert(line.first(colon).trimmed().toLower(),
                                   line.sliced(colon + 1).trimmed());
        }
    }
    return request;
}

QByteArray reasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    // Keeps the status line complete for other codes: 500 goes out as "500 Status".
    default:
        return "Status";
    }
}

} // namespace

ScriptedHttpsServer::ScriptedHttpsServer(Script script, quint16 port)
    : _script(std::move(script)), _server(std::make_unique<QSslServer>()) {
    _server->setSslConfiguration(TestAuthority::shared().serverConfiguration());
    connect(_server.get(), &QSslServer::pendingConnectionAvailable, this, [this] {
        // Empties the queue at each signal, so that no connection is left waiting for the next
        // one.
        while (_server->hasPendingConnections()) {
            serve(qobject_cast<QSslSocket*>(_server->nextPendingConnection()));
        }
    });
    if (!_server->listen(QHostAddress::LocalHost, port)) {
        throw std::runtime_error("The scripted server cannot listen");
    }
}

// Defined here because the unique_ptr needs the complete QSslServer to delete it.
ScriptedHttpsServer::~ScriptedHttpsServer() = default;

QUrl ScriptedHttpsServer::url(const QString& path) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path));
}

quint16 ScriptedHttpsServer::port() const {
    // The port really bound, also when the constructor was given 0.
    return _server->serverPort();
}

void ScriptedHttpsServer::dropConnections() {
    for (QSslSocket* socket : findChildren<QSslSocket*>(Qt::FindDirectChildrenOnly)) {
        // abort() closes at once and discards what is still unsent. The sockets are deleted later,
        // from the event loop, so the list stays valid during the loop.
        socket->abort();
    }
}

void ScriptedHttpsServer::releaseStalled() {
    for (QSslSocket* socket : findChildren<QSslSocket*>(Qt::FindDirectChildrenOnly)) {
        const QVariant rest = socket->property(stalledRest);
        // Only an answer stalled at its cut carries the property. A rest of zero bytes is still
        // valid, so that connection is closed as well.
        if (!rest.isValid()) {
            continue;
        }
        // An invalid value removes the property, so a second call does not send the rest again.
        socket->setProperty(stalledRest, {});
        socket->write(rest.toByteArray());
        socket->disconnectFromHost();
    }
}

void ScriptedHttpsServer::serve(QSslSocket* socket) {
    if (socket == nullptr) {
        return;
    }
    // Makes the socket findable as a child and ties its life to this object instead of the
    // QSslServer.
    socket->setParent(this);
    // Shared by all calls of the handler, since a head may arrive in several pieces.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const auto request = parseRequest(buffer->first(end));
        // Bytes after the blank line already belong to the body: with 120 bytes in the buffer and
        // the blank line at 96, that is 120 - 96 - 4 = 20. Only their number is kept.
        const qint64 bodyAtHand = buffer->size() - end - 4;
        buffer->clear();
        if (!request) {
            socket->disconnectFromHost();
            return;
        }
        _requests.append(*request);
        ScriptedResponse response = _script(*request);
        if (response.takeEvery) {
            // From here on only the timer may read; this handler would empty the socket as fast as
            // data came.
            disconnect(socket, &QSslSocket::readyRead, this, nullptr);
            takeBody(socket, *request, std::move(response), bodyAtHand);
            return;
        }
        answer(socket, *request, response);
    });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
}

void ScriptedHttpsServer::takeBody(QSslSocket* socket, const ReceivedRequest& request,
                                   ScriptedResponse response, qint64 received) {
    // Without a usable Content-Length this is 0, and the answer follows at the first tick.
    const qint64 length = request.header("content-length").toLongLong();
    // Once this small buffer is full, Qt stops reading from the network, so the sender feels the
    // slowness. Without the limit Qt would take in the body at full speed, whatever the timer
    // does.
    socket->setReadBufferSize(response.takeBytes);
    // A child of the socket, so it ends with the connection.
    auto* timer = new QTimer(socket);
    connect(
        timer, &QTimer::timeout, this,
        [this, socket, timer, request, response = std::move(response), length, received]() mutable {
            // With a length of 10, 4 bytes come with the head and 3 taken at a time, the count
            // goes 7, 10, and the second tick answers. Stopping the timer first keeps the answer
            // to one.
            received += socket->read(response.takeBytes).size();
            if (received >= length) {
                timer->stop();
                answer(socket, request, response);
            }
        });
    timer->start(*response.takeEvery);
}

void ScriptedHttpsServer::answer(QSslSocket* socket, const ReceivedRequest& request,
                                 const ScriptedResponse& response) {
    // The connection stays open until the client gives up or dropConnections() cuts it.
    if (response.silent) {
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonOf(response.status) + "\r\n";
    if (!response.withoutLength) {
        // A declared length may contradict the body on purpose: 9 for a body of 5 leaves the
        // client 4 bytes short when the connection closes.
        head += "Content-Length: " +
                QByteArray::number(response.declaredLength.value_or(response.body.size())) + "\r\n";
    }
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    // HEAD gets the same headers, Content-Length included, but never a body.
    if (request.method == "HEAD") {
        socket->disconnectFromHost();
        return;
    }
    // Dripping goes first: `cutAfter` and `stallAtCut` have no effect together with it.
    if (response.dripEvery) {
        drip(socket, response.body, response.dripBytes, *response.dripEvery);
        return;
    }
    // Limited to the body's size, as first() must not reach past the end: of 10 bytes, a cut after
    // 4 sends 4 and a cut after 20 sends all 10.
    const qint64 sent =
        std::min<qint64>(response.cutAfter.value_or(response.body.size()), response.body.size());
    socket->write(response.body.first(sent));
    if (response.cutAfter && response.stallAtCut) {
        // The rest waits on the socket itself until releaseStalled(), and goes with it if the
        // connection ends before that.
        socket->setProperty(stalledRest, response.body.mid(sent));
        socket->flush();
        return;
    }
    // Closes only after the pending bytes are written, so what was sent before a cut still goes
    // out.
    socket->disconnectFromHost();
}

// The callback keeps its own offset between ticks. A body of 5 at 2 bytes a tick goes out as 2, 2
// and 1, and the fourth tick closes. `bytes` must be positive, or the offset would never reach the
// end.
void ScriptedHttpsServer::drip(QSslSocket* socket, const QByteArray& body, qsizetype bytes,
                               std::chrono::milliseconds every) {
    auto* timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket,
            [socket, timer, body, bytes, sent = qsizetype(0)]() mutable {
                if (sent == body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                const QByteArray drop = body.sliced(sent, std::min(bytes, body.size() - sent));
                sent += drop.size();
                socket->write(drop);
            });
    timer->start(every);
}

} // namespace orvel::test
