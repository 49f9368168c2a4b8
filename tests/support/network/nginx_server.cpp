/*
 * Runs a real nginx as a child process on a free loopback port for as long as the object lives.
 * The constructor picks the port, lays out the folders and the configuration below a temporary
 * prefix, starts the process and returns only once the port takes a connection. From then on the
 * port and the prefix stay fixed, and the accessors derive their answers from them.
 */
#include "support/network/nginx_server.h"

#include "support/network/test_authority.h"
#include "support/waiting.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <stdexcept>

namespace orvel::test {
namespace {

// Listening on port 0 makes the system choose a free port; the probe releases it on return so that
// nginx can bind it.
quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("No free port for nginx");
    }
    return probe.serverPort();
}

// Tries the TCP connection alone, without a TLS handshake. One attempt lasts at most 200 ms, and
// the constructor repeats it.
bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

QByteArray configuration(const QString& prefix, quint16 port) {
    const TestAuthority& authority = TestAuthority::shared();
    // arg() fills the lowest-numbered marker left: %1 wherever it occurs, then %2, then %3 and %4
    // together, and lastly %5, which is empty for users other than root.
    return QStringLiteral(R"(%5
master_process off;
worker_processes 1;
error_log %1/error.log;
pid %1/nginx.pid;
events { worker_connections 64; }
http {
    access_log off;
    client_body_temp_path %1/tmp;
    proxy_temp_path %1/tmp;
    fastcgi_temp_path %1/tmp;
    uwsgi_temp_path %1/tmp;
    scgi_temp_path %1/tmp;
    types { application/json json; application/zip zip; audio/mpeg mp3; }
    server {
        listen 127.0.0.1:%2 ssl;
        ssl_certificate %3;
        ssl_certificate_key %4;
        root %1/www;
        location /whole/ { max_ranges 0; }
    }
}
)")
        .arg(prefix)
        .arg(port)
        .arg(authority.serverCertificatePath(), authority.serverKeyPath())
        // Run as root, nginx would hand the files to an account that cannot read the test's
        // folder.
        .arg(qEnvironmentVariable("USER") == u"root" ? QStringLiteral("user root;") : QString())
        .toUtf8();
}

} // namespace

NginxServer::NginxServer() : _port(freePort()) {
    const QString prefix = _prefix.path();
    QDir().mkpath(prefix + QStringLiteral("/www/whole"));
    QDir().mkpath(prefix + QStringLiteral("/tmp"));
    QFile config(prefix + QStringLiteral("/nginx.conf"));
    if (!config.open(QIODevice::WriteOnly) || config.write(configuration(prefix, _port)) < 0) {
        throw std::runtime_error("Cannot write the nginx configuration");
    }
    // Writes out the buffered text, which nginx must find complete when it reads the file.
    config.close();
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // "daemon off" keeps nginx in the process that QProcess started, so that its state and
    // terminate() concern the server itself.
    _process.start(QStringLiteral("/usr/sbin/nginx"),
                   {QStringLiteral("-p"), prefix, QStringLiteral("-c"), config.fileName(),
                    QStringLiteral("-e"), prefix + QStringLiteral("/error.log"),
                    QStringLiteral("-g"), QStringLiteral("daemon off;")});
    // An exit ends the wait too, so a refused configuration does not use up the whole patience;
    // the state is then checked again to tell the two outcomes apart.
    if (!_process.waitForStarted(int(patience.count())) ||
        !waitUntil([this] { return _process.state() != QProcess::Running || accepts(_port); }) ||
        _process.state() != QProcess::Running) {
        throw std::runtime_error("nginx did not start");
    }
}

NginxServer::~NginxServer() {
    _process.terminate();
    // The process must be gone before the members are destroyed; `_prefix`, declared first, is
    // removed last.
    if (!_process.waitForFinished(5000)) {
        _process.kill();
        _process.waitForFinished(5000);
    }
}

QString NginxServer::folder() const {
    return _prefix.filePath(QStringLiteral("www"));
}

QUrl NginxServer::url(const QString& path) const {
    // `path` needs its leading slash, as it is joined straight onto the port.
    return QUrl(QStringLiteral("https://%1%2").arg(host(), path));
}

QString NginxServer::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(_port);
}

} // namespace orvel::test
