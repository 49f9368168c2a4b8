#pragma once

#include "models/references/verse_window.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace orvel {

/// A stretch picked on a timeline with verse markers: by verses, from the first to the last (with
/// an anchor while only one end is chosen), or by time, with no verses.
struct VerseRangeSelection {
    std::optional<VerseWindow> range;
    std::optional<int> first;
    std::optional<int> last;
    std::optional<int> anchor;

    [[nodiscard]] bool isEmpty() const { return !range && !first && !last && !anchor; }
    /// Whether the verse lies in a selection made of verses.
    [[nodiscard]] bool holdsVerse(int index) const {
        return first && last && index >= *first && index <= *last;
    }
    /// Whether the stretch is the one selected, as a finished preview of it tells.
    [[nodiscard]] bool isRange(const VerseWindow& window) const {
        return range && range->startMs == window.startMs && range->endMs == window.endMs;
    }

    /// Verses `lo` to `hi`, whose windows are `from` and `to`.
    [[nodiscard]] static VerseRangeSelection ofVerses(int lo, int hi, const VerseWindow& from,
                                                      const VerseWindow& to, bool keepsAnchor) {
        return {VerseWindow{lo, from.startMs, to.endMs}, lo, hi,
                keepsAnchor ? std::optional(lo) : std::nullopt};
    }
    /// Verses `a` to `b`, in either order, as `windowFor` lays them out; none when either end has
    /// no window there.
    [[nodiscard]] static std::optional<VerseRangeSelection>
    ofVerseSpan(int a, int b, bool keepsAnchor,
                const std::function<std::optional<VerseWindow>(int index)>& windowFor) {
        const int lo = std::min(a, b);
        const int hi = std::max(a, b);
        const auto from = windowFor(lo);
        const auto to = windowFor(hi);
        if (!from || !to) {
            return std::nullopt;
        }
        return ofVerses(lo, hi, *from, *to, keepsAnchor);
    }
    [[nodiscard]] static VerseRangeSelection ofTime(const VerseWindow& window) {
        return {window, std::nullopt, std::nullopt, std::nullopt};
    }

    bool operator==(const VerseRangeSelection&) const = default;
};

} // namespace orvel
