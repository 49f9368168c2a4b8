#pragma once

#include "platform/secrets/secrets_file.h"
#include "utils/turn_queue.h"

#include <QObject>

#include <functional>

namespace orvel {

class AppFolders;
class Keychain;

/// Secrets in one encrypted file whose key the keychain holds. On a desktop without a keychain the
/// key goes in an owner-only file. While the key cannot be had, every call but `removeAll` fails
/// and the file is left alone; each call tries afresh.
class EncryptedSecureStore final : public QObject, public SecureStore {
public:
    EncryptedSecureStore(QString path, Keychain& keychain);
    /// The store of a profile, found afresh at every look: while the profile is away, or another
    /// folder stands in its place, every call fails rather than reading as an empty store.
    EncryptedSecureStore(const AppFolders& folders, Keychain& keychain);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<Entries> readAll() override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<> removeAll() override;

private:
    struct FileKey {
        SecretsKeyPlace place;
        QByteArray bytes;
    };

    /// Applies `edit` to the entries, in its turn, saves them if they changed, and gives them.
    QCoro::Task<Entries> update(std::function<void(Entries&)> edit);
    QCoro::Task<> load();
    QCoro::Task<> save(Entries entries);
    QCoro::Task<QByteArray> fetchKey(SecretsKeyPlace place);
    QCoro::Task<FileKey> createKey();
    QCoro::Task<> forgetKey(SecretsKeyPlace place);

    /// Where the file is now. Called on the pool too, and may throw.
    std::function<SecretsFile()> _file;
    Keychain& _keychain;
    TurnQueue _calls;
    /// None until the file has been read.
    std::optional<Entries> _entries;
    /// None until the first entry is written.
    std::optional<FileKey> _key;
};

} // namespace orvel
