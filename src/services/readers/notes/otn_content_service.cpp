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
    : NoteBundleReader(dependencies, otnContentBundleScan, OnFailure::publishEmpty) {}

QString OtnContentService::otnLanguageFor(const QString&) {
    return u"eng"_s;
}

void OtnContentService::publish(const std::optional<Json>& sendable, const QString&) {
    OrderedMap<QString, OtnNote> notes;
    QHash<qint64, QStringList> byBook;
    QStringList languages;
    if (sendable) {
        const JsonReader reader(*sendable);
        for (const Json& object : jsonItems(reader.array("books"))) {
            const QString ownLanguage = JsonReader(object).lenient<QString>("language");
            for (const OtnNote& note : OtnBookContent::fromJson(object, ownLanguage).notes) {
                if (note.indexReference.isEmpty()) {
                    continue;
                }
                const QString key = note.language + u' ' + note.indexReference;
                if (!notes.contains(key)) {
                    if (const auto verse = parseVerseKey(note.indexReference)) {
                        byBook[*verse / verseKeysPerBook].append(key);
                    }
                }
                notes.insert(key, note);
            }
        }
        reader.read("loadedLanguages", languages);
    }
    _notesByKey = std::move(notes);
    _noteKeysByBook = std::move(byBook);
    setLoadedLanguages(std::move(languages));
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
