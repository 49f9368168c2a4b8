#include "services/readers/bible/bible_service.h"

#include "scripture/index_reference.h"
#include "scripture/verse_key.h"
#include "services/content/end_user_terms.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <algorithm>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logBibleService, "orvel.bible.service")

/// Ids by the position of their language in the user's order, unlisted languages last, then by
/// id.
QStringList translationOrder(const QMap<QString, BibleTranslation>& translations,
                             const QStringList& languages) {
    QStringList ids = translations.keys();
    const auto rank = [&](const QString& id) {
        const qsizetype position = languages.indexOf(translations.value(id).info.language);
        return position < 0 ? languages.size() : position;
    };
    std::ranges::stable_sort(ids, [&](const QString& a, const QString& b) {
        return std::pair(rank(a), a) < std::pair(rank(b), b);
    });
    return ids;
}

/// The sections of the translations that are not app-only, each once, in book and verse order.
/// Headings are text too, so app-only translations give none, whatever the terms.
QList<Pericope> publishedSections(const QMap<QString, BibleTranslation>& translations,
                                  const QStringList& order) {
    QList<Pericope> sections;
    QSet<QString> sectionIds;
    for (const QString& id : order) {
        const BibleTranslation& translation = translations[id];
        if (translation.isAppOnly()) {
            continue;
        }
        for (Pericope& section : bibleSections(translation)) {
            if (!sectionIds.contains(section.id)) {
                sectionIds.insert(section.id);
                sections.append(std::move(section));
            }
        }
    }
    std::ranges::stable_sort(sections, {}, &Pericope::indexReference);
    return sections;
}

PreparedBibles prepareBibles(BibleScan scan, const QStringList& languages) {
    PreparedBibles prepared{.scan = std::move(scan)};
    prepared.order = translationOrder(prepared.scan.translations, languages);
    prepared.sections = publishedSections(prepared.scan.translations, prepared.order);
    return prepared;
}

/// Frees `value` on a worker, where it holds up no frame.
template <typename T>
void releaseOnWorker(T&& value) {
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace

BibleService::BibleService(BibleServiceDependencies dependencies)
    : _dependencies(std::move(dependencies)) {}

QCoro::Task<> BibleService::initialize() {
    if (_load.hasLoaded) {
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

QCoro::Task<> BibleService::reload() {
    _loadFuture.reset();
    return refresh();
}

QCoro::Task<> BibleService::startLoad() {
    if (_loadFuture) {
        return followingSupersession(*_loadFuture);
    }
    const Load started{.id = ++_lastLoadId, .done = {}};
    _loadFuture = started;
    launch(guarded(this, runLoad(started)));
    return followingSupersession(started);
}

QCoro::Task<> BibleService::runLoad(Load started) {
    try {
        co_await guarded(this, load());
    } catch (const std::exception&) {
        _load.storedFingerprint.reset();
        if (_loadFuture && _loadFuture->id == started.id) {
            _loadFuture.reset();
        }
        started.done.reject(std::current_exception());
        co_return;
    } catch (...) {
        started.done.resolve();
        throw;
    }
    if (_loadFuture && _loadFuture->id == started.id) {
        _loadFuture.reset();
    }
    started.done.resolve();
}

QCoro::Task<> BibleService::followingSupersession(Load awaited) {
    const QPointer<const QObject> alive(this);
    for (;;) {
        co_await awaited.done.task();
        if (!alive || !_loadFuture || _loadFuture->id == awaited.id) {
            co_return;
        }
        awaited = *_loadFuture;
    }
}

QCoro::Task<> BibleService::load() {
    const qint64 token = ++_loadToken;
    ResourceStorageState& storage = _dependencies.storage;
    const qint64 sampledDiskGeneration = storage.contentBundlesDiskGeneration();
    const ResourceRootForLoad root =
        readResourceRootForLoad(storage, _dependencies.preferences, _dependencies.folders);
    const QString bundlesRoot = root.directory + u"/content_bundles"_s;
    const bool exists = QFileInfo(bundlesRoot).isDir();
    const QStringList languages =
        _dependencies.contentLanguages ? _dependencies.contentLanguages() : QStringList();
    PreparedBibles prepared;
    if (exists) {
        prepared = co_await guarded(this, offThread([bundlesRoot, previous = _bundles, languages] {
                                        return prepareBibles(
                                            scanBibleBundles(bundlesRoot, previous), languages);
                                    }));
        _bundlesRead += prepared.scan.parsedFolders.size();
    }
    if (token != _loadToken) {
        co_return;
    }
    _load.loadedContentRoot = bundlesRoot;
    _load.loadedResourceRootGeneration = root.generation;
    publish(std::move(prepared), sampledDiskGeneration, exists);
    if (exists) {
        _dependencies.fingerprints.scheduleDeferred(
            this, [this](QString walked) { _load.storedFingerprint = std::move(walked); },
            [this] { return _loadToken; }, sampledDiskGeneration, token, bundlesRoot);
    }
}

void BibleService::publish(PreparedBibles prepared, qint64 sampledDiskGeneration, bool rootExists) {
    std::swap(_translations, prepared.scan.translations);
    std::swap(_bundles, prepared.scan.bundles);
    std::swap(_order, prepared.order);
    std::swap(_sections, prepared.sections);
    // A whole library takes longer than a frame to free.
    releaseOnWorker(std::move(prepared));
    _load.storedFingerprint = rootExists ? pendingContentBundleFingerprint : QString();
    _load.loadedRootPresent = rootExists;
    if (_dependencies.storage.contentBundlesDiskGeneration() == sampledDiskGeneration) {
        _load.loadedContentBundlesDiskGeneration = sampledDiskGeneration;
    }
    _load.hasLoaded = true;
}

bool BibleService::needsReloadWith(const std::optional<QString>& walkedFingerprint) const {
    return contentBundleNeedsReload(walkedFingerprint, _load, _dependencies.storage);
}

bool BibleService::catchUpArrivalDiskGeneration(qint64 diskGenerationSampledBeforeWalk,
                                                const std::optional<QString>& walkedFingerprint) {
    return contentBundleCatchUpArrivalDiskGeneration(diskGenerationSampledBeforeWalk, _load,
                                                     _dependencies.storage, walkedFingerprint);
}

bool BibleService::mayServe(const BibleTranslation& translation) const {
    return !translation.isAppOnly() || _dependencies.terms.accepted();
}

const BibleTranslation* BibleService::translation(const QString& id) const {
    const auto found = _translations.constFind(id.trimmed().toLower());
    return found == _translations.cend() ? nullptr : &*found;
}

QStringList BibleService::presentableTranslations() const {
    QStringList ids;
    for (const QString& id : _order) {
        if (mayServe(_translations[id])) {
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
    for (const QString& id : _order) {
        const BibleTranslation& candidate = _translations[id];
        if (mayServe(candidate)) {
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
    for (const QString& id : _order) {
        const BibleTranslation& candidate = _translations[id];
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
    if (!found || !mayServe(*found) || !isBookNumber(bookNumber) || chapter < 1 || chapter > 999) {
        return std::nullopt;
    }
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
        if (!chapter.verses.isEmpty()) {
            chapters.append(chapter.number);
        }
    }
    return chapters;
}

std::optional<QString> BibleService::verseTextForLanguage(const QString& indexReference,
                                                          const QString& language) const {
    for (const QString& id : _order) {
        const BibleTranslation& candidate = _translations[id];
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
    return std::ranges::any_of(_translations, [&](const BibleTranslation& candidate) {
        return candidate.isAppOnly() && composeBiblePassage(candidate, indexReference);
    });
}

QString BibleService::openLicensedPassageText(const QList<ScripturePassage>& passages) const {
    QList<ScripturePassage> open;
    for (const ScripturePassage& passage : passages) {
        const BibleTranslation* found = translation(passage.translation);
        if (found && found->info.allBooksOpenlyLicensed) {
            open.append(passage);
        }
    }
    return joinPassageText(open);
}

} // namespace orvel
