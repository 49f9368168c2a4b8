// Kills a first run while it sets up a new install, restores one from a recovery package or
// imports another recording tool's export, and checks that the next start finds the whole install
// or nothing of it, and that nothing of an attempt cut short stands in the way of the next.

#include "app/main_window.h"
#include "models/projects/project_type.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "screens/welcome/earlier_package.h"
#include "services/security/identity_service.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/child_test.h"
#include "support/tool_exports/tool_export_fixtures.h"
#include "support/waiting.h"
#include "utils/zip/zip_writer.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::Install;
using test::TestApp;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_FIRST_IMPORT_PROFILE";
constexpr const char* setupVariable = "ORVEL_INTERRUPTED_FIRST_SETUP_PROFILE";
constexpr const char* restoreVariable = "ORVEL_INTERRUPTED_FIRST_RESTORE_PROFILE";
constexpr const char* importVariable = "ORVEL_FIRST_IMPORT_KILLED_ANYWHERE_PROFILE";
/// Enough takes, each long enough to convert, for the import to be seen between its first take
/// and its last.
constexpr int takeCount = 8;
/// Kills at random moments, each in a first run of its own.
constexpr int lives = 4;

QString exportPath(const QString& base) {
    return QDir(base).filePath(u"outside/AVTT-Mark_2024_05_01T10_20_30Z.zip"_s);
}

void writeExport(const QString& base) {
    QDir().mkpath(QFileInfo(exportPath(base)).path());
    ZipWriter zip(exportPath(base));
    for (int take = 0; take < takeCount; ++take) {
        zip.addBytes(u"Mark 1.%1-%2-audio.mp3"_s.arg(2 * take + 1).arg(2 * take + 2),
                     test::encodedAudio(test::tone(220 + 40 * take, 20s), u"take.mp3"_s));
    }
    zip.finish();
}

/// From the first step to the name Ana typed beside the export that was read.
void readTheExport(TestApp& app, const QString& base) {
    app->click(u"Continue"_s);
    ASSERT_TRUE(app->waitFor(u"Already have data?"_s));
    app.fileDialogs.filesToPick = {{exportPath(base)}};
    app->click(u"Import from another app"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeImportRecognized(takeCount)));
    app->type(u"Ana"_s);
}

/// From the first step to the import of the export under the name Ana.
void startTheImport(TestApp& app, const QString& base) {
    ASSERT_NO_FATAL_FAILURE(readTheExport(app, base));
    app->click(u"Continue"_s);
}

QString packagePath(const QString& base) {
    return QDir(base).filePath(u"outside/backup.orvel-backup"_s);
}

/// From the first step to the project Stories of the type media, by Ana, ready to be made.
void enterNewSetup(TestApp& app) {
    app->click(app.l10n().continueButton());
    app->click(app.l10n().welcomeStartNewButton());
    app->type(u"Ana"_s);
    app->click(app.l10n().continueButton());
    ASSERT_TRUE(app->waitFor(app.l10n().projectTypeLabel()));
    app->fill(app->find(app.l10n().projectName()), u"Stories"_s);
    app->click(localizedLabel(ProjectType::media, app.l10n()));
}

/// From a package that shows its projects to the restore of all of them.
void restoreThePackage(TestApp& app) {
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    app->click(u"welcome-recover-selected"_s);
}

bool reachesTabs(const TestApp& app) {
    return test::waitUntil([&] { return app.window().phase() == StartupPhase::tabs; });
}

/// In a child: tells the parent `beforeTheTap`, taps `control` to make the install, and waits on
/// the tabs for the kill, wherever it lands.
void tapAndAwaitTheKill(TestApp& app, const char* beforeTheTap, const QString& control) {
    test::tellParent(beforeTheTap);
    app->click(control);
    ASSERT_TRUE(reachesTabs(app));
    test::tellParentAndAwaitTheKill("on the tabs");
}

/// A first run that a child makes and that is killed at a random moment, and what the start after
/// the kill must find.
struct KilledFirstRun {
    /// Its value is the profile's folder, which each life has anew.
    test::ChildTest child;
    /// What the child says just before the tap that begins to make the install.
    QByteArrayView beforeTheTap;
    /// About as long as making the install takes, so that a kill lands before, in or after it.
    std::chrono::microseconds within;
    std::function<void(const QString& base)> prepare = [](const QString&) {};
    /// Checks an install that the start finds whole.
    std::function<void(const TestApp& app, const QList<Project>& projects)> expectWhole;
    /// Makes the first run again, on a start that found nothing of the last one.
    std::function<void(TestApp& app, const QString& base)> makeAgain;
};

void killAtRandomMoments(const KilledFirstRun& run) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int life = 0; life < lives; ++life) {
        SCOPED_TRACE(life);
        const QTemporaryDir base;
        run.prepare(base.path());
        test::ChildTest child = run.child;
        child.value = base.path();
        ASSERT_TRUE(test::killChildTestOnLine(child, run.beforeTheTap, run.within, random));

        TestApp app{{.install = Install::empty, .profileBase = base.path()}};
        app->settle();
        const bool hasIdentity = test::await(app.context().identity.hasPersistedIdentity());
        const QList<Project> projects = app.state().projects().allProjectsIncludingDeleted();
        if (app.window().phase() == StartupPhase::tabs) {
            ASSERT_TRUE(hasIdentity);
            run.expectWhole(app, projects);
            continue;
        }
        ASSERT_EQ(app.window().phase(), StartupPhase::welcome);
        EXPECT_FALSE(hasIdentity);
        EXPECT_TRUE(projects.isEmpty());
        EXPECT_TRUE(app.state().takes().currentRecordings().isEmpty());
        EXPECT_TRUE(app.state().identities().localFingerprint().isEmpty());
        ASSERT_NO_FATAL_FAILURE(run.makeAgain(app, base.path()));
        EXPECT_TRUE(reachesTabs(app));
    }
}

/// In the child: a first run from the export, which stops once some of its takes are in and
/// others are not, and waits there to be killed.
TEST(InterruptedFirstImport, ChildImportsAnExport) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    TestApp app{{.install = Install::empty, .profileBase = base}};
    ASSERT_NO_FATAL_FAILURE(startTheImport(app, base));
    ASSERT_TRUE(test::waitUntil([&] {
        for (int done = 1; done < takeCount; ++done) {
            if (app->shows(app.l10n().welcomeImportProgress(done, takeCount))) {
                return true;
            }
        }
        return false;
    }));
    // Nothing more lands: the interface thread, which files the takes, holds still.
    test::tellParentAndAwaitTheKill("importing");
}

TEST(InterruptedFirstImport, AKilledImportLeadsBackToTheWelcomeWithNothingLeft) {
    const QTemporaryDir base;
    writeExport(base.path());
    ASSERT_TRUE(test::killChildTestOnLine(
        {u"InterruptedFirstImport.ChildImportsAnExport"_s, profileVariable, base.path()},
        "importing"));

    TestApp app{{.install = Install::empty, .profileBase = base.path()}};
    EXPECT_EQ(app.window().phase(), StartupPhase::welcome);
    EXPECT_TRUE(
        test::waitUntil([&] { return app.snackBarText() == app.l10n().importCutShortUndone(); }));
    EXPECT_FALSE(test::await(app.context().identity.hasPersistedIdentity()));
    EXPECT_TRUE(app.state().projects().allProjectsIncludingDeleted().isEmpty());
    EXPECT_TRUE(app.state().takes().currentRecordings().isEmpty());

    // The same export, once more, becomes the first project.
    ASSERT_NO_FATAL_FAILURE(startTheImport(app, base.path()));
    ASSERT_TRUE(test::waitUntil([&] { return app.window().phase() == StartupPhase::tabs; }));
    const Project* project = app.state().projects().activeProject();
    ASSERT_TRUE(project);
    EXPECT_EQ(app.state().takes().takesInProject(project->id).size(), takeCount);
}

/// In the child: a new setup by Ana, killed anywhere from the tap that makes the install to the
/// tabs.
TEST(InterruptedFirstRun, ChildSetsUpANewInstall) {
    ORVEL_CHILD_TEST_VALUE(base, setupVariable);
    TestApp app{{.install = Install::empty, .profileBase = base}};
    ASSERT_NO_FATAL_FAILURE(enterNewSetup(app));
    tapAndAwaitTheKill(app, "submitting", app.l10n().continueButton());
}

TEST(InterruptedFirstRun, AKilledSetUpLeavesTheWholeInstallOrNoneOfIt) {
    killAtRandomMoments({
        .child = {u"InterruptedFirstRun.ChildSetsUpANewInstall"_s, setupVariable},
        .beforeTheTap = "submitting",
        .within = 80ms,
        .expectWhole =
            [](const TestApp& app, const QList<Project>& projects) {
                ASSERT_EQ(projects.size(), 1);
                EXPECT_EQ(projects[0].name, u"Stories"_s);
                EXPECT_EQ(projects[0].creatorFingerprint,
                          app.state().identities().localFingerprint());
            },
        .makeAgain =
            [](TestApp& app, const QString&) {
                ASSERT_NO_FATAL_FAILURE(enterNewSetup(app));
                app->click(app.l10n().continueButton());
            },
    });
}

/// In the child: a restore of both projects of the package, killed anywhere from the tap that
/// starts it to the tabs.
TEST(InterruptedFirstRun, ChildRestoresAPackage) {
    ORVEL_CHILD_TEST_VALUE(base, restoreVariable);
    TestApp app{{.install = Install::empty, .profileBase = base}};
    app.window().openFile(packagePath(base));
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
    tapAndAwaitTheKill(app, "restoring", u"welcome-recover-selected"_s);
}

TEST(InterruptedFirstRun, AKilledRestoreLeavesTheWholeInstallOrOffersThePackageAgain) {
    DeviceIdentity earlier;
    killAtRandomMoments({
        .child = {u"InterruptedFirstRun.ChildRestoresAPackage"_s, restoreVariable},
        .beforeTheTap = "restoring",
        .within = 700ms,
        .prepare =
            [&earlier](const QString& base) {
                earlier = test::writeEarlierPackage(packagePath(base));
            },
        .expectWhole =
            [&earlier](const TestApp& app, const QList<Project>& projects) {
                EXPECT_EQ(app.state().identities().localFingerprint(), earlier.fingerprint);
                ASSERT_EQ(projects.size(), 2);
                for (const QString& id : {u"mark"_s, u"ruth"_s}) {
                    EXPECT_EQ(app.state().takes().recordingsForProjectId(id).size(), 1)
                        << id.toStdString();
                }
            },
        // Once it had begun, the restore is offered again from the same package; before, the
        // package is opened again as at first.
        .makeAgain =
            [](TestApp& app, const QString& base) {
                if (app.snackBarText() != app.l10n().welcomeRecoverTakenBack()) {
                    app.window().openFile(packagePath(base));
                }
                ASSERT_NO_FATAL_FAILURE(restoreThePackage(app));
            },
    });
}

/// In the child: a first run from the export, killed anywhere from the tap that starts the import
/// to the tabs.
TEST(InterruptedFirstRun, ChildImportsAnExportToTheEnd) {
    ORVEL_CHILD_TEST_VALUE(base, importVariable);
    TestApp app{{.install = Install::empty, .profileBase = base}};
    ASSERT_NO_FATAL_FAILURE(readTheExport(app, base));
    tapAndAwaitTheKill(app, "importing", u"Continue"_s);
}

TEST(InterruptedFirstRun, AKilledImportLeavesTheWholeProjectOrNoneOfIt) {
    killAtRandomMoments({
        .child = {u"InterruptedFirstRun.ChildImportsAnExportToTheEnd"_s, importVariable},
        .beforeTheTap = "importing",
        .within = 3s,
        .prepare = writeExport,
        .expectWhole =
            [](const TestApp& app, const QList<Project>& projects) {
                ASSERT_EQ(projects.size(), 1);
                EXPECT_EQ(app.state().takes().takesInProject(projects[0].id).size(), takeCount);
            },
        .makeAgain = startTheImport,
    });
}

} // namespace
} // namespace orvel
