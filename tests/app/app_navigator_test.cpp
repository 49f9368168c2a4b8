/*
 * Drives the navigator of a whole test application and checks which tab is shown, which tab is
 * stored, and what is left in the selection, take, comment and collection stores. The Navigation
 * fixture puts a bare widget in place of the home page, while the AppNavigator tests keep the home
 * that the application makes. The shown and the stored tab are checked apart, because some visits
 * change only the first. Both may also change when a store changes, without any call to the
 * navigator.
 */
#include "app/app_navigator.h"

#include "app/app_scope.h"
#include "models/coverage/local_reference.h"
#include "platform/preferences/preference_store.h"
#include "providers/comments/comment_store.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "views/kit/overlays/page.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

/// The application without its tabs, which would otherwise move on from a tab that they lack.
class Navigation : public testing::Test {
protected:
    // Events are drained between the change of home and the choice of tab, so nothing queued by
    // the change can run after the starting tab is set.
    Navigation() {
        app.context().ui.pages.setHome(new QWidget);
        test::drainEvents();
        settings.setTabIndex(tabIndex::refine);
    }

    // Reads the preference itself, not the settings store, so a tab that is only shown can be told
    // from one that is kept. Empty when nothing is stored.
    [[nodiscard]] std::optional<qint64> storedTab() const {
        return app.context().preferences.getInt(u"current_tab_index"_s);
    }

    test::TestApp app;
    // Has to stay below `app`, since members are initialised in the order of their declaration and
    // this one refers into it.
    SettingsStore& settings = app.state().settings();
};

TEST_F(Navigation, AnOccurrenceOpensWhereItCanBeWorkedOn) {
    TranslationRecording unlabelled = test::makeTake(u"rec_2"_s, u"passage-2"_s);
    unlabelled.indexReference.clear();
    // A recording decides the result when the hit has one: its passage is selected and translate
    // opens. Its own reference wins, and the hit's 43003017 is used only where the recording's is
    // empty. Without a recording the id is built from the hit, as in "occurrence:43003016", and
    // understand opens for either kind.
    const struct {
        LocalReferenceHit hit;
        QString pericopeId;
        QString indexReference;
        int tab;
    } cases[] = {
        {{.indexReference = u"43003016"_s,
          .kind = LocalReferenceKind::ownRecording,
          .recording = test::makeTake()},
         u"passage-1"_s,
         test::makeTake().indexReference,
         tabIndex::translate},
        {{.indexReference = u"43003017"_s,
          .kind = LocalReferenceKind::ownRecording,
          .recording = unlabelled},
         u"passage-2"_s,
         u"43003017"_s,
         tabIndex::translate},
        {{.indexReference = u"43003016"_s, .kind = LocalReferenceKind::ownRecording},
         u"occurrence:43003016"_s,
         u"43003016"_s,
         tabIndex::understand},
        {{.indexReference = u"01001001"_s, .kind = LocalReferenceKind::referenceEdition},
         u"occurrence:01001001"_s,
         u"01001001"_s,
         tabIndex::understand},
    };
    for (const auto& [hit, pericopeId, indexReference, tab] : cases) {
        // Neighbouring cases expect the same tab, so each starts from refine again to prove its
        // own move.
        settings.setTabIndex(tabIndex::refine);
        app.navigator().openLocalOccurrence(hit);
        const std::optional<Pericope> selected = app.state().selection().selectedPericope();
        ASSERT_TRUE(selected) << qPrintable(pericopeId);
        EXPECT_EQ(selected->id, pericopeId);
        EXPECT_EQ(selected->indexReference, indexReference) << qPrintable(pericopeId);
        EXPECT_EQ(settings.currentTabIndex(), tab) << qPrintable(pericopeId);
        EXPECT_EQ(storedTab(), tab) << qPrintable(pericopeId);
    }

    // A hit with a reference but neither a recording nor a stated kind is ignored: the selection
    // and the tab stay as the last case left them.
    app.navigator().openLocalOccurrence({.indexReference = u"43003016"_s});
    EXPECT_EQ(app.state().selection().selectedPericope()->id, u"occurrence:01001001"_s);
    EXPECT_EQ(settings.currentTabIndex(), tabIndex::understand);
}

TEST_F(Navigation, AFileToImportVisitsTheShareTabWithoutBeingReturnedTo) {
    app.navigator().importFile(u"/in/work.orvel"_s);
    EXPECT_EQ(settings.currentTabIndex(), tabIndex::share);
    EXPECT_EQ(settings.pendingImport(), u"/in/work.orvel"_s);
    // The visit to share is not stored, so refine remains the tab to come back to.
    EXPECT_EQ(storedTab(), tabIndex::refine);
}

TEST_F(Navigation, LeavingACollectionInAnyWayReturnsToTheTabBeforeIt) {
    OrvelAppState& state = app.state();
    state.collections().createCollection({.id = u"one"_s, .projectIds = {u"project-1"_s}});
    app.navigator().enterCollectionView(u"one"_s);
    EXPECT_EQ(settings.currentTabIndex(), tabIndex::choose);
    // Entering shows choose but leaves refine in the preference.
    EXPECT_EQ(storedTab(), tabIndex::refine);

    // The navigator is not called here: deleting the viewed collection in its store has to end the
    // view and bring the tab back.
    state.collections().deleteCollection(u"one"_s);
    EXPECT_FALSE(state.collections().isViewingCollection());
    EXPECT_EQ(settings.currentTabIndex(), tabIndex::refine);

    // Only a known collection is entered.
    app.navigator().enterCollectionView(u"one"_s);
    EXPECT_EQ(settings.currentTabIndex(), tabIndex::refine);
}

TEST(AppNavigator, ACollectionViewShowsChooseUntilAProjectIsChosen) {
    test::TestApp app;
    OrvelAppState& state = app.state();
    state.projects().createProject(test::makeProject(u"project-2"_s));
    state.collections().createCollection(
        {.id = u"both"_s, .projectIds = {u"project-1"_s, u"project-2"_s}});
    state.collections().createCollection({.id = u"one"_s, .projectIds = {u"project-1"_s}});

    state.settings().setTabIndex(tabIndex::refine);
    app.navigator().enterCollectionView(u"one"_s);
    // A tab opened from within one collection must not become the one to return to when another is
    // entered. The path is refine, "one" on choose, translate, "both" on choose, and leaving ends
    // on refine, not translate.
    state.settings().setTabIndex(tabIndex::translate);
    app.navigator().enterCollectionView(u"both"_s);
    EXPECT_EQ(state.settings().currentTabIndex(), tabIndex::choose);

    // Choosing the project that is already active still counts as a choice and ends the view.
    state.projects().setActiveProject(state.projects().activeProjectId());
    EXPECT_FALSE(state.collections().isViewingCollection());
    EXPECT_EQ(state.settings().currentTabIndex(), tabIndex::refine);
}

TEST(AppNavigator, ATakeOpensOnRefineWithItsCommentsSeen) {
    test::TestApp app;
    const TranslationRecording take = app.addTake(test::makeTake());
    app.state().comments().addRefineComment(test::makeComment(u"comment-1"_s, take.id));
    app.state().selection().selectPericope(test::makePericope());

    app.navigator().openInRefine(take);
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::refine);
    EXPECT_EQ(app.state().takes().focus().refineRecording().value().id, take.id);
    EXPECT_EQ(app.state().comments().unreadRefineCommentCount(take.id), 0);
}

TEST(AppNavigator, AVerseTextRequestWaitsForTheTranslateTab) {
    test::TestApp app;
    const TranslationRecording take = app.addTake(test::makeTake());
    app.state().settings().setTabIndex(tabIndex::choose);
    int opened = 0;
    // Declared after `opened`, so it is destroyed before the counter that the opener captures by
    // reference.
    QObject owner;
    app.navigator().setVerseTextOpener(&owner, [&](const VerseTextRequest& request) {
        EXPECT_EQ(request.section, u"transcription"_s);
        ++opened;
    });

    app.navigator().openVerseText(test::makePericope(), take, u"transcription"_s);
    // The user moves on before the request could be given.
    app.state().settings().setTabIndex(tabIndex::choose);
    // Gives a queued delivery its turn while choose is shown: the request must be neither handed
    // over nor dropped.
    app->settle();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(app.navigator().pendingVerseText());

    // The first showing hands the request over and clears it, and the second proves that it is
    // given once: the count ends at 1, not 2.
    app.navigator().showTab(tabIndex::translate);
    app.navigator().showTab(tabIndex::translate);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(app.navigator().pendingVerseText());
}

} // namespace
} // namespace orvel
