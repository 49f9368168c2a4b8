#include "services/bundles/exports/tracking_export_service.h"

#include "models/formats/export_names.h"
#include "services/file_delivery/export_cleanup.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <algorithm>

namespace orvel {
namespace {

/// In UTF-16 units, the most that spreadsheet programs take into one cell, its ellipsis included:
/// they refuse or cut a workbook with a longer one.
constexpr qsizetype longestCellText = 32'767;

/// A cell's text on one line: spreadsheet rows read badly with breaks inside them.
XlsxCell textCell(const QString& text) {
    static const Pattern breaks(uR"([\t\r\n]+)");
    return XlsxCell::text(cutWithEllipsis(
        breaks.replaceAll(text.first(std::min(text.size(), 2 * longestCellText)), u" ").trimmed(),
        longestCellText - 1));
}

/// A passage as the interface names it, without the isolate that keeps a reference in order beside
/// a book's name in right-to-left text: in a cell it would only stop a search or a filter from
/// finding the passage as it is typed.
XlsxCell passageCell(const QString& text) {
    return textCell(withoutDirectionalFormatting(text));
}

XlsxCell stageCell(std::optional<int> stage) {
    return stage ? XlsxCell::number(*stage) : XlsxCell::text({});
}

QList<XlsxCell> headerRow(std::initializer_list<QString> titles) {
    QList<XlsxCell> row;
    for (const auto& title : titles) {
        row.append(XlsxCell::text(title));
    }
    return row;
}

} // namespace

TrackingExportService::TrackingExportService(AppFolders folders) : _folders(std::move(folders)) {}

XlsxSheet TrackingExportService::buildTrackingSheet(const QList<TrackingRow>& rows) {
    XlsxSheet sheet{
        .name = u"Recordings"_s,
        .rows = {headerRow({u"Project"_s, u"Passage"_s, u"Reference"_s, u"Status"_s, u"Created"_s,
                            u"Last Updated"_s, u"Comments"_s, u"Duration (s)"_s, u"Label"_s,
                            u"Recording ID"_s, u"Stage"_s, u"Stage Name"_s})}};
    for (const auto& row : rows) {
        sheet.rows.append({textCell(row.projectName), passageCell(row.passage),
                           passageCell(row.reference), textCell(row.status), textCell(row.created),
                           textCell(row.lastUpdated), XlsxCell::number(row.commentCount),
                           XlsxCell::number(row.durationSeconds), textCell(row.label),
                           textCell(row.recordingId), stageCell(row.stage),
                           textCell(row.stageName)});
    }
    return sheet;
}

XlsxSheet TrackingExportService::buildChapterProgressSheet(const QList<ChapterProgressRow>& rows) {
    XlsxSheet sheet{.name = u"Chapter progress"_s,
                    .rows = {headerRow({u"Project"_s, u"Book"_s, u"Chapter"_s, u"Total Verses"_s,
                                        u"Covered Verses"_s, u"Percent"_s, u"Status"_s,
                                        u"Recordings"_s, u"Stage"_s})}};
    for (const auto& row : rows) {
        sheet.rows.append({textCell(row.projectName), textCell(row.book),
                           XlsxCell::number(row.chapter), XlsxCell::number(row.totalVerses),
                           XlsxCell::number(row.coveredVerses), XlsxCell::number(row.percent),
                           textCell(row.status), XlsxCell::number(row.recordingCount),
                           stageCell(row.stage)});
    }
    return sheet;
}

QCoro::Task<QString> TrackingExportService::exportTrackingXlsx(QString name, Timestamp time,
                                                               QList<TrackingRow> rows) const {
    return writeWorkbook(u"progress"_s, std::move(name), time,
                         [rows = std::move(rows)] { return buildTrackingSheet(rows); });
}

QCoro::Task<QString>
TrackingExportService::exportChapterProgressXlsx(QString name, Timestamp time,
                                                 QList<ChapterProgressRow> rows) const {
    return writeWorkbook(u"chapter-progress"_s, std::move(name), time,
                         [rows = std::move(rows)] { return buildChapterProgressSheet(rows); });
}

QCoro::Task<QString>
TrackingExportService::writeWorkbook(QString part, QString name, Timestamp time,
                                     std::function<XlsxSheet()> buildSheet) const {
    const AppFolders folders = _folders;
    const QString fileName = buildOrvelExportName({part}, u"xlsx", time, name);
    // Thousands of rows of texts from elsewhere take long to write out: the sheet is made on the
    // worker too.
    co_return co_await offThreadInBackground(
        [folders, fileName, buildSheet = std::move(buildSheet)] {
            return stageExportFile(folders, fileName, buildXlsx({buildSheet()}));
        });
}

} // namespace orvel
