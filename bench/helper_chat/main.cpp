// The longest pause of the window's thread while the helper chat opens on a conversation of
// thousands of turns kept from earlier sessions, on one of hundreds of long pasted answers and on
// one whose single answer is megabytes long; while the first is scrolled to its top; and while a
// new question is sent in either, on two processors; and how long the formula of an answer waits
// behind an earlier answer whose formulas run past what it may draw.

#include "app/main_window.h"
#include "bench/harness/benchmark.h"
#include "bench/helper_chat/formulas.h"
#include "models/assist/helper_chat_thread.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "support/app/test_app.h"
#include "support/assist/assist_setup.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/helper_chat/helper_chat_bubble.h"
#include "views/helper_chat/helper_chat_sheet.h"
#include "views/helper_chat/helper_input_bar.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/scroll_column.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

namespace orvel::bench {
namespace {

/// A conversation that a team kept going about one take for months.
constexpr int turnCount = 3'000;
/// What the longest pause may be, in frames: it takes 17 to 22 ms, with only the last turns made
/// and the others left until they scroll into view; all of them made at once took 1.2 s.
constexpr double manyTurnsLimit = 4;
/// What the window may pause at most over hostile sizes. A long answer is made into blocks on a
/// worker, its opening shown at once, so a conversation of long answers opens in 20 to 50 ms, one
/// of a single huge answer in 15 to 30 ms, and the earlier long answers come in 50 to 75 ms at a
/// time on the way up, on two processors. Parsed and laid out whole on the window's thread, at each
/// width they were measured at, they took 300 to 390 ms, 20 s and 620 ms. A question sent under
/// them holds the window 15 to 30 ms, where it held it 60 to 120 ms and about 1 s, most of it
/// spent encoding the whole conversation again as it was stored.
constexpr double hostileLimit = 100 / frameBudgetMs;
/// Answers that a user pasted back in at length, and one pasted whole from a book.
constexpr int longAnswerCount = 200;
constexpr qsizetype longAnswerBytes = 100'000;
constexpr qsizetype hugeAnswerBytes = 5'000'000;
/// Long enough for what the sheet started in the background to come back and be shown.
constexpr int settleMs = 1500;
/// Times the list is put back at its top while it makes its earlier turns.
constexpr int scrollSteps = 40;

QString paragraphs(qsizetype length, int turn) {
    QString text;
    for (int n = 0; text.size() < length; ++n) {
        text += u"**Verse %1, line %2** keeps the sense of *with God*, as the elders said.\n\n"_s
                    .arg(turn)
                    .arg(n);
    }
    return text;
}

QList<HelperTurn> conversation(int count, qsizetype answerLength) {
    QList<HelperTurn> turns;
    for (int turn = 0; turn < count; ++turn) {
        const bool asked = turn % 2 == 0;
        turns.append({.id = u"turn-%1"_s.arg(turn),
                      .role = asked ? HelperTurnRole::user : HelperTurnRole::assistant,
                      .text = asked ? u"And how would the village hear verse %1?"_s.arg(turn)
                              : answerLength > 0
                                  ? paragraphs(answerLength, turn)
                                  : u"**Verse %1** keeps the sense of *with God*. Two things "
                                    u"to weigh:\n\n1. the time of day\n2. the same word for "
                                    u"light in both verses"_s.arg(turn)});
    }
    return turns;
}

/// An app whose take's chat holds `turns`.
std::unique_ptr<test::TestApp> appWith(QList<HelperTurn> turns) {
    auto app = std::make_unique<test::TestApp>();
    test::makeAssistUsable(*app);
    AssistStore& assist = app->state().assist();
    const QString key = refineThreadKey(u"mark-1"_s, u"take-1"_s);
    assist.saveHelperThread(key, {.conversationId = assist.ensureHelperThread(key)->conversationId,
                                  .turns = std::move(turns)});
    QTest::qWait(settleMs);
    return app;
}

void open(test::TestApp& app) {
    launch(openHelperSheet(app.context().helperChat, &app.window(),
                           {.emptyHint = u"Ask"_s,
                            .title = u"Mark 1:1-8"_s,
                            .passageId = u"mark-1"_s,
                            .takeId = u"take-1"_s}));
}

/// Waits until the answers listed show whole, as a worker makes a long one.
void waitUntilWhole(test::TestApp& app) {
    const bool whole = test::waitUntil([&app] {
        const auto bubbles = app.window().findChildren<HelperChatBubble*>();
        return !bubbles.isEmpty() && std::ranges::all_of(bubbles, &HelperChatBubble::isWhole);
    });
    if (!whole) {
        throw std::runtime_error("the answers were never made whole");
    }
}

Milliseconds openChat(QList<HelperTurn> turns) {
    const auto app = appWith(std::move(turns));
    return longestPause(settleMs, [&] {
        open(*app);
        waitUntilWhole(*app);
    });
}

/// The conversation's list, once the sheet shows it.
QScrollBar& turnsBar(test::TestApp& app) {
    auto* turn = app.window().findChild<HelperChatBubble*>();
    for (QWidget* parent = turn; parent != nullptr; parent = parent->parentWidget()) {
        if (auto* scroll = qobject_cast<ScrollColumn*>(parent)) {
            return *scroll->verticalScrollBar();
        }
    }
    throw std::runtime_error("the conversation is not shown");
}

Milliseconds scrollToTop(QList<HelperTurn> turns) {
    const auto app = appWith(std::move(turns));
    open(*app);
    waitUntilWhole(*app);
    QTest::qWait(settleMs);
    QScrollBar& bar = turnsBar(*app);
    return longestPause(settleMs, [&] {
        // As a reader drags the list to its top and keeps it there: the list makes its earlier
        // turns as they come into view.
        for (int step = 0; step < scrollSteps; ++step) {
            bar.setValue(0);
            QTest::qWait(30);
        }
    });
}

Milliseconds send(QList<HelperTurn> turns) {
    const auto app = appWith(std::move(turns));
    open(*app);
    waitUntilWhole(*app);
    QTest::qWait(settleMs);
    auto* input = app->window().findChild<HelperInputBar*>();
    if (input == nullptr) {
        throw std::runtime_error("the chat has no line to ask on");
    }
    return longestPause(settleMs, [&] {
        input->field().setText(u"And the next verse?"_s);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : input,
                        Qt::Key_Return);
    });
}

void run(Report& report) {
    report(againstAFrame(u"helper-chat/many-turns"_s, openChat(conversation(turnCount, 0)),
                         manyTurnsLimit));
    const QList<HelperTurn> longTurns = conversation(longAnswerCount * 2, longAnswerBytes);
    QList<HelperTurn> hugeTurn = conversation(2, hugeAnswerBytes);
    const std::pair<QString, std::function<Milliseconds()>> hostile[] = {
        {u"helper-chat/long-answers"_s, [&] { return openChat(longTurns); }},
        {u"helper-chat/huge-answer"_s, [&] { return openChat(hugeTurn); }},
        {u"helper-chat/long-answers-to-top"_s, [&] { return scrollToTop(longTurns); }},
        {u"helper-chat/long-answers-send"_s, [&] { return send(longTurns); }},
        {u"helper-chat/huge-answer-send"_s, [&] { return send(hugeTurn); }},
    };
    for (const auto& [name, pause] : hostile) {
        report(againstAFrame(name, pause(), hostileLimit));
    }
    reportFormulas(report);
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "helper-chat", .widgets = true},
                                      orvel::bench::run);
}
