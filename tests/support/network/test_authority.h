#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>

namespace orvel::test {

/// A certificate authority made for one test run, and a certificate that it signed for
/// 127.0.0.1. Only clients handed `certificate()` trust it.
class TestAuthority {
public:
    /// Runs the OpenSSL command line; throws when it fails.
    TestAuthority();

    [[nodiscard]] const QSslCertificate& certificate() const { return _authority; }
    [[nodiscard]] QString serverCertificatePath() const;
    [[nodiscard]] QString serverKeyPath() const;
    /// A server's side of TLS with that certificate.
    [[nodiscard]] QSslConfiguration serverConfiguration() const;

    /// The one authority of this process, made when first asked for.
    [[nodiscard]] static const TestAuthority& shared();

private:
    QTemporaryDir _folder;
    QSslCertificate _authority;
};

} // namespace orvel::test
