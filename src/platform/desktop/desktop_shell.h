#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace orvel {

/// Hands things to the desktop's other applications.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;

    /// Shows the file or folder in the file manager. Best effort: `onFailed`, when given, hears
    /// later that nothing on the system could show it.
    virtual void reveal(const QString& path, std::function<void()> onFailed) = 0;
    void reveal(const QString& path) { reveal(path, {}); }
    /// Opens an HTTP(S) address in the browser. False for any other text, and without a browser.
    virtual bool openWebAddress(const QString& address) = 0;
    virtual void copyToClipboard(const QString& text) = 0;
    /// The same for a secret, which the clipboard is told is one.
    virtual void copySecretToClipboard(const QString& text) = 0;
};

/// The desktop that the application runs on.
class SystemDesktopShell final : public DesktopShell {
public:
    using DesktopShell::reveal;
    void reveal(const QString& path, std::function<void()> onFailed) override;
    bool openWebAddress(const QString& address) override;
    void copyToClipboard(const QString& text) override;
    void copySecretToClipboard(const QString& text) override;

private:
    void openFolder(const QString& folder, std::function<void()> onFailed);

    QObject _pendingCalls;
};

} // namespace orvel
