#pragma once

#include "models/bundles/bundle_type.h"
#include "views/kit/theme/icon.h"

namespace orvel {

/// The one icon that stands for a type of bundle, and for a project that came as one.
[[nodiscard]] Icon bundleTypeIcon(BundleType type);

} // namespace orvel
