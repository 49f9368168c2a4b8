// The longest pause of the window's thread while the brief's page opens on a brief of a mebibyte
// whose words are one long text, on two processors.

#include "bench/harness/benchmark.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "screens/brief/brief_view_screen.h"
#include "support/app/test_app.h"
#include "support/window_beat.h"
#include "utils/literals.h"

#include <QApplication>
#include <QTest>

namespace orvel::bench {
namespace {

constexpr qsizetype briefBytes = 1 << 20;
constexpr double frameBudgetMs = 17;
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
    test::WindowBeat beat;
    BriefViewScreen::push(app.context().brief);
    QTest::qWait(settleMs);
    beat.stop();
    return Milliseconds(static_cast<double>(beat.longestPause()));
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    using namespace orvel;
    using namespace orvel::bench;
    keepToProcessors(2, "brief");
    const QApplication application(argc, argv);
    // Told against a frame, and not judged: the page lays the text out on the window's thread.
    std::ignore = report({.name = u"brief/one-long-text"_s,
                          .measured = openPage(longText()).count(),
                          .baseline = frameBudgetMs,
                          .limit = std::nullopt});
    return 0;
}
