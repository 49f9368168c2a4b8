/*
 * Turns scanned translator notes into an index by book and answers passage lookups from it. The
 * static build works on an index of its own, and publish then swaps that one in, so lookups read
 * only what was published. The order of languages is applied at lookup, not in the index.
 */
#include "services/readers/notes/otn_content_service.h"

#include "services/readers/loading/passage_bounds.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/text.h"

#include <algorithm>

namespace orvel {
Json otnContentBundleScan(const ContentBundleScanMessage& message, ParsedBundleFolders& folders) {
    return scanNoteBundles<OtnNote>(message, folders, u"translator_notes");
}

OtnContentService::OtnContentService(ContentBundleReaderDependencies dependencies)
    : NoteBundleReader(dependencies, otnContentBundleScan, build, OnFailure::publishEmpty) {}

QString OtnContentService::otnLanguageFor(const QString&) {
    return u"eng"_s;
}

std::any OtnContentService::build(std::optional<Json> sendable, const QString&) {
    auto sent = readSentNotes<OtnNote>(std::move(sendable));
    Index index;
    for (const OtnBookContent& book : sent.books) {
        for (const OtnNote& note : book.notes) {
            if (!note.indexReference.isEmpty()) {
                index.notesByKey.insert(note.language + u' ' + note.indexReference, note);
            }
        }
    }
    for (const auto& [key, note] : index.notesByKey) {
        // A reference that is no number stays in notesByKey but gets no place in a book, so no
        // passage finds it.
        if (const auto verse = parseInt64(note.indexReference)) {
            index.notesByBook[bookBucket(*verse)].append({.verse = *verse, .note = note});
        }
    }
    for (QList<VerseNote>& notes : index.notesByBook) {
        // References are compared as text, not as numbers; equal ones keep the order of
        // notesByKey.
        std::ranges::stable_sort(notes, {}, [](const VerseNote& entry) -> const QString& {
            return entry.note.indexReference;
        });
    }
    return BuiltNotes<Index>{std::move(index), std::move(sent.loadedLanguages)};
}

std::any OtnContentService::publish(std::any built) {
    return publishNotes(built, _index);
}

QList<OtnNote> OtnContentService::findNotesForPassage(const QString& indexReference) const {
    const auto passage = passageBounds(indexReference);
    // A passage that cannot be read, or that ends before it starts, has no notes.
    if (!passage || passage->second < passage->first) {
        return {};
    }
    const auto [start, end] = *passage;
    QList<VerseNote> found;
    // Only the notes of the books that the passage touches are looked at.
    const qint64 firstBook = bookBucket(start);
    const qint64 lastBook = bookBucket(end);
    for (qint64 book = firstBook; book <= lastBook; ++book) {
        // Held const: a loop over the shared copy itself would copy every note of the book.
        const QList<VerseNote> ofBook = _index.notesByBook.value(book);
        for (const VerseNote& entry : ofBook) {
            if (entry.verse >= start && entry.verse <= end) {
                found.append(entry);
            }
        }
    }
    // The language rank decides before the reference: all notes of the preferred language come
    // first, whatever their verse. The reference is held by std::cref, so that comparing copies no
    // string.
    std::ranges::stable_sort(found, {}, [this](const VerseNote& entry) {
        return std::pair(languagePriority(entry.note.language),
                         std::cref(entry.note.indexReference));
    });
    QList<OtnNote> notes;
    notes.reserve(found.size());
    for (const VerseNote& entry : found) {
        notes.append(entry.note);
    }
    return notes;
}

} // namespace orvel
