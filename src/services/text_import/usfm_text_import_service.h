#pragma once

#include "services/text_import/usfm_text_placement.h"
#include "utils/task.h"

#include <QSet>

namespace orvel {

class OrvelAppState;

/// Takes the typed texts of a text export back into the takes they came from. An export holds its
/// USFM files in a folder named for each text type, "backTranslation" or "transcription"; a file
/// may hold several books. An export of one book and one type is that USFM file alone, whose name
/// gives the type. Archives are read within the bounds of the other imports.
class UsfmTextImportService {
public:
    /// Whether the archive holds a USFM file of a known text type, or the file is one, which only
    /// its name tells. False when it cannot be read.
    [[nodiscard]] static bool isTextExport(const QString& path);
    /// The text types among the archive's USFM files; empty when it cannot be read.
    [[nodiscard]] static QSet<QString> textTypesIn(const QString& path);
    /// Every verse with text, of every USFM file of a known type, in the archive's order. Throws
    /// `ZipError` for an archive that cannot be read or is out of bounds, a verse's text longer
    /// than `maxImportedVerseTextLength` and a file that is no UTF-8 text included.
    [[nodiscard]] static QList<ImportedVerseText> readTextExport(const QString& path);

    /// Puts the texts into the active project's takes. Reading runs on a worker; the changes go
    /// through the take store, so edit counts and times follow its rules.
    [[nodiscard]] static QCoro::Task<UsfmTextImportResult> importTextExport(OrvelAppState& state,
                                                                            QString path);
};

} // namespace orvel
