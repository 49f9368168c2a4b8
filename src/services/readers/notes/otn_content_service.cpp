#include "services/readers/notes/otn_content_service.h"

#include "utils/json.h"
#include "utils/json_record.h"

#include <algorithm>

namespace orvel {
namespace {

constexpr qint64 verseKeysPerBook = 1'000'000;
constexpr qint64 lastBookBucket = 99;

/// The book of a verse key, within two digits, so that a damaged key cannot make a passage's
/// loop over its books endless; keys and passages are bucketed alike.
qint64 bookBucket(qint64 verseKey) {
    return std::clamp<qint64>(verseKey / verseKeysPerBook, 0, lastBookBucket);
}

std::optional<qint64> parseVerseKey(QStringView text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::make_optional(value) : std::nullopt;
}

} // namespace

Json otnContentBundleScan(const ContentBundleScanMessage& message, ParsedBundleFolders& folders) {
    return scanNoteBundles<OtnNote>(message, folders, u"translator_notes");
}

OtnContentService::OtnContentService(ContentBundleReaderDependencies dependencies)
    : NoteBundleReader(dependencies, otnContentBundleScan, build, OnFailure::publishEmpty) {}

QString OtnContentService::otnLanguageFor(const QString&) {
    return u"eng"_s;
}

template <typename Priority>
void OtnContentService::sortForPassages(QList<VerseNote>& notes, const Priority& languagePriority) {
    std::ranges::stable_sort(notes, {}, [&](const VerseNote& entry) {
        return std::pair(languagePriority(entry.note.language),
                         std::cref(entry.note.indexReference));
    });
}

std::any OtnContentService::build(const std::optional<Json>& sendable, const QString&) {
    auto sent = readSentNotes<OtnNote>(sendable);
    Index index;
    for (const OtnBookContent& book : sent.books) {
        for (const OtnNote& note : book.notes) {
            if (!note.indexReference.isEmpty()) {
                index.notesByKey.insert(note.language + u' ' + note.indexReference, note);
            }
        }
    }
    for (const auto& [key, note] : index.notesByKey) {
        if (const auto verse = parseVerseKey(note.indexReference)) {
            index.notesByBook[bookBucket(*verse)].append({.verse = *verse, .note = note});
        }
    }
    // The ranks that the published languages will give.
    const QStringList& languages = sent.loadedLanguages;
    const auto rank = [&](const QString& language) {
        const qsizetype place = languages.indexOf(language);
        return place >= 0 ? place : languages.size();
    };
    for (QList<VerseNote>& notes : index.notesByBook) {
        sortForPassages(notes, rank);
    }
    return BuiltNotes<Index>{std::move(index), std::move(sent.loadedLanguages)};
}

void OtnContentService::publish(std::any built) {
    publishNotes(built, _index);
}

void OtnContentService::languageOrderChanged() {
    for (QList<VerseNote>& notes : _index.notesByBook) {
        sortForPassages(notes,
                        [this](const QString& language) { return languagePriority(language); });
    }
}

QList<OtnNote> OtnContentService::findNotesForPassage(const QString& indexReference) const {
    const QStringList parts = indexReference.split(u'-');
    if (indexReference.isEmpty() || parts.size() < 2) {
        return {};
    }
    const auto start = parseVerseKey(parts[0]);
    const auto end = parseVerseKey(parts[1]);
    if (!start || !end || *end < *start) {
        return {};
    }
    QList<VerseNote> found;
    // Only the notes of the books that the passage touches are looked at.
    const qint64 firstBook = bookBucket(*start);
    const qint64 lastBook = bookBucket(*end);
    for (qint64 book = firstBook; book <= lastBook; ++book) {
        // Held const: a loop over the shared copy itself would copy every note of the book.
        const QList<VerseNote> ofBook = _index.notesByBook.value(book);
        for (const VerseNote& entry : ofBook) {
            if (entry.verse >= *start && entry.verse <= *end) {
                found.append(entry);
            }
        }
    }
    if (firstBook != lastBook) {
        sortForPassages(found,
                        [this](const QString& language) { return languagePriority(language); });
    }
    QList<OtnNote> notes;
    notes.reserve(found.size());
    for (const VerseNote& entry : found) {
        notes.append(entry.note);
    }
    return notes;
}

} // namespace orvel
