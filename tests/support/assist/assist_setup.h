#pragma once

#include "services/backup/backend/cloud_config.h"

namespace orvel::test {

class TestApp;

/// Makes the active project an ancient-text one and switches the assistant on.
void makeAssistUsable(TestApp& app);

/// Backend settings at a closed port of this computer: the assistant counts as set up, and a
/// request made by mistake fails at once, without leaving the computer.
[[nodiscard]] ManagedCloudBackupCloudConfig closedBackendConfig();

} // namespace orvel::test
