#pragma once

#include "models/authorship/author_binding.h"
#include "models/projects/project.h"
#include "services/bundles/bundle_import_result.h"
#include "services/bundles/starter/starter_bundle_service.h"
#include "services/file_delivery/delivery_view.h"
#include "services/share/export_config.h"
#include "services/share/import_target.h"
#include "services/share/share_content.h"
#include "utils/task.h"

#include <chrono>
#include <exception>
#include <memory>

#include <QSet>

namespace orvel {

/// What the Share tab's flows ask of the screen that shows them: its messages, and the questions
/// and sheets on their way. Every call may come after the screen closed, and then does nothing.
class ShareView {
public:
    virtual ~ShareView() = default;

    [[nodiscard]] virtual bool isShown() const = 0;

    virtual void showError(const QString& text,
                           std::chrono::milliseconds duration = std::chrono::seconds(4)) = 0;
    virtual void showSuccess(const QString& text,
                             std::chrono::milliseconds duration = std::chrono::seconds(2)) = 0;
    virtual void showNotice(const QString& text) = 0;
    virtual void clearMessages() = 0;
    /// Says why an import failed in the words that every importing screen uses.
    virtual void showImportFailure(std::exception_ptr error, const QString& fallback) = 0;

    /// The preview of an encrypted bundle: true only when the user chose to import.
    [[nodiscard]] virtual QCoro::Task<bool>
    confirmImport(BundleImportResult result, std::optional<ImportSheetAuthor> author) = 0;
    /// Opens the result sheet and returns at once.
    virtual void showImportResult(const BundleImportResult& result,
                                  const std::optional<ImportSheetAuthor>& author) = 0;
    /// None when the user closes the question.
    [[nodiscard]] virtual QCoro::Task<std::optional<StarterExistingCopyChoice>>
    askStarterExistingCopy(QString projectName) = 0;
    /// The project to take a text export, among `projects`; none when the user cancels.
    [[nodiscard]] virtual QCoro::Task<std::optional<Project>>
    chooseTextProject(QList<Project> projects, Project preselected) = 0;
    /// Which text type to import as well, among `offered` ("back_translation", "transcription");
    /// none when the user cancels.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>>
    askTextImportType(QSet<QString> offered) = 0;
    /// A dialog that the user cannot close, shown while text is imported; ends once it is painted.
    [[nodiscard]] virtual QCoro::Task<> showTextImportProgress() = 0;
    /// Closes that dialog when it is open, and ends once it is gone.
    [[nodiscard]] virtual QCoro::Task<> hideTextImportProgress() = 0;

    /// Where another tool's takes go; none when the user cancels.
    [[nodiscard]] virtual QCoro::Task<std::optional<ImportTargetChoice>>
    chooseImportTarget(ImportTargetQuestion question) = 0;
    /// Says where the takes already are, and ends once the user closed it.
    [[nodiscard]] virtual QCoro::Task<> showAlreadyImported(QString text) = 0;
    /// A dialog that the user cannot close, shown while another tool's takes come in; called again
    /// as they do.
    virtual void showToolImportProgress(int done, int total) = 0;
    virtual void hideToolImportProgress() = 0;

    /// The export options; none when the user closes them.
    [[nodiscard]] virtual QCoro::Task<std::optional<ExportConfig>>
    askExportOptions(ExportChoices choices) = 0;

    /// Explains that a recovery package opens only in the first run of a new install.
    virtual void showRecoveryNeedsNewInstall() = 0;

    /// Asks for the content terms, once in a gesture; true once they are accepted.
    [[nodiscard]] virtual QCoro::Task<bool> askContentTerms() = 0;
    /// The language whose resources to export; none when the user closes the choice.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>>
    pickExportLanguage(QList<ResourceLanguageGroup> groups) = 0;

    /// Where a produced file goes, and the messages of its delivery.
    [[nodiscard]] virtual std::shared_ptr<DeliveryView> deliveryView() = 0;
};

} // namespace orvel
