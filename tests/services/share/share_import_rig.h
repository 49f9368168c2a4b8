#pragma once

#include "l10n/localization.h"
#include "services/backup/recovery_package_service.h"
#include "services/bundles/bundle_service.h"
#include "services/security/identity_service.h"
#include "services/security/trust_circle_service.h"
#include "services/share/scripted_share_view.h"
#include "services/share/share_imports.h"
#include "services/system/screen_wake_service.h"
#include "support/platform/scripted_desktop.h"
#include "support/platform/scripted_file_dialogs.h"
#include "support/platform/scripted_secure_store.h"
#include "support/state/test_install.h"

namespace orvel::test {

/// An install with the Share tab's import flows over it, and its screen played by a script.
struct ShareImportRig {
    explicit ShareImportRig(bool takesRecoveryPackages = false,
                            TestInstall::Comments comments = TestInstall::Comments::readable)
        : install(comments),
          imports(services(takesRecoveryPackages ? &recoveryPackages : nullptr), view) {}

    /// The install's services for an import road, as they are at the moment.
    [[nodiscard]] ShareImportServices services(RecoveryPackageService* packages = nullptr) {
        return {.localization = localization,
                .state = install.state(),
                .preferences = install.preferences(),
                .identity = identity,
                .circles = circles,
                .bundles = bundles,
                .fileDialogs = dialogs,
                .screenWake = screenWake,
                .clock = install.clock(),
                .folders = install.folders(),
                .recoveryPackages = packages};
    }

    TestInstall install;
    Localization localization;
    ScriptedSecureStore secrets;
    ScriptedFileDialogs dialogs;
    ScriptedWakeLock wakeLock;
    ScreenWakeService screenWake{wakeLock};
    IdentityService identity{secrets, install.clock()};
    TrustCircleService circles{secrets, install.clock()};
    BundleService bundles{install.folders(), install.clock()};
    RecoveryPackageService recoveryPackages{install.folders(), install.clock()};
    ScriptedShareView view;
    ShareImports imports;
};

} // namespace orvel::test
