#pragma once

#include "utils/task.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;
class QPainter;

namespace orvel {

/// Two indexes into a track's markers, both included.
struct MarkerRange {
    int first = 0;
    int last = 0;

    [[nodiscard]] bool contains(int index) const { return first <= index && index <= last; }
    [[nodiscard]] bool isWithin(qsizetype count) const {
        return 0 <= first && first <= last && last < count;
    }

    bool operator==(const MarkerRange&) const = default;
};

/// The colours of a track's labels and ticks, chosen to be readable on its background.
struct VerseTrackLabelPalette {
    QColor labelColor;
    QColor activeLabelColor;
    QColor rangeLabelColor;
    QColor tickColor;
    /// The accent, which also fills the pill of the active label.
    QColor activeTickColor;
    QColor rangeTickColor;

    [[nodiscard]] static VerseTrackLabelPalette resolve(const QColor& accent,
                                                        const QColor& background);
};

/// The verse labels of a track, from left to right.
struct VerseTrackLabels {
    QStringList texts;
    QList<double> xs;
    double trackWidth = 0;
    /// The current verse, whose label always shows.
    int activeIndex = -1;
    /// Selected verses, whose labels come before the others.
    std::optional<MarkerRange> range;

    bool operator==(const VerseTrackLabels&) const = default;
};

struct LabelExtents {
    double left = 0;
    double right = 0;

    bool operator==(const LabelExtents&) const = default;
};

/// As WCAG defines it, with the foreground laid over the background.
[[nodiscard]] double contrastRatio(const QColor& foreground, const QColor& background);

/// Centred on `x` and kept inside the track; for the active label, with its pill.
[[nodiscard]] LabelExtents labelHorizontalExtents(bool isActive, double textWidth,
                                                  double trackWidth, double x);

/// The labels that can show without overlapping, in ascending order.
[[nodiscard]] QList<int> visibleLabelIndices(const VerseTrackLabels& labels,
                                             const QList<double>& textWidths);

/// Where the shown labels go in a view of the track from `from` to `to`: those whose tick is in
/// view, moved inside it where they would be cut at its edge. A label that would then cover
/// another that needed no move is left out.
[[nodiscard]] QList<std::pair<int, LabelExtents>> labelsInView(const VerseTrackLabels& labels,
                                                               const QList<int>& shown,
                                                               const QList<LabelExtents>& extents,
                                                               double from, double to);

/// Paints a tick for each verse marker and the labels that fit above them. It measures only when
/// the labels change, so keep one for the life of the track.
class VerseTrackLabelPainting {
public:
    /// What `setLabels` measures of each text. It needs no window, so it may run on a worker.
    [[nodiscard]] static QList<double> measureTexts(const QStringList& texts);

    void setLabels(const VerseTrackLabels& labels);
    /// As `setLabels`, with the texts measured by `measureTexts` already, or, while they are being
    /// measured, without: until then only the ticks are painted.
    void setLabels(const VerseTrackLabels& labels, std::optional<QList<double>> measured);
    /// As `setLabels`, for the labels of `track`, which holds this painting: thousands of new
    /// texts, which would hold the window longer than a frame, are measured on a worker, and until
    /// then only the ticks are painted. `onMeasured` runs once they are, unless other texts came
    /// meanwhile.
    void setLabels(const VerseTrackLabels& labels, const QObject& track,
                   std::function<void()> onMeasured);
    /// Whether the labels' texts differ from those measured or being measured.
    [[nodiscard]] bool holdsOtherTexts(const VerseTrackLabels& labels) const {
        return labels.texts != _labels.texts;
    }
    [[nodiscard]] const VerseTrackLabels& labels() const { return _labels; }
    /// Where the label of `index` stands on the track, when no edge of a view moves it.
    [[nodiscard]] LabelExtents extentsOf(int index) const;

    /// Paints what lies between the track's x `from` and `to`, in the track's coordinates. A label
    /// whose tick shows is kept whole inside that view, unless it would then cover another.
    void paintVerseMarkerLabels(QPainter& painter, const VerseTrackLabelPalette& palette,
                                double tickTop, double tickBottom, double from, double to) const;

private:
    void paintLabel(QPainter& painter, const VerseTrackLabelPalette& palette, int index,
                    LabelExtents extents, double tickTop) const;

    QCoro::Task<> measureOnWorker(const QObject* track, QStringList texts, quint64 given,
                                  std::function<void()> onMeasured);

    VerseTrackLabels _labels;
    /// Counts the texts given, so that a measure that they outran is dropped.
    quint64 _textsGiven = 0;
    QList<double> _plainWidths;
    /// Whether `_plainWidths` are those of the texts, rather than waiting for them.
    bool _isMeasured = true;
    QList<double> _widths;
    QList<int> _shown;
};

} // namespace orvel
