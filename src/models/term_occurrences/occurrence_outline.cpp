/*
 * Groups references by book under a heading, and cuts a preview from the result. `std::map` puts
 * the books in ascending number; within a book, references are sorted as strings.
 */
#include "models/term_occurrences/occurrence_outline.h"

#include "scripture/index_reference.h"

#include <map>

namespace orvel {

QList<OccurrenceOutlineItem> occurrenceOutline(const QStringList& references) {
    std::map<int, QStringList> byBook;
    for (const QString& reference : references) {
        if (const auto book = bookNumberFromIndexReference(reference)) {
            byBook[*book].append(reference);
        }
    }
    QList<OccurrenceOutlineItem> outline;
    for (auto& [book, ofBook] : byBook) {
        ofBook.sort();
        outline.append(OccurrenceOutlineItem{book});
        for (const QString& reference : std::as_const(ofBook)) {
            outline.append({book, reference});
        }
    }
    return outline;
}

QList<OccurrenceOutlineItem> occurrencePreview(const QList<OccurrenceOutlineItem>& outline) {
    qsizetype length = 0;
    // Headings do not count: with 5 references in one book and 6 in the next, the preview has 10
    // lines, 2 headings and 8 references.
    for (qsizetype taken = 0; length < outline.size() && taken < occurrencePreviewCount; ++length) {
        taken += outline[length].isBookHeading() ? 0 : 1;
    }
    return outline.first(length);
}

} // namespace orvel
