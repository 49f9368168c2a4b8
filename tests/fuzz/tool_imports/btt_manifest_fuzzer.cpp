// A BTT export's manifest is JSON written by another program: it may be refused, but what is read
// must name books within the canon, and give an index reference exactly when it names one.

#include "models/tool_imports/btt_manifest.h"
#include "utils/json.h"
#include "utils/text.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    const auto json = tryParseJson(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (!json) {
        return 0;
    }
    const auto manifest = parseBttManifest(*json);
    if (!manifest) {
        return 0;
    }
    if (manifest->bookNumber && (*manifest->bookNumber < 1 || *manifest->bookNumber > 66)) {
        std::abort();
    }
    std::ignore = bttProjectName(*manifest);
    for (const BttChapter& chapter : manifest->chapters) {
        for (const BttChunk& chunk : chapter.chunks) {
            const QString reference = bttIndexReference(manifest->bookNumber, chapter.chapter,
                                                        chunk.startVerse, chunk.endVerse);
            if (reference.isEmpty() != !manifest->bookNumber) {
                std::abort();
            }
            for (const QString& name : chunk.takeNames) {
                std::ignore = parseBttTakeName(name);
            }
        }
    }
    return 0;
}
