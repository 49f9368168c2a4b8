#pragma once

#include <QObject>
#include <QString>

namespace orvel {

/// Hands things to the desktop's other applications.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;

    /// Shows the file or folder in the file manager. Best effort.
    virtual void reveal(const QString& path) = 0;
    /// Opens an HTTP(S) address in the browser. False for any other text, and without a browser.
    virtual bool openWebAddress(const QString& address) = 0;
    virtual void copyToClipboard(const QString& text) = 0;
};

/// The desktop that the application runs on.
class SystemDesktopShell final : public DesktopShell {
public:
    void reveal(const QString& path) override;
    bool openWebAddress(const QString& address) override;
    void copyToClipboard(const QString& text) override;

private:
    QObject _pendingCalls;
};

} // namespace orvel
