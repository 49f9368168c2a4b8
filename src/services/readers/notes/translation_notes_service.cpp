/*
 * Indexes scanned translation notes by key and by book, and finds those that overlap a passage.
 * The static build fills a new index, which publish exchanges for the current one. Within a book
 * the notes are sorted once, by place; a lookup then only has to bring the languages into order.
 */
#include "services/readers/notes/translation_notes_service.h"

#include "services/content/install/content_bundle_fingerprint.h"
#include "services/readers/loading/passage_bounds.h"
#include "utils/json.h"
#include "utils/json_record.h"

#include <algorithm>
#include <utility>

namespace orvel {

Json translationNotesContentBundleScan(const ContentBundleScanMessage& message,
                                       ParsedBundleFolders& folders) {
    return scanNoteBundles<TranslationNote>(message, folders, u"translation_notes");
}

TranslationNotesService::TranslationNotesService(ContentBundleReaderDependencies dependencies)
    : NoteBundleReader(dependencies, translationNotesContentBundleScan, build,
                       OnFailure::publishEmpty) {}

QString TranslationNotesService::translationNotesLanguageFor(const QString& interfaceLanguage) {
    static const QHash<QString, QString> languages{
        {u"en"_s, u"eng"_s}, {u"ar"_s, u"arb"_s}, {u"es"_s, u"spa"_s}, {u"fr"_s, u"fra"_s},
        {u"hi"_s, u"hin"_s}, {u"id"_s, u"ind"_s}, {u"pt"_s, u"por"_s}, {u"zh_Hant"_s, u"zht"_s}};
    // Keys are matched exactly, so "zh" is not taken for "zh_Hant" and gives "eng".
    return languages.value(interfaceLanguage, u"eng"_s);
}

namespace {

/// Book number to its notes, ordered by start, end and content id.
QHash<qint64, QList<TranslationNote>>
notesByBookOf(const OrderedMap<QString, TranslationNote>& notesByKey) {
    QList<TranslationNote> sorted;
    sorted.reserve(notesByKey.size());
    for (const auto& [key, note] : notesByKey) {
        sorted.append(note);
    }
    std::ranges::stable_sort(sorted, {}, [](const TranslationNote& note) {
        return std::tuple(note.startRef, note.endRef, note.contentId);
    });
    QHash<qint64, QList<TranslationNote>> byBook;
    // Appending in sorted order leaves each book's list sorted. The book is taken from the start
    // alone, so a note is filed once, under the book it starts in.
    for (TranslationNote& note : sorted) {
        byBook[bookBucket(note.startRef)].append(std::move(note));
    }
    return byBook;
}

} // namespace

std::any TranslationNotesService::build(std::optional<Json> sendable, const QString&) {
    auto sent = readSentNotes<TranslationNote>(std::move(sendable));
    Index index;
    for (TranslationNoteBook& book : sent.books) {
        // Each book's records go once they are indexed, rather than all at the end.
        for (TranslationNote& note : std::exchange(book.notes, {})) {
            if (note.startRef != -1) {
                // The content id lets several notes of a language share a reference: "eng",
                // reference "5" and id 7 give "eng 5#7". The key must be made before the note is
                // moved away.
                const QString key = note.language + u' ' + note.indexReference + u'#' +
                                    QString::number(note.contentId);
                index.notesByKey.insert(key, std::move(note));
            }
        }
    }
    // Made from notesByKey once every book is in it, so a note left out above is missing from
    // both.
    index.notesByBook = notesByBookOf(index.notesByKey);
    return BuiltNotes<Index>{std::move(index), std::move(sent.loadedLanguages)};
}

std::any TranslationNotesService::publish(std::any built) {
    // The replaced index is given back rather than destroyed here, so the caller decides when its
    // notes are freed.
    return publishNotes(built, _index);
}

QList<TranslationNote>
TranslationNotesService::findNotesForPassage(const QString& indexReference) const {
    // Only the book that the passage starts in is looked at below, so the passage must lie within
    // one book.
    const auto passage = parseNoteRefSpan(indexReference);
    if (!passage) {
        return {};
    }
    QList<TranslationNote> found;
    // Held const: a loop over the shared copy itself would copy every note of the book.
    const QList<TranslationNote> ofBook = _index.notesByBook.value(bookBucket(passage->first));
    for (const TranslationNote& note : ofBook) {
        // Two spans overlap when each starts no later than the other ends. For a passage from 10
        // to 20, notes at 5 to 10 and 1 to 30 are found, and one at 21 to 25 is not.
        if (note.effectiveStartRef() <= passage->second &&
            note.effectiveEndRef() >= passage->first) {
            found.append(note);
        }
    }
    // Stable, so that the notes of one language keep their places by start, end and content id.
    std::ranges::stable_sort(
        found, {}, [this](const TranslationNote& note) { return languagePriority(note.language); });
    return found;
}

} // namespace orvel
