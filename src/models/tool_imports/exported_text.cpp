#include "models/tool_imports/exported_text.h"

#include "utils/text.h"

namespace orvel {

QString exportedName(QStringView text) {
    QString name = printableLine(text);
    name.removeIf(isDirectionalFormatting);
    return name;
}

} // namespace orvel
