/*
 * Drives `HelperChatController` through whole conversations against a scripted helper, a playback
 * rig and scripted speech devices. A test starts a question, looks at the request the helper
 * received, then resolves or rejects its promise, so it decides exactly when an answer arrives
 * relative to a cancel, a second question or the chat's closing. The fixture's persist callback
 * records the last saved turns and brief revision, which the tests compare or feed into a newly
 * opened chat. Playback tests let queued events run before they look at the player, the speech and
 * the owner of playback.
 */
#include "services/assist/helper_chat_controller.h"
#include "services/playback/playback_services.h"
#include "services/speech/tts_service.h"
#include "services/system/screen_wake_service.h"
#include "support/audio/audio_rig.h"
#include "support/platform/scripted_desktop.h"
#include "support/speech/scripted_speech_devices.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/base64.h"
#include "utils/promise.h"
#include "utils/uuid.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

/// A helper that answers each question when the test says so.
class ScriptedHelper final : public HelperChatService {
public:
    // Filled in step with `answers`: the request at index i waits on the promise at index i. Both
    // span every chat a test opens, so the indexes go on counting when a chat is replaced.
    QList<HelperChatRequest> requests;
    QList<Promise<HelperChatResult>> answers;

    // Returns the task of a promise that is still open, so the controller stays suspended here
    // until the test settles it. Awaiting a question before answering it would never finish.
    QCoro::Task<HelperChatResult> ask(HelperChatRequest request) override {
        requests.append(std::move(request));
        return answers.emplace_back().task();
    }

    // Resolves the newest question only, and needs at least one to have been asked. To settle an
    // older one after a newer has begun, a test goes to `answers` by index.
    void answer(const QString& text, std::optional<QString> audio = std::nullopt) {
        answers.last().resolve({.responses = {text}, .voiceAudioBase64 = std::move(audio)});
    }
};

const TranslationBrief brief = {.targetAudience = u"Young readers"_s,
                                .translationPhilosophy = u"Meaning first"_s};

// Member order matters here: `screenWake`, `environment` and `tts` are built from members declared
// above them and are destroyed before those. The chats are locals of each test, so they end before
// the devices they use and before the fixture that `onPersist` captures.
class HelperChatControllerTest : public ::testing::Test {
protected:
    // Overwrites the conversation id, language, voice locale, rate and persist callback whatever
    // the caller passed; only the brief, revisions, passage and turns are the test's to choose.
    std::unique_ptr<HelperChatController> open(HelperChatSetup setup) {
        setup.conversationId = u"conversation-1"_s;
        setup.language = u"en"_s;
        setup.ttsLocale = u"en-US"_s;
        setup.speechRate = 0.8;
        // Each save replaces the one before, so `stored` is the latest whole conversation and not
        // a log; `persisted` tells how many saves there were.
        setup.onPersist = [this](QList<HelperTurn> turns, std::optional<qint64> revision) {
            stored = std::move(turns);
            storedRevision = revision;
            ++persisted;
        };
        return std::make_unique<HelperChatController>(
            HelperChatDevices{.service = helper, .playback = rig.playback(), .tts = tts},
            std::move(setup));
    }

    /// Reads `written`, an answer of the text "Only text" alone, and checks that it is read in the
    /// chat's own language and rate.
    void expectReadAloud(HelperChatController& chat, const HelperTurn& written) {
        // `spoken` is compared as a whole list, so this holds only if nothing was read aloud
        // earlier in the same test.
        test::await(chat.playAnswer(written));
        settle();
        EXPECT_EQ(speech.speech.spoken, QStringList{u"Only text"_s});
        EXPECT_EQ(tts.locale(), u"en-US");
        EXPECT_EQ(tts.speechRate(), 0.8);
        EXPECT_EQ(chat.playingTurnId(), written.id);
    }

    // Runs the event queue ten times, because handling one event may queue another. It waits for
    // no condition: work that needs more rounds than this would be seen unfinished.
    static void settle() {
        for (int turn = 0; turn < 10; ++turn) {
            test::drainEvents();
        }
    }

    // Every call makes a new id, so a test that later pins, plays or deletes the turn has to keep
    // the returned object.
    static HelperTurn assistantTurn(QString text, std::optional<QString> audio = std::nullopt) {
        return {.id = newUuid(),
                .role = HelperTurnRole::assistant,
                .text = std::move(text),
                .voiceAudioBase64 = std::move(audio)};
    }

    ScriptedHelper helper;
    test::AudioRig rig;
    test::ScriptedSpeechDevices speech;
    test::ScriptedWakeLock wakeLock;
    ScreenWakeService screenWake{wakeLock};
    TtsEnvironment environment{speech};
    TtsService tts{environment, screenWake};
    QList<HelperTurn> stored;
    std::optional<qint64> storedRevision;
    int persisted = 0;
};

TEST_F(HelperChatControllerTest, OpensOnlyANewConversationThatHasSomethingToTalkAbout) {
    // A brief and a passage are both there, yet the existing turn alone is enough to keep `start`
    // from asking for a greeting.
    const auto withTurns = open(
        {.brief = brief, .passageReference = u"Mark 1"_s, .turns = {assistantTurn(u"Hello"_s)}});
    test::await(withTurns->start());
    // A reference of blanks only counts as none, which leaves this chat with no brief, no passage
    // and nothing to open with.
    const auto withNothing = open({.passageReference = u"  "_s});
    test::await(withNothing->start());
    EXPECT_TRUE(helper.requests.isEmpty());
    EXPECT_FALSE(withNothing->passageReference());

    const auto chat = open({.brief = brief, .passageReference = u" Mark 1:1-8 "_s});
    // Held rather than awaited, since the greeting is still open; the checks below look at the
    // state while it is under way.
    auto starting = chat->start();
    ASSERT_EQ(helper.requests.size(), 1);
    const HelperChatRequest& opening = helper.requests[0];
    EXPECT_TRUE(opening.opening);
    EXPECT_TRUE(opening.message.isEmpty());
    EXPECT_TRUE(opening.includeBriefContext) << "no version yet: revision 0 was never sent";
    EXPECT_EQ(opening.passageReference, u"Mark 1:1-8");
    EXPECT_EQ(opening.language, u"en");
    EXPECT_TRUE(chat->isSending());
    chat->cancelAsk();

    helper.answer(u"Welcome. What shall we look at?"_s);
    test::await(std::move(starting));
    EXPECT_FALSE(chat->isSending());
    EXPECT_TRUE(chat->isStarted());
    ASSERT_EQ(stored.size(), 1) << "a cancel does not drop the greeting";
    EXPECT_EQ(stored[0].role, HelperTurnRole::assistant);
    // The greeting carried the brief, so revision 0 now counts as sent, which is different from
    // the empty value before it.
    EXPECT_EQ(storedRevision, 0);
    // Finishes without an answer from the test because a started chat asks for no second greeting.
    test::await(chat->start());
    EXPECT_EQ(helper.requests.size(), 1);
}

TEST_F(HelperChatControllerTest, SendsTheBriefOnceAndAgainOnlyAfterANewVersion) {
    // Revision 2 with no last sent revision: the first question takes the brief along and records
    // 2, and the second finds 2 already sent and leaves it out.
    auto chat = open({.brief = brief, .briefRevision = 2, .passageReference = u"Mark 1"_s});
    auto first = chat->ask(u"  Is verse 2 clear? "_s);
    helper.answer(u"Yes."_s);
    test::await(std::move(first));
    auto second = chat->ask(u"And verse 3?"_s);
    helper.answer(u"Also."_s);
    test::await(std::move(second));

    ASSERT_EQ(helper.requests.size(), 2);
    EXPECT_EQ(helper.requests[0].message, u"Is verse 2 clear?");
    EXPECT_TRUE(helper.requests[0].includeBriefContext);
    EXPECT_EQ(helper.requests[0].passageReference, u"Mark 1");
    EXPECT_FALSE(helper.requests[1].includeBriefContext);
    EXPECT_FALSE(helper.requests[1].passageReference) << "only until the conversation started";
    EXPECT_EQ(storedRevision, 2);
    // Two questions and their two answers.
    EXPECT_EQ(stored.size(), 4);

    // The chat opens again after a third version was saved.
    chat = open({.brief = brief,
                 .briefRevision = 3,
                 .turns = stored,
                 .lastSentBriefRevision = storedRevision});
    // The reopened chat has revision 3 against a last sent 2, so the brief goes along again even
    // though the conversation already has turns.
    auto third = chat->ask(u"Now?"_s);
    helper.answer(u"Now."_s);
    test::await(std::move(third));
    EXPECT_TRUE(helper.requests[2].includeBriefContext);
    EXPECT_EQ(storedRevision, 3);

    // Without a brief nothing goes with the question.
    chat = open({});
    auto plain = chat->ask(u"Hello"_s);
    EXPECT_FALSE(helper.requests[3].includeBriefContext);
    helper.answer(u"Hi"_s);
    test::await(std::move(plain));
}

TEST_F(HelperChatControllerTest, ACancelledQuestionKeepsItsTurnAndDropsItsAnswer) {
    const auto chat = open({.passageReference = u"Mark 1"_s});
    // The first text is what the helper receives, the second what the conversation shows: the
    // request has the word-by-word wording, the turn "Read this recording".
    auto first = chat->ask(u"Give a word-by-word reading"_s, u"Read this recording"_s);
    // Returns without reaching the helper and leaves no turn, so it can be awaited with no answer
    // given.
    auto ignored = chat->ask(u"A second question"_s);
    test::await(std::move(ignored));
    EXPECT_EQ(helper.requests.size(), 1) << "no question while one is under way";
    EXPECT_EQ(helper.requests[0].message, u"Give a word-by-word reading");

    chat->cancelAsk();
    EXPECT_FALSE(chat->isSending());
    auto second = chat->ask(u"Something else"_s);
    // The cancelled question is answered while the second is still open. Its late text must
    // neither join the turns nor end the second question's wait.
    helper.answers[0].resolve({.responses = {u"Late"_s}});
    test::await(std::move(first));
    helper.answer(u"On time"_s);
    test::await(std::move(second));

    QStringList texts;
    for (const HelperTurn& turn : chat->turns()) {
        texts.append(turn.text);
    }
    EXPECT_EQ(texts, (QStringList{u"Read this recording"_s, u"Something else"_s, u"On time"_s}));
    EXPECT_EQ(stored, chat->turns());
}

TEST_F(HelperChatControllerTest, ShowsTheKindOfEachFailure) {
    const auto chat = open({});
    auto asking = chat->ask(u"?"_s);
    helper.answers.last().reject(HelperChatTimedOutException());
    test::await(std::move(asking));
    EXPECT_EQ(chat->errorKind(), HelperChatErrorKind::timedOut);
    EXPECT_EQ(chat->errorText(), u"HelperChatTimedOutException");
    EXPECT_EQ(chat->turns().size(), 1) << "the question stays";

    UnconfiguredHelperChatService standBy;
    // This setup has no `onPersist`, so the question must also run to its end with nowhere to
    // save. `standBy` is declared first so that it outlives the controller using it.
    HelperChatController unconfigured({.service = standBy, .playback = rig.playback(), .tts = tts},
                                      {.conversationId = u"c"_s});
    test::await(unconfigured.ask(u"?"_s));
    EXPECT_EQ(unconfigured.errorKind(), HelperChatErrorKind::unreachable);
    EXPECT_EQ(unconfigured.errorText(), u"helper is not configured");
    EXPECT_FALSE(unconfigured.isSending());

    // The next question clears the failure.
    auto again = chat->ask(u"Again?"_s);
    // Checked before the answer arrives: asking clears the error, not the success that follows.
    EXPECT_FALSE(chat->errorText());
    helper.answer(u"Yes"_s);
    test::await(std::move(again));
}

TEST_F(HelperChatControllerTest, AClosedChatDropsItsLateAnswer) {
    auto chat = open({});
    launch(chat->ask(u"?"_s));
    // The question is saved as soon as it is asked, before any answer.
    EXPECT_EQ(persisted, 1);
    // Destroys the controller while its question is suspended. When the answer resumes that work,
    // it must not touch the controller or call `onPersist` again.
    chat.reset();
    helper.answer(u"Too late"_s);
    settle();
    EXPECT_EQ(persisted, 1);
    EXPECT_EQ(stored.size(), 1);
}

TEST_F(HelperChatControllerTest, StarsAndDeletesTurns) {
    const HelperTurn answer = assistantTurn(u"A"_s);
    const auto chat = open({.turns = {answer, assistantTurn(u"B"_s)}});
    chat->togglePin(answer.id);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored[0].pinned);
    chat->togglePin(answer.id);
    EXPECT_FALSE(stored[0].pinned);
    chat->deleteTurn(answer.id);
    EXPECT_EQ(stored.size(), 1);
    chat->deleteTurn(u"no such turn"_s);
    chat->togglePin(u"no such turn"_s);
    // Pin, unpin and delete make three saves; the two calls with an unknown id change nothing and
    // save nothing.
    EXPECT_EQ(persisted, 3);

    // An answer that is deleted while it is read aloud falls silent with it.
    const HelperTurn spoken = assistantTurn(u"Heard"_s, encodeBase64("spoken answer bytes"));
    const auto heard = open({.turns = {spoken}});
    test::await(heard->playAnswer(spoken));
    settle();
    ASSERT_EQ(rig.devices().players().back()->state(), PlayerState::playing);
    heard->deleteTurn(spoken.id);
    settle();
    EXPECT_EQ(rig.devices().players().back()->state(), PlayerState::stopped);
    EXPECT_FALSE(heard->playingTurnId());
    // Deleting the turn must also release playback, or the chat would go on owning it while
    // silent.
    EXPECT_FALSE(rig.playback().coordinator().activeOwnerId());
}

TEST_F(HelperChatControllerTest, PlaysAnAnswersOwnAudioAndStopsOnASecondTap) {
    const QByteArray sound = "spoken answer bytes";
    const HelperTurn spoken = assistantTurn(u"With audio"_s, encodeBase64(sound));
    const HelperTurn written = assistantTurn(u"Only text"_s);
    const auto chat = open({.turns = {spoken, written}});
    PlaybackCoordinator& coordinator = rig.playback().coordinator();

    test::await(chat->playAnswer(spoken));
    settle();
    ASSERT_EQ(rig.devices().players().size(), 1);
    // The reference is kept for the whole test: the later checks expect this same player to be
    // stopped, started again and completed.
    test::ScriptedPlayer& player = *rig.devices().players().back();
    ASSERT_TRUE(player.source());
    EXPECT_EQ(player.source(), AudioSource::bytes(sound)) << "from memory, not from a file";
    EXPECT_TRUE(speech.speech.spoken.isEmpty()) << "audio, not speech";
    EXPECT_EQ(chat->playingTurnId(), spoken.id);
    EXPECT_TRUE(coordinator.isOwner(HelperChatController::playbackOwnerId));

    test::await(chat->playAnswer(spoken));
    settle();
    EXPECT_EQ(player.state(), PlayerState::stopped);
    EXPECT_FALSE(chat->playingTurnId());
    EXPECT_FALSE(coordinator.activeOwnerId());

    // Another answer is read aloud; a tap on the first then stops the speech.
    expectReadAloud(*chat, written);
    // A tap on a different answer switches instead of stopping: speech ends, and the recorded
    // audio starts in one step.
    test::await(chat->playAnswer(spoken));
    settle();
    EXPECT_FALSE(tts.isActive());
    EXPECT_EQ(chat->playingTurnId(), spoken.id);
    EXPECT_EQ(player.state(), PlayerState::playing);

    // The answer plays to its end and gives playback back.
    player.complete();
    settle();
    EXPECT_FALSE(chat->playingTurnId());
    EXPECT_FALSE(coordinator.activeOwnerId());

    // A user's turn is not read.
    test::await(chat->playAnswer({.id = u"u"_s, .role = HelperTurnRole::user, .text = u"?"_s}));
    EXPECT_FALSE(chat->playingTurnId());
}

TEST_F(HelperChatControllerTest, FallsSilentWhenAnotherPlayerTakesOver) {
    const HelperTurn written = assistantTurn(u"Only text"_s);
    const auto chat = open({.turns = {written}});
    test::await(chat->playAnswer(written));
    settle();
    ASSERT_TRUE(tts.isActive());
    // Another owner takes playback without telling the chat directly; the chat has to notice the
    // loss, end its speech and clear its mark.
    rig.playback().coordinator().activate(u"take-player"_s);
    settle();
    EXPECT_FALSE(tts.isActive());
    EXPECT_FALSE(chat->playingTurnId());

    // An answer whose audio is not base64 only loses its playing mark.
    const HelperTurn broken = assistantTurn(u"x"_s, u"not base64!"_s);
    test::await(chat->playAnswer(broken));
    EXPECT_FALSE(chat->playingTurnId());
    EXPECT_FALSE(rig.playback().coordinator().isOwner(HelperChatController::playbackOwnerId));
}

// A voice that could not be set up at the first tap is set up at the next, in the chat's own
// language and rate, rather than never again for as long as the chat is open.
TEST_F(HelperChatControllerTest, SetsUpTheVoiceAgainAfterItFailedToStart) {
    const HelperTurn written = assistantTurn(u"Only text"_s);
    const auto chat = open({.turns = {written}});
    // Makes the named speech call throw, so the voice fails partway through its setup, before
    // anything is spoken.
    speech.speech.throwing = {u"setSpeechRate"_s};
    test::await(chat->playAnswer(written));
    settle();
    EXPECT_TRUE(speech.speech.spoken.isEmpty());
    EXPECT_FALSE(chat->playingTurnId());
    EXPECT_FALSE(rig.playback().coordinator().isOwner(HelperChatController::playbackOwnerId));

    speech.speech.throwing.clear();
    // Passes only if the failed tap left nothing in `spoken` and the second tap applied both the
    // locale and the rate of 0.8.
    expectReadAloud(*chat, written);
}

} // namespace
} // namespace orvel
