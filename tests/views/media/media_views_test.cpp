/*
 * Plays short clips made by ffmpeg in a desktop video view inside a real test window, and checks
 * speed, sound, the wake lock, keyboard and screen reader use, resizing, playback claims and files
 * that cannot play. The tests share a fixture with a temporary folder, a scripted wake lock, one
 * playback coordinator and the window. A view reports its state through its player, which changes
 * some time after a click or a seek, so the tests poll with waitUntil instead of reading once.
 * Showing another widget is how a test makes the view before it go away.
 */
#include "platform/video/mpv_video_player.h"
#include "services/playback/playback_coordinator.h"
#include "services/playback/playback_owner.h"
#include "services/system/screen_wake_service.h"
#include "support/audio/sound.h"
#include "support/audio/virtual_sound.h"
#include "support/platform/scripted_desktop.h"
#include "support/platform/temp_profile.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "views/kit/controls/slider.h"
#include "views/media/desktop_video_view.h"
#include "views/media/media_gate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

/// A guide's video: moving colour bars with a 440 Hz tone, four seconds long.
QString makeVideo(const QString& path) {
    // The picture and the tone are two generated inputs, so no sample file is needed. -shortest
    // ends the file with the shorter of them, and -y lets a test write the same path again without
    // a question.
    test::runFfmpeg({u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                     u"testsrc=size=320x180:rate=25:duration=4"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                     u"sine=frequency=440:duration=4"_s, u"-c:v"_s, u"libx264"_s, u"-pix_fmt"_s,
                     u"yuv420p"_s, u"-c:a"_s, u"aac"_s, u"-shortest"_s, u"-y"_s, path});
    return path;
}

/// The share of the pixels that are not black in a band of columns, given as fractions of the
/// width.
double litShare(const QPixmap& picture, double from, double to) {
    const QImage image = picture.toImage();
    int lit = 0;
    int all = 0;
    // The bounds are cut to whole columns: 0 to 0.05 of a picture 1400 wide covers columns 0 to
    // 69.
    for (int x = int(from * image.width()); x < int(to * image.width()); ++x) {
        for (int y = 0; y < image.height(); ++y, ++all) {
            const QColor colour = image.pixelColor(x, y);
            // The strongest of the three channels decides, and values up to 24 of 255 still count
            // as black, so slight noise in a dark area is not taken for picture.
            lit += std::max({colour.red(), colour.green(), colour.blue()}) > 24 ? 1 : 0;
        }
    }
    // An empty picture or band has no pixels to divide by and counts as wholly black.
    return all ? double(lit) / all : 0;
}

class MediaViews : public testing::Test {
protected:
    /// How far the video moves on in a second of the clock.
    double speedOf(const MpvVideoPlayer& player) {
        // Measuring begins only when the video is under way, so the time it takes to open does not
        // lower the result.
        EXPECT_TRUE(test::waitUntil([&] { return player.position() > 300ms; }));
        const milliseconds from = player.position();
        QElapsedTimer clock;
        clock.start();
        // The condition never holds, so this is a wait of one second and false is the expected
        // answer.
        EXPECT_FALSE(test::waitUntil([] { return false; }, 1s));
        // The clock is read rather than taken as one second, since the wait may overrun. A
        // position that goes from 320 to 1820 ms in 1000 ms gives 1.5, and even at that speed the
        // four-second clip does not run out.
        return double((player.position() - from).count()) / double(clock.elapsed());
    }

    QTemporaryDir folder;
    test::ScriptedWakeLock wakeLock;
    // Built from the lock, so it has to be declared after it.
    ScreenWakeService screenWake{wakeLock};
    PlaybackCoordinator coordinator;
    // Declared last and so destroyed first, while the coordinator and the wake service that its
    // views were given still exist.
    test::TestWindow app;
};

TEST_F(MediaViews, AVideoPlaysInTheWindowAtItsSpeedAndIsHeard) {
    const QString video = makeVideo(folder.filePath(u"step.mp4"_s));
    // The listener exists before the view, so it can hear the video from its first sound.
    test::Listener listener;
    auto& view =
        app.show(new DesktopVideoView(app.l10n(), screenWake, coordinator, {.path = video}));
    ASSERT_FALSE(view.hasFailed());
    ASSERT_NE(view.player(), nullptr);
    EXPECT_NEAR(speedOf(*view.player()), 1.0, 0.2);
    EXPECT_TRUE(wakeLock.isEnabled());
    EXPECT_TRUE(test::waitUntil([&] { return listener.hasHeardSound(); }));
    // The picture is part of the window, not a top-level window of its own laid over it.
    EXPECT_FALSE(view.findChild<VideoSurface*>()->isWindow());

    app.click(app.l10n().pauseTooltip());
    EXPECT_TRUE(test::waitUntil([&] { return view.player()->isPaused(); }));
    EXPECT_TRUE(test::waitUntil([&] { return !wakeLock.isEnabled(); }));

    // The range here is 1.25 to 1.75 and above it was 0.8 to 1.2. They do not overlap, so a rate
    // that is ignored fails the test.
    auto& faster = app.show(
        new DesktopVideoView(app.l10n(), screenWake, coordinator, {.path = video, .rate = 1.5}));
    EXPECT_NEAR(speedOf(*faster.player()), 1.5, 0.25);
}

TEST_F(MediaViews, AVideoIsNamedForAScreenReaderAndMovedByTheKeyboard) {
    const QString video = makeVideo(folder.filePath(u"step.mp4"_s));
    auto& view =
        app.show(new DesktopVideoView(app.l10n(), screenWake, coordinator, {.path = video}));
    // The pointer is tested before the duration because a view that failed has no player.
    ASSERT_TRUE(test::waitUntil([&] { return view.player() && view.player()->duration(); }));
    const test::AccessibleReading reading = test::readAccessibly(view);
    EXPECT_EQ(reading.faults, QStringList());
    EXPECT_EQ(reading.reachable.size(), 2);

    // An arrow key moves by a stretch that can be heard, not by a millisecond.
    MpvVideoPlayer& player = *view.player();
    // Paused first, so that only the key can move the position afterwards.
    app.click(app.l10n().pauseTooltip());
    player.seek(3000ms);
    // A seek may land a little before the time asked for, so 2900 ms is near enough.
    ASSERT_TRUE(test::waitUntil([&] { return player.isPaused() && player.position() >= 2900ms; }));
    view.findChild<Slider*>()->setFocus();
    app.press(Qt::Key_Left);
    // From about 3000 ms, one press has to take off some two seconds to get below 1000 ms. A step
    // of one millisecond would leave it near 2999.
    EXPECT_TRUE(test::waitUntil([&] { return player.position() < 1000ms; }));
}

TEST_F(MediaViews, AVideoPlayedAgainFromItsEndStartsOver) {
    const QString video = makeVideo(folder.filePath(u"step.mp4"_s));
    auto& view =
        app.show(new DesktopVideoView(app.l10n(), screenWake, coordinator, {.path = video}));
    ASSERT_NE(view.player(), nullptr);
    MpvVideoPlayer& player = *view.player();
    ASSERT_TRUE(test::waitUntil([&] { return player.position() > 100ms; }));
    bool ended = false;
    // Connected before the seek, so the end cannot pass unnoticed.
    QObject::connect(&player, &MpvVideoPlayer::ended, &view, [&] { ended = true; });
    // This leaves 200 ms of the four seconds to play, so the end comes by itself and soon.
    player.seek(3800ms);
    ASSERT_TRUE(test::waitUntil([&] { return ended && player.isPaused(); }));

    app.click(app.l10n().playTooltip());
    // The position was close to four seconds at the end, so anything under two shows that play
    // went back.
    EXPECT_TRUE(test::waitUntil([&] { return !player.isPaused() && player.position() < 2s; }));
    // The check above could pass on a position still at zero. This one needs the video to have
    // moved on from the start.
    EXPECT_TRUE(test::waitUntil(
        [&] { return !player.isPaused() && player.position() > 500ms && player.position() < 3s; }));
}

TEST_F(MediaViews, AVideoComesAndGoesInTheWindowWithoutRemakingItAndFallsSilentAtOnce) {
    const QString video = makeVideo(folder.filePath(u"step.mp4"_s));
    test::Listener listener;
    app.resize(1400, 560);
    // The pointer clears itself if the window is destroyed, so the comparison after the loop also
    // notices a window that was remade.
    const QPointer<QWindow> window = app.window.windowHandle();
    ASSERT_NE(window, nullptr);
    const WId native = app.window.winId();
    const QSurface::SurfaceType surface = window->surfaceType();

    // The second round repeats it all in a window that has already held a video and lost it.
    for (int round = 0; round < 2; ++round) {
        auto& view =
            app.show(new DesktopVideoView(app.l10n(), screenWake, coordinator, {.path = video}));
        QElapsedTimer sinceFrame;
        sinceFrame.start();
        QObject::connect(view.player(), &MpvVideoPlayer::frameReady, &view,
                         [&sinceFrame] { sinceFrame.restart(); });
        ASSERT_TRUE(test::waitUntil([&] { return view.player()->position() > 300ms; }));
        // The bars are drawn fitted inside the area, with black beside them.
        auto& shown = *view.findChild<VideoSurface*>();
        // In a window 1400 by 560 a 16:9 picture is at most about 996 wide, which leaves some 200
        // black columns on each side. The middle fifth lies within the bars and the first
        // twentieth well outside them.
        ASSERT_TRUE(test::waitUntil([&] { return litShare(shown.grab(), 0.4, 0.6) > 0.5; }));
        EXPECT_EQ(litShare(shown.grab(), 0, 0.05), 0);

        app.click(app.l10n().pauseTooltip());
        EXPECT_TRUE(test::waitUntil([&] { return view.player()->isPaused(); }));
        // A paused video is drawn again at the new size, once the frames on their way are in.
        ASSERT_TRUE(test::waitUntil([&] { return sinceFrame.elapsed() > 300; }));
        // 1200 wide in the first round and 1000 in the second, so the size really changes both
        // times.
        app.resize(1200 - 200 * round, 560);
        EXPECT_TRUE(test::waitUntil([&] {
            // Frames are measured in device pixels and widgets in logical ones, hence the ratio.
            return view.player()->frame().size() == shown.size() * shown.devicePixelRatio();
        }));
        // From the start there are four seconds of tone ahead, so the silence measured below
        // cannot come from the clip running out.
        view.player()->seek(0ms);
        app.click(app.l10n().playTooltip());
        EXPECT_TRUE(test::waitUntil([&] { return !view.player()->isPaused(); }));
        app.show(new QWidget);
        // Drops what was heard while the video played, so that only sound after its view went is
        // measured.
        listener.forget();
        EXPECT_LT(test::lengthOf(listener.heardUntilQuiet()), 150ms) << "the sound stops at once";
    }
    EXPECT_EQ(app.window.windowHandle(), window.data());
    EXPECT_EQ(app.window.winId(), native);
    EXPECT_EQ(app.window.windowHandle()->surfaceType(), surface);
}

// The card counts its interruptions: one when the video starts, none when the card takes playback
// back, and a second when the video is played again.
TEST_F(MediaViews, AVideoAndAnotherPlayerNeverSoundTogether) {
    const QString video = makeVideo(folder.filePath(u"step.mp4"_s));
    PlaybackOwner card(coordinator, u"reference:1:_:scripture:bsb"_s);
    int cardPauses = 0;
    QObject::connect(&card, &PlaybackOwner::playbackInterrupted, [&] { ++cardPauses; });
    card.claimPlayback();

    auto& view =
        app.show(new DesktopVideoView(app.l10n(), screenWake, coordinator, {.path = video}));
    EXPECT_EQ(cardPauses, 1) << "the card falls silent as the video starts";
    MpvVideoPlayer& player = *view.player();
    ASSERT_TRUE(test::waitUntil([&] { return player.position() > 300ms; }));

    card.claimPlayback();
    EXPECT_TRUE(test::waitUntil([&] { return player.isPaused(); })) << "the card silences it";
    // The video pauses because it lost its claim, and that pause must not release the claim the
    // card has just taken.
    EXPECT_TRUE(card.ownsPlayback());
    app.click(app.l10n().playTooltip());
    EXPECT_TRUE(test::waitUntil([&] { return !player.isPaused(); }));
    EXPECT_EQ(cardPauses, 2);

    app.click(app.l10n().pauseTooltip());
    EXPECT_TRUE(test::waitUntil([&] { return !coordinator.activeOwnerId(); }))
        << "a paused video holds no claim";
    app.click(app.l10n().playTooltip());
    EXPECT_TRUE(test::waitUntil([&] { return !player.isPaused(); }));
    app.show(new QWidget);
    EXPECT_TRUE(test::waitUntil([&] { return !coordinator.activeOwnerId(); }))
        << "a video that goes holds no claim";
}

TEST_F(MediaViews, AFileThatIsNoVideoShowsTheErrorMark) {
    const QString text = test::makeFile(folder.filePath(u"step.mp4"_s), "not a video");
    auto& view =
        app.show(new DesktopVideoView(app.l10n(), screenWake, coordinator, {.path = text}));
    // A file that exists has to be opened before it proves unplayable, so this failure is waited
    // for. The missing file below has failed by the time show returns.
    EXPECT_TRUE(test::waitUntil([&] { return view.hasFailed(); }));
    EXPECT_EQ(view.player(), nullptr);
    EXPECT_EQ(view.findChild<VideoSurface*>(), nullptr);

    auto& missing = app.show(new DesktopVideoView(app.l10n(), screenWake, coordinator,
                                                  {.path = folder.filePath(u"gone.mp4"_s)}));
    EXPECT_TRUE(missing.hasFailed());
}

// The content may live in any folder the user chose, whatever its name.
TEST_F(MediaViews, AVideoPlaysWhateverItsFolderIsNamed) {
    // Read as a URL, %20 and %41 would turn into a space and an A, and # and ? would cut the path
    // short. The last name is outside Latin script.
    for (const QString& name : {u"Films%20and%41udio"_s, u"#1 & 50% ?"_s, u"أفلام"_s}) {
        ASSERT_TRUE(QDir().mkpath(folder.filePath(name)));
        const QString video = makeVideo(folder.filePath(name + u"/step.mp4"_s));
        auto& view =
            app.show(new DesktopVideoView(app.l10n(), screenWake, coordinator, {.path = video}));
        // Waits for either outcome, so a failure is reported at once and not after the whole
        // timeout.
        EXPECT_TRUE(test::waitUntil(
            [&] { return view.hasFailed() || (view.player() && view.player()->duration()); }));
        EXPECT_FALSE(view.hasFailed()) << name.toStdString();
    }
}

// A fetched "video" may be a list of other files: none of them is opened.
TEST_F(MediaViews, AFileThatPointsAtOtherFilesPlaysNoneOfThem) {
    // A clip that does play, so a list that was followed would show a duration and not fail for
    // some other reason.
    const QString real = makeVideo(folder.filePath(u"neighbour.mp4"_s));
    const std::pair<const char*, QString> lists[] = {
        {"an edit list", u"# mpv EDL v0\n"_s + real + u"\n"_s},
        {"a playlist", u"#EXTM3U\n#EXTINF:4,Neighbour\n"_s + real + u"\n"_s},
        {"a list of paths", u"[playlist]\nFile1="_s + real + u"\nNumberOfEntries=1\n"_s},
    };
    for (const auto& [what, text] : lists) {
        // Each round writes its list to the same path, with the ending of a video, so the name
        // gives no hint of what is inside.
        const QString path = test::makeFile(folder.filePath(u"step.mp4"_s), text.toUtf8());
        auto& view =
            app.show(new DesktopVideoView(app.l10n(), screenWake, coordinator, {.path = path}));
        EXPECT_TRUE(test::waitUntil([&] { return view.hasFailed(); })) << what;
        EXPECT_FALSE(view.player() && view.player()->duration()) << what;
    }
}

TEST_F(MediaViews, TheGateOffersRetryOnlyWhenOnline) {
    const AppLocalizations& l10n = app.l10n();
    int retries = 0;
    int downloads = 0;
    // Offline there is no retry button, so no handler for it is given.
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
    // The counter runs on from the first gate, so two means one download from each.
    EXPECT_EQ(downloads, 2);
}

} // namespace
} // namespace orvel
