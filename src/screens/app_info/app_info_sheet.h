#pragma once

namespace orvel {

struct AppContext;

/// Opens the sheet about this install: its fingerprint, the emergency wipe, some facts, and the
/// switches that belong to no project.
void showAppInfoSheet(const AppContext& app);

} // namespace orvel
