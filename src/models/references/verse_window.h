#pragma once

#include <QList>

#include <optional>

// `offsets` are the starts of the verses on one timeline, in ascending order.

namespace orvel {

/// A stretch of a timeline that is played by itself; never empty.
struct VerseWindow {
    /// The index of a window that is not one verse.
    static constexpr int noVerse = -1;

    int index = noVerse;
    qint64 startMs = 0;
    qint64 endMs = 0;

    bool operator==(const VerseWindow&) const = default;
};

[[nodiscard]] std::optional<VerseWindow> verseWindowForIndex(const QList<qint64>& offsets,
                                                             int index, qint64 totalMs);

/// The position, but one that falls a millisecond short of the first verse counts as its start.
[[nodiscard]] qint64 positionMsForVerseIndexing(const QList<qint64>& offsets, qint64 positionMs);

/// The verse that holds the position; the first verse for a position before it.
[[nodiscard]] std::optional<VerseWindow> verseWindowAtOffsets(const QList<qint64>& offsets,
                                                              qint64 positionMs, qint64 totalMs);

/// Where "previous" (a negative direction) or "next" goes. "Previous" restarts a verse that is well
/// under way, and reaches the lead-in before the first verse.
[[nodiscard]] std::optional<VerseWindow> adjacentVerseWindowAtOffsets(const QList<qint64>& offsets,
                                                                      qint64 positionMs,
                                                                      qint64 totalMs,
                                                                      int direction);

/// The stretch between two positions in either order; none when it is too short to hear.
[[nodiscard]] std::optional<VerseWindow> audioRangeWindow(qint64 aMs, qint64 bMs, qint64 totalMs);

/// The position kept inside the verse, so that its highlight never slips to the next one.
[[nodiscard]] qint64 clampHighlightMsToVerse(const QList<qint64>& offsets, qint64 positionMs,
                                             qint64 totalMs, int verseIndex);

} // namespace orvel
