/*
 * Paints one frame of the waveform from the viewport's state. Drawing is done in content
 * coordinates, which one translation in `paint` maps to the view. The constructor turns the dirty
 * rectangle into `_from` and `_to`, and the drawing steps use these two to skip what lies outside.
 * `paint` fixes the order of the layers: grid and middle line, bars, selection, playhead or
 * cursor, then verse markers on top. The painter holds references to the viewport and its state,
 * so neither may go away while a frame is being painted.
 */
#include "views/waveform/waveform_painter.h"

#include "models/timeline/verse_marker_edits.h"
#include "views/kit/theme/painting.h"
#include "views/kit/theme/text_block.h"
#include "views/waveform/time_grid.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace orvel {

namespace {

constexpr QColor recordedColor = colors::teal600;
constexpr QColor liveColor = colors::red700;
constexpr QColor selectionColor = colors::blue800;
constexpr QColor cursorColor = colors::teal800;
constexpr QColor markerColor = colors::orange900;
constexpr QColor draggedMarkerColor = colors::amber800;

constexpr double hairline = 0.5;
constexpr double lineWidth = 1.5;
constexpr double maxHalfHeightShare = 0.42;
constexpr double minorTicksFromSeconds = 2;
/// Further than a badge or a grid label reaches from its line.
constexpr double labelReach = 160;

// A level from 0 to 1 is spread evenly over this many decibels, so 1 is 0 dBFS and 0.5 is -30
// dBFS.
constexpr double levelRangeDb = 60;
constexpr double quietestDbfs = -50;
constexpr double usualTopDbfs = -5;

/// Bars come in few sizes, and copying one is much faster than rounding its ends again.
QPixmap barPicture(QSize size, const QColor& color, double pixelRatio) {
    const QSize pixels = size * pixelRatio;
    // The ratio is part of the key because the cached pixmap carries it: two ratios can give the
    // same pixel size, yet must be drawn at different logical sizes. The colour goes in with its
    // alpha, so a faded bar and a full one are separate pictures.
    const QString key = QString::asprintf("waveform-bar:%d:%d:%x:%d", pixels.width(),
                                          pixels.height(), color.rgba(), qRound(pixelRatio * 100));
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap(pixels);
        picture.fill(colors::transparent);
        QPainter painter(&picture);
        drawBox(painter, picture.rect(), {.color = color, .radius = fullyRound});
        // Painting ends before the ratio is set, so the box is drawn in plain device pixels, and
        // before the pixmap is shared with the cache.
        painter.end();
        picture.setDevicePixelRatio(pixelRatio);
        QPixmapCache::insert(key, picture);
    }
    return picture;
}

} // namespace

// Takes the root mean square of the levels, turns it into dBFS and compresses the scale for loud
// takes. `levels` must hold at least one value, since the mean divides by their count;
// `drawSection` skips bars without samples for this reason.
double waveformBarHeightFraction(std::span<const double> levels, std::optional<double> peakDbfs) {
    const double energy = std::inner_product(levels.begin(), levels.end(), levels.begin(), 0.0);
    const double level = std::sqrt(energy / static_cast<double>(levels.size()));
    const double dbfs = (std::min(level, 1.0) - 1) * levelRangeDb;
    // A take that peaks below -5 dBFS, or whose peak is unknown, counts as peaking at -5. Its
    // squeeze is then 1, and quiet takes are not blown up to full height.
    const double top = std::clamp(peakDbfs.value_or(usualTopDbfs), usualTopDbfs, 0.0);
    // With a peak of 0 dBFS the squeeze is 45 / 50 = 0.9: a bar at 0 dBFS moves to -50 + 50 * 0.9
    // = -5, while one at -50 stays where it is.
    const double squeeze = (usualTopDbfs - quietestDbfs) / (top - quietestDbfs);
    return barHeightFractionFromDbfs(quietestDbfs + (dbfs - quietestDbfs) * squeeze);
}

WaveformPainter::WaveformPainter(QPainter& painter, const WaveformViewport& viewport,
                                 const QRect& dirty)
    : _painter(&painter),
      _viewport(viewport),
      _state(viewport.state()),
      _bars(waveformBarLayout(viewport.barsWidth())),
      _height(viewport.size().height()),
      _compact(viewport.isCompact()),
      _from(viewport.contentXFromViewX(dirty.x())),
      _to(viewport.contentXFromViewX(dirty.x() + dirty.width())) {}

void WaveformPainter::paint(const AppLocalizations& l10n, double cornerRadius,
                            std::optional<int> highlightedMarker) {
    _painter->save();
    _painter->setRenderHint(QPainter::Antialiasing);
    const QRectF view(QPointF(_viewport.contentXFromViewX(0), 0), _viewport.size());
    // From here on x is a content x. If the view's left edge shows content x 300, something at 340
    // lands 40 pixels into the view.
    _painter->translate(-view.left(), 0);
    _painter->setClipRect(view);

    drawTimeGridlines(l10n);
    // The dirty range can reach past both ends of the content, so the middle line is cut to it.
    _painter->fillRect(
        QRectF(QPointF(std::max(_from, 0.0), (_height - hairline) / 2),
               QPointF(std::min(_to, _viewport.contentWidth()), (_height + hairline) / 2)),
        faded(colors::black, 0.1));
    drawBars();

    // A round clip is slow, and the many bars do not reach the corners.
    QPainterPath outline;
    outline.addRoundedRect(view, cornerRadius, cornerRadius);
    _painter->setClipPath(outline);
    if (_state.selection) {
        drawSelection(*_state.selection);
    }
    // The playhead takes the cursor's place: during playback a cursor in the state is not drawn.
    if (_state.playing) {
        drawPlayhead(_viewport.contentXOf(_state.playbackPosition));
    } else if (_state.cursor) {
        drawCursor(_viewport.contentXOf(*_state.cursor));
    }
    drawVerseMarkers(highlightedMarker);
    _painter->restore();
}

// The interval is in seconds and the zoom in pixels per second, so an interval of 5 at zoom 20
// puts a gridline every 100 pixels. The text measure is handed over so that the choice of interval
// can allow for the width of the labels.
void WaveformPainter::drawTimeGridlines(const AppLocalizations& l10n) {
    const TextStyle style{.size = _compact ? 8.0 : 9.0, .color = faded(colors::black, 0.35)};
    const double width = _viewport.contentWidth();
    const double interval = timeGridInterval(
        l10n, _viewport.zoom(), width, [&](const QString& text) { return textWidth(text, style); });
    const double step = interval * _viewport.zoom();
    // One step beyond the dirty range, because each pass also draws the minor tick half a step
    // before its line. The tick may be in range when the line is not.
    const double last = std::min(width, _to + step);
    // A label that an edge of the view would cut is left out: the grid runs on past the end of a
    // short take, where its last label would stand half outside.
    const double viewLeft = _viewport.contentXFromViewX(0);
    const double viewRight = viewLeft + _viewport.size().width();
    for (qint64 line = std::max<qint64>(1, static_cast<qint64>(_from / step));
         static_cast<double>(line) * step <= last; ++line) {
        const double x = static_cast<double>(line) * step;
        drawVerticalLine(x, hairline, faded(colors::black, 0.12));
        const QString text = formatGridTimeLabel(l10n, static_cast<double>(line) * interval);
        if (x + 2 >= viewLeft && x + 2 + textWidth(text, style) <= viewRight) {
            // Read from its gridline in every language, so that the number stands beside it.
            drawText(
                *_painter,
                QRectF(x + 2, _height - style.lineHeight() - 1, labelReach, style.lineHeight()),
                text, style, {.direction = Qt::LeftToRight});
        }
        if (interval >= minorTicksFromSeconds) {
            drawVerticalLine(x - step / 2, hairline, faded(colors::black, 0.06),
                             _height - (_compact ? 4 : 6));
        }
    }
}

// Draws up to three runs side by side: the stored samples before the split, the live ones, and the
// stored samples that the live ones push to the right.
void WaveformPainter::drawBars() {
    const std::span stored(_state.storedSamples.constData(), _state.storedSamples.size());
    const std::span live(_state.liveSamples.constData(), _state.liveSamples.size());
    const double storedStep = _viewport.pixelsPerSample();

    // The stored take opens where the live samples go: at the insert, or else at its end.
    std::size_t split = stored.size();
    if (const auto insertMs = _viewport.scale().insertPositionMs; insertMs && !live.empty()) {
        const double insertX = _viewport.contentXOf(std::chrono::milliseconds(*insertMs));
        // An insert at content x 120 with 0.5 pixels per sample splits before sample 240. The
        // lower bound comes before the cast, as a negative number would become a huge unsigned
        // one; the upper bound keeps `first` and `subspan` within the samples.
        split = std::min(split,
                         static_cast<std::size_t>(std::max(0L, std::lround(insertX / storedStep))));
    }
    // Taken from the rounded sample index and not from `insertX`, so that the live run begins
    // exactly where the stored samples before it end.
    const double splitX = static_cast<double>(split) * storedStep;
    const Section before{.samples = stored.first(split), .pixelsPerSample = storedStep};

    if (_state.playing && !_state.isCapturing()) {
        // Clamped to the dirty range: a playhead left of it leaves the played strip empty, and one
        // right of it makes the strip fill the range.
        const double playhead =
            std::clamp(_viewport.contentXOf(_state.playbackPosition), _from, _to);
        // The bar under the playhead is drawn in both passes. The pale one comes first, and the
        // full colour then covers it up to the clip, so the bar changes colour exactly at the
        // playhead.
        drawSection(before, faded(recordedColor, 0.35), playhead, _to);
        _painter->save();
        _painter->setClipRect(QRectF(_from, 0, playhead - _from, _height), Qt::IntersectClip);
        drawSection(before, recordedColor, _from, playhead);
        _painter->restore();
    } else {
        drawSection(before, faded(recordedColor, 0.75), _from, _to);
    }
    drawSection(
        {.samples = live, .left = splitX, .pixelsPerSample = _viewport.livePixelsPerSample()},
        faded(liveColor, 0.45), _from, _to);
    // Empty unless live samples open the take before its end, as `split` is otherwise the number
    // of stored samples.
    drawSection({.samples = stored.subspan(split),
                 .left = splitX + _viewport.liveWidth(),
                 .pixelsPerSample = storedStep},
                faded(recordedColor, 0.75), _from, _to);
}

// Draws the bars of one run that touch the range from `from` to `to`. Bars are counted from the
// run's own left edge, so with `left` 100 and a step of 4, x 131 falls in bar 7.
void WaveformPainter::drawSection(const Section& section, const QColor& color, double from,
                                  double to) {
    const qsizetype count = std::ssize(section.samples);
    const int barCount =
        waveformBarCountInRun(static_cast<double>(count) * section.pixelsPerSample, _bars.step);
    const auto barAt = [&](double x) {
        return static_cast<int>(std::floor((x - section.left) / _bars.step));
    };
    const double leastHalf = _compact ? 1 : 1.5;
    const double mostHalf = maxHalfHeightShare * _height;
    const auto peak = _viewport.peakReference();

    // `barAt(from)` is negative when the run starts to the right of the range, hence the lower
    // bound. The added 1 takes in the bar that `to` falls in.
    for (int bar = std::max(0, barAt(from)); bar < std::min(barCount, barAt(to) + 1); ++bar) {
        const auto [start, end] =
            waveformBarSampleRange(bar, count, _bars.step, section.pixelsPerSample);
        if (start == end) {
            continue;
        }
        const double fraction =
            waveformBarHeightFraction(section.samples.subspan(start, end - start), peak);
        // Silence still shows as a short bar, because the half height starts at `leastHalf` and
        // not at 0.
        const double half = leastHalf + fraction * (mostHalf - leastHalf);
        // On whole pixels, so that the bars after a growing insert do not shimmer.
        const double left = std::round(section.left) + (bar + 0.5) * _bars.step - _bars.width / 2;
        // Even in an even view and odd in an odd one, so that it is centred on whole pixels.
        const int height = qRound(_height - 2 * std::floor(_height / 2 - half + 0.5));
        _painter->drawPixmap(QPointF(left, (_height - height) / 2),
                             barPicture({qRound(_bars.width), height}, color,
                                        _painter->device()->devicePixelRatioF()));
    }
}

// The two ends may come in either order, as a drag can go left. The fill is clamped to the dirty
// range, so a selection wholly outside it shrinks to zero width.
void WaveformPainter::drawSelection(const TimelineSelection& selection) {
    const double left = _viewport.contentXOf(std::min(selection.first, selection.second));
    const double right = _viewport.contentXOf(std::max(selection.first, selection.second));
    _painter->fillRect(QRectF(QPointF(std::clamp(left, _from, _to), 0),
                              QPointF(std::clamp(right, _from, _to), _height)),
                       faded(selectionColor, 0.18));
    for (const double x : {left, right}) {
        if (isNearView(x)) {
            drawVerticalLine(x, lineWidth, selectionColor);
            drawBox(*_painter, QRectF(x - 3, 0, 6, 8), {.color = selectionColor, .radius = 2});
        }
    }
}

void WaveformPainter::drawCursor(double x) {
    if (isNearView(x)) {
        drawVerticalLine(x, lineWidth, cursorColor);
        fillPolygon({{x, 0}, {x + 4, 4}, {x, 8}, {x - 4, 4}}, cursorColor);
    }
}

void WaveformPainter::drawPlayhead(double x) {
    if (isNearView(x)) {
        drawVerticalLine(x, lineWidth, cursorColor);
        fillPolygon({{x - 4, 0}, {x + 4, 0}, {x, 4}}, cursorColor);
        fillPolygon({{x - 4, _height}, {x + 4, _height}, {x, _height - 4}}, cursorColor);
    }
}

// Markers are drawn straight to the target unless the timeline is busy and has some to fade.
void WaveformPainter::drawVerseMarkers(std::optional<int> highlighted) {
    if (!_state.busy || (_state.verseMarkers.isEmpty() && _state.liveMarkers.isEmpty())) {
        drawMarkerList(highlighted);
        return;
    }
    // Faded as one layer, so that each badge still covers its own line.
    QPainter& target = *_painter;
    const double ratio = target.device()->devicePixelRatioF();
    QImage layer(QSize(target.device()->width(), target.device()->height()) * ratio,
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(colors::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHints(target.renderHints());
        // With the target's transform the same content x falls on the same pixel in the layer.
        painter.setTransform(target.transform());
        painter.setClipRect(QRectF(_from - labelReach, 0, _to - _from + 2 * labelReach, _height));
        // The drawing helpers all go through `_painter`, so it points at the layer's painter for
        // this one call. It has to be set back before the block ends, because that painter is
        // destroyed there.
        _painter = &painter;
        drawMarkerList(highlighted);
        _painter = &target;
    }
    target.save();
    // The layer was drawn with the transform already applied; keeping it here would shift the
    // markers twice. The clip set in `paint` still holds, so the round corners stay cut.
    target.resetTransform();
    target.setOpacity(opacity::disabled);
    target.drawImage(QPointF(), layer);
    target.restore();
}

// Draws all lines before the first badge, so that no marker's line runs across a neighbour's
// badge.
void WaveformPainter::drawMarkerList(std::optional<int> highlighted) {
    struct Shown {
        const TranslationVerseMarker* marker;
        double x;
        bool highlighted;
    };
    const WaveformScale scale = _viewport.scale();
    QList<Shown> shown;
    for (int index = 0; const auto& marker : _state.verseMarkers) {
        // The index counts through the whole list, so the filter on `isNearView` has to come
        // later. An empty `highlighted` equals no index.
        shown.append(
            {&marker, overlayXFromPositionMs(scale, marker.positionMs), highlighted == index++});
    }
    for (const auto& marker : _state.liveMarkers) {
        // Live markers are placed within the live samples, not on the stored take, so their
        // position is converted in that space.
        const OverlayPosition position{.ms = marker.positionMs,
                                       .space = WaveformOverlaySpace::liveTail};
        shown.append({&marker, overlayXFromPosition(scale, position), false});
    }
    shown.removeIf([this](const Shown& each) { return !isNearView(each.x); });

    QList<double> lines;
    for (const Shown& each : shown) {
        if (!each.highlighted) {
            lines.append(each.x);
        }
    }
    drawMarkerLines(lines);
    for (const Shown& each : shown) {
        drawMarker(*each.marker, each.x, each.highlighted);
    }
}

void WaveformPainter::drawMarkerLines(const QList<double>& xs) {
    // A long take seen whole can have thousands of markers in view.
    drawLineRun(*_painter, {.xs = xs,
                            .height = _height,
                            .width = lineWidth,
                            .color = faded(markerColor, 0.7),
                            .right = _to + labelReach});
}

void WaveformPainter::drawMarker(const TranslationVerseMarker& marker, double x, bool highlighted) {
    const QColor color = highlighted ? draggedMarkerColor : markerColor;
    if (highlighted) {
        drawVerticalLine(x, 2, color);
    }

    const TextStyle style{
        .size = _compact ? 8.0 : 10.0, .weight = 700, .color = colors::white, .leading = 1.3};
    const TextBlock text({{verseMarkerLabel(marker, _state.bookAbbreviations), style}}, labelReach,
                         {}, Qt::LeftToRight);
    // The badge begins 1 pixel left of the line and the text 3 pixels right of it, which leaves 4
    // pixels of padding on both sides: a text 20 wide gets a badge 28 wide.
    const QRectF badge(QPointF(x - 1, 0), text.size() + QSize(8, 4));
    drawBox(*_painter, badge, {.color = color, .radius = 3});
    text.draw(*_painter, QRectF(x + 3, 0, labelReach, badge.height()));

    const double side = _compact ? 3 : 4;
    const double tip = x + badge.width() / 2;
    fillPolygon(
        {{tip - side, badge.bottom()}, {tip + side, badge.bottom()}, {tip, badge.bottom() + side}},
        color);
}

void WaveformPainter::drawVerticalLine(double x, double thickness, const QColor& color,
                                       double top) {
    // A flat cap ends the line exactly at `top`; a square one would lengthen the short grid ticks.
    _painter->setPen(QPen(color, thickness, Qt::SolidLine, Qt::FlatCap));
    _painter->drawLine(QPointF(x, top), QPointF(x, _height));
}

void WaveformPainter::fillPolygon(std::initializer_list<QPointF> corners, const QColor& color) {
    // The pen left by `drawVerticalLine` would otherwise outline the shape. The corners must form
    // a convex polygon, as `drawConvexPolygon` requires.
    _painter->setPen(Qt::NoPen);
    _painter->setBrush(color);
    _painter->drawConvexPolygon(corners.begin(), static_cast<int>(corners.size()));
}

// A line outside the dirty range can still have a badge that reaches into it. With `_from` at 500,
// a marker at 350 is kept and one at 330 is dropped.
bool WaveformPainter::isNearView(double x) const {
    return x >= _from - labelReach && x <= _to + labelReach;
}

} // namespace orvel
