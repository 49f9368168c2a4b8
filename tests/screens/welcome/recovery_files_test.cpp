// What the first run's restore makes of files that are no recovery package.

#include "screens/welcome/earlier_package.h"
#include "services/backup/restore_journal.h"
#include "services/security/identity_service.h"
#include "support/app/test_app.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "views/kit/overlays/snack_bar.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orvel {
namespace {

using test::Install;
using test::TestApp;

TEST(WelcomeRecoveryFiles, RefusesWhatIsNoPackageAndLeavesTheStepAsItWas) {
    TestApp app({.install = Install::empty});
    QDir odd(app.profile.outsidePath(u"odd"_s));
    odd.mkpath(u"folder.orvel-backup"_s);
    // A pipe would hold its reader until someone wrote to it; a link to it is no better.
    const QString pipe = odd.filePath(u"pipe.orvel-backup"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QFile::link(pipe, odd.filePath(u"link.orvel-backup"_s));
    const QString whole = odd.filePath(u"whole.orvel-backup"_s);
    test::writeEarlierPackage(whole);
    QFile package(whole);
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    test::makeFile(odd.filePath(u"half.orvel-backup"_s), package.read(package.size() / 2));
    test::makeFile(odd.filePath(u"empty.orvel-backup"_s), {});

    app->click(app.l10n().continueButton());
    app->click(app.l10n().welcomeRestoreBackupButton());
    for (const QString& name : {u"pipe"_s, u"link"_s, u"folder"_s, u"half"_s, u"empty"_s}) {
        // Each file is to bring its own message, not to find the one before still showing.
        app.context().ui.snackBars.clear();
        app.fileDialogs.filesToPick = {{odd.filePath(name + u".orvel-backup"_s)}};
        app->click(app.l10n().welcomeRecoverButton());
        ASSERT_TRUE(test::waitUntil([&] {
            return app.snackBarText() == app.l10n().welcomeRecoverFailed() &&
                   app->find(u"welcome-recover-from-backup"_s).isEnabled();
        })) << name.toStdString();
        EXPECT_FALSE(app->shows(app.l10n().welcomeRecoverSelectProjects())) << name.toStdString();
    }
    EXPECT_FALSE(test::await(app.context().identity.hasPersistedIdentity()));
    EXPECT_FALSE(readRestoreJournal(app.context().preferences));
}

} // namespace
} // namespace orvel
