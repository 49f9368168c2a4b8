#pragma once

#include "platform/secrets/secure_store.h"

#include <QByteArray>

namespace orvel {

/// Where the key of a secrets file is kept.
struct SecretsKeyPlace {
    enum class Home : char { keychain = 'K', file = 'F' };

    Home home = Home::keychain;
    /// Random, so that a new key never takes the keychain entry of another profile or an older
    /// file.
    QByteArray id;

    [[nodiscard]] static SecretsKeyPlace fresh(Home home);
    [[nodiscard]] QString keychainName() const;
};

/// The secure store on disk: "ORVS", a version byte, the key's home and 16-byte id, then the
/// entries as JSON, sealed with AES-256-GCM. Calls block and throw.
class SecretsFile {
public:
    struct Sealed {
        SecretsKeyPlace keyPlace;
        QByteArray bytes;

        [[nodiscard]] SecureStore::Entries open(const QByteArray& key) const;
    };

    explicit SecretsFile(QString path) : _path(std::move(path)) {}

    /// None only when it is certain that there is no file: never while its folder is missing.
    [[nodiscard]] std::optional<Sealed> read() const;
    /// Refuses where the folder is missing, rather than making it.
    void write(const SecretsKeyPlace& keyPlace, const QByteArray& key,
               const SecureStore::Entries& entries) const;
    /// Writes the key file, as `write` writes the store.
    void writeKey(const QByteArray& key) const;
    /// Deletes the file and its key file; refuses where the folder is missing, since they may be
    /// in the folder that went away.
    void remove() const;

    /// For a desktop without a keychain: an owner-only file beside this one.
    [[nodiscard]] QString keyFilePath() const;

private:
    QString _path;
};

} // namespace orvel
