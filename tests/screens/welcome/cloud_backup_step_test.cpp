#include "app/main_window.h"
#include "app/new_team_welcome.h"
#include "l10n/display_text.h"
#include "screens/welcome/welcome_walk.h"
#include "support/app/test_app.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/tool_exports/sample_exports.h"
#include "support/ui/accessible_controls.h"
#include "views/cloud_backup/cloud_status_banner.h"
#include "views/kit/controls/label.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::Install;
using test::TestApp;

class WelcomeCloudBackupTest : public testing::Test {
protected:
    test::TestAppOptions withBackend() {
        return {.install = Install::empty,
                .clock = &clock(),
                .cloudBackup = ManagedCloudBackupCloudConfig::fromSettings(
                    _backend.baseUrl().toString(), {}, _backend.anonKey()),
                .trustsTestServers = true};
    }

    static void createProject(TestApp& app) {
        test::enterProject(app);
        app->click(u"Continue"_s);
    }

    static bool reachesTabs(const TestApp& app) {
        return test::waitUntil([&] { return app.window().phase() == StartupPhase::tabs; });
    }

    /// Outlives every application of the tests: a start-up sweep of unsaved recordings may still
    /// ask it for the time after its application has gone.
    static const test::ManualClock& clock() {
        static const test::ManualClock shared;
        return shared;
    }

    test::StandInBackend _backend{clock()};
};

TEST_F(WelcomeCloudBackupTest, SharesTheCodeAndBacksTheNewProjectUp) {
    TestApp app(withBackend());
    // What a crash between writing a payload and queueing its entry left. The new project's
    // backup is the first to load the queue, long before the tabs start the automatic backup.
    const QString left =
        test::makeFile(app.profile.supportPath(u"managed_cloud_backup/payloads/left.bin"_s));
    createProject(app);
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeCloudBackupTitle()));
    app->click(app.l10n().welcomeCloudBackupButton());
    EXPECT_TRUE(app->shows(app.l10n().welcomeCloudBackupSetupTitle()));
    // Leaving without backup comes after the ways to set it up.
    const auto top = [&app](const QString& text) {
        const QWidget& button = app->find(text);
        return button.mapTo(button.window(), QPoint()).y();
    };
    EXPECT_LT(top(app.l10n().backupRecoveryCloudActivateButton()),
              top(app.l10n().welcomeCloudBackupNoSetupButton()));

    app->click(app.l10n().cloudBackupShareIdentityCodeButton());
    EXPECT_TRUE(app->shows(app.l10n().codeCopied()));
    const QStringList lines = app.desktop.clipboard.split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], u"Ana");
    EXPECT_TRUE(lines[1].startsWith(u"orvel:"));

    app->click(app.l10n().backupRecoveryCloudActivateButton());
    ASSERT_TRUE(app->waitFor(app.l10n().backupRecoveryCloudActivatedMessage()));
    EXPECT_FALSE(app->shows(app.l10n().backupRecoveryCloudActivateButton()));
    EXPECT_FALSE(app->shows(app.l10n().backButton()));
    EXPECT_EQ(_backend.confirmedCheckpoints().size(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(left); }));
    app->click(app.l10n().continueButton());
    EXPECT_TRUE(reachesTabs(app));
}

TEST_F(WelcomeCloudBackupTest, WaitsForTheConnectionAndCanBeLeftWithoutBackup) {
    TestApp app(withBackend());
    createProject(app);
    app->click(app.l10n().welcomeCloudBackupButton());
    app.network.setKinds({});
    EXPECT_TRUE(app->waitFor(app.l10n().cloudBackupActivateOffline()));
    EXPECT_FALSE(app->find(app.l10n().backupRecoveryCloudActivateButton()).isEnabled());
    app.network.setKinds({ConnectionKind::wifi});
    EXPECT_TRUE(test::waitUntil(
        [&] { return app->find(app.l10n().backupRecoveryCloudActivateButton()).isEnabled(); }));

    app->goBack();
    EXPECT_TRUE(app->shows(app.l10n().welcomeCloudBackupTitle()));
    app->goBack();
    EXPECT_TRUE(app->shows(app.l10n().welcomeCloudBackupTitle()));
    app->click(app.l10n().welcomeCloudBackupButton());
    // Going back silences the setup's prompt, as going back does on every step.
    const QStringList& calls = app.speech.speech.calls;
    ASSERT_TRUE(test::waitUntil([&] { return calls.last() == u"speak"; }));
    app->click(app.l10n().backButton());
    EXPECT_TRUE(app->shows(app.l10n().welcomeCloudBackupTitle()));
    EXPECT_TRUE(test::waitUntil([&] { return calls.last() == u"stop"; }));
    app->click(app.l10n().welcomeCloudBackupNoSetupButton());
    EXPECT_TRUE(reachesTabs(app));
    EXPECT_TRUE(_backend.requestsTo(u"enroll-project"_s).isEmpty());
}

// By the keyboard: the setup view starts at its first action, and Back from it returns to the
// button that opened it, rather than losing the focus with the button that hides.
TEST_F(WelcomeCloudBackupTest, KeepsTheKeyboardBetweenItsViews) {
    TestApp app(withBackend());
    createProject(app);
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeCloudBackupTitle()));
    const QString setUp = app.l10n().welcomeCloudBackupButton();
    app->find(setUp).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->shows(app.l10n().welcomeCloudBackupSetupTitle()));
    EXPECT_TRUE(test::waitUntil([&] {
        return test::focusedName() == app.l10n().cloudBackupShareIdentityCodeButton();
    })) << test::focusedName().toStdString();
    app->find(app.l10n().backButton()).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->shows(app.l10n().welcomeCloudBackupTitle()));
    EXPECT_TRUE(test::waitUntil([&] { return test::focusedName() == setUp; }))
        << test::focusedName().toStdString();
}

TEST_F(WelcomeCloudBackupTest, IsLeftOnceByAQuickSecondPress) {
    TestApp app(withBackend());
    createProject(app);
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeCloudBackupTitle()));
    // The tabs come only once the identity is read again, and the step stays under the pointer
    // until then.
    QWidget& leave = app->find(app.l10n().welcomeCloudBackupNoSetupButton());
    QTest::mouseClick(&leave, Qt::LeftButton);
    QTest::mouseClick(&leave, Qt::LeftButton);
    EXPECT_TRUE(reachesTabs(app));
}

// The step stays on the screen until the tabs come: what is pressed there meanwhile changes
// nothing.
TEST_F(WelcomeCloudBackupTest, TakesNoMorePressesOnceLeft) {
    // The window holds the ended run while the identity is read back.
    const auto leave = [](TestApp& app) {
        app.secrets.hanging = true;
        QTest::mouseClick(&app->find(app.l10n().welcomeCloudBackupNoSetupButton()), Qt::LeftButton);
        return app.window().phase() == StartupPhase::welcome;
    };
    {
        TestApp app(withBackend());
        createProject(app);
        ASSERT_TRUE(app->waitFor(app.l10n().welcomeCloudBackupTitle()));
        QWidget& setUp = app->find(app.l10n().welcomeCloudBackupButton());
        ASSERT_TRUE(leave(app));
        QTest::mouseClick(&setUp, Qt::LeftButton);
        QTest::keyClick(&setUp, Qt::Key_Space);
        EXPECT_FALSE(app->shows(app.l10n().welcomeCloudBackupSetupTitle()));
        app.secrets.release();
        EXPECT_TRUE(reachesTabs(app));
    }
    TestApp app(withBackend());
    createProject(app);
    app->click(app.l10n().welcomeCloudBackupButton());
    QWidget& activate = app->find(app.l10n().backupRecoveryCloudActivateButton());
    ASSERT_TRUE(test::waitUntil([&] { return activate.isEnabled(); }));
    ASSERT_TRUE(leave(app));
    app->goBack();
    QTest::keyClick(&activate, Qt::Key_Space);
    EXPECT_TRUE(app->shows(app.l10n().welcomeCloudBackupSetupTitle())) << "not back to the choice";
    app.secrets.release();
    EXPECT_TRUE(reachesTabs(app));
    EXPECT_TRUE(_backend.requestsTo(u"enroll-project"_s).isEmpty());
}

// Nobody answers at the backend's address, and the session's reason is in English.
TEST_F(WelcomeCloudBackupTest, SetsAReasonInAnotherLanguageApartInTheFailure) {
    TestApp app({.install = Install::empty,
                 .language = u"ar"_s,
                 .cloudBackup = ManagedCloudBackupCloudConfig::fromSettings(
                     u"https://127.0.0.1:9"_s, {}, u"anon"_s)});
    const AppLocalizations& l10n = app.l10n();
    fillWelcomeForANewTeam(app, u"Amina"_s);
    app->click(l10n.continueButton());
    app->click(l10n.welcomeCloudBackupButton());
    app->click(l10n.backupRecoveryCloudActivateButton());
    const QString failed = l10n.backupRecoveryCloudFailed({});
    QString shown;
    ASSERT_TRUE(test::waitUntil([&] {
        for (const Label* text : app->find<CloudStatusBanner>().findChildren<Label*>()) {
            if (text->text().startsWith(failed)) {
                shown = text->text();
            }
        }
        return !shown.isEmpty();
    }));
    const QString reason = shown.mid(failed.size());
    EXPECT_EQ(reason, isolated(reason.mid(1, reason.size() - 2))) << qPrintable(shown);
}

TEST_F(WelcomeCloudBackupTest, FollowsAnImportToo) {
    TestApp app(withBackend());
    QDir samples(app.profile.outsidePath(u"samples"_s));
    QDir().mkpath(samples.path());
    test::writeSampleApmExport(samples);
    app->click(u"Continue"_s);
    app.fileDialogs.filesToPick = {{samples.filePath(u"apm_two_passages.ptf"_s)}};
    app->click(u"Import from another app"_s);
    ASSERT_TRUE(app->waitFor(u"2 recordings ready to import"_s));
    app->type(u"Ana"_s);
    app->click(u"Continue"_s);
    EXPECT_TRUE(app->waitFor(app.l10n().welcomeCloudBackupTitle()));
    app->click(app.l10n().welcomeCloudBackupNoSetupButton());
    EXPECT_TRUE(reachesTabs(app));
}

TEST_F(WelcomeCloudBackupTest, IsSkippedWithoutABackend) {
    TestApp app({.install = Install::empty});
    createProject(app);
    EXPECT_TRUE(reachesTabs(app));
}

} // namespace
} // namespace orvel
