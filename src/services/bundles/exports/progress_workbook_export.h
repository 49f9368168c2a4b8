#pragma once

#include "services/bundles/exports/tracking_rows.h"
#include "utils/task.h"

#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace orvel {

class Clock;
class DeliveryView;
class FileDelivery;
class OrvelAppState;
class Timestamp;
class TrackingExportService;

/// What a progress workbook covers: the takes of some projects, under one name.
struct ProgressScope {
    /// The workbook's title, and the name of its file.
    QString name;
    QSet<QString> projectIds;
    /// Which takes the passages' workbook lists.
    TrackingRowOptions passageRows;
};

/// How the delivery of a workbook ended, for the screen to tell the user.
enum class WorkbookOutcome { delivered, failed };

/// What the export of a progress workbook asks of the page or screen that offers it, which also
/// keeps the flag of its exports: one runs at a time.
class ProgressWorkbookHost {
public:
    /// What a workbook would cover now; none while none may start, because an export runs or no
    /// project is active.
    [[nodiscard]] virtual std::optional<ProgressScope> workbookScope() const = 0;
    virtual void setExporting(bool exporting) = 0;
    /// How the delivery ended, with the flag already clear; none when the user cancelled the save.
    virtual void workbookDelivered(std::optional<WorkbookOutcome> outcome) = 0;
    /// The workbook could not be made or delivered; the flag is clear by then.
    virtual void workbookFailed(const std::exception& error) = 0;

protected:
    ~ProgressWorkbookHost() = default;
};

/// What the workbooks are made from and handed over with.
struct ProgressWorkbookServices {
    const OrvelAppState& state;
    const Clock& clock;
    TrackingExportService& workbooks;
    FileDelivery& delivery;
};

/// Writes the two workbooks of a scope's progress, one row a passage with takes or one row a
/// chapter, and delivers them through the view it is given. The written file is staged; it goes
/// once delivered, and with the next start's sweep when the window closed first. Nothing happens
/// when the host lets no workbook start, or when there is no row. Ends quietly once `owner`, which
/// holds it, went.
class ProgressWorkbookExport {
public:
    ProgressWorkbookExport(ProgressWorkbookServices services, ProgressWorkbookHost& host,
                           const QObject& owner);

    [[nodiscard]] QCoro::Task<> exportPassages(std::shared_ptr<DeliveryView> view);
    [[nodiscard]] QCoro::Task<> exportChapters(std::shared_ptr<DeliveryView> view);

private:
    template <typename Row>
    using WorkbookWriter = QCoro::Task<QString> (TrackingExportService::*)(QString, Timestamp,
                                                                           QList<Row>) const;

    /// Makes the rows from `source` on a worker and delivers the workbook that `write` makes of
    /// them, unless there are none or no workbook may start any more.
    template <typename Source, typename Row>
    [[nodiscard]] QCoro::Task<> deliverRows(Source source, QList<Row> (*build)(const Source&),
                                            WorkbookWriter<Row> write, QString name,
                                            std::shared_ptr<DeliveryView> view);
    [[nodiscard]] QCoro::Task<> deliver(std::function<QCoro::Task<QString>()> write,
                                        std::shared_ptr<DeliveryView> view);

    ProgressWorkbookServices _services;
    ProgressWorkbookHost& _host;
    const QObject& _owner;
};

} // namespace orvel
