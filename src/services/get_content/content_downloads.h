#pragma once

#include "models/content/catalog_entry.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/resumable_download.h"
#include "utils/task.h"

#include <QObject>

#include <memory>
#include <optional>

namespace orvel {

struct ContentEngineContext;
class ContentReaders;
class RunningContentWork;

enum class DownloadKind { succeeded, skipped, failed };

/// How one download ended; a failure may say why in the user's words.
struct DownloadResult {
    DownloadKind kind = DownloadKind::skipped;
    std::optional<QString> message;

    [[nodiscard]] static DownloadResult succeeded() { return {DownloadKind::succeeded, {}}; }
    [[nodiscard]] static DownloadResult skipped() { return {DownloadKind::skipped, {}}; }
    [[nodiscard]] static DownloadResult failed(std::optional<QString> message = {}) {
        return {DownloadKind::failed, std::move(message)};
    }

    bool operator==(const DownloadResult&) const = default;
};

/// What the downloads of a section's batch came to, as its summary tells it.
struct DownloadTally {
    int succeeded = 0;
    int failed = 0;
    /// The reason of the first failure that has words, even when an earlier one had none.
    std::optional<QString> failure;
    /// The batch was paused before its end.
    bool cancelled = false;

    void count(const DownloadResult& result);
};

enum class LowSpaceCardOutcome {
    /// The root has room, or a card was adopted earlier in this run.
    notNeeded,
    /// The user took the card, which is now the resource root.
    switched,
    /// The user declined the card in this run, or it could not be offered.
    declined,
    /// The root lacks room and no card has enough.
    noRemovableVolume,
};

/// Takes catalogue entries from the catalogue onto the device: the content terms for app-only
/// content, the free-space check with its offer of a memory card, the ZIP's download with live
/// progress, its installation, the installed record, and a snack bar saying how it went. A whole
/// section downloads one entry after another, can be paused between entries, and ends with one
/// summary. Work under way finishes after the screen closed, registered with the application's
/// running work so that the next screen shows it; only what shows is skipped.
class ContentDownloads : public QObject, public std::enable_shared_from_this<ContentDownloads> {
    Q_OBJECT

public:
    explicit ContentDownloads(std::shared_ptr<const ContentEngineContext> context);
    ~ContentDownloads() override;

    /// With `announce`, the outcome is shown and the installed listing reloaded; a batch does
    /// both itself.
    [[nodiscard]] QCoro::Task<DownloadResult> download(CatalogEntry entry, bool announce = true);
    /// Downloads the section's entries that still need it, one after another.
    [[nodiscard]] QCoro::Task<> downloadAll(QList<CatalogEntry> entries, QString sectionId,
                                            QString sectionLabel);
    /// The section header's action: pauses the section's run, resumes it while the pause waits
    /// for the entry under way, or starts one.
    void downloadOrPauseSection(QList<CatalogEntry> entries, QString sectionId,
                                QString sectionLabel);

    /// The share of the entry's ZIP downloaded, while it downloads or installs.
    [[nodiscard]] std::optional<double> progress(const QString& entryId) const;
    [[nodiscard]] bool isDownloading(const QString& entryId) const;
    [[nodiscard]] bool hasRunningDownloads() const;
    [[nodiscard]] bool isSectionDownloading(const QString& sectionId) const;
    [[nodiscard]] bool isSectionPaused(const QString& sectionId) const;

    /// Whether the entry may come: content for use in the application only once the content
    /// terms are accepted, which only the page shown asks for.
    [[nodiscard]] QCoro::Task<bool> termsAllow(CatalogEntry entry);

    [[nodiscard]] static bool isDownloadable(const CatalogEntry& entry);
    /// Nothing is left to download: on the device and up to date, or not downloadable.
    [[nodiscard]] bool isDownloadSatisfied(const CatalogEntry& entry) const;

    /// Deletes the downloaded files that installs cut short by the application's end left behind:
    /// every finished download is installed at once and deleted after, so one found while nothing
    /// downloads is a leftover. Partial files stay, for their downloads to go on.
    [[nodiscard]] QCoro::Task<> removeFilesLeftByCutInstalls();

    /// Starts a run of its own: the card is offered again.
    void beginRun();
    /// Throws `ResourceStorageWipeInterrupt` once the wipe has begun, without asking.
    [[nodiscard]] QCoro::Task<LowSpaceCardOutcome> lowSpaceCardOutcome(qint64 neededBytes);
    /// The reason in the user's words; none for an unknown reason or once the screen is gone.
    [[nodiscard]] std::optional<QString>
    downloadErrorMessage(std::optional<CatalogDownloadError> error) const;
    [[nodiscard]] std::optional<QString>
    importErrorMessage(std::optional<ContentBundleImportError> error) const;
    /// One snack bar for a batch, unless there is nothing to say.
    void showBatchSummary(const QString& label, const DownloadTally& tally) const;

private:
    /// With a label, the outcome is shown under it.
    [[nodiscard]] QCoro::Task<DownloadResult> runDownload(CatalogEntry entry,
                                                          std::optional<QString> label);
    [[nodiscard]] QCoro::Task<std::optional<QString>> fetch(CatalogEntry entry);
    [[nodiscard]] QCoro::Task<DownloadResult> install(CatalogEntry entry, QString zipPath);
    void announce(const QString& label, const DownloadResult& result);
    /// This page, or another opened after it closed, is there to be told how work went.
    [[nodiscard]] bool isReported() const;
    void finishDownload(const QString& entryId);
    void updateWakeLock();

    std::shared_ptr<const ContentEngineContext> _context;
    RunningContentWork& _work;
    std::optional<bool> _lowSpaceCardSwitched;
    bool _lowSpaceCardDeclined = false;
};

} // namespace orvel
