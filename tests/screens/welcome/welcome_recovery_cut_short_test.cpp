#include "welcome_recovery_fixture.h"

#include "app/main_window.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/backup/restore_journal.h"
#include "services/security/secure_store_keys.h"
#include "services/welcome/welcome_recovery.h"
#include "support/app/test_app.h"
#include "support/waiting.h"
#include "utils/files.h"

#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::Install;
using test::TestApp;

/// A moment of a restore at which the power goes: from then on nothing reaches the disk or the
/// keychain.
struct CutAt {
    const char* name;
    std::function<bool(const TestApp&)> reached;
};

TEST(WelcomeRecovery, ARestoreCutShortAnywhereIsTakenBackAndOfferedAgain) {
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
        watch.stop();
        QObject::disconnect(storeWatch);
        app.secrets.onCall = nullptr;
        // A bundle that the restore had decrypted to import, as a kill leaves it.
        const QString waiting = recoveryImportBundlePath(app.context().folders, 0);
        ensureFolder(QFileInfo(waiting).path());
        writeFileDurably(waiting, "sealed");
        app.stop();
        app.secrets.hanging = false;
        app.start();

        // Nothing of it is left, and the same package is offered again.
        EXPECT_EQ(app.window().phase(), StartupPhase::welcome);
        EXPECT_EQ(app.takeSnackBars(), QStringList{app.l10n().welcomeRecoverTakenBack()});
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
    app.window().openFile(package);
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    const QMetaObject::Connection watch =
        QObject::connect(&app.state(), &OrvelAppState::changed, [&] {
            if (!app.state().takes().recordingsForProjectId(u"mark"_s).isEmpty()) {
                app.profile.disk().setFailing(true);
                app.secrets.hanging = true;
            }
        });
    app->click(u"welcome-recover-selected"_s);
    ASSERT_TRUE(test::waitUntil([&] { return app.secrets.hanging; }));
    QObject::disconnect(watch);
    app.stop();
    app.secrets.hanging = false;
    app.profile.disk().setFailing(false);
    app.start();
}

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
        EXPECT_EQ(app.window().findChildren<QWidget*>(u"welcome-recover-selected"_s).size(), 1);
        app->click(u"welcome-recover-selected"_s);
        ASSERT_TRUE(reachesTabs(app)) << app->visibleTexts().join(u" | "_s).toStdString();
        EXPECT_EQ(app.state().projects().projects().size(), 2);
        app->settle();
        EXPECT_FALSE(app->shows(app.l10n().welcomeRecoverSelectProjects()));
    }
}

} // namespace
} // namespace orvel
