#include "models/tool_imports/exported_text.h"

#include "utils/text.h"

namespace orvel {
namespace {

/// As long as a file's name can be. A name is stored again with each edit of what it names, and
/// read out whole to a screen reader: one of megabytes, from an export of a few kilobytes, would
/// hold the window each time.
constexpr qsizetype longestExportedName = 255;

} // namespace

QString exportedName(QStringView text) {
    return truncateText(printableName(text), longestExportedName);
}

} // namespace orvel
