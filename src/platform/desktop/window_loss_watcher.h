#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWindow>

namespace orvel {

/// Tells when a window's native surface is destroyed by someone else, as a window manager does on
/// a forced close. The toolkit does not notice: the window stays "visible" with nothing on screen,
/// and nobody is left to answer a question asked in it.
class WindowLossWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    WindowLossWatcher();
    ~WindowLossWatcher() override;

    /// Replaces the window watched before.
    void watch(QWindow* window) { _window = window; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    /// Once per window.
    void windowLost();

private:
    QPointer<QWindow> _window;
    bool _reported = false;
};

} // namespace orvel
