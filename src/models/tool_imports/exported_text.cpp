#include "models/tool_imports/exported_text.h"

#include "utils/text.h"

namespace orvel {

QString exportedName(QStringView text) {
    return printableName(text);
}

} // namespace orvel
