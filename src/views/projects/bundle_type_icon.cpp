/*
 * Maps a bundle type to its icon. The switch has no default and ends in Q_UNREACHABLE, so a new
 * type must get its own case here.
 */
#include "views/projects/bundle_type_icon.h"

namespace orvel {

Icon bundleTypeIcon(BundleType type) {
    switch (type) {
    case BundleType::refine:
        return Icon::AutoFixHigh;
    case BundleType::backTranslation:
        return Icon::TextSnippet;
    case BundleType::resources:
        return Icon::Star;
    case BundleType::contribute:
        return Icon::GroupAdd;
    case BundleType::sync:
        return Icon::Sync;
    case BundleType::delivery:
        return Icon::CheckCircle;
    }
    Q_UNREACHABLE();
}

} // namespace orvel
