// The collection share screen's rules and exports, with the screen played by a script.

#include "l10n/localization.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "services/bundles/exports/recordings_zip_export_service.h"
#include "services/bundles/exports/tracking_export_service.h"
#include "services/file_delivery/file_delivery.h"
#include "services/security/exported_file_registry.h"
#include "services/share/collection_share_exports.h"
#include "services/share/collection_share_filter.h"
#include "services/share/scripted_share_view.h"
#include "support/audio/sound.h"
#include "support/busy_pool.h"
#include "support/platform/scripted_desktop.h"
#include "support/platform/scripted_file_dialogs.h"
#include "support/platform/scripted_secure_store.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/zip/zip_reader.h"

#include <gmock/gmock.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::await;
using testing::ElementsAre;

// A tap turns a chip over unless that would leave none on. For statuses the set then comes back
// unchanged; for stages the answer is nullopt, which tells the caller that there is nothing to
// remember.
TEST(CollectionShareChips, TheLastChipOnStaysOn) {
    using enum RecordingStatus;
    EXPECT_EQ(tappedStatusChip({draft, refined}, draft), QSet{refined});
    EXPECT_EQ(tappedStatusChip({refined}, refined), QSet{refined});
    EXPECT_EQ(tappedStatusChip({refined}, affirmed), (QSet{refined, affirmed}));

    const CollectionShareFilter twoStages{.stages = {1, 2}, .noStage = false};
    const CollectionShareFilter oneStage{.stages = {2}, .noStage = false};
    const CollectionShareFilter onlyUnstaged{.stages = {}, .noStage = true};
    // A `tapped` of nullopt stands for the chip of takes without a stage. A `stages` of nullopt
    // means that the tap is refused, and `noStage` is then not compared.
    struct Case {
        const char* name;
        const CollectionShareFilter& filter;
        std::optional<int> tapped;
        std::optional<std::set<int>> stages;
        bool noStage;
    };
    const Case cases[] = {
        {"off", twoStages, 1, std::set{2}, true},
        {"on", oneStage, 3, std::set{2, 3}, true},
        {"the last stage", oneStage, 2, std::nullopt, true},
        {"no stage on", oneStage, std::nullopt, std::set{2}, true},
        {"the last, no stage", onlyUnstaged, std::nullopt, std::nullopt, true},
        {"a stage beside no stage", onlyUnstaged, 1, std::set{1}, true},
    };
    for (const Case& c : cases) {
        // The second argument is what was remembered before the tap. In "off", stage 1 leaves {1,
        // 2} and gives {2}, while noStage comes out true from the memory although the filter shown
        // has it false.
        const auto memory = tappedStageChip(c.filter, {.noStage = true}, c.tapped);
        // Has to stop the test on a mismatch, because the memory is read only when there is one.
        ASSERT_EQ(memory.has_value(), c.stages.has_value()) << c.name;
        if (memory) {
            EXPECT_EQ(memory->stages, c.stages) << c.name;
            EXPECT_EQ(memory->noStage, c.noStage) << c.name;
        }
    }
    // Here stage 1 stays on, so the chip without a stage may go off; with onlyUnstaged above, the
    // same tap was refused.
    const auto off =
        tappedStageChip({.stages = {1}, .noStage = true}, {.noStage = true}, std::nullopt);
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->noStage) << "the chip of the takes without a stage turns over";
}

TEST(CollectionShareFilter, OffersTheTakesOfTheChosenStatusesAndStagesAndSendsEachChosenOne) {
    test::TestInstall install;
    Project staged = test::makeProject(u"staged"_s);
    // Three numbered stages in one project and none in the other make the scope a mixed one.
    staged.stages = {.mode = StageListMode::numbered, .count = 3};
    install->projects().createProject(staged);
    install->projects().createProject(test::makeProject(u"plain"_s));
    install->projects().setActiveProject(u"staged"_s);
    const Pericope early = test::makePericope(u"passage-1"_s, u"43003016-43003018"_s);
    const Pericope late = test::makePericope(u"passage-2"_s, u"43004001-43004003"_s);
    const Pericope unstaged = test::makePericope(u"passage-3"_s, u"43005001-43005003"_s);
    // Copies the passage's reference onto the take, so that both speak of the same verses.
    const auto addTake = [&install](const QString& id, const Pericope& passage,
                                    const QString& projectId, std::optional<int> stage,
                                    RecordingStatus status) {
        TranslationRecording take = test::makeTake(id, passage.id, projectId);
        take.indexReference = passage.indexReference;
        take.stage = stage;
        take.status = status;
        install.addTake(take);
    };
    addTake(u"rec_early"_s, early, u"staged"_s, 2, RecordingStatus::draft);
    // Recorded at a stage that the project's list no longer has.
    addTake(u"rec_late"_s, late, u"staged"_s, 5, RecordingStatus::refined);
    addTake(u"rec_plain"_s, unstaged, u"plain"_s, std::nullopt, RecordingStatus::draft);
    const QSet<QString> scope{u"staged"_s, u"plain"_s};
    const QList<Pericope> passages{early, late, unstaged};

    // The axis comes from the projects in scope, while stagesFor is asked for each take, since
    // takes of different projects follow different stage lists.
    CollectionShareFilter filter{.axis = collectionStageAxis(install.state(), scope),
                                 .stagesFor = [&install](const TranslationRecording& take) {
                                     return install->projects().stagesFor(take);
                                 }};
    ASSERT_TRUE(filter.axis.isOn());
    EXPECT_TRUE(filter.axis.unstaged);
    EXPECT_EQ(filter.axis.count, 3);
    // The project lists three stages, but rec_late was recorded at stage 5. The chips therefore
    // run to 5, or that take could not be chosen by its stage.
    filter.axis.count = collectionStageChipCount(install.state(), scope, filter.axis);
    EXPECT_EQ(filter.axis.count, 5);

    // Holds the filter by reference, so each call sees the changes made to it just before.
    const auto shownIds = [&](const QSet<QString>& selected, const QString& search = {}) {
        QStringList ids;
        for (const Pericope& passage :
             collectionSharePassages(install.state(), passages, scope, filter, selected, search)
                 .shown) {
            ids.append(passage.id);
        }
        return ids;
    };
    // With no stage chosen and noStage on, rec_plain is the only take left.
    filter.noStage = true;
    EXPECT_EQ(shownIds({}), QStringList{unstaged.id}) << "only the takes without a stage";
    // Stages and noStage add up: stage 5 brings rec_late in beside rec_plain, and rec_early at
    // stage 2 stays out.
    filter.stages = {5};
    EXPECT_EQ(shownIds({}), (QStringList{late.id, unstaged.id}));
    filter.noStage = false;
    // Now the staged takes pass, at 2 and 5, and rec_plain does not, although every stage chip is
    // on.
    filter.stages = {1, 2, 3, 4, 5};
    EXPECT_EQ(shownIds({}), (QStringList{early.id, late.id}));

    // A passage that the search hides is still sent; one without a take of a chosen status is not.
    const QSet<QString> chosen{early.id};
    // No passage matches the search, so the list shown is empty, yet the chosen passage still
    // counts as something to export.
    const CollectionSharePassages hidden =
        collectionSharePassages(install.state(), passages, scope, filter, chosen, u"Nowhere"_s);
    EXPECT_TRUE(hidden.shown.isEmpty());
    EXPECT_TRUE(hidden.somethingToExport);
    // rec_late passes the filter as well, but its passage is not chosen, so only one take goes.
    const QList<TranslationRecording> sent =
        selectedCollectionTakes(install.state(), passages, chosen, scope, filter);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().id, u"rec_early"_s);
    // No take is affirmed. The flag and the list of takes must agree on that, or the screen would
    // offer an export with nothing in it.
    filter.statuses = {RecordingStatus::affirmed};
    EXPECT_FALSE(collectionSharePassages(install.state(), passages, scope, filter, chosen, {})
                     .somethingToExport);
    EXPECT_TRUE(
        selectedCollectionTakes(install.state(), passages, chosen, scope, filter).isEmpty());
}

// Stands in for the screen and keeps what it is told. Messages pile up here instead of replacing
// each other, so a test can check the whole sequence.
class ScriptedCollectionView final : public CollectionShareExportView {
public:
    QStringList messages;
    int clears = 0;

    std::shared_ptr<DeliveryView> deliveryView() override {
        return std::make_shared<test::ScriptedDeliveryView>();
    }
    // Counts each call, with or without text, so `clears` at 0 means that no export got as far as
    // touching the messages. An empty text clears and is not recorded.
    void replaceMessages(const QString& text) override {
        ++clears;
        if (!text.isEmpty()) {
            messages.append(text);
        }
    }
};

class CollectionShareExportsTest : public testing::Test {
protected:
    // The install is made together with the fixture, so whether comments can be read has to be
    // decided in the constructor; SetUp() would be too late.
    explicit CollectionShareExportsTest(
        test::TestInstall::Comments comments = test::TestInstall::Comments::readable)
        : install(comments) {}

    // The order matters: the services below are built from the install, the delivery also from the
    // dialogs, desktop and registry, and `exports` from nearly all of them, so it comes after
    // them.
    test::TestInstall install;
    Localization localization;
    test::ScriptedSecureStore secrets;
    test::ScriptedFileDialogs dialogs;
    test::ScriptedDesktopShell desktop;
    ExportedFileRegistry registry{secrets};
    FileDelivery delivery{dialogs, desktop, registry, install.folders()};
    RecordingsZipExportService archives{install.preferences(), install.folders(), install.clock()};
    TrackingExportService workbooks{install.folders()};
    ScriptedCollectionView view;
    CollectionShareExports exports{
        {install.state(), localization, archives, workbooks, delivery, install.clock()}, view};
    QList<TranslationRecording> takes;

    void SetUp() override {
        Project project = test::makeProject(u"p1"_s);
        project.name = u"Kano"_s;
        install->projects().createProject(project);
        install->projects().setActiveProject(project.id);
        TranslationRecording take = test::makeTake(u"rec_a"_s, u"passage-1"_s, project.id);
        // The archive needs real sound, so a tone of 300 ms is written first and the take is added
        // with the path of that file.
        take.filePath = test::writeTakeAudio(install, take.id, test::tone(440, 300ms));
        takes.append(install.addTake(take));
    }

    /// Shows the collection "Lake" of Kano alone, and saves its next file where this says.
    QString viewLake() {
        // A collection of one project is enough: entering its view changes the export name from
        // Kano to Lake.
        install->collections().createCollection(
            {.id = u"both"_s, .name = u"Lake"_s, .projectIds = {u"p1"_s}});
        install->collections().enterCollectionView(u"both"_s);
        const QString target = install.outsidePath(u"Lake.xlsx"_s);
        // Queued for the next save dialog. Without a queued target the dialog counts as cancelled.
        dialogs.saveTargets.append(target);
        return target;
    }
};

TEST_F(CollectionShareExportsTest, TheArchiveIsSavedAndSaysWhere) {
    const QString target = install.outsidePath(u"Kano.zip"_s);
    dialogs.saveTargets.append(target);
    // Notes the state at each change signal. It is connected before the export starts, or the
    // first "true" would be missed.
    QList<bool> busy;
    QObject::connect(&exports, &CollectionShareExports::changed,
                     [&] { busy.append(exports.isExporting()); });

    await(exports.exportArchive(takes, false));

    EXPECT_THAT(busy, ElementsAre(true, false));
    ASSERT_TRUE(QFileInfo::exists(target));
    // The file must open as a ZIP and hold something; its mere existence would not show that.
    EXPECT_FALSE(ZipReader(target).entries().isEmpty());
    // The two marks around the name are Unicode's left-to-right isolate and its end, which keep
    // the file name in order inside a right-to-left sentence.
    EXPECT_THAT(view.messages, ElementsAre(u"ZIP saved: \u2066Kano.zip\u2069"_s));
}

// Each call lacks one thing: first the takes, then the active project. Such a call has to return
// before it reports itself busy or clears a message, which is why both counts stay at 0.
TEST_F(CollectionShareExportsTest, NothingGoesWithoutTakesOrAnActiveProject) {
    int runs = 0;
    QObject::connect(&exports, &CollectionShareExports::changed, [&] { ++runs; });
    await(exports.exportArchive({}, false));
    // An empty id leaves no project active, and no collection is entered in this test either.
    install->projects().setActiveProject(QString());
    await(exports.exportArchive(takes, false));
    await(exports.exportChapterProgress());
    await(exports.exportPerRecording());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(view.clears, 0);
}

TEST_F(CollectionShareExportsTest, TheProgressWorkbookOfTheCollectionIsSaved) {
    install->collections().createCollection(
        {.id = u"both"_s, .name = u"Lake"_s, .projectIds = {u"p1"_s}});
    install->collections().enterCollectionView(u"both"_s);
    EXPECT_EQ(exports.exportName(), u"Lake"_s);
    const QString target = install.outsidePath(u"Lake.xlsx"_s);
    dialogs.saveTargets.append(target);
    await(exports.exportPerRecording());
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_THAT(view.messages, ElementsAre(u"Progress data exported"_s));
    EXPECT_FALSE(exports.isExporting());
}

// A whole Bible's rows are made and written beside the pool that painting waits for, up to the
// saved file.
TEST_F(CollectionShareExportsTest, BothWorkbooksAreMadeWhileTheSharedPoolIsBusy) {
    // The first target is queued here and the second only after the first export, so each workbook
    // lands in a file of its own.
    const QString perRecording = viewLake();
    // The second function tells what has to come about while the pool is still busy: the saved
    // file, not just the finished rows.
    test::awaitBesideBusyPool<void>([&] { return exports.exportPerRecording(); },
                                    [&] { return QFileInfo::exists(perRecording); });
    const QString chapters = install.outsidePath(u"Lake chapters.xlsx"_s);
    dialogs.saveTargets.append(chapters);
    test::awaitBesideBusyPool<void>([&] { return exports.exportChapterProgress(); },
                                    [&] { return QFileInfo::exists(chapters); });
    EXPECT_THAT(view.messages,
                ElementsAre(u"Progress data exported"_s, u"Progress data exported"_s));
}

// No save target is queued, which plays the user closing the dialog. The export still runs from
// busy to idle and clears the old messages once, but a cancelled save is reported neither as
// success nor as failure.
TEST_F(CollectionShareExportsTest, AWorkbookWhoseSaveIsCancelledClearsTheMessagesAndSaysNothing) {
    install->collections().createCollection(
        {.id = u"both"_s, .name = u"Lake"_s, .projectIds = {u"p1"_s}});
    install->collections().enterCollectionView(u"both"_s);
    QList<bool> busy;
    QObject::connect(&exports, &CollectionShareExports::changed,
                     [&] { busy.append(exports.isExporting()); });
    await(exports.exportPerRecording());
    EXPECT_THAT(busy, ElementsAre(true, false));
    EXPECT_EQ(view.clears, 1);
    EXPECT_TRUE(view.messages.isEmpty());
}

// A fixture of its own, because TEST_F builds the class without arguments and the unreadable
// comments must be there before the install first loads.
class CollectionShareOfUnreadComments : public CollectionShareExportsTest {
protected:
    CollectionShareOfUnreadComments()
        : CollectionShareExportsTest(test::TestInstall::Comments::unreadable) {}
};

// The workbook counts the comments: while they cannot be read it fails before anything is
// written or offered, and goes once they can be.
TEST_F(CollectionShareOfUnreadComments, TheProgressWorkbookFailsUntilTheyAreRead) {
    // The target is queued before the failing try and must survive it: the second export saves to
    // this same path.
    const QString target = viewLake();
    const QString failed = u"Export failed. Please try again."_s;
    await(exports.exportPerRecording());
    EXPECT_THAT(view.messages, ElementsAre(failed));
    // No suggested name means that the save dialog was never opened, so the failure came before
    // the user was asked anything.
    EXPECT_TRUE(dialogs.suggestedNames.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(exports.isExporting());

    // The lists have to be readable before the load is retried; the retry would otherwise fail
    // like the first load.
    install.disk().setListsUnreadable(false);
    install->retryInitialLoad();
    await(exports.exportPerRecording());
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_THAT(view.messages, ElementsAre(failed, u"Progress data exported"_s));
}

// A workbook asked for while the comments are still being read is of the collection that was
// shown then, not of what is shown once they are read.
TEST_F(CollectionShareOfUnreadComments, TheProgressWorkbookIsOfTheCollectionShownWhenAskedFor) {
    const QString target = viewLake();
    // The lists turn from unreadable to stalled, so the retried load starts but cannot finish, and
    // the export has something to wait for.
    install.disk().setListsUnreadable(false);
    install.disk().setListsStalled(true);
    install->retryInitialLoad();

    // The task is kept and not awaited: it runs until it needs the comments, and by then it must
    // have noted which collection it is for.
    auto exported = exports.exportPerRecording();
    // Leaving the view changes the export name to Kano, the active project, which the next line
    // confirms. A name looked up after the wait would therefore give the wrong workbook.
    install->collections().exitCollectionView();
    ASSERT_EQ(exports.exportName(), u"Kano"_s);
    // Lets the load finish, and only then can the export go on and be awaited.
    install.disk().setListsStalled(false);
    await(std::move(exported));

    ASSERT_EQ(dialogs.suggestedNames.size(), 1);
    // The suggested name carries "lake" in lower case, which shows that the name was taken at the
    // call. Only the start is compared, so the rest of the name may vary.
    EXPECT_TRUE(dialogs.suggestedNames.first().startsWith(u"orvel_lake_progress_"_s))
        << dialogs.suggestedNames.first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_THAT(view.messages, ElementsAre(u"Progress data exported"_s));
}

} // namespace
} // namespace orvel
