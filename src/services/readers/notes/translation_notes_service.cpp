#include "services/readers/notes/translation_notes_service.h"

#include "services/content/install/content_bundle_fingerprint.h"
#include "utils/json.h"
#include "utils/json_record.h"

#include <algorithm>
#include <functional>

namespace orvel {

Json translationNotesContentBundleScan(const ContentBundleScanMessage& message,
                                       ParsedBundleFolders& folders) {
    return scanNoteBundles(message, folders, u"translation_notes",
                           [](const Json& file, const QString& language) {
                               const auto book = TranslationNoteBook::fromJson(file, language);
                               return std::pair(book.language, book.toJson());
                           });
}

TranslationNotesService::TranslationNotesService(ContentBundleReaderDependencies dependencies)
    : NoteBundleReader(dependencies, translationNotesContentBundleScan, OnFailure::publishEmpty,
                       [](const Json& sendable, const QString&) {
                           return std::any(std::make_shared<Index>(buildIndex(sendable)));
                       }) {}

QString TranslationNotesService::translationNotesLanguageFor(const QString& interfaceLanguage) {
    static const QHash<QString, QString> languages{
        {u"en"_s, u"eng"_s}, {u"ar"_s, u"arb"_s}, {u"es"_s, u"spa"_s}, {u"fr"_s, u"fra"_s},
        {u"hi"_s, u"hin"_s}, {u"id"_s, u"ind"_s}, {u"pt"_s, u"por"_s}, {u"zh_Hant"_s, u"zht"_s}};
    return languages.value(interfaceLanguage, u"eng"_s);
}

namespace {

/// Book number to its notes, ordered by language rank, start, end and content id.
QHash<qint64, QList<TranslationNote>>
notesByBookOf(const OrderedMap<QString, TranslationNote>& notesByKey,
              const std::function<int(const QString&)>& languagePriority) {
    QList<TranslationNote> sorted;
    sorted.reserve(notesByKey.size());
    for (const auto& [key, note] : notesByKey) {
        sorted.append(note);
    }
    std::ranges::stable_sort(sorted, {}, [&](const TranslationNote& note) {
        return std::tuple(languagePriority(note.language), note.startRef, note.endRef,
                          note.contentId);
    });
    QHash<qint64, QList<TranslationNote>> byBook;
    for (const TranslationNote& note : sorted) {
        byBook[note.startRef / 1'000'000].append(note);
    }
    return byBook;
}

} // namespace

TranslationNotesService::Index
TranslationNotesService::buildIndex(const std::optional<Json>& sendable) {
    Index index;
    if (!sendable) {
        return index;
    }
    const JsonReader reader(*sendable);
    for (const Json& object : jsonItems(reader.array("books"))) {
        const QString ownLanguage = JsonReader(object).lenient<QString>("language");
        for (const TranslationNote& note :
             TranslationNoteBook::fromJson(object, ownLanguage).notes) {
            if (note.startRef != -1) {
                index.notesByKey.insert(note.language + u' ' + note.indexReference + u'#' +
                                            QString::number(note.contentId),
                                        note);
            }
        }
    }
    reader.read("loadedLanguages", index.loadedLanguages);
    // The ranks that the published languages will give.
    const QStringList& languages = index.loadedLanguages;
    index.notesByBook = notesByBookOf(index.notesByKey, [&](const QString& language) {
        const qsizetype place = languages.indexOf(language);
        return static_cast<int>(place >= 0 ? place : languages.size());
    });
    return index;
}

void TranslationNotesService::adopt(Index index) {
    _notesByKey = std::move(index.notesByKey);
    _notesByBook = std::move(index.notesByBook);
    setLoadedLanguages(std::move(index.loadedLanguages));
}

void TranslationNotesService::publish(const std::optional<Json>& sendable, const QString&) {
    adopt(buildIndex(sendable));
}

void TranslationNotesService::publishPrepared(std::any prepared, const QString&) {
    adopt(std::move(*std::any_cast<std::shared_ptr<Index>>(prepared)));
}

void TranslationNotesService::languageOrderChanged() {
    _notesByBook = notesByBookOf(
        _notesByKey, [this](const QString& language) { return languagePriority(language); });
}

QList<TranslationNote>
TranslationNotesService::findNotesForPassage(const QString& indexReference) const {
    const auto passage = parseNoteRefSpan(indexReference);
    if (!passage) {
        return {};
    }
    QList<TranslationNote> found;
    for (const TranslationNote& note : _notesByBook.value(passage->first / 1'000'000)) {
        if (note.effectiveStartRef() <= passage->second &&
            note.effectiveEndRef() >= passage->first) {
            found.append(note);
        }
    }
    return found;
}

} // namespace orvel
