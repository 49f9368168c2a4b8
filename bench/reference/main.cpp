// The reference player against a plain take. The first sound of a passage from a cached chapter
// file, through the same engine as a plain take of the same length; and what one position report
// costs at minute 60 of a long chapter against minute 1, which must not grow with the chapter.

#include "bench/harness/benchmark.h"
#include "providers/settings/settings_store.h"
#include "services/playback/playback_audio_engine.h"
#include "services/reference_playback/reference_audio_player_controller.h"
#include "services/reference_playback/reference_audio_sources.h"
#include "services/reference_playback/saved_reference_states.h"
#include "services/speech/tts_service.h"
#include "services/system/connectivity_provider.h"
#include "support/audio/audio_rig.h"
#include "support/audio/sound.h"
#include "support/platform/scripted_desktop.h"
#include "support/speech/scripted_speech_devices.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QElapsedTimer>

using namespace orvel;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// Reports every address as cached and opens it as a local file path, so the player goes straight
// to the file that the benchmark names.
class CachedFiles final : public ReferenceAudioSources {
public:
    [[nodiscard]] bool isCached(const QString&) const override { return true; }
    [[nodiscard]] AudioSource audioSource(const QString& address) override {
        return AudioSource::file(address);
    }
};

/// What a player needs beside its engine.
template <typename Rig>
struct Bench {
    // The order of these members matters. They are initialised from top to bottom, and later ones
    // are built on earlier ones: screenWake on wakeLock, tts on environment and screenWake,
    // connectivity on network.
    test::TestInstall install;
    Rig rig;
    test::ScriptedSpeechDevices speech;
    test::ScriptedWakeLock wakeLock;
    ScreenWakeService screenWake{wakeLock};
    TtsEnvironment environment{speech};
    TtsService tts{environment, screenWake};
    test::ScriptedNetworkMonitor network;
    ConnectivityProvider connectivity{network};
    CachedFiles sources;
    SavedReferenceStates saved;

    ReferencePlayerServices services() {
        return {
            {rig.playback(), tts, install.state(), connectivity, sources, rig.recording().ffmpeg},
            saved};
    }
};

// Cuts the stretch into equal segments of one file and gives each forty verses. From 60 to 120
// seconds with one segment, that is one piece of 60 seconds with a marker every 1,500 ms.
ReferenceAudio chapter(const QString& path, double startSeconds, double endSeconds,
                       int segments = 1) {
    ScripturePassage passage;
    const double length = (endSeconds - startSeconds) / segments;
    for (int index = 0; index < segments; ++index) {
        passage.audioSegments.append(
            {path, startSeconds + index * length, startSeconds + (index + 1) * length});
    }
    for (int verse = 0; verse < 40 * segments; ++verse) {
        // Marker times count from the start of the passage, not of the file: verse 1 is at 0 ms
        // even when the passage begins 60 seconds into its file.
        passage.verseMarkers.append({verse + 1, qint64(verse * length * 1000 / 40), u"v"_s, {}});
    }
    ReferenceAudio reference;
    reference.type = ReferenceKind::scripture;
    reference.sourceId = u"bench"_s;
    reference.passage = passage;
    reference.audioUrl = path;
    return reference;
}

void benchFirstSound(const QString& folder, bench::Report& report) {
    Bench<test::RealAudioRig> bench;
    // A chapter file of which the passage takes the middle minute, and a take of one minute.
    const QString chapterFile =
        test::writeAudioFile(folder + u"/chapter.mp3"_s, test::tone(440, 180s));
    const QString takeFile = test::writeAudioFile(folder + u"/take.m4a"_s, test::tone(440, 60s));
    // The player gets a bare pointer to this engine, so the engine is declared first and destroyed
    // after it. Sharing it lets the passage and the take be timed on the same engine.
    std::unique_ptr<PlaybackAudioEngine> engine = bench.rig.playback().createEngine();
    ReferenceAudioPlayerController player(bench.services(),
                                          {.reference = chapter(chapterFile, 60, 120),
                                           .savedStateNamespace = u"bench"_s,
                                           .engine = engine.get()});

    std::vector<double> passage;
    std::vector<double> take;
    for (int round = 0; round < 15; ++round) {
        // Each half of a round begins with a stopped engine, so neither start gains from what was
        // playing before.
        test::await(engine->stop());
        QElapsedTimer clock;
        clock.start();
        test::await(player.transport().togglePlayPause());
        passage.push_back(double(clock.nsecsElapsed()) / 1e6);
        // The second toggle pauses again, so that the toggle of the next round starts playback
        // instead of pausing it. It lies outside the time already taken.
        test::await(player.transport().togglePlayPause());
        test::await(player.transport().stop());

        test::await(engine->stop());
        clock.restart();
        test::await(engine->play(AudioSource::file(takeFile)));
        take.push_back(double(clock.nsecsElapsed()) / 1e6);
        test::await(engine->pause());
    }
    test::await(engine->stop());
    report({.name = u"first sound of a cached chapter against a take"_s,
            .measured = bench::median(passage),
            .baseline = bench::median(take),
            .limit = 1.3});
}

void benchPositionTicks(bench::Report& report) {
    Bench<test::AudioRig> bench;
    // Sixty one-minute stretches of one long chapter, with forty verses in each.
    ReferenceAudioPlayerController player(bench.services(),
                                          {.reference = chapter(u"/bench/long.mp3"_s, 0, 3660, 61),
                                           .savedStateNamespace = u"bench"_s});
    const auto ticksAt = [&](milliseconds passageTime) {
        test::await(player.transport().seekAbsolute(passageTime));
        // The toggle would pause a player that is already running, as it may be on the second
        // call, so it is used only when nothing plays.
        if (!player.playhead().isPlaying()) {
            test::await(player.transport().togglePlayPause());
        }
        // The device is looked up after playback has begun, and the newest one is taken as the one
        // that the player listens to.
        test::ScriptedPlayer& device = *bench.rig.devices().players().back();
        const milliseconds start = device.position();
        constexpr int ticks = 20'000;
        return bench::median(5, [&] {
            return bench::timeOf([&] {
                for (int tick = 1; tick <= ticks; ++tick) {
                    // With 20,000 ticks the remainder is the tick itself, so the position moves
                    // from 1 to 20,000 ms past the start and stays within one segment. Each round
                    // begins again from the same start.
                    device.advanceTo(start + milliseconds(tick % 50'000));
                }
                // Draining inside the timed block charges the ticks with the work they have
                // queued, not just with the direct calls.
                test::drainEvents();
            });
        });
    };
    const double minuteOne = ticksAt(60s).count();
    // At minute 1 there are 40 markers behind the position, at minute 60 there are 2,400. A report
    // that searched from the start of the passage would therefore show up as a higher second time.
    const double minuteSixty = ticksAt(3600s).count();
    report({.name = u"position ticks at minute 60 against minute 1"_s,
            .measured = minuteSixty,
            .baseline = minuteOne,
            .limit = 1.2});
}

void run(bench::Report& report) {
    // The profile lives to the end of the run, so the folder for the audio files outlasts the
    // benchmark that writes and plays them.
    test::TempProfile profile;
    benchFirstSound(profile.outsidePath(u"audio"_s), report);
    benchPositionTicks(report);
}

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmark(argc, argv, {}, run);
}
