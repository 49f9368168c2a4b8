#include "app/app_navigator.h"

#include "providers/comments/comment_store.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(AppNavigator, ACollectionViewShowsChooseUntilAProjectIsChosen) {
    test::TestApp app;
    OrvelAppState& state = app.state();
    state.projects().createProject(test::makeProject(u"project-2"_s));
    state.collections().createCollection(
        {.id = u"both"_s, .projectIds = {u"project-1"_s, u"project-2"_s}});
    state.collections().createCollection({.id = u"one"_s, .projectIds = {u"project-1"_s}});

    state.settings().setTabIndex(tabIndex::refine);
    app.navigator().enterCollectionView(u"one"_s);
    state.settings().setTabIndex(tabIndex::translate);
    app.navigator().enterCollectionView(u"both"_s);
    EXPECT_EQ(state.settings().currentTabIndex(), tabIndex::choose);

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
    QObject owner;
    app.navigator().setVerseTextOpener(&owner, [&](const VerseTextRequest& request) {
        EXPECT_EQ(request.section, u"transcription"_s);
        ++opened;
    });

    app.navigator().openVerseText(test::makePericope(), take, u"transcription"_s);
    // The user moves on before the request could be given.
    app.state().settings().setTabIndex(tabIndex::choose);
    app->settle();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(app.navigator().pendingVerseText());

    app.navigator().showTab(tabIndex::translate);
    app.navigator().showTab(tabIndex::translate);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(app.navigator().pendingVerseText());
}

} // namespace
} // namespace orvel
