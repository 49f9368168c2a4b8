/*
 * Replaces the desktop shell, the wake lock and the network monitor with objects that note each
 * request and answer as the test has set them. Set the flags or kinds first, run the code, then
 * read the public lists and fields.
 */
#pragma once

#include "platform/desktop/desktop_shell.h"
#include "platform/desktop/network_monitor.h"
#include "platform/desktop/wake_lock.h"

#include <QStringList>
#include <QTimer>

namespace orvel::test {

/// Notes what it was asked to show, open and copy.
class ScriptedDesktopShell final : public DesktopShell {
public:
    QStringList revealed;
    QStringList opened;
    QString clipboard;
    bool isClipboardSecret = false;
    bool hasBrowser = true;
    /// As on a system without a file manager.
    bool revealFails = false;

    using DesktopShell::reveal;
    void reveal(const QString& path, std::function<void()> onFailed) override {
        revealed.append(path);
        if (revealFails && onFailed) {
            // Reports the failure from the event loop, after reveal() has returned, so a test must
            // let events run before it looks for the effect.
            QTimer::singleShot(0, std::move(onFailed));
        }
    }
    bool openWebAddress(const QString& address) override {
        // Noted even when there is no browser to open it.
        opened.append(address);
        return hasBrowser;
    }
    void copyToClipboard(const QString& text) override {
        clipboard = text;
        // Resets the flag, which tells only of the latest copy.
        isClipboardSecret = false;
    }
    void copySecretToClipboard(const QString& text) override {
        clipboard = text;
        isClipboardSecret = true;
    }
};

/// Notes how it was switched.
class ScriptedWakeLock final : public WakeLock {
public:
    QList<bool> switches;

    // The last switch decides, and no switch at all means off.
    [[nodiscard]] bool isEnabled() const { return !switches.isEmpty() && switches.last(); }
    void setEnabled(bool enabled) override { switches.append(enabled); }
};

/// On Wi-Fi until told otherwise.
class ScriptedNetworkMonitor final : public NetworkMonitor {
public:
    [[nodiscard]] QList<ConnectionKind> currentKinds() override { return _kinds; }

    void setKinds(QList<ConnectionKind> kinds) {
        // Stored before the signal, so a listener that asks for the kinds gets the new ones. The
        // signal comes even if nothing differs.
        _kinds = std::move(kinds);
        emit changed();
    }

private:
    QList<ConnectionKind> _kinds{ConnectionKind::wifi};
};

} // namespace orvel::test
