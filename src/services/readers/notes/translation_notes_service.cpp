#include "services/readers/notes/translation_notes_service.h"

#include "services/content/install/content_bundle_fingerprint.h"
#include "utils/json.h"
#include "utils/json_record.h"

#include <algorithm>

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
    : NoteBundleReader(dependencies, translationNotesContentBundleScan, OnFailure::publishEmpty) {}

QString TranslationNotesService::translationNotesLanguageFor(const QString& interfaceLanguage) {
    static const QHash<QString, QString> languages{
        {u"en"_s, u"eng"_s}, {u"ar"_s, u"arb"_s}, {u"es"_s, u"spa"_s}, {u"fr"_s, u"fra"_s},
        {u"hi"_s, u"hin"_s}, {u"id"_s, u"ind"_s}, {u"pt"_s, u"por"_s}, {u"zh_Hant"_s, u"zht"_s}};
    return languages.value(interfaceLanguage, u"eng"_s);
}

void TranslationNotesService::publish(const std::optional<Json>& sendable, const QString&) {
    OrderedMap<QString, TranslationNote> notes;
    QStringList languages;
    if (sendable) {
        const JsonReader reader(*sendable);
        for (const Json& object : jsonItems(reader.array("books"))) {
            const QString ownLanguage = JsonReader(object).lenient<QString>("language");
            for (const TranslationNote& note :
                 TranslationNoteBook::fromJson(object, ownLanguage).notes) {
                if (note.startRef != -1) {
                    notes.insert(note.language + u' ' + note.indexReference + u'#' +
                                     QString::number(note.contentId),
                                 note);
                }
            }
        }
        reader.read("loadedLanguages", languages);
    }
    _notesByKey = std::move(notes);
    setLoadedLanguages(std::move(languages));
    rebuildNotesByBook();
}

void TranslationNotesService::languageOrderChanged() {
    rebuildNotesByBook();
}

void TranslationNotesService::rebuildNotesByBook() {
    QList<TranslationNote> sorted;
    sorted.reserve(_notesByKey.size());
    for (const auto& [key, note] : _notesByKey) {
        sorted.append(note);
    }
    std::ranges::stable_sort(sorted, {}, [this](const TranslationNote& note) {
        return std::tuple(languagePriority(note.language), note.startRef, note.endRef,
                          note.contentId);
    });
    _notesByBook.clear();
    for (const TranslationNote& note : sorted) {
        _notesByBook[note.startRef / 1'000'000].append(note);
    }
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
