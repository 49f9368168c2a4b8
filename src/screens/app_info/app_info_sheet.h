#pragma once

#include "screens/app_info/app_info_context.h"

namespace orvel {

/// Opens the sheet about this install: its fingerprint, the emergency wipe, some facts, and the
/// switches that belong to no project.
void showAppInfoSheet(const AppInfoContext& app);

} // namespace orvel
