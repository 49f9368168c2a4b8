/*
 * Makes a short-lived certificate authority and a server certificate with the openssl command, and
 * hands them out as file paths or as a Qt TLS configuration. The constructor's steps build on each
 * other's files: the authority, the server's key and request, the extensions, then the signing.
 * The files live in a temporary folder that goes with the object, so the paths are good only as
 * long as it exists.
 */
#include "support/network/test_authority.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace orvel::test {
namespace {

// The file names in `arguments` are relative to `folder`. A program that cannot start fails the
// wait too, and the exit code counts only after a normal exit.
void runOpenssl(const QString& folder, const QStringList& arguments) {
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(60'000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        throw std::runtime_error("openssl failed: " + openssl.readAllStandardError().toStdString());
    }
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("Cannot read " + path.toStdString());
    }
    return file.readAll();
}

} // namespace

TestAuthority::TestAuthority() {
    const QString folder = _folder.path();
    // "-x509" makes a self-signed certificate in place of a request, and "-nodes" leaves the key
    // without a passphrase, which nobody could type here.
    runOpenssl(folder, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                        "-nodes", "-days", "2", "-subj", "/CN=Test authority", "-keyout", "ca.key",
                        "-out", "ca.pem", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                        "keyUsage=critical,keyCertSign,cRLSign"});
    runOpenssl(folder, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                        "-subj", "/CN=127.0.0.1", "-keyout", "server.key", "-out", "server.csr"});
    QFile extensions(_folder.filePath("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("Cannot write the certificate's extensions");
    }
    // A client that connects by address looks for it among the IP entries of subjectAltName.
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                     "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    // openssl is another process and sees the text only once it is written out.
    extensions.close();
    runOpenssl(folder,
               {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-days", "2", "-extfile", "server.ext", "-out", "server.pem"});
    _authority = QSslCertificate(contentOf(_folder.filePath("ca.pem")));
}

QString TestAuthority::serverCertificatePath() const {
    return _folder.filePath("server.pem");
}

QString TestAuthority::serverKeyPath() const {
    return _folder.filePath("server.key");
}

QSslConfiguration TestAuthority::serverConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(contentOf(serverCertificatePath())));
    // The algorithm must match the "ec" key made in the constructor, or the key would be null.
    configuration.setPrivateKey(QSslKey(contentOf(serverKeyPath()), QSsl::Ec));
    // Clients are not asked for a certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

const TestAuthority& TestAuthority::shared() {
    // Made on the first call, even if several threads ask at once. If the constructor throws, the
    // next call tries again.
    static const TestAuthority authority;
    return authority;
}

} // namespace orvel::test
