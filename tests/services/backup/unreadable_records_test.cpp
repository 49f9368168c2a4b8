// What a backup and a recovery package take from a state whose comments could not be read.

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/backup/project_backup.h"
#include "services/backup/recovery_package_export.h"
#include "services/backup/recovery_package_service.h"
#include "services/security/identity_service.h"
#include "support/platform/scripted_secure_store.h"
#include "support/state/recovery_sources.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;

// Neither goes out without the comments: each refuses before it writes anything, and goes once
// they are read.
TEST(UnreadableComments, KeepABackupAndARecoveryPackageFromGoingOut) {
    // The comments are unreadable from the start, while the project and the take created below are
    // present, so the refusals cannot come from an empty state.
    test::TestInstall install{test::TestInstall::Comments::unreadable};
    test::ScriptedSecureStore secrets;
    IdentityService identity{secrets, install.clock()};
    Project project = test::makeProject(u"p1"_s);
    // The identity is created first because the project takes its creator fingerprint from the
    // result.
    project.creatorFingerprint = await(identity.createIdentity(u"Amina"_s, u"en"_s)).fingerprint;
    install->projects().createProject(project);
    install.addTake(test::makeTake(u"rec_1"_s, u"passage-1"_s, project.id));
    RecoveryPackageService packages{install.folders(), install.clock()};
    const RecoveryExportSources sources = test::recoverySourcesOf(install, identity, secrets);
    const auto backup = cloudBackupAccessorsOf(install.state(), install.preferences());
    // Reads the folder anew at each call, so it sees whatever a refused export might have left
    // behind, half-written packages of that name included.
    const auto packagesLeft = [&install] {
        return QDir(install.folders().orvelTempDirectory())
            .entryList({u"*.orvel-backup"_s}, QDir::Files);
    };

    EXPECT_THROW(await(collectProjectSnapshot(project, backup)), StoreUnreadableException);
    EXPECT_THROW(await(exportRecoveryPackageOfAllProjects(packages, sources, {})),
                 StoreUnreadableException);
    EXPECT_TRUE(packagesLeft().isEmpty());

    // The disk has to be readable before the load is retried; the other way round the retry would
    // meet the same unreadable lists.
    install.disk().setListsUnreadable(false);
    install->retryInitialLoad();
    // The accessors made before the failure are used again: they must give the state as it is now,
    // with the one take added above.
    EXPECT_EQ(await(collectProjectSnapshot(project, backup)).recordings.size(), 1);
    const auto package = await(exportRecoveryPackageOfAllProjects(packages, sources, {}));
    ASSERT_TRUE(package);
    EXPECT_TRUE(QFileInfo::exists(package->path));
}

} // namespace
} // namespace orvel
