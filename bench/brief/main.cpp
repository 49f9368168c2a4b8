// The longest pause of the window's thread while the brief's page opens on a brief of a mebibyte
// whose words are one long text, and on one of a few kilobytes, on two processors.

#include "bench/harness/benchmark.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "screens/brief/brief_view_screen.h"
#include "support/app/test_app.h"
#include "utils/literals.h"

#include <QTest>

namespace orvel::bench {
namespace {

constexpr qsizetype briefBytes = 1 << 20;
constexpr qsizetype ordinaryBytes = 4 << 10;
constexpr double frameBudgetMs = 17;
/// What the longest pause may be on a long brief, in frames: it takes 55 to 80 ms, with the text
/// laid out and its sentences marked on a worker, while the window's thread still turns the
/// brief's HTML into the text read aloud and finds the blocks of that HTML.
constexpr double longTextLimit = 100 / frameBudgetMs;
/// On a brief of a few kilobytes, where it takes 12 to 17 ms.
constexpr double ordinaryLimit = 2;
/// Long enough for what the page started in the background to come back and be shown.
constexpr int settleMs = 1500;

QString sentences(qsizetype length) {
    QString text;
    for (int n = 0; text.size() < length; ++n) {
        text += u"The elders read sentence %1 aloud to the village. "_s.arg(n);
    }
    return text;
}

TranslationBrief longText() {
    return {.stakeholders = {u"Elders"_s},
            .targetAudience = u"Village readers"_s,
            .translationPhilosophy = sentences(briefBytes),
            .completenessScore = 50};
}

Milliseconds openPage(const TranslationBrief& brief) {
    test::TestApp app;
    app.state().assist().finalizeBriefVersion(brief);
    QTest::qWait(settleMs);
    return longestPause(settleMs, [&] { BriefViewScreen::push(app.context().brief); });
}

void run(Report& report) {
    report({.name = u"brief/one-long-text"_s,
            .measured = openPage(longText()).count(),
            .baseline = frameBudgetMs,
            .limit = longTextLimit});
    TranslationBrief ordinary = longText();
    ordinary.translationPhilosophy = sentences(ordinaryBytes);
    report({.name = u"brief/ordinary"_s,
            .measured = openPage(ordinary).count(),
            .baseline = frameBudgetMs,
            .limit = ordinaryLimit});
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "brief", .widgets = true},
                                      orvel::bench::run);
}
