/*
 * Merges ranges of verse keys once, on construction, so that later counts can add up range by
 * range without taking a verse twice. Counting rests on `versesUpTo`, which turns the two ends of
 * a key range into a number of real verses.
 */
#include "scripture/verse_set.h"

#include "scripture/versification.h"

#include <algorithm>
#include <limits>

namespace orvel {

VerseSet::VerseSet(QList<IndexRange> ranges) {
    std::sort(ranges.begin(), ranges.end());
    for (const auto range : std::as_const(ranges)) {
        // Overlaps fuse: 5-10 and 8-12 become 5-12, while 5-10 and 11-12 stay apart. A backwards
        // range adds nothing.
        if (!_ranges.isEmpty() && range.start <= _ranges.back().end) {
            _ranges.back().end = std::max(_ranges.back().end, range.end);
        } else if (range.start <= range.end) {
            _ranges.append(range);
        }
    }
}

int VerseSet::size() const {
    return countIn(IndexRange{0, std::numeric_limits<int>::max()});
}

int VerseSet::countIn(IndexRange range) const {
    int count = 0;
    for (const auto own : _ranges) {
        const IndexRange shared{std::max(own.start, range.start), std::min(own.end, range.end)};
        if (shared.start <= shared.end) {
            // Subtracting up to `start - 1` keeps the first key in the count.
            count += versesUpTo(shared.end) - versesUpTo(shared.start - 1);
        }
    }
    return count;
}

int VerseSet::countIn(const VerseSet& other) const {
    int count = 0;
    for (const auto range : other._ranges) {
        count += countIn(range);
    }
    return count;
}

} // namespace orvel
