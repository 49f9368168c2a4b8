#include "views/audio_cards/verse_marker_progress.h"

#include "l10n/audio_track_name.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/track_stop.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/input/long_press.h"
#include "views/kit/input/pan_scroller.h"
#include "views/kit/layout/fades.h"
#include "views/kit/theme/painting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>

namespace orvel {

namespace {

constexpr double widthPerMarker = 44;
constexpr int leastHeightWithMarkers = 32;
constexpr int contentHeight = 36;
constexpr double playheadRadius = 5;
constexpr double playheadViewShare = 0.3;
constexpr double edgeFadeShare = 0.04;

constexpr double markerTapRadius = 24;
constexpr double touchRangeSlop = 24;
constexpr double mouseDragSlop = 4;
constexpr qint64 keySeekMs = 5000;
constexpr int labelStopWidth = 28;
/// The most labels that have a stop at once, which is more than a wide view shows.
constexpr qsizetype labelStopsMade = 96;
/// How many labels before those in view have a stop, so that a view that moves a little keeps
/// its stops where they are.
constexpr qsizetype labelStopsBeforeView = labelStopsMade / 4;

/// Runs a copy, which stays valid when the action replaces the track's actions.
template <typename Action, typename... Arguments>
void run(Action action, Arguments... arguments) {
    if (action) {
        action(arguments...);
    }
}

} // namespace

VerseMarkerProgress::VerseMarkerProgress(const Ui& ui, Options options)
    : _ui(ui),
      _options(std::move(options)),
      _lane(new TermMarkRow),
      _scroller(new PanScroller(this)),
      _fade(new EdgeFade(*this, edgeFadeShare)),
      _longPress(new LongPressRecognizer(this)),
      _labelTrack(new QWidget(this)) {
    makeTimeline(*this, {.positionMs = [this] { return _positionMs; },
                         .lengthMs = [this] { return _track.durationMs; },
                         .momentName = [this](qint64 at) { return momentName(at); }});
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _lane->setParent(this);
    // The pointer finds the labels by itself, as it finds a place on the track.
    _labelTrack->setAttribute(Qt::WA_TransparentForMouseEvents);
    markArrowGroup(*_labelTrack);
    connect(_scroller, &PanScroller::scrolled, this, &VerseMarkerProgress::showScrollPosition);
    connect(_longPress, &LongPressRecognizer::longPressed, this, &VerseMarkerProgress::beginHold);
    connect(_lane, &TermMarkRow::flagFocused, this,
            [this](double x) { _scroller->reveal(x, width()); });
    setColor(_options.color);
    setActions(_options.actions);
    ui.onLanguage(this, [this](const AppLocalizations&) {
        // The stops take the names and the label widths of the new language.
        _stopsPlacedFor = {};
        layOut();
    });
}

void VerseMarkerProgress::setTrack(VerseTrack track) {
    if (!std::ranges::is_sorted(std::as_const(track.markers), {}, &TrackLabel::offsetMs)) {
        track.markers = sortTrackLabelsByOffset(std::move(track.markers));
    }
    if (track == _track) {
        return;
    }
    const bool rescaled = track.durationMs != _track.durationMs || track.markers != _track.markers;
    _track = std::move(track);
    layOut();
    if (rescaled) {
        followPlayhead();
    }
}

void VerseMarkerProgress::setPositionMs(qint64 positionMs) {
    if (std::exchange(_positionMs, positionMs) == positionMs) {
        return;
    }
    if (const int active = verseIndexAt(_track, positionMs).value_or(-1);
        active != _labels.labels().activeIndex) {
        VerseTrackLabels labels = _labels.labels();
        labels.activeIndex = active;
        _labels.setLabels(labels);
    }
    followPlayhead();
    announceTimelineMoved(*this);
    update();
}

QString VerseMarkerProgress::momentName(qint64 positionMs) const {
    const auto verse = verseIndexAt(_track, positionMs);
    return verseMomentName(_ui.l10n(), verse ? _track.markers[*verse].label : QString(),
                           positionMs);
}

void VerseMarkerProgress::setActions(VerseTrackActions actions) {
    // Cards hand their actions over again on every change of state, and the stops only look at
    // which actions there are: placing the stops of a long take anew each time holds the window.
    const auto answers = [](const VerseTrackActions& given) {
        return std::pair(bool(given.onMarkerTap), bool(given.onVerseLongPress));
    };
    const bool restops = answers(actions) != answers(_options.actions);
    _options.actions = std::move(actions);
    if (restops) {
        placeLabelStops();
    }
    _lane->setOnMarkTap(_options.actions.onTermMarkTap);
    _lane->setOnGroupTap(_options.actions.onTermGroupTap);
    setFocusPolicy(_options.actions.onSeek ? Qt::TabFocus : Qt::NoFocus);
    setCursor(_options.actions.onSeek ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void VerseMarkerProgress::setColor(const QColor& color) {
    _options.color = color;
    _palette = VerseTrackLabelPalette::resolve(color, _options.labelSurfaceColor);
    update();
}

void VerseMarkerProgress::setLabelSurfaceColor(const QColor& color) {
    _options.labelSurfaceColor = color;
    setColor(_options.color);
}

void VerseMarkerProgress::setTrackHeight(int height) {
    _options.height = height;
    layOut();
}

int VerseMarkerProgress::trackHeight() const {
    return std::max(_options.height, _track.markers.isEmpty() ? 0 : leastHeightWithMarkers);
}

int VerseMarkerProgress::railY() const {
    const int used = std::min(trackHeight(), contentHeight);
    return (trackHeight() - used) / 2 + used - 6;
}

bool VerseMarkerProgress::showsLane() const {
    return _track.durationMs >= 1 && !_track.termMarks.isEmpty();
}

double VerseMarkerProgress::contentWidth() const {
    return std::max<double>(width(), widthPerMarker * static_cast<double>(_track.markers.size()));
}

double VerseMarkerProgress::contentXOf(qint64 ms) const {
    return _track.durationMs < 1
               ? 0
               : static_cast<double>(ms) * contentWidth() / static_cast<double>(_track.durationMs);
}

double VerseMarkerProgress::xOf(qint64 ms) const {
    return contentXOf(ms) - _scroller->offset();
}

qint64 VerseMarkerProgress::msAt(double x) const {
    const double share =
        std::clamp((x + _scroller->offset()) / std::max(1.0, contentWidth()), 0.0, 1.0);
    return std::llround(share * static_cast<double>(_track.durationMs));
}

void VerseMarkerProgress::layOut() {
    // Laid out again at every marker and every resize, while a reader may be on the track.
    setAccessibleNameIfChanged(*this, audioTrackName(_ui.l10n(), _track.durationMs));
    setFixedHeight(trackHeight() + (showsLane() ? termMarkLaneHeight : 0));
    _scroller->setMaxOffset(contentWidth() - width());

    TermMarkLane lane{.width = contentWidth(),
                      .pixelsPerSecond = contentXOf(1000),
                      .textDirection = _ui.l10n().layoutDirection()};
    if (showsLane()) {
        lane.marks = _track.termMarks;
        const qint64 end = std::max<qint64>(_track.durationMs, 0);
        for (const auto& mark : std::as_const(_track.termMarks)) {
            lane.xs.append(contentXOf(std::clamp<qint64>(mark.positionMs, 0, end)));
        }
    }
    _lane->setGeometry(0, trackHeight(), width(), termMarkLaneHeight);
    _lane->setLane(lane);
    _lane->setVisible(showsLane());

    updateLabels();
    showScrollPosition();
}

void VerseMarkerProgress::showScrollPosition() {
    const double offset = _scroller->offset();
    _lane->setScrollOffset(offset);
    _labelTrack->move(-qRound(offset), 0);
    followWithStops();
    _fade->setFlags(EdgeFadeFlags::fromMetrics(offset, _scroller->maxOffset() - offset));
    update();
}

void VerseMarkerProgress::updateLabels() {
    VerseTrackLabels labels{.trackWidth = contentWidth(),
                            .activeIndex = verseIndexAt(_track, _positionMs).value_or(-1),
                            .range = selectedMarkers(_track)};
    if (_track.durationMs >= 1) {
        // A damaged record may place a marker before the take or far past it, where it would be
        // drawn further away than a pixel can be counted: it stands at the nearer end.
        for (const auto& marker : std::as_const(_track.markers)) {
            labels.texts.append(marker.label);
            labels.xs.append(contentXOf(std::clamp<qint64>(marker.offsetMs, 0, _track.durationMs)));
        }
    }
    _labels.setLabels(labels, *this, [this] {
        // The stops are as wide as the labels that they stand for.
        _stopsPlacedFor = {};
        placeLabelStops();
        update();
    });
    placeLabelStops();
}

void VerseMarkerProgress::placeLabelStops() {
    const VerseTrackActions& actions = _options.actions;
    const bool answered = actions.onMarkerTap || actions.onVerseLongPress;
    const qsizetype wanted =
        answered ? std::min(_labels.labels().xs.size(), labelStopsMade) : qsizetype{0};
    StopPlacement placement{.labels = _labels.labels(),
                            .durationMs = _track.durationMs,
                            .height = trackHeight(),
                            .menus = bool(actions.onVerseLongPress)};
    // The playhead moves the active label without moving the stops, and so does a selection,
    // which only marks them: hiding the verses of a long take for it would tell every stop that
    // it went and came back.
    placement.labels.range.reset();
    placement.labels.activeIndex = -1;
    if (wanted == _labelStops.size() && placement == _stopsPlacedFor) {
        markSelectedStops();
        return;
    }
    _stopsPlacedFor = std::move(placement);
    // A stop shown, hidden or moved while the track shows asks the window system where the pointer
    // is: they are made and placed while the track is hidden, unless it holds the focus.
    const bool inBulk =
        _labelTrack->isVisible() && !_labelTrack->isAncestorOf(QApplication::focusWidget());
    if (inBulk) {
        _labelTrack->hide();
    }
    while (_labelStops.size() > wanted) {
        TrackStop* spare = _labelStops.takeLast();
        if (spare->hasFocus()) {
            // Qt would hand the keyboard to whatever comes next, far from the verses.
            setFocus(Qt::OtherFocusReason);
        }
        spare->hide();
        spare->deleteLater();
    }
    while (_labelStops.size() < wanted) {
        addLabelStop();
    }
    _labelTrack->resize(wanted > 0 ? qCeil(contentWidth()) : 0, trackHeight());
    const qsizetype markers = _labels.labels().xs.size();
    _firstStopMarker = std::clamp<qsizetype>(markersInView().first - labelStopsBeforeView, 0,
                                             std::max<qsizetype>(0, markers - wanted));
    for (qsizetype index = _firstStopMarker; index < _firstStopMarker + wanted; ++index) {
        placeLabelStop(index);
    }
    markSelectedStops();
    if (inBulk) {
        _labelTrack->show();
    }
    keepOneLabelTabStop();
}

std::pair<qsizetype, qsizetype> VerseMarkerProgress::markersInView() const {
    const QList<double>& xs = _labels.labels().xs;
    const double from = _scroller->offset() - labelStopWidth;
    const double to = _scroller->offset() + width() + labelStopWidth;
    return {std::ranges::lower_bound(xs, from) - xs.begin(),
            std::ranges::upper_bound(xs, to) - xs.begin()};
}

qsizetype VerseMarkerProgress::markerOfStop(qsizetype slot) const {
    const qsizetype count = _labelStops.size();
    return _firstStopMarker + (slot - _firstStopMarker % count + count) % count;
}

TrackStop* VerseMarkerProgress::stopOf(qsizetype index) const {
    const qsizetype count = _labelStops.size();
    const bool made = index >= _firstStopMarker && index < _firstStopMarker + count;
    return made ? _labelStops.at(index % count) : nullptr;
}

void VerseMarkerProgress::followWithStops(std::optional<qsizetype> index) {
    const qsizetype count = _labelStops.size();
    const qsizetype markers = _labels.labels().xs.size();
    if (count == 0 || count == markers) {
        return;
    }
    const qsizetype focusedSlot = _labelStops.indexOf(QApplication::focusWidget());
    const qsizetype focusedMarker = focusedSlot < 0 ? -1 : markerOfStop(focusedSlot);
    // The view follows the label that the keyboard is on, and so do the stops.
    if (!index && focusedMarker >= 0) {
        index = focusedMarker;
    }
    const auto [firstInView, endInView] = markersInView();
    const qsizetype end = _firstStopMarker + count;
    const bool covered =
        index ? *index >= _firstStopMarker && *index < end
              : firstInView >= _firstStopMarker && std::min(endInView, firstInView + count) <= end;
    if (covered) {
        return;
    }
    const qsizetype first = std::clamp<qsizetype>(
        index.value_or(firstInView) - labelStopsBeforeView, 0, markers - count);
    const qsizetype formerFirst = std::exchange(_firstStopMarker, first);
    if (focusedMarker >= 0 && !stopOf(focusedMarker)) {
        // Its stop is about to stand for another verse: the keyboard stays on the track.
        setFocus(Qt::OtherFocusReason);
    }
    // Only the stops that come to stand for another verse are placed again.
    for (qsizetype each = first; each < first + count; ++each) {
        if (each < formerFirst || each >= formerFirst + count) {
            placeLabelStop(each);
        }
    }
    markSelectedStops();
    keepOneLabelTabStop();
}

void VerseMarkerProgress::placeLabelStop(qsizetype index) {
    const VerseTrackActions& actions = _options.actions;
    TrackStop* stop = stopOf(index);
    const TrackLabel& marker = _track.markers.at(index);
    // Round the label as drawn, never narrower than a finger, and inside the track as the
    // label is: a stop that stood out at its start would come before the track itself.
    const double x = _labels.labels().xs.at(index);
    const LabelExtents label = _labels.extentsOf(static_cast<int>(index));
    const int left = std::max(0, qFloor(std::min(label.left - 3, x - labelStopWidth / 2.0)));
    const int right =
        std::min(_labelTrack->width(), qCeil(std::max(label.right + 3, x + labelStopWidth / 2.0)));
    stop->setGeometry(left, 0, right - left, trackHeight());
    setAccessibleNameIfChanged(*stop, verseMomentName(_ui.l10n(), marker.label, marker.offsetMs));
    const int verse = static_cast<int>(index);
    stop->setOnTap([this, verse] { tapLabel(verse); });
    stop->setOnMenu(actions.onVerseLongPress
                        ? Callback([this, verse] { run(_options.actions.onVerseLongPress, verse); })
                        : Callback());
}

void VerseMarkerProgress::markSelectedStops() {
    const bool selected = selectedStretch(_track).has_value();
    for (qsizetype slot = 0; slot < _labelStops.size(); ++slot) {
        TrackStop* stop = _labelStops.at(slot);
        if (selected) {
            stop->setSelectedState(selectionHolds(static_cast<int>(markerOfStop(slot))));
        } else if (stop->selectedState()) {
            stop->setSelectedState(false);
        }
    }
}

void VerseMarkerProgress::keepOneLabelTabStop() {
    // Tab comes back to the label that the keyboard left while it has a stop, else to the first
    // one in view.
    const TrackStop* stop = stopOf(_labelTabStop);
    if (!stop) {
        stop = stopOf(std::max(_firstStopMarker, markersInView().first));
    }
    keepOneTabStop(_labelStops, _labelStops.indexOf(stop));
}

void VerseMarkerProgress::addLabelStop() {
    const qsizetype slot = _labelStops.size();
    auto* stop = new TrackStop(
        [this, slot] {
            _labelTabStop = markerOfStop(slot);
            keepOneLabelTabStop();
            _scroller->reveal(_labels.labels().xs.value(_labelTabStop), width());
        },
        [this, slot](Qt::Key key) { stepLabelFocus(markerOfStop(slot), key); });
    stop->setParent(_labelTrack);
    stop->show();
    _labelStops.append(stop);
}

void VerseMarkerProgress::stepLabelFocus(qsizetype from, Qt::Key key) {
    if (const qsizetype next = trackStepTarget(from, _labels.labels().xs.size(), key);
        next >= 0 && next != from) {
        followWithStops(next);
        if (TrackStop* stop = stopOf(next)) {
            stop->setFocus(Qt::TabFocusReason);
        }
    }
}

bool VerseMarkerProgress::selectionHolds(int index) const {
    const auto selection = selectedStretch(_track);
    const qint64 at = _track.markers.value(index).offsetMs;
    // The end of a verse range is where the next verse begins, which lies outside it.
    return selection && selection->startMs <= at && at < selection->endMs;
}

void VerseMarkerProgress::tapLabel(int index) {
    const VerseTrackActions& actions = _options.actions;
    if (index >= _track.markers.size()) {
        return;
    }
    if (actions.onSelectionTap && selectionHolds(index)) {
        run(actions.onSelectionTap);
    } else if (actions.onMarkerTap) {
        run(actions.onMarkerTap, index);
    } else {
        seekTo(_track.markers.at(index).offsetMs);
    }
}

void VerseMarkerProgress::followPlayhead() {
    // The track must not move away from under a pointer, nor from the label the keyboard is on.
    if (_track.durationMs > 0 && _track.markers.size() >= 2 && _gesture == Gesture::None &&
        !_labelTrack->isAncestorOf(QApplication::focusWidget())) {
        _scroller->jumpTo(contentXOf(_positionMs) - playheadViewShare * width());
    }
}

void VerseMarkerProgress::resizeEvent(QResizeEvent* event) {
    if (event->size().width() != event->oldSize().width()) {
        layOut();
        followPlayhead();
    }
}

void VerseMarkerProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (hasFocus()) {
        drawFocusRing(painter, QRectF(0, 0, width(), trackHeight()), 8);
    }
    const double from = _scroller->offset();
    const double to = from + width();
    painter.translate(-from, 0);
    paintRail(painter, from, to);
    _labels.paintVerseMarkerLabels(painter, _palette, railY() - 10, railY() - 5, from, to);
}

void VerseMarkerProgress::paintRail(QPainter& painter, double from, double to) const {
    const double y = railY();
    const auto drawBand = [&](double left, double right, double halfHeight, const QColor& color) {
        // Cut off just outside the view, where the round ends do not show.
        const QRectF near(QPointF(from - 2 * halfHeight, 0),
                          QPointF(to + 2 * halfHeight, trackHeight()));
        const QRectF band(QPointF(left, y - halfHeight), QPointF(right, y + halfHeight));
        drawBox(painter, band & near, {.color = color, .radius = halfHeight});
    };
    const double played = std::clamp(contentXOf(_positionMs), 0.0, contentWidth());
    drawBand(0, contentWidth(), 1.5, faded(_options.color, 0.15));
    drawBand(0, played, 1.5, _options.color);

    if (const auto selection = selectedStretch(_track)) {
        const double left = contentXOf(selection->startMs);
        const double right = contentXOf(selection->endMs);
        drawBand(left, right, 8, faded(_options.selectionColor, 0.14));
        drawBand(left - 2.5, right + 2.5, 2.5, faded(_options.selectionColor, 0.55));
    }
    const double playhead =
        std::max(playheadRadius, std::min(played, contentWidth() - playheadRadius));
    drawBand(playhead - playheadRadius, playhead + playheadRadius, playheadRadius, _options.color);
}

void VerseMarkerProgress::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || _track.durationMs < 1) {
        event->ignore();
        return;
    }
    _scroller->jumpTo(_scroller->offset());
    _gesture = Gesture::Pressed;
    _pressPosition = event->position();
    _pressIsMouse = !isFromTouch(*event);
    _anchorMs = msAt(_pressPosition.x());
}

void VerseMarkerProgress::mouseMoveEvent(QMouseEvent* event) {
    const double x = event->position().x();
    if (_gesture == Gesture::Pressed) {
        beginDrag(*event);
    }
    if (_gesture == Gesture::Held || _gesture == Gesture::Selecting) {
        dragRangeTo(x);
    } else if (_gesture == Gesture::Scrubbing) {
        seekTo(msAt(x));
    } else if (_gesture == Gesture::Scrolling) {
        _scroller->dragTo(x);
    }
}

void VerseMarkerProgress::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const Gesture ended = std::exchange(_gesture, Gesture::None);
    if (ended == Gesture::Pressed) {
        tap(event->position());
    } else if (ended == Gesture::Held) {
        endHold();
    } else if (ended == Gesture::Scrolling) {
        _scroller->endDrag();
    }
}

void VerseMarkerProgress::hideEvent(QHideEvent*) {
    _gesture = Gesture::None;
}

void VerseMarkerProgress::wheelEvent(QWheelEvent* event) {
    // Tracks stand in lists, to which the vertical wheel belongs.
    const double before = _scroller->offset();
    if (std::abs(event->angleDelta().x()) > std::abs(event->angleDelta().y()) ||
        event->modifiers().testFlag(Qt::ShiftModifier)) {
        _scroller->jumpTo(before + sidewaysWheelDelta(*event));
    }
    event->setAccepted(_scroller->offset() != before);
}

void VerseMarkerProgress::keyPressEvent(QKeyEvent* event) {
    const QMap<int, qint64> targets{{Qt::Key_Left, _positionMs - keySeekMs},
                                    {Qt::Key_Right, _positionMs + keySeekMs},
                                    {Qt::Key_Home, 0},
                                    {Qt::Key_End, _track.durationMs}};
    // Keys that a label or a flag of the track leaves come here too, and are no seek.
    if (targets.contains(event->key()) && !event->modifiers().testFlag(Qt::AltModifier) &&
        _track.durationMs >= 1 && hasFocus()) {
        seekTo(std::clamp<qint64>(targets[event->key()], 0, _track.durationMs));
    } else if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
               _options.actions.onSelectionTap && selectedStretch(_track)) {
        // As a tap inside the selection does; with none, Escape goes back as ever.
        run(_options.actions.onSelectionTap);
    } else {
        event->ignore();
    }
}

void VerseMarkerProgress::tap(QPointF position) {
    if (showsLane() && position.y() >= trackHeight() && _lane->tapAt(position.x())) {
        return;
    }
    const VerseTrackActions& actions = _options.actions;
    const qint64 ms = msAt(position.x());
    const auto selection = selectedStretch(_track);
    const auto marker = markerNear(position.x());
    if (actions.onSelectionTap && selection && selection->startMs <= ms && ms <= selection->endMs) {
        run(actions.onSelectionTap);
    } else if (actions.onMarkerTap && marker) {
        run(actions.onMarkerTap, *marker);
    } else {
        seekTo(ms);
    }
}

std::optional<int> VerseMarkerProgress::markerNear(double x) const {
    return nearestTermMarkIndex(_labels.labels().xs, markerTapRadius, x + _scroller->offset());
}

// A marker stands where its verse begins: held there, it means its own verse, as a tap does, and
// not the one that ends a pixel before it.
std::optional<int> VerseMarkerProgress::heldVerse() const {
    if (const auto marker = markerNear(_pressPosition.x())) {
        return marker;
    }
    return verseIndexAt(_track, _anchorMs);
}

void VerseMarkerProgress::seekTo(qint64 ms) const {
    run(_options.actions.onSeek, std::chrono::milliseconds(ms));
}

void VerseMarkerProgress::beginDrag(const QMouseEvent& event) {
    const QPointF travel = event.position() - _pressPosition;
    if (std::abs(travel.x()) <= (_pressIsMouse ? mouseDragSlop : pressSlop)) {
        // A finger that goes up or down scrolls the list around the track.
        if (!_pressIsMouse && std::abs(travel.y()) > pressSlop) {
            _gesture = Gesture::None;
        }
        return;
    }
    _longPress->cancel();
    if (_scroller->maxOffset() > 0) {
        _gesture = Gesture::Scrolling;
        _scroller->beginDrag(_pressPosition.x());
    } else {
        const bool selects = _pressIsMouse && _options.actions.onRangeSelected;
        _gesture = selects ? Gesture::Selecting : Gesture::Scrubbing;
    }
}

void VerseMarkerProgress::beginHold() {
    if (_gesture != Gesture::Pressed) {
        return;
    }
    _gesture = Gesture::Held;
    if (const auto verse = heldVerse()) {
        run(_options.actions.onVerseLongPress, *verse);
    }
}

void VerseMarkerProgress::dragRangeTo(double x) {
    const double travel = std::abs(x - _pressPosition.x());
    if (_gesture == Gesture::Held && (_pressIsMouse ? travel == 0 : travel < touchRangeSlop)) {
        return;
    }
    _gesture = Gesture::Selecting;
    const qint64 ms = msAt(x);
    run(_options.actions.onRangeSelected, std::min(_anchorMs, ms), std::max(_anchorMs, ms));
}

void VerseMarkerProgress::endHold() const {
    if (_track.markers.isEmpty() || heldVerse()) {
        return;
    }
    const qint64 leadInMs = std::min(_track.markers.first().offsetMs, _track.durationMs);
    if (_anchorMs < leadInMs) {
        run(_options.actions.onRangeSelected, qint64{0}, leadInMs);
    }
}

} // namespace orvel
