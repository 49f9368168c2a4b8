#include "views/assist/ai_wait_indicator.h"

#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

QString aiWaitLabel(const AppLocalizations& l10n, int seconds, const QString& label,
                    const QString& slowLabel) {
    QString text = seconds >= aiWaitSlowFromSeconds && !slowLabel.isEmpty() ? slowLabel : label;
    if (seconds >= aiWaitCountsFromSeconds) {
        text += u" · "_s + l10n.durationSecondsLabel(QString::number(seconds));
    }
    return text;
}

AiWaitIndicator::AiWaitIndicator(const Ui& ui, Options options)
    : _ui(ui),
      _options(std::move(options)),
      _label(new Label(
          {.text = _options.label,
           .style = _options.textStyle,
           .align = _options.axis == Qt::Vertical ? TextAlign::Center : TextAlign::Start})) {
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
    _ticks.setInterval(_options.second);
    connect(&_ticks, &QTimer::timeout, this, [this] {
        ++_seconds;
        refresh();
    });
    _ui.onLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

void AiWaitIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _ticks.start();
}

void AiWaitIndicator::hideEvent(QHideEvent* event) {
    _ticks.stop();
    QWidget::hideEvent(event);
}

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
    if (_ticks.isActive()) {
        _ticks.start();
    }
    refresh();
}

void AiWaitIndicator::refresh() {
    _label->setText(aiWaitLabel(_ui.l10n(), _seconds, _options.label, _options.slowLabel));
    if (_cancel) {
        _cancel->setVisible(_seconds >= aiWaitCancelFromSeconds);
    }
}

} // namespace orvel
