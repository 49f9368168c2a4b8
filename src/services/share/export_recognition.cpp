/*
 * Sorts a file offered for import by its name and then by its content. The first test that accepts
 * a file settles its kind, so changing the order of the tests can change the result.
 */
#include "services/share/export_recognition.h"

#include "services/text_import/usfm_text_import_service.h"
#include "services/tool_imports/apm_import_service.h"
#include "services/tool_imports/btt_export_archive.h"
#include "utils/literals.h"

namespace orvel {

bool isToolExportName(const QString& path) {
    // The first three endings are enough by themselves; a .usfm file must also pass the text
    // import's own test.
    return path.endsWith(u".zip"_s, Qt::CaseInsensitive) ||
           path.endsWith(u".ptf"_s, Qt::CaseInsensitive) ||
           path.endsWith(u".tr"_s, Qt::CaseInsensitive) ||
           (path.endsWith(u".usfm"_s, Qt::CaseInsensitive) &&
            UsfmTextImportService::isTextExport(path));
}

RecognisedExport recogniseToolExport(const QString& path) {
    if (path.endsWith(u".tr"_s, Qt::CaseInsensitive) && isBttContainer(path)) {
        return RecognisedExport::bttContainer;
    }
    if (UsfmTextImportService::isTextExport(path)) {
        return RecognisedExport::text;
    }
    if (bttRecordingCount(path) >= 1) {
        return RecognisedExport::btt;
    }
    // With no BTT recordings, 3 APM recordings give apm, and 0 give avtt.
    return apmRecordingCount(path) < 1 ? RecognisedExport::avtt : RecognisedExport::apm;
}

ToolExportKind toolExportKindOf(RecognisedExport kind) {
    switch (kind) {
    case RecognisedExport::btt:
        return ToolExportKind::btt;
    case RecognisedExport::apm:
        return ToolExportKind::apm;
    // Also takes in text and bttContainer, so callers must handle those two kinds before asking.
    default:
        return ToolExportKind::avtt;
    }
}

} // namespace orvel
