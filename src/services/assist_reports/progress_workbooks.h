#pragma once

#include "utils/task.h"

#include <QObject>

#include <exception>
#include <memory>

namespace orvel {

class Clock;
class DeliveryView;
class FileDelivery;
class OrvelAppState;
class TrackingExportService;

/// How the delivery of a workbook ended, for the screen to tell the user. A save that the user
/// cancelled tells nothing.
enum class WorkbookOutcome { delivered, failed };

/// Writes the workbooks of the active project's progress and delivers them, one at a time. The
/// written file is staged; it goes once delivered, and with the next start's sweep when the
/// window closed first.
class ProgressWorkbooks : public QObject {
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
    /// Delivers the workbook that `workbook` writes.
    QCoro::Task<> share(QCoro::Task<QString> workbook, std::shared_ptr<DeliveryView> view);
    QCoro::Task<> deliver(QString path, std::shared_ptr<DeliveryView> view);
    void setExporting(bool exporting);
    /// Ends a workbook that failed, with the exporting flag already clear.
    void reportFailure(const std::exception& error);

    const OrvelAppState& _state;
    const Clock& _clock;
    std::unique_ptr<TrackingExportService> _workbooks;
    FileDelivery& _delivery;
    bool _exporting = false;
};

} // namespace orvel
