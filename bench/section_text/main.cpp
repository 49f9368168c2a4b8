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
constexpr double frameBudgetMs = 17;
constexpr int settleMs = 600;

double openingPause(int sections) {
    test::TestApp app;
    TranslationRecording take = test::makeTake();
    take.verseMarkers = test::makeMarkers(sections, 1, 0);
    const TranslationRecording& added = app.addTake(take);
    app->settle();
    const double pause = longestPause(settleMs, [&] {
                             showVerseTextSheet(app.context().translate.sectionTexts, added, {});
                         }).count();
    if (!app->waitFor(u"Play all"_s)) {
        throw std::runtime_error("The sheet never showed");
    }
    return pause;
}

void run(Report& report) {
    const auto [few, many] = mediansInTurns(
        rounds, [] { return openingPause(1'000); }, [] { return openingPause(10'000); });
    report({.name = u"Texts of 10,000 sections opened, longest pause"_s,
            .measured = many,
            .baseline = few,
            .limit = 1.5});
    report({.name = u"Texts of 10,000 sections opened, longest pause against a frame"_s,
            .measured = many,
            .baseline = frameBudgetMs,
            .limit = std::nullopt});
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "section_text", .widgets = true},
                                      orvel::bench::run);
}
