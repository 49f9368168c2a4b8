/*
 * Holds either a range or a quote: setting one first clears the other, so listeners hear of the
 * removal before the new choice. Each signal is emitted only when its value really changes.
 */
#include "services/refine/refine_selection.h"

#include <utility>

namespace orvel {

namespace {

constexpr qint64 shortestRangeMs = 100;

} // namespace

std::optional<TakeRange> RefineSelection::range() const {
    return _selection ? std::optional(_selection->range) : std::nullopt;
}

std::optional<VerseRange> RefineSelection::verses() const {
    return _selection ? _selection->verses : std::nullopt;
}

void RefineSelection::select(const TrackSelection& selection) {
    clearQuote();
    setRange(selection);
}

void RefineSelection::dragRange(qint64 fromMs, qint64 toMs) {
    // Dragging from 900 back to 400 gives 400–900. No verses are set, so the range carries no
    // anchor for a long press.
    select({.range = {std::min(fromMs, toMs), std::max(fromMs, toMs)}});
}

void RefineSelection::endRangeDrag() {
    // A range of 99 ms is dropped, one of 100 ms stays.
    if (_selection && _selection->range.lengthMs() < shortestRangeMs) {
        clearRange();
    }
}

void RefineSelection::setQuote(const VerseQuote& quote) {
    clearRange();
    if (std::exchange(_quote, quote) != quote) {
        emit quoteChanged();
    }
}

void RefineSelection::clearQuote() {
    if (std::exchange(_quote, std::nullopt)) {
        emit quoteChanged();
    }
}

void RefineSelection::clear() {
    clearRange();
    clearQuote();
}

void RefineSelection::setRange(const std::optional<TrackSelection>& selection) {
    if (std::exchange(_selection, selection) != selection) {
        emit rangeChanged();
    }
}

} // namespace orvel
