#pragma once

#include "models/authorship/author_binding.h"
#include "services/bundles/apply/bundle_import_apply_service.h"
#include "services/bundles/bundle_import_result.h"
#include "services/share/share_view.h"
#include "services/share/tool_export_imports.h"
#include "services/text_import/usfm_text_placement.h"
#include "utils/turn_queue.h"

#include <QObject>

namespace orvel {

class AppFolders;
class BundleService;
class Clock;
class FileDialogs;
class IdentityService;
class Localization;
class OrvelAppState;
class PreferenceStore;
class RecoveryPackageService;
class ScreenWakeService;
class TrustCircleService;

/// What the import road works with.
struct ShareImportServices {
    Localization& localization;
    OrvelAppState& state;
    PreferenceStore& preferences;
    IdentityService& identity;
    TrustCircleService& circles;
    BundleService& bundles;
    FileDialogs& fileDialogs;
    ScreenWakeService& screenWake;
    const Clock& clock;
    const AppFolders& folders;
    /// Null where content bundles and resource packs are not taken in.
    const ShareContentServices* content = nullptr;
    /// Reads recovery packages, which are only checked here; null where none are taken in.
    RecoveryPackageService* recoveryPackages = nullptr;
};

/// The one road of every file that comes from outside, picked on the Share tab or handed over by
/// the system: it tells the kinds of file apart by name and content and takes each to its flow,
/// with the status text meanwhile and one message at the end. Files are applied one at a time; a
/// file that arrives during another import waits for it.
class ShareImports : public QObject {
    Q_OBJECT

public:
    ShareImports(ShareImportServices services, ShareView& view);

    [[nodiscard]] bool isImporting() const { return _importing; }
    /// The status bar's text while a file is read; empty when there is none.
    [[nodiscard]] const QString& statusText() const { return _statusText; }
    /// The sharing bundle applied last, until an own file starts or the user dismisses it.
    [[nodiscard]] const std::optional<BundleImportResult>& lastImport() const {
        return _lastImport;
    }
    [[nodiscard]] const std::optional<ImportSheetAuthor>& lastImportAuthor() const {
        return _lastImportAuthor;
    }
    /// The takes that the last import applied: added or updated.
    [[nodiscard]] int lastImportRecordings() const {
        return _lastImportCounts.added + _lastImportCounts.updated;
    }
    /// The takes of the last import that are here now, also those that were already the same.
    [[nodiscard]] int lastImportTakesHere() const {
        return lastImportRecordings() + _lastImportCounts.unchanged;
    }
    void dismissLastImport();

    /// Asks for files and imports them one after another.
    [[nodiscard]] QCoro::Task<> startImport(bool exportRunning);
    /// Starts the file that the system handed over, if there is one.
    void checkPendingImport();
    /// One file, after any that is being imported.
    [[nodiscard]] QCoro::Task<> importFromPath(QString path);

    /// After another tool's recordings came into `project`: offers to import their texts too,
    /// type by type, until each type came in or the user cancels.
    [[nodiscard]] QCoro::Task<> offerTextImport(Project project);

    /// Whether the author is this install, or a member of a trust circle by fingerprint and keys.
    [[nodiscard]] bool isTrustedAuthor(const std::optional<BundleAuthor>& author) const;
    /// A project that text imports may write into: an ancient project of this install.
    [[nodiscard]] bool isOwnedAncient(const Project& project) const;
    [[nodiscard]] static QString textImportOutcomeMessage(const AppLocalizations& l10n,
                                                          const UsfmTextImportResult& result);

signals:
    void changed();
    /// A file has reached the road, picked or handed over.
    void fileStarted();

private:
    /// The files picked, one after the other, until one asks that the rest stop.
    QCoro::Task<> importInTurn(QStringList paths);
    QCoro::Task<> importFromPathInner(QString path);
    /// A file named like another tool's export: what it is decides its flow.
    QCoro::Task<> importToolExportFile(QString path);
    QCoro::Task<> importRecognisedExport(QString path);
    /// A bundle, a resource pack or a content bundle.
    QCoro::Task<> importOrvelFile(QString path);
    QCoro::Task<> importSharingBundle(QString path);
    /// Merges what was extracted into `folder`, and reports it.
    QCoro::Task<> applySharingBundle(BundleImportResult result, QString folder);
    QCoro::Task<> importResourcePack(QString path);
    /// False when the file is no content bundle, or the user declined the content terms.
    QCoro::Task<bool> importContentBundle(QString path, bool* declinedTerms);
    QCoro::Task<BundleImportResult> attemptEncryptedImport(QString path, BundleImportResult probe,
                                                           QString folder);
    QCoro::Task<> importStarter(QString path);
    /// True when text was added and nothing needs attention. Without a target, the user chooses
    /// among the projects that may take it.
    QCoro::Task<bool> importTextExport(QString path, std::optional<Project> targetProject = {});
    /// The owned project that the texts go to, as the user chooses it.
    [[nodiscard]] QCoro::Task<std::optional<Project>> chooseTextTarget(QString path);
    /// Says what came of the text import; true when texts came in.
    bool reportTextImport(const UsfmTextImportResult& result);
    /// One picked file that holds text of `textType`; none, with the reason shown, otherwise.
    QCoro::Task<std::optional<QString>> pickVerifiedTextZip(QString textType);
    void reportApplied(const BundleImportApplyResult& applied);
    /// The count of catalogue entries new since last seen, which installing may change.
    void refreshCatalogBadge();

    [[nodiscard]] QString makeImportFolder() const;
    /// A new import folder, noted durably so that the next start resolves a crash.
    [[nodiscard]] QCoro::Task<QString> startImportFolder();
    [[nodiscard]] std::optional<ImportSheetAuthor>
    sheetAuthorFor(const BundleImportResult& result) const;
    [[nodiscard]] std::optional<bool> boundSignerIsTrustedMember(const QString& fingerprint,
                                                                 const QString& signingKey,
                                                                 const QString& exchangeKey) const;
    void setImporting(bool importing, const QString& statusText = {});
    /// A picker still open keeps the busy state: the files that it gives are yet to come.
    void endScanning() { setImporting(_picking); }
    [[nodiscard]] QCoro::Task<> inspectRecoveryPackage(QString path);
    void setLastImport(std::optional<BundleImportResult> result,
                       const BundleImportApplyResult& counts = {});
    [[nodiscard]] const AppLocalizations& l10n() const;

    ShareImportServices _services;
    ShareView& _view;
    BundleImportApplyService _apply;
    ToolExportImports _toolExports;
    TurnQueue _turns;
    bool _importing = false;
    bool _picking = false;
    /// Files that are being imported or wait for their turn.
    int _filesUnderWay = 0;
    bool _stopRemainingImports = false;
    QString _statusText;
    std::optional<BundleImportResult> _lastImport;
    std::optional<ImportSheetAuthor> _lastImportAuthor;
    BundleImportApplyResult _lastImportCounts;
};

} // namespace orvel
