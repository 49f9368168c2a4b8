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

TEST(CollectionShareChips, TheLastChipOnStaysOn) {
    using enum RecordingStatus;
    EXPECT_EQ(tappedStatusChip({draft, refined}, draft), QSet{refined});
    EXPECT_EQ(tappedStatusChip({refined}, refined), QSet{refined});
    EXPECT_EQ(tappedStatusChip({refined}, affirmed), (QSet{refined, affirmed}));

    const CollectionShareFilter twoStages{.stages = {1, 2}, .noStage = false};
    const CollectionShareFilter oneStage{.stages = {2}, .noStage = false};
    const CollectionShareFilter onlyUnstaged{.stages = {}, .noStage = true};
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
        const auto memory = tappedStageChip(c.filter, {.noStage = true}, c.tapped);
        ASSERT_EQ(memory.has_value(), c.stages.has_value()) << c.name;
        if (memory) {
            EXPECT_EQ(memory->stages, c.stages) << c.name;
            EXPECT_EQ(memory->noStage, c.noStage) << c.name;
        }
    }
    const auto off =
        tappedStageChip({.stages = {1}, .noStage = true}, {.noStage = true}, std::nullopt);
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->noStage) << "the chip of the takes without a stage turns over";
}

class ScriptedCollectionView final : public CollectionShareExportView {
public:
    QStringList messages;
    int clears = 0;

    std::shared_ptr<DeliveryView> deliveryView() override {
        return std::make_shared<test::ScriptedDeliveryView>();
    }
    void replaceMessages(const QString& text) override {
        ++clears;
        if (!text.isEmpty()) {
            messages.append(text);
        }
    }
};

class CollectionShareExportsTest : public testing::Test {
protected:
    explicit CollectionShareExportsTest(
        test::TestInstall::Comments comments = test::TestInstall::Comments::readable)
        : install(comments) {}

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
        take.filePath = test::writeTakeAudio(install, take.id, test::tone(440, 300ms));
        takes.append(install.addTake(take));
    }

    /// Shows the collection "Lake" of Kano alone, and saves its next file where this says.
    QString viewLake() {
        install->collections().createCollection(
            {.id = u"both"_s, .name = u"Lake"_s, .projectIds = {u"p1"_s}});
        install->collections().enterCollectionView(u"both"_s);
        const QString target = install.outsidePath(u"Lake.xlsx"_s);
        dialogs.saveTargets.append(target);
        return target;
    }
};

TEST_F(CollectionShareExportsTest, TheArchiveIsSavedAndSaysWhere) {
    const QString target = install.outsidePath(u"Kano.zip"_s);
    dialogs.saveTargets.append(target);
    QList<bool> busy;
    QObject::connect(&exports, &CollectionShareExports::changed,
                     [&] { busy.append(exports.isExporting()); });

    await(exports.exportArchive(takes, false));

    EXPECT_THAT(busy, ElementsAre(true, false));
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_FALSE(ZipReader(target).entries().isEmpty());
    EXPECT_THAT(view.messages, ElementsAre(u"ZIP saved: \u2066Kano.zip\u2069"_s));
}

TEST_F(CollectionShareExportsTest, NothingGoesWithoutTakesOrAnActiveProject) {
    int runs = 0;
    QObject::connect(&exports, &CollectionShareExports::changed, [&] { ++runs; });
    await(exports.exportArchive({}, false));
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

class CollectionShareOfUnreadComments : public CollectionShareExportsTest {
protected:
    CollectionShareOfUnreadComments()
        : CollectionShareExportsTest(test::TestInstall::Comments::unreadable) {}
};

// The workbook counts the comments: while they cannot be read it fails before anything is
// written or offered, and goes once they can be.
TEST_F(CollectionShareOfUnreadComments, TheProgressWorkbookFailsUntilTheyAreRead) {
    const QString target = viewLake();
    const QString failed = u"Export failed. Please try again."_s;
    await(exports.exportPerRecording());
    EXPECT_THAT(view.messages, ElementsAre(failed));
    EXPECT_TRUE(dialogs.suggestedNames.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(exports.isExporting());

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
    install.disk().setListsUnreadable(false);
    install.disk().setListsStalled(true);
    install->retryInitialLoad();

    auto exported = exports.exportPerRecording();
    install->collections().exitCollectionView();
    ASSERT_EQ(exports.exportName(), u"Kano"_s);
    install.disk().setListsStalled(false);
    await(std::move(exported));

    ASSERT_EQ(dialogs.suggestedNames.size(), 1);
    EXPECT_TRUE(dialogs.suggestedNames.first().startsWith(u"orvel_lake_progress_"_s))
        << dialogs.suggestedNames.first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_THAT(view.messages, ElementsAre(u"Progress data exported"_s));
}

} // namespace
} // namespace orvel
