/*
 * Drives recovery from a package, from picking or handing over the file, through the question of
 * which projects to bring back, to the restored stores or a message of failure. The tests of whole
 * recoveries pair an earlier install, which makes the package, with an empty application, and wait
 * for the tabs or the snack bar before they check anything. Failures are staged through a disk
 * that stops working, a package mixed from two installs, and an identity already stored. The later
 * tests show the project sheet directly from an index made by hand, and judge it by its pixels,
 * its accessible rows and its speed.
 */
#include "welcome_recovery_fixture.h"

#include "app/main_window.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "screens/welcome/recovery_project_sheet.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/restore_journal.h"
#include "services/security/identity_service.h"
#include "services/welcome/welcome_recovery.h"
#include "support/app/test_app.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/files.h"
#include "utils/zip/zip_reader.h"
#include "utils/zip/zip_writer.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"

#include <QAccessible>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::Install;
using test::TestApp;

// Compared word for word with the snack bar, so a change to the message shown must be made here
// too.
const QString recoveryFailed = u"Recovery failed. Please check the file and try again."_s;

TEST(WelcomeRecovery, BringsBackTheIdentityAndTheChosenProjects) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    openRecoveryStep(app);
    app.fileDialogs.filesToPick = {{earlier.package}};
    app->click(app.l10n().welcomeRecoverButton());
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    QWidget& recover = app->find(u"welcome-recover-selected"_s);
    // Both rows start ticked. The first two clicks clear Mark and then Ruth, which leaves nothing
    // to recover, and the third ticks Ruth again, so one project of the two is brought back.
    app->click(u"Mark"_s);
    app->click(u"Ruth"_s);
    EXPECT_FALSE(recover.isEnabled()) << "nothing ticked";
    app->click(u"Ruth"_s);
    app->click(recover);
    ASSERT_TRUE(reachesTabs(app));

    OrvelAppState& state = app.state();
    EXPECT_EQ(state.identities().localFingerprint(), earlier.identity.fingerprint);
    ASSERT_EQ(state.projects().projects().size(), 1);
    EXPECT_EQ(state.projects().projects()[0].name, u"Ruth"_s);
    const auto takes = state.takes().recordingsForProjectId(u"ruth"_s);
    ASSERT_EQ(takes.size(), 1);
    EXPECT_EQ(readFile(takes[0].filePath), "audio");
    EXPECT_EQ(state.takes().refineCommentsForProjectId(u"ruth"_s).size(), 1);
    ASSERT_EQ(storedCircles(app).size(), 1);
    EXPECT_EQ(storedCircles(app)[0].members[0].fingerprint, u"bola-words-here"_s);
    EXPECT_EQ(state.identities().knownIdentities().value(u"bola-words-here"_s), u"Bola"_s);
    EXPECT_FALSE(state.settings().rePairPeopleAfterBackup());

    // A separate service reads the backup states from the stored preferences. The package holds an
    // enabled state for both projects, but only the chosen one may arrive, and it must ask for a
    // new sign-in binding first.
    ManagedCloudBackupStateService states(app.profile.preferences(), app.context().clock);
    states.initialize();
    EXPECT_TRUE(states.stateForLocalProject(u"ruth"_s)->requiresAuthRebind);
    EXPECT_FALSE(states.stateForLocalProject(u"mark"_s));
    EXPECT_FALSE(readRestoreJournal(app.context().preferences));
}

TEST(WelcomeRecovery, KeepsWhatCameBackWhenALaterProjectFails) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    // The second project cannot be saved, once the first has been.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (app.state().projects().findProject(u"ruth"_s)) {
            app.profile.disk().setFailing(true);
        }
    });
    // With an interval of zero the timer fires whenever the event loop has nothing else waiting,
    // so the disk fails soon after the store first knows ruth, which follows mark in the package.
    watch.start(0);
    app.window().openFile(earlier.package);
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    app->click(u"welcome-recover-selected"_s);
    // The failure of one project does not hold the user back: the tabs open with the identity and
    // the first project, and the message tells of the rest.
    ASSERT_TRUE(reachesTabs(app));
    watch.stop();
    EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText() == recoveryFailed; }));
    EXPECT_EQ(app.state().identities().localFingerprint(), earlier.identity.fingerprint);
    EXPECT_TRUE(app.state().projects().findProject(u"mark"_s));
    EXPECT_EQ(app.state().takes().recordingsForProjectId(u"mark"_s).size(), 1);
    app.profile.disk().setFailing(false);
}

TEST(WelcomeRecovery, StartsFromAPackageHandedOverOnAnyStep) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    // No button of the welcome has been pressed yet, so the package alone must bring up the
    // question.
    app.window().openFile(earlier.package);
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    app->click(u"welcome-recover-selected"_s);
    ASSERT_TRUE(reachesTabs(app));
    EXPECT_EQ(app.state().projects().projects().size(), 2);
}

TEST(WelcomeRecovery, LeavesNothingBehindWhenThePackageCannotBeOpened) {
    EarlierInstall earlier;
    // Its payload is another identity's, which cannot open the projects.
    EarlierInstall other;
    const QString mixed = earlier.profile.outsidePath(u"mixed.orvel-backup"_s);
    {
        // The scope closes both readers and the writer before the application opens the mixed
        // file.
        ZipReader source(earlier.package);
        ZipReader otherPackage(other.package);
        ZipWriter writer(mixed, ZipCompression::store);
        for (const ZipEntry& entry : source.entries()) {
            // Every entry keeps its name and place, and only recovery.bin is taken from the other
            // package. Both packages come from the same fixture, so the entry looked up there
            // exists.
            const ZipEntry& taken =
                entry.name == u"recovery.bin" ? *otherPackage.find(entry.name) : entry;
            writer.addBytes(
                entry.name,
                (entry.name == u"recovery.bin" ? otherPackage : source).read(taken, 1 << 24));
        }
        writer.finish();
    }
    TestApp app({.install = Install::empty});
    openRecoveryStep(app);
    app.fileDialogs.filesToPick = {{mixed}};
    app->click(app.l10n().welcomeRecoverButton());
    // The list of projects can still be shown, so the mismatch comes to light only after the
    // choice, when the restore has begun and has something to take back.
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    app->click(u"welcome-recover-selected"_s);
    ASSERT_TRUE(test::waitUntil([&] { return app.snackBarText() == recoveryFailed; }));
    EXPECT_FALSE(test::await(app.context().identity.hasPersistedIdentity()));
    EXPECT_EQ(app.state().identities().localFingerprint(), QString());
    EXPECT_TRUE(app.state().projects().allProjectsIncludingDeleted().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(app.profile.supportPath(u"recovered_imports/mark"_s)));
    EXPECT_TRUE(app->find(u"welcome-recover-from-backup"_s).isEnabled());
    EXPECT_FALSE(readRestoreJournal(app.context().preferences)) << "taken back here";
}

TEST(WelcomeRecovery, NeverReplacesAnIdentityOnTheDevice) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    openRecoveryStep(app);
    // The identity is stored by a separate service after the application has started, so the
    // recovery has to heed what the secrets hold and not just what was loaded at the start.
    const DeviceIdentity stored =
        test::await(IdentityService(app.secrets, app.context().clock).createIdentity(u"Bo"_s, {}));
    app.fileDialogs.filesToPick = {{earlier.package}};
    app->click(app.l10n().welcomeRecoverButton());
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    app->click(u"welcome-recover-selected"_s);
    ASSERT_TRUE(test::waitUntil([&] { return app.snackBarText() == recoveryFailed; }));
    // A fresh service loads the identity again, so the comparison is with what is stored.
    IdentityService check(app.secrets, app.context().clock);
    test::await(check.initialize());
    EXPECT_EQ(check.identity(), stored);
}

TEST(WelcomeRecovery, ClosingTheProjectQuestionChangesNothing) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    openRecoveryStep(app);
    // The first pick gives no file that can be opened, which is met with a message in place of the
    // question.
    app.fileDialogs.filesToPick = {{}};
    app->click(app.l10n().welcomeRecoverButton());
    EXPECT_TRUE(
        test::waitUntil([&] { return app.snackBarText() == app.l10n().importFileNotOnDevice(); }));
    // The earlier message is cleared so that the empty text expected at the end shows that closing
    // the question said nothing.
    app.context().ui.snackBars.clear();
    app.fileDialogs.filesToPick = {{earlier.package}};
    app->click(app.l10n().welcomeRecoverButton());
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    app->goBack();
    app->settle();
    EXPECT_FALSE(test::await(app.context().identity.hasPersistedIdentity()));
    EXPECT_EQ(app.snackBarText(), QString());
    EXPECT_TRUE(app->shows(app.l10n().welcomeRecoverButton()));
}

TEST(WelcomeRecovery, DrawsItsWholePictureInALowWindow) {
    TestApp app({.install = Install::empty});
    app->resize(360, 560);
    openRecoveryStep(app);
    QWidget& picture = app->find(app.l10n().welcomeRecoverPreviousButton());
    app->settle();
    // The low window must really have squeezed the picture, or the check of its edges would prove
    // nothing.
    ASSERT_LT(picture.height(), 80);
    // A picture drawn larger than its place is cut off at the edges.
    const QImage image = picture.grab().toImage();
    // A pixel counts as drawn on when its green value is below 200, so the light ground and faint
    // smoothing do not.
    const auto inked = [&](int x, int y) { return qGreen(image.pixel(x, y)) < 200; };
    // One index walks all four edges, as the column for top and bottom and as the row for left and
    // right, so the picture has to be as wide as it is high.
    for (int i = 0; i < image.width(); ++i) {
        const int last = image.height() - 1;
        EXPECT_FALSE(inked(i, 0) || inked(i, last) || inked(0, i) || inked(last, i)) << i;
    }
}

TEST(WelcomeRecovery, DrawsNoBoxForAControlCharacterInAProjectName) {
    TestApp app({.install = Install::empty});
    const auto picture = [&](const QString& name) {
        // Each call shows a sheet with one project, takes a picture of its list and dismisses it
        // again, so that the next picture differs by the name alone.
        Sheet& sheet = showRecoveryProjectSheet(app.context().ui,
                                                {.projects = {{.id = u"p"_s, .name = name}}});
        app->settle();
        const QImage image = app->find(u"welcome-recovery-projects"_s).grab().toImage();
        sheet.dismiss();
        app->settle();
        return image;
    };
    EXPECT_EQ(picture(u"Lake\u0007 Bible\u001B"_s), picture(u"Lake Bible"_s));
    // A name of marks and zero-width joiners alone, which draws nothing, is called unnamed.
    const QString unnamed = app.l10n().unnamedProject();
    EXPECT_EQ(picture(u"\u200F\u200D\u2066"_s), picture(unnamed));
    showRecoveryProjectSheet(app.context().ui, {.projects = {{.id = u"p"_s, .name = u"\u200E"_s}}});
    app->settle();
    QAccessibleInterface* rows =
        QAccessible::queryAccessibleInterface(&app->find(u"welcome-recovery-projects"_s));
    ASSERT_TRUE(rows && rows->childCount() == 1);
    EXPECT_EQ(rows->child(0)->text(QAccessible::Name), unnamed);
}

TEST(WelcomeRecovery, KeepsTheTicksOfProjectsClearOfTheFocusRing) {
    TestApp app({.install = Install::empty});
    showRecoveryProjectSheet(app.context().ui, {.projects = {{.id = u"p"_s, .name = u"Lake"_s}}});
    app->settle();
    // A row as wide as the list draws its focus 4 px inside its edges, 4 px wide.
    constexpr int ringEnd = 8;
    const QImage image = app->find(u"welcome-recovery-projects"_s).grab().toImage();
    const double ratio = image.devicePixelRatio();
    // The corner pixel gives the colour of the ground, and anything drawn in the strips at either
    // side would differ from it.
    const QRgb ground = image.pixel(0, 0);
    // Sizes are in logical pixels and the image in device pixels: at a ratio of 2 the strip
    // checked on each side is 16 pixels wide and 112 high.
    for (int x = 0; x < ringEnd * ratio; ++x) {
        for (int y = 0; y < 56 * ratio; ++y) {
            ASSERT_EQ(image.pixel(x, y), ground) << x << "," << y;
            ASSERT_EQ(image.pixel(image.width() - 1 - x, y), ground) << x << "," << y;
        }
    }
}

// A package may list any number of projects: asking which to bring back must not hold the window.
TEST(WelcomeRecovery, AsksAboutAPackageOfVeryManyProjectsWithoutHoldingTheWindow) {
    constexpr int count = 20'000;
    TestApp app({.install = Install::empty});
    RecoveryPackageIndex index;
    for (int i = 0; i < count; ++i) {
        index.projects.append({.id = u"p%1"_s.arg(i), .name = u"Project %1"_s.arg(i)});
    }
    // A second row of one project is asked about, and recovered, once.
    index.projects.append({.id = u"p0"_s, .name = u"Project 0 again"_s});
    test::WindowBeat beat;
    Sheet& sheet = showRecoveryProjectSheet(app.context().ui, index);
    // The result is asked for before the click that closes the sheet, so the answer has somewhere
    // to arrive.
    auto chosen = sheet.result<QStringList>();
    app->settle();
    // Screen readers hear which rows are ticked.
    QAccessibleInterface* rows =
        QAccessible::queryAccessibleInterface(&app->find(u"welcome-recovery-projects"_s));
    ASSERT_TRUE(rows);
    // A name that is not found gives a state with no flags set, so a missing row fails the checks
    // for a tick. Project 1 is seen ticked before its click, which keeps the later check for no
    // tick meaningful.
    const auto stateOf = [rows](const QString& name) {
        for (int i = 0; i < rows->childCount(); ++i) {
            if (rows->child(i)->text(QAccessible::Name) == name) {
                return rows->child(i)->state();
            }
        }
        return QAccessible::State{};
    };
    EXPECT_TRUE(stateOf(u"Project 1"_s).checked);
    app->click(u"Project 1"_s);
    EXPECT_TRUE(stateOf(u"Project 0"_s).checkable);
    EXPECT_TRUE(stateOf(u"Project 0"_s).checked);
    EXPECT_FALSE(stateOf(u"Project 1"_s).checked);
    app->click(u"welcome-recover-selected"_s);
    const std::optional<QStringList> ids = test::await(std::move(chosen));
    beat.stop();
    EXPECT_LT(beat.longestPause(), 1000);
    ASSERT_TRUE(ids);
    // Of the 20,001 rows given, the repeated p0 counts once, which leaves 20,000, and unticking p1
    // leaves 19,999. The order of the package is kept, so p2 follows p0 and p19999 comes last.
    ASSERT_EQ(ids->size(), count - 1);
    EXPECT_EQ(ids->first(), u"p0"_s);
    EXPECT_EQ(ids->at(1), u"p2"_s);
    EXPECT_EQ(ids->last(), u"p%1"_s.arg(count - 1));
}

} // namespace
} // namespace orvel
