#include "platform/desktop/desktop_shell.h"
#include "platform/desktop/wake_lock.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gmock/gmock.h>

namespace orvel {
namespace {

/// A desktop service on the bus that notes its calls and answers each with 42.
class BusService : public QDBusVirtualObject {
public:
    // Uses a connection of its own, named after the service, so that calls to it cross the bus as
    // they would to another program.
    BusService(const QString& name, const QString& path)
        : _bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)) {
        EXPECT_TRUE(_bus.registerVirtualObject(path, this) && _bus.registerService(name))
            << "Run this under scripts/desktop";
    }
    ~BusService() override {
        _bus.unregisterService(_bus.name());
        QDBusConnection::disconnectFromBus(_bus.name());
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override {
        // A message may be handled on the bus connection's thread, so the note is passed to the
        // thread of this object, where the tests read the list. The answer does not wait for that.
        QMetaObject::invokeMethod(this, [this, call] { calls.append(call); });
        return bus.send(call.createReply(42U));
    }

    QList<QDBusMessage> calls;

private:
    QDBusConnection _bus;
};

/// Takes the place of the applications that open addresses.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // Handlers belong to the whole process and are called by method name, which is why `open` has
    // to be invokable.
    UrlCatcher() {
        for (const auto& scheme : _schemes) {
            QDesktopServices::setUrlHandler(scheme, this, "open");
        }
    }
    ~UrlCatcher() override { std::ranges::for_each(_schemes, QDesktopServices::unsetUrlHandler); }

    Q_INVOKABLE void open(const QUrl& url) { opened.append(url.toString()); }

    QStringList opened;

private:
    const QStringList _schemes{u"file"_s, u"https"_s};
};

TEST(WakeLock, GivesItsHoldBackEvenWhenSwitchedOffBeforeTheAnswer) {
    BusService saver(u"org.freedesktop.ScreenSaver"_s, u"/org/freedesktop/ScreenSaver"_s);
    QString reason = u"Enregistrement ou écoute en cours"_s;
    // The reason is passed as a function so that it can be read anew for each hold.
    SystemWakeLock lock([&reason] { return reason; });
    lock.setEnabled(true);
    // No events have run since the hold was asked for, so its number is not known yet. The lock
    // must wait for the answer, 42, and then give back that very hold; otherwise the screen would
    // stay awake.
    lock.setEnabled(false);
    ASSERT_TRUE(test::waitUntil([&] { return saver.calls.size() == 2; }));
    EXPECT_EQ(saver.calls[0].member(), u"Inhibit"_s);
    EXPECT_EQ(saver.calls[0].arguments(), QVariantList({u"Orvel"_s, reason}))
        << "the desktop shows the user why, in the user's language";
    EXPECT_EQ(saver.calls[1].member(), u"UnInhibit"_s);
    EXPECT_EQ(saver.calls[1].arguments(), QVariantList{42U});

    // A language chosen since is the one of the next hold.
    reason = u"正在录音或播放"_s;
    lock.setEnabled(true);
    ASSERT_TRUE(test::waitUntil([&] { return saver.calls.size() == 3; }));
    EXPECT_EQ(saver.calls[2].arguments(), QVariantList({u"Orvel"_s, reason}));
}

/// Puts in front of the system's programs an `xdg-mime` that names `folderOpener` as the
/// application that opens folders, or none when it is empty.
class FolderOpener {
public:
    explicit FolderOpener(const QByteArray& folderOpener) : _path(qgetenv("PATH")) {
        QFile script(_programs.filePath(u"xdg-mime"_s));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho '" + folderOpener + "'\n");
        script.close();
        // Without the right to execute, the script would be passed over in the search for a
        // program.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Only put in front: the other programs are still found through the former path, which the
        // destructor restores.
        qputenv("PATH", QFile::encodeName(_programs.path()) + ':' + _path);
    }
    ~FolderOpener() { qputenv("PATH", _path); }

private:
    QTemporaryDir _programs;
    QByteArray _path;
};

/// Whether the shell said it could not show the path, once it has opened an address or said so.
bool failsToReveal(SystemDesktopShell& shell, const UrlCatcher& urls, const QString& path) {
    bool failed = false;
    shell.reveal(path, [&failed] { failed = true; });
    EXPECT_TRUE(test::waitUntil([&] { return failed || !urls.opened.isEmpty(); }));
    return failed;
}

TEST(DesktopShell, RevealsThroughTheFileManagerOrElseOpensTheFolder) {
    UrlCatcher urls;
    SystemDesktopShell shell;
    {
        // No file manager is on the bus yet, so the shell falls back on opening the folder that
        // holds the file.
        const FolderOpener opener("files.desktop");
        EXPECT_FALSE(failsToReveal(shell, urls, u"/some/where/a b.txt"_s));
        EXPECT_EQ(urls.opened, QStringList{u"file:///some/where"_s});
    }

    BusService manager(u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s);
    shell.reveal(u"/some/where/a b.txt"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !manager.calls.isEmpty(); }));
    // The file manager is given the file itself, as an address in which the space is written as
    // %20.
    EXPECT_EQ(manager.calls[0].arguments().at(0).toStringList(),
              QStringList{u"file:///some/where/a%20b.txt"_s});
}

TEST(DesktopShell, SaysSoWhenNothingCanShowAFolder) {
    UrlCatcher urls;
    SystemDesktopShell shell;
    const FolderOpener none("");
    EXPECT_TRUE(failsToReveal(shell, urls, u"/some/where"_s));
    EXPECT_TRUE(urls.opened.isEmpty()) << "the opener would start and show nothing";
}

TEST(DesktopShell, OpensOnlyWebAddresses) {
    UrlCatcher urls;
    SystemDesktopShell shell;
    // A local program must not be started by way of an address, and the refusal is told by the
    // result.
    EXPECT_FALSE(shell.openWebAddress(u"file:///bin/sh"_s));
    EXPECT_TRUE(shell.openWebAddress(u" HTTPS://example.org/A "_s));
    // The spaces around the address are gone and the scheme is in small letters, but the capital
    // in the path stays.
    EXPECT_EQ(urls.opened, QStringList{u"https://example.org/A"_s});
}

} // namespace
} // namespace orvel

#include "desktop_services_test.moc"
