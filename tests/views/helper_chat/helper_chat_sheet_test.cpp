#include "app/main_window.h"
#include "models/assist/recording_prompt.h"
#include "providers/assist/assist_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "services/assist/ai_service.h"
#include "services/playback/playback_services.h"
#include "support/app/test_app.h"
#include "support/assist/assist_setup.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/json_codec.h"
#include "views/assist/ai_wait_indicator.h"
#include "views/content_views/rich_blocks.h"
#include "views/helper_chat/helper_chat_bubble.h"
#include "views/helper_chat/helper_chat_sheet.h"
#include "views/helper_chat/helper_connecting.h"
#include "views/helper_chat/helper_input_bar.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/kit_window.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/listing_tail.h"
#include "views/kit/overlays/layer.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/speech/auto_scroll_into_view.h"
#include "views/speech/sentence_text.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The stakeholders are filled in so that a test can check that they are left out of the brief that
// is sent.
const TranslationBrief brief = {.stakeholders = {u"Village elders"_s},
                                .targetAudience = u"Young readers"_s,
                                .translationPhilosophy = u"Meaning first"_s};

// One verse a line, each led by its number; the question that checks the recording must end with
// exactly this text.
const QString recordingText = u"1: In the beginning was the word\n2: The word was with God"_s;

// Gives the body of a chat answer, with the text as the single entry of "responses". Tests may add
// further fields before queueing it, as the spoken answer does.
Json answer(const QString& text) {
    Json json = Json::object();
    json["responses"] = Json::array({text});
    return json;
}

// Holds the backend and clock for one test, outside the app, so that both, and the requests
// already counted, outlive a restart of the app.
class HelperChatSheetTest : public testing::Test {
protected:
    test::TestAppOptions options() {
        return {.clock = &_clock, .cloudBackup = _backend.config(), .trustsTestServers = true};
    }

    // Starts opening the sheet and returns without waiting for it, so callers wait for some text
    // before they go on. The passage and take ids must match those in storedThread(), or that
    // would read another chat.
    static void openRefineChat(test::TestApp& app, QString text = recordingText) {
        launch(openHelperSheet(app.context().helperChat, &app.window(),
                               {.emptyHint = app.l10n().helperRefineEmptyHint(),
                                .headerSubtitle = u"Recording 1"_s,
                                .title = u"Mark 1:1-8"_s,
                                .passageId = u"mark-1"_s,
                                .takeId = u"take-1"_s,
                                .recordingText = std::move(text)}));
    }

    /// Opens the chat of a take on an assistant that can be used, and waits for its greeting.
    [[nodiscard]] bool openGreetedChat(test::TestApp& app) {
        makeAssistUsable(app);
        // The answer is queued first because opening an empty chat at once asks for its greeting.
        _backend.answerChat(answer(u"Hello."_s));
        openRefineChat(app);
        return app->waitFor(u"Hello."_s);
    }

    /// Asks about verse 2 of a greeted chat, and waits until the backend holds its answer.
    [[nodiscard]] bool askWithTheAnswerHeld(test::TestApp& app) {
        // Answers are held before the question is sent; otherwise the answer could arrive before
        // the test has set the scene it wants to check.
        _backend.holdAnswers(u"assist-chat"_s);
        _backend.answerChat(answer(u"It reads well."_s));
        ask(app, u"Is verse 2 clear?"_s);
        return test::waitUntil([&] { return _backend.heldAnswers() == 1; });
    }

    // Parses the chat requests in the order they came, so in a fresh chat index 0 is the greeting
    // and index 1 the first question.
    [[nodiscard]] QList<Json> chatBodies() const {
        QList<Json> bodies;
        for (const auto& request : _backend.requestsTo(u"assist-chat"_s)) {
            bodies.append(parseJson(request.body));
        }
        return bodies;
    }

    // Returns a copy of the thread as it is now, or nothing if there is none; a wait has to call
    // it anew each time to see a change.
    [[nodiscard]] std::optional<HelperChatThread> storedThread(const test::TestApp& app) const {
        return app.state().assist().helperThread(refineThreadKey(u"mark-1"_s, u"take-1"_s));
    }

    /// A secondary click on the text of a bubble.
    static void openTurnActions(const test::TestApp& app, int turn) {
        // Turns count from 0 in the order of the bubbles: after one question, 0 is the greeting, 1
        // the question and 2 the answer. The bubble must hold a QTextEdit, which an answer made as
        // blocks is not clicked through.
        app->rightClick(*app->all<HelperChatBubble>().at(turn)->findChild<QTextEdit*>());
    }

    static void ask(const test::TestApp& app, const QString& question) {
        // Goes through the field and the send button, so the input bar has to be enabled.
        app->fill(app->find<HelperInputBar>().field(), question);
        app->click(app.l10n().sendTooltip());
    }

    // Declared before the backend, which is built from it: members are initialised in the order of
    // their declaration.
    test::ManualClock _clock;
    test::StandInBackend _backend{_clock};
};

TEST_F(HelperChatSheetTest, GreetsThenAnswersAndKeepsAStarredAnswerAcrossARestart) {
    test::TestApp app(options());
    makeAssistUsable(app);
    app.state().assist().finalizeBriefVersion(brief);
    _backend.answerChat(answer(u"Hello! What shall we look at?"_s));
    openRefineChat(app);
    EXPECT_TRUE(app->shows(app.l10n().helperConnecting())) << "while the greeting is on its way";
    ASSERT_TRUE(app->waitFor(u"Hello! What shall we look at?"_s));
    EXPECT_FALSE(app->shows(app.l10n().helperConnecting()));
    EXPECT_TRUE(app->shows(u"Mark 1:1-8"_s));
    EXPECT_TRUE(app->shows(u"Recording 1"_s));

    _backend.answerChat(answer(u"Verse 2 reads **well**."_s));
    // The spaces around the question are dropped, both in its bubble and in the message sent.
    ask(app, u"  Is verse 2 clear?  "_s);
    EXPECT_TRUE(app->shows(u"Is verse 2 clear?"_s));
    ASSERT_TRUE(app->waitFor(u"Verse 2 reads well."_s));
    EXPECT_TRUE(app->find<HelperInputBar>().field().hasFocus()) << "ready for the next question";

    // The greeting carries the passage and the brief; the question that follows leaves both out
    // and is tied to them by the same conversation id.
    const QList<Json> bodies = chatBodies();
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[0]["opening"], true);
    EXPECT_EQ(bodies[0]["passageReference"], "Mark 1:1-8");
    EXPECT_EQ(bodies[0]["brief"]["targetAudience"], "Young readers");
    EXPECT_EQ(bodies[1]["message"], "Is verse 2 clear?");
    EXPECT_FALSE(bodies[1].contains("brief")) << "the brief goes once per version";
    EXPECT_FALSE(bodies[1].contains("passageReference"));
    EXPECT_EQ(bodies[0]["conversationId"], bodies[1]["conversationId"]);

    // The answer is starred through its own actions.
    ASSERT_EQ(app->all<HelperChatBubble>().size(), 3);
    openTurnActions(app, 2);
    app->click(app.l10n().helperStar());
    // The star is set in the store some time after the click, and the save below must already
    // contain it.
    ASSERT_TRUE(test::waitUntil([&] { return storedThread(app)->turns[2].pinned; }));
    app.save();
    app.restart();

    const auto thread = storedThread(app);
    ASSERT_TRUE(thread);
    ASSERT_EQ(thread->turns.size(), 3);
    EXPECT_TRUE(thread->turns[2].pinned);
    EXPECT_EQ(thread->turns[2].text, u"Verse 2 reads **well**.");
    // The revision sent is stored with the thread, so that after a restart too the chat knows that
    // version 1 of the brief has gone out.
    EXPECT_EQ(thread->lastSentBriefRevision, 1);
    openRefineChat(app);
    ASSERT_TRUE(app->waitFor(u"Verse 2 reads well."_s));
    // Settling gives a greeting sent by mistake the time to reach the backend; counting at once
    // could miss it.
    app->settle();
    EXPECT_EQ(chatBodies().size(), 2) << "a chat with turns sends no greeting";
    // The star also shows in the menu, which now offers to take it away.
    openTurnActions(app, 2);
    EXPECT_TRUE(app->waitFor(app.l10n().helperUnstar()));
}

TEST_F(HelperChatSheetTest, ChecksTheRecordingWithItsLabelledVersesAndTheBriefOnlyOnce) {
    test::TestApp app(options());
    makeAssistUsable(app);
    app.state().assist().finalizeBriefVersion(brief);
    _backend.answerChat(answer(u"Hello."_s));
    openRefineChat(app);
    ASSERT_TRUE(app->waitFor(u"Hello."_s));

    _backend.answerChat(answer(u"It follows the brief."_s));
    app->click(app.l10n().moreActions());
    app->click(app.l10n().helperPromptCheckRecording());
    ASSERT_TRUE(app->waitFor(u"It follows the brief."_s));
    const auto bubbles = app->all<HelperChatBubble>();
    ASSERT_EQ(bubbles.size(), 3);
    EXPECT_TRUE(app->shows(app.l10n().helperPromptCheckRecording()));
    const QList<Json> bodies = chatBodies();
    ASSERT_EQ(bodies.size(), 2);
    // The backend gets the full composed prompt with the recording in it, while the bubble and the
    // stored turn, checked around this, hold only the short label the user picked.
    EXPECT_EQ(bodies[1]["message"].get<QString>(),
              *composeRecordingPrompt(HelperRecordingPrompt::check, recordingText).text);
    EXPECT_TRUE(bodies[1]["message"].get<QString>().endsWith(recordingText));
    EXPECT_FALSE(bodies[1].contains("brief"));
    // The brief is sent without its stakeholders, though the finalized version names them.
    EXPECT_FALSE(bodies[0]["brief"].contains("stakeholders"));
    EXPECT_EQ(storedThread(app)->turns[1].text, app.l10n().helperPromptCheckRecording());
}

TEST_F(HelperChatSheetTest, ARecordingTooLongToAskAboutSendsNothingUntilTheNextQuestion) {
    test::TestApp app(options());
    makeAssistUsable(app);
    _backend.answerChat(answer(u"Hello."_s));
    // The label "1: " adds three characters to a text already at the limit, so the recording alone
    // is too long, whatever the question around it adds.
    openRefineChat(app, u"1: "_s + QString(helperPromptMaxLength, u'a'));
    ASSERT_TRUE(app->waitFor(u"Hello."_s));
    app->click(app.l10n().moreActions());
    app->click(app.l10n().helperPromptReadRecording());
    ASSERT_TRUE(app->waitFor(app.l10n().helperMessageTooLong()));
    // The one request is the greeting: the length is checked before anything is sent.
    EXPECT_EQ(chatBodies().size(), 1);

    _backend.answerChat(answer(u"Shorter is better."_s));
    ask(app, u"Can you read it in parts?"_s);
    // Checked without a wait, as the notice has to go when the next question starts and not when
    // its answer comes.
    EXPECT_FALSE(app->shows(app.l10n().helperMessageTooLong()));
    ASSERT_TRUE(app->waitFor(u"Shorter is better."_s));
}

TEST_F(HelperChatSheetTest, AFailedQuestionShowsWhyUntilTheNextOneStarts) {
    test::TestApp app(options());
    ASSERT_TRUE(openGreetedChat(app));
    _backend.failNext(u"assist-chat"_s, {.status = 400});
    ask(app, u"Why?"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().helperError()));
    EXPECT_TRUE(app->shows(u"Why?"_s)) << "the question stays";
    // Being visible is not enough: the message must also be raised as an alert, or a screen
    // reader's user would go on waiting.
    EXPECT_TRUE(test::alertsShown(app.window()).contains(app.l10n().helperError()))
        << "a reader hears why no answer came";

    // A 504 has to give the message about time running out, and not the general one that the 400
    // gave above.
    _backend.failNext(u"assist-chat"_s, {.status = 504}, 2);
    ask(app, u"And now?"_s);
    // The old error is gone as soon as the new question is asked, so it cannot be taken for the
    // outcome of that question.
    EXPECT_FALSE(app->shows(app.l10n().helperError()));
    ASSERT_TRUE(app->waitFor(app.l10n().helperErrorTimedOut()));
    EXPECT_TRUE(test::alertsShown(app.window()).contains(app.l10n().helperErrorTimedOut()));
}

TEST_F(HelperChatSheetTest, AFailedGreetingLeavesTheHintAndTheFirstQuestionNamesThePassage) {
    test::TestApp app(options());
    makeAssistUsable(app);
    _backend.failNext(u"assist-chat"_s, {.status = 400});
    openRefineChat(app);
    ASSERT_TRUE(app->waitFor(app.l10n().helperError()));
    // With no greeting the chat has no turns, so the hint for an empty chat shows along with the
    // error.
    EXPECT_TRUE(app->shows(app.l10n().helperRefineEmptyHint()));

    _backend.answerChat(answer(u"Yes, it is."_s));
    ask(app, u"Is this clear?"_s);
    ASSERT_TRUE(app->waitFor(u"Yes, it is."_s));
    EXPECT_FALSE(app->shows(app.l10n().helperError()));
    const QList<Json> bodies = chatBodies();
    ASSERT_EQ(bodies.size(), 2);
    // The passage normally goes with the greeting. As that one failed, the first question has to
    // carry it, or the helper would not know which text is meant.
    EXPECT_EQ(bodies[1]["passageReference"], "Mark 1:1-8");
    EXPECT_FALSE(bodies[1].contains("opening"));
}

TEST_F(HelperChatSheetTest, OfflineShowsTheStoredTurnsAndAsksNothing) {
    test::TestApp app(options());
    makeAssistUsable(app);
    const QString key = refineThreadKey(u"mark-1"_s, u"take-1"_s);
    AssistStore& assist = app.state().assist();
    const auto thread = assist.ensureHelperThread(key);
    // The thread is saved under the conversation id that ensureHelperThread() gave it, so only its
    // turns change.
    assist.saveHelperThread(
        key, {.conversationId = thread->conversationId,
              .turns = {{.id = u"t1"_s, .role = HelperTurnRole::assistant, .text = u"Saved."_s}}});
    // The connection goes before the chat opens, so the sheet has to start from the stored turns
    // alone.
    app.network.setKinds({ConnectionKind::none});
    app->settle();
    openRefineChat(app);
    ASSERT_TRUE(app->waitFor(u"Saved."_s));
    EXPECT_TRUE(app->shows(u"You're offline — reconnect to ask more."_s));
    EXPECT_FALSE(app->find<HelperInputBar>().isEnabled());
    EXPECT_FALSE(app->find(app.l10n().moreActions()).isEnabled());
    // Nothing may be sent even after pending work has run, so the empty list is checked only once
    // the app has settled.
    app->settle();
    EXPECT_TRUE(chatBodies().isEmpty());

    // The sheet stays open: the note must go and the input must be enabled by the change of
    // network alone.
    app.network.setKinds({ConnectionKind::wifi});
    EXPECT_TRUE(app->waitForGone(app.l10n().helperOfflineNote()));
    EXPECT_TRUE(app->find<HelperInputBar>().isEnabled());
}

TEST_F(HelperChatSheetTest, ALongConversationOpensAtItsLastTypesetAnswer) {
    test::TestApp app(options());
    makeAssistUsable(app);
    const QString key = refineThreadKey(u"mark-1"_s, u"take-1"_s);
    AssistStore& assist = app.state().assist();
    QList<HelperTurn> turns;
    for (int turn = 0; turn < 6; ++turn) {
        turns.append({.id = u"q%1"_s.arg(turn), .role = HelperTurnRole::user, .text = u"And?"_s});
        turns.append(
            {.id = u"a%1"_s.arg(turn),
             .role = HelperTurnRole::assistant,
             .text = u"Two of three: $\\frac{6}{9} = \\frac{2}{3}$, and $$\\sqrt{9} = 3$$"_s});
    }
    assist.saveHelperThread(
        key, {.conversationId = assist.ensureHelperThread(key)->conversationId, .turns = turns});
    openRefineChat(app);
    // Every formula has a backslash in its source, and the rest of the answers none.
    ASSERT_TRUE(test::waitUntil([&] {
        return std::ranges::none_of(app->all<HelperChatBubble>(), [](const auto* bubble) {
            // The lambda's parameter is auto, so the type of bubble depends on it and the call
            // needs the word template to be parsed.
            return bubble->template findChild<QTextEdit*>()->toPlainText().contains(u'\\');
        });
    }));
    app->settle();
    // Climbs from the first bubble through its parents to the scroll area that holds the list; the
    // loop ends in null if there is none, which the assertion below catches.
    QWidget* list = &app->find<HelperChatBubble>();
    while (list && !qobject_cast<QScrollArea*>(list)) {
        list = list->parentWidget();
    }
    ASSERT_TRUE(list);
    const QScrollBar& bar = *qobject_cast<QScrollArea*>(list)->verticalScrollBar();
    // Without something to scroll, both values would be 0 and the next check would hold for any
    // position.
    EXPECT_GT(bar.maximum(), 0);
    EXPECT_EQ(bar.value(), bar.maximum());
}

// A conversation of many turns opens at its end with only its last turns made, and the earlier
// come as the user scrolls up to them; a question asked meanwhile still goes at the end.
TEST_F(HelperChatSheetTest, AConversationOfManyTurnsOpensAtItsEndAndMakesTheEarlierOnTheWayUp) {
    test::TestApp app(options());
    makeAssistUsable(app);
    const QString key = refineThreadKey(u"mark-1"_s, u"take-1"_s);
    AssistStore& assist = app.state().assist();
    // Three times the number listed per turn, so two thirds of the conversation are still to be
    // made when the chat opens.
    constexpr int turnCount = rowsListedPerTurn * 3;
    QList<HelperTurn> turns;
    for (int turn = 0; turn < turnCount; ++turn) {
        turns.append({.id = u"t%1"_s.arg(turn),
                      .role = turn % 2 ? HelperTurnRole::assistant : HelperTurnRole::user,
                      .text = u"Turn "_s + QString::number(turn)});
    }
    assist.saveHelperThread(
        key, {.conversationId = assist.ensureHelperThread(key)->conversationId, .turns = turns});

    openRefineChat(app);
    ASSERT_TRUE(app->waitFor(u"Turn %1"_s.arg(turnCount - 1)));
    app->settle();
    EXPECT_EQ(app->all<HelperChatBubble>().size(), rowsListedPerTurn);
    ScrollColumn& scroll = *scrollColumnAround(app->find<HelperChatBubble>());
    EXPECT_GT(scroll.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll.verticalScrollBar()->value(), scroll.verticalScrollBar()->maximum());
    // The sheet is the top layer of the window, so only its controls are read and not those of the
    // page beneath.
    QWidget* top = static_cast<KitWindow&>(app.window()).layers().top();
    const test::AccessibleReading found = test::readAccessibly(*top);
    // Both lists of faults are joined and compared with an empty one, so a failure prints what was
    // wrong.
    EXPECT_EQ(found.faults + test::tabbingFaults(app.driver(), *top, found.reachable),
              QStringList());

    // A duration of zero jumps to the top at once instead of gliding there.
    scroll.scrollTo(0, std::chrono::milliseconds(0));
    EXPECT_TRUE(test::waitUntil([&] { return app->all<HelperChatBubble>().size() == turnCount; }));
    _backend.answerChat(answer(u"The last word."_s));
    ask(app, u"And the end?"_s);
    ASSERT_TRUE(app->waitFor(u"The last word."_s));
    // The question and its answer are the two turns added; loading the earlier bubbles must
    // neither repeat nor reorder any in the store.
    EXPECT_EQ(storedThread(app)->turns.size(), turnCount + 2);
    EXPECT_EQ(storedThread(app)->turns.last().text, u"The last word."_s);
    const auto bubbles = app->all<HelperChatBubble>();
    ASSERT_EQ(bubbles.size(), turnCount + 2);
    EXPECT_EQ(bubbles.last()->findChild<QTextEdit*>()->toPlainText(), u"The last word."_s);
}

// An answer short of a long one is laid out whole as it is made, so a conversation of answers
// pasted at nearly that length makes only its last question and answer as it opens, and the
// earlier ones on the way up.
TEST_F(HelperChatSheetTest, AConversationOfLongAnswersOpensWithOnlyItsLastAnswerMade) {
    test::TestApp app(options());
    makeAssistUsable(app);
    const QString key = refineThreadKey(u"mark-1"_s, u"take-1"_s);
    AssistStore& assist = app.state().assist();
    constexpr int pairCount = 10;
    QList<HelperTurn> turns;
    for (int pair = 0; pair < pairCount; ++pair) {
        turns.append({.id = u"q%1"_s.arg(pair), .role = HelperTurnRole::user, .text = u"And?"_s});
        turns.append(
            {.id = u"a%1"_s.arg(pair),
             .role = HelperTurnRole::assistant,
             .text = u"Answer %1. "_s.arg(pair) + u"The elders said so. "_s.repeated(950)});
    }
    assist.saveHelperThread(
        key, {.conversationId = assist.ensureHelperThread(key)->conversationId, .turns = turns});

    openRefineChat(app);
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<HelperChatBubble>().isEmpty(); }));
    app->settle();
    const auto opened = app->all<HelperChatBubble>();
    // Of the 20 stored turns only the last question and answer are made, so the length of the
    // turns limits the first batch and not just their number.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened.last()->shownText().startsWith(u"Answer 9."_s));

    // Reaching the top has to bring in all the rest, without further scrolling by the user.
    scrollColumnAround(*opened.first())->scrollTo(0, std::chrono::milliseconds(0));
    EXPECT_TRUE(
        test::waitUntil([&] { return app->all<HelperChatBubble>().size() == pairCount * 2; }));
}

TEST_F(HelperChatSheetTest, ANewConversationReplacesTheStoredOneAndTurnsCanBeCopiedAndDeleted) {
    test::TestApp app(options());
    ASSERT_TRUE(openGreetedChat(app));
    // Kept now, because starting anew replaces the stored thread and its id.
    const QString first = storedThread(app)->conversationId;

    openTurnActions(app, 0);
    // Named as the menu of the turn's own button.
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(static_cast<KitWindow&>(app.window()).layers().top())
            ->text(QAccessible::Name),
        app.l10n().moreActions());
    app->click(app.l10n().copyButton());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Hello.");
    openTurnActions(app, 0);
    app->click(app.l10n().helperTurnDelete());
    ASSERT_TRUE(app->waitForGone(u"Hello."_s));
    // Deleting the only turn leaves the thread itself in the store, with no turns, and the chat
    // shows its hint for an empty one again.
    EXPECT_TRUE(storedThread(app)->turns.isEmpty());
    EXPECT_TRUE(app->shows(app.l10n().helperRefineEmptyHint()));

    // Queued before the click, since a new conversation asks for a greeting of its own straight
    // away.
    _backend.answerChat(answer(u"A fresh start."_s));
    app->click(app.l10n().moreActions());
    app->click(app.l10n().helperStartNewConversation());
    ASSERT_TRUE(app->waitFor(u"A fresh start."_s));
    const auto thread = storedThread(app);
    EXPECT_NE(thread->conversationId, first);
    // The last request must carry the new id, or the backend would go on with the old
    // conversation.
    EXPECT_EQ(chatBodies().last()["conversationId"].get<QString>(), thread->conversationId);
    ASSERT_EQ(thread->turns.size(), 1);
}

TEST_F(HelperChatSheetTest, ANewConversationCountsItsWaitFromTheStart) {
    test::TestApp app(options());
    makeAssistUsable(app);
    _backend.holdAnswers(u"assist-chat"_s);
    _backend.answerChat(answer(u"Hello."_s));
    openRefineChat(app);
    // The same indicator is looked at during both openings, so seconds left over from the first
    // would still be there in the second.
    const auto& connecting = *app->find<HelperConnecting>().findChild<AiWaitIndicator*>();
    // The greeting is held, so the wait lasts exactly as long as the clock is moved: up to the
    // second from which the count is shown.
    _clock.advance(std::chrono::seconds(aiWaitCountsFromSeconds));
    ASSERT_TRUE(test::waitUntil([&] { return connecting.seconds() == aiWaitCountsFromSeconds; }));
    ASSERT_TRUE(test::waitUntil([&] { return _backend.heldAnswers() == 1; }));
    _backend.releaseHeldAnswers();
    ASSERT_TRUE(app->waitFor(u"Hello."_s));

    _backend.holdAnswers(u"assist-chat"_s);
    _backend.answerChat(answer(u"A fresh start."_s));
    app->click(app.l10n().moreActions());
    app->click(app.l10n().helperStartNewConversation());
    ASSERT_TRUE(test::waitUntil([&] { return _backend.heldAnswers() == 1; }));
    // The clock has not moved since the new conversation began, so anything above 0 would have
    // come from the earlier wait.
    EXPECT_EQ(connecting.seconds(), 0);
    EXPECT_TRUE(app->shows(app.l10n().helperConnecting()))
        << "the label alone, without the seconds that the last opening waited";
    _backend.releaseHeldAnswers();
    EXPECT_TRUE(app->waitFor(u"A fresh start."_s));
}

// An answer that comes while a turn's actions cover the chat leaves the keyboard in them; the
// question line takes it once they have gone.
TEST_F(HelperChatSheetTest, AnAnswerThatComesUnderATurnsActionsLeavesTheKeyboardInThem) {
    test::TestApp app(options());
    ASSERT_TRUE(openGreetedChat(app));
    ASSERT_TRUE(askWithTheAnswerHeld(app));
    openTurnActions(app, 0);
    ASSERT_TRUE(app->waitFor(app.l10n().helperStar()));
    // Remembered once the menu is open, so that the check below can tell whether the arriving
    // answer took the keyboard away.
    QWidget* actions = QApplication::focusWidget();
    ASSERT_TRUE(actions);

    _backend.releaseHeldAnswers();
    // Waits for greeting, question and answer in the store, which tells that the answer has
    // arrived without touching the menu that lies over the chat.
    ASSERT_TRUE(test::waitUntil([&] { return storedThread(app)->turns.size() == 3; }));
    // A late move of the keyboard would come with pending work, so that has to run before the
    // focus is compared.
    app->settle();
    EXPECT_EQ(QApplication::focusWidget(), actions);
    app->press(Qt::Key_Escape);
    ASSERT_TRUE(app->waitForGone(app.l10n().helperStar()));
    EXPECT_TRUE(app->find<HelperInputBar>().field().hasFocus());
}

// The keyboard goes back to the question line as an answer comes only when it was there: a user
// who went on to an earlier answer while waiting stays on it.
TEST_F(HelperChatSheetTest, AnAnswerThatComesLeavesTheKeyboardWhereTheUserTookIt) {
    test::TestApp app(options());
    ASSERT_TRUE(openGreetedChat(app));
    ASSERT_TRUE(askWithTheAnswerHeld(app));
    // Only the greeting has been answered so far, so this button is the greeting's.
    QWidget& play = app->find(app.l10n().helperPlayAnswer());
    play.setFocus(Qt::TabFocusReason);

    _backend.releaseHeldAnswers();
    ASSERT_TRUE(app->waitFor(u"It reads well."_s));
    app->settle();
    EXPECT_EQ(QApplication::focusWidget(), &play);

    // The opposite case: after ask() nobody moves the keyboard away, so it must be in the question
    // line when the answer is there.
    _backend.answerChat(answer(u"Verse 3 too."_s));
    ask(app, u"And verse 3?"_s);
    ASSERT_TRUE(app->waitFor(u"Verse 3 too."_s));
    EXPECT_TRUE(test::waitUntil([&] { return app->find<HelperInputBar>().field().hasFocus(); }));
}

// A stored answer of a book's length opens at its end once a worker has made it, with the list
// held there while its blocks are made on the way.
TEST_F(HelperChatSheetTest, AConversationThatEndsInAHugeAnswerOpensAtItsEnd) {
    test::TestApp app(options());
    makeAssistUsable(app);
    const QString key = refineThreadKey(u"mark-1"_s, u"take-1"_s);
    AssistStore& assist = app.state().assist();
    QStringList paragraphs;
    for (int line = 0; line < 6'000; ++line) {
        paragraphs.append(u"Line %1 keeps **the sense** of *with God*."_s.arg(line));
    }
    assist.saveHelperThread(
        key, {.conversationId = assist.ensureHelperThread(key)->conversationId,
              .turns = {{.id = u"q"_s, .role = HelperTurnRole::user, .text = u"All?"_s},
                        {.id = u"a"_s,
                         .role = HelperTurnRole::assistant,
                         .text = paragraphs.join(u"\n\n"_s)}}});
    openRefineChat(app);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto bubbles = app->all<HelperChatBubble>();
        // The count alone is not enough, as a bubble of a long answer exists with its first
        // paragraphs before the rest is made.
        return bubbles.size() == 2 && bubbles.last()->isWhole();
    }));
    const RichBlockColumn& answer =
        *app->all<HelperChatBubble>().last()->findChild<RichBlockColumn*>();
    // Several blocks are needed for the case to mean anything: heights that become known one by
    // one are what could push the list off its end.
    ASSERT_GT(answer.blockCount(), 4);
    // Each block is laid out on a worker, and has its height once that is done.
    ASSERT_TRUE(test::waitUntil([&] {
        for (int block = 0; block < answer.blockCount(); ++block) {
            const SentenceText* text = answer.blockView(block);
            // A block may have no view yet, or one still without its height; either way the list's
            // length is not final and the wait goes on.
            if (text == nullptr || !text->isLaidOut()) {
                return false;
            }
        }
        return true;
    }));
    app->settle();
    // With all heights known, the list must stand at the very end, and the positive maximum rules
    // out a list too short to scroll.
    const QScrollBar& bar = *scrollColumnAround(answer)->verticalScrollBar();
    EXPECT_GT(bar.maximum(), 0);
    EXPECT_EQ(bar.value(), bar.maximum());
}

// A long answer that comes is made on a worker: once whole it is heard whole, a secondary click on
// it opens the turn's actions, and the keyboard and a screen reader reach every control around it.
TEST_F(HelperChatSheetTest, ALongAnswerThatComesIsHeardWholeAndLeavesEveryControlReached) {
    test::TestApp app(options());
    ASSERT_TRUE(openGreetedChat(app));
    QStringList paragraphs;
    for (int line = 0; line < 1'500; ++line) {
        paragraphs.append(u"Line %1 keeps **the sense**."_s.arg(line));
    }
    _backend.answerChat(answer(paragraphs.join(u"\n\n"_s)));
    ask(app, u"All of it?"_s);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto bubbles = app->all<HelperChatBubble>();
        // The three bubbles are greeting, question and answer, and the answer must be whole before
        // its text and alert are compared.
        return bubbles.size() == 3 && bubbles.last()->isWhole();
    }));
    HelperChatBubble& reply = *app->all<HelperChatBubble>().last();
    EXPECT_TRUE(reply.shownText().endsWith(u"Line 1499 keeps the sense."_s));
    EXPECT_EQ(test::alertOf(reply), reply.shownText());

    app->settle();
    QWidget* top = static_cast<KitWindow&>(app.window()).layers().top();
    const test::AccessibleReading found = test::readAccessibly(*top);
    EXPECT_EQ(found.faults + test::tabbingFaults(app.driver(), *top, found.reachable),
              QStringList());
    // The click goes to the block column directly, because openTurnActions() looks for a
    // QTextEdit.
    app->rightClick(*reply.findChild<RichBlockColumn*>());
    EXPECT_TRUE(app->waitFor(app.l10n().helperStar()));
}

TEST_F(HelperChatSheetTest, AScreenReaderAndTheKeyboardReachEveryControlInEachDirection) {
    // English runs from left to right and Arabic from right to left, so the order of tabbing is
    // checked in a mirrored layout too.
    for (const QString& language : {u"en"_s, u"ar"_s}) {
        test::TestAppOptions withLanguage = options();
        withLanguage.language = language;
        test::TestApp app(withLanguage);
        makeAssistUsable(app);
        // Reads whichever layer is on top at the time of the call, so the same check serves the
        // chat, its options and a turn's actions.
        const auto faults = [&app] {
            app->settle();
            QWidget* top = static_cast<KitWindow&>(app.window()).layers().top();
            const test::AccessibleReading found = test::readAccessibly(*top);
            return found.faults + test::tabbingFaults(app.driver(), *top, found.reachable);
        };
        _backend.answerChat(answer(u"Hello."_s));
        openRefineChat(app);
        ASSERT_TRUE(app->waitFor(u"Hello."_s));
        _backend.answerChat(answer(u"It reads well."_s));
        ask(app, u"Is verse 2 clear?"_s);
        ASSERT_TRUE(app->waitFor(u"It reads well."_s));
        EXPECT_EQ(faults(), QStringList()) << language.toStdString() << " chat";
        app->click(app.l10n().moreActions());
        ASSERT_TRUE(app->waitFor(app.l10n().helperStartNewConversation()));
        EXPECT_EQ(faults(), QStringList()) << language.toStdString() << " options";
        // Closes the options first, so that the secondary click lands on the chat and the turn's
        // actions become the top layer.
        app->goBack();
        openTurnActions(app, 2);
        ASSERT_TRUE(app->waitFor(app.l10n().helperStar()));
        EXPECT_EQ(faults(), QStringList()) << language.toStdString() << " turn actions";
    }
}

TEST_F(HelperChatSheetTest, AScreenReaderHearsTheWaitAndEachAnswerThatComes) {
    test::TestApp app(options());
    makeAssistUsable(app);
    _backend.holdAnswers(u"assist-chat"_s);
    openRefineChat(app);
    ASSERT_TRUE(test::waitUntil([&] { return _backend.heldAnswers() == 1; }));
    EXPECT_EQ(test::alertOf(app->find<AiWaitIndicator>()), app.l10n().helperConnecting());
    // The answer is set while the request is held, and is what the chat gets once it is released.
    _backend.answerChat(answer(u"Hello, **friend**."_s));
    _backend.releaseHeldAnswers();
    ASSERT_TRUE(app->waitFor(u"Hello, friend."_s));

    _backend.holdAnswers(u"assist-chat"_s);
    ask(app, u"Is verse 2 clear?"_s);
    ASSERT_TRUE(test::waitUntil([&] { return _backend.heldAnswers() == 1; }));
    // Looked up after the question was sent, so this is the indicator of the wait for an answer
    // and no longer that of the greeting.
    AiWaitIndicator& wait = app->find<AiWaitIndicator>();
    EXPECT_EQ(test::alertOf(wait), app.l10n().helperThinking());
    // Moves straight to the second from which a wait counts as slow; the alert then changes its
    // words once instead of reading out a number each second.
    _clock.advance(std::chrono::seconds(aiWaitSlowFromSeconds));
    ASSERT_TRUE(test::waitUntil([&] { return wait.seconds() == aiWaitSlowFromSeconds; }));
    EXPECT_EQ(test::alertOf(wait), app.l10n().assistStillWorking())
        << "the count of seconds is only shown";
    _backend.answerChat(answer(u"It reads well."_s));
    _backend.releaseHeldAnswers();
    ASSERT_TRUE(app->waitFor(u"It reads well."_s));
    // Gathers what each bubble announces, in the order of the turns, with an empty optional for
    // one that announces nothing.
    const auto spoken = [&app] {
        QList<std::optional<QString>> alerts;
        for (HelperChatBubble* bubble : app->all<HelperChatBubble>()) {
            alerts.append(test::alertOf(*bubble));
        }
        return alerts;
    };
    EXPECT_EQ(spoken(), (QList<std::optional<QString>>{u"Hello, friend."_s, std::nullopt,
                                                       u"It reads well."_s}))
        << "the question typed is not spoken back";

    app->goBack();
    ASSERT_TRUE(app->waitForGone(u"It reads well."_s));
    openRefineChat(app);
    ASSERT_TRUE(app->waitFor(u"It reads well."_s));
    // A list made with the size 3 holds three empty optionals: after reopening, the same three
    // turns are shown but none is announced again.
    EXPECT_EQ(spoken(), QList<std::optional<QString>>(3))
        << "the stored turns are there to be read";
}

TEST_F(HelperChatSheetTest, ASpokenAnswerPlaysFromMemoryUntilTheChatCloses) {
    test::TestApp app(options());
    makeAssistUsable(app);
    // These bytes are not real audio. The scripted player only has to report the source it was
    // given, so any bytes will do.
    const QByteArray sound = "the answer, spoken";
    Json spoken = answer(u"Listen."_s);
    // The sound travels inside the JSON answer as Base64 text, and the chat has to decode it back
    // to the same bytes.
    spoken["voiceAudioBase64"] = QString::fromLatin1(sound.toBase64());
    _backend.answerChat(spoken);
    openRefineChat(app);
    ASSERT_TRUE(app->waitFor(u"Listen."_s));

    app->click(app.l10n().helperPlayAnswer());
    const PlaybackCoordinator& coordinator = app.context().helperChat.playback.coordinator();
    ASSERT_TRUE(test::waitUntil([&] { return coordinator.isOwner(u"helper-chat"_s); }));
    ASSERT_FALSE(app.audio.players().isEmpty());
    // The player made last is the one that the click on the play button started.
    const test::ScriptedPlayer& player = *app.audio.players().back();
    ASSERT_TRUE(test::waitUntil([&] { return player.state() == PlayerState::playing; }));
    // The source is the bytes themselves and not a file or an address.
    EXPECT_EQ(player.source(), AudioSource::bytes(sound));
    EXPECT_TRUE(app->waitFor(app.l10n().briefStopTooltip()));

    // Closing the sheet must also give up the playback, or the coordinator would keep an owner
    // that is no longer on screen.
    app->goBack();
    EXPECT_TRUE(test::waitUntil([&] { return !coordinator.activeOwnerId(); }));
}

TEST_F(HelperChatSheetTest, TheAttributionOpensTheServicesPageOnlyWhenOneIsSet) {
    test::TestApp app(options());
    makeAssistUsable(app);
    app.network.setKinds({ConnectionKind::none});
    // A copy, so the address is set for this one sheet only; openRefineChat() below takes the
    // app's own context, which has none.
    HelperChatContext context = app.context().helperChat;
    context.serviceAddress = u"https://helper.example/about"_s;
    launch(showHelperChatSheet(context, {.thread = {.conversationId = u"c"_s},
                                         .title = u"Mark 1:1-8"_s,
                                         .threadKey = studyThreadKey(u"mark-1"_s)}));
    app->click(app.l10n().helperPoweredBy());
    EXPECT_EQ(app.desktop.opened, QStringList{u"https://helper.example/about"_s});
    app->goBack();

    openRefineChat(app);
    ASSERT_TRUE(app->waitFor(app.l10n().helperPoweredBy()));
    // The cast gives null both when nothing is found and when the label is not a Button. The wait
    // above has already shown that the words are there, so this means plain text.
    EXPECT_FALSE(dynamic_cast<Button*>(app->tryFind(app.l10n().helperPoweredBy())))
        << "no address, nothing to open";
}

TEST_F(HelperChatSheetTest, TheStudyChatOffersNoRecordingQuestions) {
    test::TestApp app(options());
    makeAssistUsable(app);
    _backend.answerChat(answer(u"About this passage…"_s));
    launch(openHelperStudy(app.context().helperChat, &app.window(),
                           {.emptyHint = app.l10n().helperUnderstandEmptyHint(),
                            .title = u"Mark 1:1-8"_s,
                            .passageId = u"mark-1"_s}));
    ASSERT_TRUE(app->waitFor(u"About this passage…"_s));
    // The study chat is stored under a key made from the passage alone, apart from the chats of
    // its takes.
    EXPECT_TRUE(app.state().assist().helperThread(studyThreadKey(u"mark-1"_s)));
    app->click(app.l10n().moreActions());
    // Waiting for an entry that must be there proves that the menu is open; the two checks for
    // missing entries would also pass on a closed one.
    ASSERT_TRUE(app->waitFor(app.l10n().helperStartNewConversation()));
    EXPECT_FALSE(app->shows(app.l10n().helperPromptReadRecording()));
    EXPECT_FALSE(app->shows(app.l10n().helperPromptCheckRecording()));
}

// What the helper answers is its words, whatever markup they hold; an answer far longer than any
// it gives is refused as unreadable rather than laid out in the window at length.
TEST_F(HelperChatSheetTest, ShowsMarkupInAnAnswerAsTextAndRefusesAnAnswerTooLongToShow) {
    test::TestApp app(options());
    makeAssistUsable(app);
    // Bold text, an image from a local file and a script: were it taken as HTML, the plain text of
    // the bubble would no longer equal this string.
    const QString markup =
        u"<b>bold</b> <img src=\"file:///etc/hostname\"> <script>alert(1)</script>"_s;
    _backend.answerChat(answer(markup));
    openRefineChat(app);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto bubbles = app->all<HelperChatBubble>();
        return !bubbles.isEmpty() &&
               bubbles.last()->findChild<QTextEdit*>()->toPlainText() == markup;
    }));

    QString huge;
    // The loop stops at the first length above the limit. A sentence has 21 characters, so the
    // answer is over by at most 21.
    while (huge.size() <= assistantAnswerLimit) {
        huge += u"A word that goes on. "_s;
    }
    _backend.answerChat(answer(huge));
    ask(app, u"Why?"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().helperError()));
    for (const HelperChatBubble* bubble : app->all<HelperChatBubble>()) {
        // The refused answer must not show even in part, so every bubble is searched and not only
        // the last.
        EXPECT_FALSE(bubble->findChild<QTextEdit*>()->toPlainText().contains(u"goes on"_s));
    }
}

} // namespace
} // namespace orvel
