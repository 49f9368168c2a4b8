// Kills a first run while it imports another recording tool's export, and checks that the next
// start leads back to the welcome with nothing of the attempt left, from where the import can be
// made again.

#include "app/main_window.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/security/identity_service.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/child_test.h"
#include "support/tool_exports/tool_export_fixtures.h"
#include "support/waiting.h"
#include "utils/zip/zip_writer.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::Install;
using test::TestApp;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_FIRST_IMPORT_PROFILE";
/// Enough takes, each long enough to convert, for the import to be seen between its first take
/// and its last.
constexpr int takeCount = 8;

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

/// From the first step to the import of the export under the name Ana.
void startTheImport(TestApp& app, const QString& base) {
    app->click(u"Continue"_s);
    ASSERT_TRUE(app->waitFor(u"Already have data?"_s));
    app.fileDialogs.filesToPick = {{exportPath(base)}};
    app->click(u"Import from another app"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeImportRecognized(takeCount)));
    app->type(u"Ana"_s);
    app->click(u"Continue"_s);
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

} // namespace
} // namespace orvel
