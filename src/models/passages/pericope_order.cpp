/*
 * Orders passages by book and then by verse, and matches them against a search text.
 */
#include "models/passages/pericope_order.h"

#include "scripture/book_names.h"
#include "scripture/index_reference.h"
#include "scripture/verse_key.h"
#include "utils/text.h"

#include <utility>

namespace orvel {
namespace {

using CanonicalKey = std::pair<int, qint64>;

CanonicalKey canonicalKey(const Pericope& pericope) {
    return {canonicalBookIndex(pericope.book), pericopeVerseSortKey(pericope)};
}

} // namespace

// Prefers the first range that starts in the passage's own book, so a leading range from another
// book does not decide its place. Failing that, the first start that parses is used, and 0 if none
// does. An unknown book equals no number, so it takes this fallback too.
qint64 pericopeVerseSortKey(const Pericope& pericope) {
    const std::optional<int> book = canonicalBookNumber(pericope.book);
    std::optional<qint64> firstStart;
    for (const QString& range : splitIndexReferences(pericope.indexReference)) {
        const auto start = parseInt64(range.section(u'-', 0, 0));
        if (start && *start / verseKeyBookUnit == book) {
            return *start;
        }
        if (!firstStart) {
            firstStart = start;
        }
    }
    return firstStart.value_or(0);
}

int comparePericopesCanonically(const Pericope& a, const Pericope& b) {
    const auto order = canonicalKey(a) <=> canonicalKey(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// `folded` must already be folded like the fields; an empty one matches everything.
bool pericopeMatchesFoldedQuery(const Pericope& pericope, const QString& folded) {
    return folded.isEmpty() || foldedForSearch(pericope.title).contains(folded) ||
           foldedForSearch(pericope.reference).contains(folded) ||
           foldedForSearch(pericope.book).contains(folded);
}

} // namespace orvel
