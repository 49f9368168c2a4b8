/*
 * Maps bundle types to their codes and colours; both tables follow the order of the enum, so a new
 * type needs an entry in each.
 */
#include "models/bundles/bundle_type.h"

#include "utils/enum_codes.h"

namespace orvel {
namespace {

constexpr auto codes = enumCodes<BundleType>(u"refine", u"back_translation", u"resources",
                                             u"contribute", u"sync", u"delivery");

} // namespace

QString codeOf(BundleType type) {
    return codes.codeOf(type);
}

std::optional<BundleType> bundleTypeFromCode(QStringView code) {
    // The alias is only read: such a bundle is written back as "refine".
    return code == u"refine_response" ? BundleType::refine : codes.find(code);
}

QColor colorOf(BundleType type) {
    constexpr std::array<QRgb, 6> colors = {0xFF1976D2, 0xFF7B1FA2, 0xFFFF8F00,
                                            0xFF00796B, 0xFF303F9F, 0xFF2E7D32};
    return colors.at(static_cast<std::size_t>(type));
}

} // namespace orvel
