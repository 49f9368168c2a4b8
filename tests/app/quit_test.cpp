#include "app/main_window.h"
#include "providers/settings/settings_store.h"
#include "services/system/desktop_quit_barrier.h"
#include "support/app/test_app.h"
#include "views/context/app_lifecycle.h"

namespace orvel {
namespace {

using test::TestApp;

TEST(Quit, WaitsForEveryEditorAndThenForTheDisk) {
    TestApp app;
    DesktopQuitBarrier& barrier = app.context().quitBarrier;
    QObject editors[2];
    for (QObject& editor : editors) {
        app.context().lifecycle.onExitRequest(&editor, [&barrier] {
            barrier.arm();
            return ExitAnswer::cancel;
        });
    }
    app->click(app.l10n().infoTooltip());

    app.requestClose();
    barrier.release();
    app->settle();
    EXPECT_FALSE(app.hasEnded());

    app.profile.disk().setStalled(true);
    app.state().settings().setPlaybackRate(1.5);
    barrier.release();
    ASSERT_TRUE(test::waitUntil([&] { return app.profile.disk().isHoldingCommit(); }));
    app->settle();
    EXPECT_FALSE(app.hasEnded());

    app.profile.disk().setStalled(false);
    EXPECT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
}

TEST(Quit, SaysWhenChangesAreNotSavedAndAsksBeforeLosingThem) {
    TestApp app;
    app.profile.disk().setFailing(true);
    app.state().settings().setPlaybackRate(1.5);
    ASSERT_TRUE(app->waitFor(app.l10n().savingFailingNotice()));

    app.requestClose();
    app->click(app.l10n().cancelButton());
    app.profile.disk().setFailing(false);
    ASSERT_TRUE(app->waitForGone(app.l10n().savingFailingNotice()));
    EXPECT_FALSE(app.hasEnded());

    app.profile.disk().setFailing(true);
    app.state().settings().setPlaybackRate(2);
    app.requestClose();
    ASSERT_TRUE(app->waitFor(app.l10n().quitUnsavedTitle()));
    app->click(app.l10n().closeButton());
    EXPECT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
}

TEST(Quit, AShutdownDoesNotWaitForAnAnswer) {
    TestApp app;
    app.profile.disk().setFailing(true);
    app.state().settings().setPlaybackRate(1.5);
    app.requestClose();
    ASSERT_TRUE(app->waitFor(app.l10n().quitUnsavedTitle()));

    app.window().closeForShutdown();
    EXPECT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
}

} // namespace
} // namespace orvel
