/*
 * Draws a floating bar of zoom buttons and turns their presses into signals. It holds no zoom
 * itself: the owner hands the current zoom and its floor to setZoom(), which enables or disables
 * the buttons. Both forms of the fit button exist from the start, and setCompact() chooses which
 * one shows.
 */
#include "views/waveform/waveform_zoom_controls.h"

#include "models/timeline/waveform_zoom.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"

#include <QPainter>

namespace orvel {

namespace {

constexpr int regularSize = 48;
constexpr int compactSize = 44;
// A zoom this close to a limit counts as being at it, so a rounding difference does not leave a
// button enabled that leads nowhere.
constexpr double zoomTolerance = 0.01;

IconButton* barButton(Icon icon, Callback onTap) {
    return new IconButton(
        {.icon = icon, .color = colors::onSurface, .iconSize = 22, .onTap = std::move(onTap)});
}

} // namespace

WaveformZoomControls::WaveformZoomControls(const Ui& ui, bool compact)
    : _zoomOut(barButton(Icon::Remove, [this] { emit zoomOutRequested(); })),
      _zoomIn(barButton(Icon::Add, [this] { emit zoomInRequested(); })),
      _compactFit(barButton(Icon::FitScreen, [this] { emit fitRequested(); })),
      _fit(new Button({.icon = Icon::FitScreen,
                       .kind = ButtonKind::Text,
                       .color = colors::onSurface,
                       .height = regularSize,
                       .iconSize = 16,
                       .style = type::labelMedium.semiBold(),
                       .onTap = [this] { emit fitRequested(); }})) {
    setObjectName("waveform-zoom-controls");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The padding leaves room for the shadow, and paintEvent() draws its dividers in the 1-pixel
    // gaps. The two fit buttons need no gap between them, as setCompact() shows one or the other.
    setLayout(
        row({.padding = shadowMargin}, {_zoomOut, gap(1), _zoomIn, gap(1), _compactFit, _fit}));
    setCompact(compact);
    ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        _zoomOut->setTooltip(l10n.zoomOut());
        _zoomIn->setTooltip(l10n.zoomIn());
        _compactFit->setTooltip(l10n.zoomToFitTooltip());
        _fit->setText(l10n.zoomToFit());
        _fit->setTooltip(l10n.zoomToFitTooltip());
        _fit->setAccessibleName(l10n.zoomToFitTooltip());
    });
}

void WaveformZoomControls::setZoom(double zoom, double floor) {
    _zoomOut->setEnabled(zoom > floor + zoomTolerance);
    _zoomIn->setEnabled(zoom < maxWaveformZoom - zoomTolerance);
}

void WaveformZoomControls::setCompact(bool compact) {
    const int size = compact ? compactSize : regularSize;
    for (IconButton* button : {_zoomOut, _zoomIn, _compactFit}) {
        button->setFixedSize(size, size);
    }
    setShown(*_compactFit, compact);
    setShown(*_fit, !compact);
}

void WaveformZoomControls::paintEvent(QPaintEvent*) {
    const QRectF bar = rect() - (QMargins() + shadowMargin);
    QPainter painter(this);
    drawShadow(painter, bar, bar.height() / 2, shadowMargin - 1);
    drawBox(painter, bar, {.color = faded(colors::surface, 0.92), .radius = fullyRound});
    // QRect::right() is the last column inside the button, so one more is the gap after it. For a
    // button at 53 that is 48 wide, the dividers fall at 52 and 101.
    for (const int x : {_zoomIn->x() - 1, _zoomIn->geometry().right() + 1}) {
        painter.fillRect(QRectF(x, bar.top() + bar.height() / 4, 1, bar.height() / 2),
                         colors::outlineVariant);
    }
}

} // namespace orvel
