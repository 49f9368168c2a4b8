#include "services/get_content/content_downloads.h"

#include "models/content/catalog_rules.h"
#include "providers/orvel_app_state.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/catalog/preloaded_resource_cards.h"
#include "services/content/end_user_terms.h"
#include "services/content/migration/resource_storage_location.h"
#include "services/content/resumable_download.h"
#include "services/get_content/content_engine_context.h"
#include "services/get_content/content_readers.h"
#include "services/get_content/running_content_work.h"
#include "services/resource_root/resource_storage_state.h"
#include "services/system/screen_wake_service.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logDownloads, "orvel.get_content.downloads")

/// The names under which entries download their bundles and audio packs: those of the catalogue,
/// and the audio packs of bundles on the device that it no longer lists, which their rows still
/// offer. None while either list is unknown, as before the catalogue has been read.
QSet<QString> listedDownloadNames(const QList<CatalogEntry>& catalogue,
                                  const QList<CatalogEntry>* installed) {
    QSet<QString> names;
    if (catalogue.isEmpty() || !installed) {
        return names;
    }
    for (const QList<CatalogEntry>* entries : {&catalogue, installed}) {
        for (const CatalogEntry& entry : *entries) {
            if (const auto name = catalogDownloadFileName(entry.url)) {
                names.insert(*name);
            }
            if (!entry.audioPackUrl.isEmpty()) {
                names.insert(audioPackDestFileName(entry.id, entry.audioPackUrl));
            }
        }
    }
    return names;
}

/// Deletes the finished downloads in `folder`, which no download may touch meanwhile, and the
/// partial ones that no download resumes: those that an earlier version named otherwise, and
/// those that no name in `listed` stands for, unless it holds none.
void removeFinishedDownloads(const QString& folder, const QSet<QString>& listed) {
    forEachPlainFileName(folder, [&](const QString& name) {
        const bool partial = name.endsWith(partialDownloadSuffix);
        const QString download = partial ? name.chopped(partialDownloadSuffix.size()) : QString();
        const bool resumable = partial && namesAddressedDownload(download) &&
                               (listed.isEmpty() || listed.contains(download));
        if (!resumable && !QFile::remove(QDir(folder).filePath(name))) {
            qCWarning(logDownloads) << "A left download could not be deleted:" << name;
        }
    });
}

/// Room for the ZIP and for the files unpacked from it.
qint64 neededBytesFor(const CatalogEntry& entry) {
    return entry.sizeBytes > 0 ? 2 * entry.sizeBytes : 0;
}

} // namespace

ContentDownloads::ContentDownloads(std::shared_ptr<const ContentEngineContext> context)
    : _context(std::move(context)), _work(_context->services.work) {
    // The wake lock is for downloads the user watches; closing the screen lets the display sleep.
    if (_context->page) {
        connect(_context->page.data(), &QObject::destroyed, this,
                [this] { _context->services.screenWake.release(this); });
        _work.addPage(_context->page.data());
    }
    // A screen opened after another keeps the display awake for the downloads it shows, from the
    // moment it opens.
    connect(&_work, &RunningContentWork::changed, this, [this] {
        if (_context->isShown()) {
            updateWakeLock();
        }
    });
    if (_context->isShown() && _work.hasDownloads()) {
        updateWakeLock();
    }
    // Each screen has a catalogue of its own: what another one installed is recorded here too, so
    // that this one shows it installed and writes its record of what is installed whole.
    connect(&_work, &RunningContentWork::entryInstalled, this,
            [this](const CatalogEntry& entry, const QObject* by) {
                if (by != _context->catalog.get()) {
                    _context->catalog->markInstalled(entry.id, entry.version);
                }
            });
}

ContentDownloads::~ContentDownloads() = default;

QCoro::Task<bool> ContentDownloads::termsAllow(CatalogEntry entry) {
    if (!entry.isAppOnly()) {
        co_return true;
    }
    if (!_context->isShown()) {
        co_return false;
    }
    const bool accepted = co_await guarded(&_work, _context->view->askContentTerms());
    co_return accepted && _context->isShown();
}

bool ContentDownloads::isDownloadable(const CatalogEntry& entry) {
    return !entry.url.isEmpty();
}

bool ContentDownloads::isDownloadSatisfied(const CatalogEntry& entry) const {
    if (!isDownloadable(entry)) {
        return true;
    }
    const BundleStatus status = _context->catalog->statusOf(entry);
    if (status == BundleStatus::updateAvailable) {
        return false;
    }
    if (_context->isShown() && _context->listing) {
        return _context->listing->isOnDevice(entry);
    }
    return status == BundleStatus::installed;
}

std::optional<double> ContentDownloads::progress(const QString& entryId) const {
    return _work.downloadProgress(entryId);
}

bool ContentDownloads::isDownloading(const QString& entryId) const {
    return _work.isDownloading(entryId);
}

bool ContentDownloads::hasRunningDownloads() const {
    return _work.hasDownloads();
}

bool ContentDownloads::isSectionDownloading(const QString& sectionId) const {
    return _work.isSectionRunning(sectionId);
}

bool ContentDownloads::isSectionPaused(const QString& sectionId) const {
    return _work.isSectionPaused(sectionId);
}

QCoro::Task<> ContentDownloads::removeFilesLeftByCutInstalls() {
    const auto keep = shared_from_this();
    // A move of the content takes the folder's files with it.
    ResourceStorageState& storage = _context->services.resourceStorage;
    if (_work.hasDownloads() || _work.hasAudio() || storage.migrationRunning()) {
        co_return;
    }
    // And one that begins now waits for the clearing, or it would copy what is being deleted.
    const ResourceRootWrite writing = co_await guarded(&_work, storage.beginRootWrite());
    const std::optional<QString> folder = _context->catalog->downloadsFolder();
    // Through a link, the files to delete would be another folder's.
    if (!folder || linkOnTheWay(QFileInfo(*folder).path(), *folder)) {
        co_return;
    }
    // A download tapped meanwhile waits for the folder: it could find a file here as its own.
    if (!_work.beginClearingDownloads()) {
        co_return;
    }
    const auto end = qScopeGuard([running = QPointer(&_work)] {
        if (running) {
            running->endClearingDownloads();
        }
    });
    try {
        // The page's listing is asked only while the page is there; without it, no partial
        // download goes for want of a name. Nor while a bundle folder went unread: the audio
        // pack of a bundle that the catalogue dropped may be what a partial download is for.
        const bool listing = _context->isShown() && _context->listing &&
                             !_context->bundles->lastListingSkippedFolders();
        const QSet<QString> listed =
            listedDownloadNames(_context->catalog->visibleEntries(),
                                listing ? &_context->listing->installedEntries() : nullptr);
        co_await guarded(&_work, offThread([folder = *folder, listed] {
            removeFinishedDownloads(folder, listed);
        }));
    } catch (const FileError& error) {
        qCWarning(logDownloads) << "The downloads folder could not be listed:" << error.what();
    }
}

void ContentDownloads::beginRun() {
    _lowSpaceCardSwitched.reset();
    _lowSpaceCardDeclined = false;
}

QCoro::Task<DownloadResult> ContentDownloads::download(CatalogEntry entry, bool announce) {
    const auto keep = shared_from_this();
    if (announce) {
        beginRun();
    }
    if (!isDownloadable(entry) || _work.isDownloading(entry.id) || isDownloadSatisfied(entry)) {
        co_return DownloadResult::skipped();
    }
    if (!co_await termsAllow(entry)) {
        co_return DownloadResult::skipped();
    }
    // Another tap may have started it while the terms were asked for.
    if (!_work.beginDownload(entry.id)) {
        co_return DownloadResult::skipped();
    }
    updateWakeLock();
    const QString id = entry.id;
    // The application may be gone, and its stores with it, by the time the download ends.
    const auto finish = qScopeGuard([this, id, running = QPointer(&_work)] {
        if (running) {
            finishDownload(id);
        }
    });
    // Named now: the page's names are gone when its download ends after it closed. A download
    // begun with no page shown tells nobody.
    std::optional<QString> label;
    if (announce && _context->isShown()) {
        label = _context->listing ? _context->listing->downloadLabel(entry) : entry.id;
    }
    co_return co_await runDownload(std::move(entry), std::move(label));
}

QCoro::Task<DownloadResult> ContentDownloads::runDownload(CatalogEntry entry,
                                                          std::optional<QString> label) {
    // Entries of one address download to one file, so they take turns; the file goes only once
    // the install is over.
    const DownloadFileClaim claim = co_await guarded(
        &_work, _work.claimDownloadFile(catalogDownloadFileName(entry.url).value_or(entry.id)));
    // Asked while the download writes nothing: a switch to a memory card waits for the writes
    // running.
    if (co_await guarded(&_work, lowSpaceCardOutcome(neededBytesFor(entry))) ==
        LowSpaceCardOutcome::declined) {
        co_return DownloadResult::failed(downloadErrorMessage(CatalogDownloadError::diskFull));
    }
    ResourceStorageState& storage = _context->services.resourceStorage;
    // From the download's file to the installed bundle, all in the root that a move left.
    ResourceRootWrite writing = co_await guarded(&_work, storage.beginRootWrite());
    std::optional<QString> path = co_await guarded(&_work, fetch(entry));
    if (!path && _context->catalog->lastDownloadError() == CatalogDownloadError::diskFull) {
        writing.reset();
        if (co_await guarded(&_work, lowSpaceCardOutcome(neededBytesFor(entry))) ==
            LowSpaceCardOutcome::switched) {
            // The catalogue now writes under the card's root.
            writing = co_await guarded(&_work, storage.beginRootWrite());
            path = co_await guarded(&_work, fetch(entry));
        }
    }
    DownloadResult result;
    if (!path) {
        result =
            DownloadResult::failed(downloadErrorMessage(_context->catalog->lastDownloadError()));
    } else {
        result = co_await guarded(&_work, install(entry, *path));
        if (result.kind == DownloadKind::skipped) {
            co_return result;
        }
    }
    if (label) {
        announce(*label, result);
    }
    co_return result;
}

QCoro::Task<std::optional<QString>> ContentDownloads::fetch(CatalogEntry entry) {
    const QString id = entry.id;
    // Kept while no screen shows it, for the next screen to show. The application's running work
    // goes before a download that the closing window cut off has ended.
    const auto progress = [work = QPointer(&_work), id](qint64 received, qint64 total) {
        if (work) {
            work->setDownloadProgress(id, total < 1 ? 0.0 : double(received) / double(total));
        }
    };
    co_return co_await _context->catalog->downloadBundle(entry, progress);
}

QCoro::Task<DownloadResult> ContentDownloads::install(CatalogEntry entry, QString zipPath) {
    // The ZIP goes after every attempt to install it; a failed deletion is left to the next one.
    const auto removeZip = qScopeGuard([zipPath] { QFile::remove(zipPath); });
    ContentBundleService& bundles = *_context->bundles;
    try {
        const auto imported = co_await bundles.importContentBundle(zipPath);
        if (!imported) {
            if (bundles.lastImportError() == ContentBundleImportError::termsRequired) {
                co_return DownloadResult::skipped();
            }
            co_return DownloadResult::failed(importErrorMessage(bundles.lastImportError()));
        }
        _context->catalog->markInstalled(entry.id, entry.version);
        _context->readers->invalidateFor(entry);
        _work.reportInstalled(entry, _context->catalog.get());
        co_return DownloadResult::succeeded();
    } catch (const AppStateNotReadyException&) {
        co_return DownloadResult::failed(
            isReported() ? std::optional(_context->l10n().importNotReadyFailed()) : std::nullopt);
    } catch (const std::exception& error) {
        qCWarning(logDownloads) << "A bundle did not install:" << error.what();
        co_return DownloadResult::failed(importErrorMessage(bundles.lastImportError()));
    }
}

bool ContentDownloads::isReported() const {
    return _context->isShown() || _work.isShownOnAPage();
}

void ContentDownloads::announce(const QString& label, const DownloadResult& result) {
    if (!isReported()) {
        return;
    }
    const AppLocalizations& l10n = _context->l10n();
    if (result.kind == DownloadKind::succeeded) {
        _context->view->showMessage(label + u" ✓"_s);
        // Another page lists the disk again when it hears of the install.
        if (_context->isShown()) {
            launch(_context->listing->reloadInstalledNow());
        }
    } else {
        _context->view->showMessage(label + u" — "_s +
                                    result.message.value_or(l10n.catalogDownloadFailed()));
    }
}

void ContentDownloads::finishDownload(const QString& entryId) {
    _work.endDownload(entryId);
    if (_context->isShown()) {
        updateWakeLock();
        _context->listing->syncBadgeCount();
    }
}

void ContentDownloads::updateWakeLock() {
    _context->services.screenWake.hold(this, _context->isShown() && _work.hasDownloads());
}

QCoro::Task<LowSpaceCardOutcome> ContentDownloads::lowSpaceCardOutcome(qint64 neededBytes) {
    const auto keep = shared_from_this();
    // Asked before the download writes, so the wipe ends it here: a card taken now would hold
    // content after the wipe.
    _context->services.resourceStorage.throwIfWipeStarted();
    if (!_context->services.makeCardService) {
        co_return LowSpaceCardOutcome::notNeeded;
    }
    const auto cards = _context->services.makeCardService(*_context->catalog);
    if (co_await guarded(&_work, cards->currentRootHasSpace(neededBytes))) {
        co_return LowSpaceCardOutcome::notNeeded;
    }
    if (_lowSpaceCardDeclined) {
        co_return LowSpaceCardOutcome::declined;
    }
    if (_lowSpaceCardSwitched.value_or(false)) {
        co_return LowSpaceCardOutcome::notNeeded;
    }
    const auto card = co_await guarded(&_work, cards->lowSpaceCardOffer(neededBytes));
    if (!card) {
        co_return LowSpaceCardOutcome::noRemovableVolume;
    }
    if (!_context->isShown()) {
        co_return LowSpaceCardOutcome::declined;
    }
    const std::optional<bool> answer = co_await guarded(&_work, _context->view->askUseMemoryCard());
    if (answer.value_or(false)) {
        _lowSpaceCardSwitched = true;
        try {
            co_await guarded(&_work, cards->adoptCandidate(*card, _context->catalog.get()));
        } catch (const ResourceStorageUnavailableException&) {
            // The card was taken out, or takes no content, since it was offered: the download
            // meets the full disk that it would have met, and a later one may offer the card.
            _lowSpaceCardSwitched.reset();
            co_return LowSpaceCardOutcome::declined;
        }
        if (_context->isShown()) {
            _context->view->showMemoryCardInUse(card->label);
        }
        co_return LowSpaceCardOutcome::switched;
    }
    _lowSpaceCardDeclined = true;
    co_return LowSpaceCardOutcome::declined;
}

std::optional<QString>
ContentDownloads::downloadErrorMessage(std::optional<CatalogDownloadError> error) const {
    if (!error || !isReported()) {
        return std::nullopt;
    }
    const AppLocalizations& l10n = _context->l10n();
    switch (*error) {
    case CatalogDownloadError::network:
        return l10n.catalogErrorNetwork();
    case CatalogDownloadError::corrupt:
        return l10n.catalogErrorCorrupt();
    case CatalogDownloadError::diskFull:
        return l10n.catalogErrorDiskFull();
    case CatalogDownloadError::unknown:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString>
ContentDownloads::importErrorMessage(std::optional<ContentBundleImportError> error) const {
    if (!error || !isReported()) {
        return std::nullopt;
    }
    const AppLocalizations& l10n = _context->l10n();
    switch (*error) {
    case ContentBundleImportError::corrupt:
        return l10n.catalogErrorCorrupt();
    case ContentBundleImportError::diskFull:
        return l10n.catalogErrorDiskFull();
    case ContentBundleImportError::outOfMemory:
        return l10n.catalogErrorOutOfMemory();
    case ContentBundleImportError::tooLarge:
        return l10n.catalogErrorTooLarge();
    case ContentBundleImportError::unsafeFolder:
        return l10n.catalogErrorUnsafeFolder();
    case ContentBundleImportError::termsRequired:
    case ContentBundleImportError::unknown:
        return std::nullopt;
    }
    return std::nullopt;
}

void ContentDownloads::downloadOrPauseSection(QList<CatalogEntry> entries, QString sectionId,
                                              QString sectionLabel) {
    if (_work.isSectionRunning(sectionId)) {
        // A paused run still finishes its entry, and meanwhile its play glyph takes it on again.
        if (_work.isSectionPaused(sectionId)) {
            _work.unpauseSection(sectionId);
        } else {
            _work.pauseSection(sectionId);
        }
        return;
    }
    _work.unpauseSection(sectionId);
    launch(downloadAll(std::move(entries), std::move(sectionId), std::move(sectionLabel)));
}

QCoro::Task<> ContentDownloads::downloadAll(QList<CatalogEntry> entries, QString sectionId,
                                            QString sectionLabel) {
    const auto keep = shared_from_this();
    beginRun();
    QList<CatalogEntry> candidates;
    for (const CatalogEntry& entry : entries) {
        if (isDownloadable(entry) && !isDownloadSatisfied(entry) &&
            !_work.isDownloading(entry.id)) {
            candidates.append(entry);
        }
    }
    if (!_work.beginSection(sectionId)) {
        co_return;
    }
    const auto end = qScopeGuard([this, sectionId, running = QPointer(&_work)] {
        if (!running) {
            return;
        }
        _work.endSection(sectionId);
        // A decline of the terms skips the rest of this batch without asking again; the next
        // gesture asks anew.
        _context->services.endUserTerms.gestureEnded();
    });

    const bool announce = candidates.size() == 1;
    DownloadTally tally;
    for (const CatalogEntry& candidate : candidates) {
        // A move of the content asked for meanwhile begins between two downloads.
        co_await guarded(&_work, _context->services.resourceStorage.letWaitingMigrationBegin());
        if (_work.isSectionPaused(sectionId)) {
            tally.cancelled = true;
            break;
        }
        tally.count(co_await guarded(&_work, download(candidate, announce)));
    }
    if (tally.succeeded > 0 && !announce && _context->isShown()) {
        launch(_context->listing->reloadInstalledNow());
    }
    // A page opened after this one closed shows how the run ended.
    if (isReported() && candidates.size() >= 2) {
        showBatchSummary(sectionLabel, tally);
    }
}

void ContentDownloads::showBatchSummary(const QString& label, const DownloadTally& tally) const {
    if ((tally.failed == 0 && tally.cancelled) || (tally.succeeded == 0 && tally.failed == 0)) {
        return;
    }
    const AppLocalizations& l10n = _context->l10n();
    if (tally.failed > 0) {
        _context->view->showMessage(
            l10n.catalogBatchFailed(label, tally.failed, tally.succeeded + tally.failed,
                                    tally.failure.value_or(l10n.catalogDownloadFailed())));
    } else {
        _context->view->showMessage(l10n.catalogBatchComplete(label, tally.succeeded));
    }
}

void DownloadTally::count(const DownloadResult& result) {
    if (result.kind == DownloadKind::succeeded) {
        ++succeeded;
    } else if (result.kind == DownloadKind::failed) {
        ++failed;
        if (!failure) {
            failure = result.message;
        }
    }
}

} // namespace orvel
