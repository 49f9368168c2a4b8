// An interview with the assistant that builds or amends the brief: its turns, retries, dictation
// and reading aloud.

#include "app/main_window.h"
#include "platform/speech/speech_recognizer.h"
#include "screens/brief/brief_interview_screen.h"
#include "screens/brief/brief_rigs.h"
#include "services/playback/playback_coordinator.h"
#include "services/speech/speech_services.h"
#include "services/speech/tts_service.h"
#include "support/manual_clock.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/promise.h"
#include "views/assist/ai_wait_indicator.h"
#include "views/brief/brief_sections.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/listing_tail.h"

#include <QApplication>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::firstBrief;
using test::makeAssistUsable;
using test::ScriptedInterviewer;
using test::secondBrief;

// Plays brief interviews through the window against a scripted assistant and checks both what the
// user sees and what is stored. ScriptedInterviewer hands out its answers in order and records the
// requests, so a test can compare the conversation sent with the draft and the versions kept by
// assist(). Tests that need the moment between an answer and the next question use awaitingAnswer
// instead, which holds the reply in a Promise until the test resolves it. A context is made, and a
// draft saved where one is needed, before the page that shows them is pushed; two fixtures bring
// the window to a known turn first.
TEST(BriefInterview, AnAmendmentLeftMidwayContinuesAfterARestartAndSavesWithItsReason) {
    test::TestApp app;
    app.state().assist().finalizeBriefVersion(firstBrief);
    TranslationBrief proposal = secondBrief();
    // A score unlike the first brief's 67, so that the headers waited for below, at 83%, can come
    // from this proposal alone.
    proposal.completenessScore = 83;
    ScriptedInterviewer assistant{.answers = {BriefInterviewAnswer{u"Who else listens?"_s}}};
    // Pages keep their context until the window that holds them goes.
    const BriefContext before = assistant.offeredIn(app);
    {
        BriefViewScreen::push(before);
        app->click(app.l10n().briefAmendButton());
        ASSERT_TRUE(app->waitFor(u"Who else listens?"_s));
        ASSERT_EQ(assistant.requests.size(), 1);
        // An amendment opens with no turns of its own; the assistant learns what there is to amend
        // from partialBrief, which holds the current version.
        EXPECT_TRUE(assistant.requests[0].history.isEmpty());
        EXPECT_EQ(assistant.requests[0].partialBrief, firstBrief);
        app->goBack();
        EXPECT_TRUE(app->waitFor(app.l10n().briefContinueDraft()));
        app->goBack();
        app->settle();
    }
    app.save();
    app.restart();

    assistant.answers = {BriefInterviewAnswer{{}, true, proposal}};
    // The restarted window needs a context of its own, while the assistant is the same object:
    // requests still holds the one from before the restart.
    const BriefContext context = assistant.offeredIn(app);
    BriefViewScreen::push(context);
    app->click(app.l10n().briefContinueDraft());
    ASSERT_TRUE(app->waitFor(u"Who else listens?"_s));
    // The draft ends on the assistant's question, so continuing shows that question and asks for
    // nothing: the count stays at 1.
    EXPECT_EQ(assistant.requests.size(), 1);
    app->fill(app->find<TextField>(), u"   "_s);
    app->press(Qt::Key_Return);
    app->settle();
    EXPECT_EQ(assistant.requests.size(), 1);

    // Enter sends, as in every conversation; Shift+Enter starts a line of the answer.
    app->fill(app->find<TextField>(), u" Young"_s);
    app->press(Qt::Key_Return, Qt::ShiftModifier);
    app->type(u"readers "_s);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(u"Brief ready — 83% complete"_s));
    ASSERT_EQ(assistant.requests.size(), 2);
    // The field held a blank before Young and one after readers; the answer sent has both ends
    // trimmed, while the line break within it stays.
    EXPECT_EQ(assistant.requests[1].history.last(),
              (BriefTurn{BriefTurnRole::user, u"Young\nreaders"_s}));
    EXPECT_EQ(assistant.requests[1].partialBrief, firstBrief);
    app->fill(app->find<TextField>(), u"For the youth group"_s);
    app->click(app.l10n().briefSaveButton());
    ASSERT_TRUE(app->waitFor(u"Version 2 · 83% complete"_s));

    const QList<BriefVersion> versions = app.state().assist().activeBriefVersions();
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(versions[1].reason, u"For the youth group");
    EXPECT_EQ(versions[1].brief, proposal);
    // The question and the answer make two turns; the finishing reply has an empty question and
    // adds none.
    EXPECT_EQ(versions[1].history.size(), 2);
    EXPECT_FALSE(app.state().assist().activeBriefDraft());
    EXPECT_TRUE(app->shows(app.l10n().briefAmendButton()));
}

// The window closed, or the computer went off, while the assistant was answering: the answer that
// it never gave is asked for again, rather than leaving the user's answer unanswered.
TEST(BriefInterview, ADraftLeftWaitingForItsReplyAsksForItOnContinuing) {
    test::TestApp app;
    const QList<BriefTurn> left = {{BriefTurnRole::assistant, u"Who is it for?"_s},
                                   {BriefTurnRole::user, u"Children"_s}};
    app.state().assist().saveBriefDraftSession({.history = left});
    ScriptedInterviewer assistant{.answers = {BriefInterviewAnswer{u"How old are they?"_s}}};
    const BriefContext context = assistant.offeredIn(app);
    BriefViewScreen::push(context);
    app->click(app.l10n().briefContinueDraft());
    ASSERT_TRUE(app->waitFor(u"How old are they?"_s));
    // Continuing sends one request with the two saved turns unchanged; the reply is then stored as
    // the third.
    ASSERT_EQ(assistant.requests.size(), 1);
    EXPECT_EQ(assistant.requests[0].history, left);
    EXPECT_EQ(app.state().assist().activeBriefDraft()->history.size(), 3);
}

TEST(BriefInterview, AFailedRequestIsRetriedWithTheSameConversation) {
    test::TestApp app;
    // A nullopt makes its request fail, so the three entries give a failure, a question and a
    // finished brief. That brief names an audience and nothing more, which leaves it below the
    // floor for saving.
    ScriptedInterviewer assistant{
        .answers = {
            std::nullopt, BriefInterviewAnswer{u"Who is it for?"_s},
            BriefInterviewAnswer{{}, true, TranslationBrief{.targetAudience = u"Children"_s}}}};
    const BriefContext context = assistant.offeredIn(app);
    BriefViewScreen::push(context);
    app->click(app.l10n().briefBuildButton());
    ASSERT_TRUE(app->waitFor(app.l10n().briefAssistantUnreachable()));
    EXPECT_TRUE(test::alertsShown(app.window()).contains(app.l10n().briefAssistantUnreachable()))
        << "a reader hears why no question came";
    EXPECT_FALSE(app.state().assist().activeBriefDraft());
    app->click(app.l10n().retryButton());
    ASSERT_TRUE(app->waitFor(u"Who is it for?"_s));
    // The failed request leaves no turn behind, so the retry sends the same history, and the
    // question that then comes is the first turn of the draft.
    EXPECT_EQ(assistant.requests[1].history, assistant.requests[0].history);
    EXPECT_EQ(app.state().assist().activeBriefDraft()->history.size(), 1);

    app->fill(app->find<TextField>(), u"Children"_s);
    app->click(app.l10n().sendTooltip());
    ASSERT_TRUE(app->waitFor(app.l10n().briefSaveFloorHint()));
    EXPECT_TRUE(test::alertsShown(app.window()).contains(app.l10n().briefSaveFloorHint()))
        << "a reader hears why the brief cannot be saved";
    // This would be the first version, so there is no earlier one to differ from and no reason is
    // asked for.
    EXPECT_FALSE(app->shows(app.l10n().briefWhatChanged()));
    // The hint takes no more room than it needs, and leaves the rest to the draft.
    app->settle();
    // The hint's text sits in a scrolling area; climbing from the text finds the nearest one,
    // whose height is then held against what its content needs at that width.
    const QWidget* hint = app->find(app.l10n().briefSaveFloorHint()).parentWidget();
    while (hint && !qobject_cast<const ScrollColumn*>(hint)) {
        hint = hint->parentWidget();
    }
    ASSERT_TRUE(hint);
    const auto& hintArea = *qobject_cast<const ScrollColumn*>(hint);
    EXPECT_LE(hintArea.height(), hintArea.heightForWidth(hintArea.width()));
    app->click(app.l10n().briefSaveButton());
    app->settle();
    EXPECT_FALSE(app.state().assist().activeBrief());

    // Enter alone never throws the interview away.
    app->click(app.l10n().briefDiscardDraftTooltip());
    ASSERT_TRUE(app->waitFor(app.l10n().briefDiscardDraftTitle()));
    // Return closes the dialog and keeps the draft; discarding takes a click on the button that
    // says so, which the second round makes.
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitForGone(app.l10n().briefDiscardDraftTitle()));
    EXPECT_TRUE(app.state().assist().activeBriefDraft());
    app->click(app.l10n().briefDiscardDraftTooltip());
    app->click(app.l10n().discardButton());
    ASSERT_TRUE(app->waitFor(app.l10n().briefBuildButton()));
    EXPECT_FALSE(app.state().assist().activeBriefDraft());
}

TEST(BriefInterview, AScreenReaderHearsEachQuestionThatComesAndNotThoseOfBefore) {
    test::TestApp app;
    ScriptedInterviewer assistant{.answers = {BriefInterviewAnswer{u"Who is it for?"_s},
                                              BriefInterviewAnswer{u"Where do they listen?"_s}}};
    const BriefContext context = assistant.offeredIn(app);
    BriefViewScreen::push(context);
    // One entry for each turn shown: the text it announces, or nullopt when it announces nothing.
    const auto spoken = [&app] {
        QList<std::optional<QString>> alerts;
        for (BriefTurnBubble* bubble : app->all<BriefTurnBubble>()) {
            alerts.append(test::alertOf(*bubble));
        }
        return alerts;
    };
    app->click(app.l10n().briefBuildButton());
    ASSERT_TRUE(app->waitFor(u"Who is it for?"_s));
    EXPECT_EQ(spoken(), QList<std::optional<QString>>{u"Who is it for?"_s});
    app->fill(app->find<TextField>(), u"Children"_s);
    app->click(app.l10n().sendTooltip());
    ASSERT_TRUE(app->waitFor(u"Where do they listen?"_s));
    // Three turns now show: the first question, the answer typed and the new question. The first
    // question was announced when it came and has since lost its alert.
    EXPECT_EQ(spoken(), (QList<std::optional<QString>>{std::nullopt, std::nullopt,
                                                       u"Where do they listen?"_s}))
        << "each question is spoken once, and the answer typed is not spoken back";

    app->goBack();
    app->click(app.l10n().briefContinueDraft());
    ASSERT_TRUE(app->waitFor(u"Where do they listen?"_s));
    // Three empty optionals: the same turns are shown again from the draft, and none of them is
    // announced.
    EXPECT_EQ(spoken(), QList<std::optional<QString>>(3)) << "the conversation is there to be read";
}

// The review closes only once the new version is on the disk.
TEST(BriefInterview, SavesTheReviewedBriefBeforeItCloses) {
    test::TestApp app;
    ScriptedInterviewer assistant{.answers = {BriefInterviewAnswer{{}, true, firstBrief}}};
    const BriefContext context = assistant.offeredIn(app);
    BriefViewScreen::push(context);
    app->click(app.l10n().briefBuildButton());
    ASSERT_TRUE(app->waitFor(app.l10n().briefSaveButton()));
    // A stalled disk holds the commit, which stretches the time between the click and the saved
    // version. The settling gives the review its chance to close too soon; it must still show its
    // header until the disk is let go.
    app.profile.disk().setStalled(true);
    app->click(app.l10n().briefSaveButton());
    ASSERT_TRUE(test::waitUntil([&] { return app.profile.disk().isHoldingCommit(); }));
    app->settle();
    EXPECT_TRUE(app->shows(app.l10n().briefReadyHeader(firstBrief.completenessScore)));
    app.profile.disk().setStalled(false);
    ASSERT_TRUE(app->waitFor(u"Version 1 · 67% complete"_s));
    EXPECT_EQ(app.state().assist().activeBriefVersions().size(), 1);
    EXPECT_FALSE(app.state().assist().activeBriefDraft());
}

TEST(BriefInterview, IsNotOfferedOfflineOrWithoutAnAssistant) {
    test::TestApp app;
    ScriptedInterviewer assistant;
    BriefContext context = assistant.offeredIn(app);
    app.network.setKinds({ConnectionKind::none});
    BriefViewScreen::push(context);
    ASSERT_TRUE(app->waitFor(app.l10n().briefAssistantNeedsConnection()));
    EXPECT_FALSE(app->shows(app.l10n().briefBuildButton()));
    // Looked up afresh at each call, so that it reads the button shown after the connection has
    // changed. The cast to a reference throws if what is found is not a Button.
    const auto quickStartKind = [&app] {
        return dynamic_cast<Button&>(app->find(app.l10n().briefQuickStartButton())).kind();
    };
    EXPECT_EQ(quickStartKind(), ButtonKind::Filled) << "the quick brief needs no connection";
    app.network.setKinds({ConnectionKind::wifi});
    EXPECT_TRUE(app->waitFor(app.l10n().briefBuildButton()));
    EXPECT_EQ(quickStartKind(), ButtonKind::Outlined);
    EXPECT_TRUE(assistant.requests.isEmpty());
}

// A long interview, with an answer pasted by the megabyte, opens while the window goes on, and an
// exchange adds its turns to those shown rather than showing them all again.
TEST(BriefInterview, ALongConversationShowsWhileTheWindowGoesOnAndKeepsItsTurns) {
    test::TestApp app;
    ScriptedInterviewer assistant{.answers = {BriefInterviewAnswer{u"And the approach?"_s}}};
    const BriefContext context = assistant.offeredIn(app);
    // It was left on a question, so that it opens without asking anything.
    QList<BriefTurn> history;
    // Even turns are the assistant's, so turns 0 to 10 end on a question; were the last one the
    // user's, opening would ask for a reply.
    for (int turn = 0; turn < 11; ++turn) {
        history.append({turn % 2 ? BriefTurnRole::user : BriefTurnRole::assistant,
                        u"Turn "_s + QString::number(turn)});
    }
    history[1].text = test::manyWords(u"river"_s, 1'000'000);
    app.state().assist().saveBriefDraftSession({.history = history});

    // The beat starts before the page is pushed, so that the cost of opening counts. The longest
    // pause must stay under half of the whole: if opening took 800 ms, no pause may reach 400.
    test::WindowBeat beat;
    BriefInterviewScreen::push(context);
    ASSERT_TRUE(test::waitUntil([&] {
        return app->all<BriefTurnBubble>().size() == history.size() &&
               test::allLaidOut(app.driver());
    }));
    app->settle();
    beat.stop();
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 2) << "of " << beat.elapsed() << " ms";

    // A QPointer turns null when its widget is destroyed, so a null after the exchange means that
    // a turn was made again rather than kept.
    QList<QPointer<BriefTurnBubble>> shown;
    for (BriefTurnBubble* bubble : app->all<BriefTurnBubble>()) {
        shown.append(bubble);
    }
    app->fill(app->find<TextField>(), u"Meaning first"_s);
    app->click(app.l10n().sendTooltip());
    ASSERT_TRUE(app->waitFor(u"And the approach?"_s));
    EXPECT_TRUE(std::ranges::none_of(shown, [](const auto& bubble) { return bubble.isNull(); }));
    // The 11 turns stay, and the answer and the new question make 13.
    EXPECT_EQ(app->all<BriefTurnBubble>().size(), history.size() + 2);
}

// A conversation of many turns opens at its end with only its last turns made; the earlier come
// as the user scrolls up to them. Long pasted answers are made fewer at a time.
TEST(BriefInterview, AConversationOfManyTurnsOpensAtItsEndAndMakesTheEarlierOnTheWayUp) {
    constexpr int turnCount = rowsListedPerTurn * 3;
    constexpr qsizetype longTurn = 2'000;
    for (const qsizetype length : {qsizetype(0), longTurn}) {
        test::TestApp app;
        ScriptedInterviewer assistant;
        const BriefContext context = assistant.offeredIn(app);
        QList<BriefTurn> history;
        for (int turn = 0; turn < turnCount; ++turn) {
            const QString words =
                length > 0 ? u' ' + test::manyWords(u"word"_s, length) : QString();
            history.append({turn % 2 ? BriefTurnRole::user : BriefTurnRole::assistant,
                            u"Turn "_s + QString::number(turn) + words});
        }
        app.state().assist().saveBriefDraftSession({.history = history});

        BriefInterviewScreen::push(context);
        ASSERT_TRUE(app->waitFor(history.constLast().text)) << length;
        app->settle();
        const qsizetype made = app->all<BriefTurnBubble>().size();
        // Short turns fill one listing by their count. Long ones stop it sooner, at fewer than
        // half as many, yet more than one is still made.
        if (length == 0) {
            EXPECT_EQ(made, rowsListedPerTurn);
        } else {
            EXPECT_GT(made, 1);
            EXPECT_LT(made, rowsListedPerTurn / 2);
        }
        QWidget* turns = app->all<BriefTurnBubble>().front();
        while (qobject_cast<ScrollColumn*>(turns) == nullptr) {
            turns = turns->parentWidget();
        }
        auto& scroll = static_cast<ScrollColumn&>(*turns);
        // The range is checked first: in a list too short to scroll both value and maximum are 0,
        // and the next check would prove nothing.
        EXPECT_GT(scroll.verticalScrollBar()->maximum(), 0) << length;
        EXPECT_EQ(scroll.verticalScrollBar()->value(), scroll.verticalScrollBar()->maximum())
            << length;

        // Each listing moves the view down by the turns that it made above it.
        EXPECT_TRUE(test::waitUntil([&] {
            scroll.scrollTo(0, std::chrono::milliseconds(0));
            return app->all<BriefTurnBubble>().size() == turnCount;
        })) << length;
    }
}

/// An interview begun from the brief's page: the assistant has asked who the translation is for,
/// and asks about the approach once answered.
class InterviewUnderWay : public testing::Test {
protected:
    // An ASSERT that fails here keeps the test's own body from running, so the tests can take the
    // first question as asked.
    void SetUp() override {
        BriefViewScreen::push(context);
        app->click(app.l10n().briefBuildButton());
        ASSERT_TRUE(app->waitFor(u"Who is it for?"_s));
    }

    // Members are made in the order declared: the context is drawn from the assistant and the app,
    // so it must come after both.
    test::TestApp app;
    ScriptedInterviewer assistant{.answers = {BriefInterviewAnswer{u"Who is it for?"_s},
                                              BriefInterviewAnswer{u"And the approach?"_s}}};
    const BriefContext context = assistant.offeredIn(app);
};

TEST_F(InterviewUnderWay, DictatesAnAnswerAfterWhatIsTypedAndDropsWordsThatComeLate) {
    // Typed words come first and dictated ones follow after a blank: "Young" and "readers in town"
    // give "Young readers in town".
    app->fill(app->find<TextField>(), u"Young"_s);
    app->click(app.l10n().briefSpeakAnswerTooltip());
    ASSERT_TRUE(test::waitUntil([&] { return app.speech.recognizer->isListening(); }));
    EXPECT_EQ(app.speech.dictation.listens.last().pauseFor, std::chrono::seconds(3));
    EXPECT_TRUE(app->shows(app.l10n().briefStopTooltip()));
    app.speech.recognizer->hear(u"readers in town"_s);
    ASSERT_TRUE(
        test::waitUntil([&] { return app->find<TextField>().text() == u"Young readers in town"; }));

    app->click(app.l10n().sendTooltip());
    ASSERT_TRUE(app->waitFor(u"And the approach?"_s));
    EXPECT_EQ(assistant.requests.last().history.last().text, u"Young readers in town");
    EXPECT_FALSE(app.speech.recognizer->isListening());
    // Sending has ended the listening and emptied the field for the next answer; words that arrive
    // now must not turn up in it. The settling gives them time to do so.
    app.speech.recognizer->hear(u"late words"_s);
    app->settle();
    EXPECT_EQ(app->find<TextField>().text(), u"");
    EXPECT_TRUE(app->shows(app.l10n().briefSpeakAnswerTooltip()));
}

TEST_F(InterviewUnderWay, ReadsOneTurnAloudAtATime) {
    app->fill(app->find<TextField>(), u"Children"_s);
    app->click(app.l10n().briefReadAloudTooltip());
    ASSERT_TRUE(app->waitFor(app.l10n().briefStopTooltip()));
    ASSERT_TRUE(test::waitUntil([&] { return !app.speech.speech.spoken.isEmpty(); }));
    EXPECT_EQ(app.speech.speech.spoken, QStringList{u"Who is it for?"_s});
    // Reading claims the playback under this name, and the claim is what ends it later: once
    // "take" becomes the owner, the reading stops without a click.
    EXPECT_TRUE(context.playback.isOwner(u"briefInterview"_s));
    app->settle();
    EXPECT_TRUE(app->shows(app.l10n().briefStopTooltip()));
    EXPECT_EQ(app->find<TextField>().text(), u"Children");

    app->click(app.l10n().briefStopTooltip());
    EXPECT_TRUE(app->waitForGone(app.l10n().briefStopTooltip()));
    EXPECT_TRUE(app.speech.speech.calls.contains(u"stop"_s));

    app->click(app.l10n().briefReadAloudTooltip());
    ASSERT_TRUE(test::waitUntil([&] { return app.speech.speech.spoken.size() == 2; }));
    ASSERT_TRUE(app->waitFor(app.l10n().briefStopTooltip()));
    context.playback.activate(u"take"_s);
    EXPECT_TRUE(app->waitForGone(app.l10n().briefStopTooltip()));
    EXPECT_TRUE(test::waitUntil([&] { return !context.tts.isActive(); }));
}

TEST_F(InterviewUnderWay, SendingAnAnswerLetsTheReadingGoOn) {
    app->click(app.l10n().briefReadAloudTooltip());
    ASSERT_TRUE(app->waitFor(app.l10n().briefStopTooltip()));
    // The voice must be at work before the answer is sent, so that the checks at the end speak of
    // a reading that went on and not of one that had yet to begin.
    ASSERT_TRUE(test::waitUntil([&] { return context.tts.isActive(); }));

    app->fill(app->find<TextField>(), u"Children"_s);
    app->click(app.l10n().sendTooltip());
    ASSERT_TRUE(app->waitFor(u"And the approach?"_s));
    app->settle();
    EXPECT_TRUE(context.tts.isActive());
    EXPECT_FALSE(app.speech.speech.calls.contains(u"stop"_s));
    EXPECT_TRUE(app->shows(app.l10n().briefStopTooltip()));
}

// The promise is taken by value, so the waiting coroutine keeps its own copy for as long as it is
// suspended; resolving the test's copy is what wakes it.
QCoro::Task<BriefInterviewAnswer> answerWhenResolved(Promise<BriefInterviewAnswer> answer) {
    co_return co_await answer.task();
}

/// An interview left at the assistant's first question, whose next answer comes once `answer` is
/// resolved.
BriefContext awaitingAnswer(test::TestApp& app, Promise<BriefInterviewAnswer>& answer) {
    makeAssistUsable(app);
    BriefContext context = app.context().brief;
    context.backendConfigured = true;
    // The conversation passed in is ignored, and the promise is captured by reference, so it must
    // outlive the calls made through this context.
    context.interview = [&answer](QList<BriefTurn>, std::optional<TranslationBrief>, QString) {
        return answerWhenResolved(answer);
    };
    // The draft stops at a question, so opening it asks for nothing; the promise is first awaited
    // when the user's answer is sent.
    app.state().assist().saveBriefDraftSession(
        {.history = {{BriefTurnRole::assistant, u"Who is it for?"_s}}});
    return context;
}

/// Opens the interview's draft, answers its question by keyboard and waits while the assistant
/// works on the next.
void answerAndWait(test::TestApp& app) {
    app->click(app.l10n().briefContinueDraft());
    app->fill(app->find<TextField>(), u"Children"_s);
    app->press(Qt::Key_Return);
    // A failure here returns from this helper alone; HeldAnswer calls it from SetUp, where the
    // failure still keeps the test body from running.
    ASSERT_TRUE(app->waitFor(app.l10n().helperThinking()));
}

TEST(BriefInterview, ReadingATurnAloudWhileWaitingKeepsTheWaitCounting) {
    // Declared before the app, which is given its address, so that it is destroyed after it.
    test::ManualClock clock;
    test::TestApp app({.clock = &clock});
    Promise<BriefInterviewAnswer> answer;
    const BriefContext context = awaitingAnswer(app, answer);
    BriefViewScreen::push(context);
    app->click(app.l10n().briefContinueDraft());
    app->fill(app->find<TextField>(), u"Children"_s);
    app->click(app.l10n().sendTooltip());
    // Watched through a QPointer: were the indicator remade as the reading starts or stops, this
    // would turn null and the check below would fail.
    const QPointer<AiWaitIndicator> waiting = &app->find<AiWaitIndicator>();
    EXPECT_TRUE(app->shows(app.l10n().helperThinking()));

    app->click(app.l10n().briefReadAloudTooltip());
    ASSERT_TRUE(app->waitFor(app.l10n().briefStopTooltip()));
    app->click(app.l10n().briefStopTooltip());
    ASSERT_TRUE(app->waitForGone(app.l10n().briefStopTooltip()));
    EXPECT_TRUE(waiting && waiting->isVisible());
    // The clock moves by just the wait at which counting begins, and the indicator must show that
    // same number.
    clock.advance(std::chrono::seconds(aiWaitCountsFromSeconds));
    EXPECT_TRUE(
        test::waitUntil([&] { return waiting && waiting->seconds() == aiWaitCountsFromSeconds; }));

    answer.resolve({u"Anyone else?"_s});
    EXPECT_TRUE(app->waitFor(u"Anyone else?"_s));
}

/// The interview shown, its question answered, the assistant's next held in `answer`.
class HeldAnswer : public testing::Test {
protected:
    void SetUp() override {
        BriefViewScreen::push(context);
        answerAndWait(app);
    }

    test::TestApp app;
    Promise<BriefInterviewAnswer> answer;
    const BriefContext context = awaitingAnswer(app, answer);
};

// A user who went on to an earlier turn to hear it while the assistant worked stays there as the
// next question comes; one who waited on the answer field finds it again.
TEST_F(HeldAnswer, AQuestionThatComesLeavesTheKeyboardOnTheTurnTheUserWentTo) {
    QWidget& speaker = app->find(app.l10n().briefReadAloudTooltip());
    // Focus is given as the Tab key would give it. The widget's address is compared at the end, so
    // a speaker button that was remade would fail as surely as a focus that moved.
    speaker.setFocus(Qt::TabFocusReason);

    answer.resolve({u"Anyone else?"_s});
    ASSERT_TRUE(app->waitFor(u"Anyone else?"_s));
    app->settle();
    EXPECT_EQ(QApplication::focusWidget(), &speaker);
}

// The keyboard stays in what covers the conversation when the answer comes, and finds the answer
// field once it is uncovered.
TEST_F(HeldAnswer, AnAnswerThatComesUnderADialogLeavesTheKeyboardInTheDialog) {
    app->click(app.l10n().briefDiscardDraftTooltip());
    ASSERT_TRUE(app->waitFor(app.l10n().briefDiscardDraftTitle()));
    QWidget* dialog = QApplication::focusWidget();
    ASSERT_TRUE(dialog);

    answer.resolve({u"Anyone else?"_s});
    // The question comes underneath the dialog, so its arrival is read from the draft: question,
    // answer and new question make 3 turns.
    ASSERT_TRUE(test::waitUntil(
        [&] { return app.state().assist().activeBriefDraft()->history.size() == 3; }));
    app->settle();
    EXPECT_EQ(QApplication::focusWidget(), dialog);
    app->press(Qt::Key_Escape);
    ASSERT_TRUE(app->waitForGone(app.l10n().briefDiscardDraftTitle()));
    EXPECT_TRUE(app->shows(u"Anyone else?"_s));
    // Typed at whatever holds the keyboard, without going to the field first, so the word lands
    // there only if the focus came back.
    app->type(u"Elders"_s);
    EXPECT_EQ(app->find<TextField>().text(), u"Elders");
}

TEST_F(InterviewUnderWay, DictationAddsOneBlankAndGivesWayToReadingAloud) {
    const SpeechRecognizer& recognizer = context.speech.recognizer();
    const auto dictate = [&](const QString& words) {
        app->click(app.l10n().briefSpeakAnswerTooltip());
        ASSERT_TRUE(test::waitUntil([&] { return recognizer.isListening(); }));
        app.speech.recognizer->hear(words);
    };

    // A blank is added where the typed text lacks one: after "Elders", but not after "Elders " and
    // not in an empty field.
    const std::pair<QString, QString> cases[] = {{u"Elders"_s, u"Elders and chiefs"_s},
                                                 {u"Elders "_s, u"Elders and chiefs"_s},
                                                 {QString(), u"and chiefs"_s}};
    for (const auto& [typed, dictated] : cases) {
        app->fill(app->find<TextField>(), typed);
        dictate(u"and"_s);
        // The final words replace those heard so far: "and", then "and chiefs", gives "Elders and
        // chiefs" and not "Elders and and chiefs".
        app.speech.recognizer->finish(u"and chiefs"_s);
        EXPECT_TRUE(test::waitUntil([&] { return app->find<TextField>().text() == dictated; }))
            << app->find<TextField>().text().toStdString();
        // The speak button is gone while the recogniser listens, so the next round waits until it
        // is back to be clicked.
        EXPECT_TRUE(app->waitFor(app.l10n().briefSpeakAnswerTooltip()));
    }

    dictate(u"and children"_s);
    ASSERT_TRUE(test::waitUntil(
        [&] { return app->find<TextField>().text() == u"and chiefs and children"; }));
    // Reading aloud ends the dictation: the words already heard stay in the field and later ones
    // are dropped.
    app->click(app.l10n().briefReadAloudTooltip());
    EXPECT_TRUE(test::waitUntil([&] { return !recognizer.isListening(); }));
    EXPECT_TRUE(app->waitFor(app.l10n().briefSpeakAnswerTooltip()));
    app.speech.recognizer->hear(u"late words"_s);
    app->settle();
    EXPECT_EQ(app->find<TextField>().text(), u"and chiefs and children");
}

} // namespace
} // namespace orvel
