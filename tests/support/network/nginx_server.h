#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace orvel::test {

/// A real web server on 127.0.0.1, serving a folder over HTTPS with a certificate of
/// `TestAuthority::shared()`. Under "/whole/" it answers every range with the whole file, as some
/// servers do. It runs in the foreground and ends with the object.
class NginxServer {
public:
    /// Throws when nginx is missing or does not start within a few seconds.
    NginxServer();
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    /// The folder that it serves; write files into it.
    [[nodiscard]] QString folder() const;
    [[nodiscard]] QUrl url(const QString& path) const;
    /// "127.0.0.1:port".
    [[nodiscard]] QString host() const;

private:
    QTemporaryDir _prefix;
    quint16 _port = 0;
    QProcess _process;
};

} // namespace orvel::test
