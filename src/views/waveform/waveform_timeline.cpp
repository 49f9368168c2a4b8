/*
 * Joins the viewport, the input, the row of term flags and the zoom controls into one widget. The
 * viewport holds the state; when it reports new geometry, the flags and the controls are brought
 * in line with it and the widget repaints. Gestures come back as signals and do not alter the take
 * here: the owner answers with a new state through `setState`. The waveform is painted by this
 * widget beneath `_view`, the child that provides its area, takes the focus and stands for the
 * timeline in accessibility.
 */
#include "views/waveform/waveform_timeline.h"

#include "l10n/audio_track_name.h"
#include "models/recording/take_format.h"
#include "models/timeline/verse_marker_edits.h"
#include "models/timeline/verse_selection.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/input/pan_scroller.h"
#include "views/kit/layout/surface.h"
#include "views/term_marks/term_mark_row.h"
#include "views/waveform/waveform_input.h"
#include "views/waveform/waveform_painter.h"
#include "views/waveform/waveform_viewport.h"
#include "views/waveform/waveform_zoom_controls.h"

#include <QPaintEvent>
#include <QPainter>

namespace orvel {

namespace {

constexpr QMargins viewMargins{12, 6, 12, 6};
// Must cover what the playhead draws on either side of its line, which is 4 pixels for its
// triangles.
constexpr double playheadReach = 6;
constexpr int shimmerSweepMs = 1200;
constexpr int zoomControlsRightInset = 8;
constexpr int zoomControlsFlagLift = 14;

TermMarkRowStyle laneStyle(bool compact) {
    return {.flagSize = compact ? 16 : 18,
            .flagBottomInset = compact ? 12 : 14,
            .inactiveOpacity = 0.85,
            .captionFontSize = compact ? 10.0 : 11.0,
            .captionBackground = faded(colors::surface, 0.8),
            .stems = true,
            .grouped = false};
}

} // namespace

WaveformTimeline::WaveformTimeline(const Ui& ui)
    : _ui(ui),
      _view(new QWidget(this)),
      _viewport(new WaveformViewport(_view)),
      _input(new WaveformInput(_view, *_viewport)),
      _lane(new TermMarkRow),
      _zoomControls(new WaveformZoomControls(ui)) {
    // While the microphone is open, the take grows where it records, long before it is stored.
    makeTimeline(*_view,
                 {.positionMs = [this] { return wholeMilliseconds(state().activePosition()); },
                  .lengthMs = [this] { return wholeMilliseconds(state().lengthWithLive()); },
                  .momentName = [this](qint64 at) { return momentName(at); }});
    // Time runs from left to right in every language. Child widgets inherit this, so the zoom
    // controls are given the language's own direction further down.
    setLayoutDirection(Qt::LeftToRight);
    // The flags sit inside the view and share its coordinates, while the zoom controls are placed
    // in those of this widget. Both were created without a parent and are owned through it from
    // here on.
    _lane->setParent(_view);
    _zoomControls->setParent(this);
    forwardInput();

    connect(_viewport, &WaveformViewport::geometryChanged, this, [this] {
        updateLane();
        updateZoomControls();
        update();
    });
    // Scrolling leaves the flags' content positions as they are, so only the offset is passed on
    // and the row is not filled again.
    connect(&_viewport->scroller(), &PanScroller::scrolled, this, &WaveformTimeline::scrollLane);
    // Picking up or letting go of a marker changes three things: the active flag in the row, the
    // highlighted marker in the painting, and the name that `momentName` gives.
    connect(_input, &WaveformInput::grabChanged, this, &WaveformTimeline::updateLane);
    connect(_input, &WaveformInput::grabChanged, this, qOverload<>(&QWidget::update));
    connect(_input, &WaveformInput::grabChanged, this, [this] { announceTimelineMoved(*_view); });
    // The flag reports a content x, whereas the scroller's range also counts the inset before the
    // content.
    connect(_lane, &TermMarkRow::flagFocused, this, [this](double x) {
        _viewport->scroller().reveal(x + WaveformViewport::inset, _view->width());
    });
    connect(_zoomControls, &WaveformZoomControls::zoomInRequested, this,
            [this] { zoomBy(zoomInButtonFactor); });
    connect(_zoomControls, &WaveformZoomControls::zoomOutRequested, this,
            [this] { zoomBy(zoomOutButtonFactor); });
    connect(_zoomControls, &WaveformZoomControls::fitRequested, this, &WaveformTimeline::fitToView);

    _shimmer.setStartValue(-1.0);
    _shimmer.setEndValue(1.0);
    _shimmer.setDuration(shimmerSweepMs);
    _shimmer.setLoopCount(-1);
    connect(&_shimmer, &QVariantAnimation::valueChanged, this, [this] { update(); });

    // Sets the first offset, as the row otherwise hears of it only when something scrolls.
    scrollLane();
    ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        _zoomControls->setLayoutDirection(l10n.layoutDirection());
        layOut();
        updateAccessibleName();
    });
}

// Passes the gestures on unchanged. `grabChanged` is left out, since it only matters to the
// drawing and naming done here.
void WaveformTimeline::forwardInput() {
    connect(_input, &WaveformInput::pressEnded, this, &WaveformTimeline::pressEnded);
    connect(_input, &WaveformInput::tapped, this, &WaveformTimeline::tapped);
    connect(_input, &WaveformInput::held, this, &WaveformTimeline::held);
    connect(_input, &WaveformInput::selectionDragged, this, &WaveformTimeline::selectionDragged);
    connect(_input, &WaveformInput::verseMarkerDragged, this,
            &WaveformTimeline::verseMarkerDragged);
    connect(_input, &WaveformInput::verseMarkerDropped, this,
            &WaveformTimeline::verseMarkerDropped);
    connect(_input, &WaveformInput::termMarkDragged, this, &WaveformTimeline::termMarkDragged);
    connect(_input, &WaveformInput::termMarkDropped, this, &WaveformTimeline::termMarkDropped);
    connect(_input, &WaveformInput::termMarkOpened, this, &WaveformTimeline::termMarkOpened);
    connect(_input, &WaveformInput::editRefused, this, &WaveformTimeline::editRefused);
}

const WaveformTimelineState& WaveformTimeline::state() const {
    return _viewport->state();
}

void WaveformTimeline::setState(WaveformTimelineState state) {
    // Has to be compared before the next line, which moves the new state away and replaces the old
    // one.
    const bool lengthChanged = state.totalDuration != this->state().totalDuration;
    _viewport->setState(std::move(state));
    if (lengthChanged) {
        updateAccessibleName();
    }
    // A marker being dragged moves only by a new state.
    announceTimelineMoved(*_view);
    syncShimmer();
}

// Repaints only the strip that the playhead crossed, where bars change from pale to full colour.
// Without playback nothing painted depends on this position. If the viewport scrolls, `scrollLane`
// asks for a full repaint.
void WaveformTimeline::setPlaybackPosition(std::chrono::microseconds position) {
    // Read before the viewport takes the new position, which overwrites the old one.
    const double before = xOf(state().playbackPosition);
    _viewport->setPlaybackPosition(position);
    announceTimelineMoved(*_view);
    if (state().playing) {
        const QRectF passed(QPointF(before, 0), QPointF(xOf(position), height()));
        // A step from x 100 to 103 repaints 94 to 109. A jump backwards gives a negative width,
        // which `normalized` turns round.
        update(passed.normalized().adjusted(-playheadReach, 0, playheadReach, 0).toAlignedRect());
    }
}

void WaveformTimeline::appendLiveSample(double level) {
    _viewport->appendLiveSample(level);
    announceTimelineMoved(*_view);
}

void WaveformTimeline::scrollToPosition(std::chrono::microseconds position) {
    _viewport->scrollToPosition(position);
}

double WaveformTimeline::zoom() const {
    return _viewport->zoom();
}

void WaveformTimeline::zoomBy(double factor) {
    // A button has no pointer position to zoom around, so the middle of the view serves as the
    // focus.
    _viewport->setZoom(zoom() * factor, _view->width() / 2.0);
}

void WaveformTimeline::fitToView() {
    _viewport->fitToView();
}

double WaveformTimeline::scrollOffset() const {
    return _viewport->scroller().offset();
}

// Gives x in this widget's coordinates: with the view at 12 and content x 300 at its left edge, a
// position at content x 340 is at 52.
double WaveformTimeline::xOf(std::chrono::microseconds position) const {
    return _view->x() + _viewport->contentXOf(position) - _viewport->contentXFromViewX(0);
}

bool WaveformTimeline::event(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        layOut();
    } else if (event->type() == QEvent::LayoutRequest) {
        // No layout manages the zoom controls, so a change in their size hint arrives here and
        // they have to be placed by hand.
        updateZoomControls();
    } else if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        syncShimmer();
    }
    return QWidget::event(event);
}

void WaveformTimeline::layOut() {
    // The view is placed first, because `updateZoomControls` reads its geometry. A widget smaller
    // than the margins would give a negative size, which is raised to 0.
    _view->setGeometry(QRect(QPoint(viewMargins.left(), viewMargins.top()),
                             size().shrunkBy(viewMargins).expandedTo({0, 0})));
    _lane->setGeometry(_view->rect());
    _viewport->setSize(_view->size());
}

void WaveformTimeline::updateLane() {
    const WaveformTimelineState& shown = state();
    _lane->setRowStyle(laneStyle(_viewport->isCompact()));
    // While recording, the action is empty and a tap on a flag opens nothing.
    _lane->setOnMarkTap(shown.isCapturing() ? TermMarkAction() : [this](const TakeTermMark& mark) {
        emit termMarkOpened(mark);
    });
    // Positions and width are content values, independent of scrolling; `scrollLane` supplies the
    // offset. An active index of -1 means that no flag is being dragged.
    _lane->setLane({.marks = shown.termMarks,
                    .xs = _viewport->flagXsOf(shown.termMarks),
                    .captions = shown.termCaptions,
                    .width = _viewport->contentWidth(),
                    .pixelsPerSecond = zoom(),
                    .lastMs = _viewport->lastFlagMs(),
                    .textDirection = _ui.l10n().layoutDirection(),
                    .activeIndex = _input->draggedTermMark().value_or(-1),
                    .enabled = !shown.busy});
    setOpacity(*_lane, shown.busy ? opacity::disabled : 1);
}

void WaveformTimeline::scrollLane() {
    // The painter translates by this same value, which keeps the flags over their place in the
    // waveform.
    _lane->setScrollOffset(_viewport->contentXFromViewX(0));
    update();
}

void WaveformTimeline::updateZoomControls() {
    const bool wanted = !state().storedSamples.isEmpty() && !state().isCapturing();
    _zoomControls->setVisible(wanted);
    if (!wanted) {
        // Hidden controls need no room, so what was reserved for them at the end is given back.
        _viewport->setEndRoom(0);
        return;
    }
    const bool compact = _viewport->isCompact();
    _zoomControls->setCompact(compact);
    _zoomControls->setZoom(zoom(), _viewport->zoomFloor());

    // With key terms the controls move up to make way for the flags: 16 + 14 = 30 pixels in a
    // compact view, 20 + 14 = 34 otherwise.
    const int bottomInset = (compact ? 16 : 20) + (state().hasKeyTerms ? zoomControlsFlagLift : 0);
    constexpr int shadow = WaveformZoomControls::shadowMargin;
    QRect place({}, _zoomControls->sizeHint());
    // The controls' rectangle includes a margin for the shadow. It is pushed outwards by that
    // margin, so that the visible edge is what keeps the 8 pixels to the view's right side.
    place.moveBottomRight(_view->geometry().bottomRight() +
                          QPoint(shadow - zoomControlsRightInset, shadow - bottomInset));
    _zoomControls->setGeometry(place);
    // Reserves the width from the controls' visible left edge to the view's right side, plus a gap
    // of 8, less the inset. If the view ends at 500, the rectangle starts at 390 and the shadow
    // takes 10, that is 100 + 8 minus the inset. The 1 is there because `QRect::right` is one less
    // than left plus width.
    _viewport->setEndRoom(_view->geometry().right() + 1 - place.left() - shadow +
                          zoomControlsRightInset - WaveformViewport::inset);
}

void WaveformTimeline::updateAccessibleName() {
    _view->setAccessibleName(audioTrackName(_ui.l10n(), wholeMilliseconds(state().totalDuration)));
}

QString WaveformTimeline::momentName(qint64 positionMs) const {
    const QList<TranslationVerseMarker>& markers = state().verseMarkers;
    // During a drag the marker itself is named, at its own position, and `positionMs` is ignored.
    // The bound matters because a new state can bring fewer markers while the index is still held.
    if (const auto dragged = _input->draggedVerseMarker(); dragged && *dragged < markers.size()) {
        const TranslationVerseMarker& marker = markers[*dragged];
        return verseMomentName(_ui.l10n(), marker.label(), marker.positionMs);
    }
    const auto verse = verseAtPosition(markers, std::chrono::milliseconds(positionMs));
    const auto marker = verse ? markerForVerse(markers, *verse) : std::nullopt;
    // Where no verse or no marker is found, the label is empty and the position alone describes
    // the moment.
    return verseMomentName(_ui.l10n(), marker ? marker->label() : QString(), positionMs);
}

void WaveformTimeline::syncShimmer() {
    if (!state().refining || state().isCapturing() || !isMotionEnabled(*this)) {
        _shimmer.stop();
    } else if (_shimmer.state() != QAbstractAnimation::Running) {
        _shimmer.start();
    }
}

void WaveformTimeline::paintEvent(QPaintEvent* event) {
    const QRectF area = _view->rect();
    const double radius = _viewport->isCompact() ? 8 : 10;
    QPainter painter(this);
    painter.translate(_view->pos());
    drawBox(painter, area, {.color = colors::surfaceContainerHighest, .radius = radius});

    // The dirty rectangle is in this widget's coordinates and the painter expects the view's: with
    // the view at 12, a dirty x of 112 becomes 100.
    WaveformPainter(painter, *_viewport, event->rect().translated(-_view->pos()))
        .paint(_ui.l10n(), radius, _input->draggedVerseMarker());

    if (_shimmer.state() == QAbstractAnimation::Running) {
        drawShimmer(painter, area, radius);
    }
    if (_view->hasFocus()) {
        drawFocusRing(painter, area, radius);
    }
}

void WaveformTimeline::drawShimmer(QPainter& painter, const QRectF& area, double radius) const {
    // The shift runs from one width left of the area to one width right of it. In an area 400
    // wide, the visible part of the band lies between -260 and -140 at the start and between 540
    // and 660 at the end. Both are outside, so the loop restarts without a jump.
    const double shift = _shimmer.currentValue().toDouble() * area.width();
    QLinearGradient band(shift, 0, shift + area.width(), 0);
    band.setStops({{0.35, faded(colors::teal600, 0)},
                   {0.5, faded(colors::teal600, 0.22)},
                   {0.65, faded(colors::teal600, 0)}});
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawRoundedRect(area, radius, radius);
}

} // namespace orvel
