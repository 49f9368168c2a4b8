#pragma once

#include "platform/folders/app_folders.h"
#include "services/bundles/exports/tracking_rows.h"
#include "utils/task.h"
#include "utils/timestamp.h"
#include "utils/xlsx_writer.h"

#include <functional>

namespace orvel {

/// Writes the progress workbooks into the temporary folder, from where they are delivered.
class TrackingExportService {
public:
    explicit TrackingExportService(AppFolders folders);

    /// The "Recordings" sheet of a workbook named after `name`, the time and "progress". Throws
    /// `FileError` or `ZipError`.
    [[nodiscard]] QCoro::Task<QString> exportTrackingXlsx(QString name, Timestamp time,
                                                          QList<TrackingRow> rows) const;
    /// The "Chapter progress" sheet, in a workbook named with "chapter-progress".
    [[nodiscard]] QCoro::Task<QString>
    exportChapterProgressXlsx(QString name, Timestamp time, QList<ChapterProgressRow> rows) const;

    [[nodiscard]] static XlsxSheet buildTrackingSheet(const QList<TrackingRow>& rows);
    [[nodiscard]] static XlsxSheet buildChapterProgressSheet(const QList<ChapterProgressRow>& rows);

private:
    [[nodiscard]] QCoro::Task<QString> writeWorkbook(QString part, QString name, Timestamp time,
                                                     std::function<XlsxSheet()> buildSheet) const;

    AppFolders _folders;
};

} // namespace orvel
