// The first sound after a cut in a sixty-minute take, against that of an unedited one-minute take.

#include "bench/harness/benchmark.h"
#include "support/audio/audio_rig.h"
#include "support/audio/speech_like.h"
#include "support/audio/virtual_sound.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"

using namespace orvel;
using namespace std::chrono_literals;

namespace {

// Nine rounds also means nine cuts, since the rounds on the long take each make a cut of their
// own.
constexpr int rounds = 9;

/// Records a take without waiting for real time to pass, and opens it over the real speakers.
void openRecordedTake(AudioEditorService& editor, const AppFolders& folders,
                      std::chrono::minutes length) {
    test::AudioRig rig(folders);
    AudioEditorService recorder(rig.recording());
    test::recordSpeechLikeSound(recorder, rig.devices(), length);
    // The await has to finish before the function returns, because the recorder and its rig are
    // destroyed on return while the editor lives on in the caller.
    test::await(editor.restoreSession(recorder.segments(), recorder.sessionDirectory()));
}

bench::Milliseconds timeToFirstSound(AudioEditorService& editor,
                                     const std::function<void()>& start) {
    test::Listener listener;
    const auto time = bench::timeOf([&] {
        start();
        // The wait sits inside the timed block, so the time runs from start() until sound is
        // heard. If the wait gives up, qFatal ends the process, so a timeout cannot count as a
        // measurement.
        if (!test::waitUntil([&] { return listener.hasHeardSound(); })) {
            qFatal("Nothing was heard");
        }
    });
    test::await(editor.stopPlayback());
    std::ignore = listener.heardUntilQuiet();
    return time;
}

void run(bench::Report& report) {
    const test::TempProfile profile;
    test::RealAudioRig rig(profile.folders());
    AudioEditorService editor(rig.recording());

    openRecordedTake(editor, profile.folders(), 1min);
    const auto unedited = bench::median(
        rounds, [&] { return timeToFirstSound(editor, [&] { launch(editor.playAll()); }); });

    openRecordedTake(editor, profile.folders(), 60min);
    std::chrono::minutes position = 30min;
    const auto afterCut = bench::median(rounds, [&] {
        ++position;
        return timeToFirstSound(editor, [&] {
            // Playback starts where the cut was made, so the first sound comes from behind the
            // cut. The first round cuts 31:00 to 31:05 and plays from 31:00; later rounds go one
            // minute further, in a take already shortened.
            editor.cutSelection(position, position + 5s);
            launch(editor.playFromPosition(position));
        });
    });
    report(u"preview"_s, afterCut, unedited, 2);
}

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmark(argc, argv, {}, run);
}
