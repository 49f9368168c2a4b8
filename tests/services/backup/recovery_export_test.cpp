// What the backup sheet's export puts into a recovery package.

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/backup/recovery_package_export.h"
#include "services/backup/recovery_package_service.h"
#include "services/security/identity_service.h"
#include "support/platform/scripted_secure_store.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;

// An older install took in bundles without looking at their project ids: a project stored under
// one that leaves its folder must neither make an entry that unpacks elsewhere nor keep the other
// projects from their package.
TEST(RecoveryExport, LeavesOutAProjectWhoseIdCannotNameAFile) {
    test::TestInstall install;
    test::ScriptedSecureStore secrets;
    IdentityService identity{secrets, install.clock()};
    const QString fingerprint = await(identity.createIdentity(u"Amina"_s, u"en"_s)).fingerprint;
    for (const QString& id : {u"p1"_s, u"../../escaped"_s, u"p2"_s}) {
        Project project = test::makeProject(id);
        project.creatorFingerprint = fingerprint;
        install->projects().createProject(project);
    }
    RecoveryPackageService packages{install.folders(), install.clock()};
    const std::optional<QString> package =
        await(exportRecoveryPackageOfAllProjects(packages,
                                                 {.state = install.state(),
                                                  .identity = identity,
                                                  .secrets = secrets,
                                                  .preferences = install.preferences(),
                                                  .clock = install.clock()},
                                                 {}));
    ASSERT_TRUE(package);

    const ZipReader archive(*package);
    QStringList projects;
    for (const ZipEntry& entry : archive.entries()) {
        if (entry.name.startsWith(u"projects"_s)) {
            projects.append(entry.name);
        }
    }
    EXPECT_EQ(projects, (QStringList{u"projects/p1.orvel"_s, u"projects/p2.orvel"_s}));
}

} // namespace
} // namespace orvel
