/*
 * Trims last, so blanks that `printableLine` leaves at either end go too.
 */
#include "utils/typed_name.h"

#include "utils/text.h"

namespace orvel {

QString typedName(QStringView text) {
    return trim(printableLine(text));
}

} // namespace orvel
