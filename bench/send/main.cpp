// Sending a new ten-minute take, against one plain FFmpeg re-encode of it.

#include "bench/harness/benchmark.h"
#include "services/recording/audio_probe.h"
#include "services/recording/take_encoding.h"
#include "support/audio/audio_rig.h"
#include "support/audio/speech_like.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <cstdio>

using namespace orvel;
using namespace std::chrono_literals;

namespace {

void run(bench::Report& report) {
    const test::TempProfile profile;
    test::AudioRig rig(profile.folders());
    AudioEditorService editor(rig.recording());
    test::recordSpeechLikeSound(editor, rig.devices(), 10min);
    const AudioSegment segment = editor.segments().first();
    const QString session = editor.sessionDirectory();

    const auto reencodeWith = [&](const QStringList& encoder) {
        test::runFfmpeg(QStringList{u"-i"_s, segment.filePath} + encoder +
                        QStringList{profile.supportPath(u"plain.m4a"_s)});
    };
    // As the recorder does it when Send ends the recording: the waveform while the take is merged.
    const auto sendTake = [&] {
        auto merging = editor.stopRecording();
        const auto peaks = test::await(extractLegacyEncodedPeaksFromAudioFile(
            rig.recording().ffmpeg, segment.filePath, wholeMilliseconds(segment.duration)));
        if (peaks.isEmpty() || !test::await(std::move(merging))) {
            qFatal("The take could not be sent");
        }
    };

    // They take turns, and each counts at its best, so that other load weighs on none alone.
    constexpr int rounds = 4;
    const auto [reencode, reencodeAsTake, send] = bench::leastInTurns(
        rounds,
        [&] {
            return bench::timeOf(
                [&] { reencodeWith({u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"128k"_s}); });
        },
        [&] { return bench::timeOf([&] { reencodeWith(takeEncoderArguments()); }); },
        [&] {
            // A take that was sent unchanged is not merged again, so each round sends it afresh.
            test::await(editor.restoreSession({segment}, session));
            return bench::timeOf(sendTake);
        });
    // Takes use a quicker AAC coder than FFmpeg's default one, so only a re-encode with the takes'
    // own coder shows what sending adds to the encoding.
    std::printf("send against FFmpeg's default coder  %.2f ms  %.2f\n", reencode.count(),
                send / reencode);
    report(u"send"_s, send, reencodeAsTake, 1.3);
}

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmark(argc, argv, {}, run);
}
