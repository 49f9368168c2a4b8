/*
 * Turns packaged lists and the chapters of the Bible into passages in an interface language, and
 * fits passages to the user's own by their ids. `parsePericopeList` gives passages as stored,
 * which is the form `localizePericopes` needs, since it finds translated titles by the stored
 * ones. The part counts and `OwnPassageNames` both work from the rows of the custom division, so
 * those rows must be made before either is used.
 */
#include "services/passages/division_passages.h"

#include "l10n/pericope_labels.h"
#include "scripture/book_names.h"
#include "scripture/index_reference.h"
#include "scripture/reference_format.h"
#include "scripture/versification.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {
namespace {

struct PackagedPericope {
    Pericope pericope;

    static PackagedPericope fromJson(const Json& json) {
        const JsonReader in(json);
        return {{.id = in.get<QString>("id"),
                 .book = in.get<QString>("book"),
                 .reference = in.get<QString>("reference"),
                 .title = in.get<QString>("title"),
                 .indexReference = in.get<QString>("indexReference")}};
    }
};

// Tries a translation first, then a section title as stored. What is left is a title that merely
// repeats the reference, which is written anew in the language, or kept when the index reference
// cannot be formatted.
QString localizedTitle(const Pericope& stored, const QString& language,
                       const QHash<QString, QString>& translatedTitles) {
    if (QString translated = translatedTitles.value(stored.title); !translated.isEmpty()) {
        return translated;
    }
    if (stored.hasSectionTitle()) {
        return stored.title;
    }
    return formatIndexReference(stored.indexReference, language).value_or(stored.title);
}

} // namespace

QList<Pericope> parsePericopeList(QStringView text) {
    QList<Pericope> pericopes;
    for (const auto& entry : decodeJson<QList<PackagedPericope>>(parseJson(text))) {
        pericopes.append(entry.pericope);
    }
    return pericopes;
}

QList<Pericope> localizePericopes(QList<Pericope> pericopes, const QString& language,
                                  const QHash<QString, QString>& translatedTitles) {
    // Maps each stored book name to its localized one, so that a name is looked up once however
    // many passages share it. The empty name is entered beforehand and stays empty.
    QHash<QString, QString> books{{QString(), QString()}};
    for (Pericope& pericope : pericopes) {
        // First, since it compares the stored title with the stored book and reference.
        pericope.title = localizedTitle(pericope, language, translatedTitles);
        if (!books.contains(pericope.book)) {
            books.insert(pericope.book, localizePericopeBook(pericope.book, language));
        }
        // The key is still the stored name here; after this line the passage no longer has it.
        pericope.book = books.value(pericope.book);
        pericope.reference = referenceOnlyFromIndexReference(pericope.indexReference, language)
                                 .value_or(pericope.reference);
    }
    return pericopes;
}

QList<Pericope> buildChapterPericopes(const QString& language) {
    QList<Pericope> chapters;
    for (int book = 1; book <= bookCount; ++book) {
        const QString bookName = localizedBookName(book, language);
        for (int chapter = 1; chapter <= staticChapterCount(book); ++chapter) {
            const int verses = staticVerseCount(book, chapter);
            const IndexRange range{VerseAddress{book, chapter, 1}.key(),
                                   VerseAddress{book, chapter, verses}.key()};
            // The title is left empty. Chapter 3 of book 1, with 24 verses, gets the id
            // "chapter-01003" and the reference "3:1–24"; the padding makes the ids sort in the
            // order of the Bible.
            chapters.append({.id = "chapter-"_L1 + zeroPadded(book, 2) + zeroPadded(chapter, 3),
                             .book = bookName,
                             .reference = u"%1:1–%2"_s.arg(chapter).arg(verses),
                             .indexReference = range.indexReference()});
        }
    }
    return chapters;
}

QList<Pericope> pericopesWithPartCounts(QList<Pericope> pericopes,
                                        const QList<Pericope>& customRows) {
    QHash<QString, int> partCounts;
    for (const Pericope& row : customRows) {
        // An absent count compares as less than zero, so it fails this test and is never
        // dereferenced.
        if (row.partCount > 0) {
            partCounts.insert(row.id, *row.partCount);
        }
    }
    for (Pericope& pericope : pericopes) {
        if (const auto count = partCounts.constFind(pericope.id); count != partCounts.cend()) {
            pericope.partCount = *count;
        }
    }
    return pericopes;
}

OwnPassageNames::OwnPassageNames(const QList<Pericope>& customRows, QString untitled)
    : _untitled(std::move(untitled)) {
    // Of rows with the same id, the last one stays.
    for (const Pericope& row : customRows) {
        _rows.insert(row.id, row);
    }
}

void OwnPassageNames::name(Pericope& passage) const {
    // A passage with verses is named by them already, even if a custom passage has its id.
    if (!passage.indexReference.isEmpty()) {
        return;
    }
    const auto row = _rows.constFind(passage.id);
    if (row == _rows.cend()) {
        return;
    }
    passage.book = row->book;
    passage.reference = row->reference;
    // A label that the take has of its own differs from the placeholder and is kept, while book
    // and reference are replaced above in either case.
    if (passage.title == _untitled && !row->title.isEmpty()) {
        passage.title = row->title;
    }
}

} // namespace orvel
