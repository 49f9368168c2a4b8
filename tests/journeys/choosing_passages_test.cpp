/*
 * Drives the passage chooser in a running application and reads the results back from the list's
 * model and the stores. The fixture first adds a scripture project, since each test needs the list
 * of books that it brings. Throughout, app-> acts on what is on screen, by the labels a user sees,
 * while app. reaches the stores and starts, saves or ends the application. Two tests restart on
 * the same profile, after a save, to prove that what was made or chosen is kept.
 */
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "screens/choose/passage_list.h"
#include "screens/choose/passage_list_model.h"
#include "support/app/test_app.h"
#include "support/passages/sample_passages.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "views/kit/lists/keyed_column.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

class ChoosingPassages : public testing::Test {
protected:
    // The first project, of stories, leaves the division at its own passages, which a scripture
    // project without packaged lists keeps: there is nothing for them to give way to.
    ChoosingPassages() {
        app.state().projects().createProject(test::makeScriptureProject());
        app->click(u"Ch"_s);
    }

    // Looked up anew at each call, so it can be used again after a restart. The cast to a
    // reference throws if the list shows another kind of model.
    [[nodiscard]] const PassageListModel& rows() const {
        return dynamic_cast<const PassageListModel&>(*app->find<PassageList>().model());
    }

    // Without a selection this is an empty Pericope, so a comparison fails instead of reading an
    // empty optional.
    [[nodiscard]] Pericope selected() const {
        return app.state().selection().selectedPericope().value_or(Pericope());
    }

    // Sets the tab back after the click, so that the next step finds the list again.
    void choose(const QString& passage) {
        app->click(passage);
        app.state().settings().setTabIndex(tabIndex::choose);
    }

    /// Chapter, start verse and end verse, as far as they are given.
    void typeRange(const QString& book, const QStringList& numbers) {
        // Three letters narrow the books, "Gen" for Genesis, and the click then takes the full
        // name.
        app->fill(app->find(u"Book"_s), book.left(3));
        app->click(book);
        for (const QString& number : numbers) {
            // The digits go to whatever has the focus and Tab moves it on, so the numbers must
            // come in the order of the fields.
            app->type(number);
            app->press(Qt::Key_Tab);
        }
    }

    test::TestApp app;
};

TEST_F(ChoosingPassages, AScriptureProjectListsItsChaptersAndCountsItsTakes) {
    app->click(u"Genesis"_s);
    // One row for each of the 66 books, and the 50 chapters of the opened Genesis. Row 0 is the
    // header of Genesis, so row 1 is its first chapter.
    EXPECT_EQ(rows().rowCount(), 66 + 50);
    EXPECT_EQ(rows().tileAt(1).name(), u"Genesis 1:1–31"_s);
    for (const QString& absent : {u"FIA"_s, u"Project"_s, u"Recent"_s}) {
        EXPECT_FALSE(app->shows(absent)) << absent.toStdString();
    }

    app->click(u"Genesis 1:1–31"_s);
    app.addTake(test::makeChapterTake(u"rec_1"_s, 1, 1));
    app.state().settings().setTabIndex(tabIndex::choose);
    EXPECT_TRUE(app->waitFor(u"Project"_s) && app->shows(u"Recent"_s));
    // One chapter of the 50 has a take.
    EXPECT_EQ(rows().headerAt(0).fraction(), u"1/50"_s);
    EXPECT_TRUE(rows().tileAt(1).selected);
}

TEST_F(ChoosingPassages, CustomPassagesAreCheckedOrderedAndKept) {
    const QString john = u"John 3:16–18; John 4:1–2"_s;
    app->click(u"Mine"_s);
    app->click(u"Add passage"_s);
    // One past the last chapter of Genesis: the save is refused and the form stays open, so John
    // is typed into the same form.
    typeRange(u"Genesis"_s, {u"51"_s});
    app->click(u"Save"_s);
    EXPECT_TRUE(app->waitFor(u"Genesis has only 50 chapters"_s));
    typeRange(u"John"_s, {u"3"_s, u"16"_s, u"18"_s});
    app->click(u"Add range"_s);
    typeRange(u"John"_s, {u"4"_s, u"1"_s, u"2"_s});
    app->click(u"Save"_s);
    ASSERT_TRUE(app->waitFor(john));

    app->click(u"Add passage"_s);
    app->fill(app->find(u"Passage title"_s), u"Harvest song"_s);
    app->click(u"Save"_s);
    app->click(u"Organize passages"_s);
    std::ignore = app->find<DragHandle>();
    // Pulls the second handle 64 pixels up, past the first row, so that the song comes before
    // John.
    app->drag(*app->all<DragHandle>().at(1), {24, 24}, {24, -40});
    app->click(u"Done"_s);

    app.save();
    app.restart();
    app->click(u"Mine"_s);
    ASSERT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(rows().tileAt(0).name(), u"Harvest song"_s);
    EXPECT_EQ(rows().tileAt(1).name(), john);

    // Only John gets a recording, so of the two removals below the song's succeeds and John's is
    // refused.
    app.addTake(test::makeTake(u"rec_1"_s, rows().passageAt(1).id, u"bible"_s));
    for (const QString& passage : {u"Harvest song"_s, john}) {
        app->rightClick(passage);
        app->click(u"Remove"_s);
    }
    EXPECT_TRUE(app->waitFor(u"Delete this passage's recordings first"_s));
    EXPECT_EQ(rows().rowCount(), 1);
    EXPECT_TRUE(app->shows(john));
}

TEST_F(ChoosingPassages, EachProjectKeepsItsPassageAcrossARestartAndALanguage) {
    app->click(u"Genesis"_s);
    choose(u"Genesis 2:1–25"_s);
    app.state().projects().createProject(test::makeScriptureProject(u"second"_s));
    app->click(u"Exodus"_s);
    choose(u"Exodus 3:1–22"_s);

    app.save();
    app.restart();
    app.state().settings().setUiLanguage(u"fr"_s);
    EXPECT_TRUE(app->waitFor(u"Genèse"_s));
    // The id is made of numbers, book 02 and chapter 003, and stays the same in any language. Only
    // the book's name changes, and it may follow a little later, hence the wait.
    EXPECT_EQ(selected().id, u"chapter-02003"_s);
    EXPECT_TRUE(test::waitUntil([&] { return selected().book == u"Exode"; }));

    app.state().projects().setActiveProject(u"bible"_s);
    EXPECT_TRUE(app->waitFor(u"Genèse"_s));
    EXPECT_EQ(selected().id, u"chapter-01002"_s);
    EXPECT_TRUE(test::waitUntil([&] { return selected().book == u"Genèse"; }));
}

} // namespace
} // namespace orvel
