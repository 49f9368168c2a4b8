#include "views/recovery/recovery_export_flow.h"

#include "providers/comments/comment_store.h"
#include "providers/images/image_store.h"
#include "providers/projects/project_store.h"
#include "services/backup/recovery_package_service.h"
#include "services/security/identity_service.h"
#include "support/delivery/delivery_rig.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;

class RecoveryExportFlow : public testing::Test {
protected:
    RecoveryExportFlow() {
        const DeviceIdentity own = await(identity.createIdentity(u"Amina"_s, u"en"_s));
        Project project = test::makeProject(u"p1"_s);
        project.creatorFingerprint = own.fingerprint;
        install->projects().createProject(project);
        install.addTake(test::makeTake(u"rec_1"_s, u"passage-1"_s, u"p1"_s));
    }

    QCoro::Task<std::optional<QString>> start() {
        return exportRecoveryPackage(window.ui(), exports, {}, &window.window,
                                     [this](bool exporting) { flags.append(exporting); });
    }

    /// Exports and saves the package on a memory stick as `name`, and gives what the sheet closes
    /// with.
    std::optional<QString> saveOnStick(const QString& name) {
        const QString target = stick(name);
        QDir().mkpath(QFileInfo(target).path());
        rig.dialogs.saveTargets = {target};
        auto flow = start();
        EXPECT_TRUE(window.waitFor(u"Save to device"_s));
        window.click(u"Save to device"_s);
        return await(std::move(flow));
    }

    [[nodiscard]] QString stick(const QString& name) const {
        return install.outsidePath(u"stick/"_s + name);
    }

    [[nodiscard]] QStringList packagesLeft() const {
        return QDir(install.folders().orvelTempDirectory())
            .entryList({u"*.orvel-backup"_s}, QDir::Files);
    }

    test::TestInstall install;
    test::DeliveryRig rig{install.folders()};
    IdentityService identity{rig.secrets, install.clock()};
    RecoveryExport exports{{.state = install.state(),
                            .identity = identity,
                            .secrets = rig.secrets,
                            .preferences = install.preferences(),
                            .clock = install.clock()},
                           rig.delivery,
                           install.folders()};
    /// Reads back what the export wrote.
    RecoveryPackageService packages{install.folders(), install.clock()};
    test::TestWindow window;
    QList<bool> flags;
};

TEST_F(RecoveryExportFlow, ClosesTheSheetWithTheSavedFilesName) {
    EXPECT_EQ(saveOnStick(u"my backup.orvel-backup"_s),
              u"Backup saved: \u2066my backup.orvel-backup\u2069"_s);
    EXPECT_EQ(flags, QList<bool>{true});
    EXPECT_TRUE(packagesLeft().isEmpty());
    EXPECT_TRUE(rig.dialogs.suggestedNames.value(0).startsWith(u"orvel_backup_1-project_"_s));
    const RecoveryPackageContents contents =
        await(packages.inspectPackage(stick(u"my backup.orvel-backup"_s)));
    ASSERT_EQ(contents.index.projects.size(), 1);
    EXPECT_EQ(contents.index.projects[0].id, u"p1"_s);
    EXPECT_TRUE(contents.index.projects[0].ownedByCurrentIdentity);
    // It holds the identity's seeds.
    EXPECT_EQ(QFile::permissions(stick(u"my backup.orvel-backup"_s)) &
                  (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());
}

// A project that an older install took in under an id that cannot name a file has no place in a
// package: a saved package that lacks it must say so, or the team would count on it.
TEST_F(RecoveryExportFlow, NamesTheProjectsThatThePackageCouldNotHold) {
    Project unsafe = test::makeProject(u"../elsewhere"_s);
    unsafe.name = u"Old \u202Eriver"_s;
    install->projects().createProject(unsafe);
    EXPECT_EQ(saveOnStick(u"team.orvel-backup"_s), u"Backup saved: \u2066team.orvel-backup\u2069. "
                                                   u"Not in the backup: \u2068Old river\u2069"_s);
    EXPECT_EQ(await(packages.inspectPackage(stick(u"team.orvel-backup"_s))).index.projects.size(),
              1);
}

// A voice note, picture or term recording whose file cannot be read is left out of a package that
// is saved all the same, so the sentence that says it was saved names them, as the screens name a
// voice comment, a picture without a label and a term's recordings.
TEST_F(RecoveryExportFlow, NamesTheVoiceNotesPicturesAndTermRecordingsThatThePackageCouldNotRead) {
    const QString failing = u"/proc/self/mem"_s;
    if (!QFileInfo(failing).isFile()) {
        GTEST_SKIP() << "No file here fails as it is read";
    }
    RefineComment voice = test::makeComment(u"voice"_s, u"rec_1"_s);
    voice.audioPath = failing;
    install.state().comments().addRefineComment(voice, u"p1"_s);
    install.state().images().addImageReference(
        {.projectId = u"p1"_s, .referenceId = u"passage-1"_s, .image = {.path = failing}});
    Project withTerm = *install->projects().findProject(u"p1"_s);
    withTerm.keyTerms.insert(
        u"t_light"_s,
        {.id = u"t_light"_s, .term = {.label = u"Light"_s}, .remark = {.audioPath = failing}});
    install->projects().updateProject(withTerm);
    const QString project = withTerm.name;
    const auto apart = [](const QStringList& parts) {
        QStringList isolatedParts;
        for (const QString& part : parts) {
            isolatedParts.append(u"\u2068"_s + part + u"\u2069"_s);
        }
        return u"\u2068"_s + isolatedParts.join(u" · "_s) + u"\u2069"_s;
    };
    EXPECT_EQ(saveOnStick(u"team.orvel-backup"_s),
              u"Backup saved: \u2066team.orvel-backup\u2069. Not in the backup: "_s +
                  apart({project, u"John \u20683:16–18\u2069"_s, u"🎤 Voice message"_s}) + u", "_s +
                  apart({project, u"Image"_s}) + u", "_s +
                  apart({project, u"Light"_s, u"Why we chose it"_s}));
}

TEST_F(RecoveryExportFlow, CutsTheNameOfAProjectLeftOutToTheLengthOfAName) {
    Project unsafe = test::makeProject(u"../elsewhere"_s);
    unsafe.name = u"Far "_s.repeated(100'000);
    install->projects().createProject(unsafe);
    const QString said = saveOnStick(u"team.orvel-backup"_s).value_or(QString());
    EXPECT_TRUE(said.endsWith(u"Not in the backup: \u2068"_s + u"Far "_s.repeated(19) +
                              u"Far\u2026\u2069"_s))
        << said.size();
}

TEST_F(RecoveryExportFlow, LeavesNothingAndSaysNothingWhenTheQuestionIsClosed) {
    auto flow = start();
    ASSERT_TRUE(window.waitFor(u"Save to device"_s));
    window.goBack();
    EXPECT_FALSE(await(std::move(flow)));
    EXPECT_EQ(flags, (QList<bool>{true, false}));
    EXPECT_TRUE(packagesLeft().isEmpty());
    window.settle();
    EXPECT_EQ(window.snackBarText(), QString());
}

TEST_F(RecoveryExportFlow, ASheetClosedWhileThePackageIsMadeLeavesNoPackageAndSaysNothing) {
    // The package holds the identity's seeds, so one made for a sheet that is gone must not stay.
    QPointer<QWidget> sheet = new QWidget;
    // The secrets are first read once the export is under way, past its first look at the sheet.
    rig.secrets.onCall = [&sheet] { delete sheet.data(); };
    auto flow = exportRecoveryPackage(window.ui(), exports, {}, sheet,
                                      [this](bool exporting) { flags.append(exporting); });
    EXPECT_FALSE(await(std::move(flow)));
    EXPECT_TRUE(sheet.isNull());
    EXPECT_TRUE(rig.dialogs.suggestedNames.isEmpty()) << "a question was asked for a closed sheet";
    EXPECT_TRUE(packagesLeft().isEmpty());
    EXPECT_EQ(flags, QList<bool>{true});
    window.settle();
    EXPECT_EQ(window.snackBarText(), QString());
}

TEST_F(RecoveryExportFlow, SaysItFailedAndLeavesNoPackageWhenItCannotBeMadeOrSaved) {
    // A file where the folder to save into would be.
    const QString blocked = test::makeFile(install.outsidePath(u"stick"_s));
    const std::tuple<std::string_view, std::function<void()>, bool> failures[] = {
        {"the seeds cannot be read", [this] { rig.secrets.unreadable = true; }, false},
        {"the copy cannot be written",
         [this, blocked] { rig.dialogs.saveTargets = {blocked + u"/team.orvel-backup"_s}; }, true},
    };
    for (const auto& [what, fail, asks] : failures) {
        rig.secrets.unreadable = false;
        flags.clear();
        window.ui().snackBars.clear();
        fail();
        auto flow = start();
        if (asks) {
            ASSERT_TRUE(window.waitFor(u"Save to device"_s)) << what;
            window.click(u"Save to device"_s);
        }
        EXPECT_FALSE(await(std::move(flow))) << what;
        EXPECT_EQ(flags, (QList<bool>{true, false})) << what;
        EXPECT_TRUE(packagesLeft().isEmpty()) << what;
        window.settle();
        EXPECT_EQ(window.snackBarText(), u"Backup failed. Please try again."_s) << what;
    }
}

TEST_F(RecoveryExportFlow, SaysWhenThereIsNoIdentity) {
    await(identity.clearIdentity());
    EXPECT_FALSE(await(start()));
    EXPECT_EQ(window.snackBarText(), u"No identity found on this device"_s);
    EXPECT_TRUE(flags.isEmpty());
}

} // namespace
} // namespace orvel
