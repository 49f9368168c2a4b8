// A video played in the window on two processors: the frames it shows against those it has, the
// processor time it takes, the longest pause of the window's thread meanwhile, and how long
// closing it holds that thread. The frames are drawn without the graphics card, so a picture the
// size of a guide's video must still keep up.

#include "bench/harness/benchmark.h"
#include "platform/video/mpv_video_player.h"
#include "services/playback/playback_coordinator.h"
#include "services/system/screen_wake_service.h"
#include "support/audio/sound.h"
#include "support/platform/scripted_desktop.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/media/desktop_video_view.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

namespace orvel::bench {
namespace {

using namespace std::chrono_literals;

constexpr auto warmUp = 1s;
// With the warm-up this reaches about second 5 of a video of 8 s, so the end does not fall within
// the measurement.
constexpr auto watched = 4s;
// Used both to encode the video and to work out how many frames were due, so the two agree.
constexpr int framesPerSecond = 30;
/// What the window's thread may take at once before the user sees it stutter.
constexpr Milliseconds aFrameAt60Hz{1000.0 / 60};

// framesPlayed is worked out from how far the position moved, not counted. processorShare is
// processor time over elapsed time, and may pass 1 when several threads are busy.
struct Playback {
    double framesShown = 0;
    double framesPlayed = 0;
    double processorShare = 0;
    Milliseconds longestPause{};
    Milliseconds closing{};
};

/// Moving colour bars of that size with a tone, as a guide's video is encoded.
QString makeVideo(const QString& path, QSize size) {
    const QString source = u"testsrc=size=%1x%2:rate=%3:duration=8"_s.arg(size.width())
                               .arg(size.height())
                               .arg(framesPerSecond);
    // yuv420p with libx264 needs an even width and height, so any size added to the cases in run
    // must have both.
    test::runFfmpeg({u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, source, u"-f"_s, u"lavfi"_s,
                     u"-i"_s, u"sine=frequency=440:duration=8"_s, u"-c:v"_s, u"libx264"_s,
                     u"-pix_fmt"_s, u"yuv420p"_s, u"-c:a"_s, u"aac"_s, u"-shortest"_s, u"-y"_s,
                     path});
    return path;
}

Playback watch(test::TestWindow& window, ScreenWakeService& screenWake,
               PlaybackCoordinator& coordinator, const QString& video) {
    auto& view =
        window.show(new DesktopVideoView(window.l10n(), screenWake, coordinator, {.path = video}));
    MpvVideoPlayer* player = view.player();
    // Counting starts only once the position passes one second, so that opening the file and the
    // first decoding stay out of the figures.
    if (!player || !test::waitUntil([&] { return player->position() >= warmUp; })) {
        throw std::runtime_error("The video did not play");
    }
    int frames = 0;
    QObject::connect(player, &MpvVideoPlayer::frameReady, &view, [&frames] { ++frames; });
    Milliseconds longest{};
    QElapsedTimer sinceTick;
    QTimer probe;
    probe.setInterval(4ms);
    // While the thread is held no tick can come, so the next one carries the whole gap: a hold of
    // 50 ms shows as at least 50. A free thread still shows about the 4 ms of the interval.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, Milliseconds(double(sinceTick.nsecsElapsed()) / 1e6));
        sinceTick.restart();
    });
    const auto from = player->position();
    const Milliseconds processorFrom = processorTime();
    QElapsedTimer clock;
    clock.start();
    // Must run before the probe starts, since the first tick reads this timer.
    sinceTick.start();
    probe.start();
    // The condition is never true, so this simply waits out the four seconds while the video
    // plays.
    std::ignore = test::waitUntil([] { return false; }, watched);
    probe.stop();
    const double elapsed = double(clock.elapsed());
    const double played = double((player->position() - from).count());
    // The members are initialised in this order, so the processor time is read before the view is
    // closed and does not include the closing. For 4,000 ms played, framesPlayed is 120.
    return {.framesShown = double(frames),
            .framesPlayed = played * framesPerSecond / 1000,
            .processorShare = (processorTime() - processorFrom).count() / elapsed,
            .longestPause = longest,
            .closing = timeOf([&window] { window.show(new QWidget); })};
}

void judge(const QString& name, const Playback& playback, Report& report) {
    // Held at zero, as the count may run slightly ahead of the position. With 120 frames due, the
    // limit of 0.05 allows 6 to be missed.
    report({.name = name + u", frames missed"_s,
            .measured = std::max(0.0, playback.framesPlayed - playback.framesShown),
            .baseline = playback.framesPlayed,
            .limit = 0.05,
            .unit = u"frames"_s});
    // Three frames at 60 Hz, about 50 ms; closing the video below gets a single one, about 16.7
    // ms.
    report(name + u", longest pause of the window"_s, playback.longestPause, aFrameAt60Hz, 3);
    report(name + u", closing it"_s, playback.closing, aFrameAt60Hz, 1);
    report({.name = name + u", processor time per second"_s,
            .measured = playback.processorShare * 1000,
            .baseline = 1000,
            .limit = std::nullopt});
}

void run(Report& report) {
    QTemporaryDir folder;
    test::ScriptedWakeLock wakeLock;
    ScreenWakeService screenWake{wakeLock};
    PlaybackCoordinator coordinator;
    // Declared last and so destroyed first, while the wake service and the coordinator that its
    // view was given still exist.
    test::TestWindow window;
    const struct {
        QString name;
        QSize video;
        QSize window;
    } cases[] = {
        {u"320x180 in the sheet"_s, {320, 180}, {640, 560}},
        {u"1280x720 in the sheet"_s, {1280, 720}, {640, 560}},
        {u"1280x720 in the whole window"_s, {1280, 720}, {1100, 760}},
        {u"1920x1080 in the whole window"_s, {1920, 1080}, {1100, 760}},
    };
    for (const auto& [name, video, area] : cases) {
        const QString file = makeVideo(folder.filePath(name + u".mp4"_s), video);
        // Resized before watch creates the view, so that the video plays at its final size from
        // the first frame.
        window.resize(area.width(), area.height());
        judge(name, watch(window, screenWake, coordinator, file), report);
    }
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "video", .widgets = true},
                                      orvel::bench::run);
}
