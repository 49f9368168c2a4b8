// What a frame of the recorder's timeline costs at minute 60 of a take, against minute 1; and what
// a take seen whole costs with 2,500 term flags, against 250: to take in, to picture, and a frame
// of its playback.

#include "bench/harness/benchmark.h"
#include "models/recording/take_format.h"
#include "models/recording/waveform_samples.h"
#include "models/timeline/waveform_zoom.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/kit_window.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/page.h"
#include "views/term_marks/term_mark_row.h"
#include "views/waveform/waveform_timeline.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <stdexcept>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// Given to the report with each scenario's pair of medians: 3 ms a frame for the long take against
// 2 ms for the short one sits right on it. measureFlags passes no limit, so its figures are only
// reported.
constexpr double limit = 1.5;
constexpr int rounds = 31;
// Each timing spans twenty frames and is divided by them, which evens out a single slow or quick
// one. One scenario so times 31 x 20 = 620 frames at each length.
constexpr int framesPerRound = 20;
constexpr int flagRounds = 11;
constexpr auto liveTick = 100ms;
// One call of frameTime plays 21 frames, 420 ms in all, which stays well inside the 10 s that
// takeOf leaves before the end.
constexpr auto playbackTick = 20ms;
constexpr auto verseLength = 8s;

enum class Activity { Recording, Inserting, Playing };

struct Scenario {
    QString name;
    Activity activity;
    double zoom;
};

// The seed is fixed, so each call gives the same sequence, from 0.3 to just under 0.9, and a short
// take's levels are the first ones of a long take's.
QList<double> speechLevels(qsizetype count) {
    QRandomGenerator random(1);
    QList<double> levels(count);
    std::ranges::generate(levels, [&random] { return 0.3 + 0.6 * random.generateDouble(); });
    return levels;
}

// Puts a verse, a term mark and its caption every 8 s, so the content grows with the length: 8 of
// each in 1 minute, 450 in 60. The length must exceed 10 s, since the playback and insert
// positions are counted back from the end.
WaveformTimelineState takeOf(std::chrono::milliseconds length, Activity activity) {
    WaveformTimelineState state;
    for (auto position = 0ms; position < length; position += verseLength) {
        const int verse = static_cast<int>(state.verseMarkers.size());
        // Thirty verses make a chapter. The integer division comes before the multiplication, so
        // index 29 gives 1030 and index 30 gives 2001.
        state.verseMarkers.append(
            {.verseStart = 1001 + verse / 30 * 1000 + verse % 30, .positionMs = position.count()});
        state.termMarks.append({.termId = u"grace"_s, .positionMs = (position + 3s).count()});
        state.termCaptions.append({.text = u"grace"_s});
    }
    if (activity == Activity::Recording) {
        // A take being recorded has only live samples, one for every 100 ms: 600 for 1 minute,
        // 36,000 for 60. The other activities start from stored peaks and a known duration
        // instead.
        state.liveSamples = speechLevels(length / liveTick);
    } else {
        state.storedSamples = speechLevels(expectedPeakCount(length.count()));
        state.totalDuration = length;
    }
    state.recording = activity != Activity::Playing;
    state.playing = activity == Activity::Playing;
    state.playbackPosition = length - 10s;
    if (activity == Activity::Inserting) {
        state.insertRecording = true;
        state.insertPosition = length - 10s;
    }
    return state;
}

/// Over the turns after it is given a take, the flag lane makes a button for every mark, a batch at
/// a time: that is the take's cost, which the term mark lane's own benchmark judges, not a tick's.
/// The frames are timed once every mark has its button.
void waitForFlagButtons(const WaveformTimeline& timeline) {
    const auto* lane = timeline.findChild<TermMarkRow*>();
    // While capturing, no buttons are wanted, so this waits for those of an earlier take to go.
    const qsizetype wanted = timeline.state().isCapturing() ? 0 : timeline.state().termMarks.size();
    if (!test::waitUntil([&] { return lane->findChildren<QAbstractButton*>().size() == wanted; })) {
        throw std::runtime_error("Not every term mark got its button");
    }
}

/// The mean time from a tick of the microphone or the player to its pixels in the window.
bench::Milliseconds frameTime(WaveformTimeline& timeline, const Scenario& scenario,
                              std::chrono::minutes length) {
    timeline.setState(takeOf(length, scenario.activity));
    // zoomBy takes a factor, so the wanted zoom is divided by the present one: from 2 to 8 it is
    // 4. What the scenario before left behind then does not matter.
    timeline.zoomBy(scenario.zoom / timeline.zoom());
    waitForFlagButtons(timeline);
    const auto frame = [&] {
        if (scenario.activity == Activity::Playing) {
            timeline.setPlaybackPosition(timeline.state().playbackPosition + playbackTick);
        } else {
            timeline.appendLiveSample(0.7);
        }
        // Qt paints an updated widget from the event loop; without this the timing would miss the
        // painting.
        QCoreApplication::processEvents();
    };
    // One untimed frame, so that work the new take and zoom leave for the first painting stays out
    // of the mean.
    frame();
    return bench::timeOf([&] {
               for (int count = 0; count < framesPerRound; ++count) {
                   frame();
               }
           }) /
           framesPerRound;
}

void measure(WaveformTimeline& timeline, const Scenario& scenario, bench::Report& report) {
    // Taken in turns, so that other work on the machine weighs on both alike.
    QList<bench::Milliseconds> early;
    const auto late = bench::median(rounds, [&] {
        early.append(frameTime(timeline, scenario, 1min));
        return frameTime(timeline, scenario, 60min);
    });
    // Hands the early times to the median one by one, emptying the list. It must come after the
    // late median, which fills the list, and with the same number of rounds, or takeLast would
    // meet an empty list.
    const auto baseline = bench::median(rounds, [&] { return early.takeLast(); });
    report(scenario.name, late, baseline, limit);
}

WaveformTimelineState takeWithFlags(int flags) {
    constexpr auto length = 30min;
    WaveformTimelineState state;
    state.storedSamples = speechLevels(expectedPeakCount(wholeMilliseconds(length)));
    state.totalDuration = length;
    state.playing = true;
    state.playbackPosition = length / 2;
    state.hasKeyTerms = true;
    for (int flag = 0; flag < flags; ++flag) {
        // Spreads the flags evenly over the same audio: 7.2 s apart for 250, 0.72 s for 2,500.
        // Multiplying first keeps the spacing exact, but the product reaches about 4.5 billion and
        // needs more than 32 bits.
        state.termMarks.append(
            {.termId = u"grace"_s, .positionMs = wholeMilliseconds(length) * flag / flags});
        state.termCaptions.append({.text = u"grace"_s});
    }
    return state;
}

struct FlagCosts {
    bench::Milliseconds takenIn;
    bench::Milliseconds picture;
    bench::Milliseconds frame;
};

FlagCosts flagCosts(WaveformTimeline& timeline, int flags) {
    // Clears the take of the round before and lets that work finish, so that its removal is not
    // counted as taking in the new one.
    timeline.setState({});
    QCoreApplication::processEvents();
    FlagCosts costs;
    costs.takenIn = bench::timeOf([&] {
        timeline.setState(takeWithFlags(flags));
        timeline.fitToView();
        QCoreApplication::processEvents();
    });
    waitForFlagButtons(timeline);
    // repaint paints before it returns, so no turn of the event loop is needed here.
    costs.picture = bench::timeOf([&] { timeline.repaint(); });
    costs.frame =
        bench::timeOf([&] {
            for (int count = 0; count < framesPerRound; ++count) {
                timeline.setPlaybackPosition(timeline.state().playbackPosition + playbackTick);
                QCoreApplication::processEvents();
            }
        }) /
        framesPerRound;
    return costs;
}

void measureFlags(WaveformTimeline& timeline, bench::Report& report) {
    QList<FlagCosts> few;
    QList<FlagCosts> many;
    for (int round = 0; round < flagRounds; ++round) {
        few.append(flagCosts(timeline, 250));
        many.append(flagCosts(timeline, 2500));
    }
    const auto compare = [&](const QString& name, bench::Milliseconds FlagCosts::* cost) {
        // Takes the list by value: takeLast empties the copy, and the same rounds serve all three
        // comparisons.
        const auto medianOf = [cost](QList<FlagCosts> costs) {
            return bench::median(static_cast<int>(costs.size()),
                                 [&] { return costs.takeLast().*cost; });
        };
        report({.name = name,
                .measured = medianOf(many).count(),
                .baseline = medianOf(few).count(),
                .limit = std::nullopt});
    };
    compare(u"2,500 term flags, taken in"_s, &FlagCosts::takenIn);
    compare(u"2,500 term flags, pictured"_s, &FlagCosts::picture);
    compare(u"2,500 term flags, a frame of playback"_s, &FlagCosts::frame);
}

void run(bench::Report& report) {
    Localization localization;
    KitWindow window(localization);
    auto* timeline = new WaveformTimeline(window.ui());
    timeline->setFixedHeight(240);
    window.ui().pages.setHome(boxed(column({timeline})));
    bench::showOnScreen(window);

    const Scenario scenarios[] = {
        {u"timeline, recording"_s, Activity::Recording, defaultWaveformZoom},
        {u"timeline, inserting"_s, Activity::Inserting, defaultWaveformZoom},
        {u"timeline, playing"_s, Activity::Playing, defaultWaveformZoom},
        {u"timeline, recording at full zoom"_s, Activity::Recording, maxWaveformZoom},
        {u"timeline, playing at full zoom"_s, Activity::Playing, maxWaveformZoom}};
    for (const Scenario& scenario : scenarios) {
        measure(*timeline, scenario, report);
    }
    measureFlags(*timeline, report);
}

} // namespace
} // namespace orvel

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.widgets = true}, orvel::run);
}
