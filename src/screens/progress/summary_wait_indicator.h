#pragma once

#include "utils/timestamp.h"

#include <QTimer>
#include <QWidget>

#include <functional>

namespace orvel {

class AppLocalizations;
class Button;
class Clock;
class Label;

/// Shows that the assistant is at work: the logo pulsing, a text that changes after a while with
/// the seconds waited, and, once the wait is long, a way to stop waiting.
class SummaryWaitIndicator : public QWidget {
    Q_OBJECT

public:
    static constexpr int secondsBeforeCount = 3;
    static constexpr int secondsOfFirstText = 20;
    static constexpr int secondsBeforeCancel = 44;

    SummaryWaitIndicator(const Clock& clock, std::function<void()> onCancel);

    /// Counts again from now.
    void restart();
    void stop() { _ticker.stop(); }
    void setLocalizations(const AppLocalizations& l10n);

private:
    void tick();

    const Clock& _clock;
    Timestamp _start;
    QTimer _ticker;
    Label* _text;
    Button* _cancel;
    QString _first;
    QString _later;
    std::function<QString(int)> _seconds;
};

} // namespace orvel
