/*
 * Measures how long the widget has been shown and derives the label, the accessible name and the
 * cancel button from it. Showing takes a first clock reading; `look` then adds the time since the
 * last reading, refreshes when the whole second changed and arms the timer for the next look.
 * Hiding adds the last stretch and stops the timer. `look` needs `_lastLook`, which holds a value
 * only between showing and hiding.
 */
#include "views/assist/ai_wait_indicator.h"

#include "utils/clock.h"
#include "utils/literals.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"

#include <algorithm>

namespace orvel {

namespace {

/// What the line says, without the count.
QString aiWaitPhrase(int seconds, const QString& label, const QString& slowLabel) {
    return seconds >= aiWaitSlowFromSeconds && !slowLabel.isEmpty() ? slowLabel : label;
}

} // namespace

// With a slow label given, 2 seconds show the label alone, 3 add the count, and 20 switch to the
// slow label with the count.
QString aiWaitLabel(const AppLocalizations& l10n, int seconds, const QString& label,
                    const QString& slowLabel) {
    QString text = aiWaitPhrase(seconds, label, slowLabel);
    if (seconds >= aiWaitCountsFromSeconds) {
        text += u" · "_s + l10n.durationSecondsLabel(QString::number(seconds));
    }
    return text;
}

// `options` has been moved from by the time the label is built, so everything after that reads
// `_options`.
AiWaitIndicator::AiWaitIndicator(const Ui& ui, const Clock& clock, Options options)
    : _ui(ui),
      _clock(clock),
      _options(std::move(options)),
      _label(new Label(
          {.text = _options.label,
           .style = _options.textStyle,
           .align = _options.axis == Qt::Vertical ? TextAlign::Center : TextAlign::Start})) {
    // Without both parts `_cancel` stays null, which later code checks for.
    if (_options.onCancel && !_options.cancelLabel.isEmpty()) {
        _cancel = new Button(
            {.text = _options.cancelLabel, .kind = ButtonKind::Text, .onTap = _options.onCancel});
        _cancel->hide();
    }
    const bool isColumn = _options.axis == Qt::Vertical;
    FlexLayout* layout = isColumn ? column({.spacing = _options.gap, .align = Align::Center}, {})
                                  : row({.spacing = _options.gap}, {});
    layout->add(_options.indicator);
    layout->add(isColumn ? FlexItem(_label) : expanded(_label));
    layout->add(_cancel);
    setLayout(layout);
    // A reader hears that the assistant works, and again when it says that the work goes on; the
    // count of seconds is for the eye.
    makeAlert(*this, _options.label);
    // One shot at a time, because `look` works out a new interval on each run.
    _ticks.setSingleShot(true);
    _ticks.setTimerType(Qt::PreciseTimer);
    connect(&_ticks, &QTimer::timeout, this, &AiWaitIndicator::look);
    _ui.onLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

void AiWaitIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!_lastLook) {
        // Set before `look`, which reads it; the first look thus adds next to nothing and mainly
        // starts the timer.
        _lastLook = _clock.nowUtc();
        look();
    }
    // A window that comes back from the task bar shows its widgets again, but nothing new began.
    if (!event->spontaneous()) {
        announceAlert(*this);
    }
}

void AiWaitIndicator::hideEvent(QHideEvent* event) {
    if (_lastLook) {
        // The order matters: `look` counts the time since the last tick but also arms the timer
        // again, so the stop follows it, and the reset comes last because `look` reads
        // `_lastLook`.
        look();
        _ticks.stop();
        _lastLook.reset();
    }
    QWidget::hideEvent(event);
}

void AiWaitIndicator::look() {
    using namespace std::chrono;
    const Timestamp now = _clock.nowUtc();
    // A clock set back stands still for that moment; it never takes time away.
    _shown += std::max(now - *_lastLook, microseconds::zero());
    _lastLook = now;
    // Taken from the total and not from the number of ticks, so a late timer skips to the right
    // second.
    const auto seconds = int(floor<std::chrono::seconds>(_shown).count());
    if (seconds != _seconds) {
        _seconds = seconds;
        refresh();
    }
    // At 2.4 s shown this gives 600 ms. Rounding up keeps the timer from being set short of the
    // second: 0.5 ms left becomes 1 ms. `clockCheck` must be at least 1 ms, or the clamp's bounds
    // would cross.
    const auto untilNextSecond = ceil<milliseconds>(std::chrono::seconds(seconds + 1) - _shown);
    _ticks.start(std::clamp(untilNextSecond, milliseconds(1), _options.clockCheck));
}

// A cancel button is renamed but never created here: if the widget was built without one,
// `cancelLabel` has no effect.
void AiWaitIndicator::setLabels(const QString& label, const QString& slowLabel,
                                const QString& cancelLabel) {
    _options.label = label;
    _options.slowLabel = slowLabel;
    if (_cancel) {
        _cancel->setText(cancelLabel);
    }
    refresh();
}

void AiWaitIndicator::restart() {
    _seconds = 0;
    _shown = {};
    if (_lastLook) {
        // Drops the time since the last look, which belongs to the old wait.
        _lastLook = _clock.nowUtc();
        look();
    }
    // Needed even after `look`, which finds the second unchanged at 0 and would leave the old text
    // standing.
    refresh();
}

void AiWaitIndicator::refresh() {
    _label->setText(aiWaitLabel(_ui.l10n(), _seconds, _options.label, _options.slowLabel));
    const QString phrase = aiWaitPhrase(_seconds, _options.label, _options.slowLabel);
    // The phrase leaves out the count, so a new announcement comes when the wording changes and
    // not with each second.
    if (phrase != accessibleName()) {
        setAccessibleName(phrase);
        if (isVisible()) {
            announceAlert(*this);
        }
    }
    if (_cancel) {
        // Also hides the button again after a restart.
        _cancel->setVisible(_seconds >= aiWaitCancelFromSeconds);
    }
}

} // namespace orvel
