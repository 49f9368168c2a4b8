#include "models/take_merge/verse_marker_merge.h"

#include <algorithm>
#include <limits>
#include <span>

namespace orvel {
namespace {

using Marker = TranslationVerseMarker;

/// Null when no marker has the verses of `wanted`.
template <typename Markers>
auto* withSameVerses(Markers& markers, const Marker& wanted) {
    const auto found = std::ranges::find_if(markers, [&wanted](const Marker& marker) {
        return marker.verseStart == wanted.verseStart && marker.verseEnd == wanted.verseEnd;
    });
    return found == markers.end() ? nullptr : &*found;
}

void sortByVerse(QList<Marker>& markers) {
    std::ranges::stable_sort(markers, {}, [](const Marker& marker) {
        return std::pair(marker.verseStart, marker.lastVerse());
    });
}

Marker withMergedTexts(Marker local, const Marker& incoming, MarkerVerdicts verdicts) {
    const auto merge = [](QString& text, const QString& incomingText, bool incomingWins) {
        if (!incomingText.isEmpty() && (text.isEmpty() || incomingWins)) {
            text = incomingText;
        }
    };
    merge(local.backTranslation, incoming.backTranslation, verdicts.backTranslation);
    merge(local.transcription, incoming.transcription, verdicts.transcription);
    return local;
}

constexpr qint64 latestPosition = std::numeric_limits<qint64>::max();

/// `steps` milliseconds after `from`, or the latest position there is.
qint64 after(qint64 from, qint64 steps) {
    return from > latestPosition - steps ? latestPosition : from + steps;
}

/// Evenly between `previous` and `next` where there is room; otherwise a millisecond apart, and
/// never beyond a marker that follows. Positions and lengths come from other installs and may lie
/// as far apart as a position can, so the room between two is measured unsigned, where it fits.
void spreadNewVerses(std::span<Marker> run, qint64 previous, qint64 next, bool markerFollows) {
    const auto parts = static_cast<quint64>(run.size()) + 1;
    const quint64 room =
        next > previous ? static_cast<quint64>(next) - static_cast<quint64>(previous) : 0;
    for (quint64 step = 1; step < parts; ++step) {
        qint64& position = run[step - 1].positionMs;
        if (room >= parts) {
            const quint64 offset = room / parts * step + room % parts * step / parts;
            position = static_cast<qint64>(static_cast<quint64>(previous) + offset);
        } else if (!markerFollows) {
            position = after(previous, static_cast<qint64>(step));
        } else {
            position =
                room > 1 ? std::min(after(previous, static_cast<qint64>(step)), next - 1) : next;
        }
    }
}

} // namespace

QList<Marker> mergeVerseMarkers(const QList<Marker>& local, const QList<Marker>& incoming,
                                MarkerVerdicts verdicts) {
    if (incoming.isEmpty() && !verdicts.timing) {
        return local;
    }
    QList<Marker> merged = verdicts.timing ? QList<Marker>() : local;
    for (const Marker& marker : incoming) {
        if (verdicts.timing) {
            const Marker* known = withSameVerses(local, marker);
            merged.append(known ? withMergedTexts(*known, marker, verdicts) : marker);
            merged.last().positionMs = marker.positionMs;
        } else if (Marker* known = withSameVerses(merged, marker)) {
            *known = withMergedTexts(*known, marker, verdicts);
        } else if (verdicts.appendUnmatched) {
            merged.append(marker);
        }
    }
    sortByVerse(merged);
    return merged;
}

QList<Marker> withoutForeignMarkerTiming(QList<Marker> merged, const QList<Marker>& own,
                                         qint64 ownDurationMs) {
    sortByVerse(merged);
    Marker* const end = merged.data() + merged.size();
    Marker* firstNew = merged.data();
    qint64 previous = 0;
    for (Marker* marker = firstNew; marker != end; ++marker) {
        if (const Marker* known = withSameVerses(own, *marker)) {
            spreadNewVerses({firstNew, marker}, previous, known->positionMs, true);
            previous = marker->positionMs = known->positionMs;
            firstNew = marker + 1;
        }
    }
    spreadNewVerses({firstNew, end}, previous, ownDurationMs, false);
    return merged;
}

} // namespace orvel
