/*
 * Chooses which verse labels fit above a progress track, and paints them with ticks for the
 * markers. The `setLabels` overloads do the costly part: they measure the texts, on a worker when
 * there are many, and keep the widths and the chosen labels. `paintVerseMarkerLabels` reads that
 * state without changing it, and only shifts or drops labels at the edges of the view. The choice
 * is a single pass from left to right, in which the active and selected labels push out others.
 * All of this counts on `xs` being in ascending order.
 */
#include "views/audio_cards/verse_track_labels.h"

#include "utils/async.h"
#include "views/audio_cards/card_colors.h"
#include "views/kit/theme/painting.h"
#include "views/kit/theme/text_block.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace orvel {
namespace {

/// Beyond this many, measuring the labels would take the window longer than a frame.
constexpr qsizetype labelsMeasuredAtOnce = 400;
// WCAG's level AA asks for 4.5 for text of normal size, and for 3 for graphics such as the ticks.
constexpr double textContrast = 4.5;
constexpr double tickContrast = 3;
constexpr int contrastSteps = 20;

constexpr double labelGap = 2;
constexpr double pillPadding = 4;
constexpr double pillRadius = 8;
// Measuring and painting both start from this style, made bold for active and selected labels. If
// the two differed, labels would outgrow the room kept for them.
constexpr TextStyle plainStyle = type::labelMedium.semiBold().withLeading(1.17);

// Relative luminance, from 0 for black to 1 for white. It ignores alpha, so a see-through colour
// must first be mixed with what lies under it.
double luminance(const QColor& color) {
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

// The candidates are tried in order and the first to reach `leastRatio` wins, so the accent is
// kept wherever it is readable enough.
QColor pickForeground(const QColor& background, const QColor& accent, double leastRatio) {
    QList<QColor> candidates{accent, colors::onPrimaryContainer, colors::onSurface, colors::white,
                             colors::black};
    const QColor base = luminance(background) > 0.5 ? colors::black : colors::white;
    for (int step = 1; step <= contrastSteps; ++step) {
        candidates.append(mixed(background, base, static_cast<double>(step) / contrastSteps));
    }
    const auto found = std::ranges::find_if(candidates, [&](const QColor& candidate) {
        return contrastRatio(candidate, background) >= leastRatio;
    });
    return found == candidates.end() ? base : *found;
}

// Labels closer than `labelGap` count as overlapping: after one that ends at 10, the next fits
// from 12 on, but not from 11.
bool overlap(const LabelExtents& a, const LabelExtents& b) {
    return a.left < b.right + labelGap && b.left < a.right + labelGap;
}

bool isSelected(const VerseTrackLabels& labels, int index) {
    return labels.range && labels.range->contains(index);
}

/// The active label, and the selected ones: all of them if they fit, else the first and the last.
QList<bool> forcedLabels(const VerseTrackLabels& labels, const QList<LabelExtents>& extents) {
    QList<bool> forced(extents.size());
    // An index of -1 stands for no active label.
    if (labels.activeIndex >= 0 && labels.activeIndex < forced.size()) {
        forced[labels.activeIndex] = true;
    }
    // A range that reaches past the labels is ignored whole, which keeps the iterators below in
    // bounds.
    if (labels.range && labels.range->isWithin(extents.size())) {
        const auto [first, last] = *labels.range;
        const auto end = extents.begin() + last + 1;
        // Comparing neighbours is enough, as the labels run from left to right. If 2 to 5 are
        // selected and 3 touches 4, the range forces only 2 and 5. A single selected label has no
        // pair to compare, so it is not crowded.
        const bool crowded = std::adjacent_find(extents.begin() + first, end, overlap) != end;
        for (int index = first; index <= last; ++index) {
            forced[index] = forced[index] || !crowded || index == first || index == last;
        }
    }
    return forced;
}

/// The labels chosen so far, in the order they were chosen, found by where they start: a take may
/// have tens of thousands of verses, and each label is checked only against its neighbours.
class ShownLabels {
public:
    // Keeps a reference to `extents`, which must outlive this object. The widest label bounds how
    // far to the left an overlapping neighbour may start.
    explicit ShownLabels(const QList<LabelExtents>& extents)
        : _extents(extents), _alive(extents.size()) {
        for (const LabelExtents& extent : extents) {
            _widest = std::max(_widest, extent.right - extent.left);
        }
    }

    [[nodiscard]] bool isEmpty() const { return _byLeft.empty(); }
    [[nodiscard]] bool contains(int index) const {
        return index >= 0 && index < _alive.size() && _alive[index];
    }
    // Call only when `isEmpty` is false. Removed labels stay in `_order` until they are met here,
    // so this trims them off the end before it answers.
    [[nodiscard]] int last() {
        while (!_alive[_order.back()]) {
            _order.removeLast();
        }
        return _order.back();
    }

    void append(int index) {
        _order.append(index);
        _alive[index] = true;
        // Labels come nearly in order of where they start: this inserts at or near the end.
        const Entry entry{_extents[index].left, index};
        _byLeft.insert(std::ranges::upper_bound(_byLeft, entry.first, {}, &Entry::first), entry);
    }

    // Marks the overlapped labels as dead, then erases them from `_byLeft`, which so holds living
    // labels only. `_order` is left as it is, because `last` and `inOrder` pass over the dead
    // ones.
    void removeOverlapping(const LabelExtents& extent) {
        const auto from = _byLeft.begin() + (firstNear(extent) - _byLeft.cbegin());
        const auto to = _byLeft.begin() + (endNear(extent) - _byLeft.cbegin());
        for (auto each = from; each != to; ++each) {
            if (overlap(extent, _extents[each->second])) {
                _alive[each->second] = false;
            }
        }
        _byLeft.erase(
            std::remove_if(from, to, [this](const Entry& entry) { return !_alive[entry.second]; }),
            to);
    }

    [[nodiscard]] bool anyOverlapping(const LabelExtents& extent,
                                      const std::function<bool(int)>& among) const {
        return std::any_of(firstNear(extent), endNear(extent), [&](const auto& entry) {
            return among(entry.second) && overlap(extent, _extents[entry.second]);
        });
    }

    [[nodiscard]] QList<int> inOrder() const {
        QList<int> order = _order;
        order.removeIf([this](int index) { return !_alive[index]; });
        return order;
    }

private:
    using Entry = std::pair<double, int>;
    using ByLeft = std::vector<Entry>;

    // A pixel to spare, for the rounding of the bounds.
    [[nodiscard]] ByLeft::const_iterator firstNear(const LabelExtents& extent) const {
        // A label that reaches `extent` starts at most the widest width and the gap before it:
        // with a widest label of 40 and a left of 100, the search begins at 57.
        return std::ranges::lower_bound(_byLeft, extent.left - _widest - labelGap - 1, {},
                                        &Entry::first);
    }
    [[nodiscard]] ByLeft::const_iterator endNear(const LabelExtents& extent) const {
        return std::ranges::upper_bound(_byLeft, extent.right + labelGap + 1, {}, &Entry::first);
    }

    const QList<LabelExtents>& _extents;
    double _widest = 0;
    QList<bool> _alive;
    QList<int> _order;
    ByLeft _byLeft;
};

} // namespace

// Mixing by alpha gives the colour that is really seen. The ratio runs from 1 for equal colours to
// 21 for black on white, and the 0.05 keeps the divisor above zero.
double contrastRatio(const QColor& foreground, const QColor& background) {
    const double over = luminance(mixed(background, foreground, foreground.alphaF()));
    const double under = luminance(background);
    return (std::max(over, under) + 0.05) / (std::min(over, under) + 0.05);
}

VerseTrackLabelPalette VerseTrackLabelPalette::resolve(const QColor& accent,
                                                       const QColor& background) {
    const QColor text = pickForeground(background, accent, textContrast);
    const QColor tick = pickForeground(background, accent, tickContrast);
    // The selection colour is judged separately for labels and ticks: at a ratio of 3.5 the ticks
    // take it, while the labels fall back to `text`.
    const double selectionContrast = contrastRatio(colors::selectionAccent, background);
    return {.labelColor = text,
            .activeLabelColor = colors::white,
            .rangeLabelColor = selectionContrast >= textContrast ? colors::selectionAccent : text,
            .tickColor = tick,
            .activeTickColor = accent,
            .rangeTickColor = selectionContrast >= tickContrast ? colors::selectionAccent : tick};
}

LabelExtents labelHorizontalExtents(bool isActive, double textWidth, double trackWidth, double x) {
    const double width = textWidth + (isActive ? 2 * pillPadding : 0);
    // On a track of 200, a text of 30 at x 195 moves from 180 back to 170. The inner `max` keeps
    // the upper bound from falling below zero: a label wider than the track starts at 0 and runs
    // past its end.
    const double left = std::clamp(x - width / 2, 0.0, std::max(0.0, trackWidth - width));
    return {.left = left, .right = left + width};
}

QList<int> visibleLabelIndices(const VerseTrackLabels& labels, const QList<double>& textWidths) {
    if (labels.xs.size() != textWidths.size()) {
        return {};
    }
    QList<LabelExtents> extents;
    for (int index = 0; index < textWidths.size(); ++index) {
        extents.append(labelHorizontalExtents(index == labels.activeIndex, textWidths[index],
                                              labels.trackWidth, labels.xs[index]));
    }
    const QList<bool> forced = forcedLabels(labels, extents);

    ShownLabels shown(extents);
    // With extents 0 to 20, 15 to 35 and 25 to 45 and none forced, the first and third show. If
    // the second is active, it pushes out the first and blocks the third.
    for (int index = 0; index < extents.size(); ++index) {
        const LabelExtents& extent = extents[index];
        if (forced[index]) {
            // Once the active label is in, even a forced one gives way to it. Before that, a
            // forced label removes whatever it overlaps, forced or not.
            if (shown.contains(labels.activeIndex) &&
                overlap(extent, extents[labels.activeIndex])) {
                continue;
            }
            shown.removeOverlapping(extent);
            shown.append(index);
        } else if (shown.isEmpty() ||
                   (extent.left >= extents[shown.last()].right + labelGap &&
                    !shown.anyOverlapping(extent, [&](int other) { return forced[other]; }))) {
            shown.append(index);
        }
    }
    return shown.inOrder();
}

QList<std::pair<int, LabelExtents>> labelsInView(const VerseTrackLabels& labels,
                                                 const QList<int>& shown,
                                                 const QList<LabelExtents>& extents, double from,
                                                 double to) {
    QList<std::pair<int, LabelExtents>> placed;
    QList<bool> moved;
    for (int place = 0; place < shown.size(); ++place) {
        const int index = shown[place];
        // The tick decides, not the label: one whose tick is out of view is left out even if its
        // text would reach in.
        if (const double x = labels.xs.value(index); x < from || x > to) {
            continue;
        }
        // `extents` runs parallel to `shown`, so it is read by place and not by marker index.
        LabelExtents extent = extents[place];
        const double width = extent.right - extent.left;
        const double left = std::clamp(extent.left, from, std::max(from, to - width));
        // An exact comparison works here, since `clamp` returns a value within its bounds
        // unchanged.
        moved.append(left != extent.left);
        placed.append({index, {.left = left, .right = left + width}});
    }
    // Only the first and the last can have moved, each toward its neighbour.
    for (int place = static_cast<int>(placed.size()) - 1; place >= 0; --place) {
        // In a view from 100 to 300, a label at 90 to 120 moves to 100 to 130. If its neighbour
        // stands unmoved at 125, the moved one goes. Going backwards, a removal does not shift the
        // places still to be visited.
        const auto coversNeighbour = [&](int neighbour) {
            return neighbour >= 0 && neighbour < placed.size() && !moved[neighbour] &&
                   overlap(placed[place].second, placed[neighbour].second);
        };
        if (moved[place] && (coversNeighbour(place - 1) || coversNeighbour(place + 1))) {
            placed.removeAt(place);
            moved.removeAt(place);
        }
    }
    return placed;
}

QList<double> VerseTrackLabelPainting::measureTexts(const QStringList& texts) {
    QList<double> widths;
    widths.reserve(texts.size());
    for (const QString& text : texts) {
        widths.append(textWidth(text, plainStyle));
    }
    return widths;
}

void VerseTrackLabelPainting::setLabels(const VerseTrackLabels& labels) {
    if (labels == _labels) {
        return;
    }
    if (holdsOtherTexts(labels)) {
        setLabels(labels, measureTexts(labels.texts));
    } else {
        // The same texts need no new measuring. If a worker still has them, passing no widths
        // keeps the labels waiting for it.
        setLabels(labels, _isMeasured ? std::optional(_plainWidths) : std::nullopt);
    }
}

void VerseTrackLabelPainting::setLabels(const VerseTrackLabels& labels, const QObject& track,
                                        std::function<void()> onMeasured) {
    if (holdsOtherTexts(labels) && labels.texts.size() > labelsMeasuredAtOnce) {
        // This must come before the launch: it raises `_textsGiven`, and the worker's result is
        // accepted only under that new number.
        setLabels(labels, std::nullopt);
        launch(measureOnWorker(&track, labels.texts, _textsGiven, std::move(onMeasured)));
    } else {
        setLabels(labels);
    }
}

// The track holds this painting, so while the track lives, so does this.
QCoro::Task<> VerseTrackLabelPainting::measureOnWorker(const QObject* track, QStringList texts,
                                                       quint64 given,
                                                       std::function<void()> onMeasured) {
    QList<double> widths =
        co_await guarded(track, offThread([texts] { return measureTexts(texts); }));
    // Other texts came during the wait, so these widths belong to none of the current labels, and
    // `onMeasured` is not called.
    if (given != _textsGiven) {
        co_return;
    }
    // Takes the labels as they are now: positions, active verse or selection may have changed
    // during the wait while the texts stayed the same.
    setLabels(VerseTrackLabels(_labels), std::move(widths));
    onMeasured();
}

void VerseTrackLabelPainting::setLabels(const VerseTrackLabels& labels,
                                        std::optional<QList<double>> measured) {
    // Compare before `_labels` is overwritten below, or no change of texts would ever be noticed.
    if (holdsOtherTexts(labels)) {
        ++_textsGiven;
    }
    _isMeasured = measured.has_value();
    // Widths that are given must match the texts one to one. Until they are known, zeros hold
    // their places.
    _plainWidths = measured ? *std::move(measured) : QList<double>(labels.texts.size());
    _labels = labels;
    // The plain widths are kept apart from the bold ones, so that moving the active verse from 5
    // to 6 with nothing selected measures one text again, not all of them.
    _widths = _plainWidths;
    if (!_isMeasured) {
        _shown.clear();
        return;
    }
    for (int index = 0; index < _widths.size(); ++index) {
        if (index == labels.activeIndex || isSelected(labels, index)) {
            _widths[index] = textWidth(labels.texts[index], plainStyle.bold());
        }
    }
    _shown = visibleLabelIndices(labels, _widths);
}

void VerseTrackLabelPainting::paintVerseMarkerLabels(QPainter& painter,
                                                     const VerseTrackLabelPalette& palette,
                                                     double tickTop, double tickBottom, double from,
                                                     double to) const {
    if (_labels.xs.size() != _labels.texts.size()) {
        return;
    }
    // A tick covers the one before it in the same column of pixels, unless either lets it show
    // through: a take zoomed out to fit may have thousands of ticks in a few hundred columns.
    const bool opaque = palette.tickColor.alpha() == 255 && palette.rangeTickColor.alpha() == 255 &&
                        palette.activeTickColor.alpha() == 255;
    const qsizetype count = _labels.xs.size();
    for (qsizetype index = 0; index < count; ++index) {
        const double x = _labels.xs[index];
        if (x < from - 1 || x > to + 1) {
            continue;
        }
        // Ticks at 10.2 and 10.7 share column 10, so only the second is painted. The last
        // condition makes sure that the next tick is itself painted; otherwise the column would
        // stay empty.
        const bool covered = opaque && index + 1 < count &&
                             std::floor(_labels.xs[index + 1]) == std::floor(x) &&
                             _labels.xs[index + 1] <= to + 1;
        if (!covered) {
            const QColor& resting = isSelected(_labels, static_cast<int>(index))
                                        ? palette.rangeTickColor
                                        : palette.tickColor;
            painter.fillRect(QRectF(std::floor(x), tickTop, 1, tickBottom - tickTop),
                             index == _labels.activeIndex ? palette.activeTickColor : resting);
        }
    }
    QList<LabelExtents> extents;
    for (const int index : _shown) {
        extents.append(extentsOf(index));
    }
    for (const auto& [index, placed] : labelsInView(_labels, _shown, extents, from, to)) {
        paintLabel(painter, palette, index, placed, tickTop);
    }
}

void VerseTrackLabelPainting::paintLabel(QPainter& painter, const VerseTrackLabelPalette& palette,
                                         int index, LabelExtents extents, double tickTop) const {
    const auto [left, right] = extents;
    const double height = plainStyle.lineHeight();
    // The box ends one pixel above the ticks. The active label's pill grows by a pixel above and
    // below, so it reaches down to `tickTop`.
    const QRectF box(left, tickTop - height - 1, right - left, height);
    TextStyle style = plainStyle.colored(palette.labelColor);
    if (index == _labels.activeIndex) {
        drawBox(painter, box.adjusted(0, -1, 0, 1),
                {.color = palette.activeTickColor, .radius = pillRadius});
        style = plainStyle.bold().colored(palette.activeLabelColor);
    } else if (isSelected(_labels, index)) {
        style = plainStyle.bold().colored(palette.rangeLabelColor);
    }
    // The extra pixel on each side gives the text room without moving its centre.
    drawText(painter, box.adjusted(-1, 0, 1, 0), _labels.texts[index], style,
             {.align = TextAlign::Center, .direction = Qt::LeftToRight});
}

// Uses the same widths and rule as the choice in `visibleLabelIndices`, so labels are painted
// where they were checked. `index` must be a valid label.
LabelExtents VerseTrackLabelPainting::extentsOf(int index) const {
    return labelHorizontalExtents(index == _labels.activeIndex, _widths[index], _labels.trackWidth,
                                  _labels.xs[index]);
}

} // namespace orvel
