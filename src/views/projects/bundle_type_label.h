#pragma once

#include "models/bundles/bundle_type.h"

#include <QString>

namespace orvel {

class AppLocalizations;

/// The name of a type of bundle in the interface's language, as the export options give it: also
/// the badge of a project that came as one.
[[nodiscard]] QString localizedBundleTypeLabel(const AppLocalizations& l10n, BundleType type);

} // namespace orvel
