#pragma once

#include "support/audio/sound.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <utility>

// What the real-sound tests of the reference players hear across the join of two chapter files.

namespace orvel::test {

/// Two chapter files in `folder`: 4 s at 440 Hz, and 2.5 s at 660 Hz. A passage from 1 s to 3 s
/// of the first and from 0 s to 2 s of the second is 2 s of each tone.
[[nodiscard]] std::pair<QString, QString> writeChapterFiles(const QString& folder);

/// Expects what was heard of that passage: 4 s without a gap, the one tone and then the other; and
/// the shown positions running on over the join and never back.
void expectSeamlessJoin(const Sound& heard, const QList<std::chrono::milliseconds>& positions);

/// A server on 127.0.0.1 that takes each request and never answers: a stream that never starts.
class SilentServer {
public:
    /// Throws when it cannot listen.
    SilentServer();

    [[nodiscard]] QString url(const QString& path) const;

private:
    QTcpServer _server;
};

/// A server on 127.0.0.1 that answers each request with the first `sent` bytes of `file` and then
/// holds the connection open without a byte more: a stream that stalls midway.
class StallingServer {
public:
    /// Throws when it cannot listen.
    StallingServer(QByteArray file, qsizetype sent);

    [[nodiscard]] QString url(const QString& path) const;

private:
    QTcpServer _server;
    QByteArray _file;
    qsizetype _sent;
};

} // namespace orvel::test
