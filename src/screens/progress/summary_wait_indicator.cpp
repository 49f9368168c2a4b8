/*
 * Shows a waiting line whose text, count and cancel button are worked out in tick() from the time
 * since _start. The constructor leaves the timer stopped: restart() sets it going, and
 * setLocalizations() supplies the texts.
 */
#include "screens/progress/summary_wait_indicator.h"

#include "l10n/app_localizations.h"
#include "utils/clock.h"
#include "views/branding/logo.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

using namespace std::chrono_literals;

SummaryWaitIndicator::SummaryWaitIndicator(const Clock& clock, std::function<void()> onCancel)
    : _clock(clock),
      _start(clock.now()),
      _text(new Label({.style = type::bodyMedium.muted()})),
      _cancel(new Button({.kind = ButtonKind::Text, .onTap = std::move(onCancel)})) {
    setLayout(row({.spacing = 10, .justify = Align::Center},
                  {new PulsingFade(orvelLogo(22)), _text, gap(4), _cancel}));
    _ticker.setInterval(1s);
    connect(&_ticker, &QTimer::timeout, this, &SummaryWaitIndicator::tick);
}

void SummaryWaitIndicator::restart() {
    _start = _clock.now();
    _ticker.start();
    // Redraws at once, since the timer's first timeout comes a second later.
    tick();
}

void SummaryWaitIndicator::setLocalizations(const AppLocalizations& l10n) {
    _first = l10n.assistGenerating();
    _later = l10n.assistStillWorking();
    _seconds = [l10n](int seconds) { return l10n.durationSecondsLabel(QString::number(seconds)); };
    _cancel->setText(l10n.aiWaitCancel());
    tick();
}

void SummaryWaitIndicator::tick() {
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(_clock.now() - _start);
    // A clock set back during the wait counts as 0 seconds.
    const int seconds = static_cast<int>(std::max<qint64>(0, waited.count()));
    QString text = seconds < secondsOfFirstText ? _first : _later;
    // At 2 seconds the first text stands alone, at 3 the count joins it, at 20 the later text
    // takes over, and at 45 the cancel button appears.
    if (seconds >= secondsBeforeCount && _seconds) {
        text += u" \u00B7 ";
        text += _seconds(seconds);
    }
    _text->setText(text);
    _cancel->setVisible(seconds > secondsBeforeCancel);
}

} // namespace orvel
