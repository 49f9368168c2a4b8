/*
 * Builds a library of content bundles for every book in three languages and makes a profile treat
 * it as installed. The JSON is put together as text, one book at a time, and written below the
 * bundles folder with a manifest beside each body. While the text is built, the audio addresses it
 * names are collected, and these then decide which files and entries the media cache gets. The
 * catalogue runs last, because it has to find the bundles on disk to record them.
 */
#include "bench/profile/generated_library.h"

#include "platform/network/http_client.h"
#include "platform/preferences/preference_store.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "scripture/verse_key.h"
#include "scripture/versification.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/content_cache_manifest.h"
#include "services/content/content_cache_service.h"
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/timestamp.h"

#include <QCoro/QCoroTask>
#include <QDir>

namespace orvel::bench {
namespace {

/// Stands for the address of a media server: nothing is fetched from it, since the cache holds
/// every file that the library names.
const auto mediaHost = u"https://media.example.org/"_s;

void writeFile(const QString& path, const QByteArray& bytes) {
    // Bundles and cached files go into nested folders that may not exist yet, so the parent is
    // made before the file is opened.
    ensureFolder(QFileInfo(path).path());
    writeFileUnsynced(path, [&bytes](QIODevice& file) { file.write(bytes); });
}

/// A book of Bible text as a team would pack it: every verse of the book with about the length
/// of a real one, a paragraph line per verse and a heading every twenty verses.
QString bibleBook(const QString& language, int book, LibraryAudio audio, QStringList& addresses) {
    QString chapters;
    for (int chapter = 1; chapter <= staticChapterCount(book); ++chapter) {
        QString verses;
        QString lines;
        for (int number = 1; number <= staticVerseCount(book, chapter); ++number) {
            const QString text = u"In the %1th verse of chapter %2 the people went out to the "
                                 u"river, and they told each other what they had seen there."_s.arg(
                                     QString::number(number), QString::number(chapter));
            // The key goes into the JSON as a bare number, so it has no leading zero: book 1,
            // chapter 2, verse 3 gives 1002003. generatedVerseKey pads the same value to eight
            // digits, for fields that hold it as a string.
            const QString key = QString::number(book * 1'000'000 + chapter * 1000 + number);
            verses += uR"(%1{"number": %2, "text": "%3"})"_s.arg(number == 1 ? u""_s : u","_s,
                                                                 QString::number(number), text);
            // Headings fall on verses 1, 21, 41 and so on. Verse 1 thus puts a heading first in
            // each chapter, and the paragraph line below relies on that: it starts with a comma
            // unconditionally, which would break the JSON if lines were still empty.
            if (number % 20 == 1) {
                lines += uR"(%1{"r": 0, "f": "s1", "t": "Heading of verse %2"})"_s.arg(
                    lines.isEmpty() ? u""_s : u","_s, QString::number(number));
            }
            lines += uR"(,{"r": %1, "f": "p", "t": "%2"})"_s.arg(key, text);
        }
        QString address;
        // Without cached audio the address stays empty, the chapter's audio_url is written as an
        // empty string and nothing is added to the list.
        if (audio == LibraryAudio::cached) {
            address = u"%1bible/%2/%3/%4.mp3"_s.arg(mediaHost, language, QString::number(book),
                                                    QString::number(chapter));
            addresses.append(address);
        }
        // Passing all the values to one arg() call replaces the markers in a single pass, so a
        // percent sign and digit inside the inserted verses or lines would not be taken for a
        // marker.
        chapters += uR"(%1{"number": %2, "audio_url": "%3", "verses": [%4], "lines": [%5]})"_s.arg(
            chapter == 1 ? u""_s : u","_s, QString::number(chapter), address, verses, lines);
    }
    return uR"({"book_number": %1, "chapters": [%2]})"_s.arg(QString::number(book), chapters);
}

/// The media cache as its own downloads leave it: one file per address and a manifest of them.
void cacheAudio(const QString& resourceRoot, const QStringList& addresses) {
    const QString cacheRoot = QDir(resourceRoot).filePath(contentCacheFolder.toString());
    // A fixed time keeps the manifest's timestamps the same from run to run.
    const Timestamp cachedAt = Timestamp::fromMicroseconds(1'760'000'000'000'000);
    CacheManifest entries;
    for (const QString& address : addresses) {
        // The file's path, its extension and its manifest entry all derive from the canonical
        // address. Using the raw address for one of them could leave an entry that does not match
        // its file.
        const QString key = ContentCacheService::canonicalUrl(address);
        const QString path = ContentCacheService::cachedFilePath(
            cacheRoot, key, ContentCacheService::urlExtension(key));
        const QByteArray sound = "audio";
        // The same bytes give the file its content and the entry its sizeBytes, so the two agree
        // at five bytes per file.
        writeFile(path, sound);
        entries.insert(key, {.url = key,
                             .localPath = path,
                             .sizeBytes = sound.size(),
                             .cachedAt = cachedAt,
                             .lastAccessedAt = cachedAt,
                             .pinned = true});
    }
    writeContentCacheManifest(entries, cacheRoot,
                              QDir(cacheRoot).filePath(contentCacheManifestName.toString()));
}

/// What the catalogue does at its first start on a root that holds bundles it has not recorded.
void recordAsInstalled(const AppFolders& folders, PreferenceStore& preferences) {
    ResourceStorageState storage;
    SensitiveAssetService packagedData;
    HttpClient http;
    // The services handed over here are declared before the catalogue and so are destroyed after
    // it. The wait below also keeps them all alive until initialisation has ended.
    CatalogService catalog({.preferences = preferences,
                            .folders = folders,
                            .storage = storage,
                            .packagedData = packagedData,
                            .http = http,
                            .catalogHost = {},
                            .runningVersion = [] { return u"1.0.0"_s; }});
    QCoro::waitFor(catalog.initialize());
    // An empty list means that the catalogue recorded none of the bundles; throwing here stops a
    // benchmark from going on with an empty library.
    if (catalog.installedBundles().isEmpty()) {
        throw std::runtime_error("The generated library was not recorded as installed");
    }
}

} // namespace

QStringList generatedLibraryLanguages() {
    // Each code serves as the language folder of a bundle and also ends the publisher name of the
    // Bible text, as in bibleeng.
    return {u"eng"_s, u"spa"_s, u"fra"_s};
}

QString generatedVerseKey(int book, int chapter, int verse) {
    // Three decimal digits each are kept for chapter and verse, and the whole is padded to eight:
    // book 1, chapter 2, verse 3 gives 01002003. A chapter or verse of 1000 or more would spill
    // into the part before it.
    return u"%1"_s.arg(book * 1'000'000 + chapter * 1000 + verse, 8, 10, QChar(u'0'));
}

QStringList writeLibraryBook(const QString& bundlesRoot, const QString& language, int book,
                             LibraryAudio audio) {
    const QString number = QString::number(book);
    QStringList addresses;
    QString pericopes;
    QString notes;
    QString entries;
    // The passage number doubles as the chapter number and is not held against the book's chapter
    // count, so a book of one chapter gets forty passages as well.
    for (int passage = 1; passage <= generatedPassagesPerBook; ++passage) {
        const QString range =
            generatedVerseKey(book, passage, 1) + u'-' + generatedVerseKey(book, passage, 20);
        // By default a step names a relative file such as audio/s3.mp3, which is not added to the
        // addresses; with cached audio it is replaced by a full address that is.
        QString stepAudio = u"audio/s%1.mp3"_s.arg(passage);
        if (audio == LibraryAudio::cached) {
            stepAudio = u"%1guides/%2/%3/s%4.mp3"_s.arg(mediaHost, language, number,
                                                        QString::number(passage));
            addresses.append(stepAudio);
        }
        pericopes += uR"(%1{"id": "p%2", "title": "Book %3 %2:1-20", "index_reference": "%4",
            "key_terms": ["word%2"], "text_steps": [{"html": "<p>Step text of the passage.</p>"}],
            "audio_mp3": ["%5"]})"_s.arg(passage == 1 ? u""_s : u","_s, QString::number(passage),
                                         number, range, stepAudio);
        // Notes fall on verses 1, 5, 9, 13 and 17, five to a passage and 200 to a book. The list
        // runs on across passages, so its comma depends on whether notes is empty, not on the
        // first note of a passage.
        for (int note = 1; note <= 20; note += 4) {
            const QString key = generatedVerseKey(book, passage, note);
            notes += uR"(%1{"title": "Book %2 %3:%4", "index_reference": "%5", "content_id": %4,
                "content": "<p>A note on the verse, long enough to look like one.</p>"})"_s.arg(
                notes.isEmpty() ? u""_s : u","_s, number, QString::number(passage),
                QString::number(note), key);
        }
        entries += uR"(%1{"title": "Word %2 %3", "index_reference": "w-%2-%3", "language": "%4",
            "content_id": %3, "content": "<p>An article.</p>", "associations": {"passage":
            [{"start_ref": "%5", "end_ref": "%6"}]}})"_s.arg(
            passage == 1 ? u""_s : u","_s, number, QString::number(passage), language,
            generatedVerseKey(book, passage, 1), generatedVerseKey(book, passage, 5));
    }
    // Writes the manifest and the body of one bundle to publisher/language/book, such as
    // guides/eng/1. Bundles that share language and book are kept apart by the publisher alone, so
    // two calls with the same one would overwrite each other's manifest.
    const auto bundle = [&](const QString& publisher, const QByteArray& type, const QString& file,
                            const QString& body) {
        const QString folder = bundlesRoot + u'/' + publisher + u'/' + language + u'/' + number;
        writeFile(folder + u"/manifest.json"_s,
                  "{\"contentType\":\"" + type + "\",\"publisher\":\"" + publisher.toUtf8() +
                      "\",\"languageCode\":\"" + language.toUtf8() +
                      "\",\"bookNumber\":" + number.toUtf8() +
                      ",\"version\":\"1.0.0\",\"translationName\":\"Bench Bible\","
                      "\"license\":\"CC BY 4.0\"}");
        writeFile(folder + u'/' + file, body.toUtf8());
    };
    // bibleBook adds the chapter addresses to the list as its text is made, so they follow those
    // of the guide steps, and the list is complete once this call is done.
    bundle(u"bible"_s + language, "bible_text", u"book.json"_s,
           bibleBook(language, book, audio, addresses));
    bundle(u"guides"_s, "study_guide", u"book.json"_s,
           uR"({"book_number": %1, "book_name": "Book %1", "pericopes": [%2]})"_s.arg(number,
                                                                                      pericopes));
    bundle(u"otn"_s, "translator_notes", u"notes.json"_s, uR"({"notes": [%1]})"_s.arg(notes));
    bundle(u"tn"_s, "translation_notes", u"notes.json"_s, uR"({"notes": [%1]})"_s.arg(notes));
    bundle(u"dict"_s, "dictionary", u"entries.json"_s, uR"({"entries": [%1]})"_s.arg(entries));
    bundle(u"tw"_s, "translation_words", u"entries.json"_s, uR"({"entries": [%1]})"_s.arg(entries));
    return addresses;
}

void installGeneratedLibrary(const AppFolders& folders, PreferenceStore& preferences) {
    const QString root = orvelResourceRootDirectory(preferences, folders);
    const QString bundlesRoot = QDir(root).filePath(contentBundlesFolder.toString());
    QStringList addresses;
    for (const QString& language : generatedLibraryLanguages()) {
        for (int book = 1; book <= bookCount; ++book) {
            addresses += writeLibraryBook(bundlesRoot, language, book, LibraryAudio::cached);
        }
    }
    // One manifest covers the whole cache, so it is written once, after the addresses of all books
    // and languages have been gathered.
    cacheAudio(root, addresses);
    recordAsInstalled(folders, preferences);
}

} // namespace orvel::bench
