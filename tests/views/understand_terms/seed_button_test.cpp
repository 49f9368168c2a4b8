/*
 * Follows the button that adds a dictionary word to the project's glossary, or opens the term if
 * the glossary already has it. Each test shows the button in a TestApp, clicks its icon, and
 * compares the tooltip, the glossary, the sheets and the snack bar with what the disk was made to
 * do. Saving is asynchronous, so results are waited for and not read straight after the click.
 * Terms that must exist beforehand are put into the app's state before the button is made.
 */
#include "app/app_scope.h"
#include "models/key_terms/key_term_query.h"
#include "services/key_terms/active_glossary.h"
#include "support/app/test_app.h"
#include "support/key_terms/term_builders.h"
#include "support/platform/scripted_disk.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/overlays/sheet.h"
#include "views/understand_terms/project_key_term_seed_button.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Builds an equal candidate at each call, so a test can compare a saved source with
// grace().source() without keeping the candidate that it gave to the button.
ProjectKeyTermSeedCandidate grace() {
    return {ProjectKeyTermFeed::dictionary, u"Grace"_s,
            TermSourcePointer(ArticleTermSource{
                .resourceCode = u"dictionary"_s, .contentId = 7, .language = u"eng"_s})};
}

TEST(ProjectKeyTermSeedButton, AddsTheTermOnceAndThenOpensIt) {
    test::TestApp app;
    const ProjectKeyTermSeedCandidate candidate = grace();
    auto* button = new ProjectKeyTermSeedButton(app.context().keyTerms, candidate);
    app.show(button);
    ASSERT_TRUE(button->isOffered());
    EXPECT_FALSE(button->isAdded());
    auto& icon = *button->findChild<IconButton*>();
    EXPECT_EQ(icon.toolTip(), app.l10n().projectKeyTermSeedAdd(1));

    app->click(icon);
    // It says so once the term is saved.
    ASSERT_TRUE(test::waitUntil(
        [&] { return icon.toolTip() == app.l10n().projectKeyTermSeedAlreadyAdded(); }));
    EXPECT_TRUE(button->isAdded());
    const QList<ProjectKeyTerm> terms = sortedActiveKeyTerms(app.state());
    ASSERT_EQ(terms.size(), 1);
    EXPECT_EQ(terms.first().sources, QList<TermSourcePointer>{candidate.source()});
    // The first click only adds. Opening is left to the second click, which must not add the term
    // again.
    EXPECT_FALSE(app.context().ui.sheets.isShowing());

    app->click(icon);
    EXPECT_TRUE(test::waitUntil([&] { return app.context().ui.sheets.isShowing(); }));
    EXPECT_EQ(sortedActiveKeyTerms(app.state()).size(), 1);
}

// The term opens over the button, which is busy all the while: the keyboard comes back to it.
TEST(ProjectKeyTermSeedButton, HasTheKeyboardBackWhenTheTermItOpenedCloses) {
    test::TestApp app;
    // The word is in the glossary from the start, so pressing the button opens the term instead of
    // adding it.
    test::addTerms(app.state(), {test::makeTerm(u"Grace"_s, u"Neema"_s)});
    auto* button = new ProjectKeyTermSeedButton(app.context().keyTerms, grace());
    app.show(button);
    auto& icon = *button->findChild<IconButton*>();
    icon.setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return app.context().ui.sheets.isShowing(); }));
    // The sheet settles before Escape is sent, so that the key goes to the sheet and not to the
    // button behind it.
    app->settle();
    app->press(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !app.context().ui.sheets.isShowing(); }));
    // Both are waited for, since the button has to be available again before it can take the
    // keyboard.
    EXPECT_TRUE(test::waitUntil([&] { return icon.isAvailable() && icon.hasFocus(); }));
}

TEST(ProjectKeyTermSeedButton, SaysTheTermIsAddedOnlyOnceItIsOnTheDisk) {
    test::TestApp app;
    auto* button = new ProjectKeyTermSeedButton(app.context().keyTerms, grace());
    app.show(button);
    auto& icon = *button->findChild<IconButton*>();
    test::ScriptedDisk& disk = app.profile.disk();

    disk.setStalled(true);
    app->click(icon);
    // Waits until the save has reached the disk and is held there. Without this the old tooltip
    // could be seen merely because the click had not been handled yet.
    ASSERT_TRUE(test::waitUntil([&] { return disk.isHoldingCommit(); }));
    app->settle();
    EXPECT_EQ(icon.toolTip(), app.l10n().projectKeyTermSeedAdd(1)) << "not on the disk yet";
    disk.setStalled(false);
    EXPECT_TRUE(test::waitUntil(
        [&] { return icon.toolTip() == app.l10n().projectKeyTermSeedAlreadyAdded(); }));
    EXPECT_TRUE(icon.isEnabled());
}

TEST(ProjectKeyTermSeedButton, ADiskThatRefusesTheTermIsReported) {
    test::TestApp app;
    auto* button = new ProjectKeyTermSeedButton(app.context().keyTerms, grace());
    app.show(button);
    app.profile.disk().setFailing(true);
    app->click(*button->findChild<IconButton*>());
    EXPECT_TRUE(test::waitUntil(
        [&] { return app.snackBarText() == app.l10n().projectKeyTermSaveFailed(); }));
    // The disk works again before the app is torn down.
    app.profile.disk().setFailing(false);
}

/// The term is there, but what the tap gave it could not be saved: the term is not opened as if
/// it had been.
TEST(ProjectKeyTermSeedButton, ATermWhoseEnrichmentTheDiskRefusedIsNotOpened) {
    test::TestApp app;
    test::addTerms(app.state(), {test::makeTerm(u"Grace"_s, u"Neema"_s)});
    auto* button = new ProjectKeyTermSeedButton(app.context().keyTerms, grace());
    app.show(button);
    // The button goes by the word here: the term counts as added although this candidate's source
    // has not been joined to it.
    ASSERT_TRUE(button->isAdded());
    app.profile.disk().setFailing(true);
    app->click(*button->findChild<IconButton*>());
    EXPECT_TRUE(test::waitUntil(
        [&] { return app.snackBarText() == app.l10n().projectKeyTermSaveFailed(); }));
    app.profile.disk().setFailing(false);
    // Nothing can be waited for when a sheet should not appear, so the app is settled to give a
    // wrongly opened one time to show.
    app->settle();
    EXPECT_FALSE(app.context().ui.sheets.isShowing());
    EXPECT_TRUE(test::waitUntil([&] { return button->findChild<IconButton*>()->isEnabled(); }));
}

/// Two terms of one word: the source goes to the one the glossary holds first, as the glossary's
/// imports and the add sheet choose it, not to the one its list shows first.
TEST(ProjectKeyTermSeedButton, JoinsTheFirstTermOfTheGlossaryWithTheWord) {
    test::TestApp app;
    ProjectKeyTerm first = test::makeTerm(u"Grace"_s, u"Neema"_s);
    // Differs from the first only in case, so both terms match the candidate's word.
    ProjectKeyTerm second = test::makeTerm(u"grace"_s);
    // An id of its own lets liveKeyTerm() tell the two terms apart below.
    second.id = u"grace-2"_s;
    test::addTerms(app.state(), {first, second});
    auto* button = new ProjectKeyTermSeedButton(app.context().keyTerms, grace());
    app.show(button);
    app->click(*button->findChild<IconButton*>());
    EXPECT_TRUE(test::waitUntil([&] { return app.context().ui.sheets.isShowing(); }));
    const ProjectKeyTerm* joined = liveKeyTerm(app.state(), first.id);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->sources, QList<TermSourcePointer>{grace().source()});
    // The other match must stay as it was: the source goes to one term, not to both.
    EXPECT_TRUE(liveKeyTerm(app.state(), second.id)->sources.isEmpty());
}

TEST(ProjectKeyTermSeedButton, IsNotOfferedForABlankWord) {
    test::TestApp app;
    auto* button = new ProjectKeyTermSeedButton(
        app.context().keyTerms,
        ProjectKeyTermSeedCandidate(ProjectKeyTermFeed::fiaKeyTerms, u"  "_s,
                                    TermSourcePointer(FiaTermSource{.name = u"  "_s})));
    app.show(button);
    EXPECT_FALSE(button->isOffered());
    // Asks about the button relative to its parent, so the answer does not depend on whether the
    // window is showing.
    EXPECT_FALSE(button->isVisibleTo(button->parentWidget()));
}

} // namespace
} // namespace orvel
