/*
 * Turns each call into one pass through a queue: wait for a turn, load the file and its key if no
 * entries are in memory, edit a copy, and seal the file again only if the copy differs. Plain
 * reads take the same path with an edit that does nothing. The cached entries and key are used
 * only while a turn is held, and blocking file work runs off thread on values copied into the
 * lambdas.
 */
#include "platform/secrets/encrypted_secure_store.h"

#include "platform/folders/app_folders.h"
#include "platform/secrets/keychain.h"
#include "utils/async.h"
#include "utils/crypto/aes_gcm.h"
#include "utils/crypto/secure_random.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcSecrets, "orvel.secrets")

using Home = SecretsKeyPlace::Home;

/// A locked keychain waits for its password; a key without its file protects nothing.
constexpr auto forgetKeyTimeout = 5s;

void warnAboutKeyFile() {
    qCWarning(lcSecrets) << "There was no keychain, so the secure store's key is kept in a file "
                            "that only this user can read";
}

// Reads only the header's key place and decrypts nothing, so it needs no key. A damaged file gives
// none like an absent one, which lets `removeAll` go on to delete it.
std::optional<SecretsKeyPlace> keyPlaceIfReadable(const SecretsFile& file) {
    try {
        const auto sealed = file.read();
        return sealed ? std::optional(sealed->keyPlace) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

EncryptedSecureStore::EncryptedSecureStore(QString path, Keychain& keychain)
    : _file([file = SecretsFile(std::move(path))] { return file; }), _keychain(keychain) {}

EncryptedSecureStore::EncryptedSecureStore(const AppFolders& folders, Keychain& keychain)
    : _file([folders] { return SecretsFile(folders.secretsPath()); }), _keychain(keychain) {}

QCoro::Task<std::optional<QString>> EncryptedSecureStore::read(QString key) {
    const Entries entries = co_await readAll();
    co_return entries.contains(key) ? std::optional(entries.value(key)) : std::nullopt;
}

QCoro::Task<SecureStore::Entries> EncryptedSecureStore::readAll() {
    return update([](Entries&) {});
}

// The edit borrows `key` and `value` from this coroutine's frame, so the update has to be awaited
// here and not merely returned.
QCoro::Task<> EncryptedSecureStore::write(QString key, QString value) {
    co_await update([&](Entries& entries) { entries.insert(key, value); });
}

QCoro::Task<> EncryptedSecureStore::remove(QString key) {
    co_await update([&](Entries& entries) { entries.remove(key); });
}

QCoro::Task<> EncryptedSecureStore::removeAll() {
    const auto turn = co_await guarded(this, _calls.next());
    // Dropped before the file is touched, so that if the removal fails the next call loads from
    // disk again.
    _entries.reset();
    _key.reset();
    const auto removeFile = [locate = _file] {
        const SecretsFile file = locate();
        // The file's header holds the id that names the keychain entry, so it is read before the
        // file is deleted.
        auto place = keyPlaceIfReadable(file);
        file.remove();
        return place;
    };
    try {
        const auto place = co_await guarded(this, offThread(removeFile));
        // A key kept in a file went with `file.remove()`; only a keychain entry is left to delete.
        if (place && place->home == Home::keychain) {
            co_await forgetKey(*place);
        }
    } catch (const std::exception& error) {
        throw SecureStoreException(error.what());
    }
}

QCoro::Task<SecureStore::Entries> EncryptedSecureStore::update(std::function<void(Entries&)> edit) {
    const auto turn = co_await guarded(this, _calls.next());
    try {
        if (!_entries) {
            co_await load();
        }
        // The edit works on a copy, so the cache keeps the old entries if saving throws. With {a:
        // 1} stored, writing a = 1 compares equal and leaves the file alone, while a = 2 saves it.
        Entries entries = *_entries;
        edit(entries);
        if (entries != *_entries) {
            co_await save(entries);
        }
        co_return entries;
    } catch (const std::exception& error) {
        throw SecureStoreException(error.what());
    }
}

QCoro::Task<> EncryptedSecureStore::load() {
    const auto sealed =
        co_await guarded(this, offThread([locate = _file] { return locate().read(); }));
    if (!sealed) {
        // No file means empty entries and no key; the first save then makes the key.
        _entries = Entries();
        co_return;
    }
    const QByteArray key = co_await guarded(this, fetchKey(sealed->keyPlace));
    // Reached only once the key has been fetched. If that or the opening throws, the entries stay
    // unset and the next call loads afresh.
    _entries = sealed->open(key);
    _key = FileKey{sealed->keyPlace, key};
}

QCoro::Task<> EncryptedSecureStore::save(Entries entries) {
    if (!_key) {
        // The new key stays cached even if the write below fails, so a second attempt uses it
        // again instead of adding another keychain entry.
        _key = co_await createKey();
    }
    co_await guarded(this, offThread([locate = _file, key = *_key, entries] {
                         locate().write(key.place, key.bytes, entries);
                     }));
    _entries = entries;
}

QCoro::Task<QByteArray> EncryptedSecureStore::fetchKey(SecretsKeyPlace place) {
    if (place.home == Home::keychain) {
        return _keychain.readKey(place.keychainName());
    }
    warnAboutKeyFile();
    return offThread([locate = _file] { return readFile(locate().keyFilePath(), aesKeyBytes); });
}

QCoro::Task<EncryptedSecureStore::FileKey> EncryptedSecureStore::createKey() {
    // If this question throws, no key is made: a doubtful answer does not send the key to a file.
    const bool hasKeychain = co_await guarded(this, _keychain.exists());
    const FileKey key{SecretsKeyPlace::fresh(hasKeychain ? Home::keychain : Home::file),
                      secureRandomBytes(aesKeyBytes)};
    if (hasKeychain) {
        co_await guarded(this, _keychain.writeKey(key.place.keychainName(), key.bytes));
    } else {
        co_await guarded(this, offThread([locate = _file, key] { locate().writeKey(key.bytes); }));
    }
    // Nothing is sealed with a key that has not been seen to come back.
    if (co_await guarded(this, fetchKey(key.place)) != key.bytes) {
        throw SecureStoreException("The secure store's new key was not kept");
    }
    co_return key;
}

QCoro::Task<> EncryptedSecureStore::forgetKey(SecretsKeyPlace place) {
    try {
        co_await guarded(this,
                         withTimeout(_keychain.removeKey(place.keychainName()), forgetKeyTimeout));
    } catch (const std::exception& error) {
        // The store's file is already gone by now, so a failure here is logged and `removeAll`
        // still succeeds.
        qCWarning(lcSecrets) << "An unused key stays in the keychain:" << error.what();
    }
}

} // namespace orvel
