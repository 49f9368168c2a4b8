#include "app/app_scope.h"
#include "app/main_window.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "support/app/test_app.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/key_terms/project_key_term_seed_sheet.h"
#include "views/kit/controls/button.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/overlays/sheet.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(ProjectKeyTermSeedSheet, WithNothingInstalledOffersAHandMadeTermAndTheDownload) {
    test::TestApp app;
    const QString projectId = app.state().projects().activeProjectId();
    bool listed = false;
    auto shown = showProjectKeyTermSeedSheet(
        app.context().keyTerms,
        {.listInstalledEntries = [&listed]() -> QCoro::Task<QList<CatalogEntry>> {
             listed = true;
             co_return QList<CatalogEntry>{
                 {.id = u"bible"_s, .contentType = ContentType::bibleText}};
         },
         .projectId = projectId});
    ASSERT_TRUE(
        test::waitUntil([&] { return app->shows(app.l10n().projectKeyTermSeedNoResources()); }));
    EXPECT_TRUE(listed);
    auto* download = app.window().findChild<Button*>(u"projectKeyTermDownloadResources"_s);
    ASSERT_TRUE(download);
    EXPECT_TRUE(download->isVisibleTo(&app.window()));

    // The first row adds a term by hand: the sheet gives way to the editor.
    auto* list = app.window().findChild<ListView*>(u"projectKeyTermSeedList"_s);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), app.l10n().projectKeyTermAdd());
    emit list->rowTapped(list->model()->index(0, 0));
    QPointer<ListView> seedList(list);
    ASSERT_TRUE(test::waitUntil([&] {
        return (!seedList || !seedList->isVisibleTo(&app.window())) &&
               app.context().ui.sheets.isShowing();
    }));
    app->goBack();
    app->settle();
}

} // namespace
} // namespace orvel
