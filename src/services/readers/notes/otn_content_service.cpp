#include "services/readers/notes/otn_content_service.h"

#include "services/content/install/content_bundle_fingerprint.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/json_record.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

namespace orvel {
namespace {

constexpr qint64 verseKeysPerBook = 1'000'000;

std::optional<qint64> parseVerseKey(QStringView text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::make_optional(value) : std::nullopt;
}

} // namespace

Json otnContentBundleScan(const ContentBundleScanMessage& message, ParsedBundleFolders& folders) {
    return scanNoteBundles(message, folders, u"translator_notes",
                           [](const Json& file, const QString& language) {
                               const OtnBookContent book = OtnBookContent::fromJson(file, language);
                               return std::pair(book.language, book.toJson());
                           });
}

OtnContentService::OtnContentService(ContentBundleReaderDependencies dependencies)
    : NoteBundleReader(dependencies, otnContentBundleScan, OnFailure::publishEmpty,
                       [](const Json& sendable, const QString&) {
                           return std::any(std::make_shared<Index>(buildIndex(sendable)));
                       }) {}

QString OtnContentService::otnLanguageFor(const QString&) {
    return u"eng"_s;
}

OtnContentService::Index OtnContentService::buildIndex(const std::optional<Json>& sendable) {
    Index index;
    if (!sendable) {
        return index;
    }
    const JsonReader reader(*sendable);
    for (const Json& object : jsonItems(reader.array("books"))) {
        const QString ownLanguage = JsonReader(object).lenient<QString>("language");
        for (const OtnNote& note : OtnBookContent::fromJson(object, ownLanguage).notes) {
            if (note.indexReference.isEmpty()) {
                continue;
            }
            const QString key = note.language + u' ' + note.indexReference;
            if (!index.notesByKey.contains(key)) {
                if (const auto verse = parseVerseKey(note.indexReference)) {
                    index.noteKeysByBook[*verse / verseKeysPerBook].append(key);
                }
            }
            index.notesByKey.insert(key, note);
        }
    }
    reader.read("loadedLanguages", index.loadedLanguages);
    return index;
}

void OtnContentService::adopt(Index index) {
    _notesByKey = std::move(index.notesByKey);
    _noteKeysByBook = std::move(index.noteKeysByBook);
    setLoadedLanguages(std::move(index.loadedLanguages));
}

void OtnContentService::publish(const std::optional<Json>& sendable, const QString&) {
    adopt(buildIndex(sendable));
}

void OtnContentService::publishPrepared(std::any prepared, const QString&) {
    adopt(std::move(*std::any_cast<std::shared_ptr<Index>>(prepared)));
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
    // Only the notes of the books that the passage touches are looked at; a book number beyond
    // the canon's holds no notes of a passage.
    const qint64 firstBook = std::clamp<qint64>(*start / verseKeysPerBook, 0, 99);
    const qint64 lastBook = std::clamp<qint64>(*end / verseKeysPerBook, firstBook, 99);
    for (qint64 book = firstBook; book <= lastBook; ++book) {
        for (const QString& key : _noteKeysByBook.value(book)) {
            const OtnNote& note = *_notesByKey.find(key);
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
