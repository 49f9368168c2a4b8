// A tool export is a ZIP archive from outside. Whatever its directory and entries say, reading
// its tables, grouping its passages and resolving its takes may refuse it, but only with the
// archive's own error, and every entry it hands on must be one of the archive's files.

#include "services/tool_imports/apm_export_archive.h"
#include "services/tool_imports/avtt_export_archive.h"
#include "services/tool_imports/btt_export_archive.h"

#include <cstdint>
#include <cstdlib>

namespace orvel {
namespace {

void checkFile(const ZipReader& archive, const ZipEntry& entry) {
    if (!entry.isFile || entry.index >= quint64(archive.entries().size()) ||
        archive.entries()[qsizetype(entry.index)].name != entry.name) {
        std::abort();
    }
}

void readAll(ZipReader& archive) {
    validateToolExportBounds(archive, apmExportBounds);
    std::ignore = readApmExport(archive);
    for (const auto& [key, files] : groupAvttPassages(archive)) {
        if (files.audio) {
            checkFile(archive, *files.audio);
        }
        if (files.timecodes) {
            checkFile(archive, *files.timecodes);
            try {
                std::ignore = readAvttTimecodes(archive, *files.timecodes);
            } catch (const ZipError&) {
            }
        }
    }
    if (const auto manifest = readBttManifest(archive)) {
        for (const BttTake& take : resolveBttTakes(archive, *manifest, true)) {
            checkFile(archive, take.entry);
        }
    }
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        orvel::ZipReader archive = orvel::ZipReader::fromBytes(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
        orvel::readAll(archive);
    } catch (const orvel::ZipError&) {
    }
    return 0;
}
