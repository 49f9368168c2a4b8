/*
 * Runs the encrypted secret store against real files and a real keyring daemon, checking that
 * secrets it cannot decrypt are reported and never replaced. Stores made by start() share one
 * profile and one keychain, so a second store sees only what the first left on disk or in the
 * keyring. The key lies in a file beside the secrets when no keyring runs, and in the keyring when
 * one does. Damage, a missing key, a profile folder moved away and a locked or stopped keyring
 * must each make calls throw and leave the stored data as it was.
 */
#include "platform/secrets/encrypted_secure_store.h"
#include "platform/secrets/keychain.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <gmock/gmock.h>

namespace orvel {
namespace {

using test::await;

/// A real keyring on the virtual desktop's bus.
class Keyring {
public:
    // The daemon takes the password for --unlock from standard input up to its end, so the channel
    // has to be closed after the write. Waiting for the bus name keeps a test from starting before
    // the service can be reached.
    Keyring() {
        _daemon.start(u"gnome-keyring-daemon"_s,
                      {u"--foreground"_s, u"--components=secrets"_s, u"--unlock"_s});
        _daemon.write("a test password");
        _daemon.closeWriteChannel();
        EXPECT_TRUE(test::waitUntil(isOnTheBus));
    }

    // Waits for the name to leave the bus as well as for the process to end, so that code after
    // this object's scope finds no keyring.
    ~Keyring() {
        _daemon.terminate();
        _daemon.waitForFinished();
        EXPECT_TRUE(test::waitUntil([] { return !isOnTheBus(); }));
    }

    void lock() const {
        auto call = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s,
                                                   u"/org/freedesktop/secrets"_s,
                                                   u"org.freedesktop.Secret.Service"_s, u"Lock"_s);
        // The Lock method takes a list of object paths, hence the list around a single collection.
        call << QVariant::fromValue(
            QList{QDBusObjectPath("/org/freedesktop/secrets/collection/login")});
        EXPECT_EQ(QDBusConnection::sessionBus().call(call).type(), QDBusMessage::ReplyMessage);
    }

private:
    static bool isOnTheBus() {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            u"org.freedesktop.secrets"_s);
    }

    QProcess _daemon;
};

class Secrets : public testing::Test {
protected:
    [[nodiscard]] EncryptedSecureStore start() { return {profile.folders(), keychain}; }

    // Writing and removing must fail as well as reading: a store that took unreadable content for
    // empty would save over the entries already there.
    void expectUnreadableAndUntouched() {
        const QByteArray before = readFile(path);
        auto store = start();
        EXPECT_THROW(await(store.read(seed)), SecureStoreException);
        EXPECT_THROW(await(store.write(seed, u"other"_s)), SecureStoreException);
        EXPECT_THROW(await(store.remove(seed)), SecureStoreException);
        EXPECT_EQ(readFile(path), before);
    }

    test::TempProfile profile;
    SystemKeychain keychain;
    // Members are initialised in the order declared, so the profile must come before this path,
    // and this path before the key file's.
    const QString path = profile.folders().secretsPath();
    const QString keyFile = SecretsFile(path).keyFilePath();
    const QString seed = u"signing_seed"_s;
    const QString secret = u"a very secret text"_s;
};

TEST_F(Secrets, WithoutAKeychainTheKeyGoesInAnOwnerOnlyFile) {
    {
        auto store = start();
        // Removing from a store that was never written must create neither the secrets file nor a
        // key.
        await(store.remove(seed));
        EXPECT_FALSE(QFile::exists(path) || QFile::exists(keyFile));
        // Started together, they still take effect in order.
        auto first = store.write(u"gone"_s, secret);
        auto second = store.write(seed, secret);
        // Only this last call is awaited. As calls take effect in order, both writes are done by
        // then; a removal that ran early would leave the first entry for readAll to find.
        await(store.remove(u"gone"_s));
    }
    auto store = start();
    EXPECT_EQ(await(store.readAll()), SecureStore::Entries({{seed, secret}}));
    EXPECT_FALSE(readFile(path).contains(secret.toUtf8()) ||
                 readFile(path).contains(seed.toUtf8()));
    EXPECT_FALSE(QFile::permissions(keyFile) & (QFile::ReadGroup | QFile::ReadOther));
}

TEST_F(Secrets, ADamagedStoreIsUnreadableUntilItIsWiped) {
    await(start().write(seed, secret));
    const QByteArray sound = readFile(path);
    QByteArray flipped = sound;
    // Flips the lowest bit of the last byte, the smallest damage possible, which must still be
    // noticed.
    flipped.back() = static_cast<char>(flipped.back() ^ 1);
    // The empty file matters here: it must count as damaged, not as a store without entries.
    for (const auto& damaged : {QByteArray(), sound.left(24), flipped}) {
        test::makeFile(path, damaged);
        expectUnreadableAndUntouched();
    }
    test::makeFile(path, sound);
    const QByteArray key = readFile(keyFile);
    QFile::remove(keyFile);
    // The same store fails without the key file and succeeds once it is back, so a failed load
    // must not be remembered.
    auto retrying = start();
    EXPECT_THROW(await(retrying.read(seed)), SecureStoreException);
    test::makeFile(keyFile, key);
    EXPECT_EQ(await(retrying.read(seed)), secret);

    test::makeFile(path, flipped);
    auto store = start();
    // Wiping needs no readable content, so it is the way out of damage, and the same store can be
    // written again afterwards.
    await(store.removeAll());
    EXPECT_TRUE(await(store.readAll()).isEmpty());
    await(store.write(seed, secret));
    await(store.removeAll());
    EXPECT_FALSE(QFile::exists(path) || QFile::exists(keyFile));
}

TEST_F(Secrets, WhileTheProfileIsAwayNothingReadsAsEmptyOrMakesItAgain) {
    // Three states meet the missing folder: one store has read an empty profile and has no key,
    // one has written an entry, and one has loaded nothing.
    auto unkeyed = start();
    EXPECT_TRUE(await(unkeyed.readAll()).isEmpty());
    auto loaded = start();
    await(loaded.write(seed, secret));
    const QString home = profile.folders().profileDirectory();
    const QString away = profile.outsidePath(u"away"_s);
    // The parent of the new place is made first, because a rename does not create it.
    ASSERT_TRUE(QDir().mkpath(profile.outsidePath({})) && QDir().rename(home, away));

    auto unloaded = start();
    EXPECT_THROW(await(unloaded.read(seed)), SecureStoreException);
    // The first makes its key, the others replace the file.
    for (EncryptedSecureStore* store : {&unkeyed, &loaded, &unloaded}) {
        EXPECT_THROW(await(store->write(u"other"_s, secret)), SecureStoreException);
    }
    EXPECT_THROW(await(loaded.removeAll()), SecureStoreException) << "nothing certain was removed";
    EXPECT_FALSE(QFileInfo::exists(home)) << "the profile was made again";

    // Another folder in its place holds none of its secrets.
    ASSERT_TRUE(QDir().mkdir(home));
    auto standIn = start();
    EXPECT_THROW(await(standIn.readAll()), SecureStoreException);
    EXPECT_THROW(await(standIn.write(seed, secret)), SecureStoreException);
    EXPECT_TRUE(listFolder(home).isEmpty());
    // Removing the folder works only while it is empty, and frees the name for the real profile to
    // move back.
    ASSERT_TRUE(QDir().rmdir(home));

    ASSERT_TRUE(QDir().rename(away, home));
    // Exactly the one entry is left, so none of the failed writes or the failed wipe got through.
    EXPECT_EQ(await(start().readAll()), SecureStore::Entries({{seed, secret}}));
}

TEST_F(Secrets, AKeyringHoldsTheKeyAndLockedOrGoneMeansUnreadable) {
    ASSERT_TRUE(qEnvironmentVariableIsSet("ORVEL_DESKTOP")) << "Run this under scripts/desktop";
    {
        const Keyring keyring;
        await(start().write(seed, secret));
        // The name is read from the secrets file before the wipe, and then used to show that the
        // wipe took the key out of the keyring too.
        const QString keyName = SecretsFile(path).read()->keyPlace.keychainName();
        await(start().removeAll());
        EXPECT_THROW(await(keychain.readKey(keyName)), SecureStoreException);

        await(start().write(seed, secret));
        EXPECT_EQ(await(start().read(seed)), secret);
        EXPECT_FALSE(QFile::exists(keyFile));

        keyring.lock();
        expectUnreadableAndUntouched();
    }
    // The daemon has stopped by now. The store must still refuse, and not start afresh with a key
    // file as it does where no keyring ever held the key.
    expectUnreadableAndUntouched();
}

} // namespace
} // namespace orvel
