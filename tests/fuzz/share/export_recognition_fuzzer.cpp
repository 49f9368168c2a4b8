// A file handed in for import under one of the names of the tools' exports. Telling which kind of
// export it is reads it as an archive from outside: that never fails, writes nothing, and a kind
// that it names is one whose reader finds something in the file.

#include "fuzz/fuzzing.h"
#include "services/share/export_recognition.h"
#include "services/text_import/usfm_text_import_service.h"
#include "services/tool_imports/apm_import_service.h"
#include "services/tool_imports/btt_export_archive.h"
#include "utils/literals.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    static QTemporaryDir root;
    static const QString names[] = {u"export.zip"_s, u"export.ptf"_s, u"project.tr"_s};
    // The first byte chooses the name, so that each ending meets every content.
    const QString path = root.filePath(names[size == 0 ? 0 : data[0] % 3]);
    fuzzing::writeInput(path, data, size);
    const QStringList before = fuzzing::everythingBelow(root.path());

    if (!isToolExportName(path)) {
        std::abort();
    }
    switch (recogniseToolExport(path)) {
    case RecognisedExport::bttContainer:
        if (!path.endsWith(u".tr"_s) || !isBttContainer(path)) {
            std::abort();
        }
        break;
    case RecognisedExport::text:
        if (UsfmTextImportService::textTypesIn(path).isEmpty()) {
            std::abort();
        }
        break;
    case RecognisedExport::btt:
        if (bttRecordingCount(path) < 1) {
            std::abort();
        }
        break;
    case RecognisedExport::apm:
        if (apmRecordingCount(path) < 1 || bttRecordingCount(path) >= 1) {
            std::abort();
        }
        break;
    case RecognisedExport::avtt:
        if (apmRecordingCount(path) >= 1) {
            std::abort();
        }
        break;
    }
    if (fuzzing::everythingBelow(root.path()) != before) {
        qFatal("Telling the kind of an export changed files");
    }
    QFile::remove(path);
    return 0;
}
