/*
 * Drives the recovery of an identity and its projects during the first run, from a recovery
 * package or a recovery code. An earlier install exports a real package, which an empty app then
 * receives through the file picker, as a file opened in the window or as a launch argument. Most
 * of the tests click through the whole window and then check stores, secrets, preferences and
 * disk. The later ones run a bare flow on the app's services, with scripted prompts that count
 * what is asked. A loss of power is played by making the disk fail and the secrets hang, then
 * stopping and starting the same app, so the order of those steps matters.
 */
#include "app/main_window.h"
#include "l10n/ui_locale.h"
#include "models/identity/trust_recipients.h"
#include "platform/desktop/file_dialogs.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/welcome/recovery_project_sheet.h"
#include "screens/welcome/welcome_screen.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/recovery_package_service.h"
#include "services/backup/restore_journal.h"
#include "services/security/identity_service.h"
#include "services/security/secure_store_keys.h"
#include "services/security/trust_circle_service.h"
#include "services/welcome/welcome_flow.h"
#include "services/welcome/welcome_recovery.h"
#include "services/welcome/welcome_services.h"
#include "support/app/test_app.h"
#include "support/manual_clock.h"
#include "support/records/builders.h"
#include "support/security/keyed_install.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/files.h"
#include "utils/promise.h"
#include "utils/zip/zip_reader.h"
#include "utils/zip/zip_writer.h"
#include "views/kit/overlays/page.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::Install;
using test::TestApp;
using test::TestAppOptions;

// Written out in English instead of being read from the app's texts, so the tests that wait for it
// depend on the snack bar showing exactly these words.
const QString recoveryFailed = u"Recovery failed. Please check the file and try again."_s;

/// An install elsewhere that made a recovery package of two projects.
struct EarlierInstall : test::KeyedInstall {
    // Does all its work before it returns, awaiting both the seed and the export, so a test can
    // use the package path on its next line. The members below are initialised before this body
    // runs, which is why it can already call the package service.
    EarlierInstall() : KeyedInstall(u"Amina"_s) {
        // The fingerprint is the thread through the tests: it is looked up after a recovery both
        // among the members of the circle and among the known identities.
        const TrustMember peer{.displayName = u"Bola"_s,
                               .publicSigningKey = u"c2lnbmluZw=="_s,
                               .publicExchangeKey = u"ZXhjaGFuZ2U="_s,
                               .fingerprint = u"bola-words-here"_s,
                               .addedAt = clock.now()};
        // The payload is the seed of this install's identity, and it is what opens the projects
        // again. Another install's payload in its place makes the package fail only when the
        // projects are opened.
        RecoveryPackageExportRequest request{
            .collaborators = {.circles = {{.id = u"team_1"_s,
                                           .name = u"Team"_s,
                                           .members = {peer},
                                           .createdAt = clock.now()}}},
            .exchangeKeyPair = exchange,
            .identity = identity,
            .payload = test::await(identities.exportSeed()),
            .signingKeyPair = signing};
        // Known identities are kept apart from the circles, as a map from fingerprint to name, so
        // a recovery has to bring back both.
        request.collaborators.knownIdentities.insert(peer.fingerprint, peer.displayName);
        // Mark goes in before Ruth, and the tests that break off a restore count on that order.
        // Everything else is named after the id: "mark" gives the take "rec_mark", the comment
        // "comment-mark" and the cloud backup "backup-mark".
        for (const QString& id : {u"mark"_s, u"ruth"_s}) {
            Project project = test::makeProject(id);
            project.name = id == u"mark" ? u"Mark"_s : u"Ruth"_s;
            project.creatorFingerprint = identity.fingerprint;
            TranslationRecording take = test::makeTake(u"rec_"_s + id, u"passage-1"_s, id);
            take.authorFingerprint = identity.fingerprint;
            // A real file with known bytes, so that a test can read "audio" back from the restored
            // path and know the recording itself came across, not just its record.
            take.filePath = test::makeFile(profile.supportPath(take.id + u".m4a"_s), "audio");
            request.projects.append(
                {.project = project,
                 .takes = {take},
                 .takeFiles = {{take.id, take.filePath}},
                 .comments = {test::makeComment(u"comment-"_s + id, take.id)},
                 .cloudBackupState = CloudBackupState{.projectId = u"backup-"_s + id,
                                                      .orgId = u"org"_s,
                                                      .creatorFingerprint = identity.fingerprint,
                                                      .enabled = true}});
        }
        package = test::await(packages.exportPackage(request));
    }

    // Declared before the package path and built from the base's profile and clock, both of which
    // exist by then.
    RecoveryPackageService packages{profile.folders(), clock};
    QString package;
};

// Expects the window on the first welcome step, as the restore button is reached only through the
// continue button. Tests that hand the package to the window directly do without it.
void openRecoveryStep(TestApp& app) {
    app->click(app.l10n().continueButton());
    app->click(app.l10n().welcomeRestoreBackupButton());
}

// Gives back the outcome of the wait instead of failing by itself, so callers wrap it in an
// assertion that ends the test when the tabs don't come.
bool reachesTabs(const TestApp& app) {
    return test::waitUntil([&] { return app.window().phase() == StartupPhase::tabs; });
}

// Loads the circles through a new service on the app's secrets, so the answer is what was stored
// and not what the running app holds in memory.
QList<TrustCircle> storedCircles(TestApp& app) {
    TrustCircleService circles(app.secrets, app.context().clock);
    test::await(circles.initialize());
    return circles.circles();
}

// Chooses one of two projects, so each check can tell what was asked for from what was merely in
// the package.
TEST(WelcomeRecovery, BringsBackTheIdentityAndTheChosenProjects) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    openRecoveryStep(app);
    // The scripted picker takes its reply from this list, so the reply has to be in place before
    // the click that opens it.
    app.fileDialogs.filesToPick = {{earlier.package}};
    app->click(app.l10n().welcomeRecoverButton());
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    QWidget& recover = app->find(u"welcome-recover-selected"_s);
    // The sheet starts with both projects ticked, so the first two clicks untick them and leave
    // nothing to recover. The second click on Ruth ticks it again, and Ruth alone is brought back.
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
    // The people come back with the identity, whichever projects were chosen.
    ASSERT_EQ(storedCircles(app).size(), 1);
    EXPECT_EQ(storedCircles(app)[0].members[0].fingerprint, u"bola-words-here"_s);
    EXPECT_EQ(state.identities().knownIdentities().value(u"bola-words-here"_s), u"Bola"_s);
    EXPECT_FALSE(state.settings().rePairPeopleAfterBackup());

    // A separate service reads the backup states from the preferences, which shows that they were
    // stored. Ruth's state arrives marked as needing its sign-in bound again, though it was
    // exported as enabled, and Mark, who was left out, has no state.
    ManagedCloudBackupStateService states(app.profile.preferences(), app.context().clock);
    states.initialize();
    EXPECT_TRUE(states.stateForLocalProject(u"ruth"_s)->requiresAuthRebind);
    EXPECT_FALSE(states.stateForLocalProject(u"mark"_s));
    // The journal lasts only as long as the restore does. One left behind here would mean that the
    // restore had not been closed.
    EXPECT_FALSE(readRestoreJournal(app.context().preferences));
}

// A failure partway is not undone: the identity and the project already in are kept, the app goes
// on to the tabs, and the failure is still told.
TEST(WelcomeRecovery, KeepsWhatCameBackWhenALaterProjectFails) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    // The second project cannot be saved, once the first has been.
    QTimer watch;
    // With an interval of zero the timer fires on every pass of the event loop. Ruth in the store
    // means that Mark, who comes first in the package, has been dealt with, so from here the disk
    // refuses whatever is left of Ruth.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (app.state().projects().findProject(u"ruth"_s)) {
            app.profile.disk().setFailing(true);
        }
    });
    watch.start(0);
    app.window().openFile(earlier.package);
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    app->click(u"welcome-recover-selected"_s);
    ASSERT_TRUE(reachesTabs(app));
    // Stopped before the disk is mended at the end. While Ruth is in the store, another tick would
    // make it fail again.
    watch.stop();
    EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText() == recoveryFailed; }));
    EXPECT_EQ(app.state().identities().localFingerprint(), earlier.identity.fingerprint);
    EXPECT_TRUE(app.state().projects().findProject(u"mark"_s));
    EXPECT_EQ(app.state().takes().recordingsForProjectId(u"mark"_s).size(), 1);
    app.profile.disk().setFailing(false);
}

// Nothing is clicked before the package arrives, so the window is still on its first step. Leaving
// the ticks alone recovers both projects.
TEST(WelcomeRecovery, StartsFromAPackageHandedOverOnAnyStep) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    app.window().openFile(earlier.package);
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    app->click(u"welcome-recover-selected"_s);
    ASSERT_TRUE(reachesTabs(app));
    EXPECT_EQ(app.state().projects().projects().size(), 2);
}

// The index of the mixed package can still be read, so the question about projects appears as
// usual. Only opening the chosen projects fails, before any of them is in, and then the whole
// attempt is undone.
TEST(WelcomeRecovery, LeavesNothingBehindWhenThePackageCannotBeOpened) {
    EarlierInstall earlier;
    // Its payload is another identity's, which cannot open the projects.
    EarlierInstall other;
    const QString mixed = earlier.profile.outsidePath(u"mixed.orvel-backup"_s);
    {
        // The block ends the life of the readers and the writer before the app opens the mixed
        // file.
        ZipReader source(earlier.package);
        ZipReader otherPackage(other.package);
        ZipWriter writer(mixed, ZipCompression::store);
        for (const ZipEntry& entry : source.entries()) {
            // Every entry keeps the name and order it has in the earlier package. Only the content
            // of recovery.bin is taken from the other one, which is why both the entry and the
            // reader are switched on the same name.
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
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    app->click(u"welcome-recover-selected"_s);
    ASSERT_TRUE(test::waitUntil([&] { return app.snackBarText() == recoveryFailed; }));
    EXPECT_FALSE(test::await(app.context().identity.hasPersistedIdentity()));
    EXPECT_EQ(app.state().identities().localFingerprint(), QString());
    // Deleted projects are counted too, so a project that was merely marked as deleted would still
    // fail the test.
    EXPECT_TRUE(app.state().projects().allProjectsIncludingDeleted().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(app.profile.supportPath(u"recovered_imports/mark"_s)));
    // The button can be used again, so the user may try with another file without starting over.
    EXPECT_TRUE(app->find(u"welcome-recover-from-backup"_s).isEnabled());
    EXPECT_FALSE(readRestoreJournal(app.context().preferences)) << "taken back here";
}

// The identity appears only after the recovery step is open, so a check made when the step was
// entered would not notice it. The refusal has to come when the recovered identity is about to be
// stored.
TEST(WelcomeRecovery, NeverReplacesAnIdentityOnTheDevice) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    openRecoveryStep(app);
    // Made by a service of its own on the app's secrets, which leaves the app's identity service
    // without word of it.
    const DeviceIdentity stored =
        test::await(IdentityService(app.secrets, app.context().clock).createIdentity(u"Bo"_s, {}));
    app.fileDialogs.filesToPick = {{earlier.package}};
    app->click(app.l10n().welcomeRecoverButton());
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    app->click(u"welcome-recover-selected"_s);
    ASSERT_TRUE(test::waitUntil([&] { return app.snackBarText() == recoveryFailed; }));
    // Reads the secrets afresh and compares the whole identity, so a partly overwritten one would
    // show as well.
    IdentityService check(app.secrets, app.context().clock);
    test::await(check.initialize());
    EXPECT_EQ(check.identity(), stored);
}

// Closes first the picker and then the question about projects. The first gets a message, the
// second counts as a plain no, and neither stores anything.
TEST(WelcomeRecovery, ClosingTheProjectQuestionChangesNothing) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    openRecoveryStep(app);
    // The picker replies without a file that can be read, and the user is told so.
    app.fileDialogs.filesToPick = {{}};
    app->click(app.l10n().welcomeRecoverButton());
    EXPECT_TRUE(
        test::waitUntil([&] { return app.snackBarText() == app.l10n().importFileNotOnDevice(); }));
    // Takes the first message away, so that the empty text checked at the end speaks for the
    // second attempt alone.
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

// Squeezes the step until its picture has little room, then looks for ink on the outermost pixels,
// where a cut-off drawing would leave some.
TEST(WelcomeRecovery, DrawsItsWholePictureInALowWindow) {
    TestApp app({.install = Install::empty});
    app->resize(360, 560);
    openRecoveryStep(app);
    QWidget& picture = app->find(app.l10n().welcomeRecoverPreviousButton());
    app->settle();
    // Guards the premise: in a window with room to spare the picture would not shrink and the edge
    // check would prove nothing.
    ASSERT_LT(picture.height(), 80);
    // A picture drawn larger than its place is cut off at the edges.
    const QImage image = picture.grab().toImage();
    // Counts a pixel as drawn when its green part is under 200, so the light background and faint
    // smoothing at the edges of a line pass as empty.
    const auto inked = [&](int x, int y) { return qGreen(image.pixel(x, y)) < 200; };
    // One index walks all four edges, so the picture is taken to be as wide as it is high. In an
    // image of 72 by 72 pixels, last is 71, and step 5 looks at (5, 0), (5, 71), (0, 5) and (71,
    // 5).
    for (int i = 0; i < image.width(); ++i) {
        const int last = image.height() - 1;
        EXPECT_FALSE(inked(i, 0) || inked(i, last) || inked(0, i) || inked(last, i)) << i;
    }
}

/// Pastes the earlier install's recovery code into the sheet on show, and recovers from it.
void recoverWithCodeOf(EarlierInstall& earlier, TestApp& app) {
    // The code sheet has to be open already. The clipboard belongs to the whole process, so it is
    // set right before the paste and replaces whatever an earlier step put there.
    QGuiApplication::clipboard()->setText(
        encodeRecoveryCode(test::await(earlier.identities.exportSeed())));
    app->click(app.l10n().pasteCodeHint());
    app->click(u"recovery-code-recover"_s);
}

// Two bad codes come first and the good one goes into the same sheet, so an error must leave the
// sheet open and usable. A code carries the identity only, hence the empty project list at the
// end.
TEST(WelcomeRecovery, RestoresTheIdentityAloneFromACode) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    openRecoveryStep(app);
    app->click(app.l10n().welcomeRecoverQrButton());
    ASSERT_TRUE(app->waitFor(app.l10n().recoveryQrImportTitle()));
    app->fill(app->find(u"recovery-code-field"_s), u"abc"_s);
    app->click(u"recovery-code-recover"_s);
    EXPECT_TRUE(app->shows(app.l10n().invalidCode()));
    // A whole document pasted by mistake is a bad code at once, and is not laid out first.
    QGuiApplication::clipboard()->setText(QString(300'000, u'A'));
    // Runs from just before the paste until the window has settled, so the pause it reports takes
    // in both the check of the text and any layout that follows.
    test::WindowBeat beat;
    app->click(app.l10n().pasteCodeHint());
    app->settle();
    beat.stop();
    EXPECT_LT(beat.longestPause(), 1000);
    EXPECT_TRUE(app->shows(app.l10n().invalidCode()));

    recoverWithCodeOf(earlier, app);
    ASSERT_TRUE(reachesTabs(app));
    EXPECT_EQ(app.state().identities().localFingerprint(), earlier.identity.fingerprint);
    EXPECT_TRUE(app.state().projects().projects().isEmpty());
}

// A set-up that failed and could not remove the identity it made leaves the note that a first
// run was cut short. A recovered identity is the user's own and must outlive it.
TEST(WelcomeRecovery, KeepsARecoveredIdentityAfterASetUpThatLeftItsNote) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    // Sets the note by hand and waits until it is flushed, so the recovery starts with the note
    // already stored.
    app.context().preferences.setBool(unconfirmedIdentityKey, true);
    ASSERT_TRUE(test::await(app.context().preferences.flush()));
    openRecoveryStep(app);
    app->click(app.l10n().welcomeRecoverQrButton());
    recoverWithCodeOf(earlier, app);
    ASSERT_TRUE(reachesTabs(app));

    // Reaching the tabs once is not enough. The note speaks to the next start, so only a restart
    // shows that the recovery cleared it or that it no longer counts against the identity.
    app.restart();
    ASSERT_TRUE(reachesTabs(app));
    EXPECT_EQ(app.state().identities().localFingerprint(), earlier.identity.fingerprint);
    EXPECT_TRUE(test::await(app.context().identity.hasPersistedIdentity()));
}

/// A moment of a restore at which the power goes: from then on nothing reaches the disk or the
/// keychain.
struct CutAt {
    // Names the case in the trace of a failed check.
    const char* name;
    // Asked over and over until it first says yes, so it should only look at the app and change
    // nothing.
    std::function<bool(const TestApp&)> reached;
};

// Looks through the log of calls to the secrets. The entry stays in the log, so the answer remains
// yes after the write and does not have to be asked at the very moment.
bool secretWritten(const TestApp& app, QLatin1StringView key) {
    return app.secrets.calls.contains(u"write "_s + key);
}

// Stops the app in the narrow gap where the first run is over but the window still shows the
// welcome phase. A package arriving there must wait as the pending import instead of raising the
// recovery question.
TEST(WelcomeRecovery, APackageThatArrivesAsTheFirstRunEndsGoesToTheImportOfTheTabs) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    // The window holds the ended run while it reads the recovered identity back.
    const QString identityRead = u"read "_s + secure_keys::deviceIdentity;
    // Hangs at the first read of the device identity that follows its write. Reads before the
    // write don't count, as the log then holds no write, and once set the flag keeps itself set
    // through the first operand.
    app.secrets.onCall = [&] {
        app.secrets.hanging =
            app.secrets.hanging || (app.secrets.calls.back() == identityRead &&
                                    secretWritten(app, secure_keys::deviceIdentity));
    };
    openRecoveryStep(app);
    app->click(app.l10n().welcomeRecoverQrButton());
    recoverWithCodeOf(earlier, app);
    ASSERT_TRUE(test::waitUntil([&] { return app.secrets.hanging; }));
    // Proves that the gap was hit: the recovery has stored its identity and the tabs are not up
    // yet.
    ASSERT_EQ(app.window().phase(), StartupPhase::welcome);

    app.window().openFile(earlier.package);
    EXPECT_TRUE(
        test::waitUntil([&] { return app.state().settings().pendingImport() == earlier.package; }));
    EXPECT_FALSE(app->shows(app.l10n().welcomeRecoverSelectProjects()));
}

TEST(WelcomeRecovery, APackageHeldDuringARecoveryGoesToTheImportOfTheTabs) {
    EarlierInstall earlier;
    EarlierInstall other;
    // Held, as the first run is busy: another package, and the one being recovered again.
    const std::pair<QString, bool> cases[] = {{other.package, true}, {earlier.package, false}};
    // Another package ends in the tabs with the notice that this device already has an identity.
    // The package just recovered is dropped without a word, as there is nothing more to bring in
    // from it.
    for (const auto& [held, imported] : cases) {
        SCOPED_TRACE(imported ? "another package" : "the same package");
        TestApp app({.install = Install::empty});
        openRecoveryStep(app);
        app.fileDialogs.filesToPick = {{earlier.package}};
        app->click(app.l10n().welcomeRecoverButton());
        ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
        // Handed over while the recovered identity is being stored.
        QPointer welcome = app.window().findChild<WelcomeScreen*>();
        ASSERT_TRUE(welcome);
        const QString identityWrite = u"write "_s + secure_keys::deviceIdentity;
        // Hands the package over from inside the write of the identity, when the first run is
        // surely busy. Clearing the pointer keeps this to one time even if the identity is written
        // again, and the pointer also empties itself if the screen is destroyed first.
        app.secrets.onCall = [&] {
            if (welcome && app.secrets.calls.back() == identityWrite) {
                welcome->handOverRecoveryPackage(held, 100);
                welcome.clear();
            }
        };
        app->click(u"welcome-recover-selected"_s);
        ASSERT_TRUE(reachesTabs(app));
        ASSERT_FALSE(welcome) << "never handed over";
        const QString alreadySetUp = app.l10n().backupRecoveryAlreadyHasIdentityTitle();
        if (imported) {
            EXPECT_TRUE(app->waitFor(alreadySetUp));
        } else {
            // Gives a wrongly kept import time to show itself before its absence is checked.
            app->settle();
            EXPECT_FALSE(app.state().settings().pendingImport());
            EXPECT_FALSE(app->shows(alreadySetUp));
        }
        EXPECT_FALSE(app->shows(app.l10n().welcomeRecoverSelectProjects()));
        EXPECT_EQ(app.state().identities().localFingerprint(), earlier.identity.fingerprint);
    }
}

// Every case runs the full round in an app of its own: cut, start again, find nothing left,
// recover from the renewed offer, and start once more. Recovering after the cut shows that the
// undoing left nothing in the way.
TEST(WelcomeRecovery, ARestoreCutShortAnywhereIsTakenBackAndOfferedAgain) {
    // The names of the cases rest on the order of the restore: the signing seed is written before
    // the device identity, and Mark's take arrives before Ruth's.
    const CutAt cuts[] = {
        {"while the identity is stored",
         [](const TestApp& app) { return secretWritten(app, secure_keys::signingSeed); }},
        {"once the identity is stored",
         [](const TestApp& app) { return secretWritten(app, secure_keys::deviceIdentity); }},
        {"while the projects are extracted",
         [](const TestApp& app) {
             return QFileInfo::exists(app.profile.supportPath(u"recovered_imports/mark"_s));
         }},
        {"once a project is in",
         [](const TestApp& app) {
             return app.state().takes().recordingsForProjectId(u"mark"_s).size() == 1;
         }},
        {"once every take is in",
         [](const TestApp& app) {
             return app.state().takes().recordingsForProjectId(u"ruth"_s).size() == 1;
         }},
        {"while the people are stored",
         [](const TestApp& app) { return secretWritten(app, secure_keys::trustCircles); }},
    };
    EarlierInstall earlier;
    for (const CutAt& cut : cuts) {
        SCOPED_TRACE(cut.name);
        TestApp app({.install = Install::empty});
        bool powerWent = false;
        // Shared by the three watchers set up below, whichever sees the moment first. The flag
        // makes the cut happen once, and disk and secrets go together, so no later step can reach
        // one without the other.
        const auto cutWhenReached = [&] {
            if (!powerWent && cut.reached(app)) {
                app.profile.disk().setFailing(true);
                app.secrets.hanging = true;
                powerWent = true;
            }
        };
        // However busy the machine, a cut at a secret lands as the secret is written, and one at
        // the takes as the store tells of them, before the restore takes its next step. A file
        // appearing is watched for between events, which the restore awaits while it extracts.
        app.secrets.onCall = cutWhenReached;
        const QMetaObject::Connection storeWatch =
            QObject::connect(&app.state(), &OrvelAppState::changed, cutWhenReached);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, cutWhenReached);
        watch.start(0);
        app.window().openFile(earlier.package);
        ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
        app->click(u"welcome-recover-selected"_s);
        ASSERT_TRUE(test::waitUntil([&] { return powerWent; }));
        // The watchers are taken off before the app is stopped, so none of them looks at an app
        // that is being taken down or started again.
        watch.stop();
        QObject::disconnect(storeWatch);
        app.secrets.onCall = nullptr;
        // A bundle that the restore had decrypted to import, as a kill leaves it.
        const QString waiting = recoveryImportBundlePath(app.context().folders, 0);
        // The cut may have come before the restore made this folder, so it is made here for the
        // early cases too.
        ensureFolder(QFileInfo(waiting).path());
        writeFileDurably(waiting, "sealed");
        // The secrets still hang while the app stops, so the interrupted restore cannot finish on
        // the way out. They answer again before the start, which has to read and remove what was
        // stored.
        app.stop();
        app.secrets.hanging = false;
        app.start();

        // Nothing of it is left, and the same package is offered again.
        EXPECT_EQ(app.window().phase(), StartupPhase::welcome);
        EXPECT_EQ(app.snackBarText(), app.l10n().welcomeRecoverTakenBack());
        ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
        EXPECT_FALSE(test::await(app.context().identity.hasPersistedIdentity()));
        EXPECT_TRUE(app.state().projects().allProjectsIncludingDeleted().isEmpty());
        EXPECT_TRUE(app.state().takes().recordingsForProjectId(u"mark"_s).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(app.profile.supportPath(u"recovered_imports/mark"_s)));
        EXPECT_FALSE(QFileInfo::exists(app.profile.supportPath(u"recovered_imports/ruth"_s)));
        EXPECT_TRUE(storedCircles(app).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(waiting));

        app->click(u"welcome-recover-selected"_s);
        ASSERT_TRUE(reachesTabs(app));
        // A second start after the finished restore shows that it is not mistaken for a broken
        // one: the tabs come up at once, without the message, and identity, takes and circles are
        // all there.
        app.restart();
        ASSERT_EQ(app.window().phase(), StartupPhase::tabs);
        EXPECT_NE(app.snackBarText(), app.l10n().welcomeRecoverTakenBack());
        EXPECT_EQ(app.state().identities().localFingerprint(), earlier.identity.fingerprint);
        for (const QString& id : {u"mark"_s, u"ruth"_s}) {
            const auto takes = app.state().takes().recordingsForProjectId(id);
            ASSERT_EQ(takes.size(), 1) << id.toStdString();
            EXPECT_EQ(readFile(takes[0].filePath), "audio");
        }
        EXPECT_EQ(storedCircles(app).size(), 1);
        EXPECT_FALSE(readRestoreJournal(app.context().preferences));
    }
}

/// Cuts a restore of `package` short once its first project is in, and starts again, which takes
/// the restore back and offers the package again.
void cutARestoreShort(TestApp& app, const QString& package) {
    // An assertion that fails in here leaves only this helper, so the caller checks the phase
    // afterwards to be sure that the cut took place.
    app.window().openFile(package);
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    const QMetaObject::Connection watch =
        QObject::connect(&app.state(), &OrvelAppState::changed, [&] {
            // Any take of Mark's will do. Setting both flags again on a later change does no harm,
            // so nothing has to remember that the cut was made.
            if (!app.state().takes().recordingsForProjectId(u"mark"_s).isEmpty()) {
                app.profile.disk().setFailing(true);
                app.secrets.hanging = true;
            }
        });
    app->click(u"welcome-recover-selected"_s);
    ASSERT_TRUE(test::waitUntil([&] { return app.secrets.hanging; }));
    QObject::disconnect(watch);
    // Disk and secrets work again only between stop and start: earlier, the old run could still
    // finish its restore, and later, the new run could not take it back.
    app.stop();
    app.secrets.hanging = false;
    app.profile.disk().setFailing(false);
    app.start();
}

// The start that took the restore back makes its own offer, and the same package arrives beside
// it. Both must end in one question, whether the second comes before, during or after the first.
TEST(WelcomeRecovery, APackageHandedOverAgainAfterATakeBackIsRecoveredFromTheSheetShown) {
    // When the package arrives again, measured from the start that took the restore back.
    const std::pair<const char*, std::function<void(TestApp&)>> moments[] = {
        {"at once", [](TestApp&) {}},
        {"once the offer shows",
         [](TestApp& app) {
             ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
         }},
        {"once the start has settled", [](TestApp& app) {
             ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
             app->settle();
         }}};
    EarlierInstall earlier;
    for (const auto& [name, wait] : moments) {
        SCOPED_TRACE(name);
        TestApp app({.install = Install::empty});
        cutARestoreShort(app, earlier.package);
        ASSERT_EQ(app.window().phase(), StartupPhase::welcome);
        wait(app);
        app.window().handleLaunch(earlier.package);
        ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
        app->settle();
        // Counts the buttons in the whole window, as a second sheet lying over the first would not
        // be noticed by a search for the text alone.
        EXPECT_EQ(app.window().findChildren<QWidget*>(u"welcome-recover-selected"_s).size(), 1);
        app->click(u"welcome-recover-selected"_s);
        ASSERT_TRUE(reachesTabs(app)) << app->visibleTexts().join(u" | "_s).toStdString();
        EXPECT_EQ(app.state().projects().projects().size(), 2);
        // An offer that was still waiting would come up over the tabs now, so the window is given
        // time to show it.
        app->settle();
        EXPECT_FALSE(app->shows(app.l10n().welcomeRecoverSelectProjects()));
    }
}

// The picker stays unanswered while the user turns to the code instead. Once the code has brought
// the identity back, the first run is over and nothing of it may lie over the tabs.
TEST(WelcomeRecovery, ARecoveryFromACodeClosesThePickerOfAPackage) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    app.fileDialogs.keepsPickersOpen = true;
    openRecoveryStep(app);
    app->click(u"welcome-recover-from-backup"_s);
    ASSERT_TRUE(app.fileDialogs.isPickerOpen());

    app->click(app.l10n().welcomeRecoverQrButton());
    ASSERT_TRUE(app->waitFor(app.l10n().recoveryQrImportTitle()));
    recoverWithCodeOf(earlier, app);
    ASSERT_TRUE(reachesTabs(app));
    EXPECT_FALSE(app.fileDialogs.isPickerOpen()) << "left over the tabs";
    app->settle();
    EXPECT_TRUE(app.window().ui().pages.isAtHome());
    EXPECT_EQ(app.state().identities().localFingerprint(), earlier.identity.fingerprint);
}

TEST(WelcomeRecovery, APackageHandedOverTakesThePlaceOfTheQuestionForACode) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    openRecoveryStep(app);
    // Opens the sheet for a code and lets the package arrive on top of it. It ends with the
    // question about projects on show, ready to be declined or accepted.
    const auto askForACode = [&] {
        app->click(app.l10n().welcomeRecoverQrButton());
        ASSERT_TRUE(app->waitFor(app.l10n().recoveryQrImportTitle()));
        app.window().handleLaunch(earlier.package);
        ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    };
    // Only printed with a failed check, to tell what the window showed at that moment.
    const auto texts = [&] { return app->visibleTexts().join(u" | "_s).toStdString(); };

    // Declining the package leaves the step as it was, with no question left behind.
    askForACode();
    app->goBack();
    ASSERT_TRUE(app->waitForGone(app.l10n().welcomeRecoverSelectProjects()));
    EXPECT_TRUE(app.window().ui().pages.isAtHome()) << texts();
    // Declining must not have loaded an identity either.
    EXPECT_FALSE(app.context().identity.identity());

    // The same package is launched a second time after being declined, and it has to be asked
    // about again.
    askForACode();
    app->click(u"welcome-recover-selected"_s);
    ASSERT_TRUE(reachesTabs(app)) << texts();
    app->settle();
    EXPECT_TRUE(app.window().ui().pages.isAtHome()) << "over the tabs: " << texts();
    EXPECT_EQ(app.state().projects().projects().size(), 2);
}

/// Answers the recovery's questions by closing them, and counts them.
struct ClosingPrompts final : WelcomeRecoveryPrompts {
    QCoro::Task<std::optional<QStringList>> chooseProjects(RecoveryPackageIndex) override {
        ++asked;
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<RecoveryPayload>> askForRecoveryCode() override {
        ++asked;
        co_return std::nullopt;
    }
    void withdrawQuestion() override {}
    void showFileNotOnDevice() override {}
    void showRecoveryFailure(const std::exception_ptr&, bool) override {}

    int asked = 0;
};

/// The first run of an empty install, whose recovery questions are closed as they come.
struct ClosingFlow {
    // Runs after every member has been built, so the prompts can be handed over although they are
    // declared last.
    ClosingFlow() { flow.recovery().setPrompts(&prompts); }

    // The order of the members matters: the flow is built on the services of the app, so the app
    // comes before it and, as members go in reverse, outlives it.
    EarlierInstall earlier;
    TestApp app{TestAppOptions{.install = Install::empty}};
    WelcomeFlow flow{app.context().welcome.services, Locale(u"en"_s)};
    ClosingPrompts prompts;
};

// Covers both ways in: a backup whose reading was under way when the run ended, and a code asked
// for afterwards.
TEST(WelcomeRecovery, AsksNothingOnceTheFirstRunHasEnded) {
    ClosingFlow run;
    // The package is being read as the run ends.
    QCoro::Task<> reading = run.flow.recovery().recoverFromBackup(run.earlier.package);
    run.flow.finishFlow();
    test::await(std::move(reading));
    test::await(run.flow.recovery().recoverFromCode());
    EXPECT_EQ(run.prompts.asked, 0);
}

// The package is put off while the flow is busy, not refused, and its question comes as soon as
// the flow is free again.
TEST(WelcomeRecovery, HoldsAHandedOverPackageUntilNothingElseRuns) {
    ClosingFlow run;
    // Binds the members in the order they are declared, so reordering the struct would silently
    // swap these names or stop the test from compiling.
    auto& [earlier, app, flow, prompts] = run;
    // As while another recovery, or the creation of an identity, runs.
    flow.setRecovering(true);
    flow.recovery().handOver(earlier.package, 1);
    app->settle();
    EXPECT_EQ(prompts.asked, 0);
    flow.setRecovering(false);
    ASSERT_TRUE(test::waitUntil([&] { return prompts.asked == 1; }));

    // The number tells one request from the next: 1 again is ignored although its question was
    // closed, while 2 asks again about the very same package.
    flow.recovery().handOver(earlier.package, 1);
    app->settle();
    EXPECT_EQ(prompts.asked, 1) << "a request is handled once";
    flow.recovery().handOver(earlier.package, 2);
    EXPECT_TRUE(test::waitUntil([&] { return prompts.asked == 2; }));
}

/// Chooses every project of a package once `answer` is settled, unless the question was withdrawn
/// meanwhile, and counts the failures shown.
struct WaitingPrompts final : WelcomeRecoveryPrompts {
    QCoro::Task<std::optional<QStringList>> chooseProjects(RecoveryPackageIndex index) override {
        // Keeps its own number across the wait. If question 1 is withdrawn, the mark stands at 1.
        // Once the answer settles, question 1 gives nothing, as 1 is not above the mark, and
        // question 2 gives every id.
        const int question = ++asked;
        co_await answer.task();
        if (question <= withdrawnUpTo) {
            co_return std::nullopt;
        }
        QStringList ids;
        for (const RecoveryPackageProjectEntry& entry : index.projects) {
            ids.append(entry.id);
        }
        co_return ids;
    }
    QCoro::Task<std::optional<RecoveryPayload>> askForRecoveryCode() override {
        co_return std::nullopt;
    }
    void withdrawQuestion() override {
        // Covers every question asked so far. Before the first one this is 0, so a withdrawal with
        // nothing on show affects no later question.
        withdrawnUpTo = asked;
        ++withdrawals;
    }
    void showFileNotOnDevice() override {}
    void showRecoveryFailure(const std::exception_ptr&, bool) override { ++failures; }

    // One answer serves all the questions. Settled in advance, it lets each question reply as soon
    // as it is asked.
    Promise<> answer;
    int asked = 0;
    int withdrawnUpTo = 0;
    /// Each offer of a package begins by withdrawing the question before it.
    int withdrawals = 0;
    int failures = 0;
};

// Two packages compete for one question. The later one wins, and what is recovered must come from
// it alone.
TEST(WelcomeRecovery, OffersOnePackageAtATime) {
    EarlierInstall earlier;
    EarlierInstall other;
    TestApp app({.install = Install::empty});
    // A flow of its own beside the one in the app's window, on the same services, so its results
    // can be read from the app's state.
    WelcomeFlow flow(app.context().welcome.services, Locale(u"en"_s));
    WaitingPrompts prompts;
    flow.recovery().setPrompts(&prompts);
    bool finished = false;
    QObject::connect(&flow, &WelcomeFlow::finished, [&] { finished = true; });
    // The user's own recovery asks which projects, and the same package arrives meanwhile: the
    // question on show answers for both.
    launch(flow.recovery().recoverFromBackup(earlier.package));
    ASSERT_TRUE(test::waitUntil([&] { return prompts.asked == 1; }));
    flow.recovery().handOver(earlier.package, 1);
    app->settle();
    EXPECT_EQ(prompts.asked, 1);
    EXPECT_EQ(prompts.withdrawnUpTo, 0);

    // Another package takes the place of that question.
    flow.recovery().handOver(other.package, 2);
    ASSERT_TRUE(test::waitUntil([&] { return prompts.asked == 2; }));
    EXPECT_EQ(prompts.withdrawnUpTo, 1);
    // Settles both questions at once. The withdrawn one comes back empty and must neither recover
    // its package nor count as a failure.
    prompts.answer.resolve();
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    app->settle();
    EXPECT_EQ(prompts.failures, 0);
    EXPECT_EQ(app.state().identities().localFingerprint(), other.identity.fingerprint);
    EXPECT_EQ(app.state().projects().projects().size(), 2);
    EXPECT_TRUE(app.context().identity.identity());
}

// A package that arrives while a picker is open is kept until the picker closes. Cancelling then
// leads to the package handed over, and picking a file puts that file in its place.
TEST(WelcomeRecovery, APackageHandedOverWaitsForThePickerOnShow) {
    EarlierInstall picked;
    EarlierInstall handed;
    // How many pickers the user opens, what they do with the last, and the package recovered then.
    const std::tuple<const char*, int, std::optional<QStringList>, const EarlierInstall*> cases[] =
        {{"cancels it", 1, std::nullopt, &handed},
         {"picks a package", 1, {{picked.package}}, &picked},
         {"opens another and cancels that", 2, std::nullopt, &handed}};
    for (const auto& [name, pickers, answer, recovered] : cases) {
        SCOPED_TRACE(name);
        TestApp app({.install = Install::empty});
        const WelcomeServices& base = app.context().welcome.services;
        test::ScriptedFileDialogs picker;
        picker.keepsPickersOpen = true;
        // The same services as the app's except for the picker of the recovery. The fields have to
        // follow the order in which the struct declares them, and one added there must be carried
        // over here as well.
        const WelcomeServices services{.localization = base.localization,
                                       .state = base.state,
                                       .clock = base.clock,
                                       .identity = base.identity,
                                       .bibleMode = base.bibleMode,
                                       .speech = base.speech,
                                       .screenWake = base.screenWake,
                                       .fileDialogs = base.fileDialogs,
                                       .preferences = base.preferences,
                                       .folders = base.folders,
                                       .starterDownload = base.starterDownload,
                                       .recovery = {.fileDialogs = picker,
                                                    .backupStates = base.recovery.backupStates,
                                                    .makePackages = base.recovery.makePackages,
                                                    .makeApply = base.recovery.makeApply,
                                                    .makeCircles = base.recovery.makeCircles},
                                       .cloudBackup = base.cloudBackup,
                                       .fileDelivery = base.fileDelivery};
        WelcomeFlow flow(services, Locale(u"en"_s));
        WaitingPrompts prompts;
        // Settled before anything is asked, so the question about projects is answered without
        // help and the picker alone decides how the case goes.
        prompts.answer.resolve();
        flow.recovery().setPrompts(&prompts);
        bool finished = false;
        QObject::connect(&flow, &WelcomeFlow::finished, [&] { finished = true; });

        // With two pickers the second opens while the first is still unanswered, so the list of
        // requests grows from 1 to 2. The package is handed over beside each, under a new number,
        // and no offer may begin.
        for (int opened = 1; opened <= pickers; ++opened) {
            launch(flow.recovery().recoverFromBackup());
            ASSERT_EQ(picker.pickRequests.size(), opened);
            flow.recovery().handOver(handed.package, opened);
            app->settle();
            EXPECT_EQ(prompts.withdrawals, 0) << "an offer began beside the picker";
        }
        picker.answerOpenPicker(answer);
        ASSERT_TRUE(test::waitUntil([&] { return finished; }));
        app->settle();
        // One question in all: the package handed over twice is asked about once, and in the case
        // where a file was picked it is not asked about at all.
        EXPECT_EQ(prompts.asked, 1);
        EXPECT_EQ(app.state().identities().localFingerprint(), recovered->identity.fingerprint);
    }
}

TEST(WelcomeRecovery, DrawsNoBoxForAControlCharacterInAProjectName) {
    TestApp app({.install = Install::empty});
    // Shows one project under the given name, takes the picture and closes the sheet again, so
    // both pictures are made from the same starting point and differ only by the name.
    const auto picture = [&](const QString& name) {
        Sheet& sheet = showRecoveryProjectSheet(app.context().ui,
                                                {.projects = {{.id = u"p"_s, .name = name}}});
        app->settle();
        const QImage image = app->find(u"welcome-recovery-projects"_s).grab().toImage();
        sheet.dismiss();
        app->settle();
        return image;
    };
    // The names differ just by two control characters, so a box or a gap drawn for either would
    // make the pictures unequal.
    EXPECT_EQ(picture(u"Lake\u0007 Bible\u001B"_s), picture(u"Lake Bible"_s));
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
    // Started before the sheet is built and stopped after the choice has come back, so building,
    // laying out, ticking and collecting all count towards the longest pause.
    test::WindowBeat beat;
    Sheet& sheet = showRecoveryProjectSheet(app.context().ui, index);
    // Asked for before the button is clicked, so the choice made by the click has someone waiting
    // for it.
    auto chosen = sheet.result<QStringList>();
    app->settle();
    // Screen readers hear which rows are ticked.
    QAccessibleInterface* rows =
        QAccessible::queryAccessibleInterface(&app->find(u"welcome-recovery-projects"_s));
    ASSERT_TRUE(rows);
    // Searches the rows by the name a screen reader would speak. An unknown name gives a state
    // with every flag off, which looks like an unticked row, so the check that Project 1 is ticked
    // comes before the one that it is not.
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
    // 20,000 projects and one repeated row, with Project 1 unticked, give 19,999 ids. They keep
    // the order of the package: p0 comes first, p2 moves up to second place, and p19999 is last,
    // not the repeated p0.
    ASSERT_EQ(ids->size(), count - 1);
    EXPECT_EQ(ids->first(), u"p0"_s);
    EXPECT_EQ(ids->at(1), u"p2"_s);
    EXPECT_EQ(ids->last(), u"p%1"_s.arg(count - 1));
}

} // namespace
} // namespace orvel
