// Kills a process while it delivers exports, and checks that each file that it left, whole or cut
// short, is one that the emergency delete will find.

#include "platform/folders/app_folders.h"
#include "platform/secrets/encrypted_secure_store.h"
#include "platform/secrets/keychain.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/file_delivery/file_delivery.h"
#include "services/security/exported_file_registry.h"
#include "support/child_test.h"
#include "support/delivery/delivery_rig.h"
#include "support/platform/scripted_desktop.h"
#include "support/platform/scripted_file_dialogs.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/literals.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace orvel {
namespace {

// Names the environment variable that hands the profile's folder to the child process; the staging
// test has one of its own, so that starting one child never sets off the other.
constexpr const char* profileVariable = "ORVEL_INTERRUPTED_DELIVERY_PROFILE";
// Far more than the 20 copies that the parent waits for at most, so that the child is still at
// work when it is killed.
constexpr int copyCount = 400;
constexpr const char* stagingVariable = "ORVEL_INTERRUPTED_STAGING_PROFILE";

QString copyPath(const AppFolders& folders, int index) {
    return u"%1/copy-%2.orvel"_s.arg(*folders.downloadsDirectory()).arg(index);
}

/// The copies under their own names, leaving out a write in progress.
QStringList copiesIn(const AppFolders& folders) {
    // Working copies end in ".orvel-partial", which the pattern does not match, so only finished
    // names are counted.
    QStringList copies;
    for (const QString& name :
         QDir(*folders.downloadsDirectory()).entryList({u"copy-*.orvel"_s}, QDir::Files)) {
        copies.append(QDir(*folders.downloadsDirectory()).filePath(name));
    }
    return copies;
}

/// The registry of exports, over the profile's own secure store.
struct ProfileRegistry {
    // The store works on the keychain and the registry on the store, so the members must stay
    // declared in this order.
    explicit ProfileRegistry(const AppFolders& folders)
        : secrets(folders.secretsPath(), keychain) {}

    SystemKeychain keychain;
    EncryptedSecureStore secrets;
    ExportedFileRegistry registry{secrets};
};

/// In the child: delivers one copy after another, as the application does.
TEST(InterruptedDelivery, ChildDeliversCopies) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    const AppFolders folders = test::profileFoldersIn(base);
    ProfileRegistry stores(folders);
    test::ScriptedFileDialogs dialogs;
    test::ScriptedDesktopShell desktop;
    FileDelivery delivery(dialogs, desktop, stores.registry, folders);
    const QString source = test::makeFile(folders.orvelApplicationSupportDirectory() + u"/pack"_s,
                                          QByteArray(64 * 1024, 'p'));
    QDir().mkpath(*folders.downloadsDirectory());
    for (int index = 0; index < copyCount; ++index) {
        // Waits for each copy before starting the next, so a kill cuts short one copy at most.
        test::await(delivery.copyAndRecordExportedFile(source, copyPath(folders, index)));
    }
}

TEST(InterruptedDelivery, RecordsEveryCopyThatAKillLeavesBehind) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int round = 0; round < 5; ++round) {
        const QTemporaryDir base;
        const AppFolders folders = test::profileFoldersIn(base.path());
        QDir().mkpath(*folders.downloadsDirectory());
        // From 1 to 20 finished copies, so that the kill lands at a different point in each round.
        const qsizetype delivered = 1 + random.bounded(20);
        const auto child = test::startChildTest(u"InterruptedDelivery.ChildDeliversCopies"_s,
                                                profileVariable, base.path());
        ASSERT_TRUE(test::waitWithoutEventsUntil(
            *folders.downloadsDirectory(), [&] { return copiesIn(folders).size() >= delivered; }));
        child->kill();
        // Waits without a time limit: until the process is gone it could still add files or
        // records while the folder is being read.
        child->waitForFinished(-1);

        // As the emergency delete reads them.
        ProfileRegistry next(folders);
        QStringList deleted = test::await(next.registry.load());
        // Goes through a copy of the list, because appending to a list while iterating over it
        // would invalidate the iterators.
        for (const QString& copy : QStringList(deleted)) {
            deleted.append(exportWorkingPath(copy));
        }
        const QDir downloads(*folders.downloadsDirectory());
        for (const QString& name : downloads.entryList(QDir::Files | QDir::Hidden)) {
            // Checked in this direction only: a recorded path may have no file yet, but a file
            // without a record would be missed by the delete.
            EXPECT_TRUE(deleted.contains(downloads.filePath(name)))
                << name.toStdString() << " in round " << round;
        }

        // And the next start leaves only whole copies there.
        test::ScriptedFileDialogs dialogs;
        test::ScriptedDesktopShell desktop;
        FileDelivery delivery(dialogs, desktop, next.registry, folders);
        // The present moment serves as the start of the run, so everything the dead child wrote is
        // older and counts as left behind.
        test::await(delivery.sweepCutShortCopies(SystemClock().now()));
        // The left side lists every file and the right only finished names, so they are equal just
        // when no working copy remains.
        EXPECT_EQ(downloads.entryList(QDir::Files | QDir::Hidden),
                  QDir(downloads).entryList({u"copy-*.orvel"_s}, QDir::Files | QDir::Hidden))
            << "in round " << round;
    }
}

/// Asks where the file should go, and is killed while the question waits.
class KilledWhileAsking final : public DeliveryView {
public:
    [[nodiscard]] bool isShown() const override { return true; }
    QCoro::Task<std::optional<ExportDestination>> pickDestination() override {
        // The line tells the parent that the question is open, and by then the export is fully
        // staged. The co_return below makes this function a coroutine, as its return type
        // requires.
        test::tellParentAndAwaitTheKill("asking");
        co_return std::nullopt;
    }
    void showNotice(DeliveryNotice) override {}
    void showMessage(const QString&) override {}
};

/// In the child: stages a finished export and asks where it should go.
TEST(InterruptedDelivery, ChildAsksWhereAnExportShouldGo) {
    const auto base = test::childTestValue(stagingVariable);
    // In an ordinary run nobody would kill this test, and it would wait at its question.
    if (!base) {
        GTEST_SKIP() << "Run by the test below";
    }
    const AppFolders folders = test::profileFoldersIn(*base);
    test::DeliveryRig rig(folders);
    const QString staged =
        stageExportFile(folders, u"project.orvel"_s, QByteArray(256 * 1024, 'b'));
    std::ignore = test::await(
        deliverStagedExport(rig.delivery, std::make_shared<KilledWhileAsking>(), staged));
}

TEST(InterruptedDelivery, TheNextStartSweepsAnExportThatAKillLeftAtItsQuestion) {
    const QTemporaryDir base;
    const AppFolders folders = test::profileFoldersIn(base.path());
    ASSERT_TRUE(test::killChildTestOnLine(
        {u"InterruptedDelivery.ChildAsksWhereAnExportShouldGo"_s, stagingVariable, base.path()},
        "asking"));
    const QDir temporary(folders.orvelTempDirectory());
    // Shows that the kill did leave a staging folder; without it the check after the sweep would
    // pass on a folder that was empty all along.
    ASSERT_EQ(temporary.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

    test::await(sweepAbandonedExportStagingAtStartup(folders, SystemClock().now()));
    // Counts files as well as folders, so nothing of the export may remain at any name in the
    // temporary folder.
    EXPECT_EQ(temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

} // namespace
} // namespace orvel
