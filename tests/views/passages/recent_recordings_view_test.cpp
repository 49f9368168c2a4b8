/*
 * Shows the list of recent recordings in a test app and checks what its rows say, which buttons
 * they offer and where a click leads. The fixture holds two takes, and show puts a view with the
 * given content in the window and notes the passages it opens. The rows are painted by one list
 * view, so the tests find their buttons as zones of a row and click on the middle of them. Further
 * tests read the description a screen reader gets, with project names of either direction, and
 * check the page that stands in when no passage is selected.
 */
#include "views/passages/recent_recordings_view.h"

#include "app/app_navigator.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "views/kit/lists/list_view.h"
#include "views/passages/no_passage_selected.h"

#include <QAccessible>
#include <QTextLayout>
#include <algorithm>
#include <gtest/gtest.h>

namespace orvel {
namespace {

/// One take of John 3, with a title that only repeats its reference, and one of Genesis 1.
class RecentRecordings : public testing::Test {
protected:
    RecentRecordings() {
        // One verse has only a back translation and the other only a transcription, so the row
        // offers both buttons only if it looks through all the markers. The take of Genesis has no
        // texts and so no such buttons.
        TranslationRecording john = test::makeTake(u"rec_1"_s, u"john-3"_s);
        john.verseMarkers = {{.verseStart = 16, .backTranslation = u"God loved"_s},
                             {.verseStart = 17, .transcription = u"He sent"_s}};
        TranslationRecording genesis = test::makeTake(u"rec_2"_s, u"genesis-1"_s);
        rows = {{john,
                 {.id = u"john-3"_s,
                  .book = u"John"_s,
                  .reference = u"3:16–17"_s,
                  .title = u"John 3:16–17"_s}},
                {genesis,
                 {.id = u"genesis-1"_s,
                  .book = u"Genesis"_s,
                  .reference = u"1:1–5"_s,
                  .title = u"The beginning"_s}}};
    }

    RecentRecordingsView& show(RecentRecordingsView::Content content) {
        // The callback is the only trace of an opened row: it notes the passage's id, and a test
        // compares the list.
        auto& view = app.show(new RecentRecordingsView(
            app.context(), app.context().clock,
            [this](const RecentRecording& row) { opened.append(row.pericope.id); }));
        view.setContent(std::move(content));
        return view;
    }

    /// Of the buttons, from the start of the row.
    [[nodiscard]] QStringList buttonsOf(int row) const {
        const auto& list = app->find<ListView>();
        QList<RowZone> zones = list.zonesOf(list.model()->index(row, 0));
        // Zones need not come in the order they are drawn, so they are sorted by their left edge,
        // which is the start of the row in English.
        std::ranges::sort(zones, {}, [](const RowZone& zone) { return zone.rect.x(); });
        QStringList tooltips;
        for (const RowZone& zone : std::as_const(zones)) {
            // A row also has zones that are not buttons, and these are left out.
            if (zone.isButton) {
                tooltips.append(zone.tooltip);
            }
        }
        return tooltips;
    }

    void clickZone(int row, const QString& tooltip) const {
        auto& list = app->find<ListView>();
        for (const RowZone& zone : list.zonesOf(list.model()->index(row, 0))) {
            if (zone.tooltip == tooltip) {
                app->click(*list.viewport(), zone.rect.center());
                // Leaves at the first match. Running on would reach the failure below even after a
                // click that worked.
                return;
            }
        }
        FAIL() << "no zone " << tooltip.toStdString();
    }

    /// What the row of the Genesis take says under its title, of a project of that name in a
    /// collection.
    [[nodiscard]] QString describeTakeOfProject(const QString& name) {
        Project other = test::makeProject(u"other"_s);
        other.name = name;
        app.state().projects().createProject(other);
        // Moves the take into the new project. The row is changed in the fixture itself, before
        // the content is built from it.
        rows[1].recording.projectId = other.id;
        // Only the second row is shown, so the take of Genesis is row 0 of the model below.
        show({.rows = RecentRows(rows.mid(1)), .showProjectName = true});
        const QAbstractItemModel& model = *app->find<ListView>().model();
        return model.index(0, 0).data(Qt::AccessibleDescriptionRole).toString();
    }

    test::TestApp app;
    QList<RecentRecording> rows;
    QStringList opened;
};

TEST_F(RecentRecordings, NameEachTakeOnceAndOpenItsTexts) {
    int actionsAsked = 0;
    show({.rows = RecentRows(rows),
          .onActions = [&actionsAsked](const RecentRecording&) { ++actionsAsked; }});
    // The title equals the reference, so it stands once, without the dot that joins the two in the
    // row of Genesis.
    EXPECT_TRUE(app->shows(u"John 3:16–17"_s));
    EXPECT_TRUE(app->shows(u"Genesis 1:1–5 · The beginning"_s));
    EXPECT_EQ(buttonsOf(0), (QStringList{u"Back Translation"_s, u"Transcription"_s, u"More"_s}));
    EXPECT_EQ(buttonsOf(1), QStringList{u"More"_s});
    // A screen reader hears what the list holds, and the texts that a row's buttons open after
    // its status and time.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&app->find<ListView>());
    EXPECT_EQ(list->text(QAccessible::Name), u"Recent"_s);
    QAccessibleInterface* first = list->child(0);
    // Only the end is compared, because the time before it depends on the clock.
    EXPECT_TRUE(
        first->text(QAccessible::Description).endsWith(u", Back Translation, Transcription"_s))
        << first->text(QAccessible::Description).toStdString();

    // Three ways to the same menu: a right click, the button and the action of a screen reader.
    // Each asks once, which makes the three expected below.
    app->rightClick(u"Genesis 1:1–5 · The beginning"_s);
    clickZone(1, u"More"_s);
    // A reader opens the same menu from the row.
    first->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(actionsAsked, 3);
    app->click(u"John 3:16–17"_s);
    EXPECT_EQ(opened, QStringList{u"john-3"_s});

    QString requested;
    // The request is noted on the change signal, while it is pending, and the section last seen is
    // kept for the check after the click.
    QObject::connect(&app.state(), &OrvelAppState::changed, &app->find<RecentRecordingsView>(),
                     [&] {
                         if (const auto& request = app.navigator().pendingVerseText()) {
                             requested = request->section;
                         }
                     });
    clickZone(0, u"Transcription"_s);
    // One click on the button does three things: it asks for the section, selects the passage and
    // moves to the tab for translating.
    EXPECT_EQ(requested, u"transcription"_s);
    EXPECT_EQ(app.state().selection().selectedPericope()->id, u"john-3"_s);
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::translate);
}

TEST_F(RecentRecordings, OfferNoActionsWithoutThemAndSayWhyNothingIsThere) {
    // No handler for actions is given, so the row has neither the button nor the menu, for the
    // mouse or for a screen reader.
    show({.rows = RecentRows(rows.mid(1))});
    EXPECT_TRUE(buttonsOf(0).isEmpty());
    app->rightClick(u"Genesis 1:1–5 · The beginning"_s);
    // A right click with no menu to open must not fall through and open the passage like a plain
    // click.
    EXPECT_TRUE(opened.isEmpty());
    QAccessibleInterface* row =
        QAccessible::queryAccessibleInterface(&app->find<ListView>())->child(0);
    EXPECT_FALSE(row->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));

    auto& view = app->find<RecentRecordingsView>();
    // New content replaces the old as a whole, so leaving out the rows empties the list. Whether a
    // search is on decides which message explains that.
    view.setContent({.isSearching = true});
    EXPECT_TRUE(app->shows(u"No passages found"_s));
    view.setContent({});
    EXPECT_TRUE(app->shows(u"No recordings yet"_s));
}

TEST_F(RecentRecordings, NameTheProjectOfEachWithoutTurningItsTimeAround) {
    // A project from another install, whose name overrides the direction and never ends it.
    const QString description = describeTakeOfProject(u"Hausa\u202E"_s);
    EXPECT_TRUE(description.contains(u"Hausa"_s)) << description.toStdString();
    // The name is kept and only the mark goes. Left in, it would turn around everything after it
    // in the line, the time included.
    EXPECT_FALSE(description.contains(u'\u202E')) << description.toStdString();
}

TEST_F(RecentRecordings, KeepTheTimeAfterAProjectNameOfTheOtherDirection) {
    // Beside a right-to-left name the figures of the time would join the name and move before it.
    const QString description = describeTakeOfProject(u"مشروع الكتاب"_s);
    const qsizetype nameStart = description.indexOf(u"مشروع"_s);
    // The time follows the first separator after the name, and 3 steps over the two spaces and the
    // dot.
    const qsizetype timeStart = description.indexOf(u" · "_s, nameStart) + 3;
    ASSERT_GE(nameStart, 0) << description.toStdString();
    // Without a separator the search gives -1 and timeStart would be 2, so the digit shows that a
    // time was really found.
    ASSERT_TRUE(description.at(timeStart).isDigit()) << description.toStdString();

    // The English row, as it is drawn.
    QTextLayout layout(description, QFont());
    QTextOption option;
    // The line runs left to right as a whole. A direction guessed from the text could hide a time
    // that changed places.
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    // Cursor positions can be asked for only once a line has been laid out.
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    double nameEnd = 0;
    // In a right-to-left name the first letter stands furthest right, so the last index does not
    // mark its right edge. Both sides of each letter are measured and the largest is kept: a name
    // drawn from 120 back to 40 gives 120.
    for (qsizetype at = nameStart; at < timeStart - 3; ++at) {
        nameEnd = std::max({nameEnd, line.cursorToX(static_cast<int>(at)),
                            line.cursorToX(static_cast<int>(at + 1))});
    }
    // The time has to begin at or to the right of that edge. Had its figures joined the name, they
    // would stand to the left of it.
    EXPECT_GE(line.cursorToX(static_cast<int>(timeStart)), nameEnd) << description.toStdString();
}

TEST(NoPassageSelected, LeadsToTheChooseTab) {
    test::TestApp app;
    // Starts on another tab, so that arriving at the tab for choosing can only come from the
    // click.
    app.state().settings().setTabIndex(tabIndex::translate);
    app.show(new NoPassageSelected(app.context(), Icon::Mic, u"Pick one to record"_s));
    EXPECT_TRUE(app->shows(u"Choose a Passage First"_s));
    EXPECT_TRUE(app->shows(u"Pick one to record"_s));
    app->click(u"Choose a Passage"_s);
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::choose);
}

} // namespace
} // namespace orvel
