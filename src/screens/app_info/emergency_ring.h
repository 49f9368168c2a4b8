#pragma once

#include "views/kit/controls/progress.h"

#include <QVariantAnimation>
#include <QWidget>

namespace orvel {

/// A ring that fills while it is held, by pointer or by the space bar, so that what it starts
/// cannot be started by accident.
class EmergencyRing : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds holdDuration{3000};

    enum class State { idle, deleting, failed };

    EmergencyRing();

    [[nodiscard]] State state() const { return _state; }
    void setState(State state);
    /// From 0 to 1; none unless it is being held.
    [[nodiscard]] std::optional<double> progress() const;

signals:
    void heldToTheEnd();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void startHold();
    void cancelHold();

    State _state = State::idle;
    QVariantAnimation _hold;
    SpinnerClock _spinner;
};

} // namespace orvel
