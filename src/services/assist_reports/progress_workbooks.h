#pragma once

#include "services/bundles/exports/progress_workbook_export.h"
#include "utils/task.h"

#include <QObject>

#include <exception>
#include <memory>

namespace orvel {

/// Writes the workbooks of the active project's progress and delivers them, one at a time. A save
/// that the user cancelled tells nothing.
class ProgressWorkbooks : public QObject, private ProgressWorkbookHost {
    Q_OBJECT

public:
    ProgressWorkbooks(const OrvelAppState& state, const Clock& clock,
                      std::unique_ptr<TrackingExportService> workbooks, FileDelivery& delivery,
                      QObject* parent = nullptr);
    ~ProgressWorkbooks() override;

    /// The passages with takes, one row each. Nothing happens while another workbook is on its
    /// way, or when there is no row.
    QCoro::Task<> exportPassages(std::shared_ptr<DeliveryView> view);
    /// The chapters, one row each; as above.
    QCoro::Task<> exportChapters(std::shared_ptr<DeliveryView> view);

    [[nodiscard]] bool isExporting() const { return _exporting; }

signals:
    void exportingChanged(bool exporting);
    void finished(WorkbookOutcome outcome);

private:
    [[nodiscard]] std::optional<ProgressScope> workbookScope() const override;
    void setExporting(bool exporting) override;
    void workbookDelivered(std::optional<WorkbookOutcome> outcome) override;
    void workbookFailed(const std::exception& error) override;

    const OrvelAppState& _state;
    std::unique_ptr<TrackingExportService> _workbooks;
    ProgressWorkbookExport _workbookExport;
    bool _exporting = false;
};

} // namespace orvel
