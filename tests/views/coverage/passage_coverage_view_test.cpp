/*
 * Drives the passage coverage view, and the model under it, through a whole test app. A test
 * records takes for ranges of verses, shows the view, presses its chips and reads the result from
 * the widgets, from the model's rows or from what a screen reader would be told. The fixture holds
 * the app and the shared helpers, and John's passages run on from each other, so that the expected
 * figures can be worked out by hand. A change may reach the view late, so many expectations wait
 * for a text or a value. One test checks a model kept through random changes against a fresh one.
 */
#include "views/coverage/passage_coverage_view.h"

#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/text_line.h"
#include "utils/text.h"
#include "views/coverage/coverage_model.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pills.h"
#include "views/kit/lists/list_accessibility.h"
#include "views/kit/lists/list_view.h"
#include "views/status/recording_status_visuals.h"

#include <QAccessible>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace orvel {
namespace {

using enum RecordingStatus;

// The title doubles as the id, so a tap recorded in `opened` can be compared with the name on the
// row. The displayed reference stays empty.
Pericope passage(const QString& title, const QString& range, const QString& book = u"John"_s) {
    return {.id = title, .book = book, .title = title, .indexReference = range};
}

/// Three passages of John, of ten verses each, and one of Luke.
class Coverage : public testing::Test {
protected:
    // Adds a take under a fresh id, rec_1, rec_2 and so on. Without `stage` the take stands at no
    // stage. Recording a range twice adds a second take beside the first, which shows which of two
    // statuses counts.
    QString record(const QString& range, RecordingStatus status, std::optional<int> stage = {},
                   const QString& projectId = u"project-1"_s) {
        TranslationRecording take = test::makeTake(u"rec_%1"_s.arg(++_takes), range, projectId);
        take.indexReference = range;
        take.status = status;
        take.stage = stage;
        return app.addTake(take).id;
    }

    void setStageCount(int count) {
        Project project = *app.state().projects().activeProject();
        project.stages = {.mode = StageListMode::numbered, .count = count};
        app.state().projects().updateProject(project);
    }

    void show(const QSet<QString>& projectIds = {u"project-1"_s}) {
        auto& view = app.show(new PassageCoverageView(
            app.context(), [this](const Pericope& tapped) { opened.append(tapped.id); }));
        // As the progress page names it, by its division.
        view.setListName(u"Chapter"_s);
        view.setPassages({passage(u"First"_s, first), passage(u"Second"_s, second),
                          passage(u"Third"_s, u"43001021-43001030"_s),
                          passage(u"Elsewhere"_s, u"42001001-42001010"_s, u"Luke"_s)},
                         projectIds);
    }

    // Row 0 is the heading of the first book listed, so this bar is that of a whole book and its
    // segments add up to the book's verses, such as 10 + 4 + 16 for John's thirty. It is returned
    // as a copy, which a later rebuild of the model does not touch.
    [[nodiscard]] QList<BarSegment> bar() const {
        const auto& model = *app->find<PassageCoverageView>().findChild<CoverageModel*>();
        return model.rowAt(model.index(0)).bar;
    }

    // The cast is to a reference, so a name that finds some other control throws instead of
    // passing for a chip that is off.
    [[nodiscard]] bool isOn(const QString& chip) const {
        return dynamic_cast<Chip&>(app->find(chip)).isSelected();
    }

    /// Interface languages, and what is said in each.
    using InEachLanguage = std::vector<std::pair<QString, QStringList>>;

    /// Shows the view in each interface language in turn, and expects `read` to come to give what
    /// is said there.
    void expectInEachLanguage(const std::function<QStringList()>& read,
                              const InEachLanguage& said) {
        // The read is repeated until it matches, as the texts may follow the change of language
        // late. A language that fails does not keep the next from being tried.
        for (const auto& [language, expected] : said) {
            app.state().settings().setUiLanguage(language);
            EXPECT_TRUE(test::waitUntil([&] { return read() == expected; }))
                << read().join(u" | ").toStdString();
        }
    }

    const QString first = u"43001001-43001010"_s;
    const QString second = u"43001011-43001020"_s;
    QStringList opened;
    // Declared after `opened`, so it is destroyed first: the view's callback writes to `opened`
    // through the fixture, and the list has to outlive whatever may still call it.
    test::TestApp app;

private:
    int _takes = 0;
};

TEST_F(Coverage, CountsAWholeBookAndListsWhatTheChipsAllow) {
    show();
    EXPECT_TRUE(app->shows(u"No recordings yet"_s));
    EXPECT_FALSE(app->shows(u"Stage"_s));

    // First has a draft and an affirmed take and counts by the lower, hence the ten draft verses
    // in the bar. Second is covered for verses 11 to 14 only. That gives (10 + 4) / 30 = 47% of
    // the verses, but just one whole passage of three.
    record(first, draft);
    record(first, affirmed);
    record(u"43001011-43001014"_s, refined);
    const QString heading = u"John, 47% verses · 1/3 passages"_s;
    EXPECT_TRUE(app->waitFor(heading));
    EXPECT_FALSE(app->shows(u"Third"_s));
    EXPECT_EQ(bar(), (QList<BarSegment>{{recordingStatusVisualsFor(draft).color, 10},
                                        {partialCoverageColor, 4},
                                        {colors::surfaceContainerHighest, 16}}));

    // Luke has no recordings, so its passage stays out even with Not yet on. Third now has a row,
    // but a tap on it opens nothing; only First reaches `opened`.
    app->click(u"Not yet"_s);
    EXPECT_FALSE(app->shows(u"Elsewhere"_s));
    app->click(u"Third"_s);
    app->click(u"First"_s);
    EXPECT_EQ(opened, QStringList{u"First"_s});

    // With Draft and Refined off, First stays by its affirmed take, while Second, which has only a
    // refined one, goes.
    app->click(u"Draft"_s);
    app->click(u"Refined"_s);
    EXPECT_TRUE(app->shows(u"First"_s));
    EXPECT_FALSE(app->shows(u"Second"_s));
    // Once Affirmed is off too, Not yet is the last chip on, and pressing it leaves it on, so the
    // choice cannot become empty. The heading keeps its figures whatever the chips hide.
    app->click(u"Affirmed"_s);
    app->click(u"Not yet"_s);
    EXPECT_TRUE(isOn(u"Not yet"_s));
    EXPECT_TRUE(app->shows(heading));

    record(u"43001021-43001030"_s, draft);
    EXPECT_TRUE(app->waitFor(u"No passages found"_s));
}

TEST_F(Coverage, SaysThatNothingIsRecordedOnlyWhileNothingIs) {
    // Romans, which the list does not hold.
    record(u"45001001-45001010"_s, draft);
    show();
    EXPECT_TRUE(app->waitFor(u"No passages found"_s));
    EXPECT_FALSE(app->shows(u"No recordings yet"_s));
}

TEST_F(Coverage, RemembersTheStageChipsUntilTheStagesChange) {
    setStageCount(3);
    record(first, refined, 2);
    record(second, draft, 3);
    show();
    app->click(u"Stage"_s);
    EXPECT_FALSE(app->shows(u"No stage"_s));
    // Under this lens the bar is coloured by stage, not by status: Second's ten verses take the
    // colour of stage 3 out of 3.
    EXPECT_EQ(bar().value(1), (BarSegment{coverageStageColor(3, 3), 10}));

    // A press on a line of the grid leaves only that stage chosen. Chip 2 is then the last one on,
    // so pressing it changes nothing, and First is still listed afterwards.
    app->click(u"2, Draft 0, Refined 1, Affirmed 0"_s);
    app->click(u"coverage-stage-chip-2"_s);
    // Second now has a draft and an affirmed take at stage 3. The grid counts the passage once, by
    // the higher status, where the status lens goes by the lower.
    record(second, affirmed, 3);
    EXPECT_TRUE(app->waitFor(u"3, Draft 0, Refined 0, Affirmed 1"_s));
    EXPECT_TRUE(app->shows(u"First"_s));
    EXPECT_FALSE(app->shows(u"Second"_s));
    // With a single stage chosen, the bar goes over to the colours of the statuses.
    EXPECT_EQ(bar().value(0), (BarSegment{recordingStatusVisualsFor(refined).color, 10}));

    // A change in the number of stages drops the choice of stage 2 alone, so Second, at stage 3,
    // is back, and the new stage's chip starts on.
    setStageCount(4);
    EXPECT_TRUE(app->waitFor(u"Second"_s));
    EXPECT_TRUE(isOn(u"coverage-stage-chip-4"_s));

    // The lens outlasts a restart: the grid appears without another press on Stage.
    app.save();
    app.restart();
    show();
    EXPECT_TRUE(app->waitFor(u"coverage-stage-grid"_s));
}

TEST_F(Coverage, AReaderAndTheKeyboardMeetTheStageLensWholeInItsOrder) {
    setStageCount(3);
    record(first, refined, 2);
    show();
    app->click(u"Stage"_s);
    app->settle();
    auto& view = app->find<PassageCoverageView>();
    const test::AccessibleReading found = test::readAccessibly(view);
    QStringList names;
    for (QWidget* control : found.reachable) {
        names.append(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name));
    }
    // The lens, then the stages' lines and chips, which scroll with the passages.
    EXPECT_EQ(names, QStringList({u"Status"_s, u"Stage"_s, u"1, Draft 0, Refined 0, Affirmed 0"_s,
                                  u"2, Draft 0, Refined 1, Affirmed 0"_s,
                                  u"3, Draft 0, Refined 0, Affirmed 0"_s, u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(found.faults, QStringList());
    EXPECT_EQ(test::tabbingFaults(app.driver(), view, found.reachable), QStringList());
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
    // A chip adds its stage to the choice, where a line of the grid replaces the choice. Stage 7
    // therefore joins stage 1, which holds nothing, and First comes back by its stray stage.
    app->click(u"coverage-stage-chip-7"_s);
    app->click(u"First"_s);
    EXPECT_EQ(opened, QStringList{u"First"_s});
}

// The longest names of the community stages, in a narrow window, wrap rather than being cut.
TEST_F(Coverage, ShowsEachStageNameWholeInANarrowWindow) {
    Project project = *app.state().projects().activeProject();
    project.stages = {.mode = StageListMode::community};
    app.state().projects().updateProject(project);
    app.state().settings().setUiLanguage(u"pt"_s);
    app->resize(360, 560);
    show();
    app->click(app.l10n().coverageLensStage());
    const auto& grid = app->find(u"coverage-stage-grid"_s);
    const QList<Label*> names = grid.findChildren<Label*>();
    ASSERT_FALSE(names.isEmpty());
    for (const Label* name : names) {
        EXPECT_FALSE(name->isElided()) << name->text().toStdString();
    }
}

// What the badge, the pill, the tags and the badges at the end show only by colour and picture.
TEST_F(Coverage, TellsAReaderHowFarEachPassageHasCome) {
    setStageCount(3);
    record(first, affirmed, 2);
    record(u"43001011-43001014"_s, refined, 3);
    show();
    app->click(u"Not yet"_s);
    EXPECT_TRUE(app->waitFor(u"Third"_s));
    // Gives each row as its name and its description. A heading has no description, so its line
    // ends in a bare colon.
    const auto described = [this] {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&app->find<ListView>());
        QStringList lines;
        for (int index = 0; index < list->childCount(); ++index) {
            QAccessibleInterface* row = list->child(index);
            if (row->role() == QAccessible::ListItem) {
                lines.append(row->text(QAccessible::Name) + u": "_s +
                             row->text(QAccessible::Description));
            }
        }
        return lines;
    };
    // A partly covered passage is told by its verses, not by a status. In the heading's name a
    // comma stands for the dot drawn on the screen.
    EXPECT_EQ(
        described(),
        (QStringList{u"John, 47% verses, 1/3 passages: "_s, u"First: Affirmed, John, 1 recording"_s,
                     u"Second: John, 4 / 10 verses"_s, u"Third: Not yet, John"_s}));
    app->click(u"Stage"_s);
    EXPECT_TRUE(app->waitFor(u"coverage-stage-grid"_s));
    // Under the stage lens Third is gone, having no take to place at a stage, and Second gains its
    // stage and status although it is only partly covered.
    EXPECT_EQ(described(), (QStringList{u"John, 47% verses, 1/3 passages: "_s,
                                        u"First: 2, Affirmed, John, 1 recording"_s,
                                        u"Second: 3, Refined, John, 4 / 10 verses"_s}));

    Project project = *app.state().projects().activeProject();
    project.stages = {.mode = StageListMode::community};
    app.state().projects().updateProject(project);
    // Stage 2 keeps its place and only its name changes, to Peer. Should the list be short while
    // it is rebuilt, value(1) gives an empty line and the wait goes on.
    EXPECT_TRUE(test::waitUntil([&] {
        return described().value(1) == u"First: Peer, Affirmed, John, 1 recording"_s;
    })) << described().join(u" | ").toStdString();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&app->find(u"coverage-stage-chip-2"_s))
                  ->text(QAccessible::Description),
              u"Peer"_s);
}

// A title and a reference may come from another install's takes: a control character in them is
// drawn as no box, and a mark of direction in the title turns nothing around.
TEST_F(Coverage, DrawsNoBoxOrTurnedTitleForTheMarksOfAnotherInstall) {
    record(first, draft);
    auto& view = app.show(new PassageCoverageView(app.context(), [](const Pericope&) {}));
    const auto& model = *view.findChild<CoverageModel*>();
    const auto picture = [&](const QString& title, const QString& reference) {
        view.setPassages({{.id = u"First"_s,
                           .book = u"John"_s,
                           .reference = reference,
                           .title = title,
                           .indexReference = first}},
                         {u"project-1"_s});
        // The model may take up the passages after setPassages returns. A picture grabbed too
        // early would show the previous title and could compare equal for the wrong reason. The
        // two rows are the heading and the passage.
        EXPECT_TRUE(test::waitUntil([&] {
            return model.rowCount() == 2 &&
                   model.rowAt(model.index(1)).entry->passage.title == title;
        }));
        app->settle();
        return app->find<ListView>().viewport()->grab().toImage();
    };
    const QImage plain = picture(u"Harvest song"_s, u"1:1–10"_s);
    // The pictures are compared pixel by pixel, so a control character may neither draw a box nor
    // take up any width.
    EXPECT_EQ(picture(u"Harvest\u0007 song\u0001"_s, u"1:1\u001B–10"_s), plain);
    EXPECT_EQ(picture(u"\u202EHarvest song"_s, u"1:1–10"_s), plain) << "turned around";

    // A title that shows nothing leaves the row to its reference, as no title does.
    const QImage untitled = picture(QString(), u"1:1–10"_s);
    // A bell, a zero-width space and an opening isolate: the title is not empty as a string, but
    // nothing of it can be seen.
    EXPECT_EQ(picture(u"\u0007\u200B\u2066"_s, u"1:1–10"_s), untitled);
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), u"1:1–10"_s);
}

TEST_F(Coverage, JoinsWhatAReaderHearsWithTheLanguagesOwnComma) {
    record(first, affirmed);
    show();
    const auto heard = [this] {
        const auto& model = *app->find<PassageCoverageView>().findChild<CoverageModel*>();
        return QStringList{model.index(0).data().toString(),
                           model.index(1).data(Qt::AccessibleDescriptionRole).toString()};
    };
    const InEachLanguage said = {
        {u"en"_s, {u"John, 33% verses · 1/3 passages"_s, u"Affirmed, John, 1 recording"_s}},
        {u"ar"_s, {u"يوحنا، الآيات 33% · المقاطع 1/3"_s, u"معتمدة، يوحنا، تسجيل واحد"_s}},
    };
    expectInEachLanguage(heard, said);
}

// The keyboard passes over a book's heading, so a reader on a passage hears its book with it: with
// the reference that the row shows, or in its name when the reference is all the row shows.
TEST_F(Coverage, SaysTheBookOfEachPassageThatTheKeyboardReaches) {
    record(first, draft);
    record(second, draft);
    record(u"43003001-43003036"_s, draft);
    auto& view = app.show(new PassageCoverageView(app.context(), [](const Pericope&) {}));
    view.setPassages({{.id = u"titled"_s,
                       .book = u"John"_s,
                       .reference = u"1:1–10"_s,
                       .title = u"The Word"_s,
                       .indexReference = first},
                      passage(u"Untold"_s, second),
                      {.id = u"chapter"_s,
                       .book = u"John"_s,
                       .reference = u"3:1–36"_s,
                       .indexReference = u"43003001-43003036"_s}},
                     {u"project-1"_s});
    const auto heard = [&view] {
        const auto& model = *view.findChild<CoverageModel*>();
        QStringList lines;
        for (int row = 1; row < model.rowCount(); ++row) {
            lines.append(accessibleRowName(model.index(row)) + u": "_s +
                         model.index(row).data(Qt::AccessibleDescriptionRole).toString());
        }
        return lines;
    };
    // The third row has its book in the name, so its description leaves the book out; otherwise it
    // would be heard twice.
    const InEachLanguage said = {
        {u"en"_s,
         {u"The Word: Draft, John 1:1–10, 1 recording"_s, u"Untold: Draft, John, 1 recording"_s,
          u"John 3:1–36: Draft, 1 recording"_s}},
        {u"ar"_s,
         {u"The Word: مسودة، يوحنا 1:1–10، تسجيل واحد"_s, u"Untold: مسودة، يوحنا، تسجيل واحد"_s,
          u"يوحنا 3:1–36: مسودة، تسجيل واحد"_s}},
    };
    expectInEachLanguage(heard, said);
}

// Spaced around its slash, the figure of a partly covered passage would show as "35 / 20" in a
// line that reads from the right, as no other figure on the screen does.
TEST(CoverageRow, KeepsTheVersesItCountsInTheirOrderInEachDirection) {
    for (const QString& language : {u"en"_s, u"ar"_s}) {
        const AppLocalizations l10n = l10nForUiLanguage(language);
        const QString shown = coverageRowVerses(l10n, 20, 35);
        const auto direction = l10n.layoutDirection();
        // One past the index puts the cursor between a number's two digits. At the number's edge,
        // where two directions may meet, one position can have two places on the line. 20 must lie
        // left of 35 in Arabic as well.
        EXPECT_LT(test::cursorXOnLine(shown, shown.indexOf(u"20") + 1, direction),
                  test::cursorXOnLine(shown, shown.indexOf(u"35") + 1, direction))
            << language.toStdString();
        EXPECT_EQ(withoutDirectionalFormatting(shown), l10n.coverageVersesShort(20, 35));
    }
}

TEST_F(Coverage, NamesEachBookInTheInterfaceLanguage) {
    record(first, affirmed);
    record(u"45001001-45001005"_s, draft);
    app.show(new PassageCoverageView(app.context(), [](const Pericope&) {}))
        .setPassages(
            {passage(u"First"_s, first), passage(u"Built"_s, u"45001001-45001005"_s, u"Custom"_s)},
            {u"project-1"_s});
    const auto headings = [this] {
        const auto& model = *app->find<PassageCoverageView>().findChild<CoverageModel*>();
        QStringList titles;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (const CoverageModel::Row& shown = model.rowAt(model.index(row)); !shown.entry) {
                titles.append(model.titleOf(*shown.book));
            }
        }
        return titles;
    };
    const InEachLanguage named = {
        {u"en"_s, {u"John"_s, u"Custom"_s}},
        {u"ar"_s, {u"يوحنا"_s, u"مخصص"_s}},
    };
    expectInEachLanguage(headings, named);
}

TEST_F(Coverage, CountsAfterAnyRunOfChangesAsAFreshCount) {
    setStageCount(3);
    app.state().projects().putProject(test::makeProject(u"project-2"_s));
    const QList<Pericope> passages = {passage(u"First"_s, first), passage(u"Second"_s, second),
                                      passage(u"Third"_s, u"43001021-43001030"_s),
                                      passage(u"Elsewhere"_s, u"42001001-42001010"_s, u"Luke"_s),
                                      passage(u"Later"_s, u"42002001-42002010"_s, u"Luke"_s)};
    // About a fifth of the new takes go to project-2, which lies outside this scope and must not
    // count.
    const QSet<QString> scope = {u"project-1"_s};
    // The ranges meet the passages in different ways: some match one exactly, 43001005-43001015
    // takes the end of First and the start of Second, one joins verses of two books, and
    // 40001001-40001005 belongs to no passage.
    const QStringList references = {first,
                                    second,
                                    u"43001005-43001015"_s,
                                    u"43001021-43001022"_s,
                                    u"42001001-42001010"_s,
                                    u"42002003-42002004"_s,
                                    u"42001001-42001003;43001028-43001030"_s,
                                    u"40001001-40001005"_s};
    // Writes each row as one line of text, so that two models can be compared whole and a
    // difference read in the failure. -1 stands for no status, since 0 is a status of its own.
    const auto listed = [&](const CoverageModel& model) {
        QStringList lines;
        for (int row = 0; row < model.rowCount(); ++row) {
            const CoverageModel::Row& shown = model.rowAt(model.index(row));
            QString line = model.summaryOf(*shown.book) + u" %1"_s.arg(shown.bar.size());
            for (const BarSegment& segment : shown.bar) {
                line += u" %1:%2"_s.arg(segment.color.name()).arg(segment.verses);
            }
            if (shown.entry) {
                const PassageCoverage& coverage = shown.entry->coverage;
                line +=
                    u" | %1 %2/%3 %4 %5"_s.arg(shown.entry->passage.id)
                        .arg(coverage.coveredVerses)
                        .arg(coverage.totalVerses)
                        .arg(static_cast<int>(coverage.state))
                        .arg(coverage.lowestStatus() ? static_cast<int>(*coverage.lowestStatus())
                                                     : -1);
                if (const auto& placement = shown.entry->placement) {
                    line += u" @%1/%2"_s.arg(placement->stage.value_or(0))
                                .arg(static_cast<int>(placement->status));
                }
            }
            lines.append(line);
        }
        return lines;
    };
    const auto recounted = [&](bool stageLens) {
        CoverageModel fresh(app.context());
        fresh.setScope(passages, scope);
        fresh.setStageLens(stageLens);
        return listed(fresh);
    };

    // Lives through the whole run and has to follow the stores by itself: besides reading its
    // rows, the loop only calls setStageLens on it.
    CoverageModel kept(app.context());
    kept.setScope(passages, scope);
    kept.update();
    // The fixed seed lets a failing step come up again on the next run. pick(n) gives 0 to n - 1,
    // so n must be at least 1; with no ids yet, the loop adds a take instead of picking one.
    std::mt19937 random(20'241'229);
    const auto pick = [&random](int count) {
        return std::uniform_int_distribution(0, count - 1)(random);
    };
    QStringList ids;
    TakeStore& takes = app.state().takes();
    for (int step = 0; step < 150; ++step) {
        const QString id = ids.isEmpty() ? QString() : ids.at(pick(ids.size()));
        const int change = ids.isEmpty() ? 0 : pick(6);
        if (change == 0) {
            ids.append(record(references.at(pick(references.size())),
                              static_cast<RecordingStatus>(pick(3)), pick(4),
                              pick(5) == 0 ? u"project-2"_s : u"project-1"_s));
        } else if (change == 1) {
            takes.setRecordingStatus(id, static_cast<RecordingStatus>(pick(3)), pick(4));
        } else if (change == 2) {
            // The take goes back under its own id with a newly picked range, and about one time in
            // four it does not count toward progress.
            TranslationRecording moved = *takes.recordingById(id);
            moved.indexReference = references.at(pick(references.size()));
            moved.countsTowardProgress = pick(4) != 0;
            takes.addRecording(moved);
        } else if (change == 3) {
            // The id stays in `ids`, so a later step can restore or change the deleted take.
            // Removal, further down, drops the id.
            takes.softDeleteRecording(id);
        } else if (change == 4) {
            takes.restoreRecording(id);
        } else {
            takes.removeRecording(id);
            ids.removeOne(id);
        }
        // About a third of the steps go unchecked, so that several changes can pile up before the
        // model is next read.
        if (pick(3) == 0) {
            continue;
        }
        const bool stageLens = pick(2) == 0;
        kept.setStageLens(stageLens);
        ASSERT_EQ(listed(kept), recounted(stageLens)) << "after step " << step;
    }
}

} // namespace
} // namespace orvel
