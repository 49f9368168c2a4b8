/*
 * Connects the page's actions to the engines that download, transfer and remove content, and
 * answers the page's questions about running work. The engines share one context, built from the
 * page's controller, and their change signals are merged into a single changed(). Actions are
 * launched and not awaited, so progress comes back through that signal and the queries. Progress
 * of single entries is read from the work registry shared by all pages, while section state is
 * asked of this page's own engines.
 */
#include "services/get_content/get_content_flows.h"

#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/end_user_terms.h"
#include "services/content/packs/resource_pack_export.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/get_content/audio_downloads.h"
#include "services/get_content/content_downloads.h"
#include "services/get_content/content_engine_context.h"
#include "services/get_content/content_readers.h"
#include "services/get_content/content_removal.h"
#include "services/get_content/content_transfers.h"
#include "services/get_content/get_content_controller.h"
#include "services/get_content/running_content_work.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/system/screen_wake_service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/literals.h"

#include <QPointer>

namespace orvel {
namespace {

/// Holds the services it uses itself, so the page may close before it ends.
QCoro::Task<> endingTheGesture(QCoro::Task<DownloadResult> download,
                               QPointer<EndUserTermsStore> terms) {
    // The result is not inspected, so a download that was declined or failed ends the gesture too.
    // The QPointer reads as null once the store is destroyed, which may happen during the wait.
    co_await download;
    if (terms) {
        terms->gestureEnded();
    }
}

/// The page's own services, and the page's controller for what it listed.
std::shared_ptr<const ContentEngineContext> pageContext(GetContentController& controller) {
    const GetContentServices& services = controller.services();
    auto readers = std::make_shared<ContentReaders>(services.bible, services.guides);
    // The guide language is set before the readers are shared, so that no engine sees them without
    // one. The constructor below keeps it in step with later changes of the interface language.
    readers->setGuideLanguage(FiaContentService::fiaLanguageFor(controller.uiLanguage()));
    return std::make_shared<const ContentEngineContext>(ContentEngineContext{
        .services = services,
        .catalog = controller.catalog(),
        .bundles = controller.bundles(),
        .readers = std::move(readers),
        .page = &controller,
        .view = controller.view(),
        .listing = &controller,
    });
}

} // namespace

// The prefix keeps a section's audio run apart from its ordinary download under the same id:
// section "x" has the audio id "category_audio:x". Starting and asking must both go through this
// function, or a running download is not found.
QString sectionAudioId(const QString& sectionId) {
    return u"category_audio:"_s + sectionId;
}

GetContentFlows::GetContentFlows(GetContentController& controller)
    : GetContentFlows(pageContext(controller), controller) {}

// Each engine is built from those before it: _audio needs _downloads, and _transfers and _removal
// need _audio. Initialisation follows the order of declaration, so the class must declare them in
// this order after _context.
GetContentFlows::GetContentFlows(std::shared_ptr<const ContentEngineContext> context,
                                 GetContentController& controller)
    : _context(std::move(context)),
      _downloads(std::make_shared<ContentDownloads>(_context)),
      _audio(std::make_shared<AudioDownloads>(_context, _downloads)),
      _transfers(std::make_shared<ContentTransfers>(_context, _audio)),
      _removal(std::make_shared<ContentRemoval>(_context, _audio)) {
    // Whichever page's engines run them, downloads show on this one.
    connect(&_context->services.work, &RunningContentWork::changed, this,
            &GetContentFlows::changed);
    connect(&_context->services.work, &RunningContentWork::entryChanged, this,
            &GetContentFlows::changed);
    // The controller is the receiver here, so this connection lasts as long as the controller
    // does, even if these flows are destroyed first. The captured catalogue pointer is only
    // compared, to tell this page's installs from others, and is not dereferenced.
    connect(
        &_context->services.work, &RunningContentWork::entryInstalled, &controller,
        [&controller, catalog = _context->catalog.get()](const CatalogEntry&, const QObject* by) {
            // This page's own downloads list the disk again when they end.
            if (by != catalog) {
                controller.reloadInstalled();
            }
        });
    connect(_audio.get(), &AudioDownloads::changed, this, &GetContentFlows::changed);
    connect(_transfers.get(), &ContentTransfers::changed, this, &GetContentFlows::changed);
    connect(_removal.get(), &ContentRemoval::changed, this, &GetContentFlows::changed);
    connect(&_context->services.state.settings(), &SettingsStore::uiLanguageChanged, this, [this] {
        _context->readers->setGuideLanguage(
            FiaContentService::fiaLanguageFor(_context->services.state.settings().uiLanguage()));
    });
    // The media cache is optional; the queries below check for it as well.
    if (_context->services.contentCache) {
        connect(_context->services.contentCache, &ContentCacheProvider::changed, this,
                &GetContentFlows::changed);
    }
}

// Members are destroyed after this body has run, so _context and _downloads are still valid here.
GetContentFlows::~GetContentFlows() {
    // Downloads go on after the page has closed, but no longer keep the screen awake.
    _context->services.screenWake.release(_downloads.get());
}

// Both kinds of download end the user's gesture in the same way, once the task has finished.
void GetContentFlows::downloadEntry(const CatalogEntry& entry, bool audio) {
    launch(endingTheGesture(audio ? _audio->downloadBookAudio(entry) : _downloads->download(entry),
                            &_context->services.endUserTerms));
}

// Looks up addresses only for entries that have audio files and are on the device. The entries are
// copied, because the pointers in the sections last only until the next reindex.
void GetContentFlows::findAudioAddresses(const QList<ContentSection>& sections) {
    QList<CatalogEntry> withAudio;
    for (const ContentSection& section : sections) {
        for (const IndexedEntry* entry : section.entries) {
            if (entry->entry.audioFileCount > 0 && entry->onDevice) {
                withAudio.append(entry->entry);
            }
        }
    }
    if (!withAudio.isEmpty()) {
        _audio->ensureAudioUrls(std::move(withAudio));
    }
}

// Covers the whole visible catalogue, whatever language, book or search the page has selected.
// App-only entries are left out, and if nothing else remains the user gets a message and no page
// is made.
void GetContentFlows::generateDownloadLinks(bool rightToLeft) {
    QList<CatalogEntry> entries;
    for (const CatalogEntry& entry : _context->catalog->visibleEntries()) {
        if (!entry.isAppOnly()) {
            entries.append(entry);
        }
    }
    const GetContentServices& services = _context->services;
    const AppLocalizations& l10n = services.l10n();
    if (entries.isEmpty()) {
        _context->view->showMessage(l10n.downloadLinksEmpty());
        return;
    }
    // The label is made from the current time, the interface language in capitals ("en" becomes
    // "EN") and the local identity's fingerprint.
    const QString label = buildResourcePackLabel(services.clock.now(),
                                                 services.state.settings().uiLanguage().toUpper(),
                                                 services.state.identities().localFingerprint());
    launch(_transfers->deliverDownloadLinks(std::move(entries), rightToLeft, label));
}

// The two clean-ups run independently. Only the first is told whether the listing was complete;
// the second runs either way.
void GetContentFlows::reclaimAfterListing(bool listingComplete) {
    launch(_removal->reclaimOrphanCache(listingComplete));
    launch(_downloads->removeFilesLeftByCutInstalls());
}

// Counts work from other pages too, since the registry is shared.
bool GetContentFlows::hasWorkUnderWay() const {
    return !_context->services.work.isIdle();
}

std::optional<double> GetContentFlows::downloadProgress(const QString& entryId) const {
    return _context->services.work.downloadProgress(entryId);
}

bool GetContentFlows::isSectionRunning(const QString& sectionId) const {
    return _downloads->isSectionDownloading(sectionId);
}

bool GetContentFlows::isSectionPaused(const QString& sectionId) const {
    return _downloads->isSectionPaused(sectionId);
}

bool GetContentFlows::isSectionAudioRunning(const QString& sectionId) const {
    return _audio->isSectionAudioDownloading(sectionAudioId(sectionId));
}

// The cheap lookup in the registry comes first. The cache is asked only while some audio is
// running, which the order of the conditions below ensures.
bool GetContentFlows::isAudioBusy(const CatalogEntry& entry) const {
    if (_context->services.work.isAudioRunning(entry.id)) {
        return true;
    }
    // The media cache's audio tasks run inside the audio downloads registered above; only an
    // entry with audio has one, and asking for the others would cost every entry a task name on
    // every build of the list.
    return _context->services.work.hasAudio() && catalogAdvertisesAudio(entry) &&
           _context->services.contentCache &&
           _context->services.contentCache->isDownloading(audioTaskId(entry.id));
}

// Without a media cache there is no progress to report, which is not the same as a progress of 0.
std::optional<double> GetContentFlows::audioProgress(const QString& entryId) const {
    return _context->services.contentCache
               ? _context->services.contentCache->downloadProgress(audioTaskId(entryId))
               : std::nullopt;
}

// The early false is not remembered, so an entry is asked about again once its addresses are
// known.
bool GetContentFlows::isAudioFullyCached(const QString& entryId) const {
    // Without known addresses the answer is plain; only the cache's answer is worth keeping.
    if (!_context->services.contentCache || !_audio->knowsAudioUrls(entryId)) {
        return false;
    }
    const auto memo = _audioCachedMemo.constFind(entryId);
    if (memo != _audioCachedMemo.cend()) {
        return *memo;
    }
    const bool cached = _audio->isAudioFullyCached(entryId);
    _audioCachedMemo.insert(entryId, cached);
    return cached;
}

bool GetContentFlows::hasMediaCache() const {
    return _context->services.contentCache != nullptr;
}

} // namespace orvel
