/*
 * Turns the starts of verses and a position on the timeline into stretches to play. The look-ups
 * by position first settle which verse the position counts for, and `verseWindowForIndex` then
 * cuts that verse's stretch, up to the next start or the end of the audio. Verses that share a
 * start, or lie past the end, have no stretch, so stepping to a neighbour skips them. Nothing is
 * kept between calls.
 */
#include "models/references/verse_window.h"

#include <algorithm>

namespace orvel {
namespace {

constexpr qint64 restartVerseAfterMs = 500;
constexpr qint64 shortestRangeMs = 100;

/// The verse before the first later one that starts after the position.
int verseIndexAt(const QList<qint64>& offsets, qint64 positionMs) {
    // `offsets` must not be empty, which the callers check first. The search begins at the second
    // verse, so a position before the first still gives 0. With starts 0, 4000 and 9000, position
    // 4000 stops at 9000 and gives 1.
    const auto ahead = std::find_if(offsets.begin() + 1, offsets.end(),
                                    [positionMs](qint64 offset) { return offset > positionMs; });
    return static_cast<int>(ahead - offsets.begin()) - 1;
}

} // namespace

std::optional<VerseWindow> verseWindowForIndex(const QList<qint64>& offsets, int index,
                                               qint64 totalMs) {
    if (totalMs <= 0 || index < 0 || index >= offsets.size()) {
        return std::nullopt;
    }
    // `start` is clamped first because it is the lower bound for `end`. With starts 0, 4000 and
    // 9000 and a total of 12000, index 2 gives 9000 to 12000, as the last verse runs to the total.
    const qint64 start = std::clamp<qint64>(offsets[index], 0, totalMs);
    const qint64 end = std::clamp(offsets.value(index + 1, totalMs), start, totalMs);
    return start < end ? std::optional(VerseWindow{index, start, end}) : std::nullopt;
}

qint64 positionMsForVerseIndexing(const QList<qint64>& offsets, qint64 positionMs) {
    // The last test fails just for a position before the first verse. With a first start of 1000,
    // 999 becomes 1000 while 998 stays. A later start at 4000 does not pull 3999 forward.
    if (offsets.isEmpty() || offsets.contains(positionMs) ||
        positionMs >= offsets[verseIndexAt(offsets, positionMs)]) {
        return positionMs;
    }
    return offsets.contains(positionMs + 1) ? positionMs + 1 : positionMs;
}

std::optional<VerseWindow> verseWindowAtOffsets(const QList<qint64>& offsets, qint64 positionMs,
                                                qint64 totalMs) {
    if (offsets.isEmpty()) {
        return std::nullopt;
    }
    const int index = verseIndexAt(offsets, positionMsForVerseIndexing(offsets, positionMs));
    return verseWindowForIndex(offsets, index, totalMs);
}

namespace {

/// The first verse from `index` on, going by `step`, that can be played: of verses that begin at
/// one moment only the last has a stretch of its own.
std::optional<VerseWindow> playableVerseWindow(const QList<qint64>& offsets, int index, int step,
                                               qint64 totalMs) {
    // `step` must not be 0, or a verse without a stretch would be tried forever.
    for (; index >= 0 && index < offsets.size(); index += step) {
        if (const auto window = verseWindowForIndex(offsets, index, totalMs)) {
            return window;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<VerseWindow> adjacentVerseWindowAtOffsets(const QList<qint64>& offsets,
                                                        qint64 positionMs, qint64 totalMs,
                                                        int direction) {
    if (offsets.isEmpty() || direction == 0) {
        return std::nullopt;
    }
    const qint64 position = positionMsForVerseIndexing(offsets, positionMs);
    // A verse marked at the very end has no stretch: a playhead that stands there is in the last
    // verse that has one.
    const auto current = playableVerseWindow(offsets, verseIndexAt(offsets, position), -1, totalMs);
    if (!current) {
        return std::nullopt;
    }
    // A current verse was found, so `totalMs` is above 0 and the bounds are in order.
    const qint64 leadInEnd = std::clamp<qint64>(offsets.first(), 0, totalMs);
    if (direction > 0) {
        // Index 0 also stands for a position in the lead-in, so going on from `current->index + 1`
        // there would skip the first verse.
        const bool inLeadIn = leadInEnd > 0 && position < leadInEnd;
        return playableVerseWindow(offsets, inLeadIn ? 0 : current->index + 1, 1, totalMs);
    }
    // For a verse that starts at 4000, "previous" restarts it from 4501 on, and at 4500 still goes
    // to the verse before.
    if (position > current->startMs + restartVerseAfterMs) {
        return current;
    }
    if (const auto earlier = playableVerseWindow(offsets, current->index - 1, -1, totalMs)) {
        return earlier;
    }
    // With no playable verse before this one, a first start of 1000 gives the stretch 0 to 1000
    // with `noVerse` as its index. Without a lead-in the current verse starts over.
    return leadInEnd > 0 ? VerseWindow{.endMs = leadInEnd} : current;
}

std::optional<VerseWindow> audioRangeWindow(qint64 aMs, qint64 bMs, qint64 totalMs) {
    if (totalMs <= 0) {
        return std::nullopt;
    }
    // Both ends are cut to the timeline before the length is measured: with a total of 10000, 9950
    // to 12000 leaves 50 ms and gives none. Exactly 100 ms is kept.
    const qint64 start = std::clamp<qint64>(std::min(aMs, bMs), 0, totalMs);
    const qint64 end = std::clamp(std::max(aMs, bMs), start, totalMs);
    if (end - start < shortestRangeMs) {
        return std::nullopt;
    }
    return VerseWindow{.startMs = start, .endMs = end};
}

qint64 clampHighlightMsToVerse(const QList<qint64>& offsets, qint64 positionMs, qint64 totalMs,
                               int verseIndex) {
    if (const auto verse = verseWindowForIndex(offsets, verseIndex, totalMs)) {
        // `endMs` is already the next verse's start, hence the 1 taken off: in a verse from 4000
        // to 9000, position 9000 becomes 8999. A window is never empty, so the bounds stay in
        // order.
        return std::clamp(positionMs, verse->startMs, verse->endMs - 1);
    }
    // Without a stretch for the verse, the position is just kept on the timeline, and a negative
    // total counts as 0.
    return std::clamp<qint64>(positionMs, 0, std::max<qint64>(totalMs, 0));
}

} // namespace orvel
