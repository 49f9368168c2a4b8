#pragma once

#include "services/backup/recovery_package_export.h"
#include "support/state/test_install.h"

namespace orvel::test {

/// What a recovery package of `install` is made from, as the application gives it.
[[nodiscard]] inline RecoveryExportSources
recoverySourcesOf(TestInstall& install, IdentityService& identity, SecureStore& secrets) {
    return {.state = install.state(),
            .identity = identity,
            .secrets = secrets,
            .preferences = install.preferences(),
            .clock = install.clock()};
}

} // namespace orvel::test
