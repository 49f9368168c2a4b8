#pragma once

#include "utils/task.h"

#include <QByteArray>
#include <QString>

namespace orvel {

/// Keeps a few named keys under the user's login. Failures are `SecureStoreException`s.
class Keychain {
public:
    virtual ~Keychain() = default;

    /// Whether this desktop has a keychain service at all, locked or not.
    virtual QCoro::Task<bool> exists() = 0;
    /// Fails for a name that it does not hold.
    virtual QCoro::Task<QByteArray> readKey(QString name) = 0;
    virtual QCoro::Task<> writeKey(QString name, QByteArray key) = 0;
    virtual QCoro::Task<> removeKey(QString name) = 0;
};

/// The desktop's keychain: the Secret Service or KWallet.
class SystemKeychain final : public Keychain {
public:
    QCoro::Task<bool> exists() override;
    QCoro::Task<QByteArray> readKey(QString name) override;
    QCoro::Task<> writeKey(QString name, QByteArray key) override;
    QCoro::Task<> removeKey(QString name) override;
};

} // namespace orvel
