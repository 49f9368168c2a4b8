#include "scripture/verse_chip_layout.h"

#include "scripture/verse_numbering.h"
#include "scripture/versification.h"

#include <algorithm>
#include <numeric>

namespace orvel {
namespace {

// From 1000 on, a chip value would read as chapter and verse.
constexpr int maxParts = verseKeyChapterUnit - 1;

QList<VerseAddress> realVersesOf(IndexRange range) {
    const auto first = VerseAddress::fromKey(range.start);
    const auto last = VerseAddress::fromKey(range.end);
    QList<VerseAddress> verses;
    for (int chapter = first.chapter;
         chapter <= std::min(last.chapter, staticChapterCount(first.book)); ++chapter) {
        for (int verse = 1; verse <= staticVerseCount(first.book, chapter); ++verse) {
            if (const VerseAddress address{first.book, chapter, verse};
                range.contains(address.key())) {
                verses.append(address);
            }
        }
    }
    return verses;
}

} // namespace

VerseChipLayout VerseChipLayout::forPassage(const QString& indexReference,
                                            std::optional<int> partCount) {
    VerseChipLayout layout;
    if (splitIndexReferences(indexReference).isEmpty()) {
        layout.verses.resize(std::clamp(partCount.value_or(0), 0, maxParts));
        std::iota(layout.verses.begin(), layout.verses.end(), 1);
        return layout;
    }

    const VerseNumbering numbering(indexReference);
    QSet<int> shownKeys;
    int previousBook = 0;
    for (const auto range : numbering.ranges()) {
        const auto firstChip = static_cast<int>(layout.verses.size());
        for (const auto verse : realVersesOf(range)) {
            // Overlapping ranges must not give two chips for one marker.
            if (!shownKeys.contains(verse.key())) {
                shownKeys.insert(verse.key());
                layout.verses.append(numbering.chipValue(verse));
            }
        }
        if (layout.verses.size() == firstChip) {
            continue;
        }
        if (firstChip > 0) {
            layout.segmentStarts.insert(firstChip);
            if (range.book() != previousBook) {
                layout.bookBreaks.insert(firstChip, range.book());
            }
        }
        previousBook = range.book();
    }
    return layout;
}

BookAbbreviations VerseChipLayout::bookAbbreviations(const QString& indexReference,
                                                     QStringView bookNameLanguage) {
    const auto books = booksInIndexReference(indexReference);
    return books.size() < 2 ? BookAbbreviations()
                            : distinctBookAbbreviations(books, bookNameLanguage);
}

} // namespace orvel
