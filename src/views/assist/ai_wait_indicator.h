#pragma once

#include "utils/timestamp.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/theme/text_style.h"
#include "views/kit/ui.h"

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>

namespace orvel {

class Button;
class Clock;
class Label;

/// From then on the waiting line counts the seconds.
inline constexpr int aiWaitCountsFromSeconds = 3;
/// From then on it says that the work goes on.
inline constexpr int aiWaitSlowFromSeconds = 20;
/// From then on it offers to give up.
inline constexpr int aiWaitCancelFromSeconds = 45;

/// The waiting line's text after `seconds` of waiting: `label`, or `slowLabel` once the wait is
/// slow and there is one, and from a few seconds on the seconds so far.
[[nodiscard]] QString aiWaitLabel(const AppLocalizations& l10n, int seconds, const QString& label,
                                  const QString& slowLabel);

struct AiWaitIndicatorOptions {
    /// Shown before the label, such as a small progress ring.
    QWidget* indicator = nullptr;
    QString label;
    /// Replaces the label once the wait is slow; none when empty.
    QString slowLabel;
    /// The cancel button is offered only with both a label and an action.
    QString cancelLabel;
    Callback onCancel;
    TextStyle textStyle = type::bodyMedium.muted();
    /// A column with the label centred, or a row whose label takes the width left.
    Qt::Orientation axis = Qt::Horizontal;
    int gap = 12;
    /// The longest the line sleeps before it looks at the clock again. It wakes at each whole
    /// second of the wait; a clock that is moved by hand is seen after at most this long.
    std::chrono::milliseconds clockCheck = std::chrono::seconds(1);
};

/// The line shown while the assistant works: an indicator and a label that counts the seconds,
/// turns to a second label after a while and at last offers to cancel. It counts by the injected
/// clock, only while it is shown, from the moment it was first shown.
class AiWaitIndicator final : public QWidget {
    Q_OBJECT

public:
    using Options = AiWaitIndicatorOptions;

    AiWaitIndicator(const Ui& ui, const Clock& clock, Options options);

    /// Whole seconds shown so far.
    [[nodiscard]] int seconds() const { return _seconds; }
    /// For a change of language; the count goes on.
    void setLabels(const QString& label, const QString& slowLabel, const QString& cancelLabel);
    /// Counts from 0 again, for a new wait in the same place.
    void restart();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    /// Counts the time shown since the last look, and sleeps until the next whole second.
    void look();
    void refresh();

    Ui _ui;
    const Clock& _clock;
    Options _options;
    Label* _label;
    Button* _cancel = nullptr;
    QTimer _ticks;
    /// How long it has been shown.
    std::chrono::microseconds _shown{};
    /// When it last looked at the clock; none while hidden.
    std::optional<Timestamp> _lastLook;
    int _seconds = 0;
};

} // namespace orvel
