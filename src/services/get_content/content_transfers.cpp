/*
 * Brings bundle files and resource packs in from local files, and sends entries out as a resource
 * pack or as a page of download links. Both ways of starting an import raise the importing flag
 * through one guard, then take the paths one after another and report the tally once at the end.
 * Exports write a staged file first and then hand it to the delivery service. The busy flags live
 * in the shared work object, not here. The screen may close during any wait, so the code checks
 * again that it is shown before it reports.
 */
#include "services/get_content/content_transfers.h"

#include "l10n/display_text.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/folders/app_folders.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/end_user_terms.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/links/download_links_page.h"
#include "services/content/packs/resource_pack_export.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/file_delivery/file_delivery.h"
#include "services/get_content/audio_downloads.h"
#include "services/get_content/content_engine_context.h"
#include "services/get_content/running_content_work.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>

#include <stdexcept>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logTransfers, "orvel.get_content.transfers")

constexpr qint64 mediumImportBytes = 40LL << 20;
// With the bound above, this splits files at 40 and 120 MiB. A file of exactly 40 MiB already gets
// the medium pause, and one of exactly 120 MiB the large one.
constexpr qint64 largeImportBytes = 120LL << 20;
constexpr auto smallFilePause = std::chrono::milliseconds(4);
constexpr auto mediumFilePause = std::chrono::milliseconds(12);
constexpr auto largeFilePause = std::chrono::milliseconds(24);

/// What one run of imports found, to report once at its end.
struct ImportTally {
    int imported = 0;
    int invalid = 0;
    int failed = 0;
    // Summed over all packs of the run, so the user gets one number.
    int strippedAppOnly = 0;
    /// What made each failure fail, in order.
    QList<std::exception_ptr> errors;

    // A declined import adds to no count, so refusing the terms brings up no message of its own.
    void count(const LocalImportReport& report) {
        switch (report.outcome) {
        case LocalImportOutcome::imported:
            ++imported;
            strippedAppOnly += report.strippedAppOnly;
            break;
        case LocalImportOutcome::invalidFile:
            ++invalid;
            break;
        case LocalImportOutcome::declined:
            break;
        case LocalImportOutcome::failed:
            ++failed;
            // A failure without an exception still raises `failed`, so `errors` may be shorter
            // than that count.
            if (report.error) {
                errors.append(report.error);
            }
            break;
        }
    }
};

} // namespace

ContentTransfers::ContentTransfers(std::shared_ptr<const ContentEngineContext> context,
                                   std::shared_ptr<AudioDownloads> audio)
    : _context(std::move(context)), _audio(std::move(audio)) {}

ContentTransfers::~ContentTransfers() = default;

bool ContentTransfers::isImporting() const {
    return _context->services.work.isImporting();
}

bool ContentTransfers::isExporting() const {
    return _context->services.work.isExporting();
}

void ContentTransfers::setImporting(bool importing) {
    // The flag changes before the signal goes out, so that a slot that asks for the state reads
    // the new one.
    _context->services.work.setImporting(importing);
    emit changed();
}

void ContentTransfers::setExporting(bool exporting) {
    _context->services.work.setExporting(exporting);
    emit changed();
}

// Gives the pause that follows a file's import, longer for larger files: one of 50 MiB lies
// between the two bounds and gets 12 ms.
std::chrono::milliseconds ContentTransfers::yieldDelayFor(const QString& path) {
    const QFileInfo file(path);
    // Asked after the import, when the file may have gone. Without this test a missing file would
    // report size 0 and get the small pause.
    if (!file.exists()) {
        return mediumFilePause;
    }
    if (file.size() < mediumImportBytes) {
        return smallFilePause;
    }
    return file.size() < largeImportBytes ? mediumFilePause : largeFilePause;
}

QCoro::Task<> ContentTransfers::pickAndImport() {
    // Holds this object until the coroutine ends. It is declared before the import guard, so it is
    // released after the guard, whose function uses `this`.
    const auto keep = shared_from_this();
    if (isBusy()) {
        co_return;
    }
    // Raised before the picker opens, so the import counts as running while the user chooses. The
    // guard lowers it on each way out, an empty choice included.
    const auto end = beginImport();
    const PickedFiles picked =
        co_await _context->services.fileDialogs.pickFilesSafely({.allowMultiple = true});
    // This ends the run even if other paths were picked along with it.
    if (picked.notOnDevice) {
        if (_context->isShown()) {
            _context->view->showMessage(_context->l10n().importFileNotOnDevice());
        }
        co_return;
    }
    if (picked.paths.isEmpty() || !_context->isShown()) {
        co_return;
    }
    co_await runImports(picked.paths);
}

QCoro::Task<> ContentTransfers::importFiles(QStringList paths) {
    const auto keep = shared_from_this();
    if (isBusy() || paths.isEmpty()) {
        co_return;
    }
    // The checks above and this call run without a wait between them, so two calls on one thread
    // cannot both get through.
    const auto end = beginImport();
    co_await runImports(std::move(paths));
}

QScopeGuard<std::function<void()>> ContentTransfers::beginImport() {
    // The flag is up as soon as this returns. The caller must keep the guard in a named variable
    // until the import is over, or the flag drops at once.
    setImporting(true);
    // The application may be gone, and its stores with it, by the time the import ends.
    return qScopeGuard(std::function<void()>([this, running = QPointer(&_context->services.work)] {
        // The pointer clears itself when the work object is destroyed, and it stands for the other
        // services too: once it is null, neither the terms nor the flag is touched.
        if (running) {
            _context->services.endUserTerms.gestureEnded();
            setImporting(false);
        }
    }));
}

QCoro::Task<> ContentTransfers::runImports(QStringList paths) {
    // A share of its own keeps the view alive over the waits, so the busy notice can be taken down
    // even after the screen has closed.
    const std::shared_ptr<GetContentView> view = _context->view;
    co_await view->showBusy(_context->l10n().importingBundle());
    // Covers the early return and exceptions. On the normal way the notice is hidden by hand
    // before the messages, so `hideBusy` must bear a second call.
    const auto closeBusy = qScopeGuard([view] { view->hideBusy(); });
    if (!_context->isShown()) {
        co_return;
    }
    ImportTally tally;
    for (const QString& path : paths) {
        // Each file is finished before the next one starts, and a failed one comes back as a
        // report, so the rest are still tried.
        tally.count(co_await importLocalBundle(path));
        co_await delay(yieldDelayFor(path));
    }
    view->hideBusy();
    // What came in stays installed; only the messages and the reload of the listing are left out.
    if (!_context->isShown()) {
        co_return;
    }
    const AppLocalizations& l10n = _context->l10n();
    // The three outcomes are reported independently and once each: two files imported and one
    // invalid give one message of success and one about the invalid file.
    if (tally.imported > 0) {
        _context->view->showMessage(l10n.bundleImported());
        if (tally.strippedAppOnly > 0) {
            _context->view->showMessage(
                l10n.resourcePackImportStrippedAppOnly(tally.strippedAppOnly));
        }
        _context->listing->syncBadgeCount();
        // Started without waiting for it, so the messages below do not depend on how long the
        // reload takes.
        launch(_context->listing->reloadInstalledNow());
    }
    if (tally.invalid > 0) {
        _context->view->showMessage(withFileEndingsIsolated(l10n.notAOrvelFile()));
    }
    if (tally.failed > 0) {
        view->showImportFailure(tally.errors, l10n.importFailed());
    }
}

QCoro::Task<LocalImportReport> ContentTransfers::importLocalBundle(QString path) {
    const auto keep = shared_from_this();
    if (!_context->isShown()) {
        co_return LocalImportReport{};
    }
    // The ending is compared without regard to case, so `A.ORVEL` passes. Any other name is
    // refused before the file is looked into.
    if (!path.toLower().endsWith(u".orvel"_s)) {
        co_return LocalImportReport{.outcome = LocalImportOutcome::invalidFile};
    }
    if (co_await guarded(&_context->services.work, isResourcePack(path))) {
        co_return co_await importResourcePack(path);
    }
    ContentBundleService& bundles = *_context->bundles;
    try {
        auto imported = co_await bundles.importContentBundle(path);
        // The service's last error is read straight after the wait and only when nothing was
        // imported, since it says why this attempt gave nothing.
        if (!imported && bundles.lastImportError() == ContentBundleImportError::termsRequired) {
            // App-only content comes in once the terms are accepted, so they are asked for here.
            if (!_context->isShown() ||
                !co_await guarded(&_context->services.work, _context->view->askContentTerms())) {
                co_return LocalImportReport{.outcome = LocalImportOutcome::declined};
            }
            // Tried once more only. If this gives nothing either, whatever the reason, the file
            // counts as a plain failure below and the terms are not asked for again.
            imported = co_await bundles.importContentBundle(path);
        }
        if (!imported) {
            // The service returned nothing instead of throwing, so an exception is made from a
            // general message to give the tally something to show.
            co_return LocalImportReport{
                .error = std::make_exception_ptr(
                    std::runtime_error(_context->l10n().catalogDownloadFailed().toStdString()))};
        }
        // Reached only with an imported bundle, by the first or the second attempt, so the
        // catalogue never marks a refused file as installed.
        _context->catalog->markInstalled(imported->catalogId(), imported->version);
        co_return LocalImportReport{.outcome = LocalImportOutcome::imported};
    } catch (const std::exception& error) {
        qCWarning(logTransfers) << "A bundle file did not import:" << error.what();
        // The exception travels inside the report instead of leaving the coroutine, which lets
        // `runImports` go on to the next file.
        co_return LocalImportReport{.error = std::current_exception()};
    }
}

QCoro::Task<LocalImportReport> ContentTransfers::importResourcePack(QString path) {
    const auto keep = shared_from_this();
    const auto importer = _context->services.makePackImport(_context->catalog);
    std::optional<ResourcePackImportResult> result;
    try {
        result = co_await importer->importPack(path);
    } catch (const std::exception& error) {
        qCWarning(logTransfers) << "A resource pack did not import:" << error.what();
        co_return LocalImportReport{.error = std::current_exception()};
    }
    if (!result) {
        co_return LocalImportReport{};
    }
    // A pack that was read but added nothing is not reported as imported, so the user is not told
    // of a success.
    if (result->broughtNothingIn()) {
        co_return LocalImportReport{};
    }
    if (_context->isShown()) {
        _audio->invalidateAllAudioServices();
    }
    // The pack counts as one import however many entries it held. The number it skipped goes into
    // the tally for the second message.
    co_return LocalImportReport{.outcome = LocalImportOutcome::imported,
                                .strippedAppOnly = result->skippedAppOnlyCount};
}

QString ContentTransfers::exportLabelFor(const QList<CatalogEntry>& entries) {
    QSet<QString> names;
    QString name;
    for (const CatalogEntry& entry : entries) {
        const QString trimmed = entry.languageName.trimmed();
        if (!trimmed.isEmpty()) {
            names.insert(trimmed);
            name = trimmed;
        }
    }
    // Two entries in "French" and one with a blank name give "French-resources"; "French" with
    // "German", or no names at all, give "resources". When the set holds one name, `name` is that
    // one.
    return names.size() == 1 ? name + u"-resources"_s : u"resources"_s;
}

QCoro::Task<> ContentTransfers::exportEntries(QList<CatalogEntry> entries, QString label) {
    const auto keep = shared_from_this();
    if (isBusy() || !_context->isShown()) {
        co_return;
    }
    QList<CatalogEntry> onDevice;
    // Entries that are not on the device are left out silently; only when none remains is the user
    // told.
    for (const CatalogEntry& entry : entries) {
        if (_context->listing->isOnDevice(entry)) {
            onDevice.append(entry);
        }
    }
    if (onDevice.isEmpty()) {
        _context->view->showMessage(_context->l10n().noResourcesToExport());
        co_return;
    }
    setExporting(true);
    const auto end = qScopeGuard([this, running = QPointer(&_context->services.work)] {
        // Lowers the flag when `runExport` leaves before doing so itself, as when the screen
        // closes while the busy notice is opening.
        if (running && isExporting()) {
            setExporting(false);
        }
    });
    co_await runExport(std::move(onDevice), std::move(label));
}

QCoro::Task<> ContentTransfers::runExport(QList<CatalogEntry> entries, QString label) {
    const std::shared_ptr<GetContentView> view = _context->view;
    co_await view->showBusy(_context->l10n().preparingResourcePack());
    const auto closeBusy = qScopeGuard([view] { view->hideBusy(); });
    if (!_context->isShown()) {
        co_return;
    }
    // Stays empty when the writing throws. The failure is told only further down, after the check
    // that the screen is still there.
    std::optional<ResourcePackExportResult> result;
    try {
        const auto exporter = _context->services.makePackExport(*_context->bundles);
        result = co_await guarded(&_context->services.work,
                                  exporter->exportResources(std::move(entries), std::move(label)));
    } catch (const std::exception& error) {
        qCWarning(logTransfers) << "A resource pack was not written:" << error.what();
    }
    // The writing is over, so the notice and the flag go down here, before the delivery is
    // awaited.
    view->hideBusy();
    setExporting(false);
    if (!_context->isShown()) {
        // Nobody is left to take the pack, which holds all of the media too.
        if (result && !result->path.isEmpty()) {
            co_await deleteExportStagingFile(result->path);
        }
        co_return;
    }
    const AppLocalizations& l10n = _context->l10n();
    GetContentView& messages = *view;
    if (!result) {
        messages.showMessage(l10n.resourcePackExportFailed());
        co_return;
    }
    // Five exported and two skipped entries mean a delivery and then a message about the two; none
    // exported and two skipped, the message alone; none of either, a message that there was
    // nothing to export.
    if (result->exportedCount > 0) {
        try {
            // The delivered copy is the user's; the pack written for it, of all the media too,
            // goes however the delivery ends.
            const FileShareResult shared = co_await deliverStagedExport(
                _context->services.fileDelivery, view->deliveryView(), result->path);
            if (shared.failed() && _context->isShown()) {
                messages.clearMessages();
                messages.showMessage(l10n.resourcePackExportFailed());
            }
        } catch (const std::exception& error) {
            qCWarning(logTransfers) << "A resource pack was not delivered:" << error.what();
            if (_context->isShown()) {
                messages.showMessage(l10n.resourcePackExportFailed());
            }
        }
        // The delivery was a wait, so the screen is checked again. The branches below need no
        // check, as nothing was awaited since the last one.
        if (result->skippedAppOnlyCount > 0 && _context->isShown()) {
            messages.showMessage(l10n.resourcePackExcludedAppOnly(result->skippedAppOnlyCount));
        }
    } else if (result->skippedAppOnlyCount > 0) {
        messages.showMessage(l10n.resourcePackExcludedAppOnly(result->skippedAppOnlyCount));
    } else {
        messages.showMessage(l10n.noResourcesToExport());
    }
}

QCoro::Task<> ContentTransfers::deliverDownloadLinks(QList<CatalogEntry> entries, bool rightToLeft,
                                                     QString label) {
    const auto keep = shared_from_this();
    // Collects both ways to fail, a delivery that reports failure and an exception, so that one
    // message at the end serves for either.
    bool failed = false;
    try {
        // A whole catalogue makes a page of megabytes: it is made on a worker, as it is written.
        const QString path = co_await offThread(
            [entries = std::move(entries), l10n = _context->l10n(), rightToLeft,
             uiLanguage = _context->services.state.settings().uiLanguage(),
             folders = _context->services.folders, name = buildDownloadLinksFileName(label)] {
                // Everything used here was captured by value on the calling thread, so the worker
                // reads neither this object nor the context, which may change or go meanwhile.
                const QString html = buildDownloadLinksHtml(entries, l10n, rightToLeft, uiLanguage);
                return stageExportFile(folders, name, html.toUtf8());
            });
        // With the screen gone there is no view to deliver through, so the staged page is deleted
        // instead of being left behind.
        if (!_context->isShown()) {
            co_await deleteExportStagingFile(path);
            co_return;
        }
        const FileShareResult result = co_await deliverStagedExport(
            _context->services.fileDelivery, _context->view->deliveryView(), path);
        failed = result.failed();
    } catch (const std::exception& error) {
        qCWarning(logTransfers) << "The download links were not written or delivered:"
                                << error.what();
        failed = true;
    }
    // Earlier messages are cleared first, so that the error stands alone.
    if (failed && _context->isShown()) {
        _context->view->clearMessages();
        _context->view->showError(_context->l10n().exportFailed());
    }
}

} // namespace orvel
