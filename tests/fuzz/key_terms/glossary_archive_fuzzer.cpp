// A glossary archive as a project reads it before adding its terms. It may be refused, but every
// term it gives has an id and a word or a recording, and no recording it names may lead out of
// the folder the archive is installed in.

#include "services/key_terms/glossary_archive.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>

namespace orvel {
namespace {

const auto installedFolder = u"/root/content_bundles/g1/eng/0"_s;

void checkTerm(const ExportedGlossaryTerm& term) {
    if (term.termId.trimmed().isEmpty() ||
        (term.term.isEmpty() && term.packedAudioName.isEmpty())) {
        std::abort();
    }
    const auto name = posixArchivePath(term.packedAudioName);
    if (!name) {
        return;
    }
    const auto file = fileUnderRoot(installedFolder, *name);
    if (file && !file->startsWith(installedFolder + u'/')) {
        std::abort();
    }
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    std::optional<GlossaryContents> contents;
    try {
        ZipReader archive =
            ZipReader::fromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        contents = decodeGlossaryArchive(archive);
    } catch (const ZipError&) {
        return 0;
    }
    if (!contents) {
        return 0;
    }
    if (contents->terms.isEmpty() || contents->manifest.deliveryCode.isEmpty()) {
        std::abort();
    }
    for (const ExportedGlossaryTerm& term : contents->terms) {
        checkTerm(term);
    }
    const auto plan = planGlossaryImport(
        contents->manifest.deliveryCode, {}, contents->terms, [] { return u"id"_s; }, {},
        [](const ExportedGlossaryTerm&) { return QString(); });
    if (plan.added() + plan.alreadyImported > contents->terms.size()) {
        std::abort();
    }
    return 0;
}
