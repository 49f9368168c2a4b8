// Writes recovery packages onto a disk too small for them, in a process with a small disk of its
// own: each export fails and leaves nothing on that disk, neither a package nor anything that holds
// the identity's seeds, and once the projects fit, the package is written whole.

#include "services/backup/recovery_package_service.h"
#include "support/child_test.h"
#include "support/platform/folder_snapshot.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/records/takes_on_disk.h"
#include "support/security/keyed_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

constexpr const char* baseVariable = "ORVEL_FULL_DISK_RECOVERY_EXPORT_BASE";
/// Room for one project's package, but not for both.
constexpr int diskMegabytes = 8;

test::TakesOnDisk takesOf(const QString& base, const QString& projectId) {
    return {.base = base, .projectId = projectId, .count = 2, .bytes = 1536 * 1024};
}

RecoveryPackageProjectExport projectIn(const QString& base, const QString& projectId) {
    const test::TakesOnDisk takes = takesOf(base, projectId);
    return {.project = test::makeProject(projectId),
            .takes = takes.takes(),
            .takeFiles = takes.files()};
}

/// In the child, whose `<base>/disk` is the small disk: the takes lie beside it.
TEST(FullDiskRecoveryExport, DISABLED_ExportsOntoTheSmallDisk) {
    const QString base = qEnvironmentVariable(baseVariable);
    ASSERT_FALSE(base.isEmpty());
    const QString disk = base + u"/disk"_s;
    test::KeyedInstall install(u"Amina"_s);
    RecoveryPackageService packages(test::profileFoldersIn(disk), install.clock);
    const auto exportOf = [&](QList<RecoveryPackageProjectExport> projects) {
        return packages.exportPackage({.exchangeKeyPair = install.exchange,
                                       .identity = install.identity,
                                       .projects = std::move(projects),
                                       .payload = test::await(install.identities.exportSeed()),
                                       .signingKeyPair = install.signing});
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(
            (void)test::await(exportOf({projectIn(base, u"kano"_s), projectIn(base, u"zaria"_s)})),
            std::exception);
        EXPECT_EQ(test::filesBelow(disk), QStringList()) << "attempt " << attempt;
    }
    const QString written = test::await(exportOf({projectIn(base, u"kano"_s)}));
    const RecoveryPackageContents contents = test::await(packages.inspectPackage(written));
    ASSERT_EQ(contents.index.projects.size(), 1);
    EXPECT_EQ(contents.index.projects[0].id, u"kano"_s);
}

TEST(FullDiskRecoveryExport, AnExportThatFillsTheDiskFailsAndLeavesNothing) {
    const QTemporaryDir base;
    ASSERT_TRUE(QDir(base.path()).mkpath(u"disk"_s));
    for (const QString& projectId : {u"kano"_s, u"zaria"_s}) {
        takesOf(base.path(), projectId).write();
    }
    test::runChildTestOnSmallDisk(u"FullDiskRecoveryExport.DISABLED_ExportsOntoTheSmallDisk"_s,
                                  baseVariable, base.path(), base.path() + u"/disk"_s,
                                  diskMegabytes);
    for (const QString& projectId : {u"kano"_s, u"zaria"_s}) {
        EXPECT_EQ(takesOf(base.path(), projectId).changed(), QList<int>())
            << projectId.toStdString();
    }
}

} // namespace
} // namespace orvel
