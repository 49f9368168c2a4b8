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

/// What the Share tab's import flows need beside an install: its screen and the world outside
/// played by scripts, and the identity, trust circle and bundle services over the install's folders
/// and clock.
struct ShareImportSurroundings {
    ShareImportSurroundings(const AppFolders& folders, const Clock& clock)
        : identity(secrets, clock), circles(secrets, clock), bundles(folders, clock) {}

    /// The services for an import road into the install whose parts these are.
    [[nodiscard]] ShareImportServices over(OrvelAppState& state, PreferenceStore& preferences,
                                           const AppFolders& folders, const Clock& clock,
                                           RecoveryPackageService* packages = nullptr) {
        return {.localization = localization,
                .state = state,
                .preferences = preferences,
                .identity = identity,
                .circles = circles,
                .bundles = bundles,
                .fileDialogs = dialogs,
                .screenWake = screenWake,
                .clock = clock,
                .folders = folders,
                .recoveryPackages = packages};
    }

    Localization localization;
    ScriptedSecureStore secrets;
    ScriptedFileDialogs dialogs;
    ScriptedWakeLock wakeLock;
    ScreenWakeService screenWake{wakeLock};
    IdentityService identity;
    TrustCircleService circles;
    BundleService bundles;
    ScriptedShareView view;
};

/// A test install, made before whatever a class that derives from it builds around it.
struct HeldTestInstall {
    explicit HeldTestInstall(TestInstall::Comments comments) : install(comments) {}

    TestInstall install;
};

/// An install with the Share tab's import flows over it, and its screen played by a script.
struct ShareImportRig : HeldTestInstall, ShareImportSurroundings {
    explicit ShareImportRig(bool takesRecoveryPackages = false,
                            TestInstall::Comments comments = TestInstall::Comments::readable)
        : HeldTestInstall(comments),
          ShareImportSurroundings(install.folders(), install.clock()),
          imports(services(takesRecoveryPackages ? &recoveryPackages : nullptr), view) {}

    /// The install's services for an import road, as they are at the moment.
    [[nodiscard]] ShareImportServices services(RecoveryPackageService* packages = nullptr) {
        return over(install.state(), install.preferences(), install.folders(), install.clock(),
                    packages);
    }

    RecoveryPackageService recoveryPackages{install.folders(), install.clock()};
    ShareImports imports;
};

} // namespace orvel::test
