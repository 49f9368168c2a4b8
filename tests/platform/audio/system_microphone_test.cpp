/*
 * Records from the virtual sound device with the real microphone class, while other programs play
 * into that device or suspend it. Samples and failures arrive as signals, so they are seen only
 * while the event loop runs.
 */
#include "platform/audio/system_microphone.h"

#include "support/audio/virtual_sound.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace test;

TEST(SystemMicrophone, LosesNothingWhileTheEventLoopIsBusy) {
    const QTemporaryDir folder;
    const QString path = writeAudioFile(folder.filePath(u"tone.wav"_s), tone(500, 2s));
    for (const int sampleRate : {48'000, 16'000}) {
        SystemMicrophone microphone;
        Sound heard;
        QObject::connect(&microphone, &Microphone::samplesCaptured,
                         [&](const Sound& samples) { heard += samples; });
        await(microphone.start(sampleRate));
        ASSERT_TRUE(waitUntil([&] { return !heard.isEmpty(); }));

        // Blocks the event loop for the whole 2 s tone; what was captured meanwhile must be
        // delivered afterwards.
        ASSERT_EQ(QProcess::execute(u"paplay"_s, {path}), 0);
        drainEvents();
        // Half a second more than has come so far, so that the end of the tone is in before the
        // stop.
        const qsizetype withTail = heard.size() + sampleRate / 2;
        ASSERT_TRUE(waitUntil([&] { return heard.size() > withTail; }));
        await(microphone.stop());

        const Sound sound = audiblePart(heard);
        EXPECT_NEAR(static_cast<double>(sound.size()) / sampleRate, 2, 0.1);
        // The pitch is reckoned at 48,000 samples a second: at 16,000 the tone reads as 1500 Hz,
        // and a third of that is 500.
        EXPECT_NEAR(pitchOf(sound) * sampleRate / 48'000, 500, 5);
    }
}

TEST(SystemMicrophone, ReportsADeviceThatStalls) {
    SystemMicrophone microphone;
    QString reason;
    QObject::connect(&microphone, &Microphone::failed, [&](const QString& why) { reason = why; });
    await(microphone.start(48'000));

    QProcess::execute(u"pactl"_s, {u"suspend-sink"_s, u"speakers"_s, u"1"_s});
    EXPECT_TRUE(waitUntil([&] { return !reason.isEmpty(); }));
    // Undone because the device outlives this test.
    QProcess::execute(u"pactl"_s, {u"suspend-sink"_s, u"speakers"_s, u"0"_s});
}

} // namespace
} // namespace orvel
