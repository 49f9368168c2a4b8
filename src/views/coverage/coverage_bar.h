#pragma once

#include <QColor>
#include <QList>

#include <optional>

class QPainter;
class QRect;

namespace orvel {

class StageFilter;
struct CoverageBook;

/// A stretch of a book's bar, as wide as its share of the verses.
struct BarSegment {
    QColor color;
    int verses = 0;

    bool operator==(const BarSegment&) const = default;
};

[[nodiscard]] QList<BarSegment> statusBarSegments(const CoverageBook& book);
/// By stage or, while a single chip is on, by status within that stage.
[[nodiscard]] QList<BarSegment> stageBarSegments(const CoverageBook& book,
                                                 const StageFilter& filter);
/// The grey of a stage, or of the passages without one.
[[nodiscard]] QColor coverageStageColor(std::optional<int> stage, int stageCount);

void drawCoverageBar(QPainter& painter, const QRect& rect, const QList<BarSegment>& segments);

} // namespace orvel
