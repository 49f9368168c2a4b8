/*
 * Walks the language folders under a content root, parses each guide folder into JSON through a
 * cache of parsed folders, and files the books, key terms and media addresses it finds into the
 * lookup tables of one `FiaScan`. Storing comes first and `finish` last, because the sort order
 * and the derived tables need the complete list of loaded languages and every stored passage. For
 * the trip between threads only the source records are written to JSON; the receiving side stores
 * them again through the same methods, so both sides derive their tables in the same way. A fault
 * in a bundle's JSON is caught and logged near the file it came from, so the scan goes on with the
 * next folder. Two limits, one per guide and one for the whole scan, bound how much is held in
 * memory.
 */
#include "services/readers/guides/fia_scan.h"

#include "models/content/catalog_rules.h"
#include "models/content/content_languages.h"
#include "scripture/index_reference.h"
#include "scripture/verse_key.h"
#include "services/content/install/content_bundle_fingerprint.h"
#include "services/content/install/content_bundle_languages.h"
#include "services/readers/loading/bundle_subfolders.h"
#include "services/readers/loading/content_bundle_reader.h"
#include "services/readers/loading/passage_bounds.h"
#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/remote_url.h"
#include "utils/text.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logGuides, "orvel.guides")

/// Replaces the entry of the item's language in the list under `key`, else appends the item.
template <typename Key, typename T>
void upsertByLanguage(QHash<Key, QList<T>>& map, const Key& key, const T& item) {
    // Indexing creates an empty list for a new key, so the first item needs no special case. A
    // replaced entry keeps its place, so the list stays in the order in which the languages were
    // first stored.
    QList<T>& list = map[key];
    for (T& entry : list) {
        if (entry.language == item.language) {
            entry = item;
            return;
        }
    }
    list.append(item);
}

QString languageFromCompositeId(const QString& id) {
    const qsizetype colon = id.indexOf(u':');
    // Cuts at the first colon, so an id that itself holds colons does not disturb the language:
    // "spa:a:b" gives "spa". With no colon, or with one in first place, there is no language to
    // read and "eng" is taken.
    return colon > 0 ? id.left(colon) : u"eng"_s;
}

QString pericopeKey(const FiaPericope& pericope) {
    // `languageFromCompositeId` takes this form apart again during sorting, so the two must change
    // together.
    return pericope.language + u':' + pericope.id;
}

QString textOr(const Json& object, std::string_view key, const QString& fallback) {
    const Json& value = jsonMember(object, key);
    // A member of another type counts as missing and does not throw, so a number under "license"
    // gives the fallback.
    return value.is_string() ? decodeJson<QString>(value) : fallback;
}

/// Gives a missing language the folder's; one of the wrong type is left to fail the record.
void fillMissingLanguage(Json& object, const QString& language) {
    if (jsonMember(object, "language").is_null()) {
        object["language"] = language;
    }
}

/// Lower-case name to term. Any fault of the file gives no terms.
OrderedMap<QString, FiaKeyTerm> readKeyTermsFile(const QString& file, const QString& bundleFolder,
                                                 const QString& language) {
    OrderedMap<QString, FiaKeyTerm> terms;
    if (!isRealBundleFile(file)) {
        return terms;
    }
    try {
        const Json document = readBundleJson(file);
        for (const auto& [key, value] : jsonMembers(document)) {
            // The document is const, so the entry is copied before its id, audio and language are
            // filled in.
            Json term = value;
            if (!term.is_object()) {
                throw JsonError("expected a key-term object");
            }
            const QString audio = textOr(term, "audio_mp3", {});
            // Guides link to the term by the id in its audio's name, also where the audio leads
            // outside the bundle and is dropped.
            term["tid"] = tidFromAudioUrl(audio).value_or(QString());
            if (!audio.isEmpty()) {
                term["audio_mp3"] =
                    resolveBundleMediaReference(bundleFolder, audio).value_or(QString());
            }
            fillMissingLanguage(term, language);
            const FiaKeyTerm read = FiaKeyTerm::fromJson(term);
            terms.insert(read.name.toLower(), read);
        }
    } catch (const std::exception& error) {
        qCWarning(logGuides) << "Skipping key terms" << file << error.what();
        // Terms read before the fault are dropped too, so a damaged file never gives half a
        // glossary. `loadLanguage` then sees an empty list and keeps the terms it already had.
        return {};
    }
    return terms;
}

// Adds to whatever the index already holds, since all languages share one. Unlike the key-terms
// reader, a fault halfway through keeps the entries read before it. References are resolved
// against the index file's own folder.
void loadMediaIndex(const QString& folder, const QString& fileName,
                    OrderedMap<QString, QString>& index) {
    const QString file = folder + u'/' + fileName;
    if (!isRealBundleFolder(folder) || !isRealBundleFile(file)) {
        return;
    }
    try {
        const Json document = readBundleJson(file);
        for (const auto& [key, value] : jsonMembers(document)) {
            // An entry that leads outside the bundle is dropped, so it is never opened.
            if (auto target = resolveBundleMediaReference(folder, decodeJson<QString>(value))) {
                index.insert(jsonText(key), *target);
            }
        }
    } catch (const std::exception& error) {
        qCWarning(logGuides) << "Stopped reading" << file << error.what();
    }
}

/// The most passages and the most keys and values that one guide book is read with. A passage
/// costs some ten kilobytes once read, parsed, indexed and handed to the window, however little
/// its file says of it; a guide of a whole book of the Bible holds a few hundred, and a guide
/// holding more than these is refused like any other damaged guide, so that a guide from a peer
/// cannot ask for more than a modest laptop holds.
constexpr qsizetype mostGuidePericopes = 2'000;
// Handed to the JSON reader itself, while the passages can only be counted once the file is
// parsed. Spread over a guide of 2,000 passages it leaves 100 keys and values for each.
constexpr std::size_t mostGuideBookValues = 200'000;
/// The most passages of all guides together: the guides of a whole Bible in ten languages, while
/// many books at the most above would still ask for gigabytes. The guides beyond are refused; the
/// requested language, read first, keeps its own.
constexpr qsizetype mostScannedPericopes = 30'000;

/// Fills in what the guide file leaves to its folder, then reads it.
FiaBookContent readGuideBook(const QString& file, const QString& bundleFolder,
                             const QString& language, const QString& licence) {
    Json book = readBundleJson(file, mostGuideBookValues);
    if (!book.is_object()) {
        throw JsonError("expected a book object");
    }
    fillMissingLanguage(book, language);
    // Counted before the loop below, so an oversized guide is refused before work is spent on its
    // passages. Exactly 2,000 passages are still accepted; 2,001 throw, and `parseGuideFolder`
    // then gives no book for the folder.
    const std::size_t count = JsonReader(book).array("pericopes").size();
    if (count > std::size_t(mostGuidePericopes)) {
        throw JsonError("more passages than a guide holds");
    }
    if (count == 0) {
        // The loop below dereferences the member and asks for it as an array, so a book without
        // passages needs a real empty array in its place.
        book["pericopes"] = Json::array();
    }
    // Each passage is prepared where it lies: a copy of each would double what the book holds.
    for (Json& pericope : jsonMemberToTake(book, "pericopes")->get_ref<Json::array_t&>()) {
        if (!pericope.is_object()) {
            throw JsonError("expected a pericope object");
        }
        fillMissingLanguage(pericope, language);
        // Set on each passage from the folder's manifest, replacing whatever licence the book file
        // gives.
        pericope["license"] = licence;
        if (const Json& audio = jsonMember(pericope, "audio_mp3"); !audio.is_null()) {
            Json resolved = Json::array();
            for (const Json& entry : jsonItems(audio)) {
                // A reference that cannot be opened safely stays as a step without a recording,
                // so that the later entries keep their steps.
                resolved.push_back(
                    resolveBundleMediaReference(bundleFolder, decodeJson<QString>(entry))
                        .value_or(QString()));
            }
            pericope["audio_mp3"] = std::move(resolved);
        }
    }
    return FiaBookContent::fromJson(book);
}

/// What one guide folder gives, before its key terms are merged with the language's: "isGuide",
/// and as far as it could be read, "version", "keyTerms" and the prepared "book".
Json parseGuideFolder(const QString& folder, const QString& language) {
    Json parsed = Json::object();
    // Set before anything can throw, so `loadLanguage` can read this member as a bool on every
    // path.
    parsed["isGuide"] = false;
    try {
        const std::optional<Json> manifest = manifestOfType(folder, u"study_guide");
        if (!manifest) {
            return parsed;
        }
        // Set before the rest is read: a folder with a study-guide manifest still counts as a
        // guide for its language when its version, terms or book turn out to be damaged.
        parsed["isGuide"] = true;
        const QString licence = resolveStudyGuideLicence(*manifest);
        const QString version = JsonReader(*manifest).get<QString>("version", u"1.0.0"_s);
        Json terms = Json::array();
        for (const auto& [name, term] :
             readKeyTermsFile(folder + u"/key_terms.json"_s, folder, language)) {
            terms.push_back(term.toJson());
        }
        // The version and the terms are stored before the book is opened. When the book then
        // throws, the catch below returns a result that still carries the key terms.
        parsed["version"] = version;
        parsed["keyTerms"] = std::move(terms);
        const QString bookFile = folder + u"/book.json"_s;
        if (isRealBundleFile(bookFile)) {
            parsed["book"] = readGuideBook(bookFile, folder, language, licence).toJson();
        }
    } catch (const std::exception& error) {
        qCWarning(logGuides) << "Skipping the guide in" << folder << error.what();
    }
    return parsed;
}

// Rebuilds the map from the plain list in which a parsed folder keeps its terms. The lower-case
// name is the key, as in `readKeyTermsFile`, so that the same term from two guides meets in the
// merge whatever its capitals.
OrderedMap<QString, FiaKeyTerm> keyTermsOf(const Json& list) {
    OrderedMap<QString, FiaKeyTerm> terms;
    for (const Json& item : jsonItems(list)) {
        const FiaKeyTerm term = FiaKeyTerm::fromJson(item);
        terms.insert(term.name.toLower(), term);
    }
    return terms;
}

/// Whether the scan still has room for a guide of the most passages. Beyond, a folder is not even
/// parsed: once parsed, its book would be kept for the next scan too.
bool hasRoomForAGuide(const FiaScan& scan, const QString& folder) {
    // A guide's size is unknown before it is parsed, so room for the largest is demanded: 30,000
    // less 2,000 is 28,000. With 28,000 passages stored, a full guide ends exactly at the limit;
    // with 28,001, even a guide of one passage is skipped.
    if (scan.allPericopes.size() <= mostScannedPericopes - mostGuidePericopes) {
        return true;
    }
    qCWarning(logGuides) << "Skipping the guide in" << folder
                         << "beyond the passages that the guides may hold";
    return false;
}

// Loads one language from all its folders and tells whether any of them held a guide. Terms and
// media indexes are taken even when the answer is false, so a language can have key terms without
// counting as loaded.
bool loadLanguage(const QString& contentRoot, const QString& language, FiaScan& scan,
                  ParsedBundleFolders& parsedFolders, QSet<QString>& seen) {
    bool hasGuide = false;
    OrderedMap<QString, FiaKeyTerm> merged;
    QHash<QString, EmbeddedGuideKeyTermSource> sources;
    for (const QString& languageFolder : languageFolders(contentRoot, language)) {
        for (const BookFolder& book : bookFolders(languageFolder, {})) {
            if (!hasRoomForAGuide(scan, book.path)) {
                continue;
            }
            // Marked after the room check, so a refused folder is not among those the cache is
            // told to keep. Folders that turn out not to be guides are marked as well, which lets
            // their negative answer be reused.
            seen.insert(book.path);
            const Json parsed = parsedFolders.folder(
                book.path, [&book, &language] { return parseGuideFolder(book.path, language); });
            // Relies on `parseGuideFolder` setting this member on every path.
            if (!jsonMember(parsed, "isGuide").get<bool>()) {
                continue;
            }
            hasGuide = true;
            // The terms are absent when the guide failed before they were stored; the version is
            // stored with them, so it can be decoded here without a check of its own.
            if (const Json& terms = jsonMember(parsed, "keyTerms"); !terms.is_null()) {
                mergeEmbeddedGuideKeyTerms(book.number, keyTermsOf(terms),
                                           decodeJson<QString>(jsonMember(parsed, "version")),
                                           sources, merged);
            }
            if (const Json& content = jsonMember(parsed, "book"); !content.is_null()) {
                scan.storeBook(FiaBookContent::fromJson(content));
            }
        }
        const QString wideFolder = languageFolder + u"/0"_s;
        const QString wideFile = wideFolder + u"/key_terms.json"_s;
        if (isRealBundleFolder(wideFolder) && isRealBundleFile(wideFile)) {
            // A language may have several folders, so it could otherwise be listed twice. It is
            // listed once the file exists, even if reading it gives no terms.
            if (!scan.keyTermsBundleLanguages.contains(language)) {
                scan.keyTermsBundleLanguages.append(language);
            }
            // The suffix gives this result a cache key of its own. A guide parse filed under the
            // bare folder path is an object with "isGuide", while this one is a list of terms. The
            // same key must be marked as seen, or the result would be dropped after the scan.
            seen.insert(wideFolder + u"#terms"_s);
            const Json parsed = parsedFolders.folder(
                wideFolder + u"#terms"_s, wideFolder, [&wideFile, &wideFolder, &language] {
                    Json terms = Json::array();
                    for (const auto& [name, term] :
                         readKeyTermsFile(wideFile, wideFolder, language)) {
                        terms.push_back(term.toJson());
                    }
                    return terms;
                });
            // A language-wide list replaces the terms gathered from the guides so far as a whole,
            // and is not mixed with them. An empty list, which is also what a damaged file gives,
            // leaves the guides' terms in place.
            if (auto wide = keyTermsOf(parsed); !wide.isEmpty()) {
                merged = std::move(wide);
            }
        }
        loadMediaIndex(languageFolder + u"/-1"_s, u"image_index.json"_s, scan.imageIndex);
        loadMediaIndex(languageFolder + u"/-2"_s, u"video_index.json"_s, scan.videoIndex);
    }
    // Stored only after all folders are read, because a later guide or a language-wide file can
    // still replace a term.
    for (const auto& [name, term] : merged) {
        scan.storeKeyTerm(term);
    }
    return hasGuide;
}

// Sends the values without their keys, which `storeBook` and `storeKeyTerm` work out again from
// each record.
template <typename Map>
Json sendableValues(const Map& map) {
    Json list = Json::array();
    for (const auto& [key, value] : map) {
        list.push_back(value.toJson());
    }
    return list;
}

// Here the keys are sent too, since an address cannot be worked out from the local file it leads
// to.
Json sendableIndex(const OrderedMap<QString, QString>& index) {
    Json object = Json::object();
    for (const auto& [key, value] : index) {
        object[key.toStdString()] = value;
    }
    return object;
}

} // namespace

// A blank licence counts as none, but one with text is returned untrimmed. The publisher is
// compared without regard to case or outer spaces, so " fia " also gives "CC BY-SA 4.0". Any other
// publisher gives an empty string.
QString resolveStudyGuideLicence(const Json& manifest) {
    const QString licence = textOr(manifest, "license", {});
    if (!licence.trimmed().isEmpty()) {
        return licence;
    }
    return textOr(manifest, "publisher", {}).trimmed().toUpper() == u"FIA"_s ? u"CC BY-SA 4.0"_s
                                                                             : QString();
}

std::optional<QString> resolveBundleMediaReference(const QString& bundleFolder,
                                                   const QString& reference) {
    if (auto remote = normalizedRemoteHttpUrl(reference)) {
        return remote;
    }
    // Must come before the path is put together: the loop below joins the parts as they are and
    // would follow a ".." out of the folder.
    if (!isInBundleRelativePath(reference)) {
        return std::nullopt;
    }
    QString path = bundleFolder;
    for (const QString& part : reference.trimmed().split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
    }
    // The result is only a path; whether a file exists there is not checked here.
    return QDir::toNativeSeparators(path);
}

std::optional<QString> tidFromAudioUrl(const QString& audioUrl) {
    if (audioUrl.isEmpty()) {
        return std::nullopt;
    }
    static const Pattern tid(uR"(^(t\d+)\b)", {.ignoreCase = true});
    // Either kind of slash may end the folder part, so the later one counts. With neither, both
    // searches give -1 and the whole text is taken as the file name.
    const qsizetype cut = std::max(audioUrl.lastIndexOf(u'/'), audioUrl.lastIndexOf(u'\\'));
    // The id must end at a word boundary: "T12-light.mp3" gives "t12", but "T12_light.mp3" gives
    // none, since an underscore counts as part of the word.
    const auto match = tid.firstMatch(audioUrl.mid(cut + 1));
    return match ? std::make_optional(match->captured(1).toLower()) : std::nullopt;
}

QString fiaKeyTermKey(const QString& language, const QString& name) {
    // Only the name is lower-cased and neither part is trimmed, so the caller must pass the
    // language code exactly as the records hold it.
    return language + u':' + name.toLower();
}

QString fiaKeyTermTidKey(const QString& language, const QString& tid) {
    // The id is used as given, so it must already be in lower case, as `tidFromAudioUrl` returns
    // it.
    return language + u':' + tid;
}

QString fiaTermOccurrenceKey(const QString& language, const QString& term) {
    // Trims and lower-cases both parts, because term names in a passage's list are free text and
    // must meet the same key as a looked-up name: " Light" and "light" share one.
    return language.trimmed().toLower() + u':' + term.trimmed().toLower();
}

QHash<QString, QStringList> invertFiaTermOccurrences(const QList<FiaPericope>& pericopes) {
    // Sets, so that a term listed twice by one passage, or by two passages of the same range,
    // gives that range once.
    QHash<QString, QSet<QString>> sets;
    for (const FiaPericope& pericope : pericopes) {
        // Only a passage of verses of one book can be listed among a term's passages.
        const auto range = parseIndexRange(pericope.indexReference.trimmed());
        if (!range || !isBookNumber(range->book())) {
            continue;
        }
        const QString text = range->indexReference();
        for (const QString& term : pericope.keyTerms) {
            if (!term.trimmed().isEmpty()) {
                sets[fiaTermOccurrenceKey(pericope.language, term)].insert(text);
            }
        }
    }
    QHash<QString, QStringList> occurrences;
    for (auto it = sets.cbegin(); it != sets.cend(); ++it) {
        QStringList list(it->cbegin(), it->cend());
        // A set has no order of its own, so without sorting the list could differ from run to run.
        // The ranges are padded, so sorting them as text also sorts them by verse.
        list.sort();
        occurrences.insert(it.key(), list);
    }
    return occurrences;
}

int fiaLanguagePriority(const QString& language, const QStringList& loadedLanguages,
                        const QString& preferredLanguage) {
    if (const qsizetype place = loadedLanguages.indexOf(language); place >= 0) {
        return static_cast<int>(place);
    }
    if (language == preferredLanguage) {
        return 0;
    }
    // With "spa" and "eng" loaded they rank 0 and 1, and an unknown "fra" gets 2 + 1 = 3, behind
    // both.
    return language == u"eng"_s ? 1 : static_cast<int>(loadedLanguages.size()) + 1;
}

void mergeEmbeddedGuideKeyTerms(qint64 bookNumber, const OrderedMap<QString, FiaKeyTerm>& terms,
                                const QString& version,
                                QHash<QString, EmbeddedGuideKeyTermSource>& sources,
                                OrderedMap<QString, FiaKeyTerm>& merged) {
    for (const auto& [name, term] : terms) {
        const auto source = sources.constFind(name);
        if (source != sources.cend()) {
            const int order = compareClientVersions(version, source->version);
            // Skips the term when the guide that supplied it is newer, or equally new with the
            // same or a higher book number. At equal versions book 42 replaces book 41, while 41
            // arriving after 42 changes nothing, so the result does not hang on the order of these
            // two.
            if (order < 0 || (order == 0 && bookNumber <= source->bookNumber)) {
                continue;
            }
        }
        merged.insert(name, term);
        // Must be updated along with the merged term, since the next guide is compared with this
        // record.
        sources.insert(name, {.version = version, .bookNumber = bookNumber});
    }
}

std::pair<qint64, qint64> fiaBookBuckets(qint64 start, qint64 end) {
    const qint64 first = bookBucket(start);
    // A range that runs backwards still touches the book it starts in.
    return {first, std::max(bookBucket(end), first)};
}

QString extractFiaReference(const QString& title, const QString& bookName) {
    if (bookName.isEmpty() || !title.startsWith(bookName, Qt::CaseInsensitive)) {
        return title;
    }
    // The book name is matched without regard to case and the spaces after it are skipped: "Mark
    // 1:1-13" with "Mark" gives "1:1-13", while "Mark" alone stays "Mark".
    qsizetype end = bookName.size();
    while (end < title.size() && title[end].isSpace()) {
        ++end;
    }
    const QString rest = title.mid(end);
    return rest.isEmpty() ? title : rest;
}

void FiaScan::storeBook(const FiaBookContent& book) {
    // The per-language lists fill in the order of the calls, so the language stored first also
    // comes first under each book number and passage id.
    booksByKey.insert(book.language + u':' + QString::number(book.bookNumber), book);
    upsertByLanguage(booksByNumber, book.bookNumber, book);
    for (const FiaPericope& pericope : book.pericopes) {
        const QString key = pericopeKey(pericope);
        pericopesByKey.insert(key, pericope);
        upsertByLanguage(pericopesById, pericope.id, pericope);
        // The id carries the language because a `Pericope` is built here without any other mark of
        // it; the sort in `finish` reads it back from there.
        allPericopes.append({.id = key,
                             .book = book.bookName,
                             .reference = extractFiaReference(pericope.title, book.bookName),
                             .title = pericope.title,
                             .indexReference = pericope.indexReference,
                             .narrative = std::nullopt,
                             .partCount = std::nullopt});
    }
}

void FiaScan::storeKeyTerm(const FiaKeyTerm& term) {
    keyTermsByKey.insert(fiaKeyTermKey(term.language, term.name), term);
    upsertByLanguage(keyTermsByName, term.name.toLower(), term);
    // A term's own id goes first, and the audio's file name is used only when that id is empty. A
    // term with neither is still filed by name, but cannot be found by id.
    if (const auto tid =
            term.termId.isEmpty() ? tidFromAudioUrl(term.audioMp3) : std::optional(term.termId)) {
        keyTermsByTidKey.insert(fiaKeyTermTidKey(term.language, *tid), term);
        upsertByLanguage(keyTermsByTid, *tid, term);
    }
}

// Needs `loadedLanguages` to be complete, as the sort ranks by it. Passages are ordered by their
// reference as text, then by language: for two guides of "41001001-41001008" with "spa" loaded
// before "eng", the Spanish one comes first.
void FiaScan::finish(const QString& requestedLanguage) {
    std::stable_sort(allPericopes.begin(), allPericopes.end(),
                     [&](const Pericope& a, const Pericope& b) {
                         if (a.indexReference != b.indexReference) {
                             return a.indexReference < b.indexReference;
                         }
                         return fiaLanguagePriority(languageFromCompositeId(a.id), loadedLanguages,
                                                    requestedLanguage) <
                                fiaLanguagePriority(languageFromCompositeId(b.id), loadedLanguages,
                                                    requestedLanguage);
                     });
    QList<FiaPericope> pericopes;
    pericopes.reserve(pericopesByKey.size());
    for (const auto& [key, pericope] : pericopesByKey) {
        pericopes.append(pericope);
    }
    termOccurrences = invertFiaTermOccurrences(pericopes);
    // Both tables are appended to below, so they are emptied first; a second call then rebuilds
    // them without doubling the entries.
    pericopesByBook.clear();
    pericopeKeysByReference.clear();
    for (const auto& [key, pericope] : pericopesByKey) {
        // Filed before the bounds are checked, so a guide whose reference cannot be read as a
        // range can still be found by that exact text.
        pericopeKeysByReference[pericope.indexReference].append(key);
        const auto bounds = passageBounds(pericope.indexReference);
        if (!bounds) {
            continue;
        }
        const auto [first, last] = fiaBookBuckets(bounds->first, bounds->second);
        // The last bucket is included, so a range from bucket 41 into 42 is filed under both and a
        // query for either finds it.
        for (qint64 book = first; book <= last; ++book) {
            pericopesByBook[book].append(
                {.start = bounds->first, .end = bounds->second, .key = key});
        }
    }
}

// Holds only what cannot be derived. A new field of `FiaScan` must either be written here and read
// in `fromSendable`, or be rebuilt by the store methods or `finish`; otherwise it is lost on the
// way.
Json FiaScan::toSendable() const {
    return JsonWriter()
        .set("books", sendableValues(booksByKey))
        .set("keyTerms", sendableValues(keyTermsByKey))
        .set("keyTermsBundleLanguages", keyTermsBundleLanguages)
        .set("imageIndex", sendableIndex(imageIndex))
        .set("videoIndex", sendableIndex(videoIndex))
        .set("loadedLanguages", loadedLanguages)
        .set("fingerprint", fingerprint)
        .set("decodeIsolateIdentity", decodeIsolateIdentity)
        .take();
}

FiaScan FiaScan::fromSendable(const Json& map, const QString& requestedLanguage) {
    const JsonReader reader(map);
    FiaScan scan;
    for (const Json& book : jsonItems(reader.array("books"))) {
        scan.storeBook(FiaBookContent::fromJson(book));
    }
    for (const Json& term : jsonItems(reader.array("keyTerms"))) {
        scan.storeKeyTerm(FiaKeyTerm::fromJson(term));
    }
    reader.read("keyTermsBundleLanguages", scan.keyTermsBundleLanguages);
    reader.read("imageIndex", scan.imageIndex);
    reader.read("videoIndex", scan.videoIndex);
    // Must be read before `finish`, which ranks the languages by this list. The fingerprint below
    // plays no part in that and can follow.
    reader.read("loadedLanguages", scan.loadedLanguages);
    scan.finish(requestedLanguage);
    reader.read("fingerprint", scan.fingerprint);
    scan.decodeIsolateIdentity = reader.optional<qint64>("decodeIsolateIdentity");
    return scan;
}

FiaScan scanFiaContentBundles(const QString& contentRoot, const QString& requestedLanguage,
                              const QString& fingerprint, ParsedBundleFolders* parsedFolders) {
    // Stands in when the caller passes no cache, so the code below has one path; what it holds is
    // gone when the scan returns.
    ParsedBundleFolders unshared;
    ParsedBundleFolders& folders = parsedFolders ? *parsedFolders : unshared;
    QSet<QString> seen;
    FiaScan scan;
    if (!QFileInfo(contentRoot).isDir()) {
        // Without a content folder the scan stays empty, with no fingerprint either, and a cache
        // that was passed in is left untouched.
        return scan;
    }
    scan.fingerprint = fingerprint;
    // The order decides more than preference: the passage limit is shared, so languages read first
    // use up the room, and `loadedLanguages` takes over this order as the ranking.
    for (const QString& language :
         orderContentLanguages(discoverInstalledLanguages(contentRoot), requestedLanguage)) {
        if (loadLanguage(contentRoot, language, scan, folders, seen)) {
            scan.loadedLanguages.append(language);
        }
    }
    // Drops the results of folders that this scan did not visit, such as removed ones, so the
    // cache does not grow from scan to scan.
    folders.keepOnly(seen);
    scan.finish(requestedLanguage);
    scan.decodeIsolateIdentity = contentBundleDecodeIsolateIdentity();
    return scan;
}

Json fiaContentBundleScan(const ContentBundleScanMessage& message, ParsedBundleFolders& folders) {
    // The message's general selector carries the requested language here.
    return scanFiaContentBundles(message.contentRoot, message.selector, message.fingerprint,
                                 &folders)
        .toSendable();
}

} // namespace orvel
