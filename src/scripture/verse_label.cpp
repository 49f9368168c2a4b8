/*
 * Turns chip values into labels and finds short book names for them. formatVerseLabel shows only
 * the parts that a value holds and asks the lookup for the book; its English fallback and
 * distinctBookAbbreviations both cut names with shortestDistinctStart.
 */
#include "scripture/verse_label.h"

#include "scripture/book_names.h"
#include "scripture/verse_key.h"
#include "utils/literals.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace orvel {
namespace {

QString compactName(int book, QStringView language) {
    return localizedBookName(book, language).remove(u' ');
}

// Grows by whole graphemes: a Hindi or Lao vowel sign must stay with its consonant.
QString shortestDistinctStart(const QString& name, const QStringList& otherNames) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    while (graphemes.toNextBoundary() > 0) {
        auto start = name.first(graphemes.position());
        const auto shares = [&](const QString& other) { return other.startsWith(start); };
        // The digit test carries "1John" on to "1J" even when there are no other names to differ
        // from.
        if (!start.back().isDigit() && std::ranges::none_of(otherNames, shares)) {
            return start;
        }
    }
    // Reached when no start qualifies, for example when another name begins with this whole name.
    return name;
}

QString defaultAbbreviation(int book) {
    return isBookNumber(book) ? shortestDistinctStart(compactName(book, u"en"), {}) : u"?"_s;
}

} // namespace

QString formatVerseLabel(int value, const BookAbbreviationLookup& bookAbbrev) {
    // 16 stays "16", 3016 becomes "3:16", and 43003016 also gets the abbreviation of book 43.
    if (value < verseKeyChapterUnit) {
        return QString::number(value);
    }
    const auto [book, chapter, verse] = VerseAddress::fromKey(value);
    auto label = u"%1:%2"_s.arg(chapter).arg(verse);
    if (book > 0) {
        const auto abbreviation = bookAbbrev ? bookAbbrev(book) : std::nullopt;
        label.prepend(abbreviation ? *abbreviation : defaultAbbreviation(book));
    }
    return label;
}

BookAbbreviations distinctBookAbbreviations(const QList<int>& books, QStringView language) {
    BookAbbreviations abbreviations;
    for (const int book : books) {
        QStringList otherNames;
        for (const int other : books) {
            // Compares numbers, not positions, so a book listed twice is no rival to itself.
            if (other != book) {
                otherNames.append(compactName(other, language));
            }
        }
        abbreviations.insert(book, shortestDistinctStart(compactName(book, language), otherNames));
    }
    return abbreviations;
}

} // namespace orvel
