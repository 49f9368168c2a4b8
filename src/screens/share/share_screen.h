/*
 * Declares the tab widget, which is at once a page and the ShareView through which share work
 * reports messages and asks its questions. ShareImports and ShareExports are held as members
 * beside the services, while the overrides supply the dialogs, progress and results. Questions
 * that wait for the user return QCoro tasks, and plain reports are ordinary calls. ShareView is a
 * private base, so outside code cannot treat the screen as one, and the screen has to hand itself
 * over from its own members. isShown is a constant true here, so it says nothing about whether the
 * tab is in front.
 */
#pragma once

#include "screens/share/share_context.h"
#include "screens/share/tool_import_dialogs.h"
#include "services/backup/recovery_package_service.h"
#include "services/bundles/bundle_service.h"
#include "services/bundles/exports/project_text_export_service.h"
#include "services/bundles/exports/recordings_zip_export_service.h"
#include "services/security/trust_circle_service.h"
#include "services/share/share_exports.h"
#include "services/share/share_imports.h"
#include "services/share/share_view.h"
#include "views/context/stage_tab.h"
#include "views/kit/overlays/busy_dialog.h"

namespace orvel {

// Forward declarations are enough because the header holds these types as pointers only.
class ActionCard;
class IconView;
class Label;
class ProgressRing;
class Surface;
class TrustCirclesSection;

/// The Share tab: the install's identity, the people it sends to, and the one place where work is
/// exported and where every file from outside comes in.
class ShareScreen : public StageTab, private ShareView {
    Q_OBJECT

public:
    explicit ShareScreen(const ShareContext& app);
    ~ShareScreen() override;

private:
    void build();
    void createActionCards();
    void labelActionCards(const AppLocalizations& words);
    void startImportFrom(ActionCard* card);
    void startExportFrom(ActionCard* card);
    void refresh();
    void refreshIdentity();
    void refreshLastImport();
    void fillLastImport();
    [[nodiscard]] QWidget* identityCard();
    [[nodiscard]] QWidget* importHint();

    QCoro::Task<> initIdentity();
    QCoro::Task<std::optional<TrustMember>> openTrustExchange();
    // The circle is taken by value so that the coroutine frame owns a copy, which stays valid
    // after a suspension even if the caller's object is gone.
    QCoro::Task<> deleteTrustCircle(TrustCircle circle);
    QCoro::Task<> removeTrustMember(TrustCircle circle, TrustMember member);
    void clearRePairNoticeWhenPeersExist();
    void checkPendingImport();
    /// A text export of the project that the export options were opened for.
    [[nodiscard]] ProjectTextExportRequestPtr textRequest(const QString& projectId,
                                                          QSet<QString> types,
                                                          ProjectTextExportFormat format,
                                                          ProjectTextFilesMode filesMode) const;

    // ShareView
    [[nodiscard]] bool isShown() const override { return true; }
    void showError(const QString& text, std::chrono::milliseconds duration) override;
    void showSuccess(const QString& text, std::chrono::milliseconds duration) override;
    void showNotice(const QString& text) override;
    void clearMessages() override;
    // A std::exception_ptr keeps the exception alive, so it can still be examined after the catch
    // block that caught it has ended.
    void showImportFailure(std::exception_ptr error, const QString& fallback) override;
    QCoro::Task<bool> confirmImport(BundleImportResult result,
                                    std::optional<ImportSheetAuthor> author) override;
    void showImportResult(const BundleImportResult& result,
                          const std::optional<ImportSheetAuthor>& author) override;
    QCoro::Task<std::optional<StarterExistingCopyChoice>>
    askStarterExistingCopy(QString projectName) override;
    QCoro::Task<std::optional<Project>> chooseTextProject(QList<Project> projects,
                                                          Project preselected) override;
    QCoro::Task<std::optional<QString>> askTextImportType(QSet<QString> offered) override;
    QCoro::Task<> showTextImportProgress() override;
    QCoro::Task<> hideTextImportProgress() override;
    QCoro::Task<std::optional<ImportTargetChoice>>
    chooseImportTarget(ImportTargetQuestion question) override;
    QCoro::Task<> showAlreadyImported(QString text) override;
    void showToolImportProgress(int done, int total) override;
    void hideToolImportProgress() override;
    QCoro::Task<std::optional<ExportConfig>> askExportOptions(ExportChoices choices) override;
    std::shared_ptr<DeliveryView> deliveryView() override;
    void showRecoveryNeedsNewInstall() override;
    QCoro::Task<bool> askContentTerms() override;
    QCoro::Task<std::optional<QString>>
    pickExportLanguage(QList<ResourceLanguageGroup> groups) override;

    // Held by reference, so the context must outlive the screen.
    const ShareContext& _app;
    // Declared before _imports and _exports, so it is constructed before them and destroyed after
    // them. Moving it below them would reverse both.
    std::unique_ptr<ShareTabServices> _services;
    ShareImports _imports;
    ShareExports _exports;
    // Starts true, so the identity counts as loading from construction until it is cleared.
    bool _identityLoading = true;

    // The widget pointers start null, so code that can run before the widgets are built has to
    // allow for that.
    Surface* _statusBar = nullptr;
    ProgressRing* _statusSpinner = nullptr;
    IconView* _statusIcon = nullptr;
    Label* _statusText = nullptr;
    QWidget* _identityHolder = nullptr;
    TrustCirclesSection* _trustCircles = nullptr;
    QWidget* _trustCirclesBlock = nullptr;
    ActionCard* _exportCard = nullptr;
    ActionCard* _importCard = nullptr;
    ActionCard* _starterCard = nullptr;
    ActionCard* _resourceExportCard = nullptr;
    ActionCard* _resourceImportCard = nullptr;
    // The cards that started the running import and project export.
    ActionCard* _importingFrom = nullptr;
    // Kept apart from _importingFrom, so that an import and an export can each remember their own
    // card.
    ActionCard* _exportingFrom = nullptr;
    QWidget* _lastImportHolder = nullptr;
    // Held by value near the end of the class, so it is destroyed with the screen, before
    // _exports, _imports and _services.
    BusyDialog _textImportProgress;
    ToolImportProgress _toolImportProgress;
};

} // namespace orvel
