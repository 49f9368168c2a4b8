// A text export is a ZIP archive from outside. Asking what it holds never fails; reading its
// verses may refuse it, but only with the archive's own error, and what it reads comes from the
// text types that it says it holds.

#include "fuzz/fuzzing.h"
#include "services/text_import/usfm_text_import_service.h"
#include "utils/literals.h"
#include "utils/zip/zip_error.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    static QTemporaryDir root;
    const QString path = root.filePath(u"texts.zip"_s);
    fuzzing::writeInput(path, data, size);

    const QSet<QString> types = UsfmTextImportService::textTypesIn(path);
    if (UsfmTextImportService::isTextExport(path) == types.isEmpty()) {
        std::abort();
    }
    try {
        for (const ImportedVerseText& verse : UsfmTextImportService::readTextExport(path)) {
            if (!types.contains(verse.textType) || verse.text.isEmpty()) {
                std::abort();
            }
        }
    } catch (const ZipError&) {
    }
    return 0;
}
