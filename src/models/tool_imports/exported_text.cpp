#include "models/tool_imports/exported_text.h"

#include "utils/text.h"

namespace orvel {

QString exportedName(QStringView text) {
    // A name is stored again with each edit of what it names, and read out whole to a screen
    // reader: one of megabytes, from an export of a few kilobytes, would hold the window each time.
    return truncateText(printableName(text), longestExportedName);
}

} // namespace orvel
