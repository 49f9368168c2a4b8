// An AVTT export names its passages freely. The first line of the input is a file name, the rest a
// timecodes text: every name must give a well-formed reference or none, and the timecodes filter
// may only drop lines.

#include "models/tool_imports/avtt_names.h"
#include "scripture/index_reference.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    const auto text = decodeUtf8(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (!text) {
        return 0;
    }
    const qsizetype newline = text->indexOf(u'\n');
    const QString name = newline < 0 ? *text : text->first(newline);
    const std::optional<QString> timecodes =
        newline < 0 ? std::nullopt : std::optional(text->mid(newline + 1));

    std::ignore = avttProjectNameFromZip(name);
    const QString stem = avttPassageStem(name);
    std::ignore = avttTitleFromStem(stem);
    if (const auto ref = deriveAvttPassageRef(stem, timecodes)) {
        const QStringList ranges = splitIndexReferences(ref->indexReference);
        if (ref->bookName.isEmpty() || ranges.isEmpty() ||
            ranges.size() != ref->displayReference.split(u"; "_s).size()) {
            std::abort();
        }
        if (timecodes) {
            const QString kept = avttTimecodesInsideIndexReference(*timecodes, ref->indexReference);
            if (kept.split(u'\n').size() > timecodes->split(u'\n').size()) {
                std::abort();
            }
        }
    }
    return 0;
}
