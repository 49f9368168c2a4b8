// The longest pause of the window's thread while the helper chat opens on a conversation of
// thousands of turns kept from earlier sessions, on two processors.

#include "app/main_window.h"
#include "bench/harness/benchmark.h"
#include "models/assist/helper_chat_thread.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "support/app/test_app.h"
#include "support/assist/assist_setup.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/helper_chat/helper_chat_sheet.h"

#include <QTest>

namespace orvel::bench {
namespace {

constexpr double frameBudgetMs = 17;
/// A conversation that a team kept going about one take for months.
constexpr int turnCount = 3'000;
/// What the longest pause may be, in frames: it takes 17 to 22 ms, with only the last turns made
/// and the others left until they scroll into view; all of them made at once took 1.2 s.
constexpr double manyTurnsLimit = 4;
/// Long enough for what the sheet started in the background to come back and be shown.
constexpr int settleMs = 1500;

QList<HelperTurn> conversation() {
    QList<HelperTurn> turns;
    for (int turn = 0; turn < turnCount; ++turn) {
        const bool asked = turn % 2 == 0;
        turns.append({.id = u"turn-%1"_s.arg(turn),
                      .role = asked ? HelperTurnRole::user : HelperTurnRole::assistant,
                      .text = asked ? u"And how would the village hear verse %1?"_s.arg(turn)
                                    : u"**Verse %1** keeps the sense of *with God*. Two things "
                                      u"to weigh:\n\n1. the time of day\n2. the same word for "
                                      u"light in both verses"_s.arg(turn)});
    }
    return turns;
}

Milliseconds openChat() {
    test::TestApp app;
    test::makeAssistUsable(app);
    AssistStore& assist = app.state().assist();
    const QString key = refineThreadKey(u"mark-1"_s, u"take-1"_s);
    assist.saveHelperThread(key, {.conversationId = assist.ensureHelperThread(key)->conversationId,
                                  .turns = conversation()});
    QTest::qWait(settleMs);
    return longestPause(settleMs, [&] {
        launch(openHelperSheet(app.context().helperChat, &app.window(),
                               {.emptyHint = u"Ask"_s,
                                .title = u"Mark 1:1-8"_s,
                                .passageId = u"mark-1"_s,
                                .takeId = u"take-1"_s}));
    });
}

void run(Report& report) {
    report({.name = u"helper-chat/many-turns"_s,
            .measured = openChat().count(),
            .baseline = frameBudgetMs,
            .limit = manyTurnsLimit});
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "helper-chat", .widgets = true},
                                      orvel::bench::run);
}
