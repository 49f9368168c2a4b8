#include "services/recording/audio_capture.h"
#include "support/audio/scripted_audio_devices.h"
#include "support/event_loop.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QThread>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace test;

/// A capture that has heard a second of sound, and goes while it records or is paused.
class CaptureTeardown : public testing::Test {
protected:
    enum class Before { nothing, pause };

    void recordThenDestroy(Before before) {
        AudioCapture capture(devices, ffmpeg);
        await(capture.start(path));
        devices.microphone()->speak(tone(440, 1s));
        if (before == Before::pause) {
            await(capture.pause());
        }
    }

    [[nodiscard]] bool holdsTheSecond() const { return lengthOf(decodeAudioFile(path)) >= 1s; }

    const TempProfile profile;
    const Ffmpeg ffmpeg = Ffmpeg::locate();
    ScriptedAudioDevices devices;
    const QString path = profile.outsidePath(u"notes/note.m4a"_s);
};

TEST_F(CaptureTeardown, AfterTheLastTurnOfTheEventLoopTheFileIsFinishedAtOnce) {
    for (const Before before : {Before::nothing, Before::pause}) {
        SCOPED_TRACE(before == Before::pause ? "paused" : "recording");
        recordThenDestroy(before);
        // Nothing turns the loop from here, as when the application has left it.
        EXPECT_TRUE(holdsTheSecond());
        QFile::remove(path);
    }
}

TEST_F(CaptureTeardown, WithinTheEventLoopTheFileIsFinishedLater) {
    int loopLevel = 0;
    runInsideEventLoop([&] {
        loopLevel = QThread::currentThread()->loopLevel();
        recordThenDestroy(Before::nothing);
    });
    ASSERT_EQ(loopLevel, 1);
    EXPECT_TRUE(waitUntil([&] { return holdsTheSecond(); }));
}

} // namespace
} // namespace orvel
