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

std::any OtnContentService::build(const std::optional<Json>& sendable, const QString&) {
    auto sent = readSentNotes<OtnNote>(sendable);
    Index index;
    for (const OtnBookContent& book : sent.books) {
        for (const OtnNote& note : book.notes) {
            if (note.indexReference.isEmpty()) {
                continue;
            }
            const QString key = note.language + u' ' + note.indexReference;
            if (!index.notesByKey.contains(key)) {
                if (const auto verse = parseVerseKey(note.indexReference)) {
                    index.noteKeysByBook[bookBucket(*verse)].append(key);
                }
            }
            index.notesByKey.insert(key, note);
        }
    }
    return BuiltNotes<Index>{std::move(index), std::move(sent.loadedLanguages)};
}

void OtnContentService::publish(std::any built) {
    publishNotes(built, _index);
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
    QList<OtnNote> found;
    // Only the notes of the books that the passage touches are looked at.
    for (qint64 book = bookBucket(*start); book <= bookBucket(*end); ++book) {
        for (const QString& key : _index.noteKeysByBook.value(book)) {
            const OtnNote& note = *_index.notesByKey.find(key);
            const qint64 verse = *parseVerseKey(note.indexReference);
            if (verse >= *start && verse <= *end) {
                found.append(note);
            }
        }
    }
    std::ranges::stable_sort(found, [this](const OtnNote& a, const OtnNote& b) {
        const int priorityA = languagePriority(a.language);
        const int priorityB = languagePriority(b.language);
        return priorityA != priorityB ? priorityA < priorityB : a.indexReference < b.indexReference;
    });
    return found;
}

} // namespace orvel
