#pragma once

#include "services/file_delivery/file_delivery.h"
#include "services/share/share_view.h"

#include <QObject>

namespace orvel {

class AppFolders;
class BundleService;
struct BundleExportRequest;
struct UserImageReference;
class Clock;
class IdentityService;
class Localization;
class OrvelAppState;
class PreferenceStore;
class ProjectTextExportService;
class RecordingsZipExportService;

/// What the export runs work with.
struct ShareExportServices {
    Localization& localization;
    OrvelAppState& state;
    PreferenceStore& preferences;
    IdentityService& identity;
    BundleService& bundles;
    ProjectTextExportService& textExports;
    RecordingsZipExportService& recordingsArchives;
    FileDelivery& delivery;
    const Clock& clock;
    /// Null where no resources are exported.
    const ShareContentServices* content = nullptr;
};

/// What a text export of the project writes, for the chosen types, format and files; null unless
/// it is the active project, whose takes and passages the request is made of. Its time is set when
/// it is written.
[[nodiscard]] ProjectTextExportRequestPtr
projectTextRequest(const OrvelAppState& state, const QString& projectId,
                   const AppLocalizations& l10n, QSet<QString> types,
                   ProjectTextExportFormat format, ProjectTextFilesMode filesMode);

/// The project exports of the Share tab: a sharing bundle, a recordings archive or a text export,
/// chosen in the export options, and a starter copy. Each run writes its file, delivers it, says
/// how that went and deletes the file it staged. Runs are numbered, and only the latest changes
/// the busy state and shows its message.
class ShareExports : public QObject {
    Q_OBJECT

public:
    ShareExports(ShareExportServices services, ShareView& view);

    [[nodiscard]] bool isRunning() const { return _running; }
    [[nodiscard]] bool isResourceExportRunning() const { return _resourceRunning; }
    /// Drops what a finished run left in the status bar, as the bar's next status does.
    void dropLeftoverStatus();
    [[nodiscard]] bool exportsResources() const { return _services.content != nullptr; }
    [[nodiscard]] const QString& statusText() const { return _statusText; }
    /// Whether the starter action is offered for the active project.
    [[nodiscard]] bool canOfferStarter() const;

    [[nodiscard]] QCoro::Task<> startExport(bool importing);
    [[nodiscard]] QCoro::Task<> startStarterExport(bool importing);
    /// Packs the installed resources of one language for another install.
    [[nodiscard]] QCoro::Task<> exportResources(bool importing);

    /// "Anna, Bola cannot receive this. Remove them and add them again."
    [[nodiscard]] static QString unusableMembersMessage(const AppLocalizations& l10n,
                                                        const QList<TrustMember>& members);

signals:
    void changed();

private:
    struct Route {
        std::optional<QString> savedPath;
    };

    /// How a bundle is signed and sealed, and for whom.
    struct BundleSealing;

    /// What the export options showed besides the takes: their project, and the passage selected.
    struct ExportScope {
        QString projectId;
        /// The references whose pictures the selected passage shows, if one is selected.
        QStringList selectedPassageReferences;
    };

    /// The project that the options were opened for as it is now; none once it is gone or in the
    /// bin, and then nothing is exported.
    [[nodiscard]] const Project* projectOf(const ExportScope& scope) const;
    QCoro::Task<> runBundleExport(ExportConfig config, ExportScope scope);
    /// Says why a trusted bundle cannot be sealed for the circle chosen, and is then false.
    [[nodiscard]] bool canSealBundle(const ExportConfig& config);
    [[nodiscard]] QCoro::Task<BundleSealing> sealBundle(ExportConfig config);
    /// The chosen takes as the bundle's type carries them.
    [[nodiscard]] QList<TranslationRecording> takesForBundle(const ExportConfig& config,
                                                             bool refineProject) const;
    [[nodiscard]] QList<UserImageReference>
    imagesForBundle(const ExportConfig& config, const QList<TranslationRecording>& takes,
                    const ExportScope& scope) const;
    [[nodiscard]] BundleExportRequest bundleRequest(const ExportConfig& config,
                                                    const Project& project,
                                                    const QList<TranslationRecording>& takes,
                                                    const QHash<QString, QString>& files,
                                                    const QList<UserImageReference>& images) const;
    /// Ends the run with the message that fits the failure, unless a later run took its place.
    void showBundleFailure(int run, const std::exception_ptr& failure,
                           const QList<TrustMember>& skipped);
    QCoro::Task<> runZipExport(ExportConfig config, ExportScope scope);
    QCoro::Task<> runTextExport(ExportConfig config, ExportScope scope);
    QCoro::Task<> exportResourcePack(QList<CatalogEntry> entries);
    /// None when the delivery was cancelled or failed; the staged file goes either way.
    QCoro::Task<std::optional<Route>> routeExportedFile(QString path);

    int beginRun(const QString& statusText);
    void releaseIfCurrent(int run, const QString& statusText = {});
    /// Ends the run with `message` as its error, unless a later run has taken its place.
    void failIfCurrent(int run, const QString& message);
    [[nodiscard]] bool isCurrent(int run) const { return run == _generation; }
    [[nodiscard]] const AppLocalizations& l10n() const;

    ShareExportServices _services;
    ShareView& _view;
    bool _running = false;
    bool _resourceRunning = false;
    bool _resourceStarting = false;
    QString _statusText;
    int _generation = 0;
};

} // namespace orvel
