// Kills a process while it writes recovery packages, and checks what the kill left: the takes it
// read are as they were, every file with a package's name is a whole package, and once the next
// start has swept, nothing that holds the identity's seeds is left beside them.

#include "services/backup/recovery_package_service.h"
#include "services/file_delivery/export_cleanup.h"
#include "support/child_test.h"
#include "support/manual_clock.h"
#include "support/platform/folder_snapshot.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/records/takes_on_disk.h"
#include "support/security/keyed_install.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* baseVariable = "ORVEL_INTERRUPTED_RECOVERY_EXPORT_BASE";
const QString projectId = u"kano"_s;

RecoveryPackageProjectExport projectIn(const QString& base) {
    const test::TakesOnDisk takes{.base = base, .projectId = projectId};
    return {.project = test::makeProject(projectId),
            .takes = takes.takes(),
            .takeFiles = takes.files()};
}

/// In the child: writes packages one after another, leaves them where the export put them for
/// their delivery, and writes how many are done.
TEST(InterruptedRecoveryExport, ChildExportsPackages) {
    ORVEL_CHILD_TEST_VALUE(base, baseVariable);
    test::KeyedInstall install(u"Amina"_s);
    RecoveryPackageService packages(test::profileFoldersIn(base), install.clock);
    const RecoveryPayload payload = test::await(install.identities.exportSeed());
    for (int round = 0;; ++round) {
        (void)test::await(packages.exportPackage({.exchangeKeyPair = install.exchange,
                                                  .identity = install.identity,
                                                  .projects = {projectIn(base)},
                                                  .payload = payload,
                                                  .signingKeyPair = install.signing}));
        test::tellParent(round + 1);
    }
}

// Each kill falls anywhere in the second package or the third, after one that was handed over.
TEST(InterruptedRecoveryExport, LeavesWholePackagesOrNoneAndTheTakesAsTheyWere) {
    test::killChildTestRoundsReadingTakes(
        projectId, u"InterruptedRecoveryExport.ChildExportsPackages"_s, baseVariable,
        [](const QString& base, int done) {
            const AppFolders folders = test::profileFoldersIn(base);
            const QString temporary = folders.orvelTempDirectory();
            const QStringList packages =
                QDir(temporary).entryList({u"*.orvel-backup"_s}, QDir::Files | QDir::Hidden);
            // The one whose rename the kill followed may not have said so.
            EXPECT_GE(packages.size(), done);
            EXPECT_LE(packages.size(), done + 1);
            test::ManualClock clock;
            RecoveryPackageService reader(folders, clock);
            for (const QString& name : packages) {
                const RecoveryPackageContents contents =
                    test::await(reader.inspectPackage(QDir(temporary).filePath(name)));
                ASSERT_EQ(contents.index.projects.size(), 1) << name.toStdString();
                EXPECT_EQ(contents.index.projects[0].id, projectId);
            }

            clock.set(Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()) + 1min);
            test::await(sweepStaleBackupExportsAtStartup(folders, clock));
            test::await(sweepAbandonedExportStagingAtStartup(folders, clock.now()));
            QStringList sortedPackages = packages;
            sortedPackages.sort();
            EXPECT_EQ(test::filesBelow(temporary), sortedPackages);
        });
}

} // namespace
} // namespace orvel
