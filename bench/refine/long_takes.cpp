#include "bench/refine/long_takes.h"

#include "app/app_navigator.h"
#include "app/main_window.h"
#include "bench/harness/benchmark.h"
#include "providers/selection/selection_store.h"
#include "support/refine/refine_stage.h"

#include <tuple>

namespace orvel::bench {
namespace {

constexpr int rounds = 5;
/// A take of 10,000 verses holds the window 14 to 22 ms against 11 to 13 for one of 1,000, with
/// its labels measured on a worker; measured here, they held it 41 to 45 ms.
constexpr double longTakeLimit = 2;
/// Long enough for the labels measured in the background to come back and be painted.
constexpr int settleMs = 800;

/// From choosing a take of so many verses, all in one minute, until the tab has settled.
double openingPause(int verses) {
    test::TestApp app;
    app.window().resize(1100, 760);
    TranslationRecording take = test::makeTakeWithVerses();
    take.durationMs = 60'000;
    take.verseMarkers = test::makeMarkers(verses, 1, take.durationMs / verses);
    const TranslationRecording stored = app.addTake(take);
    app.state().selection().selectPericope(
        test::makePericope(take.pericopeId, take.indexReference));
    app->settle();
    const double pause =
        longestPause(settleMs, [&] { app.navigator().openInRefine(stored); }).count();
    std::ignore = app->find<RefineTrack>();
    return pause;
}

} // namespace

void reportLongTakes(Report& report) {
    const auto [few, many] = mediansInTurns(
        rounds, [] { return openingPause(1'000); }, [] { return openingPause(10'000); });
    report({.name = u"Refine a take of 10,000 verses, longest pause against 1,000"_s,
            .measured = many,
            .baseline = few,
            .limit = longTakeLimit});
    report(againstAFrame(u"Refine a take of 10,000 verses, longest pause against a frame"_s,
                         Milliseconds(many), std::nullopt));
}

} // namespace orvel::bench
