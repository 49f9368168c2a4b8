/*
 * Brings files that the user picked or handed over into the application: sharing bundles,
 * starters, content bundles, resource packs, text exports and exports of other tools; recovery
 * packages are only inspected. A file enters through importFromPath, which takes files one at a
 * time and chooses a flow by name; tool exports and .orvel files are then told apart by reading
 * them. Bundles are extracted into a new folder that is noted in the preferences first, and the
 * note ends once the import is applied or has failed. Busy state, status text and last result live
 * on the object and are announced through changed(). Failures are often kept in an exception_ptr
 * and handled after the catch block, because C++ forbids co_await inside a handler.
 */
#include "services/share/share_imports.h"

#include "l10n/display_text.h"
#include "l10n/localization.h"
#include "models/bundles/owned_file_kind.h"
#include "models/tool_imports/avtt_names.h"
#include "platform/desktop/file_dialogs.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "services/backup/recovery_package_service.h"
#include "services/bundles/apply/bundle_import_journal.h"
#include "services/bundles/bundle_exception.h"
#include "services/bundles/bundle_service.h"
#include "services/bundles/exports/project_text_export.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/embedded_audio_migration.h"
#include "services/content/end_user_terms.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/security/identity_service.h"
#include "services/security/trust_circle_service.h"
#include "services/share/discarded_project.h"
#include "services/share/export_recognition.h"
#include "services/system/extract_cleanup.h"
#include "services/system/screen_wake_service.h"
#include "services/text_import/usfm_text_import_service.h"
#include "services/tool_imports/apm_import_service.h"
#include "services/tool_imports/btt_export_archive.h"
#include "utils/async.h"
#include "utils/base64.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// How long a text import message stays up when something needs the user's attention, such as
// passages without audio; reportTextImport uses 2 seconds for a plain success.
constexpr auto textImportAttentionDuration = 8s;

} // namespace

// The tool exports flow gets callbacks into this object, so it can end the scanning state, apply
// the same ownership rule and offer a text import afterwards without knowing this class.
ShareImports::ShareImports(ShareImportServices services, ShareView& view)
    : _services(services),
      _view(view),
      _apply(services.state, services.preferences, Ffmpeg::locate()),
      _toolExports(
          {.localization = services.localization,
           .state = services.state,
           .preferences = services.preferences,
           .folders = services.folders,
           .clock = services.clock},
          view,
          {.endScanning = [this] { endScanning(); },
           .isOwnedAncient = [this](const Project& project) { return isOwnedAncient(project); },
           .offerTextImport =
               [this](Project project) { return offerTextImport(std::move(project)); }}) {}

const AppLocalizations& ShareImports::l10n() const {
    return _services.localization.l10n();
}

// Emits changed() only when the flag or the text really differs, so flows can call it at each
// stage without causing needless updates. Leaving out the text clears the previous one.
void ShareImports::setImporting(bool importing, const QString& statusText) {
    if (_importing == importing && _statusText == statusText) {
        return;
    }
    _importing = importing;
    _statusText = statusText;
    emit changed();
}

// Result, author and counts are replaced together before the single changed(), so a listener never
// sees the author of one import beside the counts of another.
void ShareImports::setLastImport(std::optional<BundleImportResult> result,
                                 const BundleImportApplyResult& counts) {
    // The author is worked out first, because the next line moves the result away.
    _lastImportAuthor = result ? sheetAuthorFor(*result) : std::nullopt;
    _lastImport = std::move(result);
    _lastImportCounts = counts;
    emit changed();
}

void ShareImports::dismissLastImport() {
    setLastImport(std::nullopt);
}

// Does nothing while an import or an export runs. Otherwise it raises the busy state before the
// file dialog opens, so a second call made while the dialog is up returns at once.
QCoro::Task<> ShareImports::startImport(bool exportRunning) {
    if (_importing || exportRunning) {
        co_return;
    }
    setImporting(true);
    PickedFiles picked;
    {
        // Marks that the dialog is open for this block alone; the mark goes before the picked
        // files are imported.
        const auto picking = markedUnderWay(this, &ShareImports::_picking);
        picked =
            co_await guarded(this, _services.fileDialogs.pickFilesSafely({.allowMultiple = true}));
    }
    // This message does not end the run: the paths that did arrive are still imported below, and
    // with none the loop has nothing to do.
    if (picked.notOnDevice) {
        _view.showError(l10n().importFileNotOnDevice());
    }
    // A file handed over meanwhile may still be under way: its own flow ends the busy state.
    co_await withCleanup<std::exception>(importInTurn(picked.paths), [this] {
        if (_filesUnderWay == 0) {
            setImporting(false);
        }
    });
}

// Imports the picked files in order, each finishing before the next starts. A file that is refused
// or fails with its own message does not hold back the others; only the stop flag does.
QCoro::Task<> ShareImports::importInTurn(QStringList paths) {
    for (const QString& path : paths) {
        co_await guarded(this, importFromPath(path));
        // Set when the saved records could not be read. Every later file would fail for the same
        // reason, so with five files picked the user sees that error once and not five times.
        if (_stopRemainingImports) {
            break;
        }
    }
}

// Takes the path waiting in the settings, if there is one, and starts its import without waiting
// for it. No busy check is needed here, since importFromPath queues behind a file that is under
// way.
void ShareImports::checkPendingImport() {
    if (auto path = _services.state.settings().consumePendingImport()) {
        launch(importFromPath(*path));
    }
}

// The common entry for picked and handed-over files. It does the bookkeeping around one import,
// while importFromPathInner chooses the flow.
QCoro::Task<> ShareImports::importFromPath(QString path) {
    // Raised before the wait for a turn, so a queued file counts too and startImport does not end
    // the busy state while one is still waiting.
    const auto underWay = markedUnderWay(this, &ShareImports::_filesUnderWay);
    // Applying changes the state in many steps: two files at once could interleave them.
    const auto turn = co_await guarded(this, _turns.next());
    // Cleared only once this file has its turn, so that a stop raised for an earlier file does not
    // carry over to this one.
    _stopRemainingImports = false;
    // Each file holds the screen awake on its own.
    const auto holder = std::make_unique<QObject>();
    // The holder object serves only as a key for the hold. It is a local of this coroutine, so it
    // outlives the cleanup that releases it.
    _services.screenWake.hold(holder.get(), true);
    co_await withCleanup<std::exception>(
        guarded(this, importFromPathInner(path)),
        [this, held = holder.get()] { _services.screenWake.release(held); });
}

// Chooses the flow by the file's name, the first match winning. The plain .orvel ending is tested
// last, so a starter or tool export whose name also ends that way would still reach its own flow.
QCoro::Task<> ShareImports::importFromPathInner(QString path) {
    // The flows get the path as it is; only the test of its kind ignores case.
    const QString lower = path.toLower();
    emit fileStarted();
    // Raises the busy flag but keeps the present text; the chosen flow sets its own text when it
    // starts.
    setImporting(true, _statusText);
    // Read before the saved state has loaded: restoring one is for the first run alone.
    if (lower.endsWith(u".orvel-backup"_s) && _services.recoveryPackages) {
        co_await inspectRecoveryPackage(path);
        co_return;
    }
    // The flows below compare the file with saved projects and takes. Run before these are loaded,
    // they could take existing records for missing ones, so a failed load ends the import here.
    try {
        co_await guarded(this, _services.state.awaitAllRecordsRead());
    } catch (const std::exception&) {
        endScanning();
        _stopRemainingImports = true;
        _view.showImportFailure(std::current_exception(), l10n().importFailed());
        co_return;
    }
    if (classifyOwnedOrvelPath(path) == OrvelOwnedKind::starter) {
        co_await importStarter(path);
    } else if (isToolExportName(path)) {
        co_await importToolExportFile(path);
    } else if (lower.endsWith(u".orvel"_s)) {
        co_await importOrvelFile(path);
    } else {
        endScanning();
        _view.showError(withFileEndingsIsolated(l10n().notAOrvelFile()));
    }
}

// The cleanup ends the scanning state however recognition or import comes out, also for an
// exception that passes through.
QCoro::Task<> ShareImports::importToolExportFile(QString path) {
    setImporting(true, l10n().importScanning());
    co_await withCleanup<std::exception>(importRecognisedExport(path), [this] { endScanning(); });
}

// Tells the kinds of tool export apart by content, since the name has only shown that the file may
// be one. A text export goes to importTextExport without a project, which makes that ask for one;
// the other importable kinds go to the tool exports flow.
QCoro::Task<> ShareImports::importRecognisedExport(QString path) {
    // Each test reads the archive's index and a few small entries, the order deciding a file that
    // more than one accepts: short work that the user waits for, never behind a backup or export.
    const auto kind =
        co_await guarded(this, offThreadPromptly([path] { return recogniseToolExport(path); }));
    if (kind == RecognisedExport::bttContainer) {
        endScanning();
        _view.showError(withFileEndingsIsolated(l10n().bttContainerUseZip()));
    } else if (kind == RecognisedExport::text) {
        co_await importTextExport(path);
    } else {
        co_await _toolExports.importExport(path, toolExportKindOf(kind));
    }
}

// An .orvel file may hold a resource pack, a content bundle or a sharing bundle. They are tried in
// that order, and the sharing bundle is what remains when the first two do not claim the file.
QCoro::Task<> ShareImports::importOrvelFile(QString path) {
    setImporting(true, l10n().importingBundle());
    setLastImport(std::nullopt);
    // Without content services neither resource packs nor content bundles are tried, and the file
    // goes straight to the sharing bundle flow.
    if (_services.content) {
        // A refusal counts for this file only: the next one asks again. The store may have gone
        // with the application before a step that was under way comes back.
        const auto endGesture = qScopeGuard([terms = QPointer(&_services.content->terms)] {
            if (terms) {
                terms->gestureEnded();
            }
        });
        if (co_await guarded(this, isResourcePack(path))) {
            co_await importResourcePack(path);
            co_return;
        }
        // importContentBundle returns false both for a file it does not take and for refused
        // terms. This flag separates the two, so that content whose terms were refused is not
        // tried again as a sharing bundle.
        bool declinedTerms = false;
        std::exception_ptr failure;
        try {
            if (co_await importContentBundle(path, &declinedTerms)) {
                co_return;
            }
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        if (failure) {
            endScanning();
            _view.showImportFailure(failure, l10n().importFailed());
            co_return;
        }
        if (declinedTerms) {
            endScanning();
            co_return;
        }
    }
    co_await importSharingBundle(path);
}

// Only checks that the package can be read; nothing is restored. An unreadable package and an
// install without an identity each get an error, and an install that has an identity is told that
// recovery needs a new install.
QCoro::Task<> ShareImports::inspectRecoveryPackage(QString path) {
    setImporting(true, l10n().importScanning());
    bool readable = true;
    try {
        (void)co_await guarded(this, _services.recoveryPackages->inspectPackage(path));
    } catch (const std::exception&) {
        readable = false;
    }
    endScanning();
    if (!readable) {
        _view.showError(l10n().backupRecoveryFailed());
    } else if (!_services.identity.identity()) {
        _view.showError(l10n().backupRecoveryNoIdentity());
    } else {
        _view.showRecoveryNeedsNewInstall();
    }
}

// Makes the folder that one bundle is extracted into and notes it in the preferences before
// anything is written there. A caller that gets the folder back must end the note with
// noteBundleImportEnded, whether the import succeeds or not.
QCoro::Task<QString> ShareImports::startImportFolder() {
    QString folder = makeImportFolder();
    // What is extracted without the note on the disk could outlive a crash unclaimed.
    if (!co_await guarded(this, noteBundleImportStarted(_services.preferences, folder))) {
        // The failed attempt is undone completely, note and folder both, before the exception
        // leaves; the caller never learns the folder's name and could not clean up itself.
        noteBundleImportEnded(_services.preferences, folder);
        QDir(folder).removeRecursively();
        throw SaveException("The import could not be noted");
    }
    co_return folder;
}

QString ShareImports::makeImportFolder() const {
    // Asked afresh, so that a profile that went away fails the import rather than being made
    // again around the new folder.
    const QString parent = _services.folders.orvelApplicationSupportDirectory() + u"/recordings"_s;
    // The name is the prefix plus the time in milliseconds, counted up until it is free. If the
    // folder for 1000 exists, 1001 is tried next, so two imports within one millisecond do not
    // share a folder.
    qint64 stamp = _services.clock.now().millisecondsSinceEpoch();
    QString folder;
    do {
        folder = parent + u'/' + bundleImportFolderPrefix + QString::number(stamp++);
    } while (QFileInfo::exists(folder));
    if (!QDir().mkpath(folder)) {
        throw FileError(folder, u"The folder could not be made"_s);
    }
    return folder;
}

// Recounts the catalog entries that are new for the active project's type. It uses the content
// services without a null check, so call it only from flows that importOrvelFile starts when they
// exist.
void ShareImports::refreshCatalogBadge() {
    OrvelAppState& state = _services.state;
    state.settings().setCatalogUpdateCount(_services.content->catalog.newSinceSeenForProjectType(
        state.projects().activeProjectType()));
}

// Installs a resource pack and reports one outcome. It requires content services.
QCoro::Task<> ShareImports::importResourcePack(QString path) {
    const ShareContentServices& content = *_services.content;
    std::optional<ResourcePackImportResult> result;
    bool failed = false;
    try {
        // The catalog is read anew before the pack is imported, because the ledger callbacks below
        // mark the installed bundles in that same catalog.
        co_await guarded(this, readCatalogAfresh(&content.catalog));
        ResourcePackImportService packs(
            {.preferences = content.preferences,
             .folders = content.folders,
             .storage = content.storage,
             .cache = content.cache,
             .ledger = {
                 .ensureInitialized = [catalog =
                                           &content.catalog] { return readCatalogAfresh(catalog); },
                 .markInstalled =
                     [catalog = &content.catalog](QList<std::pair<QString, QString>> bundles) {
                         catalog->markAllInstalled(bundles);
                     }}});
        result = co_await guarded(this, packs.importPack(path));
    } catch (const std::exception&) {
        failed = true;
    }
    // The badge depends on what is installed, so it is recounted after each import that returned a
    // result, before the message is chosen.
    if (result) {
        refreshCatalogBadge();
    }
    endScanning();
    setLastImport(std::nullopt);
    // A pack that brought nothing in counts as a failure for the user. One that came in with, say,
    // 2 entries left out gets the notice with that number in place of the plain success.
    if (failed || !result || result->broughtNothingIn()) {
        _view.showError(l10n().importFailed());
    } else if (result->skippedAppOnlyCount > 0) {
        _view.showNotice(l10n().resourcePackImportStrippedAppOnly(result->skippedAppOnlyCount));
    } else {
        _view.showSuccess(l10n().bundleImported());
    }
}

// Returns true only when a content bundle was installed and reported. On false the caller goes on:
// with declinedTerms set the user refused, otherwise the file may be another kind of bundle.
// declinedTerms must point to a variable that lives until this task ends.
QCoro::Task<bool> ShareImports::importContentBundle(QString path, bool* declinedTerms) {
    const ShareContentServices& content = *_services.content;
    // The terms are passed as a callback and not as a value, so the second attempt below sees an
    // acceptance given in between.
    ContentBundleService bundles(
        {.preferences = content.preferences,
         .folders = content.folders,
         .storage = content.storage,
         .termsAccepted = [terms = &content.terms] { return terms->accepted(); },
         .migrateEmbeddedAudio =
             [cache = &content.cache](QString folder, std::optional<QString> root) {
                 return migrateEmbeddedAudio(*cache, std::move(folder), std::move(root));
             }});
    auto installed = co_await guarded(this, bundles.importContentBundle(path));
    if (!installed && bundles.lastImportError() == ContentBundleImportError::termsRequired) {
        // Content for use inside the application only goes in once its terms are accepted.
        if (!co_await guarded(this, _view.askContentTerms())) {
            *declinedTerms = true;
            co_return false;
        }
        installed = co_await guarded(this, bundles.importContentBundle(path));
    }
    if (!installed) {
        co_return false;
    }
    // Read anew before marking, so that the mark and the badge count that follows work on the
    // current catalog.
    co_await guarded(this, readCatalogAfresh(&content.catalog));
    content.catalog.markInstalled(installed->catalogId(), installed->version);
    refreshCatalogBadge();
    endScanning();
    setLastImport(std::nullopt);
    _view.showSuccess(l10n().bundleImported());
    co_return true;
}

// Imports a bundle in two passes: first its metadata alone, to learn whether it is sealed, then
// its contents into a noted folder. Only a sealed bundle needs a trusted author and the user's
// confirmation before it is applied.
QCoro::Task<> ShareImports::importSharingBundle(QString path) {
    std::optional<QString> folder;
    BundleImportResult result;
    std::exception_ptr failure;
    bool declined = false;
    try {
        const BundleImportResult probe =
            co_await guarded(this, _services.bundles.importBundle(path, {.metadataOnly = true}));
        folder = co_await guarded(this, startImportFolder());
        // A bundle without an envelope, or one the probe could already open, needs no key from
        // here and is extracted directly.
        if (!probe.envelope || probe.decrypted == true) {
            result = co_await guarded(
                this, _services.bundles.importBundle(path, {.extractDir = *folder}));
        } else {
            // Checked before decryption is tried, so nothing from an unknown sender is extracted.
            // The exception lands in the catch below, which leads to the removal of the new
            // folder.
            if (!isTrustedAuthor(probe.manifest.author)) {
                throw BundleException(l10n().encryptedBundleNotTrusted(), nullptr, true);
            }
            result = co_await guarded(this, attemptEncryptedImport(path, probe, *folder));
            declined = !co_await guarded(this, _view.confirmImport(result, sheetAuthorFor(result)));
        }
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure || declined) {
        // There is no folder when the probe itself failed, and then there is nothing to remove and
        // no note to end.
        if (folder) {
            co_await guarded(this, reapUnadoptedExtractDir(*folder));
            noteBundleImportEnded(_services.preferences, *folder);
        }
        endScanning();
        if (failure) {
            _view.showImportFailure(failure, l10n().importFailed());
        }
        co_return;
    }
    // The folder is certainly set here: it is missing only if the probe or startImportFolder
    // threw, and both cases returned above.
    co_await guarded(this, applySharingBundle(std::move(result), *folder));
}

// Applies an extracted bundle to the saved records, tidies up and shows the result. It takes over
// the folder and its note from importSharingBundle and ends the note on both outcomes.
QCoro::Task<> ShareImports::applySharingBundle(BundleImportResult result, QString folder) {
    // Noted before the apply, which makes the bundle's project when it is new here.
    const QString previous = _services.state.projects().activeProjectId();
    const std::optional<QString> created =
        projectThisBundleWouldMake(_services.state, result.manifest);
    BundleImportApplyResult applied;
    std::exception_ptr failure;
    try {
        applied = co_await guarded(
            this, _apply.applyImportResult(
                      result, _services.identity.identity(),
                      [this](const QString& fingerprint, const QString& signingKey,
                             const QString& exchangeKey) {
                          return boundSignerIsTrustedMember(fingerprint, signingKey, exchangeKey);
                      }));
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // Another failure may come after the apply adopted files from the folder.
    if (failure && isAppStateNotReady(failure)) {
        // With the state not ready nothing was applied, so the folder can be reaped. After other
        // failures it stays, since takes may already point to files in it.
        co_await guarded(this, reapUnadoptedExtractDir(folder));
    }
    noteBundleImportEnded(_services.preferences, folder);
    endScanning();
    if (failure) {
        _view.showImportFailure(failure, l10n().importFailed());
        co_return;
    }
    // Set only if the bundle was going to make a project that did not exist here. Should that
    // project have ended up empty it is discarded, and the earlier active project is passed along
    // for that.
    if (created) {
        discardBundleProjectLeftEmpty(_services.state, result.manifest, *created, previous);
    }
    // The sheet lists each take with the length measured here, not the one the bundle declared.
    for (BundleRecording& take : result.manifest.recordings) {
        if (const auto stored = applied.storedDurationsMs.constFind(take.id);
            stored != applied.storedDurationsMs.cend()) {
            // If the bundle declares 4000 ms and the stored file measured 4200, the sheet shows
            // 4200. Takes without a stored length keep the declared one.
            take.durationMs = *stored;
        }
    }
    setLastImport(result, applied);
    _view.showImportResult(result, _lastImportAuthor);
    reportApplied(applied);
}

// Sends a message for each count above zero. The unchanged count is told only when nothing was
// added or updated: 2 added and 5 unchanged reports just the 2, while 0, 0 and 5 reports the 5.
void ShareImports::reportApplied(const BundleImportApplyResult& applied) {
    if (applied.added > 0) {
        _view.showSuccess(l10n().importedRecordings(applied.added));
    }
    if (applied.updated > 0) {
        _view.showSuccess(l10n().importedRecordingsUpdated(applied.updated));
    }
    if (applied.unchanged > 0 && applied.added == 0 && applied.updated == 0) {
        _view.showSuccess(l10n().importedRecordingsUnchanged(applied.unchanged));
    }
    if (applied.commentsImported > 0) {
        _view.showSuccess(l10n().importedComments(applied.commentsImported));
    }
    if (applied.commentsSkipped > 0) {
        _view.showError(l10n().importedCommentsSkipped(applied.commentsSkipped));
    }
}

// Opens a sealed bundle with this install's exchange keys. The checks run from general to
// specific, so the user gets the first reason that applies: no identity here, no usable sender
// key, or not among the recipients.
QCoro::Task<BundleImportResult>
ShareImports::attemptEncryptedImport(QString path, BundleImportResult probe, QString folder) {
    const auto& identity = _services.identity.identity();
    if (!identity) {
        throw BundleException(l10n().encryptedBundleNoIdentity(), nullptr, true);
    }
    const QString senderKey =
        probe.manifest.author ? probe.manifest.author->publicExchangeKey : QString();
    const auto senderKeyBytes = decodeBase64(senderKey);
    // A missing author leaves the key text empty, so one test covers a missing author, an empty
    // key and text that is not base64.
    if (senderKey.isEmpty() || !senderKeyBytes) {
        throw BundleException(l10n().encryptedBundleNoSenderKey(), nullptr, true);
    }
    if (!probe.manifest.encryption ||
        !probe.manifest.encryption->getKeyForRecipient(identity->fingerprint)) {
        throw BundleException(l10n().encryptedBundleNotRecipient(), nullptr, true);
    }
    // Copied before the next co_await, because identity is a reference into the service and may
    // change while this task is suspended.
    const QString fingerprint = identity->fingerprint;
    const ExchangeKeyPair ownKeys = co_await guarded(this, _services.identity.getExchangeKeyPair());
    co_return co_await guarded(
        this, _services.bundles.importEncryptedBundle(path, folder, ownKeys, fingerprint,
                                                      ExchangePublicKey{*senderKeyBytes}));
}

// A bundle that names no author is never trusted. For the others fingerprint, exchange key and
// signing key are all handed to the check, so a familiar fingerprint is not judged alone.
bool ShareImports::isTrustedAuthor(const std::optional<BundleAuthor>& author) const {
    return author &&
           orvel::isTrustedAuthor(author->fingerprint, author->publicExchangeKey, author->publicKey,
                                  _services.identity.identity(), _services.circles);
}

std::optional<bool> ShareImports::boundSignerIsTrustedMember(const QString& fingerprint,
                                                             const QString& signingKey,
                                                             const QString& exchangeKey) const {
    // The install itself is a trusted author, but no member of its own circles.
    if (authorIsLocalIdentity(fingerprint, _services.identity.identity(), exchangeKey,
                              signingKey)) {
        return false;
    }
    return _services.circles.isTrustedIdentity(fingerprint, exchangeKey, signingKey);
}

// Gathers what the import sheet says about the origin. The signature counts as verified only when
// its check gave true; a check that was not made counts as not verified.
std::optional<ImportSheetAuthor>
ShareImports::sheetAuthorFor(const BundleImportResult& result) const {
    const BundleOrigin origin{.manifestAuthor = result.manifest.author,
                              .sender = result.envelope ? std::optional(result.envelope->sender)
                                                        : std::nullopt,
                              .verified = result.signatureValid == true};
    return importSheetAuthor(
        origin, [this](const BundleAuthor& author) { return isTrustedAuthor(author); });
}

// Imports a starter either as a new project or into the copy already here. The choice is made
// before a folder is created, so cancelling leaves nothing to clean up.
QCoro::Task<> ShareImports::importStarter(QString path) {
    setImporting(true, l10n().importingBundle());
    OrvelAppState& state = _services.state;
    const auto gift = co_await guarded(this, StarterBundleService::readStarterGift(path));
    const QString originId = gift ? gift->starterOriginId : QString();
    std::optional<QString> target;
    StarterImportMode mode = StarterImportMode::create;
    if (const auto existing = StarterBundleService::liveProjectForOrigin(state, originId)) {
        // Clears the importing text while the question is open; it is set again once the user has
        // chosen.
        setImporting(true);
        const auto choice = co_await guarded(this, _view.askStarterExistingCopy(existing->name));
        if (!choice) {
            endScanning();
            co_return;
        }
        // Any other choice leaves target empty and the mode at create, so a second project is made
        // beside the existing one.
        if (*choice == StarterExistingCopyChoice::update) {
            target = existing->id;
            mode = StarterImportMode::update;
        }
        setImporting(true, l10n().importingBundle());
    }
    StarterBundleService starters(_services.bundles, state, _services.preferences);
    QString folder;
    std::exception_ptr failure;
    StarterImportResult result;
    try {
        folder = co_await guarded(this, startImportFolder());
        result = co_await guarded(this, starters.importStarter(target, folder, path, mode));
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        // Takes applied before the failure point into the folder; the service has swept what no
        // record adopted, so the folder goes only when nothing uses it.
        if (!folder.isEmpty() && !state.isAudioReferencedWithin(folder)) {
            co_await guarded(this, reapUnadoptedExtractDir(folder));
        }
        noteBundleImportEnded(_services.preferences, folder);
        endScanning();
        _view.showImportFailure(failure, l10n().starterImportFailed());
        co_return;
    }
    noteBundleImportEnded(_services.preferences, folder);
    state.takes().imports().notifyContentImported();
    endScanning();
    _view.showSuccess(result.updatedExisting ? l10n().starterUpdated() : l10n().starterImported());
    if (result.recordingsImported > 0) {
        _view.showSuccess(l10n().importedRecordings(result.recordingsImported));
    }
}

// Tells whether texts may be imported into a project: it must be live, of the ancient type, and
// this install's own. A project without a bundle type or with the sync type passes; any other must
// have been created by the local fingerprint.
bool ShareImports::isOwnedAncient(const Project& project) const {
    if (project.isDeleted() || project.projectType != ProjectType::ancient) {
        return false;
    }
    if (!project.bundleType || *project.bundleType == BundleType::sync) {
        return true;
    }
    const QString& own = _services.state.identities().localFingerprint();
    // The test for empty matters when no local fingerprint is set: two empty texts are equal and
    // would make a project of unknown origin count as owned.
    return !project.creatorFingerprint.isEmpty() && project.creatorFingerprint == own;
}

// Imports a text export into the given project, or into one the user chooses. Returns true only
// for an import that reportTextImport accepts as complete, which offerTextImport uses to decide
// whether to ask again.
QCoro::Task<bool> ShareImports::importTextExport(QString path,
                                                 std::optional<Project> targetProject) {
    endScanning();
    OrvelAppState& state = _services.state;
    ProjectStore& projects = state.projects();
    std::optional<Project> target = std::move(targetProject);
    if (!target) {
        target = co_await guarded(this, chooseTextTarget(path));
        if (!target) {
            co_return false;
        }
    }
    // The chosen project may have been deleted while the question was open.
    if (!projects.projectById(target->id)) {
        _view.showError(l10n().importTextNoProject());
        co_return false;
    }
    // The import service is given the state and the path but no project, so the target has to be
    // the active one before it runs.
    if (const Project* active = projects.activeProject(); !active || active->id != target->id) {
        projects.setActiveProject(target->id);
    }

    co_await guarded(this, _view.showTextImportProgress());
    std::exception_ptr failure;
    UsfmTextImportResult result;
    try {
        result = co_await guarded(this, state.runWithBatchedRecordingUpdates([&state, path] {
            return UsfmTextImportService::importTextExport(state, path);
        }));
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // Reached after success and failure alike, because the exception was caught above; otherwise
    // the progress display would stay open.
    co_await guarded(this, _view.hideTextImportProgress());
    if (failure) {
        _view.showImportFailure(failure, l10n().avttImportFailed());
        co_return false;
    }
    co_return reportTextImport(result);
}

// Offers the projects that isOwnedAncient accepts and preselects one: the file's namesake, else
// the active project, else the first. With A, B and C offered, B open and a file named after none
// of them, B is preselected.
QCoro::Task<std::optional<Project>> ShareImports::chooseTextTarget(QString path) {
    const Project* active = _services.state.projects().activeProject();
    QList<Project> candidates;
    for (const Project& project : _services.state.projects().projects()) {
        if (isOwnedAncient(project)) {
            candidates.append(project);
        }
    }
    if (candidates.isEmpty()) {
        _view.showError(l10n().importTextNoProject());
        co_return std::nullopt;
    }
    // The project that the file is named after, else the open one.
    const QString named = avttProjectNameFromZip(QFileInfo(path).fileName());
    auto preselected = std::ranges::find_if(candidates, [&named](const Project& project) {
        return isSameProjectName(project.name, named);
    });
    if (preselected == candidates.end()) {
        preselected = std::ranges::find_if(candidates, [active](const Project& project) {
            return active && project.id == active->id;
        });
    }
    if (preselected == candidates.end()) {
        preselected = candidates.begin();
    }
    co_return co_await guarded(this, _view.chooseTextProject(candidates, *preselected));
}

// Returns true only if takes were updated and no reference lacked audio. With 3 updated and 1
// without a range it is still a success, but shown for 8 seconds; with 3 updated and 1 reference
// missing it is an error and returns false.
bool ShareImports::reportTextImport(const UsfmTextImportResult& result) {
    const QString text = textImportOutcomeMessage(l10n(), result);
    const bool attention = !result.missingReferences.isEmpty() || result.recordingsWithoutRange > 0;
    const auto duration = attention ? std::chrono::milliseconds(textImportAttentionDuration)
                                    : std::chrono::milliseconds(2s);
    if (result.missingReferences.isEmpty() && result.recordingsUpdated > 0) {
        _services.state.takes().imports().notifyContentImported();
        _view.showSuccess(text, duration);
        return true;
    }
    if (result.missingReferences.isEmpty() && result.recordingsUpdated == 0 && !attention) {
        _view.showError(text);
    } else {
        _view.showError(text, duration);
    }
    return false;
}

// Offers back translation and transcription until both are imported or the user closes the
// question. A cancelled or unsuitable file asks again with the same types; after a successful back
// translation only transcription is left.
QCoro::Task<> ShareImports::offerTextImport(Project project) {
    QSet<QString> offered{backTranslationTextType.toString(), transcriptionTextType.toString()};
    while (!offered.isEmpty()) {
        const auto type = co_await guarded(this, _view.askTextImportType(offered));
        if (!type || !offered.contains(*type)) {
            co_return;
        }
        const auto path = co_await guarded(this, pickVerifiedTextZip(*type));
        if (!path) {
            continue;
        }
        if (co_await guarded(this, importTextExport(*path, project))) {
            offered.remove(*type);
        }
    }
}

// Lets the user pick one file and returns its path only if it holds the wanted text type. Picking
// nothing gives none without a message; the other refusals say why first.
QCoro::Task<std::optional<QString>> ShareImports::pickVerifiedTextZip(QString textType) {
    const PickedFiles picked = co_await guarded(this, _services.fileDialogs.pickFilesSafely({}));
    if (picked.notOnDevice) {
        _view.showError(l10n().importFileNotOnDevice());
        co_return std::nullopt;
    }
    const auto path = picked.singlePath();
    if (!path) {
        co_return std::nullopt;
    }
    const QSet<QString> types = co_await guarded(
        this,
        offThreadPromptly([path = *path] { return UsfmTextImportService::textTypesIn(path); }));
    if (types.isEmpty()) {
        _view.showError(withFileEndingsIsolated(l10n().importUnrecognizedFile()));
        co_return std::nullopt;
    }
    // The file may hold other types as well; it is enough that the wanted one is among them.
    if (!types.contains(textType)) {
        const QString label = textType == backTranslationTextType ? l10n().backTranslationLabel()
                                                                  : l10n().transcriptionLabel();
        _view.showError(l10n().importTextTypeMismatch(label));
        co_return std::nullopt;
    }
    co_return path;
}

// Joins one sentence for each count that is not zero, in a fixed order. With 3 updated and 2
// missing references the text has two sentences; with nothing to report it says that nothing was
// imported.
QString ShareImports::textImportOutcomeMessage(const AppLocalizations& l10n,
                                               const UsfmTextImportResult& result) {
    QStringList parts;
    if (result.recordingsUpdated > 0) {
        parts.append(l10n.importTextSummary(result.recordingsUpdated));
    }
    if (!result.missingReferences.isEmpty()) {
        parts.append(l10n.importTextMissingAudio(result.missingReferences.join(u", "_s)));
    }
    if (result.recordingsWithoutRange > 0) {
        parts.append(l10n.importTextUnreferencedRecordings(result.recordingsWithoutRange));
    }
    return parts.isEmpty() ? l10n.importTextNothing() : parts.join(u' ');
}

} // namespace orvel
