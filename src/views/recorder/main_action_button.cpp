/*
 * Draws a round button from the Face it was last given. setFace keeps the tint, tone and spinner
 * size here and hands the rest to the base class, and paintEvent combines both through look(). The
 * widget is larger than the disc, so that the shadow is not clipped.
 */
#include "views/recorder/main_action_button.h"

#include "views/kit/controls/progress.h"

#include <QPainter>

namespace orvel {
namespace {

/// Room around the disc for its shadow.
constexpr int shadowSpread = 3;

} // namespace

MainActionButton::MainActionButton() : ButtonBase(Icon::None, ButtonKind::Filled, {}, {}) {}

void MainActionButton::setFace(Face face) {
    _tint = face.color;
    _isTonal = face.isTonal;
    _spinnerSize = face.spinnerSize;
    // A face of 56 makes a widget of 62 by 62: 3 pixels of shadow on each side, which paintEvent
    // takes off again.
    setFixedSize(face.size + 2 * shadowSpread, face.size + 2 * shadowSpread);
    setIcon(face.icon);
    setTooltip(face.tooltip);
    setBusy(face.isBusy);
    // A busy button takes no taps by itself, and being enabled it keeps the keyboard's focus.
    setEnabled(face.onPressed || face.isBusy);
    // Moved last, because the enabled test above still reads the callback.
    setOnTap(std::move(face.onPressed));
}

void MainActionButton::paintEvent(QPaintEvent*) {
    const QRectF disc =
        QRectF(rect()).adjusted(shadowSpread, shadowSpread, -shadowSpread, -shadowSpread);
    const ButtonColors colors = look();
    QPainter painter(this);
    if (!_isTonal && isEnabled()) {
        drawShadow(painter, disc, fullyRound, shadowSpread);
    }
    drawBox(painter, disc, {.color = colors.fill, .radius = fullyRound});
    drawInk(painter, disc, fullyRound, colors.content);
    if (isBusy()) {
        // Without a size of its own, the spinner in a disc of 56 is 22.4 across.
        const QSizeF spinner =
            _spinnerSize > 0 ? QSizeF(_spinnerSize, _spinnerSize) : disc.size() * 0.4;
        drawSpinner(painter, centeredIn(disc, spinner), colors.content, 2.5, spinnerTime());
    } else {
        drawIcon(painter, disc, icon(), colors.content, qRound(disc.width() / 2));
    }
}

ButtonColors MainActionButton::look() const {
    if (!isEnabled()) {
        return {.fill = faded(_tint, 0.08), .content = faded(_tint, 0.35)};
    }
    if (_isTonal) {
        return {.fill = faded(_tint, isBusy() ? 0.08 : 0.14), .content = _tint};
    }
    return {.fill = _tint, .content = colors::white};
}

} // namespace orvel
