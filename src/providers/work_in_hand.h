#pragma once

#include <QObject>

#include <memory>

namespace orvel {

/// What the user has in hand that only the open window keeps: a recording not yet filed, or a
/// question being answered. While any is held, the window leaves the tabs in place, even for a
/// store that has turned unreadable. Used on the interface thread.
class WorkInHand : public QObject {
    Q_OBJECT

public:
    /// Held while the result, or a copy of it, lives.
    using Hold = std::shared_ptr<void>;

    [[nodiscard]] Hold hold();
    [[nodiscard]] bool isEmpty() const { return _holds == 0; }

signals:
    /// The last hold has gone. It may go inside the call that closed a recorder, so a listener
    /// that takes the tabs away connects queued.
    void released();

private:
    int _holds = 0;
};

} // namespace orvel
