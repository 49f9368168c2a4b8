/*
 * Takes Qt's random UUID and drops the braces that `toString` adds by default.
 */
#include "utils/uuid.h"

#include <QUuid>

namespace orvel {

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace orvel
