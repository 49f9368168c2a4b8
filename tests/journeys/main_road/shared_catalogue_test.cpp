#include "app/app_navigator.h"
#include "screens/get_content/content_list.h"
#include "screens/get_content/content_rows.h"
#include "screens/get_content/get_content_screen.h"
#include "services/get_content/get_content_controller.h"
#include "support/app/test_app.h"
#include "support/content/content_catalogue_server.h"
#include "support/waiting.h"
#include "views/context/navigator.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/overlays/snack_bar.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

const QString guideEntry = u"ofxguide-eng-41"_s;

/// The Get Content page installs through a catalogue of its own; the Share tab reads the one that
/// the application keeps.
class SharedCatalogue : public testing::Test {
protected:
    SharedCatalogue() { QCoreApplication::setApplicationVersion(u"1.0.0"_s); }
    ~SharedCatalogue() override { QCoreApplication::setApplicationVersion({}); }

    void downloadTheGuide() {
        app.context().navigator.showGetContent({.initialBook = 41});
        auto& page = app->find<GetContentScreen>();
        ASSERT_TRUE(waitUntil([&] {
            return !page.controller().isLoading() && !page.controller().isRefreshing() &&
                   rowOf(page) >= 0;
        }));
        ListView& view = page.list().view();
        const QModelIndex index = view.model()->index(rowOf(page), 0);
        view.scrollTo(index);
        app->settle();
        for (const RowZone& found : view.zonesOf(index)) {
            if (found.id == static_cast<int>(ContentRowZone::text)) {
                app->click(*view.viewport(), found.rect.center());
            }
        }
        ASSERT_TRUE(waitUntil([&] {
            const auto& text = page.list().rows().at(rowOf(page)).text;
            return text && text->state == AffordanceState::done;
        }));
        app->goBack();
        ASSERT_TRUE(app->waitForGone(u"content-search"_s));
    }

    [[nodiscard]] static int rowOf(const GetContentScreen& page) {
        const QList<ContentRow>& rows = page.list().rows();
        for (int at = 0; at < rows.size(); ++at) {
            if (rows.at(at).kind == ContentRowKind::book && rows.at(at).entryId == guideEntry) {
                return at;
            }
        }
        return -1;
    }

    ContentCatalogueServer server;
    TestApp app{{.catalogHost = server.host(), .trustsTestServers = true}};
};

TEST_F(SharedCatalogue, TheShareTabExportsWhatThePageInstalledAfterTheTabFirstLooked) {
    app.navigator().showTab(tabIndex::share);
    ASSERT_TRUE(app->waitFor(u"share-resources-export"_s));
    app->click(u"share-resources-export"_s);
    ASSERT_TRUE(waitUntil([&] { return app.snackBarText() == app.l10n().noResourcesToExport(); }));
    app.context().ui.snackBars.clear();

    ASSERT_NO_FATAL_FAILURE(downloadTheGuide());
    app.navigator().showTab(tabIndex::share);
    const QString saved = app.profile.outsidePath(u"resources.orvel"_s);
    app.fileDialogs.saveTargets.append(saved);
    app->click(u"share-resources-export"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().exportDestinationSaveButton()))
        << app.snackBarText().toStdString();
    app->click(app.l10n().exportDestinationSaveButton());
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(saved); }));
}

} // namespace
} // namespace orvel::test
