/*
 * Narrows a list of passages by a typed query and arranges passages under their books. A search
 * first reads the query as a Bible reference and compares verse keys; only when that finds nothing
 * does it match folded text. Found passages stay in the order of the list given, and grouping
 * sorts only the books.
 */
#include "services/passages/passage_search.h"

#include "models/passages/pericope_order.h"
#include "scripture/bible_reference.h"
#include "scripture/book_names.h"
#include "utils/ordered_map.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <map>

namespace orvel {

QList<Pericope> findByReference(const QList<Pericope>& pericopes, const BibleReference& reference) {
    static const Pattern bounds(uR"((\d{8})-(\d{8}))");
    const int key = reference.verseKey();
    const auto holdsKey = [key](const Pattern::Match& match) {
        // Both ends count: 01001001-01001005 holds the keys 1001001 and 1001005, but not 1001006.
        return match.capturedView(1).toInt() <= key && key <= match.capturedView(2).toInt();
    };
    QList<Pericope> found;
    for (const Pericope& pericope : pericopes) {
        // A chapter's, a study passage's or an own passage's id names no verses: any range of its
        // index reference does.
        const auto match = bounds.firstMatch(pericope.id);
        // The index reference is looked at only when the id holds no range, so an id whose range
        // misses the key rules the passage out.
        if (match ? holdsKey(*match)
                  : std::ranges::any_of(bounds.allMatches(pericope.indexReference), holdsKey)) {
            found.append(pericope);
        }
    }
    return found;
}

QList<Pericope> searchPassages(const QList<Pericope>& pericopes, const QString& query) {
    if (query.isEmpty()) {
        return pericopes;
    }
    QList<Pericope> found;
    // The chapter and verse may be typed in the digits of the user's script.
    if (const auto reference = parseBibleReference(withAsciiDigits(query))) {
        found = findByReference(pericopes, *reference);
    }
    // Also reached when the query did parse as a reference but no passage holds its verse.
    if (found.isEmpty()) {
        const QString folded = foldedForSearch(query);
        std::ranges::copy_if(pericopes, std::back_inserter(found), [&](const Pericope& pericope) {
            return pericopeMatchesFoldedQuery(pericope, folded);
        });
    }
    return found;
}

QList<BookGroup> groupByBook(const QList<Pericope>& pericopes) {
    OrderedMap<QString, QList<Pericope>> byBook;
    for (const Pericope& pericope : pericopes) {
        byBook[pericope.book].append(pericope);
    }
    // Books with the same index must all survive, which a plain map would not allow; the multimap
    // keeps them in the order of insertion.
    std::multimap<int, BookGroup> ordered;
    for (const auto& [book, passages] : byBook) {
        ordered.emplace(canonicalBookIndex(book), BookGroup{book, passages});
    }
    QList<BookGroup> groups;
    for (const auto& [index, group] : ordered) {
        groups.append(group);
    }
    return groups;
}

} // namespace orvel
