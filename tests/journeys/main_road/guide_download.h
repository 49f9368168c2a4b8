/*
 * Gives download tests an app joined to a catalogue server of their own, with helpers to open the
 * content page, find the guide's row, read its text part and tap it. A test calls `openGetContent`
 * first, because the helpers work on the page it returns and `tapText` needs the row to be there.
 */
#pragma once

#include "screens/get_content/content_list.h"
#include "screens/get_content/content_rows.h"
#include "screens/get_content/get_content_screen.h"
#include "services/get_content/get_content_controller.h"
#include "support/app/test_app.h"
#include "support/content/content_catalogue_server.h"
#include "support/waiting.h"
#include "views/context/navigator.h"
#include "views/kit/lists/list_view.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace orvel::test {

/// An install over the tests' catalogue, whose Get Content page offers the study guide of Mark.
class GuideDownload : public testing::Test {
protected:
    static inline const QString guideEntry = u"ofxguide-eng-41"_s;

    // Members are built before this body runs, so the version is set after `app` is made but
    // before a test opens the page.
    GuideDownload() { QCoreApplication::setApplicationVersion(u"1.0.0"_s); }
    ~GuideDownload() override { QCoreApplication::setApplicationVersion({}); }

    [[nodiscard]] GetContentScreen& openGetContent() {
        app.context().navigator.showGetContent({.initialBook = 41});
        auto& page = app->find<GetContentScreen>();
        // Waiting for the row as well lets callers use it at once.
        EXPECT_TRUE(waitUntil([&] {
            return !page.controller().isLoading() && !page.controller().isRefreshing() &&
                   rowOf(page) >= 0;
        }));
        return page;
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

    // Gives a copy, which stays valid when the rows change. It is empty both when the row is
    // missing and when the row has no text part.
    [[nodiscard]] static std::optional<Affordance> textOf(const GetContentScreen& page) {
        const int row = rowOf(page);
        return row < 0 ? std::nullopt : page.list().rows().at(row).text;
    }

    void tapText(GetContentScreen& page) {
        ListView& view = page.list().view();
        const QModelIndex index = view.model()->index(rowOf(page), 0);
        // The zone is clicked at its place in the viewport, so the row must be scrolled into view
        // first.
        view.scrollTo(index);
        app->settle();
        for (const RowZone& found : view.zonesOf(index)) {
            if (found.id == static_cast<int>(ContentRowZone::text)) {
                app->click(*view.viewport(), found.rect.center());
            }
        }
    }

    // Declared before `app`, whose options ask it for the host; it is therefore also destroyed
    // after `app`.
    ContentCatalogueServer server;
    TestApp app{{.catalogHost = server.host(), .trustsTestServers = true}};
};

} // namespace orvel::test
