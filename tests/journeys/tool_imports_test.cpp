#include "app/main_window.h"
#include "l10n/display_text.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/tool_exports/sample_exports.h"
#include "support/waiting.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/overlays/snack_bar.h"

#include <QDir>
#include <gtest/gtest.h>

namespace orvel::test {
namespace {

/// A team that moves its earlier work over from other recording tools, each export opened from
/// the file manager into the running window.
class ToolImports : public testing::Test {
protected:
    ToolImports() {
        QDir().mkpath(exports.path());
        writeSampleApmExport(exports);
        writeSampleAvttExport(exports);
        writeSampleBttExport(exports);
    }

    /// Opens an export and puts its takes into a new project under the name that is proposed.
    void importIntoNewProject(const QString& fileName, const QString& proposedName) {
        app.context().ui.snackBars.clear();
        app.window().handleLaunch(exports.filePath(fileName));
        ASSERT_TRUE(app->waitFor(u"import-target-name"_s)) << fileName.toStdString();
        EXPECT_EQ(dynamic_cast<TextField&>(app->find(u"import-target-name"_s)).text(),
                  proposedName);
        app->click(app.l10n().importTargetNewProject());
        app->clickWhenReady(app.l10n().importLabel());
    }

    [[nodiscard]] bool saysAtLast(const QString& message) const {
        return waitUntil([&] { return app.snackBarText().startsWith(message); });
    }

    /// The active project, which an import switches to; its takes must play.
    [[nodiscard]] QList<TranslationRecording> takesOfActiveProject() const {
        const Project* project = app.state().projects().activeProject();
        EXPECT_TRUE(project);
        auto takes = project ? app.state().takes().recordingsForProjectId(project->id)
                             : QList<TranslationRecording>();
        for (const TranslationRecording& take : takes) {
            EXPECT_GT(decodeAudioFile(take.filePath).size(), 0) << take.filePath.toStdString();
        }
        return takes;
    }

    [[nodiscard]] QString activeProjectName() const {
        const Project* project = app.state().projects().activeProject();
        return project ? project->name : QString();
    }

    TestApp app;
    QDir exports{app.profile.outsidePath(u"exports"_s)};
};

TEST_F(ToolImports, BringsInAnExportOfEachToolAsAProjectOfItsOwn) {
    const AppLocalizations& l10n = app.l10n();

    ASSERT_NO_FATAL_FAILURE(importIntoNewProject(u"apm_two_passages.ptf"_s, u"Luke — Hausa"_s));
    EXPECT_TRUE(saysAtLast(l10n.avttImportSummary(2, 2)));
    EXPECT_EQ(activeProjectName(), u"Luke — Hausa"_s);
    const auto apm = takesOfActiveProject();
    ASSERT_EQ(apm.size(), 2);
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::share);

    ASSERT_NO_FATAL_FAILURE(
        importIntoNewProject(u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s, u"My Project"_s));
    EXPECT_TRUE(saysAtLast(l10n.avttImportSummary(3, 3)));
    // It offers the texts of the takes too; this team has none to bring.
    ASSERT_TRUE(app->waitFor(l10n.cancelButton()));
    app->click(l10n.cancelButton());
    EXPECT_EQ(activeProjectName(), u"My Project"_s);
    const auto avtt = takesOfActiveProject();
    ASSERT_EQ(avtt.size(), 3);
    const auto luke =
        std::ranges::find(avtt, u"42001001-42001004"_s, &TranslationRecording::indexReference);
    ASSERT_NE(luke, avtt.end());
    EXPECT_FALSE(luke->verseMarkers.isEmpty()) << "its timecodes became verse markers";

    // Opened again, nothing is doubled and the message says where the takes went.
    app.context().ui.snackBars.clear();
    app.window().handleLaunch(exports.filePath(u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s));
    ASSERT_TRUE(app->waitFor(u"Already imported to this device as \"\u2068My Project\u2069\"."_s));
    app->click(l10n.continueButton());
    ASSERT_TRUE(app->waitFor(l10n.cancelButton())) << "the texts are offered again";
    app->click(l10n.cancelButton());
    EXPECT_EQ(takesOfActiveProject().size(), 3);

    ASSERT_NO_FATAL_FAILURE(importIntoNewProject(u"btt_mark.zip"_s, u"Mark — Kiswahili"_s));
    EXPECT_TRUE(saysAtLast(l10n.avttImportSummary(2, 2)));
    EXPECT_EQ(activeProjectName(), u"Mark — Kiswahili"_s);
    const auto btt = takesOfActiveProject();
    ASSERT_EQ(btt.size(), 2);
    const auto mark =
        std::ranges::find(btt, u"41001003-41001005"_s, &TranslationRecording::indexReference);
    ASSERT_NE(mark, btt.end());
    EXPECT_EQ(mark->verseMarkers.size(), 3);

    // The tool's own container is not an export.
    app.context().ui.snackBars.clear();
    app.window().handleLaunch(exports.filePath(u"mark.tr"_s));
    EXPECT_TRUE(saysAtLast(withFileEndingsIsolated(l10n.bttContainerUseZip())));
    EXPECT_EQ(app.state().projects().projects().size(), 4);
}

} // namespace
} // namespace orvel::test
