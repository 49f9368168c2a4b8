/*
 * Drives the recovery of an identity from a pasted code, both alone and where it meets an open
 * file picker, a package handed over, or the note of a failed set-up. Each test makes an earlier
 * install as the source of the code or package, then starts an empty application and walks it to
 * the recovery step. The code travels through the system clipboard, which test and application
 * share. The stores are looked at after the tabs are reached, since recovery runs on past the
 * click.
 */
#include "welcome_recovery_fixture.h"

#include "app/main_window.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "services/welcome/welcome_flow.h"
#include "services/welcome/welcome_recovery.h"
#include "support/app/test_app.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "views/kit/overlays/page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::Install;
using test::TestApp;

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
    // The beat starts before the paste and stops once the window has settled, so a pause caused by
    // handling the long text falls inside the measurement.
    test::WindowBeat beat;
    app->click(app.l10n().pasteCodeHint());
    app->settle();
    beat.stop();
    EXPECT_LT(beat.longestPause(), 1000);
    EXPECT_TRUE(app->shows(app.l10n().invalidCode()));

    recoverWithCodeOf(earlier, app);
    ASSERT_TRUE(reachesTabs(app));
    // The code carries the seed alone: the fingerprint comes back, while the two projects of the
    // earlier install do not.
    EXPECT_EQ(app.state().identities().localFingerprint(), earlier.identity.fingerprint);
    EXPECT_TRUE(app.state().projects().projects().isEmpty());
}

// A set-up that failed and could not remove the identity it made leaves the note that a first
// run was cut short. A recovered identity is the user's own and must outlive it.
TEST(WelcomeRecovery, KeepsARecoveredIdentityAfterASetUpThatLeftItsNote) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    app.context().preferences.setBool(unconfirmedIdentityKey, true);
    // The flush is awaited so that the note is stored before the recovery begins.
    ASSERT_TRUE(test::await(app.context().preferences.flush()));
    openRecoveryStep(app);
    app->click(app.l10n().welcomeRecoverQrButton());
    recoverWithCodeOf(earlier, app);
    ASSERT_TRUE(reachesTabs(app));

    app.restart();
    ASSERT_TRUE(reachesTabs(app));
    EXPECT_EQ(app.state().identities().localFingerprint(), earlier.identity.fingerprint);
    EXPECT_TRUE(test::await(app.context().identity.hasPersistedIdentity()));
}

TEST(WelcomeRecovery, ARecoveryFromACodeClosesThePickerOfAPackage) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    // The picker stays open unanswered, so the recovery by code begins while the one by package is
    // still waiting for its file.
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
    const auto askForACode = [&] {
        app->click(app.l10n().welcomeRecoverQrButton());
        ASSERT_TRUE(app->waitFor(app.l10n().recoveryQrImportTitle()));
        // The package arrives while the sheet for the code is still on show.
        app.window().handleLaunch(earlier.package);
        ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    };
    // What is streamed to a gtest check is evaluated only when it fails, so this lists what the
    // window shows at that moment.
    const auto texts = [&] { return app->visibleTexts().join(u" | "_s).toStdString(); };

    // Declining the package leaves the step as it was, with no question left behind.
    askForACode();
    app->goBack();
    ASSERT_TRUE(app->waitForGone(app.l10n().welcomeRecoverSelectProjects()));
    EXPECT_TRUE(app.window().ui().pages.isAtHome()) << texts();
    EXPECT_FALSE(app.context().identity.identity());

    askForACode();
    app->click(u"welcome-recover-selected"_s);
    ASSERT_TRUE(reachesTabs(app)) << texts();
    app->settle();
    EXPECT_TRUE(app.window().ui().pages.isAtHome()) << "over the tabs: " << texts();
    // Both projects start out ticked, so recovering without touching the rows brings back two.
    EXPECT_EQ(app.state().projects().projects().size(), 2);
}

} // namespace
} // namespace orvel
