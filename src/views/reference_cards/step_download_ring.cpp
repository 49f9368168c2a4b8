/*
 * Paints a round close button and leaves the progress to a child ring centred on it. The child
 * ignores the mouse, so a press on the ring reaches the button underneath. The button is disabled
 * until setOnCancel gives it a callback, and setting an empty one disables it again.
 */
#include "views/reference_cards/step_download_ring.h"

#include "views/kit/controls/progress.h"
#include "views/kit/theme/icon.h"
#include "views/kit/ui.h"

#include <QPainter>

namespace orvel {

namespace {
constexpr int targetSide = 48;
constexpr int ringSide = 22;
constexpr double ringThickness = 2.5;
constexpr int closeIconSize = 13;
} // namespace

StepDownloadRing::StepDownloadRing(const QColor& color)
    : _color(color),
      _ring(new ProgressRing({.size = ringSide, .thickness = ringThickness, .color = color})) {
    setFixedSize(targetSide, targetSide);
    _ring->setParent(this);
    _ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    setEnabled(false);
    onLanguageOnceShown(this,
                        [this](const AppLocalizations& l10n) { setTooltip(l10n.cancelButton()); });
}

void StepDownloadRing::setColor(const QColor& color) {
    _color = color;
    _ring->setColor(color);
    update();
}

void StepDownloadRing::setProgress(std::optional<double> progress) {
    _ring->setValue(progress);
}

void StepDownloadRing::setOnCancel(Callback onCancel) {
    // The callback is tested before it is moved from; afterwards its state could no longer be
    // relied on.
    setEnabled(static_cast<bool>(onCancel));
    setOnTap(std::move(onCancel));
}

void StepDownloadRing::resizeEvent(QResizeEvent*) {
    // (48 - 22) / 2 leaves 13 pixels on each side of the ring.
    _ring->setGeometry(centeredIn(rect(), QSizeF(ringSide, ringSide)).toRect());
}

void StepDownloadRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawInk(painter, rect(), fullyRound, _color);
    drawIcon(painter, rect(), Icon::Close, _color, closeIconSize);
    if (showsFocus()) {
        drawFocusRing(painter, rect(), fullyRound);
    }
}

} // namespace orvel
