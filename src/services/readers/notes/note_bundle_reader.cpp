/*
 * Scans the note bundles into one JSON answer, turns that answer into typed books and ranks the
 * loaded languages. `scanNoteBundles` visits the installed languages in the order for the
 * selector, with `readNoteFolder` parsing the folders that the cache cannot supply;
 * `readSentNotes` then consumes the answer. Both serve two kinds of note through the
 * instantiations here. `initialize` and `refresh` choose between a new load, joining one and a
 * mere reordering.
 */
#include "services/readers/notes/note_bundle_reader.h"

#include "models/content/content_languages.h"
#include "models/notes/otn_records.h"
#include "models/notes/translation_note_records.h"
#include "services/content/install/content_bundle_fingerprint.h"
#include "services/content/install/content_bundle_languages.h"
#include "services/readers/loading/bundle_subfolders.h"
#include "utils/json.h"
#include "utils/json_record.h"

#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <vector>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logNotes, "orvel.notes")

/// A book folder's notes, read whole; "book" is missing for a folder that gives nothing.
template <typename Note>
Json readNoteFolder(const QString& folder, const QString& language, QStringView contentType) {
    // Another kind of bundle, or a file that fails to read or parse, leaves this object without a
    // book instead of throwing, so that one damaged folder does not end the scan. That empty
    // result is cached as well: the folder is not read again, nor the warning repeated, until its
    // files change.
    Json result = Json::object();
    try {
        if (manifestOfType(folder, contentType)) {
            const auto book =
                NoteBook<Note>::fromJson(readBundleJson(folder + u"/notes.json"_s), language);
            result["language"] = book.language;
            result["book"] = book.toJson();
        }
    } catch (const std::exception& error) {
        qCWarning(logNotes) << "Skipping the notes in" << folder << error.what();
    }
    return result;
}

} // namespace

/// A book read later under the same language and number replaces the earlier one in its place.
template <typename Note>
Json scanNoteBundles(const ContentBundleScanMessage& message, ParsedBundleFolders& folders,
                     QStringView contentType) {
    // Books in the order first met, each by its language and number.
    std::vector<Json> books;
    // Holds indexes into `books` rather than pointers, which would dangle when the vector grows.
    QHash<QString, std::size_t> places;
    QStringList loadedLanguages;
    const QString& root = message.contentRoot;
    const bool exists = QFileInfo(root).isDir();
    const QStringList languages =
        exists ? orderContentLanguages(discoverInstalledLanguages(root), message.selector)
               : QStringList();
    // Folders such as "0" or "-1", and those without "notes.json", are passed over before anything
    // is parsed.
    BookFolderWalk walk(folders, {.dataFile = u"notes.json"_s, .positiveOnly = true});
    for (const QString& language : languages) {
        // Stays false when no folder of the language gives a book, which keeps that language out
        // of "loadedLanguages".
        bool stored = false;
        for (const QString& languageFolder : languageFolders(root, language)) {
            walk.visit(
                languageFolder,
                [&](const QString& path) {
                    return readNoteFolder<Note>(path, language, contentType);
                },
                [&](const BookFolder& folder, Json& parsed) {
                    // The book can be moved out because `parsed` belongs to this call; the cache
                    // holds its own packed bytes.
                    if (Json* book = jsonMemberToTake(parsed, "book"); book && !book->is_null()) {
                        // The language comes from the parsed book and the number from the folder's
                        // name, as in "eng:43".
                        const QString key = decodeJson<QString>(jsonMember(parsed, "language")) +
                                            u':' + QString::number(folder.number);
                        // With "eng:1" at 0 and "eng:2" at 1, an "eng:1" from a later publisher
                        // overwrites `books[0]`, and the list keeps its two entries and their
                        // order.
                        if (const auto place = places.constFind(key); place != places.cend()) {
                            books[*place] = std::move(*book);
                        } else {
                            places.insert(key, books.size());
                            books.push_back(std::move(*book));
                        }
                        stored = true;
                    }
                });
        }
        if (stored) {
            loadedLanguages.append(language);
        }
    }
    // When the root is missing no folder was met, so this empties the cache.
    walk.finish();
    Json answer = JsonWriter()
                      .set("books", Json::array())
                      .set("loadedLanguages", loadedLanguages)
                      .set("fingerprint", exists ? message.fingerprint : QString())
                      .set("decodeIsolateIdentity", contentBundleDecodeIsolateIdentity())
                      .take();
    // Moved, not copied: each book's tree is several times the size of its file.
    Json& list = answer["books"];
    for (Json& book : books) {
        list.push_back(std::move(book));
    }
    return answer;
}

template Json scanNoteBundles<OtnNote>(const ContentBundleScanMessage&, ParsedBundleFolders&,
                                       QStringView);
template Json scanNoteBundles<TranslationNote>(const ContentBundleScanMessage&,
                                               ParsedBundleFolders&, QStringView);

template <typename Note>
NoteBundleReader::SentNotes<Note> NoteBundleReader::readSentNotes(std::optional<Json> sendable) {
    SentNotes<Note> sent;
    // No answer means empty content, as for a missing root or a failed load that publishes empty.
    if (!sendable) {
        return sent;
    }
    JsonReader(*sendable).read("loadedLanguages", sent.loadedLanguages);
    if (Json* books = jsonMemberToTake(*sendable, "books"); books && books->is_array()) {
        for (Json& book : *books) {
            // Read before the next statement moves the tree away.
            const QString language = JsonReader(book).lenient<QString>("language");
            // Each note's tree goes as soon as its record is made, rather than all at the end.
            sent.books.append(NoteBook<Note>::fromJson(std::move(book), language));
        }
    }
    return sent;
}

template NoteBundleReader::SentNotes<OtnNote>
    NoteBundleReader::readSentNotes<OtnNote>(std::optional<Json>);
template NoteBundleReader::SentNotes<TranslationNote>
    NoteBundleReader::readSentNotes<TranslationNote>(std::optional<Json>);

QCoro::Task<> NoteBundleReader::initialize(QString language) {
    if (!isLoaded()) {
        co_await startLoad(std::move(language));
    } else if (language != this->language()) {
        // Once content is loaded, another language only changes the order, without touching the
        // disk. `setLanguage` has to come first, because `setLoadedLanguages` orders by
        // `language()`.
        setLanguage(std::move(language));
        setLoadedLanguages(_loadedLanguages);
    }
}

QCoro::Task<> NoteBundleReader::refresh(QString language) {
    // Passing the key of the load under way joins it rather than superseding it. Otherwise the
    // argument counts only until something is loaded; after that the reader's present language is
    // loaded again.
    if (languageInFlight()) {
        return startLoad(*languageInFlight());
    }
    return startLoad(isLoaded() ? this->language() : language);
}

void NoteBundleReader::setLoadedLanguages(const QStringList& languages) {
    // `languages` may be `_loadedLanguages` itself, as in `initialize`. The set copies it before
    // the assignment, and it is not read afterwards.
    _loadedLanguages =
        orderContentLanguages(QSet<QString>(languages.cbegin(), languages.cend()), language());
    _languageRank.clear();
    for (qsizetype place = 0; place < _loadedLanguages.size(); ++place) {
        _languageRank.insert(_loadedLanguages[place], static_cast<int>(place));
    }
}

int NoteBundleReader::languagePriority(const QString& language) const {
    // With three languages loaded the ranks are 0, 1 and 2, and an unknown language gets 3, behind
    // them all.
    return _languageRank.value(language, static_cast<int>(_loadedLanguages.size()));
}

} // namespace orvel
