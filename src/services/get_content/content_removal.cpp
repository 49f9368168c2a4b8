/*
 * Removes installed bundles, cached audio and cached media from the device, and drops cached files
 * that nothing installed refers to. The confirming methods work out what would go, ask the view
 * with its size, and then delete; `removeEntries` and `reclaimOrphanCache` act without asking. The
 * page can close during any wait, so the view is used after one only once `isShown()` has been
 * asked again. A deletion that has begun carries on without the page, and `changed` is emitted for
 * it all the same. Reclaiming depends on a complete listing and an unchanged disk generation, and
 * otherwise drops nothing.
 */
#include "services/get_content/content_removal.h"

#include "l10n/display_text.h"
#include "models/content/catalog_rules.h"
#include "providers/orvel_app_state.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/get_content/audio_downloads.h"
#include "services/get_content/content_activity.h"
#include "services/get_content/content_engine_context.h"
#include "services/get_content/content_readers.h"
#include "services/get_content/removed_reference_audio.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QDir>
#include <QLoggingCategory>
#include <QScopeGuard>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logRemoval, "orvel.get_content.removal")

/// Adds what is not there yet, in order.
void addUrls(QStringList& urls, QSet<QString>& seen, const QStringList& more) {
    // `seen` mirrors `urls`, so callers pass the same pair on every call: [a, b] and then [b, c]
    // gives [a, b, c], and a file that two entries share is counted once.
    for (const QString& url : more) {
        if (!seen.contains(url)) {
            seen.insert(url);
            urls.append(url);
        }
    }
}

} // namespace

ContentRemoval::ContentRemoval(std::shared_ptr<const ContentEngineContext> context,
                               std::shared_ptr<AudioDownloads> audio)
    : _context(std::move(context)), _audio(std::move(audio)) {}

ContentRemoval::~ContentRemoval() = default;

// Answers from the screen's listing without reading the disk, so it gives 0 once the page is
// closed or when the listing does not name the id.
qint64 ContentRemoval::occupiedBundleBytes(const CatalogEntry& entry) const {
    if (!_context->isShown() || !_context->listing) {
        return 0;
    }
    qint64 bytes = 0;
    // A later listing of the same id wins, as in the screen's map.
    for (const CatalogEntry& installed : _context->listing->installedEntries()) {
        if (installed.id == entry.id) {
            bytes = installed.sizeBytes;
        }
    }
    return bytes;
}

// Prefers the listed size and falls back on the entry's own size when a bundle folder is found for
// it. An entry of 5,000 bytes that the listing lacks counts as 5,000 if its path resolves, and as
// 0 if not.
qint64 ContentRemoval::removalFreedBundleBytes(const CatalogEntry& entry) const {
    const qint64 occupied = occupiedBundleBytes(entry);
    if (occupied > 0) {
        return occupied;
    }
    return _context->bundles->getContentPath(entry.publisher, entry.languageCode, entry.bookNumber)
               ? entry.sizeBytes
               : 0;
}

// Sorts a selection into what can be offered for removal. The two lists are independent: a media
// entry is offered by its kind alone, whether or not the listing has it on the device, and can
// stand in both. `anyAudio` looks at entries on the device only.
RemovalOffer ContentRemoval::removalOffer(const QList<CatalogEntry>& entries) const {
    RemovalOffer offer;
    if (!_context->isShown()) {
        return offer;
    }
    for (const CatalogEntry& entry : entries) {
        if (_context->listing->isOnDevice(entry)) {
            offer.onDevice.append(entry);
            offer.anyAudio = offer.anyAudio || hasBookAudio(entry);
        }
        if (isMediaContent(entry.contentType)) {
            offer.media.append(entry);
        }
    }
    return offer;
}

QCoro::Task<bool> ContentRemoval::confirmDestructive(QString body, RemovedContent removes,
                                                     QString title) {
    const bool answer = co_await _context->view->confirmRemoval(
        {.removes = removes, .title = std::move(title), .body = std::move(body)});
    // A yes counts only while the page is still there, so closing the page with the question open
    // deletes nothing. Callers may use the view right after a true answer.
    co_return answer && _context->isShown();
}

QCoro::Task<> ContentRemoval::confirmFreeUpSpace() {
    // Keeps this object alive across the waits below, since whoever started the removal may let go
    // of it while the question is open.
    const auto keep = shared_from_this();
    ContentCacheProvider* cache = _context->services.contentCache;
    if (!cache || !_context->isShown()) {
        co_return;
    }
    const AppLocalizations& l10n = _context->l10n();
    if (!co_await confirmDestructive(
            l10n.freeUpSpaceBody(isolated(formatContentBytes(cache->totalCachedBytes()))),
            RemovedContent::audio, l10n.freeUpSpaceTitle())) {
        co_return;
    }
    // Gives the number of files that could not be deleted; a single one turns the closing message
    // into the failure text, though the others are gone.
    const int undeletable = co_await cache->clearAll();
    emit changed();
    if (_context->isShown()) {
        _context->view->showMessage(undeletable == 0 ? l10n.spaceFreed()
                                                     : l10n.removeFromDeviceFailed());
    }
}

QCoro::Task<> ContentRemoval::confirmRemoveAllContent() {
    const auto keep = shared_from_this();
    if (!_context->isShown()) {
        co_return;
    }
    // Downloads may have installed bundles since the last listing, and may go on installing while
    // the question is open; removing everything must see them all.
    co_await _context->listing->reloadInstalledNow();
    if (!_context->isShown()) {
        co_return;
    }
    // The size in the question is the whole cache plus every listed bundle. It is an estimate:
    // what is deleted comes from the second listing below, which may name more.
    qint64 bytes =
        _context->services.contentCache ? _context->services.contentCache->totalCachedBytes() : 0;
    for (const CatalogEntry& entry : _context->listing->installedEntries()) {
        bytes += entry.sizeBytes;
    }
    const AppLocalizations& l10n = _context->l10n();
    if (!co_await confirmDestructive(l10n.removeAllContentBody(isolated(formatContentBytes(bytes))),
                                     RemovedContent::content, l10n.removeAllContentTitle())) {
        co_return;
    }
    co_await _context->listing->reloadInstalledNow();
    // A copy, so that a listing refreshed during the deletions below cannot change the list being
    // walked.
    const QList<CatalogEntry> installed = _context->listing->installedEntries();
    int failures = 0;
    for (const CatalogEntry& entry : installed) {
        // Caught for each bundle, so that one that throws is counted and the rest are still tried.
        try {
            // A folder that no safe path names is not gone: that counts as a failure.
            if (co_await _context->bundles->deleteContentBundle(entry.publisher, entry.languageCode,
                                                                entry.bookNumber)) {
                // The ledger and the reader are touched only after the folder is gone; a bundle
                // that stayed keeps its installed mark.
                _context->catalog->markUninstalled(entry.id);
                _context->readers->invalidateFor(entry);
            } else {
                ++failures;
            }
        } catch (const std::exception& error) {
            qCWarning(logRemoval) << "A bundle was not removed:" << error.what();
            ++failures;
        }
    }
    if (_context->services.contentCache) {
        // Undeletable cache files join the same count: one bundle that stayed and two such files
        // make 3, and any count above 0 shows the failure text.
        failures += co_await _context->services.contentCache->clearAll();
    }
    _audio->invalidateAllAudioServices();
    emit changed();
    if (_context->isShown()) {
        co_await _context->listing->reloadInstalledNow();
    }
    if (_context->isShown()) {
        _context->view->showMessage(failures == 0 ? l10n.allContentRemoved()
                                                  : l10n.removeFromDeviceFailed());
    }
}

// Finds the audio that belongs to the entry itself, by asking the reader of its kind. Key terms,
// media and other kinds give an empty list, as does a missing cache or reader, so empty does not
// mean that the bundle has no audio. A reader's load failure is thrown on to the caller. The entry
// is taken by value because it is read again after the wait.
QCoro::Task<QStringList> ContentRemoval::ownAudioUrls(CatalogEntry entry) {
    const auto keep = shared_from_this();
    if (!_context->services.contentCache) {
        co_return QStringList();
    }
    ContentReaders& readers = *_context->readers;
    if (entry.contentType == ContentType::bibleText) {
        if (const BibleService* bible = co_await readers.bibleLoaded()) {
            co_return ContentCacheProvider::collectTranslationBookUrls(
                *bible, int(entry.bookNumber), entry.languageCode, entry.publisher);
        }
    } else if (entry.contentType == ContentType::studyGuide) {
        // A language's key-term audio serves every book, so a book's removal keeps it.
        if (const FiaContentService* guides = co_await readers.guidesLoaded()) {
            co_return ContentCacheProvider::collectFiaGuideBookUrls(entry.bookNumber, *guides,
                                                                    entry.languageCode, false);
        }
    }
    co_return QStringList();
}

// Finds the pictures or videos that can go with this language. If its guides show 1, 2 and 3 and
// another loaded language shows 3, the result is 1 and 2.
QCoro::Task<QStringList> ContentRemoval::ownMediaUrls(CatalogEntry entry) {
    const auto keep = shared_from_this();
    if (!_context->services.contentCache || !isMediaContent(entry.contentType)) {
        co_return QStringList();
    }
    const FiaMediaKind kind =
        entry.contentType == ContentType::images ? FiaMediaKind::images : FiaMediaKind::videos;
    const FiaContentService* guides = co_await _context->readers->guidesLoaded();
    if (!guides) {
        co_return QStringList();
    }
    QStringList urls = ContentCacheProvider::collectFiaMediaUrls(*guides, kind, entry.languageCode);
    if (urls.isEmpty()) {
        co_return urls;
    }
    // Pictures and videos that another language's guides show stay.
    QSet<QString> shared;
    for (const QString& language : guides->loadedLanguages()) {
        if (language != entry.languageCode) {
            for (const QString& url :
                 ContentCacheProvider::collectFiaMediaUrls(*guides, kind, language)) {
                shared.insert(url);
            }
        }
    }
    urls.removeIf([&shared](const QString& url) { return shared.contains(url); });
    co_return urls;
}

QCoro::Task<> ContentRemoval::confirmRemoveMedia(QList<CatalogEntry> mediaEntries) {
    return confirmRemoveCached(std::move(mediaEntries), CachedKind::media);
}

QCoro::Task<> ContentRemoval::confirmRemoveAudio(QList<CatalogEntry> entries) {
    return confirmRemoveCached(std::move(entries), CachedKind::audio);
}

// The common path for audio and media: gather the URLs, keep the cached ones, ask, delete. Bundles
// stay installed; only files in the cache go.
QCoro::Task<> ContentRemoval::confirmRemoveCached(QList<CatalogEntry> entries, CachedKind kind) {
    const auto keep = shared_from_this();
    ContentCacheProvider* cache = _context->services.contentCache;
    if (!cache || entries.isEmpty()) {
        co_return;
    }
    const bool media = kind == CachedKind::media;
    QStringList urls;
    QSet<QString> seen;
    for (const CatalogEntry& entry : entries) {
        addUrls(urls, seen, co_await (media ? ownMediaUrls(entry) : ownAudioUrls(entry)));
    }
    // Narrowed to what is cached now, so that an empty list truly means nothing to remove and the
    // check on `removed` after the deletion makes sense.
    urls.removeIf([cache](const QString& url) { return !cache->isCached(url); });
    if (!_context->isShown()) {
        co_return;
    }
    const AppLocalizations& l10n = _context->l10n();
    if (urls.isEmpty()) {
        _context->view->showMessage(l10n.nothingToRemove());
        co_return;
    }
    const QString size = isolated(formatContentBytes(cache->cachedBytesFor(urls)));
    if (!co_await (media ? confirmDestructive(l10n.removeMediaBody(size), RemovedContent::media,
                                              l10n.removeMediaTitle())
                         : confirmDestructive(l10n.removeAudioBody(size), RemovedContent::audio,
                                              l10n.removeAudioTitle()))) {
        co_return;
    }
    const CacheRemoval removal = co_await cache->removeUrls(urls);
    emit changed();
    if (_context->isShown()) {
        // At least one URL was cached when the question was asked, so removing none is a failure
        // even when no file is reported as undeletable.
        const bool failed = removal.removed == 0 || removal.undeletable > 0;
        _context->view->showMessage(failed  ? l10n.removeFromDeviceFailed()
                                    : media ? l10n.mediaRemoved()
                                            : l10n.audioRemoved());
    }
}

// Asks with the sum of the entries' cached audio and their bundles, then leaves the work to
// `removeEntries`. With 3 MB of audio and bundles of 2 MB and 4 MB, the question says 9 MB. Cached
// pictures and videos are not in the sum, as that removal does not drop them.
QCoro::Task<> ContentRemoval::confirmRemoveEntries(QList<CatalogEntry> entries, QString label) {
    const auto keep = shared_from_this();
    if (!_context->isShown()) {
        co_return;
    }
    qint64 bytes = 0;
    if (ContentCacheProvider* cache = _context->services.contentCache) {
        QStringList urls;
        QSet<QString> seen;
        for (const CatalogEntry& entry : entries) {
            addUrls(urls, seen, co_await ownAudioUrls(entry));
        }
        bytes += cache->cachedBytesFor(urls);
    }
    for (const CatalogEntry& entry : entries) {
        bytes += removalFreedBundleBytes(entry);
    }
    if (!_context->isShown()) {
        co_return;
    }
    const AppLocalizations& l10n = _context->l10n();
    if (co_await confirmDestructive(l10n.removeFromDeviceBody(isolated(formatContentBytes(bytes))),
                                    RemovedContent::content, l10n.removeFromDeviceTitle())) {
        co_await removeEntries(std::move(entries), std::move(label));
    }
}

// Deletes bundles first and their cached audio afterwards, in one go. Only entries whose bundle is
// gone reach `dropped` and `removed`, so a bundle that stayed adds nothing to the audio to delete.
QCoro::Task<> ContentRemoval::removeEntries(QList<CatalogEntry> entries, QString label) {
    const auto keep = shared_from_this();
    int failures = 0;
    QStringList dropped;
    QSet<QString> seen;
    QHash<QString, QString> folders;
    QList<CatalogEntry> removed;
    ContentBundleService& bundles = *_context->bundles;
    for (const CatalogEntry& entry : entries) {
        try {
            // Both are read while the bundle still exists.
            const QStringList audio = co_await ownAudioUrls(entry);
            const auto folder =
                bundles.getContentPath(entry.publisher, entry.languageCode, entry.bookNumber);
            if (!co_await bundles.deleteContentBundle(entry.publisher, entry.languageCode,
                                                      entry.bookNumber)) {
                ++failures;
                continue;
            }
            // Added only now, after the deletion succeeded; before it, a failure would cost a
            // remaining bundle its audio.
            addUrls(dropped, seen, audio);
            if (folder && !folder->isEmpty()) {
                folders.insert(entry.id, *folder);
            }
            _context->catalog->markUninstalled(entry.id, entry.version);
            _audio->invalidateAudioServices(entry);
            removed.append(entry);
        } catch (const std::exception& error) {
            qCWarning(logRemoval) << "A bundle was not removed:" << error.what();
            ++failures;
        }
    }
    if (_context->services.contentCache && !dropped.isEmpty()) {
        // A bundle may be gone while one of its audio files is not: failures is then 1, and the
        // failure text is shown although `removed` has entries.
        failures += (co_await _context->services.contentCache->removeUrls(dropped)).undeletable;
    }
    if (!removed.isEmpty()) {
        // Where what is left cannot all be read, each removed translation may be served still.
        const auto kept = co_await keptInstalled();
        forgetRemovedReferenceAudio(_context->services.state.referenceAudio(), removed, folders,
                                    kept.value_or(removed));
    }
    emit changed();
    // The steps below serve the page alone: message, badge and listing. What had to happen without
    // it is done by here.
    if (!_context->isShown()) {
        co_return;
    }
    const AppLocalizations& l10n = _context->l10n();
    if (failures > 0) {
        _context->view->showMessage(l10n.removeFromDeviceFailed());
    } else if (!removed.isEmpty()) {
        _context->view->showMessage(l10n.removedFromDevice(label));
    }
    _context->listing->syncBadgeCount();
    if (!removed.isEmpty()) {
        // Started without being awaited, so the removal ends for its caller before the new listing
        // is in.
        launch(_context->listing->reloadInstalledNow());
    }
}

// Tells "nothing is left" from "not known": an empty list means that the disk was read in full and
// holds no bundle, while no value means that the listing threw or skipped folders.
QCoro::Task<std::optional<QList<CatalogEntry>>> ContentRemoval::keptInstalled() const {
    // Read from the disk: the page may be gone by now, and its listing may not yet know of an
    // earlier removal, or of a book that a download installed meanwhile.
    try {
        QList<CatalogEntry> kept = co_await _context->bundles->listInstalledEntries(false);
        if (!_context->bundles->lastListingSkippedFolders()) {
            co_return kept;
        }
        qCWarning(logRemoval) << "Some content left on the device could not be read";
    } catch (const std::exception& error) {
        qCWarning(logRemoval) << "The content left on the device was not listed:" << error.what();
    }
    co_return std::nullopt;
}

// Runs one reclaim at a time. Calls during a run leave their listing's completeness and return at
// once; if two come, the later value replaces the earlier and a single further round serves both.
QCoro::Task<> ContentRemoval::reclaimOrphanCache(bool listingComplete) {
    const auto keep = shared_from_this();
    // A listing that ends while a reclaim runs is read once that one is done: the running one
    // may have begun before the bundles that this listing names came in, and then drops nothing.
    if (_reclaiming) {
        _listingWhileReclaiming = listingComplete;
        co_return;
    }
    _reclaiming = true;
    // Lowers the flag on every way out, a thrown error included; left up, it would make each later
    // call return without reclaiming.
    const auto end = qScopeGuard([this] { _reclaiming = false; });
    std::optional<bool> listing = listingComplete;
    while (listing) {
        // Emptied before the round starts, so that a value found after it came from a listing that
        // ended during the round.
        _listingWhileReclaiming.reset();
        ContentCacheProvider* cache = _context->services.contentCache;
        // A bundle the listing could not read may still name cached audio; nothing is dropped
        // then.
        if (cache && cache->cachedFileCount() > 0 && *listing &&
            !_context->bundles->lastListingSkippedFolders()) {
            co_await runReclaim(_context->bundles->lastListingDiskGeneration());
        }
        listing = _listingWhileReclaiming;
    }
}

// Compares the disk generation that a listing was read at with the present one: listed at 7 and
// now 8 means that bundles changed and the listing is out of date.
bool ContentRemoval::bundlesUnchangedSince(qint64 listedGeneration) const {
    return listedGeneration == _context->services.resourceStorage.contentBundlesDiskGeneration();
}

// Gathers every URL that installed bundles refer to and has the rest dropped. Whatever leaves that
// set in doubt ends the run early, because a URL missing from it would cost an installed bundle
// its cached file.
QCoro::Task<> ContentRemoval::runReclaim(qint64 listedGeneration) {
    // A bundle that came in after the listing was read may have its audio and pictures cached
    // already, and the listing does not name it; the next listing reclaims.
    if (!_context->isShown() || !bundlesUnchangedSince(listedGeneration)) {
        co_return;
    }
    const QList<CatalogEntry> installed = _context->listing->installedEntries();
    // With no bundle there is nothing to refer to a file, so the readers need not be loaded.
    if (installed.isEmpty()) {
        co_await reclaimAllBut({}, true, listedGeneration);
        co_return;
    }
    const FiaContentService* guides = co_await _context->readers->guidesLoaded();
    const BibleService* bible = co_await _context->readers->bibleLoaded();
    // A reader that is not loaded cannot name its bundles' files, which would then look like
    // orphans.
    if (!_context->isShown() || !guides || !guides->isLoaded() || !bible || !bible->isLoaded()) {
        co_return;
    }
    QSet<QString> referenced;
    QSet<QString> mediaLanguages;
    for (const CatalogEntry& entry : installed) {
        const QStringList urls = co_await _audio->resolveAudioUrls(entry);
        if (!_context->isShown()) {
            co_return;
        }
        const bool speaks = entry.contentType == ContentType::bibleText ||
                            entry.contentType == ContentType::studyGuide ||
                            entry.contentType == ContentType::keyTerms;
        // Bible text, guides and key terms are expected to have audio, so an empty answer is taken
        // as unreadable and stops the whole reclaim. An images or videos entry passes with none.
        if (speaks && urls.isEmpty()) {
            co_return;
        }
        for (const QString& url : urls) {
            referenced.insert(url);
        }
        // Pictures are kept by language: an installed "eng" study guide or key-term bundle
        // protects that language's pictures and videos even when no media entry is installed.
        const bool guideLanguage = entry.contentType == ContentType::studyGuide ||
                                   entry.contentType == ContentType::keyTerms ||
                                   isMediaContent(entry.contentType);
        if (guideLanguage && !entry.languageCode.isEmpty()) {
            mediaLanguages.insert(entry.languageCode);
        }
    }
    for (const QString& language : mediaLanguages) {
        for (const FiaMediaKind kind : {FiaMediaKind::images, FiaMediaKind::videos}) {
            for (const QString& url :
                 ContentCacheProvider::collectFiaMediaUrls(*guides, kind, language)) {
                referenced.insert(url);
            }
        }
    }
    co_await reclaimAllBut(std::move(referenced), false, listedGeneration);
}

// The last step, where files go. `writing` and `turn` are held until the function returns, so
// installs that queue for a turn wait until the cache has been cleared of orphans.
QCoro::Task<> ContentRemoval::reclaimAllBut(QSet<QString> referenced, bool nothingInstalled,
                                            qint64 listedGeneration) {
    // An install under way may have taken media into the cache for bundles that are not in
    // place yet, which neither the listing nor the disk names: the reclaim waits until none is.
    ResourceStorageState& storage = _context->services.resourceStorage;
    const ResourceRootWrite writing = co_await guarded(&storage, storage.beginRootWrite());
    const TurnQueue::Turn turn = co_await guarded(&storage, storage.takeBundleInstallTurn());
    // What installed content refers to was gathered over several waits, during which downloads
    // and imports may have installed more.
    if (!_context->isShown() || !bundlesUnchangedSince(listedGeneration)) {
        co_return;
    }
    // The cache is known to exist here, because `reclaimOrphanCache` starts a run only when there
    // is one with files in it.
    co_await _context->services.contentCache->reclaimUnreferenced(std::move(referenced),
                                                                  nothingInstalled);
    emit changed();
}

} // namespace orvel
