/*
 * Looks up a bundle type's name in the strings passed in, so the text must be fetched again after
 * a change of language. A value outside the cases gives an empty string.
 */
#include "views/projects/bundle_type_label.h"

#include "l10n/app_localizations.h"

namespace orvel {

QString localizedBundleTypeLabel(const AppLocalizations& l10n, BundleType type) {
    switch (type) {
    case BundleType::refine:
        return l10n.bundleTypeRefine();
    case BundleType::backTranslation:
        return l10n.bundleTypeBackTrans();
    case BundleType::delivery:
        return l10n.bundleTypeDelivery();
    case BundleType::contribute:
        return l10n.bundleTypeContribute();
    case BundleType::sync:
        return l10n.bundleTypeSync();
    case BundleType::resources:
        return l10n.bundleTypeResources();
    }
    return {};
}

} // namespace orvel
