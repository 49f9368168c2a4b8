// Sending a new ten-minute take, against one plain FFmpeg re-encode of it.

#include "bench/harness/benchmark.h"
#include "services/recording/audio_probe.h"
#include "support/audio/audio_rig.h"
#include "support/audio/speech_like.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QCoreApplication>

using namespace orvel;
using namespace std::chrono_literals;

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    const test::TempProfile profile;
    test::AudioRig rig(profile.folders());
    AudioEditorService editor(rig.recording());
    test::recordSpeechLikeSound(editor, rig.devices(), 10min);
    const AudioSegment segment = editor.segments().first();

    constexpr int rounds = 3;
    const auto reencode = bench::median(rounds, [&] {
        return bench::timeOf([&] {
            test::runFfmpeg({u"-i"_s, segment.filePath, u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"128k"_s,
                             profile.supportPath(u"plain.m4a"_s)});
        });
    });
    // As the recorder does it when Send ends the recording: first the waveform, then the merge.
    const auto send = bench::median(rounds, [&] {
        return bench::timeOf([&] {
            const auto peaks = test::await(extractLegacyEncodedPeaksFromAudioFile(
                rig.recording().ffmpeg, segment.filePath, wholeMilliseconds(segment.duration)));
            if (peaks.isEmpty() || !test::await(editor.stopRecording())) {
                qFatal("The take could not be sent");
            }
        });
    });
    return bench::report({.name = u"send"_s,
                          .measured = send.count(),
                          .baseline = reencode.count(),
                          .limit = 1.3})
               ? 0
               : 1;
}
