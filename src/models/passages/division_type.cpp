/*
 * Converts passage divisions to text codes and back through one shared table.
 */
#include "models/passages/division_type.h"

#include "utils/enum_codes.h"

namespace orvel {
namespace {

// The codes follow the declaration order of `DivisionType`; keep both in step.
constexpr auto codes = enumCodes<DivisionType>(u"fia", u"bsb", u"chapter", u"ewe", u"custom",
                                               u"imported", u"project", u"recent");

} // namespace

QString codeOf(DivisionType division) {
    return codes.codeOf(division);
}

std::optional<DivisionType> divisionTypeFromCode(QStringView code) {
    return codes.find(code);
}

} // namespace orvel
