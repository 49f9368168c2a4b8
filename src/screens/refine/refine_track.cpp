/*
 * Draws a take as a rail with verse ticks, the chosen range and the playhead, and keeps a lane of
 * term flags scrolled and zoomed in step beneath it. The player supplies the times, the scroller
 * the offset, and _zoom the pixels per second; the rest is derived from these three. Changes of
 * markers, duration, marks, size or zoom go through layOut(), which ends in onScrolled() and its
 * signal. A mere change of position takes the cheaper path of onPositionChanged().
 */
#include "screens/refine/refine_track.h"

#include "l10n/audio_track_name.h"
#include "models/recording/waveform_geometry.h"
#include "services/refine/refine_player.h"
#include "services/refine/refine_selection.h"
#include "views/audio_cards/card_colors.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/input/pan_scroller.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/theme/painting.h"
#include "views/kit/ui.h"
#include "views/term_marks/term_mark_row.h"

#include <QPainter>

namespace orvel {

namespace {

// With a strip 32 px high, the rail's middle lies at 26, the ticks run from 16 to 21, and the
// range's band from 18 to 32.
constexpr double railY = RefineTrack::stripHeight - 6;
constexpr double railThickness = 3;
constexpr double rangeBandHeight = 14;
constexpr double rangeLineThickness = 5;
constexpr double playheadRadius = 5;
constexpr double tickTop = railY - 10;
constexpr double tickBottom = railY - 5;

void drawAlongRail(QPainter& painter, double from, double to, double thickness,
                   const QColor& color) {
    drawBox(painter, QRectF(from, railY - thickness / 2, to - from, thickness),
            {.color = color, .radius = thickness / 2});
}

} // namespace

RefineTrack::RefineTrack(RefinePlayer& player, RefineSelection& selection, const QColor& cardColor)
    : _player(player),
      _selection(selection),
      _scroller(new PanScroller(this)),
      _flags(new TermMarkFlagStrip),
      _palette(VerseTrackLabelPalette::resolve(colors::scriptureAccent, cardColor)) {
    // The timeline reads the player through these callbacks whenever it needs a value, so nothing
    // has to be pushed to it.
    makeTimeline(*this, {.positionMs = [&player] { return player.positionMs(); },
                         .lengthMs = [&player] { return player.durationMs(); },
                         .momentName = [this](qint64 at) { return momentName(at); }});
    setObjectName("refineTranslationTrack");
    setLayoutDirection(Qt::LeftToRight);
    // Drags and long presses work over the lane too, so the track hands it its taps.
    _flags->setAttribute(Qt::WA_TransparentForMouseEvents);
    setLayout(column({.padding = {0, stripHeight, 0, 0}}, {_flags}));

    connect(_scroller, &PanScroller::scrolled, this, &RefineTrack::onScrolled);
    connect(_flags, &TermMarkRow::flagFocused, this,
            [this](double x) { _scroller->reveal(x, width()); });
    connect(&player, &RefinePlayer::changed, this, &RefineTrack::layOut);
    connect(&player, &RefinePlayer::positionChanged, this, &RefineTrack::onPositionChanged);
    connect(&selection, &RefineSelection::rangeChanged, this, qOverload<>(&QWidget::update));
    onLanguageOnceShown(this, [this](const AppLocalizations&) { layOut(); });
}

void RefineTrack::setTermMarks(const QList<TakeTermMark>& marks) {
    if (std::exchange(_termMarks, marks) != marks) {
        layOut();
    }
}

double RefineTrack::fitRate() const {
    return waveformFitPixelsPerSecond(_player.durationMs(), width());
}

double RefineTrack::zoomFloor() const {
    return waveformZoomFloor(fitRate());
}

// _zoom is what was last set, perhaps for a take of another length. The limit for the present
// duration is applied at each reading, so use this and not the field.
double RefineTrack::zoom() const {
    return waveformZoomWithinTrack(_zoom, _player.durationMs());
}

void RefineTrack::applyZoom(double zoom, double focalViewX) {
    const double allowed =
        waveformZoomWithinTrack(waveformClampZoom(zoom, zoomFloor()), _player.durationMs());
    if (allowed == this->zoom()) {
        return;
    }
    // The offset has to be worked out before _zoom changes, as it needs both the old zoom and the
    // new. The jump then waits for layOut(), which gives the scroller the maximum offset of the
    // new width.
    const double offset =
        waveformZoomFocusOffset(_scroller->offset(), 0, focalViewX, allowed, this->zoom());
    _zoom = allowed;
    layOut();
    _scroller->jumpTo(offset);
}

void RefineTrack::fitToView() {
    applyZoom(fitRate(), 0);
    // Needed even after applyZoom(), which returns early without scrolling when the zoom already
    // fits.
    _scroller->jumpTo(0);
}

void RefineTrack::resetView() {
    _zoom = defaultWaveformZoom;
    layOut();
    _scroller->jumpTo(0);
}

// The offset is what separates the two coordinates: at an offset of 200, a moment at track x 250
// stands at view x 50. msAt() goes the other way by adding it.
double RefineTrack::viewXOf(qint64 ms) const {
    return trackXOf(ms, zoom()) - _scroller->offset();
}

qint64 RefineTrack::msAt(double viewX) const {
    return waveformMsFromX(_player.durationMs(), viewX + _scroller->offset(), zoom());
}

double RefineTrack::contentWidth() const {
    return waveformContentWidth(trackXOf(_player.durationMs(), zoom()), width());
}

// The scroller learns its new maximum first, because the closing onScrolled() reads the offset and
// passes it to the flags. That call also repaints and emits viewChanged(), even if the offset is
// the same.
void RefineTrack::layOut() {
    if (const auto ui = uiAround(*this)) {
        setAccessibleName(audioTrackName(ui->l10n(), _player.durationMs()));
    }
    _scroller->setMaxOffset(contentWidth() - width());
    _flags->setMarks(_termMarks, contentWidth(), zoom());
    updateLabels();
    onScrolled();
}

void RefineTrack::updateLabels() {
    // An active index of -1 stands for no current verse. Without a duration the lists of labels
    // and positions stay empty.
    VerseTrackLabels labels{.trackWidth = contentWidth(),
                            .activeIndex = _player.currentMarker().value_or(-1)};
    if (_player.durationMs() > 0) {
        for (const TranslationVerseMarker& marker : _player.markers()) {
            labels.texts.append(marker.label());
            labels.xs.append(trackXOf(marker.positionMs, zoom()));
        }
    }
    _labels.setLabels(labels, *this, [this] { update(); });
}

void RefineTrack::onScrolled() {
    _flags->setScrollOffset(_scroller->offset());
    update();
    emit viewChanged();
}

void RefineTrack::onPositionChanged() {
    // The labels themselves change only with the player's markers, duration or the zoom, each of
    // which lays the track out again: a tick names at most a new active verse.
    if (const int active = _player.currentMarker().value_or(-1);
        active != _labels.labels().activeIndex) {
        VerseTrackLabels labels = _labels.labels();
        labels.activeIndex = active;
        _labels.setLabels(labels);
    }
    const auto offset = playheadFollowScrollOffset(_scroller->offset(), 0, _scroller->maxOffset(),
                                                   trackXOf(_player.positionMs(), zoom()), width());
    // The offset to follow is ignored while an input gesture has turned following off, or the
    // track would slide away under the pointer.
    if (offset && _followsPlayhead) {
        _scroller->jumpTo(*offset);
    }
    // The playhead moves within the strip alone, so the lane below needs no repaint for a tick.
    update(0, 0, width(), stripHeight);
    announceTimelineMoved(*this);
}

QString RefineTrack::momentName(qint64 positionMs) const {
    const auto ui = uiAround(*this);
    const auto marker = _player.currentMarker();
    if (!ui || !marker) {
        return {};
    }
    return verseMomentName(ui->l10n(), _player.markers()[*marker].label(), positionMs);
}

void RefineTrack::resizeEvent(QResizeEvent*) {
    layOut();
}

void RefineTrack::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hasFocus()) {
        drawFocusRing(painter, rect(), 8);
    }
    const double left = _scroller->offset();
    // The focus ring is drawn before this shift and so stays with the widget's edges. From here on
    // the painter works in track x.
    painter.translate(-left, 0);

    const qint64 durationMs = _player.durationMs();
    // Without a duration the rail fills the view, and the played part is clamped to nothing.
    const double railEnd = durationMs > 0 ? trackXOf(durationMs, zoom()) : width();
    const double played = trackXOf(std::clamp<qint64>(_player.positionMs(), 0, durationMs), zoom());
    drawAlongRail(painter, 0, railEnd, railThickness, ink(0.12));
    paintRange(painter);
    if (played > 0) {
        drawAlongRail(painter, 0, played, railThickness, colors::scriptureAccent);
    }
    // Keeps the whole disc on the rail. On a rail 8 px long the upper bound would be 3, below the
    // lower bound of 5, which std::clamp does not allow; the inner maximum raises it to 5.
    const double playhead =
        std::clamp(played, playheadRadius, std::max(railEnd - playheadRadius, playheadRadius));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::scriptureAccent);
    painter.drawEllipse(QPointF(playhead, railY), playheadRadius, playheadRadius);
    _labels.paintVerseMarkerLabels(painter, _palette, tickTop, tickBottom, left, left + width());
}

void RefineTrack::paintRange(QPainter& painter) const {
    const auto range = _selection.range();
    if (!range || range->lengthMs() == 0) {
        return;
    }
    const double from = trackXOf(range->startMs, zoom());
    const double to = trackXOf(range->endMs, zoom());
    drawBox(painter, QRectF(from, stripHeight - rangeBandHeight, to - from, rangeBandHeight),
            {.color = faded(colors::selectionAccent, 0.1), .radius = 8});
    // The rounded ends lie outside the range, so the line is at full thickness across all of it: a
    // range from 100 to 200 is drawn from 97.5 to 202.5.
    constexpr double cap = rangeLineThickness / 2;
    drawAlongRail(painter, from - cap, to + cap, rangeLineThickness,
                  faded(colors::selectionAccent, 0.35));
}

} // namespace orvel
