#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace orvel::test {

/// A plain HTTP server on the loopback that takes each request and holds it unanswered, as a link
/// gone quiet does, until the test answers the requests held so far. From its `refusingFrom`-th
/// request on, if given, it refuses each at once.
class HeldHttpServer {
public:
    explicit HeldHttpServer(int refusingFrom = 0);

    [[nodiscard]] bool isListening() const { return _server.isListening(); }
    /// The address of `path` on this server.
    [[nodiscard]] QString url(const QString& path) const;
    /// How many requests came so far.
    [[nodiscard]] int requests() const { return _requests; }
    /// Answers every request held so far with `body`, whole.
    void answerHeld(const QByteArray& body);

private:
    QTcpServer _server;
    QList<QPointer<QTcpSocket>> _held;
    int _requests = 0;
    int _refusingFrom;
};

} // namespace orvel::test
