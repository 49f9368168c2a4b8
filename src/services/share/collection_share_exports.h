#pragma once

#include "models/takes/translation_recording.h"
#include "services/bundles/exports/progress_workbook_export.h"
#include "utils/task.h"

#include <QObject>

#include <exception>
#include <memory>

namespace orvel {

class AppLocalizations;
class Clock;
class DeliveryView;
class FileDelivery;
class Localization;
class OrvelAppState;
class RecordingsZipExportService;
class TrackingExportService;

/// What the exports of a collection work with.
struct CollectionShareExportServices {
    OrvelAppState& state;
    Localization& localization;
    RecordingsZipExportService& archives;
    TrackingExportService& workbooks;
    FileDelivery& delivery;
    const Clock& clock;
};

/// What the exports of a collection ask of the screen that started them.
class CollectionShareExportView {
public:
    virtual ~CollectionShareExportView() = default;

    [[nodiscard]] virtual std::shared_ptr<DeliveryView> deliveryView() = 0;
    /// Clears the messages shown, then shows `text` unless it is empty.
    virtual void replaceMessages(const QString& text) = 0;
};

/// The exports of the collection share screen: the chosen takes as one recordings archive, and the
/// collection's progress as a workbook per take or per chapter. Each writes its file, delivers it,
/// says how that went and deletes the file it staged; one runs at a time.
class CollectionShareExports : public QObject, private ProgressWorkbookHost {
    Q_OBJECT

public:
    CollectionShareExports(CollectionShareExportServices services, CollectionShareExportView& view);

    [[nodiscard]] bool isExporting() const { return _exporting; }
    /// The collection's name, or the active project's outside a collection.
    [[nodiscard]] QString exportName() const;

    [[nodiscard]] QCoro::Task<> exportArchive(QList<TranslationRecording> takes, bool byProject);
    [[nodiscard]] QCoro::Task<> exportPerRecording();
    [[nodiscard]] QCoro::Task<> exportChapterProgress();

signals:
    /// An export began or ended.
    void changed();

private:
    /// The collection's projects, while no export runs.
    [[nodiscard]] std::optional<ProgressScope> workbookScope() const override;
    void setExporting(bool exporting) override;
    void workbookDelivered(std::optional<WorkbookOutcome> outcome) override;
    void workbookFailed(const std::exception& error) override;
    /// Ends an export that failed, with the exporting flag already clear.
    void showFailure(const std::exception& error);
    [[nodiscard]] const AppLocalizations& l10n() const;

    CollectionShareExportServices _services;
    CollectionShareExportView& _view;
    ProgressWorkbookExport _workbookExport;
    bool _exporting = false;
};

} // namespace orvel
