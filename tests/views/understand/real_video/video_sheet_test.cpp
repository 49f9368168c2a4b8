/*
 * Plays real video files through the app's video sheet: one from installed content, one out of the
 * content cache while offline, and four whose content is no complete video. The fixture joins a
 * test app, a manual clock and a content folder; each test writes its files into that folder
 * before it opens a sheet on an address. The sheet is told it is offline, so what it plays has to
 * come from the disk.
 */
#include "app/app_scope.h"
#include "platform/video/mpv_video_player.h"
#include "services/content/content_cache_service.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/playback/playback_services.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/manual_clock.h"
#include "support/waiting.h"
#include "views/media/desktop_video_view.h"
#include "views/understand/media_sheets.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

/// A guide's video: moving colour bars, two seconds long.
QString makeVideo(const QString& path) {
    // Two seconds at 25 frames a second give 50 frames. With -y ffmpeg replaces a file of the same
    // name instead of refusing to write.
    test::runFfmpeg({u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                     u"testsrc=size=320x180:rate=25:duration=2"_s, u"-c:v"_s, u"libx264"_s,
                     u"-pix_fmt"_s, u"yuv420p"_s, u"-y"_s, path});
    return path;
}

class VideoSheetTest : public testing::Test {
protected:
    // The members are set before this body runs, so root is known here. The folder has to exist
    // before ffmpeg or QFile writes into it.
    VideoSheetTest() { QDir().mkpath(root); }

    [[nodiscard]] MediaSheetServices services() {
        // Addresses resolve to themselves, so a test's path or URL reaches the sheet unchanged.
        // The last callback reads root through this, so it may only be called while the fixture
        // lives.
        return {.cache = app.context().contentCache,
                .screenWake = app.context().screenWake,
                .coordinator = app.context().understand.referencePlayer.core.playback.coordinator(),
                .resolve = [](const QString& address) { return address; },
                .resourceRoot = [this] { return std::optional(root); }};
    }

    [[nodiscard]] VideoPlayerSheet& open(const QString& address) {
        return app.show(new VideoPlayerSheet(app.context().ui, services(),
                                             {{.title = u"Story"_s, .videoUrl = address}}, 0,
                                             {.online = false}, 1));
    }

    /// The sheet's video plays: its position moves on.
    [[nodiscard]] bool plays(VideoPlayerSheet& sheet) const {
        auto* view = sheet.findChild<DesktopVideoView*>();
        // The player is asked for anew on each try, as the view may exist before it does. Passing
        // 300 ms shows that time runs, not merely that a first frame came up.
        return view && test::waitUntil(
                           [view] { return view->player() && view->player()->position() > 300ms; });
    }

    test::ManualClock clock;
    // The app holds a pointer to the clock, so the clock is declared first and destroyed last;
    // root in turn reads the app's profile.
    test::TestApp app{{.realSound = true, .clock = &clock}};
    QString root = app.profile.supportPath(u"content"_s);
};

TEST_F(VideoSheetTest, AFileOfInstalledContentPlaysWithoutTheCache) {
    const QString file = makeVideo(root + u"/story.mp4"_s);
    VideoPlayerSheet& sheet = open(file);
    EXPECT_EQ(sheet.shownState(), u"video"_s);
    EXPECT_EQ(sheet.localFile(), file);
    EXPECT_TRUE(plays(sheet));
    EXPECT_FALSE(app.context().contentCacheService.entry(file).has_value());
}

TEST_F(VideoSheetTest, ACachedVideoPlaysAtOnceOfflineAndCountsAsUsed) {
    const QString address = u"https://media.example/story.mp4"_s;
    ContentCacheService& cache = app.context().contentCacheService;
    ASSERT_TRUE(test::await(cache.importLocalFile(address, makeVideo(root + u"/copy.mp4"_s))));
    const Timestamp imported = cache.entry(address)->lastAccessedAt;
    // The manual clock moves only when told to. Without this hour the use below could not be later
    // than the import.
    clock.advance(1h);

    VideoPlayerSheet& sheet = open(address);
    EXPECT_EQ(sheet.shownState(), u"video"_s);
    EXPECT_EQ(sheet.localFile(), cache.localPath(address));
    EXPECT_TRUE(plays(sheet));
    EXPECT_GT(cache.entry(address)->lastAccessedAt, imported);
}

TEST_F(VideoSheetTest, ACutEmptyOrForeignFileShowsTheErrorMark) {
    QFile whole(makeVideo(root + u"/whole.mp4"_s));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // Each file is named .mp4, so only its content can give it away. Unless told otherwise ffmpeg
    // writes an MP4's index after the media data, so the first half lacks it.
    const std::pair<QString, QByteArray> files[] = {
        {u"cut.mp4"_s, bytes.first(bytes.size() / 2)},
        {u"empty.mp4"_s, {}},
        {u"words.mp4"_s, "Not a video at all"},
        {u"picture.mp4"_s,
         QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
                                "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==")},
    };
    for (const auto& [name, content] : files) {
        QFile file(root + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the bytes to the disk before the sheet reads them.
        file.close();
        VideoPlayerSheet& sheet = open(file.fileName());
        auto* view = sheet.findChild<DesktopVideoView*>();
        ASSERT_NE(view, nullptr) << name.toStdString();
        EXPECT_TRUE(test::waitUntil([view] { return view->hasFailed(); })) << name.toStdString();
        // Takes the sheet's view along, so that the next file starts with a sheet of its own.
        delete &sheet;
    }
}

} // namespace
} // namespace orvel
