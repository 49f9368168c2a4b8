/*
 * Destroys a voice recorder at three points of its work and checks that neither an audio file nor
 * a microphone capture is left. Each point is tried twice: with no event loop turning afterwards,
 * when the destructor must have done everything itself, and inside a running loop, where the
 * clean-up may take some turns.
 */
#include "services/key_terms/term_voice_recorder.h"

#include "models/key_terms/key_term_audio_path.h"
#include "support/audio/audio_rig.h"
#include "support/event_loop.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

/// A recorder that goes, as with the application, before any note or draft could name its file.
class TermRecorderTeardown : public testing::Test {
protected:
    // Capture still running; stop asked for but not awaited; microphone stopped while the file is
    // still being completed.
    enum class Moment { recording, stopAsked, finishing };

    // The recorder is a local, so leaving this function is what destroys it.
    void recordThenDestroy(Moment moment) {
        TermVoiceRecorder recorder(rig.recording());
        recorder.start(RecordTarget::translation);
        ASSERT_TRUE(test::waitUntil([&] { return recorder.isRecording(); }));
        rig.devices().microphone()->speak(test::tone(440, 1s));
        if (moment != Moment::recording) {
            // Launched rather than awaited, since waiting for the stop would carry the recorder
            // past the moments under test.
            launch(recorder.stop());
        }
        if (moment == Moment::finishing) {
            ASSERT_TRUE(test::waitUntil([&] { return !rig.devices().microphone()->isRunning(); }));
        }
        // An idle recorder would have nothing left to clean up, and the checks that follow would
        // pass without proving anything.
        ASSERT_FALSE(recorder.isIdle()) << "the file is already the listener's";
    }

    // Hidden files are listed too, so that a partly written file under a hidden name would also be
    // noticed.
    [[nodiscard]] QStringList leftovers() const {
        const auto folder =
            projectKeyTermAudioDirectory(profile.folders().orvelApplicationSupportDirectory());
        return QDir(folder).entryList(QDir::Files | QDir::Hidden);
    }
    /// The capture has let go of the microphone for good.
    [[nodiscard]] bool captureIsGone() { return rig.devices().microphone() == nullptr; }

    const test::TempProfile profile;
    test::AudioRig rig{profile.folders()};
};

TEST_F(TermRecorderTeardown, LeavesNoFileNorCaptureBehind) {
    const std::pair<Moment, const char*> moments[] = {{Moment::recording, "recording"},
                                                      {Moment::stopAsked, "asked to stop"},
                                                      {Moment::finishing, "finishing the file"}};
    for (const auto& [moment, name] : moments) {
        SCOPED_TRACE(name);
        {
            SCOPED_TRACE("after the last turn of the event loop");
            recordThenDestroy(moment);
            // Nothing turns the loop from here, as when the application has left it.
            EXPECT_TRUE(captureIsGone());
            EXPECT_EQ(leftovers(), QStringList());
        }
        {
            SCOPED_TRACE("within the event loop");
            test::runInsideEventLoop([&] { recordThenDestroy(moment); });
            EXPECT_TRUE(test::waitUntil([&] { return captureIsGone() && leftovers().isEmpty(); }))
                << leftovers().join(u", "_s).toStdString();
        }
    }
}

} // namespace
} // namespace orvel
