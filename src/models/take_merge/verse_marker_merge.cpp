#include "models/take_merge/verse_marker_merge.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <optional>
#include <span>

namespace orvel {
namespace {

using Marker = TranslationVerseMarker;

/// The place of the first marker of each verse range in a list, found without a walk over the
/// list: a received take may carry thousands of markers.
class FirstOfEachRange {
public:
    explicit FirstOfEachRange(const QList<Marker>& markers) {
        _places.reserve(markers.size());
        for (qsizetype place = 0; place < markers.size(); ++place) {
            note(markers[place], place);
        }
    }

    /// A range noted before keeps its place.
    void note(const Marker& marker, qsizetype place) {
        if (!_places.contains(rangeOf(marker))) {
            _places.insert(rangeOf(marker), place);
        }
    }

    [[nodiscard]] std::optional<qsizetype> find(const Marker& marker) const {
        const auto found = _places.constFind(rangeOf(marker));
        return found == _places.cend() ? std::nullopt : std::make_optional(*found);
    }

private:
    /// Stored and received markers may give a single verse an end of its own, which is still
    /// that one verse: told apart, its texts would be lost to the other copy, or the verse doubled.
    using Range = std::pair<int, int>;
    static Range rangeOf(const Marker& marker) {
        return {marker.verseStart, marker.endOfRange().value_or(marker.verseStart)};
    }

    QHash<Range, qsizetype> _places;
};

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
    if (verdicts.timing) {
        const FirstOfEachRange localRanges(local);
        QList<Marker> merged;
        merged.reserve(incoming.size());
        for (const Marker& marker : incoming) {
            const auto known = localRanges.find(marker);
            merged.append(known ? withMergedTexts(local[*known], marker, verdicts) : marker);
            merged.last().positionMs = marker.positionMs;
        }
        sortByVerse(merged);
        return merged;
    }
    QList<Marker> merged = local;
    FirstOfEachRange mergedRanges(merged);
    for (const Marker& marker : incoming) {
        if (const auto known = mergedRanges.find(marker)) {
            merged[*known] = withMergedTexts(merged[*known], marker, verdicts);
        } else if (verdicts.appendUnmatched) {
            mergedRanges.note(marker, merged.size());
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
    const FirstOfEachRange ownRanges(own);
    qint64 previous = 0;
    for (Marker* marker = firstNew; marker != end; ++marker) {
        if (const auto known = ownRanges.find(*marker)) {
            const qint64 position = own[*known].positionMs;
            spreadNewVerses({firstNew, marker}, previous, position, true);
            previous = marker->positionMs = position;
            firstNew = marker + 1;
        }
    }
    spreadNewVerses({firstNew, end}, previous, ownDurationMs, false);
    return merged;
}

} // namespace orvel
