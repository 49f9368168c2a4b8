/*
 * Turns the marks of one term into a playback plan and steps a player through it. Marks become
 * seeks, sorted by take and then by position; each seek widens into a window, and windows that
 * touch or overlap on one take merge into spans. At each reported position the player is told to
 * stay, seek, change take or stop. No state is held here, so the caller keeps the span index and
 * must pass it with the list it belongs to.
 */
#include "models/term_occurrences/term_mark_playback_plan.h"

#include <algorithm>
#include <limits>

namespace orvel {

namespace {

constexpr qint64 windowReachMs = 1500;

// Takes a seek or a span as `other`. The path must agree as well as the id, so marks on different
// files never share a span.
bool isOfSameTake(const TermMarkSpan& span, const auto& other) {
    return span.recordingId == other.recordingId && span.filePath == other.filePath;
}

} // namespace

bool TermMarkSpan::covers(const QString& takeId, qint64 positionMs) const {
    return std::ranges::any_of(seeks, [&](const TermMarkSeek& seek) {
        return seek.recordingId == takeId && seek.positionMs == positionMs;
    });
}

bool isListedForTerms(const TermMarkTakeView& take) {
    return !take.isDeleted && !take.isSource;
}

bool playsBefore(const TermMarkTakeView& a, const TermMarkTakeView& b) {
    if (a.indexReference != b.indexReference) {
        return a.indexReference < b.indexReference;
    }
    // The id settles equal instants, so takes with different ids do not depend on the order in
    // which they arrived.
    return a.createdAt.isSameInstant(b.createdAt) ? a.id < b.id : a.createdAt < b.createdAt;
}

QList<TermMarkSeek> termMarkSeeksOf(const TermMarkTakeView& take, const QString& termId) {
    if (termId.isEmpty() || !isListedForTerms(take) ||
        std::ranges::count(take.termDenials, termId, &TakeTermDenial::termId) > 0) {
        return {};
    }
    QList<TermMarkSeek> seeks;
    for (const TakeTermMark& mark : take.termMarks) {
        // A mark exactly at the end still counts: a take of 5000 ms keeps 5000 and drops 5001.
        // With an unknown length no mark is dropped.
        const bool isPastTheEnd = take.durationMs > 0 && mark.positionMs > take.durationMs;
        if (mark.termId == termId && !isPastTheEnd) {
            seeks.append(
                {take.id, take.filePath, mark.positionMs, take.durationMs, mark.sourceLabel});
        }
    }
    std::ranges::stable_sort(seeks, {}, &TermMarkSeek::positionMs);
    return seeks;
}

QList<TermMarkSeek> termMarkSeekList(const QList<TermMarkTakeView>& takes, const QString& termId) {
    QList<TermMarkTakeView> ordered = takes;
    std::ranges::stable_sort(ordered, playsBefore);
    QList<TermMarkSeek> seeks;
    for (const TermMarkTakeView& take : std::as_const(ordered)) {
        seeks += termMarkSeeksOf(take, termId);
    }
    return seeks;
}

TermMarkWindow termMarkWindow(qint64 durationMs, qint64 positionMs) {
    const bool isKnown = durationMs > 0;
    // A take of known length under 3000 ms plays whole, wherever the mark lies.
    if (isKnown && durationMs < 2 * windowReachMs) {
        return {0, durationMs};
    }
    const qint64 start = std::max<qint64>(0, positionMs - windowReachMs);
    // A received take may hold a mark at any position when its length is not known.
    const qint64 end = positionMs > std::numeric_limits<qint64>::max() - windowReachMs
                           ? std::numeric_limits<qint64>::max()
                           : positionMs + windowReachMs;
    // The outer max keeps a window from ending before it starts: a mark at 20000 on a take of
    // 10000 ms gives the empty window 18500 to 18500.
    return {start, std::max(start, isKnown ? std::min(end, durationMs) : end)};
}

QList<TermMarkSpan> termMarkPlaybackSpans(const QList<TermMarkSeek>& seeks) {
    QList<TermMarkSpan> spans;
    for (const TermMarkSeek& seek : seeks) {
        const TermMarkWindow window = termMarkWindow(seek.durationMs, seek.positionMs);
        // Windows that only touch are joined too: on a long take, marks at 2000 and 5000 give
        // 500–3500 and 3500–6500, hence one span 500–6500.
        if (spans.isEmpty() || !isOfSameTake(spans.back(), seek) ||
            spans.back().endMs < window.startMs) {
            spans.append(
                {seek.recordingId, seek.filePath, window.startMs, window.endMs, seek.durationMs});
        }
        TermMarkSpan& span = spans.back();
        span.endMs = std::max(span.endMs, window.endMs);
        span.durationMs = std::max(span.durationMs, seek.durationMs);
        span.seeks.append(seek);
    }
    return spans;
}

TermPlaybackDecision termPlaybackAtPosition(qsizetype index, qint64 positionMs,
                                            const QList<TermMarkSpan>& spans) {
    if (index < 0 || index >= spans.size()) {
        return {TermPlaybackStep::stop};
    }
    // The end is exclusive: at exactly `endMs` the plan moves on.
    if (positionMs < spans[index].endMs) {
        return {TermPlaybackStep::stay};
    }
    const qsizetype next = index + 1;
    if (next == spans.size()) {
        return {TermPlaybackStep::stop};
    }
    if (isOfSameTake(spans[index], spans[next])) {
        return {TermPlaybackStep::seekInPlace, next, spans[next].startMs};
    }
    // Only the index is given here; `seekMs` stays 0 and is not the start of the next span.
    return {TermPlaybackStep::playNext, next};
}

} // namespace orvel
