#include "models/tool_imports/exported_text.h"

#include "utils/text.h"

namespace orvel {
namespace {

bool turnsDirection(QChar character) {
    const char16_t unit = character.unicode();
    return (unit >= u'\u202A' && unit <= u'\u202E') || (unit >= u'\u2066' && unit <= u'\u2069');
}

} // namespace

QString exportedName(QStringView text) {
    QString name = printableLine(text);
    name.removeIf(turnsDirection);
    return name;
}

} // namespace orvel
