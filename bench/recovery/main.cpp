// The longest pause of the window's thread while an unsaved take is found and recovered from a
// marker that holds a million verse markers, as a runaway or hostile one may, against a frame. Its
// markers are read, moved along the surviving audio and onto the merged take.

#include "bench/harness/benchmark.h"
#include "platform/audio/ffmpeg.h"
#include "services/recording/pending_take_recovery_service.h"
#include "support/audio/sound.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/literals.h"

#include <stdexcept>

namespace orvel::bench {
namespace {

using namespace std::chrono_literals;

constexpr int rounds = 3;
constexpr int markers = 1'000'000;

double recoveryPause() {
    test::TempProfile profile;
    const test::ManualClock clock;
    const PendingTakeRecoveryService service(profile.supportPath(), Ffmpeg::locate(), clock);
    const QString session = profile.supportPath(u"recordings/session"_s);
    const QString audio = test::writeAudioFile(session + u"/segment_1.m4a"_s, test::tone(400, 2s));
    PendingTake take{.sessionDirectory = session,
                     .segments = {{.id = u"seg_1"_s, .filePath = audio, .duration = 2s}},
                     .pericopeId = u"passage"_s};
    for (int index = 0; index < markers; ++index) {
        take.verseMarkers.append({.verseStart = 1 + index, .positionMs = index % 2000});
    }
    test::await(service.persistOpenSession(take));

    test::WindowBeat beat;
    const auto found = test::await(service.loadRecoverable([](const QString&) { return false; }));
    const auto recovered = found ? test::await(service.recover(*found)) : std::nullopt;
    test::drainEvents();
    beat.stop();
    if (!recovered || recovered->verseMarkers.size() != markers) {
        throw std::runtime_error("The take was not recovered with its markers");
    }
    return static_cast<double>(beat.longestPause());
}

void run(Report& report) {
    report(againstAFrame(u"the longest pause while a take of a million markers is recovered, "
                         u"against a frame"_s,
                         median(rounds, [] { return Milliseconds(recoveryPause()); })));
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "recovery"}, orvel::bench::run);
}
