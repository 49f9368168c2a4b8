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

Q_LOGGING_CATEGORY(logNotes, "orvel.notes")

constexpr qint64 maxNotesFileBytes = 256LL * 1024 * 1024;
constexpr qint64 verseKeysPerBook = 1'000'000;

std::optional<qint64> parseVerseKey(QStringView text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::make_optional(value) : std::nullopt;
}

void loadLanguage(const QString& contentRoot, const QString& language,
                  OrderedMap<QString, OtnBookContent>& books, QStringList& loadedLanguages) {
    bool stored = false;
    const QStringList publishers =
        QDir(contentRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& publisher : publishers) {
        const QString languageFolder = contentRoot + u'/' + publisher + u'/' + language;
        for (const QString& name :
             QDir(languageFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            bool isNumber = false;
            const qint64 bookNumber = name.toLongLong(&isNumber);
            const QString folder = languageFolder + u'/' + name;
            if (!isNumber || bookNumber <= 0 || !QFileInfo(folder + u"/manifest.json"_s).isFile() ||
                !QFileInfo(folder + u"/notes.json"_s).isFile()) {
                continue;
            }
            try {
                const Json manifest =
                    parseJson(readFile(folder + u"/manifest.json"_s, maxNotesFileBytes));
                const Json& type = jsonMember(manifest, "contentType");
                if (!type.is_string() || decodeJson<QString>(type) != u"translator_notes"_s) {
                    continue;
                }
                const OtnBookContent book = OtnBookContent::fromJson(
                    parseJson(readFile(folder + u"/notes.json"_s, maxNotesFileBytes)), language);
                books.insert(book.language + u':' + QString::number(bookNumber), book);
                stored = true;
            } catch (const std::exception& error) {
                qCWarning(logNotes) << "Skipping the notes in" << folder << error.what();
            }
        }
    }
    if (stored) {
        loadedLanguages.append(language);
    }
}

} // namespace

Json otnContentBundleScan(const ContentBundleScanMessage& message) {
    OrderedMap<QString, OtnBookContent> books;
    QStringList loadedLanguages;
    const bool exists = QFileInfo(message.contentRoot).isDir();
    if (exists) {
        for (const QString& language :
             orderScanLanguages(installedContentLanguages(message.contentRoot), message.selector)) {
            loadLanguage(message.contentRoot, language, books, loadedLanguages);
        }
    }
    Json list = Json::array();
    for (const auto& [key, book] : books) {
        list.push_back(book.toJson());
    }
    return JsonWriter()
        .set("books", list)
        .set("loadedLanguages", loadedLanguages)
        .set("fingerprint", exists ? message.fingerprint : QString())
        .set("decodeIsolateIdentity", contentBundleDecodeIsolateIdentity())
        .take();
}

OtnContentService::OtnContentService(ContentBundleReaderDependencies dependencies)
    : ContentBundleReader(dependencies, otnContentBundleScan, OnFailure::publishEmpty) {}

QString OtnContentService::otnLanguageFor(const QString&) {
    return u"eng"_s;
}

QCoro::Task<> OtnContentService::initialize(QString language) {
    if (!isLoaded()) {
        co_await startLoad(std::move(language));
    } else if (language != this->language()) {
        applyLanguagePreference(language);
    }
}

QCoro::Task<> OtnContentService::refresh(QString language) {
    if (languageInFlight()) {
        return startLoad(*languageInFlight());
    }
    return startLoad(isLoaded() ? this->language() : language);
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
    _loadedLanguages = std::move(languages);
    rebuildLanguageRank();
}

void OtnContentService::applyLanguagePreference(const QString& language) {
    setLanguage(language);
    _loadedLanguages = orderScanLanguages(_loadedLanguages, language);
    rebuildLanguageRank();
}

void OtnContentService::rebuildLanguageRank() {
    _languageRank.clear();
    for (qsizetype place = 0; place < _loadedLanguages.size(); ++place) {
        _languageRank.insert(_loadedLanguages[place], static_cast<int>(place));
    }
}

int OtnContentService::languagePriority(const QString& language) const {
    return _languageRank.value(language, static_cast<int>(_loadedLanguages.size()));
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
