#include "views/coverage/passage_coverage_view.h"

#include "providers/projects/project_store.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "views/coverage/coverage_model.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/pills.h"
#include "views/status/recording_status_visuals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using enum RecordingStatus;

Pericope passage(const QString& title, const QString& range, const QString& book = u"John"_s) {
    return {.id = title, .book = book, .title = title, .indexReference = range};
}

/// Three passages of John, of ten verses each, and one of Luke.
class Coverage : public testing::Test {
protected:
    void record(const QString& range, RecordingStatus status, std::optional<int> stage = {},
                const QString& projectId = u"project-1"_s) {
        TranslationRecording take = test::makeTake(u"rec_%1"_s.arg(++_takes), range, projectId);
        take.indexReference = range;
        take.status = status;
        take.stage = stage;
        app.addTake(take);
    }

    void setStageCount(int count) {
        Project project = *app.state().projects().activeProject();
        project.stages = {.mode = StageListMode::numbered, .count = count};
        app.state().projects().updateProject(project);
    }

    void show(const QSet<QString>& projectIds = {u"project-1"_s}) {
        app.show(new PassageCoverageView(
                     app.context(), [this](const Pericope& tapped) { opened.append(tapped.id); }))
            .setPassages({passage(u"First"_s, first), passage(u"Second"_s, second),
                          passage(u"Third"_s, u"43001021-43001030"_s),
                          passage(u"Elsewhere"_s, u"42001001-42001010"_s, u"Luke"_s)},
                         projectIds);
    }

    [[nodiscard]] QList<BarSegment> bar() const {
        const auto& model = *app->find<PassageCoverageView>().findChild<CoverageModel*>();
        return model.rowAt(model.index(0)).bar;
    }

    [[nodiscard]] bool isOn(const QString& chip) const {
        return dynamic_cast<Chip&>(app->find(chip)).isSelected();
    }

    const QString first = u"43001001-43001010"_s;
    const QString second = u"43001011-43001020"_s;
    QStringList opened;
    test::TestApp app;

private:
    int _takes = 0;
};

TEST_F(Coverage, CountsAWholeBookAndListsWhatTheChipsAllow) {
    show();
    EXPECT_TRUE(app->shows(u"No recordings yet"_s));
    EXPECT_FALSE(app->shows(u"Stage"_s));

    record(first, draft);
    record(first, affirmed);
    record(u"43001011-43001014"_s, refined);
    const QString heading = u"John, 47% verses · 1/3 passages"_s;
    EXPECT_TRUE(app->waitFor(heading));
    EXPECT_FALSE(app->shows(u"Third"_s));
    EXPECT_EQ(bar(), (QList<BarSegment>{{recordingStatusVisualsFor(draft).color, 10},
                                        {partialCoverageColor, 4},
                                        {colors::surfaceContainerHighest, 16}}));

    app->click(u"Not yet"_s);
    EXPECT_FALSE(app->shows(u"Elsewhere"_s));
    app->click(u"Third"_s);
    app->click(u"First"_s);
    EXPECT_EQ(opened, QStringList{u"First"_s});

    app->click(u"Draft"_s);
    app->click(u"Refined"_s);
    EXPECT_TRUE(app->shows(u"First"_s));
    EXPECT_FALSE(app->shows(u"Second"_s));
    app->click(u"Affirmed"_s);
    app->click(u"Not yet"_s);
    EXPECT_TRUE(isOn(u"Not yet"_s));
    EXPECT_TRUE(app->shows(heading));

    record(u"43001021-43001030"_s, draft);
    EXPECT_TRUE(app->waitFor(u"No passages found"_s));
}

TEST_F(Coverage, RemembersTheStageChipsUntilTheStagesChange) {
    setStageCount(3);
    record(first, refined, 2);
    record(second, draft, 3);
    show();
    app->click(u"Stage"_s);
    EXPECT_FALSE(app->shows(u"No stage"_s));
    EXPECT_EQ(bar().value(1), (BarSegment{coverageStageColor(3, 3), 10}));

    app->click(u"2, Draft 0, Refined 1, Affirmed 0"_s);
    app->click(u"coverage-stage-chip-2"_s);
    record(second, affirmed, 3);
    EXPECT_TRUE(app->waitFor(u"3, Draft 0, Refined 0, Affirmed 1"_s));
    EXPECT_TRUE(app->shows(u"First"_s));
    EXPECT_FALSE(app->shows(u"Second"_s));
    EXPECT_EQ(bar().value(0), (BarSegment{recordingStatusVisualsFor(refined).color, 10}));

    setStageCount(4);
    EXPECT_TRUE(app->waitFor(u"Second"_s));
    EXPECT_TRUE(isOn(u"coverage-stage-chip-4"_s));

    app.save();
    app.restart();
    show();
    EXPECT_TRUE(app->waitFor(u"coverage-stage-grid"_s));
}

TEST_F(Coverage, MakesRoomForStrayStagesAndForProjectsWithoutAny) {
    setStageCount(2);
    app.state().projects().putProject(test::makeProject(u"project-2"_s));
    record(first, draft, 7);
    record(second, draft, {}, u"project-2"_s);
    app->resize(360, 560);
    show({u"project-1"_s, u"project-2"_s});
    app->click(u"Stage"_s);

    app->click(u"coverage-stage-row-none"_s);
    EXPECT_TRUE(app->shows(u"Second"_s));
    EXPECT_FALSE(app->shows(u"First"_s));

    // With no rows left, the chips below the tall grid must still be within reach.
    app->click(u"coverage-stage-row-1"_s);
    EXPECT_TRUE(app->shows(u"No passages found"_s));
    app->click(u"coverage-stage-chip-7"_s);
    app->click(u"First"_s);
    EXPECT_EQ(opened, QStringList{u"First"_s});
}

} // namespace
} // namespace orvel
