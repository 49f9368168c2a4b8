/*
 * Closes the window in the middle of a download, starts the app again and checks that the guide is
 * offered, finishes and resumes from the bytes already kept. The test holds the server's file back
 * to catch the download halfway, looks at the partial files on disk, and in the end reads the
 * server's request log.
 */
#include "journeys/main_road/guide_download.h"

#include <QDir>

namespace orvel::test {
namespace {

class InterruptedDownload : public GuideDownload {
protected:
    /// The header of the section that holds the entry.
    [[nodiscard]] static const ContentRow* headerOf(const GetContentScreen& page) {
        const QList<ContentRow>& rows = page.list().rows();
        // The entry must be listed, which `openGetContent` has waited for; -1 is no valid position
        // here.
        const QString section = rows.at(rowOf(page)).sectionId;
        for (const ContentRow& row : rows) {
            if (row.kind == ContentRowKind::header && row.sectionId == section) {
                // Points into the list's rows, so it is to be read before a tap changes them.
                return &row;
            }
        }
        return nullptr;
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
};

TEST_F(InterruptedDownload, ADownloadCutByClosingTheWindowIsOfferedAgainAndFinishes) {
    // Set before the tap, so that the download is still under way when the window is closed.
    server.stalled.insert(guideEntry + u".zip"_s);
    GetContentScreen& page = openGetContent();
    tapText(page);
    // Without bytes on disk, the second attempt would have nothing to resume from.
    ASSERT_TRUE(waitUntil([&] { return partialBytes() > 0; }));
    ASSERT_TRUE(waitUntil([&] {
        const auto text = textOf(page);
        return text && text->state == AffordanceState::downloading;
    }));

    app.requestClose();
    ASSERT_TRUE(waitUntil([&] { return app.hasEnded(); }));
    server.server().dropConnections();
    // Cleared before the restart, or the second download would be held back as well.
    server.stalled.clear();
    app.stop();
    app.start();

    // The earlier page went with its window, so the new one has to be fetched.
    GetContentScreen& again = openGetContent();
    const ContentRow* header = headerOf(again);
    ASSERT_TRUE(header);
    ASSERT_TRUE(header->text);
    // The section has one entry and none of it is on the device yet.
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
    // Later requests overwrite earlier ones, so the range kept is that of the last request for a
    // zip, the second attempt.
    for (const ReceivedRequest& request : server.server().requests()) {
        if (request.path.endsWith(".zip")) {
            range = request.header("Range");
        }
    }
    // "bytes=4096-" passes; "bytes=0-" would mean a download from the start, and an empty value
    // means that no range was asked for.
    EXPECT_TRUE(range.startsWith("bytes=") && range != "bytes=0-") << range.toStdString();
}

} // namespace
} // namespace orvel::test
