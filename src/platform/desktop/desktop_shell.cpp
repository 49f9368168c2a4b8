/*
 * Hands paths, web addresses and text to the desktop through D-Bus, Qt and a helper process.
 * Revealing an item runs in stages without blocking: a file manager is asked over the session bus,
 * and if that fails, the item's parent folder is opened instead. The pending steps are children of
 * one member object, so they go when the shell does, and their callbacks never reach a destroyed
 * shell.
 */
#include "platform/desktop/desktop_shell.h"

#include "platform/desktop/secret_mime_data.h"
#include "utils/literals.h"
#include "utils/remote_url.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

namespace orvel {

void SystemDesktopShell::reveal(const QString& path, std::function<void()> onFailed) {
    const QFileInfo item(path);
    const auto fileManager = u"org.freedesktop.FileManager1"_s;
    auto call = QDBusMessage::createMethodCall(fileManager, u"/org/freedesktop/FileManager1"_s,
                                               fileManager, u"ShowItems"_s);
    call << QStringList{QUrl::fromLocalFile(item.absoluteFilePath()).toString(QUrl::FullyEncoded)}
         << QString();

    auto* answer =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), &_pendingCalls);
    // The fallback cannot select the item, so it opens what contains it: "/a" for "/a/b.mp3", and
    // also "/a" for the folder "/a/b".
    const auto finish = [this, answer, folder = item.absolutePath(), onFailed] {
        if (answer->isError()) {
            openFolder(folder, onFailed);
        }
        answer->deleteLater();
    };
    // Without a bus the call is over at once, and its watcher stays silent.
    if (answer->isFinished()) {
        finish();
    } else {
        QObject::connect(answer, &QDBusPendingCallWatcher::finished, answer, finish);
    }
}

void SystemDesktopShell::openFolder(const QString& folder, std::function<void()> onFailed) {
    // Without a file manager the system's opener still starts, and then shows nothing, so the
    // desktop is first asked whether any application opens folders.
    auto* query = new QProcess(&_pendingCalls);
    const auto fail = [onFailed] {
        if (onFailed) {
            onFailed();
        }
    };
    QObject::connect(query, &QProcess::finished, query, [query, folder, fail] {
        const bool hasOpener = query->exitStatus() == QProcess::NormalExit &&
                               query->exitCode() == 0 &&
                               !query->readAllStandardOutput().trimmed().isEmpty();
        query->deleteLater();
        if (!hasOpener || !QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
            fail();
        }
    });
    QObject::connect(query, &QProcess::errorOccurred, query,
                     [query, fail](QProcess::ProcessError error) {
                         // Only a process that never started is handled here. A crash also emits
                         // `finished`, where the exit status rejects it, so handling it here too
                         // would call `onFailed` twice.
                         if (error == QProcess::FailedToStart) {
                             query->deleteLater();
                             fail();
                         }
                     });
    query->start(u"xdg-mime"_s, {u"query"_s, u"default"_s, u"inode/directory"_s});
}

bool SystemDesktopShell::openWebAddress(const QString& address) {
    // Refused text becomes an empty URL, which is not valid, so nothing is opened.
    const QUrl url(normalizedRemoteHttpUrl(address).value_or(QString()));
    return url.isValid() && !url.host().isEmpty() && QDesktopServices::openUrl(url);
}

void SystemDesktopShell::copyToClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void SystemDesktopShell::copySecretToClipboard(const QString& text) {
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(secretMimeData(text).release());
}

} // namespace orvel
