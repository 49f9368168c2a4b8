/*
 * Scans book folders for articles, joins them into one JSON answer in title order, and turns that
 * answer into an index for lookups by id and by passage. The base reader is given
 * `dictionaryContentBundleScan` and `build`; `publish` then puts the built index in place, and the
 * lookups read nothing else. A place is an article's position in the title-ordered list. The id
 * maps and the passage spans refer to articles by place, so the order of the scan's answer has to
 * last through `build`.
 */
#include "services/readers/articles/dictionary_content_service.h"

#include "services/content/install/content_bundle_fingerprint.h"
#include "services/readers/loading/bundle_subfolders.h"
#include "services/readers/loading/passage_bounds.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/text.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <utility>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logArticles, "orvel.articles")

bool byTitle(const DictionaryEntry& a, const DictionaryEntry& b) {
    return a.title.toLower() < b.title.toLower();
}

/// A book folder's articles and source, read whole before anything of it is taken; "entries" is
/// missing for a folder that gives nothing.
Json readArticleFolder(const QString& folder, const QString& contentType) {
    Json result = Json::object();
    try {
        const std::optional<Json> manifest = manifestOfType(folder, contentType);
        if (!manifest) {
            // A folder that yields no manifest of the wanted type is passed over without a warning
            // here, while an error in reading is logged below.
            return result;
        }
        const Json& derivedFrom = jsonMember(*manifest, "derivedFrom");
        Json file = readBundleJson(folder + u"/entries.json"_s);
        Json read = Json::array();
        if (!JsonReader(file).array("entries").empty()) {
            // Each article's tree goes once it is read: those of a whole file are several times
            // its size.
            for (Json& item : *jsonMemberToTake(file, "entries")) {
                read.push_back(DictionaryEntry::fromJson(item).toJson());
                item = Json();
            }
        }
        // Filled in only after the loop: if the third of five articles throws, `result` is still
        // an empty object, and `take` gets nothing from the folder rather than two articles.
        result["source"] = derivedFrom.is_string() ? derivedFrom : Json("");
        result["entries"] = std::move(read);
    } catch (const std::exception& error) {
        qCWarning(logArticles) << "Skipping the articles in" << folder << error.what();
    }
    return result;
}

/// The articles of every folder in scan order: an article whose key came earlier is left out, and
/// a source counts only when it gave an article.
struct ArticleCollection {
    QList<DictionaryEntry> entries;
    QSet<QString> keys;
    QStringList provenance;

    void take(Json& parsed) {
        QList<DictionaryEntry> accepted;
        QSet<QString> acceptedKeys;
        Json* items = jsonMemberToTake(parsed, "entries");
        if (!items || !items->is_array()) {
            return;
        }
        for (Json& item : *items) {
            DictionaryEntry entry = DictionaryEntry::fromJson(item);
            item = Json();
            const QString key = entry.entryKey();
            // A key may repeat within this folder as well as across folders, so both sets are
            // asked. If an earlier folder gave b and this one holds a, b, a, only the first a is
            // accepted.
            if (!keys.contains(key) && !acceptedKeys.contains(key)) {
                acceptedKeys.insert(key);
                accepted.append(std::move(entry));
            }
        }
        keys.unite(acceptedKeys);
        entries.append(accepted);
        const QString source = JsonReader(parsed).get<QString>("source");
        if (!source.isEmpty() && !accepted.isEmpty() && !provenance.contains(source)) {
            provenance.append(source);
        }
    }
};

} // namespace

Json dictionaryContentBundleScan(const ContentBundleScanMessage& message,
                                 ParsedBundleFolders& folders) {
    const QString& root = message.contentRoot;
    ArticleCollection collection;
    // Where the root is not a folder, no book is visited, but an answer is still made, with an
    // empty fingerprint.
    const bool exists = QFileInfo(root).isDir();
    BookFolderWalk walk(folders, {.dataFile = u"entries.json"_s});
    for (const QString& publisher : exists ? bundleSubfolders(root) : QStringList()) {
        for (const QString& language : bundleSubfolders(root + u'/' + publisher)) {
            walk.visit(
                root + u'/' + publisher + u'/' + language,
                [&](const QString& path) { return readArticleFolder(path, message.selector); },
                [&](const BookFolder&, Json& parsed) { collection.take(parsed); });
        }
    }
    walk.finish();
    // Stable, so titles that differ only in case stay in the order they were taken. `build`
    // numbers the articles in this order, and the passage search returns them in it without
    // comparing titles.
    std::ranges::stable_sort(collection.entries, byTitle);
    Json answer = JsonWriter()
                      .set("entries", Json::array())
                      .set("provenance", collection.provenance)
                      .set("fingerprint", exists ? message.fingerprint : QString())
                      .set("decodeIsolateIdentity", contentBundleDecodeIsolateIdentity())
                      .take();
    // Written in place, not copied: the articles' tree is several times the size of their files.
    Json& list = answer["entries"];
    for (DictionaryEntry& entry : collection.entries) {
        list.push_back(entry.toJson());
        // Empties the record just written, so the list gives up its content as the tree grows.
        entry = {};
    }
    return answer;
}

DictionaryContentService::DictionaryContentService(ContentBundleReaderDependencies dependencies,
                                                   ContentType contentType)
    : ContentBundleReader(dependencies, dictionaryContentBundleScan, build, OnFailure::keepContent),
      _contentType(contentType) {}

// Does nothing once content is loaded, whereas `refresh` starts a load either way.
QCoro::Task<> DictionaryContentService::initialize() {
    if (!isLoaded()) {
        co_await startLoad(codeOf(_contentType));
    }
}

QCoro::Task<> DictionaryContentService::refresh() {
    const QPointer<const QObject> alive(this);
    co_await startLoad(codeOf(_contentType));
    // The service may be destroyed while the load is awaited, so the pointer is tested before
    // `needsReload` uses the object. The second load is not repeated, even if another reload is
    // needed after it.
    if (alive && needsReload()) {
        co_await startLoad(codeOf(_contentType));
    }
}

// Records each link of an article once in `spans` and files that span's index under every book it
// touches: a link from book 3 to book 5 is listed under 3, 4 and 5. A link with an end that is not
// a number is skipped, but the article's other links still count.
void DictionaryContentService::indexByBook(const DictionaryEntry& entry, qsizetype place,
                                           Index& index) {
    for (const DictionaryPassageAssociation& association : entry.passage) {
        const auto start = parseInt64(association.startRef);
        const auto end = parseInt64(association.endRef);
        if (!start || !end) {
            continue;
        }
        // Taken before the push, so it is the index that the new span gets.
        const auto span = static_cast<std::uint32_t>(index.spans.size());
        index.spans.push_back({.start = *start, .end = *end, .place = place});
        for (qint64 book = bookBucket(*start); book <= bookBucket(*end); ++book) {
            index.spansByBook[book].push_back(span);
        }
    }
}

std::any DictionaryContentService::build(std::optional<Json> sendable, const QString&) {
    Index index;
    // Without an answer the result is still an `Index`, only an empty one, so `publish` can take
    // it like any other.
    if (!sendable) {
        return index;
    }
    JsonReader(*sendable).read("provenance", index.provenance);
    Json* entries = jsonMemberToTake(*sendable, "entries");
    if (!entries || !entries->is_array()) {
        return index;
    }
    for (Json& item : *entries) {
        const DictionaryEntry entry = DictionaryEntry::fromJson(item);
        // Each article's tree goes once it is read, rather than all of them at the end.
        item = Json();
        // Has to be read before `entries` grows: with two articles in the list, the third gets
        // place 2. The spans and both id maps hold this number, while `entriesByKey` holds the
        // record itself.
        const qsizetype place = index.entries.size();
        indexByBook(entry, place, index);
        index.entriesByContentId[entry.contentId].append(place);
        index.entriesByReferenceId[entry.referenceId].append(place);
        index.entries.append(entry);
        index.entriesByKey.insert(entry.entryKey(), entry);
    }
    return index;
}

std::any DictionaryContentService::publish(std::any built) {
    // The former index goes back to the caller inside the returned value, rather than being
    // destroyed here.
    return std::exchange(_index, taken<Index>(built));
}

QStringList DictionaryContentService::provenance() const {
    // Sorted as a copy, since the index keeps the sources in the order they were first met.
    QStringList sorted = _index.provenance;
    sorted.sort();
    return sorted;
}

std::optional<DictionaryEntry>
DictionaryContentService::lookupByIntId(qint64 id, const QHash<qint64, QList<qsizetype>>& places,
                                        const std::optional<QString>& language) const {
    // An id of 0 finds nothing, although `build` files articles with that id like any others.
    if (id == 0) {
        return std::nullopt;
    }
    // Several articles may share an id, so the first in title order whose language matches is
    // returned. A missing or empty language accepts the first one; a language that none of them
    // has gives none, not an article in another language.
    for (const qsizetype place : places.value(id)) {
        const DictionaryEntry& entry = _index.entries.at(place);
        if (!language || language->isEmpty() || entry.language == *language) {
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<DictionaryEntry>
DictionaryContentService::lookupByContentId(qint64 id,
                                            const std::optional<QString>& language) const {
    return lookupByIntId(id, _index.entriesByContentId, language);
}

std::optional<DictionaryEntry>
DictionaryContentService::lookupByReferenceId(qint64 id,
                                              const std::optional<QString>& language) const {
    return lookupByIntId(id, _index.entriesByReferenceId, language);
}

QList<DictionaryEntry>
DictionaryContentService::findEntriesForPassage(const QString& indexReference) const {
    const auto passage = passageBounds(indexReference);
    if (!passage) {
        return {};
    }
    const auto [start, end] = *passage;
    // The places in the title-ordered list stand for the titles, so the result needs no text
    // compared: a passage of a large library touches thousands of articles. A link meets the
    // passage only in a book that both touch, so the links filed under the passage's books are
    // all that can; within a book, one article's links lie side by side, in title order.
    QList<qsizetype> places;
    const qint64 firstBook = bookBucket(start);
    const qint64 lastBook = bookBucket(end);
    for (qint64 book = firstBook; book <= lastBook; ++book) {
        const auto filed = _index.spansByBook.constFind(book);
        if (filed == _index.spansByBook.cend()) {
            continue;
        }
        // This `place` is an index into `spans`; `span.place` is the article's place in `entries`.
        for (const std::uint32_t place : *filed) {
            const PassageSpan& span = _index.spans[place];
            // Both ends are inclusive: a passage from 10 to 20 meets a link from 20 to 25, but not
            // one from 21 to 25. Comparing with the last place is enough to drop an article's
            // second link in the same book, as its links are neighbours there.
            if (span.start <= end && span.end >= start &&
                (places.isEmpty() || places.back() != span.place)) {
                places.append(span.place);
            }
        }
    }
    // Each book's places ascend, but the next book starts low again. Places 2, 7 from one book and
    // 1, 7 from the next give 2, 7, 1, 7, which becomes 1, 2, 7. The sort has to come first, as
    // `unique` removes only neighbours.
    if (lastBook > firstBook) {
        std::ranges::sort(places);
        places.erase(std::unique(places.begin(), places.end()), places.end());
    }
    QList<DictionaryEntry> found;
    found.reserve(places.size());
    for (const qsizetype place : places) {
        found.append(_index.entries[place]);
    }
    return found;
}

} // namespace orvel
