// The workbooks of the active project's progress, delivered to a file.

#include "services/assist_reports/progress_workbooks.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/bundles/exports/tracking_export_service.h"
#include "support/delivery/delivery_rig.h"
#include "support/delivery/scripted_delivery_view.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QFileInfo>
#include <gmock/gmock.h>

namespace orvel {
namespace {

using test::await;
using testing::ElementsAre;

// Sets up an install with one active project holding one take, and records the signals of the
// exporter, so tests can compare whole sequences of busy states and outcomes.
class ProgressWorkbooksTest : public testing::Test {
protected:
    // The choice of readable comments is passed on to the install while it is being built, which
    // lets a derived fixture begin with comments that cannot be read.
    explicit ProgressWorkbooksTest(
        test::TestInstall::Comments comments = test::TestInstall::Comments::readable)
        : install(comments) {
        Project project = test::makeProject(u"p1"_s);
        project.name = u"Kano"_s;
        install->projects().createProject(project);
        install->projects().setActiveProject(project.id);
        install.addTake(test::makeTake(u"rec_1"_s, u"passage-1"_s, project.id));
        QObject::connect(&workbooks, &ProgressWorkbooks::exportingChanged,
                         [this](bool exporting) { busy.append(exporting); });
        QObject::connect(&workbooks, &ProgressWorkbooks::finished,
                         [this](WorkbookOutcome outcome) { outcomes.append(outcome); });
    }

    // The order of these members matters: the rig takes its folders from the install, and the
    // exporter uses both.
    test::TestInstall install;
    test::DeliveryRig rig{install.folders()};
    ProgressWorkbooks workbooks{install.state(), install.clock(),
                                std::make_unique<TrackingExportService>(install.folders()),
                                rig.delivery};
    QList<bool> busy;
    QList<WorkbookOutcome> outcomes;
};

// No save target is given to the dialogs, which stands for the cancelled choice. The export is
// still busy once and idle once, but reports neither delivery nor failure.
TEST_F(ProgressWorkbooksTest, AChapterWorkbookWhoseSaveIsCancelledTellsNothing) {
    auto exporting = workbooks.exportChapters(std::make_shared<test::ScriptedDeliveryView>());
    EXPECT_TRUE(busy.isEmpty()) << "the rows are made on a worker while the window goes on";
    await(std::move(exporting));
    EXPECT_THAT(busy, ElementsAre(true, false));
    EXPECT_TRUE(outcomes.isEmpty());
}

// Starts with the comment lists unreadable on the disk, until a test turns that off.
class ProgressWorkbooksOfUnreadComments : public ProgressWorkbooksTest {
protected:
    ProgressWorkbooksOfUnreadComments()
        : ProgressWorkbooksTest(test::TestInstall::Comments::unreadable) {}
};

// The passages' workbook counts the comments: while they cannot be read it fails before anything
// is written or offered, and goes once they can be.
TEST_F(ProgressWorkbooksOfUnreadComments, ThePassagesWorkbookFailsUntilTheyAreRead) {
    const QString target = install.outsidePath(u"Kano.xlsx"_s);
    // A single target serves both exports: the first fails before it opens a dialog, so the target
    // is still there for the second.
    rig.dialogs.saveTargets.append(target);
    const auto view = std::make_shared<test::ScriptedDeliveryView>();

    await(workbooks.exportPassages(view));
    EXPECT_THAT(outcomes, ElementsAre(WorkbookOutcome::failed));
    EXPECT_TRUE(rig.dialogs.suggestedNames.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(workbooks.isExporting());

    // The disk has to be readable before the retry, which loads the lists again.
    install.disk().setListsUnreadable(false);
    install->retryInitialLoad();
    await(workbooks.exportPassages(view));
    // Outcomes add up over the test, so the earlier failure stays in front.
    EXPECT_THAT(outcomes, ElementsAre(WorkbookOutcome::failed, WorkbookOutcome::delivered));
    EXPECT_TRUE(QFileInfo::exists(target));
}

} // namespace
} // namespace orvel
