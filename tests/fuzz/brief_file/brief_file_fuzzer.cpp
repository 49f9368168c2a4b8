// A brief file comes from anybody, so its reader gets any bytes. It may refuse them, but never
// throw, and a brief it accepts must say something and come back unchanged from its own file.

#include "models/assist/brief_file.h"
#include "utils/json.h"
#include "utils/text.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = orvel::decodeUtf8(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (!text) {
        return 0;
    }
    const auto brief = orvel::decodeImportedBrief(*text);
    if (!brief) {
        return 0;
    }
    if (brief->estimateCompleteness() == 0) {
        std::abort();
    }
    const auto again = orvel::decodeImportedBrief(orvel::encodeBriefForExport(*brief));
    if (!again || again->contentFingerprint() != brief->contentFingerprint() ||
        again->toJson() != brief->toJson()) {
        std::abort();
    }
    std::ignore = brief->hasMinimalContent();
    return 0;
}
