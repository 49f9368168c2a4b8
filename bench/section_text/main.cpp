// What the window's thread spends opening the texts' sheet of a take of ten thousand sections, as
// a label track may give: the longest pause from the call until the sheet has settled, against
// that of a take of a thousand sections. A long take may hold the window no longer than a short
// one; the pause is shown against a frame too.

#include "bench/harness/benchmark.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "utils/literals.h"
#include "views/section_text/verse_text_sheet.h"

namespace orvel::bench {
namespace {

constexpr int rounds = 5;
constexpr int settleMs = 600;

Milliseconds openingPause(int sections) {
    test::TestApp app;
    TranslationRecording take = test::makeTake();
    take.verseMarkers = test::makeMarkers(sections, 1, 0);
    const TranslationRecording& added = app.addTake(take);
    app->settle();
    const Milliseconds pause = longestPause(
        settleMs, [&] { showVerseTextSheet(app.context().translate.sectionTexts, added, {}); });
    if (!app->waitFor(u"Play all"_s)) {
        throw std::runtime_error("The sheet never showed");
    }
    return pause;
}

void run(Report& report) {
    const Comparison opening = medianGrowth(u"Texts of 10,000 sections opened, longest pause"_s,
                                            rounds, openingPause, 10'000, 1'000, 1.5);
    report(opening);
    report(againstAFrame(u"Texts of 10,000 sections opened, longest pause against a frame"_s,
                         Milliseconds(opening.measured), std::nullopt));
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "section_text", .widgets = true},
                                      orvel::bench::run);
}
