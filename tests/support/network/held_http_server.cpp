/*
 * Accepts connections on the loopback and keeps their sockets until answerHeld replies to them
 * all. It works through signals, so the thread's event loop must turn for a connection to be
 * noticed.
 */
#include "support/network/held_http_server.h"

namespace orvel::test {

HeldHttpServer::HeldHttpServer(int refusingFrom) : _refusingFrom(refusingFrom) {
    // No port is named, so the system picks a free one, which url() then reads back.
    _server.listen(QHostAddress::LocalHost);
    QObject::connect(&_server, &QTcpServer::newConnection, [this] {
        QTcpSocket* client = _server.nextPendingConnection();
        client->setParent(&_server);
        // Each new connection counts as one request. With 3, the first two are held and the third
        // gets a 404; with 0, none is refused.
        if (++_requests >= _refusingFrom && _refusingFrom > 0) {
            client->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            client->disconnectFromHost();
            return;
        }
        _held.append(client);
    });
}

QString HeldHttpServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(_server.serverPort()).arg(path);
}

void HeldHttpServer::answerHeld(const QByteArray& body) {
    for (const QPointer<QTcpSocket>& client : std::as_const(_held)) {
        // The pointer is null if the socket was deleted while it was held.
        if (client) {
            client->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\n\r\n" + body);
        }
    }
    // Emptied so that a later call answers only newer requests.
    _held.clear();
}

} // namespace orvel::test
