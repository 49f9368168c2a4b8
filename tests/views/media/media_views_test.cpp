#include "platform/video/mpv_video_player.h"
#include "services/system/screen_wake_service.h"
#include "support/audio/sound.h"
#include "support/audio/virtual_sound.h"
#include "support/platform/scripted_desktop.h"
#include "support/platform/temp_profile.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "views/media/desktop_video_view.h"
#include "views/media/media_gate.h"

#include <QTemporaryDir>

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

/// A guide's video: moving colour bars with a 440 Hz tone, four seconds long.
QString makeVideo(const QString& path) {
    test::runFfmpeg({u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                     u"testsrc=size=320x180:rate=25:duration=4"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                     u"sine=frequency=440:duration=4"_s, u"-c:v"_s, u"libx264"_s, u"-pix_fmt"_s,
                     u"yuv420p"_s, u"-c:a"_s, u"aac"_s, u"-shortest"_s, u"-y"_s, path});
    return path;
}

/// The system's OpenGL driver keeps a few bytes for good. Kept loaded, it can be named in the
/// leak checker's list of what to forgive.
[[maybe_unused]] const bool driverKept = [] {
    for (const char* library :
         {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
        dlopen(library, RTLD_NOW | RTLD_NODELETE);
    }
    return true;
}();

class MediaViews : public testing::Test {
protected:
    /// How far the video moves on in a second of the clock.
    double speedOf(const MpvVideoPlayer& player) {
        EXPECT_TRUE(test::waitUntil([&] { return player.position() > 300ms; }));
        const milliseconds from = player.position();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(test::waitUntil([] { return false; }, 1s));
        return double((player.position() - from).count()) / double(clock.elapsed());
    }

    QTemporaryDir folder;
    test::ScriptedWakeLock wakeLock;
    ScreenWakeService screenWake{wakeLock};
    test::TestWindow app;
};

TEST_F(MediaViews, AVideoPlaysInTheWindowAtItsSpeedAndIsHeard) {
    const QString video = makeVideo(folder.filePath(u"step.mp4"_s));
    test::Listener listener;
    auto& view = app.show(new DesktopVideoView(app.l10n(), screenWake, {.path = video}));
    ASSERT_FALSE(view.hasFailed());
    ASSERT_NE(view.player(), nullptr);
    EXPECT_NEAR(speedOf(*view.player()), 1.0, 0.2);
    EXPECT_TRUE(wakeLock.isEnabled());
    EXPECT_TRUE(test::waitUntil([&] { return listener.hasHeardSound(); }));
    EXPECT_FALSE(view.findChild<VideoSurface*>()->isWindow());

    app.click(app.l10n().pauseTooltip());
    EXPECT_TRUE(test::waitUntil([&] { return view.player()->isPaused(); }));
    EXPECT_TRUE(test::waitUntil([&] { return !wakeLock.isEnabled(); }));

    auto& faster =
        app.show(new DesktopVideoView(app.l10n(), screenWake, {.path = video, .rate = 1.5}));
    EXPECT_NEAR(speedOf(*faster.player()), 1.5, 0.25);
}

TEST_F(MediaViews, AFileThatIsNoVideoShowsTheErrorMark) {
    const QString text = test::makeFile(folder.filePath(u"step.mp4"_s), "not a video");
    auto& view = app.show(new DesktopVideoView(app.l10n(), screenWake, {.path = text}));
    EXPECT_TRUE(test::waitUntil([&] { return view.hasFailed(); }));
    EXPECT_EQ(view.player(), nullptr);
    EXPECT_EQ(view.findChild<VideoSurface*>(), nullptr);

    auto& missing = app.show(
        new DesktopVideoView(app.l10n(), screenWake, {.path = folder.filePath(u"gone.mp4"_s)}));
    EXPECT_TRUE(missing.hasFailed());
}

TEST_F(MediaViews, TheGateOffersRetryOnlyWhenOnline) {
    const AppLocalizations& l10n = app.l10n();
    int retries = 0;
    int downloads = 0;
    app.show(new MediaGate(
        l10n, {.kind = MediaKind::video, .online = false, .onDownloadPack = [&] { ++downloads; }}));
    EXPECT_TRUE(app.shows(l10n.mediaOfflineGate()));
    EXPECT_FALSE(app.shows(l10n.retryButton()));
    app.click(l10n.downloadVideosPack());
    EXPECT_EQ(downloads, 1);

    app.show(new MediaGate(l10n, {.kind = MediaKind::image,
                                  .online = true,
                                  .onRetry = [&] { ++retries; },
                                  .onDownloadPack = [&] { ++downloads; }}));
    EXPECT_TRUE(app.shows(l10n.mediaLoadFailed()));
    app.click(l10n.retryButton());
    app.click(l10n.downloadImagesPack());
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(downloads, 2);
}

} // namespace
} // namespace orvel
