/*
 * Follows the keyboard focus through sheets, menus, dialogs and cards that replace their own
 * buttons. The tests set the focus on a control, press keys as a user without a mouse would, and
 * then ask which widget holds the focus and what name a reader would speak for it. As the focus
 * often moves only after a layer has opened or closed or a sound has started, it is mostly waited
 * for rather than read at once.
 */
#include "screen_reader.h"

#include "app/main_window.h"
#include "l10n/app_localizations.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "screens/progress/progress_summary_screen.h"
#include "screens/refine/comment_bubble.h"
#include "support/app/guide_term.h"
#include "support/app/test_app.h"
#include "support/refine/refine_stage.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/stepped_animation_timer.h"
#include "support/waiting.h"
#include "views/key_terms/project_key_term_detail_sheet.h"
#include "views/key_terms/term_sources_section.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/controls/selectable_region.h"
#include "views/kit/overlays/busy_dialog.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/theme/motion.h"
#include "views/projects/project_indicator_button.h"
#include "views/reference_player/reference_audio_player.h"
#include "views/understand_terms/key_term_sheet.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace orvel {
namespace {

// A second click on the Share tab's export button lands on the options as they rise over it.
TEST(ScreenReader, ASecondClickOnARisingSheetChoosesNothingAndTheKeyboardStillEntersIt) {
    // Declared before the app, the timer outlives it, so no animation of the app is left without
    // the timer that steps it.
    test::SteppedAnimationTimer animations;
    test::TestApp app;
    app.addTake(test::makeTakeWithVerses());
    app.navigator().showTab(tabIndex::share);
    app->settle();
    // Motion is turned on only once the tab has settled, so the animation that starts next is the
    // sheet's own.
    setMotionEnabled(app.window(), true);
    QWidget& opener = app->find(u"share-export"_s);
    // The point is taken in the window's coordinates while the button is still uncovered; the
    // second click goes to the same spot, whatever lies there by then.
    const QPoint press = opener.mapTo(&app.window(), opener.rect().center());
    app->click(opener);
    ASSERT_TRUE(test::waitUntil([&] { return animations.isRunning(); }));
    test::drainEvents();
    // Half of the entrance leaves the sheet on its way up, and the check below makes sure that it
    // already covers the button.
    animations.step(motion::entrance / 2);
    QWidget* under = app.window().childAt(press);
    ASSERT_TRUE(under && app->find(u"share-export-options"_s).isAncestorOf(under))
        << "the rising options are not yet over the button";
    const QString before = focusedName();
    // Sent to the window and not to a widget, the click lands on whatever is under the point, as a
    // real one would.
    QTest::mouseClick(app.window().windowHandle(), Qt::LeftButton, {}, press);
    // Half was still to go, so a full entrance more surely brings the sheet to rest.
    animations.step(motion::entrance);
    app->settle();
    EXPECT_TRUE(app->shows(u"share-export-options"_s)) << "the click closed the options";
    EXPECT_EQ(focusedName(), before) << "the click moved the focus";
    EXPECT_TRUE(app->find(u"share-export-options"_s).isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(faultsOf(app), QStringList());
}

TEST(ScreenReader, ASheetOrMenuOpenedFromTheKeyboardGivesTheFocusBackToWhatOpenedIt) {
    test::TestApp app;
    const AppLocalizations& l10n = app.l10n();
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    app.addTake(test::makeTakeWithVerses());
    // These two return functions, so nothing is opened or looked up until the loop comes to that
    // row. The name is captured by value, as the string passed in may be gone by then.
    const auto home = [&app](int tab) { return [&app, tab] { app.navigator().showTab(tab); }; };
    const auto named = [&app](QString name) { return [&app, name] { return &app->find(name); }; };
    struct Opener {
        std::function<void()> goThere;
        std::function<QWidget*()> find;
        const char* what;
    };
    const Opener openers[] = {
        {home(tabIndex::choose), [&] { return &app->find<ProjectIndicatorButton>(); }, "projects"},
        {home(tabIndex::share), named(u"share-export"_s), "export"},
        // The starter's work runs while its "Where should it go?" sheet is open.
        {home(tabIndex::share), named(u"share-starter"_s), "the starter"},
        // The identity's card and the circles are made anew once the exchange closes.
        {home(tabIndex::share), named(u"share-trust-exchange"_s), "the trust exchange"},
        {home(tabIndex::share), named(u"trust-circles-add"_s), "adding someone"},
        {[&] { app.context().navigator.showProjectKeyTerms(); }, named(u"glossaryKebab"_s),
         "the glossary's menu"},
        {[&] { ProgressSummaryScreen::push(app.context().progress); }, named(l10n.moreActions()),
         "the progress page's menu"},
        {[&] { app.context().navigator.showGetContent({}); }, named(l10n.moreActions()),
         "Get Content's menu"},
    };
    for (const auto& [goThere, find, what] : openers) {
        goThere();
        app->settle();
        QWidget& opener = *find();
        // A page is a layer too, so there may be one on top already; what tells that something
        // opened is a change of the top layer.
        const Layer* under = layersOf(app).top();
        opener.setFocus(Qt::TabFocusReason);
        app->settle();
        // Were the focus refused, Space would go to some other control and the row would test the
        // wrong thing.
        ASSERT_EQ(QApplication::focusWidget(), &opener) << what;
        app->press(Qt::Key_Space);
        ASSERT_TRUE(test::waitUntil([&] { return layersOf(app).top() != under; })) << what;
        app->settle();
        EXPECT_FALSE(accessibleNameOf(layersOf(app).top()).isEmpty()) << what;
        app->goBack();
        // The opener is looked up anew, since the widget that was pressed may have been replaced
        // in the meantime and the old reference must not be used.
        EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == find(); })) << what;
        // Some rows push a page of their own; going home lets the next row start without it.
        app.context().ui.pages.returnHome();
    }
}

// By the keyboard alone: Enter sends what is typed, and removing a comment leaves the keyboard on
// the one that takes its place rather than on nothing.
TEST(ScreenReader, RemovingACommentLeavesTheKeyboardOnTheNextOne) {
    test::TestApp app;
    const AppLocalizations& l10n = app.l10n();
    test::openInRefine(app);
    for (const QString& text : {u"first"_s, u"second"_s}) {
        // The focus is put back in the field for each comment, wherever sending the last one left
        // it.
        app->find(l10n.addCommentHint()).setFocus(Qt::TabFocusReason);
        app->type(text);
        app->press(Qt::Key_Return);
    }
    ASSERT_TRUE(test::waitUntil([&] { return test::commentsOn(app).size() == 2; }));
    app->settle();
    const QList<CommentBubble*> bubbles = app->all<CommentBubble>();
    // The bubble is picked by the name a reader speaks, so the test does not depend on the order
    // in which the bubbles are found.
    const auto first = std::ranges::find(
        bubbles, u"first"_s, [](CommentBubble* bubble) { return accessibleNameOf(bubble); });
    ASSERT_NE(first, bubbles.end());
    (*first)->setFocus(Qt::TabFocusReason);
    // Shift+F10 is the usual key for a context menu, so the comment's menu opens without a mouse.
    app->press(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(app->waitFor(l10n.removeAction()));
    app->settle();
    // End goes to the last entry, and the check below makes sure that it is the one that removes
    // before Return is pressed.
    app->press(Qt::Key_End);
    ASSERT_EQ(focusedName(), l10n.removeAction());
    app->press(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return test::commentsOn(app).size() == 1; }));
    EXPECT_TRUE(test::waitUntil([] { return focusedName() == u"second"_s; }))
        << qPrintable(focusedName());
}

// A card's play or listen button makes way for what it starts: the keyboard goes on to the button
// that now pauses it, in the same card, and not to whatever follows.
TEST(ScreenReader, TheKeyboardGoesOnFromACardsPlayButtonToWhatPausesIt) {
    test::TestApp app;
    const AppLocalizations& l10n = app.l10n();
    const TranslationRecording take = app.addTake(test::makeTakeWithVerses());
    addElderSource(app, take);
    // The passage is chosen by the take's own id and reference, which the elder's source shares,
    // so the study tab has that source to play.
    app.state().selection().selectPericope(
        test::makePericope(take.pericopeId, take.indexReference));
    app.navigator().showTab(tabIndex::understand);
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<ReferenceAudioPlayer>().isEmpty(); }));
    app->settle();
    ReferenceAudioPlayer& player = *app->all<ReferenceAudioPlayer>().front();
    QWidget* play = nullptr;
    // The button is looked for only among the controls a reader can reach in this player, so a
    // play button elsewhere cannot be taken for it.
    for (QWidget* control : test::readAccessibly(player).reachable) {
        if (accessibleNameOf(control) == l10n.playTooltip()) {
            play = control;
        }
    }
    ASSERT_TRUE(play);
    play->setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] { return focusedName() == l10n.pauseTooltip(); }))
        << focusedName().toStdString();
    // The name alone could belong to another card's pause button; this holds the focus to the same
    // player.
    EXPECT_TRUE(player.isAncestorOf(QApplication::focusWidget()));
}

TEST(ScreenReader, TheKeyboardGoesOnFromANotesListenButtonToWhatPausesTheReading) {
    test::TestApp app;
    app.state().selection().selectPericope(test::makePericope(u"mark-1"_s, u"41001001-41001008"_s));
    showStudyCards(app);
    app->settle();
    QWidget* listen = nullptr;
    // The whole top layer is searched and the first listen button taken, as several notes may
    // offer one.
    for (QWidget* control : test::readAccessibly(*layersOf(app).top()).reachable) {
        if (!listen && accessibleNameOf(control) == app.l10n().ttsListen()) {
            listen = control;
        }
    }
    ASSERT_TRUE(listen);
    listen->setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] { return focusedName() == app.l10n().pauseTooltip(); }))
        << focusedName().toStdString();
}

TEST(ScreenReader, ABusyDialogTellsWhatRunsAndGivesTheFocusBackOnceDone) {
    test::TestApp app;
    app.navigator().showTab(tabIndex::share);
    QWidget& importCard = app->find(u"share-import"_s);
    // The card has the focus before the dialog opens, so there is a definite place for it to
    // return to.
    importCard.setFocus(Qt::TabFocusReason);
    BusyDialog busy =
        BusyDialog::open(app.context().ui, {.message = u"Importing"_s, .name = u"busy"_s});
    app->settle();
    QWidget& dialog = app->find(u"busy"_s);
    // Either the dialog or something inside it may hold the focus; what matters is that it has
    // left the card.
    ASSERT_TRUE(dialog.isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == &dialog);
    EXPECT_EQ(accessibleNameOf(QApplication::focusWidget()), u"Importing"_s);
    // The message is also the name that is spoken, so new progress has to reach the reader without
    // the focus moving.
    busy.setMessage(u"Importing 1 / 2"_s);
    EXPECT_EQ(accessibleNameOf(QApplication::focusWidget()), u"Importing 1 / 2"_s);
    // If the card underneath still took keys, Space would press it.
    app->press(Qt::Key_Space);
    EXPECT_TRUE(busy.isOpen()) << "what lies under it cannot be pressed";

    busy.close();
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == &importCard; }));
}

TEST(ScreenReader, ATermSheetIsNamedAndKeepsTheFocusOnWhatReadsIt) {
    test::TestApp app;
    const std::optional<ProjectKeyTerm> term = test::addTermSourcedInTheGuide(app);
    ASSERT_TRUE(term);
    const ProjectKeyTerm& repent = *term;
    // The task is kept in a variable while the test works in the sheet, and is awaited at the end.
    QCoro::Task<> details =
        showProjectKeyTermDetailSheet(app.context().translate.keyTerms, repent, {});
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<TermSourcesSection>().isEmpty(); }));
    // The details sheet's first source opens the second sheet on top of it, and that is the one
    // examined from here on.
    app->click(*app->all<TermSourcesSection>().front()->findChild<Tappable*>());
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<FiaKeyTermSheet>().isEmpty(); }));
    app->settle();
    FiaKeyTermSheet& sheet = *app->all<FiaKeyTermSheet>().front();
    const QString title = sheet.findChild<OrvelSelectableRegion*>()->toPlainText();
    // Two empty names would be equal, so the title has to hold something before the comparison
    // means anything.
    ASSERT_FALSE(title.isEmpty());
    EXPECT_EQ(accessibleNameOf(QApplication::focusWidget()), title);
    EXPECT_EQ(test::readAccessibly(sheet).faults, QStringList()) << "its title is read, not typed";

    const AppLocalizations& l10n = app.l10n();
    app->find(l10n.playTooltip()).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return app->shows(l10n.pauseTooltip()); }));
    EXPECT_TRUE(test::waitUntil([&] {
        return accessibleNameOf(QApplication::focusWidget()) == l10n.pauseTooltip();
    })) << accessibleNameOf(QApplication::focusWidget()).toStdString();
    // No focus is set before this press: it pauses the sound only because the focus has followed
    // to the pause button, and then it has to follow back to play.
    app->press(Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] {
        return accessibleNameOf(QApplication::focusWidget()) == l10n.playTooltip();
    })) << accessibleNameOf(QApplication::focusWidget()).toStdString();
    EXPECT_FALSE(app->shows(u"term-occurrence-list"_s)) << "the presses reached the passages";
    // The upper sheet is closed first, then the details sheet beneath it, and only then is the
    // task awaited. It is moved because such a task cannot be copied.
    sheet.dismiss();
    app->goBack();
    test::await(std::move(details));
}

} // namespace
} // namespace orvel
