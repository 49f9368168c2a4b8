/*
 * Makes two tone files to play across a chapter join, checks the sound and the positions heard
 * from them, and runs two local HTTP servers that leave a client waiting. Each server listens on a
 * port that the system picks, which `url` puts into the address. They answer from signal handlers,
 * so they need a running event loop.
 */
#include "support/playback/chapter_join.h"

#include "utils/literals.h"

#include <QDir>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace orvel::test {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

std::pair<QString, QString> writeChapterFiles(const QString& folder) {
    const QDir dir(folder);
    return {writeAudioFile(dir.filePath(u"mrk_001.mp3"_s),
                           tone(440, 1000ms) + tone(440, 2000ms) + tone(440, 1000ms)),
            writeAudioFile(dir.filePath(u"mrk_002.mp3"_s), tone(660, 2500ms))};
}

void expectSeamlessJoin(const Sound& heard, const QList<milliseconds>& positions) {
    EXPECT_NEAR(lengthOf(heard).count(), 4000, 250);
    testing::Test::RecordProperty("longestSilenceMs", int(longestSilence(heard).count()));
    EXPECT_LE(longestSilence(heard), 100ms);
    // Each pitch is measured 200 ms inside its tone, away from the join at 2 s and from both ends.
    // The tolerances, 9 and 13 Hz, are about 2 % of each pitch.
    EXPECT_NEAR(pitchOf(part(heard, 200ms, 1800ms)), 440, 9);
    EXPECT_NEAR(pitchOf(part(heard, 2200ms, 3800ms)), 660, 13);
    // The first position at or past 2 s counts as the join. Positions before it may repeat but not
    // fall, and those from it on must stay at 2 s or more. The last one is exempt: 1900, 2000,
    // 3900, 0 passes. Without any such position the assertion returns early, which keeps `end() -
    // 1` valid below.
    const auto join = std::ranges::find_if(positions, [](milliseconds at) { return at >= 2000ms; });
    ASSERT_NE(join, positions.end());
    EXPECT_TRUE(std::is_sorted(positions.begin(), join));
    EXPECT_TRUE(
        std::all_of(join, positions.end() - 1, [](milliseconds at) { return at >= 2000ms; }));
}

SilentServer::SilentServer() {
    if (!_server.listen(QHostAddress::LocalHost)) {
        throw std::runtime_error("The silent server could not listen");
    }
    // Taken and held open, so that the request waits for an answer that never comes.
    QObject::connect(&_server, &QTcpServer::newConnection, &_server,
                     [this] { std::ignore = _server.nextPendingConnection(); });
}

QString SilentServer::url(const QString& path) const {
    return u"http://127.0.0.1:%1%2"_s.arg(_server.serverPort()).arg(path);
}

// `_file` is initialised before `_sent`, so the limit is the size of the whole file, and a larger
// `sent` is cut down to it.
StallingServer::StallingServer(QByteArray file, qsizetype sent)
    : _file(std::move(file)), _sent(std::min(sent, _file.size())) {
    if (!_server.listen(QHostAddress::LocalHost)) {
        throw std::runtime_error("The stalling server could not listen");
    }
    QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
        QTcpSocket* socket = _server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // Waits for the blank line that ends the request's headers. The mark on the socket
            // limits each connection to one answer.
            if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool()) {
                return;
            }
            socket->setProperty("answered", true);
            // The length given is that of the whole file, so after `_sent` bytes the client still
            // expects the rest.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " +
                          QByteArray::number(_file.size()) + "\r\n\r\n" + _file.first(_sent));
        });
    });
}

QString StallingServer::url(const QString& path) const {
    return u"http://127.0.0.1:%1%2"_s.arg(_server.serverPort()).arg(path);
}

} // namespace orvel::test
