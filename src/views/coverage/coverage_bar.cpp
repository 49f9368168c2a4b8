/*
 * Turns a book's verse counts into coloured segments and paints them as one rounded bar. Both
 * builders finish in `completed`, which adds a track for the remaining verses and removes empty
 * segments, so their lists add up to at least one verse. `drawCoverageBar` divides by that sum, so
 * a list from elsewhere must not add up to zero. The order of a list is the order along the bar,
 * from the start side.
 */
#include "views/coverage/coverage_bar.h"

#include "models/coverage/coverage_books.h"
#include "models/coverage/coverage_filters.h"
#include "models/projects/stage_labels.h"
#include "views/kit/controls/pills.h"
#include "views/status/recording_status_visuals.h"

#include <QPainter>
#include <QPainterPath>

#include <numeric>

namespace orvel {
namespace {

constexpr double barRadius = 5;
constexpr double dividerWidth = 1.5;

int verseSum(const QList<BarSegment>& segments) {
    return std::accumulate(segments.begin(), segments.end(), 0,
                           [](int sum, const BarSegment& segment) { return sum + segment.verses; });
}

/// Adds the track for the verses that are left, and drops what is empty.
QList<BarSegment> completed(QList<BarSegment> segments, const CoverageBook& book) {
    // With 30 of 100 verses counted, the track gets 70. A book with a total of 0 still gets a
    // track of 1, and counts that reach or exceed the total give a track of zero or less, which is
    // dropped below.
    segments.append(
        {colors::surfaceContainerHighest, std::max(book.totalVerses, 1) - verseSum(segments)});
    segments.removeIf([](const BarSegment& segment) { return segment.verses <= 0; });
    return segments;
}

QList<BarSegment> byStatus(const StatusVerseBuckets& verses) {
    return {{recordingStatusVisualsFor(RecordingStatus::affirmed).color, verses.affirmed},
            {recordingStatusVisualsFor(RecordingStatus::refined).color, verses.refined},
            {recordingStatusVisualsFor(RecordingStatus::draft).color, verses.draft},
            {partialCoverageColor, verses.partial}};
}

} // namespace

QList<BarSegment> statusBarSegments(const CoverageBook& book) {
    return completed(byStatus(book.verses), book);
}

QList<BarSegment> stageBarSegments(const CoverageBook& book, const StageFilter& filter) {
    if (filter.chosen().size() == 1) {
        const auto stage = *filter.chosen().begin();
        return completed(byStatus(statusVerseBucketsForStage(book.stageRows(), stage)), book);
    }
    // With no stage or several chosen, the segments cover all of the book's stage rows, not just
    // the chosen stages.
    const SlateVerseBuckets buckets = slateVerseBuckets(book.stageRows());
    QList<BarSegment> segments;
    for (const auto& [stage, verses] : buckets.byStage) {
        segments.append({coverageStageColor(stage, filter.axis().count), verses});
    }
    segments.append({colors::noStage, buckets.noStage});
    segments.append({partialCoverageColor, buckets.partial});
    return completed(segments, book);
}

QColor coverageStageColor(std::optional<int> stage, int stageCount) {
    return stage ? stageSlateColor(*stage, stageCount) : colors::noStage;
}

void drawCoverageBar(QPainter& painter, const QRect& rect, const QList<BarSegment>& segments) {
    QPainterPath bar;
    bar.addRoundedRect(rect, barRadius, barRadius);
    const double pixelsPerVerse = static_cast<double>(rect.width()) / verseSum(segments);
    const bool mirrored = directionOf(painter) == Qt::RightToLeft;
    painter.setRenderHint(QPainter::Antialiasing);

    double end = 0;
    for (const BarSegment& segment : segments) {
        // The divider is taken from the start of the segment that follows it: at 2 pixels a verse,
        // segments of 30 and 70 verses run from 0 to 60 and from 61.5 to 200.
        const double start = end > 0 ? end + dividerWidth : 0;
        // One verse of a long book still shows.
        end = std::max(end + segment.verses * pixelsPerVerse, start + 1);
        QPainterPath stretch;
        stretch.addRect(rect.x() + (mirrored ? rect.width() - end : start), rect.y(), end - start,
                        rect.height());
        // Least widths can push the last segments beyond the rectangle. The intersection cuts that
        // off and also rounds the bar's outer corners.
        painter.fillPath(bar.intersected(stretch), segment.color);
    }
}

} // namespace orvel
