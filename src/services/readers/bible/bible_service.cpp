/*
 * Reads the installed Bible bundles on a worker, publishes the result in one step and answers
 * passage queries from the last published state. initialize, refresh and reload all end in
 * startLoad, which runs load through the shared _loads; load prepares everything away from the
 * members and hands it to publish. Queries walk order(), pass over translations that mayServe
 * refuses, and let composeBiblePassage decide whether a translation has the text. _loadToken tells
 * the newest load from older ones. Pointers and references into the published maps and lists hold
 * only until the next publish.
 */
#include "services/readers/bible/bible_service.h"

#include "platform/memory/freed_memory.h"
#include "scripture/index_reference.h"
#include "scripture/verse_key.h"
#include "services/content/end_user_terms.h"
#include "services/readers/loading/content_bundle_reader.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logBibleService, "orvel.bible.service")

/// Ids by the position of their language in the user's order, unlisted languages last, then by
/// id.
QStringList translationOrder(const QMap<QString, BibleTranslation>& translations,
                             const QStringList& languages) {
    QStringList ids = translations.keys();
    // With the languages fr, en and translations a (en), b (fr), c (es), the ranks are 1, 0 and 2,
    // which gives b, a, c. An unlisted language gets the size of the list, one past the last
    // position, so it sorts behind each listed one.
    const auto rank = [&](const QString& id) {
        const qsizetype position = languages.indexOf(translations.constFind(id)->info.language);
        return position < 0 ? languages.size() : position;
    };
    std::ranges::stable_sort(ids, [&](const QString& a, const QString& b) {
        return std::pair(rank(a), a) < std::pair(rank(b), b);
    });
    return ids;
}

/// The sections of the translations, each once, in book and verse order: of those that are not
/// app-only, and of all.
void prepareSections(PreparedBibles& prepared, const QStringList& languages) {
    const QMap<QString, BibleTranslation>& translations = prepared.scan.translations;
    QSet<QString> openIds;
    QSet<QString> allIds;
    for (const QString& id : translationOrder(translations, languages)) {
        const BibleTranslation& translation = *translations.constFind(id);
        for (Pericope& section : bibleSections(translation)) {
            // Two sets are needed: a section first seen in an app-only translation is already in
            // allIds, yet the open list must still take it from a later translation that is not
            // app-only. With one shared set it would be missing there until the terms are
            // accepted.
            if (!translation.isAppOnly() && !openIds.contains(section.id)) {
                openIds.insert(section.id);
                prepared.openSections.append(section);
            }
            // This block comes after the open one because it moves the section away; the copy for
            // the open list and the id for the set have to be taken first.
            if (!allIds.contains(section.id)) {
                allIds.insert(section.id);
                prepared.allSections.append(std::move(section));
            }
        }
    }
    // Stable, so sections with the same reference stay in translation order, the user's first
    // language leading.
    std::ranges::stable_sort(prepared.openSections, {}, &Pericope::indexReference);
    std::ranges::stable_sort(prepared.allSections, {}, &Pericope::indexReference);
}

} // namespace

// Base classes are initialised before members, so the storage is read from the argument before it
// is moved into _dependencies.
BibleService::BibleService(BibleServiceDependencies dependencies)
    : ContentLoadRecord(dependencies.storage), _dependencies(std::move(dependencies)) {}

QCoro::Task<> BibleService::initialize() {
    if (isLoaded()) {
        co_return;
    }
    co_await startLoad();
}

QCoro::Task<> BibleService::refresh() {
    try {
        co_await startLoad();
    } catch (const std::exception& error) {
        qCWarning(logBibleService) << "Loading the installed Bible text failed:" << error.what();
    }
}

// Forgetting comes first, since refresh would otherwise join the load under way and could end with
// content read before the call. The forgotten load may still run to its end; its token keeps it
// from publishing. As this goes through refresh, failures are logged and not passed on.
QCoro::Task<> BibleService::reload() {
    _loads.forget();
    return refresh();
}

QCoro::Task<> BibleService::startLoad() {
    return _loads.join(QString(), [this] { return load(); });
}

QCoro::Task<> BibleService::load() {
    // Taken before the first suspension, so a load that starts later holds a higher number. If
    // load 1 is still reading when load 2 starts, load 1 finds 2 in _loadToken afterwards and
    // leaves without publishing.
    const qint64 token = ++_loadToken;
    ResourceStorageState& storage = _dependencies.storage;
    // Sampled before the disk is read, so that a change made while the scan runs is not counted as
    // part of what this load has seen.
    const qint64 sampledDiskGeneration = storage.contentBundlesDiskGeneration();
    const QStringList languages =
        _dependencies.contentLanguages ? _dependencies.contentLanguages() : QStringList();
    QString bundlesRoot;
    bool exists = false;
    PreparedBibles prepared;
    try {
        const ResourceRootForLoad root =
            readResourceRootForLoad(storage, _dependencies.preferences, _dependencies.folders);
        bundlesRoot = root.directory + u"/content_bundles"_s;
        recordRoot(bundlesRoot, root.generation);
        // A missing folder is not an error: prepared stays empty, and publishing it clears
        // whatever was served before.
        exists = QFileInfo(bundlesRoot).isDir();
        if (exists) {
            // The worker gets its own copies of the path, the previous cache and the languages,
            // and does not capture this, so it shares no member with the queries that go on
            // meanwhile.
            prepared = co_await guarded(
                this, offThreadInBackground([bundlesRoot, previous = _bundles, languages] {
                    // Runs last, once the trees that the books were read into are freed: many
                    // times the size of their files.
                    const auto giveBack = qScopeGuard(returnFreedMemoryToSystem);
                    PreparedBibles read{.scan = scanBibleBundles(bundlesRoot, previous)};
                    prepareSections(read, languages);
                    return read;
                }));
            // Counted before the token is compared, so folders read by a superseded load are
            // included.
            _bundlesRead += prepared.scan.parsedFolders.size();
        }
    } catch (const std::exception&) {
        // The content is in doubt, which asks for a reload.
        forgetFingerprint();
        // Leaves before publish, so queries go on answering from the last load that succeeded.
        throw;
    }
    if (token != _loadToken) {
        co_return;
    }
    publish(std::move(prepared));
    // Must follow publish, as it marks the new content as the current one. An existing folder gets
    // a pending fingerprint at first; the deferred walk below delivers the real one through
    // adoptWalkedFingerprint.
    markPublished(sampledDiskGeneration, exists ? pendingContentBundleFingerprint : QString());
    if (exists) {
        _dependencies.fingerprints.scheduleDeferred(
            this, [this](QString walked) { adoptWalkedFingerprint(std::move(walked)); },
            [this] { return _loadToken; }, sampledDiskGeneration, token, bundlesRoot);
    }
}

// Nothing suspends between the swaps, so no query on the same thread sees new translations beside
// old sections. After them, prepared holds the replaced content.
void BibleService::publish(PreparedBibles prepared) {
    std::swap(_translations, prepared.scan.translations);
    std::swap(_bundles, prepared.scan.bundles);
    std::swap(_openSections, prepared.openSections);
    std::swap(_allSections, prepared.allSections);
    // order() compares only languages, so without this reset it would keep the ids of the replaced
    // library, and its callers dereference the lookup of each id without checking that it is still
    // there.
    _orderLanguages.reset();
    // What it replaces, a whole library, takes longer than a frame to free.
    freeLibraryApart(std::move(prepared));
}

const QList<Pericope>& BibleService::bsbPericopes() const {
    // Headings are text too: those of an app-only translation are offered only once the terms
    // are accepted, as its verses are.
    return _dependencies.terms.accepted() ? _allSections : _openSections;
}

const QStringList& BibleService::order() const {
    // The user may reorder the content languages at any time; the translations follow at once.
    QStringList languages =
        _dependencies.contentLanguages ? _dependencies.contentLanguages() : QStringList();
    // An unset _orderLanguages differs from an empty list, so the first call after a publish
    // builds the order even when no content languages are given. Later calls reuse it until the
    // languages change.
    if (_orderLanguages != languages) {
        _order = translationOrder(_translations, languages);
        _orderLanguages = std::move(languages);
    }
    return _order;
}

bool BibleService::mayServe(const BibleTranslation& translation) const {
    return !translation.isAppOnly() || _dependencies.terms.accepted();
}

// The id is trimmed and lowercased, so " ABC " looks up "abc"; a key stored with capitals would
// not be found. Null means not installed. The terms are not asked here, so callers that hand out
// text must also ask mayServe.
const BibleTranslation* BibleService::translation(const QString& id) const {
    const auto found = _translations.constFind(id.trimmed().toLower());
    return found == _translations.cend() ? nullptr : &*found;
}

QStringList BibleService::presentableTranslations() const {
    QStringList ids;
    for (const QString& id : order()) {
        if (mayServe(*_translations.constFind(id))) {
            ids.append(id);
        }
    }
    return ids;
}

std::optional<BibleTranslationInfo>
BibleService::translationInfo(const QString& translationId) const {
    const BibleTranslation* found = translation(translationId);
    return found ? std::optional(found->info) : std::nullopt;
}

std::optional<ScripturePassage> BibleService::findPassage(const QString& indexReference) const {
    for (const QString& id : order()) {
        const BibleTranslation& candidate = *_translations.constFind(id);
        if (mayServe(candidate)) {
            // A translation without the passage does not end the search; the next in order is
            // tried, even if it is in another language.
            if (auto passage = composeBiblePassage(candidate, indexReference)) {
                return passage;
            }
        }
    }
    return std::nullopt;
}

QList<ScripturePassage> BibleService::findAllPassages(const QString& indexReference,
                                                      const QString& uiLanguage) const {
    QList<ScripturePassage> passages;
    for (const QString& id : order()) {
        const BibleTranslation& candidate = *_translations.constFind(id);
        if (mayServe(candidate)) {
            if (auto passage = composeBiblePassage(candidate, indexReference, uiLanguage)) {
                passages.append(std::move(*passage));
            }
        }
    }
    return passages;
}

std::optional<ScripturePassage> BibleService::getChapter(const QString& translationId,
                                                         int bookNumber, int chapter) const {
    const BibleTranslation* found = translation(translationId);
    // Checked before the key arithmetic, so that a number out of range cannot end up as the key of
    // some other chapter.
    if (!found || !mayServe(*found) || !isBookNumber(bookNumber) || chapter < 1 || chapter > 999) {
        return std::nullopt;
    }
    // Book 43, chapter 3 becomes 43 book units plus 3 chapter units; adding 1 gives the first
    // verse and adding lastVerseOfChapter the end of the range.
    const int chapterKey = bookNumber * verseKeyBookUnit + chapter * verseKeyChapterUnit;
    return composeBiblePassage(
        *found, IndexRange{chapterKey + 1, chapterKey + lastVerseOfChapter}.indexReference());
}

QList<int> BibleService::chaptersInBook(const QString& translationId, int bookNumber) const {
    QList<int> chapters;
    const BibleTranslation* found = translation(translationId);
    if (!found) {
        return chapters;
    }
    const auto book = found->books.constFind(bookNumber);
    if (book == found->books.cend()) {
        return chapters;
    }
    for (const BibleChapter& chapter : book->chapters) {
        // A chapter may be present without verses and is then left out. Only numbers are returned,
        // and the terms are not consulted.
        if (!chapter.verses.isEmpty()) {
            chapters.append(chapter.number);
        }
    }
    return chapters;
}

std::optional<QString> BibleService::verseTextForLanguage(const QString& indexReference,
                                                          const QString& language) const {
    for (const QString& id : order()) {
        const BibleTranslation& candidate = *_translations.constFind(id);
        // The language must match exactly, including case. When a translation of that language
        // lacks the passage, the next one of the same language is tried.
        if (candidate.info.language == language && mayServe(candidate)) {
            if (auto passage = composeBiblePassage(candidate, indexReference)) {
                return passage->text;
            }
        }
    }
    return std::nullopt;
}

bool BibleService::withholdsAppOnlyPassage(const QString& indexReference) const {
    if (indexReference.trimmed().isEmpty() || _dependencies.terms.accepted()) {
        return false;
    }
    // Any order will do, as only existence matters. True does not mean that nothing can be shown:
    // an open translation may have the same passage.
    return std::ranges::any_of(_translations, [&](const BibleTranslation& candidate) {
        return candidate.isAppOnly() && composeBiblePassage(candidate, indexReference);
    });
}

QString BibleService::openLicensedPassageText(const QList<ScripturePassage>& passages) const {
    QList<ScripturePassage> open;
    for (const ScripturePassage& passage : passages) {
        const BibleTranslation* found = translation(passage.translation);
        // Decided for the translation as a whole, so a single book that is not openly licensed
        // keeps all its passages out. A passage whose translation is no longer installed is left
        // out too.
        if (found && found->info.allBooksOpenlyLicensed) {
            open.append(passage);
        }
    }
    return joinPassageText(open);
}

} // namespace orvel
