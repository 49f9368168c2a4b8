// The longest pause of the window's thread while the brief's page opens on a brief of a mebibyte
// whose words are one long text, and on one of a few kilobytes, on two processors; and while the
// interview opens on a long conversation.

#include "bench/harness/benchmark.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "screens/brief/brief_interview_screen.h"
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
/// A conversation of many turns, each of which a user pasted at some length.
constexpr int longConversationTurns = 200;
constexpr qsizetype longTurnBytes = 2'000;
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

/// The interview's page opening on a conversation of so many turns of so many characters, kept
/// from an earlier session.
Milliseconds openInterview(int turnCount, qsizetype turnLength) {
    test::TestApp app;
    BriefContext context = app.context().brief;
    context.interview = [](QList<BriefTurn>, std::optional<TranslationBrief>,
                           QString) -> QCoro::Task<BriefInterviewAnswer> {
        co_return BriefInterviewAnswer{};
    };
    QList<BriefTurn> history;
    for (int turn = 0; turn < turnCount; ++turn) {
        history.append(
            {turn % 2 ? BriefTurnRole::user : BriefTurnRole::assistant, sentences(turnLength)});
    }
    app.state().assist().saveBriefDraftSession({.history = history});
    QTest::qWait(settleMs);
    return longestPause(settleMs, [&] { BriefInterviewScreen::push(context); });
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
    // Held to the long brief's pause. It takes 48 to 53 ms, with only the last turns made and
    // laid out at each width that the page passes through as it opens, and the others left until
    // they scroll into view.
    report({.name = u"brief/interview-of-long-turns"_s,
            .measured = openInterview(longConversationTurns, longTurnBytes).count(),
            .baseline = frameBudgetMs,
            .limit = longTextLimit});
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "brief", .widgets = true},
                                      orvel::bench::run);
}
