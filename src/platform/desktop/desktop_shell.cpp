#include "platform/desktop/desktop_shell.h"

#include "utils/literals.h"
#include "utils/remote_url.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace orvel {

void SystemDesktopShell::reveal(const QString& path) {
    const QFileInfo item(path);
    const auto fileManager = u"org.freedesktop.FileManager1"_s;
    auto call = QDBusMessage::createMethodCall(fileManager, u"/org/freedesktop/FileManager1"_s,
                                               fileManager, u"ShowItems"_s);
    call << QStringList{QUrl::fromLocalFile(item.absoluteFilePath()).toString(QUrl::FullyEncoded)}
         << QString();

    auto* answer =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), &_pendingCalls);
    const auto finish = [answer, folder = item.absolutePath()] {
        if (answer->isError()) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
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

bool SystemDesktopShell::openWebAddress(const QString& address) {
    const QUrl url(normalizedRemoteHttpUrl(address).value_or(QString()));
    return url.isValid() && !url.host().isEmpty() && QDesktopServices::openUrl(url);
}

void SystemDesktopShell::copyToClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

} // namespace orvel
