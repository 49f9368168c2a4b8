#pragma once

#include "models/takes/translation_verse_marker.h"

#include <QList>

#include <optional>

// What presses on a take's track mean. Markers and their offsets are in order of position.

namespace orvel {

class AppLocalizations;

/// A stretch of a take; its start is never after its end.
struct TakeRange {
    qint64 startMs = 0;
    qint64 endMs = 0;

    [[nodiscard]] qint64 lengthMs() const { return endMs - startMs; }

    bool operator==(const TakeRange&) const = default;
};

/// The markers whose verses make up a selected range.
struct VerseRange {
    int first = 0;
    int last = 0;
    /// The next long press extends the range from here.
    std::optional<int> anchor{};

    bool operator==(const VerseRange&) const = default;
};

struct TrackSelection {
    TakeRange range;
    /// None for a range that was not chosen by verses.
    std::optional<VerseRange> verses{};

    bool operator==(const TrackSelection&) const = default;
};

[[nodiscard]] QList<qint64> markerOffsets(const QList<TranslationVerseMarker>& markers);

[[nodiscard]] double trackXOf(qint64 ms, double zoom);

/// The last marker at or before `ms`.
[[nodiscard]] std::optional<int> markerIndexAt(const QList<qint64>& offsets, qint64 ms);

/// The nearest marker that a tap at `x` of the track reaches; the first of equally near ones. Only
/// a marker whose verse has a stretch of the take to play counts: one at or past the end, or one
/// that shares its moment with the next, is seen past, so that the tap still seeks.
[[nodiscard]] std::optional<int> markerNearTap(const QList<qint64>& offsets, qint64 durationMs,
                                               double x, double zoom);

/// What a long press selects: the lead-in before the first marker, one verse, or the verses from
/// the anchor that an earlier press left. None where there is no verse to select.
[[nodiscard]] std::optional<TrackSelection> selectionForHold(const QList<qint64>& offsets,
                                                             qint64 durationMs, qint64 pressMs,
                                                             std::optional<int> anchor);

/// "v. 3–5"; none for a range that touches no verse.
[[nodiscard]] std::optional<QString>
verseLabelsForRange(const QList<TranslationVerseMarker>& markers, TakeRange range,
                    const AppLocalizations& l10n);

} // namespace orvel
