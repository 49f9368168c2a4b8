/*
 * Brings one book's audio into the media cache step by step: disk room, the text if needed, the
 * audio addresses, the pack, and last a batch over the addresses. A step that returns a result
 * ends the run, and one that returns nothing lets it go on. The running-work store holds the
 * claims that stop a book or a section from starting twice, whichever screen asks. Found addresses
 * are remembered per entry, and invalidating an entry forgets them together with its readers'
 * content. The page may close during any wait, so the steps ask again whether it is shown before
 * they use its view or listing.
 */
#include "services/get_content/audio_downloads.h"

#include "models/formats/export_names.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/end_user_terms.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/get_content/content_engine_context.h"
#include "services/get_content/content_readers.h"
#include "services/get_content/running_content_work.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logAudio, "orvel.get_content.audio")

constexpr auto textDownloadPoll = std::chrono::milliseconds(50);
// Bounds the wait for a text download that someone else started: five minutes, looked at every 50
// ms.
constexpr auto textDownloadPatience = std::chrono::seconds(300);

} // namespace

// The pack's download and the address batch both run under this id, so a row follows one task
// whichever way the audio comes. Entry "b7" gives "audio:b7".
QString audioTaskId(const QString& entryId) {
    return u"audio:"_s + entryId;
}

// Counts files only. An entry with a pack address and a count of 0 is false here but true in
// `catalogAdvertisesAudio`, so section runs and `ensureAudioUrls` pass over it.
bool hasBookAudio(const CatalogEntry& entry) {
    return entry.audioFileCount > 0;
}

bool catalogAdvertisesAudio(const CatalogEntry& entry) {
    return entry.audioFileCount > 0 || !entry.audioPackUrl.isEmpty();
}

// With a pack of 40 bytes and 50 bytes of audio this gives 90. Without a pack it gives 50. With a
// pack of unknown size the audio's size stands in for it, which gives 100.
qint64 audioInstallPeakBytes(const CatalogEntry& entry) {
    if (entry.audioPackUrl.isEmpty()) {
        return entry.audioSizeBytes;
    }
    const qint64 pack =
        entry.audioPackSizeBytes > 0 ? entry.audioPackSizeBytes : entry.audioSizeBytes;
    return pack + entry.audioSizeBytes;
}

// Both connections name this object as receiver, so Qt drops them when it is destroyed and the
// lambda cannot run on a dead object.
AudioDownloads::AudioDownloads(std::shared_ptr<const ContentEngineContext> context,
                               std::shared_ptr<ContentDownloads> downloads)
    : _context(std::move(context)), _downloads(std::move(downloads)) {
    // Whichever screen installed it, the entry's addresses and readers are found anew.
    connect(&_context->services.work, &RunningContentWork::entryInstalled, this,
            [this](const CatalogEntry& entry) { invalidateAudioServices(entry); });
    if (_context->services.contentCache) {
        // A row's audio state follows the cache's task of its entry.
        connect(_context->services.contentCache, &ContentCacheProvider::changed, this,
                &AudioDownloads::changed);
    }
}

AudioDownloads::~AudioDownloads() = default;

bool AudioDownloads::isAudioDownloading(const QString& entryId) const {
    return _context->services.work.isAudioRunning(entryId);
}

bool AudioDownloads::isSectionAudioDownloading(const QString& sectionAudioId) const {
    return _context->services.work.isSectionAudioRunning(sectionAudioId);
}

// An empty list is an answer too: the entry was looked up and has no audio. No value means that it
// was not resolved, or that its addresses were forgotten since.
std::optional<QStringList> AudioDownloads::knownAudioUrls(const QString& entryId) const {
    if (const auto found = _audioUrlsByEntry.constFind(entryId);
        found != _audioUrlsByEntry.cend()) {
        return *found;
    }
    return std::nullopt;
}

// An empty list gives false, so that a book without addresses does not pass for one whose audio is
// all here.
bool AudioDownloads::isAudioFullyCached(const QString& entryId) const {
    const auto urls = knownAudioUrls(entryId);
    return urls && !urls->isEmpty() && _context->services.contentCache &&
           _context->services.contentCache->allCached(*urls);
}

// Only shows the message; the caller still has to return the failed result.
void AudioDownloads::fail(const QString& message, bool announce) const {
    if (announce && _context->isShown()) {
        _context->view->showMessage(message);
    }
}

// The first check merely spares the user a question about terms. `beginAudio` is the claim that
// counts, and it comes after every early exit, so those have nothing to release.
QCoro::Task<DownloadResult> AudioDownloads::downloadBookAudio(CatalogEntry entry, bool announce) {
    // Holds this object until the coroutine ends, even if the caller drops its pointer during a
    // wait.
    const auto keep = shared_from_this();
    RunningContentWork& work = _context->services.work;
    if (work.isAudioRunning(entry.id)) {
        co_return DownloadResult::skipped();
    }
    if (!co_await _downloads->termsAllow(entry)) {
        co_return DownloadResult::skipped();
    }
    if (!_context->services.contentCache) {
        co_return DownloadResult::skipped();
    }
    // Another tap may have started it while the terms were asked for.
    const QString id = entry.id;
    // Nothing suspends between the claim and the guard that gives it back, so an exception in the
    // run releases it too. The guard needs its own copy of the id, as `entry` is moved into the
    // run.
    if (!work.beginAudio(id)) {
        co_return DownloadResult::skipped();
    }
    // The application may be gone, and its stores with it, by the time the download ends.
    const auto end = qScopeGuard([&work, id, running = QPointer(&work)] {
        if (running) {
            work.endAudio(id);
        }
    });
    co_return co_await guarded(&work, runBookAudio(std::move(entry), announce));
}

QCoro::Task<DownloadResult> AudioDownloads::runBookAudio(CatalogEntry entry, bool announce) {
    // An available update counts as text needed as well, since only `installed` is accepted. The
    // value is kept from before the install because the result below depends on whether this run
    // fetched the text.
    const bool textNeeded = _context->catalog->statusOf(entry) != BundleStatus::installed;
    // Comes before the text and the audio, so that a declined memory card ends the run before it
    // has written anything.
    if (auto ended = co_await makeRoomFor(entry, textNeeded, announce)) {
        co_return *ended;
    }
    if (textNeeded) {
        if (auto ended =
                co_await guarded(&_context->services.work, installTextFirst(entry, announce))) {
            co_return *ended;
        }
    }
    const std::optional<QStringList> urls = co_await findAudioUrls(entry);
    // No value means that the page is gone. An empty list goes on, because a pack may still bring
    // the audio.
    if (!urls) {
        co_return DownloadResult::skipped();
    }
    // The pack would only bring again what the cache holds, as when a run over a section comes to
    // a book whose audio is already here.
    if (!urls->isEmpty() && _context->services.contentCache->allCached(*urls)) {
        // With the audio already cached, fetching the text was the work done, so that counts as
        // success; otherwise nothing was done.
        co_return textNeeded ? DownloadResult::succeeded() : DownloadResult::skipped();
    }
    const bool hasPack = !entry.audioPackUrl.isEmpty();
    if (urls->isEmpty() && !hasPack) {
        const AppLocalizations& l10n = _context->l10n();
        // With no pack, advertised audio means a file count above 0. Such a book reports a failed
        // download, while one with a count of 0 is told that it has no audio.
        const QString message = catalogAdvertisesAudio(entry) ? l10n.catalogDownloadFailed()
                                                              : l10n.audioDownloadUnavailable();
        fail(message, announce);
        co_return DownloadResult::failed(message);
    }
    std::optional<CatalogDownloadError> packError;
    if (hasPack) {
        const AudioPackOutcome pack = co_await downloadAndImportAudioPack(entry);
        // With the page closed the pack alone decides the result, and no single addresses are
        // fetched after it.
        if (!_context->isShown()) {
            co_return pack.ok ? DownloadResult::succeeded() : DownloadResult::skipped();
        }
        // An imported pack may still lack some of the addresses, and those are fetched below.
        // Without known addresses there is nothing to compare, so the pack's own word is taken.
        if (pack.ok && (urls->isEmpty() || _context->services.contentCache->allCached(*urls))) {
            co_return DownloadResult::succeeded();
        }
        packError = pack.ok ? std::nullopt : pack.error;
    }
    co_return co_await fetchEachAddress(std::move(entry), *urls, packError, announce);
}

QCoro::Task<std::optional<DownloadResult>>
AudioDownloads::makeRoomFor(CatalogEntry entry, bool textNeeded, bool announce) {
    qint64 peak = audioInstallPeakBytes(entry);
    if (textNeeded && entry.sizeBytes > 0) {
        // The text counts twice, for its ZIP and the files unpacked from it. A text of 10 bytes
        // and audio of 50 without a pack need 70.
        peak += 2 * entry.sizeBytes;
    }
    // The catalogue gave no sizes, so there is no amount to ask room for.
    if (peak <= 0) {
        co_return std::nullopt;
    }
    // Forgets the card answer of an earlier run. An unannounced book belongs to a batch that did
    // this once at its start, and the user's answer must hold for the books after it.
    if (announce) {
        _downloads->beginRun();
    }
    // Only a refusal ends the run. With no card to offer it goes on, and may meet the full disk
    // later.
    if (co_await guarded(&_context->services.work, _downloads->lowSpaceCardOutcome(peak)) ==
        LowSpaceCardOutcome::declined) {
        co_return DownloadResult::failed(
            _downloads->downloadErrorMessage(CatalogDownloadError::diskFull));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QStringList>> AudioDownloads::findAudioUrls(CatalogEntry entry) {
    // This attempt asks anew, so an earlier finding that the audio has no address no longer
    // counts.
    _audioUrlsUnavailable.remove(entry.id);
    QStringList urls = co_await resolveAudioUrls(entry);
    if (!_context->isShown()) {
        co_return std::nullopt;
    }
    // Tried again once only. `resolveAudioUrls` does not remember an empty list for advertised
    // audio, so the second call does ask the readers again.
    if (urls.isEmpty() && catalogAdvertisesAudio(entry) && entry.audioPackUrl.isEmpty()) {
        // The readers may not have loaded the new content yet.
        invalidateAudioServices(entry);
        urls = co_await resolveAudioUrls(entry);
        if (!_context->isShown()) {
            co_return std::nullopt;
        }
    }
    co_return urls;
}

QCoro::Task<DownloadResult>
AudioDownloads::fetchEachAddress(CatalogEntry entry, QStringList urls,
                                 std::optional<CatalogDownloadError> packError, bool announce) {
    const AppLocalizations& l10n = _context->l10n();
    // Empty only after a pack that failed: a book with neither pack nor addresses, or with a good
    // pack and no addresses, has ended before this. An unknown pack error has no text of its own
    // and gets the general message.
    if (urls.isEmpty()) {
        const QString message =
            _downloads->downloadErrorMessage(packError).value_or(l10n.catalogDownloadFailed());
        fail(message, announce);
        co_return DownloadResult::failed(message);
    }
    const BatchDownloadResult batch =
        co_await _context->services.contentCache->downloadWithProgress(audioTaskId(entry.id), urls);
    if (!_context->isShown()) {
        co_return batch.failed == 0 ? DownloadResult::succeeded() : DownloadResult::failed();
    }
    // The pack's error goes before the count: if the pack failed on the network and 3 of 20
    // addresses failed too, the user reads about the network. When every address arrives, the
    // pack's failure no longer matters.
    if (batch.failed > 0) {
        // Without a pack there is no pack error, and the count says what failed.
        const QString text = _downloads->downloadErrorMessage(packError).value_or(
            l10n.downloadPartialFailed(batch.failed, batch.total));
        fail(text, announce);
        co_return DownloadResult::failed(text);
    }
    co_return DownloadResult::succeeded();
}

QCoro::Task<std::optional<DownloadResult>> AudioDownloads::installTextFirst(CatalogEntry entry,
                                                                            bool announce) {
    // Unannounced, so the download shows no message and does not call `beginRun`, which would
    // forget the card answer that `makeRoomFor` has just received.
    DownloadResult text =
        co_await guarded(&_context->services.work, _downloads->download(entry, false));
    // Even a text that did install ends as skipped here, so no audio is fetched for a closed page.
    if (!_context->isShown()) {
        co_return text.kind == DownloadKind::failed ? DownloadResult::failed(text.message)
                                                    : DownloadResult::skipped();
    }
    // Skipped while the entry still downloads means that another run has it. Its result is not
    // available here, so after the wait the catalogue's status stands in for it.
    if (announce && text.kind == DownloadKind::skipped && _downloads->isDownloading(entry.id)) {
        co_await waitForEntryTextDownload(entry.id);
        if (!_context->isShown()) {
            co_return DownloadResult::skipped();
        }
        text = _context->catalog->statusOf(entry) == BundleStatus::installed
                   ? DownloadResult::succeeded()
                   : DownloadResult::skipped();
    }
    switch (text.kind) {
    case DownloadKind::failed:
        // The text's download reports nothing itself here, so the row's audio says why.
        if (announce) {
            const QString label =
                _context->listing ? _context->listing->downloadLabel(entry) : entry.id;
            fail(label + u" — "_s + text.message.value_or(_context->l10n().catalogDownloadFailed()),
                 true);
        }
        co_return DownloadResult::failed(text.message);
    // Three cases meet here. A text still downloading, as after the wait ran out, skips the audio;
    // a text that is still not in place, as after refused terms, fails it; a text already there
    // lets the audio go on.
    case DownloadKind::skipped:
        if (_downloads->isDownloading(entry.id)) {
            co_return DownloadResult::skipped();
        }
        if (!_downloads->isDownloadSatisfied(entry)) {
            co_return DownloadResult::failed();
        }
        co_return std::nullopt;
    case DownloadKind::succeeded:
        // Must come before `findAudioUrls`, or addresses remembered from the previous text would
        // be used.
        invalidateAudioServices(entry);
        // The new bundle must show in the listing, or removing everything would miss it.
        launch(_context->listing->reloadInstalledNow());
        co_return std::nullopt;
    }
    co_return std::nullopt;
}

// Ends when the download does, when the page closes or when patience runs out. The value tells
// only whether the page is still shown, so the caller must look up for itself whether the text
// arrived.
QCoro::Task<bool> AudioDownloads::waitForEntryTextDownload(QString entryId) {
    const QDeadlineTimer patience(textDownloadPatience);
    while (_downloads->isDownloading(entryId) && _context->isShown() && !patience.hasExpired()) {
        co_await delay(textDownloadPoll);
    }
    co_return _context->isShown();
}

// Turns an exception into an outcome without an error code, so the book falls back to its single
// addresses. The cause goes to the log only.
QCoro::Task<AudioPackOutcome> AudioDownloads::downloadAndImportAudioPack(CatalogEntry entry) {
    const auto keep = shared_from_this();
    try {
        co_return co_await runPackStep(std::move(entry));
    } catch (const std::exception& error) {
        qCWarning(logAudio) << "An audio pack failed:" << error.what();
        co_return AudioPackOutcome{};
    }
}

QCoro::Task<AudioPackOutcome> AudioDownloads::runPackStep(CatalogEntry entry) {
    const std::shared_ptr<CatalogService> catalog = _context->catalog;
    // From the pack's file to its imported content, all in the root that a move left.
    const ResourceRootWrite writing = co_await guarded(
        &_context->services.work, _context->services.resourceStorage.beginRootWrite());
    const auto folder =
        co_await guarded(&_context->services.work, catalog->prepareDownloadsFolder());
    // `unknown` has no message of its own, so the user would read a general one.
    if (!folder) {
        co_return AudioPackOutcome{.error = CatalogDownloadError::unknown};
    }
    const QString fileName = audioPackDestFileName(entry.id, entry.audioPackUrl);
    // Held until the step ends, so that two runs do not work on one pack file at once.
    const DownloadFileClaim claim = co_await guarded(
        &_context->services.work, _context->services.work.claimDownloadFile(fileName));
    const QDir downloads(*folder);
    const QString target = downloads.filePath(fileName);
    // Deletes the pack after success and failure alike. Locals go in reverse order, so the file is
    // gone before the claim is released and a run waiting for the name cannot lose its own file.
    const auto removeTarget = qScopeGuard([target] { QFile::remove(target); });
    const QString legacy =
        downloads.filePath(u"audiopack-"_s + sanitizeFilenameSegment(entry.id) + u".orvel"_s);
    // This step downloads to `target` alone, so a file under this other name, or its partial,
    // would only take up room.
    QFile::remove(legacy);
    QFile::remove(legacy + u".part"_s);

    const QString url = entry.audioPackUrl;
    const qint64 size = entry.audioPackSizeBytes;
    // Captures copies and shares the catalogue, so the operation depends neither on `entry` nor on
    // this object while the cache runs it.
    const std::function<QCoro::Task<std::optional<QString>>(ByteProgress)> operation =
        [catalog, url, target, size](ByteProgress progress) {
            return catalog->downloadUrlToFile(url, target, size, std::move(progress));
        };
    const std::optional<QString> path = co_await guarded(
        &_context->services.work,
        _context->services.contentCache->runTracked(audioTaskId(entry.id), operation, size));
    // A missing path says only that the download failed; the reason is read from the catalogue.
    if (!path) {
        co_return AudioPackOutcome{.error = catalog->lastDownloadError()};
    }
    const auto importer = _context->services.makePackImport(_context->catalog);
    const auto imported = co_await importer->importPack(*path);
    if (imported) {
        // The pack may have brought the text too.
        _context->readers->invalidateFor(entry);
        if (_context->isShown()) {
            launch(_context->listing->reloadInstalledNow());
        }
    }
    // One file that failed to import is enough to make this false. No error is set then, so the
    // addresses are tried next and a failure there reports its count.
    co_return AudioPackOutcome{.ok = imported && imported->failedMediaCount == 0};
}

QCoro::Task<QStringList> AudioDownloads::resolveAudioUrls(CatalogEntry entry) {
    const auto keep = shared_from_this();
    if (const auto known = knownAudioUrls(entry.id)) {
        co_return *known;
    }
    // Returned without being remembered, as nothing was looked up.
    if (!_context->services.contentCache) {
        co_return QStringList();
    }
    ContentReaders& readers = *_context->readers;
    QStringList urls;
    // Other content types have no address source here and end with an empty list, as does a reader
    // that could not be had.
    switch (entry.contentType) {
    case ContentType::bibleText:
        if (const BibleService* bible = co_await readers.bibleLoaded()) {
            urls = ContentCacheProvider::collectTranslationBookUrls(
                *bible, int(entry.bookNumber), entry.languageCode, entry.publisher);
        }
        break;
    case ContentType::studyGuide:
        if (const FiaContentService* guides = co_await readers.guidesLoaded()) {
            urls = ContentCacheProvider::collectFiaGuideBookUrls(entry.bookNumber, *guides,
                                                                 entry.languageCode);
        }
        break;
    case ContentType::keyTerms:
        if (const FiaContentService* guides = co_await readers.guidesLoaded()) {
            urls = ContentCacheProvider::collectKeyTermsUrls(*guides, entry.languageCode);
        }
        break;
    default:
        break;
    }
    // Advertised audio without addresses may only mean that the readers lag behind the disk.
    if (!urls.isEmpty() || !catalogAdvertisesAudio(entry)) {
        // A book with 12 files and no addresses is not stored, so the next call reads again. A
        // book that advertises nothing stores its empty list and is not read again.
        _audioUrlsByEntry.insert(entry.id, urls);
    }
    co_return urls;
}

// Cheap to repeat, because an entry with known addresses or marked as having none is passed over.
// A call made during a pass is dropped, and its entries wait for the next call.
void AudioDownloads::ensureAudioUrls(QList<CatalogEntry> entries) {
    if (_resolvingAudioUrls || !_context->isShown()) {
        return;
    }
    QList<CatalogEntry> candidates;
    for (const CatalogEntry& entry : entries) {
        if (hasBookAudio(entry) && _context->listing && _context->listing->isOnDevice(entry) &&
            !_audioUrlsByEntry.contains(entry.id) && !_audioUrlsUnavailable.contains(entry.id)) {
            candidates.append(entry);
        }
    }
    if (!candidates.isEmpty()) {
        launch(runEnsure(std::move(candidates)));
    }
}

QCoro::Task<> AudioDownloads::runEnsure(QList<CatalogEntry> entries) {
    const auto keep = shared_from_this();
    // QCoro tasks start at once, so this is set before `ensureAudioUrls` returns and a second call
    // already sees it.
    _resolvingAudioUrls = true;
    const auto end = qScopeGuard([this] {
        // Cleared before the signal, so that a slot which calls `ensureAudioUrls` can start the
        // next pass. The signal comes once for the whole pass, not for each entry.
        _resolvingAudioUrls = false;
        if (_context->isShown()) {
            emit changed();
        }
    });
    for (const CatalogEntry& entry : entries) {
        const QStringList urls = co_await resolveAudioUrls(entry);
        if (urls.isEmpty() && catalogAdvertisesAudio(entry)) {
            // Keeps later list builds from asking again until a download of the entry or an
            // invalidation clears the mark.
            _audioUrlsUnavailable.insert(entry.id);
        }
    }
}

// All three go together: addresses kept after the readers were renewed would hide the new ones,
// and a mark left behind would keep `ensureAudioUrls` from looking. Emits no signal.
void AudioDownloads::invalidateAudioServices(const CatalogEntry& entry) {
    _audioUrlsByEntry.remove(entry.id);
    _audioUrlsUnavailable.remove(entry.id);
    _context->readers->invalidateFor(entry);
}

void AudioDownloads::invalidateAllAudioServices() {
    _audioUrlsByEntry.clear();
    _audioUrlsUnavailable.clear();
    _context->readers->invalidateAll();
}

QCoro::Task<> AudioDownloads::downloadAllAudio(QList<CatalogEntry> entries, QString sectionAudioId,
                                               QString sectionLabel) {
    const auto keep = shared_from_this();
    RunningContentWork& work = _context->services.work;
    if (work.isSectionAudioRunning(sectionAudioId)) {
        co_return;
    }
    QList<CatalogEntry> candidates;
    for (const CatalogEntry& entry : entries) {
        if (hasBookAudio(entry)) {
            candidates.append(entry);
        }
    }
    // Leaves before the claim, so a section without book audio never shows as running.
    if (candidates.isEmpty()) {
        co_return;
    }
    if (!work.beginSectionAudio(sectionAudioId)) {
        co_return;
    }
    // Once for the batch and only after the claim, so a start that was refused does not wipe the
    // card answer of a run under way.
    _downloads->beginRun();
    const auto end = qScopeGuard([this, &work, sectionAudioId, running = QPointer(&work)] {
        if (running) {
            // The whole batch is one gesture, so what the user answered about the terms ends with
            // it.
            _context->services.endUserTerms.gestureEnded();
            work.endSectionAudio(sectionAudioId);
        }
    });
    // A single book reports its own failure. With two or more the books stay silent and the
    // summary speaks for them, so the user does not get both.
    const bool announce = candidates.size() == 1;
    DownloadTally tally;
    for (const CatalogEntry& candidate : candidates) {
        // A move of the content asked for meanwhile begins between two books.
        co_await guarded(&work, _context->services.resourceStorage.letWaitingMigrationBegin());
        tally.count(co_await guarded(&work, downloadBookAudio(candidate, announce)));
        // A book whose page closed under it ends as skipped; the books after it would still
        // fetch their text for nobody.
        if (!_context->isShown()) {
            break;
        }
    }
    // Skipped books are not tallied: four skipped books show nothing, while three that succeeded
    // and one that failed show a failure of 1 in 4.
    if (_context->isShown() && candidates.size() >= 2) {
        _downloads->showBatchSummary(sectionLabel, tally);
    }
}

} // namespace orvel
