#include "app/main_window.h"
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
#include <QDir>

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

const QString guideEntry = u"ofxguide-eng-41"_s;

class InterruptedDownload : public testing::Test {
protected:
    InterruptedDownload() { QCoreApplication::setApplicationVersion(u"1.0.0"_s); }
    ~InterruptedDownload() override { QCoreApplication::setApplicationVersion({}); }

    [[nodiscard]] GetContentScreen& openGetContent() {
        app.context().navigator.showGetContent({.initialBook = 41});
        auto& page = app->find<GetContentScreen>();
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

    /// The header of the section that holds the entry.
    [[nodiscard]] static const ContentRow* headerOf(const GetContentScreen& page) {
        const QList<ContentRow>& rows = page.list().rows();
        const QString section = rows.at(rowOf(page)).sectionId;
        for (const ContentRow& row : rows) {
            if (row.kind == ContentRowKind::header && row.sectionId == section) {
                return &row;
            }
        }
        return nullptr;
    }

    [[nodiscard]] static std::optional<Affordance> textOf(const GetContentScreen& page) {
        const int row = rowOf(page);
        return row < 0 ? std::nullopt : page.list().rows().at(row).text;
    }

    void tapText(GetContentScreen& page) {
        ListView& view = page.list().view();
        const QModelIndex index = view.model()->index(rowOf(page), 0);
        view.scrollTo(index);
        app->settle();
        for (const RowZone& found : view.zonesOf(index)) {
            if (found.id == static_cast<int>(ContentRowZone::text)) {
                app->click(*view.viewport(), found.rect.center());
            }
        }
    }

    [[nodiscard]] QStringList partialFiles() const {
        return QDir(app.profile.supportPath(u"catalog_downloads"_s))
            .entryList({u"*.part"_s}, QDir::Files);
    }

    /// What the partial files hold: a resume needs bytes, not only the file.
    [[nodiscard]] qint64 partialBytes() const {
        qint64 bytes = 0;
        const QDir folder(app.profile.supportPath(u"catalog_downloads"_s));
        for (const QFileInfo& file : folder.entryInfoList({u"*.part"_s}, QDir::Files)) {
            bytes += file.size();
        }
        return bytes;
    }

    ContentCatalogueServer server;
    TestApp app{{.catalogHost = server.host(), .trustsTestServers = true}};
};

TEST_F(InterruptedDownload, ADownloadCutByClosingTheWindowIsOfferedAgainAndFinishes) {
    server.stalled.insert(guideEntry + u".zip"_s);
    GetContentScreen& page = openGetContent();
    tapText(page);
    ASSERT_TRUE(waitUntil([&] { return partialBytes() > 0; }));
    ASSERT_TRUE(waitUntil([&] {
        const auto text = textOf(page);
        return text && text->state == AffordanceState::downloading;
    }));

    app.requestClose();
    ASSERT_TRUE(waitUntil([&] { return app.hasEnded(); }));
    server.server().dropConnections();
    server.stalled.clear();
    app.stop();
    app.start();

    GetContentScreen& again = openGetContent();
    const ContentRow* header = headerOf(again);
    ASSERT_TRUE(header);
    ASSERT_TRUE(header->text);
    EXPECT_EQ(header->subtitle, app.l10n().onDeviceOfTotal(0, 1));
    EXPECT_EQ(header->text->state, AffordanceState::available) << "its section offers it too";
    const auto offered = textOf(again);
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->state, AffordanceState::available) << "the cut download is offered again";
    EXPECT_TRUE(offered->isTappable);
    tapText(again);
    EXPECT_TRUE(waitUntil([&] {
        const auto text = textOf(again);
        return text && text->state == AffordanceState::done;
    }));
    EXPECT_TRUE(partialFiles().isEmpty());
    // It went on from the bytes that the first attempt had kept.
    QByteArray range;
    for (const ReceivedRequest& request : server.server().requests()) {
        if (request.path.endsWith(".zip")) {
            range = request.header("Range");
        }
    }
    EXPECT_TRUE(range.startsWith("bytes=") && range != "bytes=0-") << range.toStdString();
}

} // namespace
} // namespace orvel::test
