// What the backup sheet's export puts into a recovery package, and where.

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/backup/recovery_package_export.h"
#include "services/backup/recovery_package_service.h"
#include "services/security/identity_service.h"
#include "support/platform/scripted_secure_store.h"
#include "support/records/builders.h"
#include "support/security/keyed_install.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;

// An older install took in bundles without looking at their project ids: a project stored under
// one that leaves its folder must neither make an entry that unpacks elsewhere nor keep the other
// projects from their package, and the package says that it lacks it.
TEST(RecoveryExport, LeavesOutAProjectWhoseIdCannotNameAFile) {
    test::TestInstall install;
    test::ScriptedSecureStore secrets;
    IdentityService identity{secrets, install.clock()};
    const QString fingerprint = await(identity.createIdentity(u"Amina"_s, u"en"_s)).fingerprint;
    for (const QString& id : {u"p1"_s, u"../../escaped"_s, u"p2"_s, u"a:b"_s}) {
        Project project = test::makeProject(id);
        project.name = u"Project "_s + id;
        project.creatorFingerprint = fingerprint;
        install->projects().createProject(project);
    }
    RecoveryPackageService packages{install.folders(), install.clock()};
    const auto package =
        await(exportRecoveryPackageOfAllProjects(packages,
                                                 {.state = install.state(),
                                                  .identity = identity,
                                                  .secrets = secrets,
                                                  .preferences = install.preferences(),
                                                  .clock = install.clock()},
                                                 {}));
    ASSERT_TRUE(package);
    EXPECT_EQ(package->leftOut, (QStringList{u"Project ../../escaped"_s, u"Project a:b"_s}));

    const ZipReader archive(package->path);
    QStringList projects;
    for (const ZipEntry& entry : archive.entries()) {
        if (entry.name.startsWith(u"projects"_s)) {
            projects.append(entry.name);
        }
    }
    EXPECT_EQ(projects, (QStringList{u"projects/p1.orvel"_s, u"projects/p2.orvel"_s}));
}

// A package takes its name only once it is whole: exports that overlap, from one service or from
// several, must still choose names apart, or the one that ends last replaces what the other
// handed on.
TEST(RecoveryExport, OverlappingExportsNameTheirPackagesApart) {
    test::KeyedInstall install(u"Amina"_s);
    const RecoveryPackageExportRequest request{
        .exchangeKeyPair = install.exchange,
        .identity = install.identity,
        .projects = {{.project = test::makeProject(u"kano"_s)}},
        .payload = await(install.identities.exportSeed()),
        .signingKeyPair = install.signing};
    RecoveryPackageService sheet{install.profile.folders(), install.clock};
    RecoveryPackageService share{install.profile.folders(), install.clock};
    auto first = sheet.exportPackage(request);
    auto second = sheet.exportPackage(request);
    auto third = share.exportPackage(request);
    QStringList names;
    for (auto* exported : {&first, &second, &third}) {
        const QString path = await(std::move(*exported));
        names.append(QFileInfo(path).fileName());
        EXPECT_EQ(await(sheet.inspectPackage(path)).index.projects.size(), 1) << path.toStdString();
    }
    names.sort();
    const QString name = recoveryPackageFileName(1, install.clock.now());
    const QString stem = name.chopped(QStringLiteral(".orvel-backup").size());
    EXPECT_EQ(names, (QStringList{stem + u"-2.orvel-backup"_s, stem + u"-3.orvel-backup"_s, name}));
}

} // namespace
} // namespace orvel
