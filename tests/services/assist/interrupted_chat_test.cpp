// Kills a process at random moments while it asks the helper one question after another, each life
// going on with the conversation that the kill before left and first starring one of its turns, and
// checks that every question it had made durable is there once it starts again, whole and in order,
// each followed by its answer unless the kill came between them, and that the conversation is the
// same one.

#include "models/assist/helper_chat_thread.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/assist/helper_chat_controller.h"
#include "support/audio/audio_rig.h"
#include "support/child_test.h"
#include "support/records/builders.h"
#include "support/speech/speech_rig.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr auto profileVariable = "ORVEL_INTERRUPTED_CHAT_PROFILE";
const QString threadKey = refineThreadKey(u"mark-1"_s, u"take-1"_s);

QString question(int number) {
    return u"Question %1: how would the village hear verse %1?"_s.arg(number);
}

QString answerTo(const QString& asked) {
    return u"The answer to «"_s + asked + u"»"_s;
}

/// A helper that, asked a question, first says which it is once the question is on the disk, and
/// then answers it.
class EchoingHelper final : public HelperChatService {
public:
    explicit EchoingHelper(OrvelAppState& state) : _state(state) {}

    QCoro::Task<HelperChatResult> ask(HelperChatRequest request) override {
        if (!co_await _state.flush()) {
            std::abort();
        }
        test::tellParent(++_asked);
        co_return HelperChatResult{.responses = {answerTo(request.message)}};
    }

    void startAt(int asked) { _asked = asked; }

private:
    OrvelAppState& _state;
    int _asked = 0;
};

/// How many questions `turns` hold, or none when they are not the questions in order, each followed
/// by its answer but those that a kill cut off from it.
std::optional<int> questionsIn(const QList<HelperTurn>& turns) {
    int asked = 0;
    bool answered = true;
    for (const HelperTurn& turn : turns) {
        if (turn.role == HelperTurnRole::user && turn.text == question(asked + 1)) {
            ++asked;
            answered = false;
        } else if (turn.role == HelperTurnRole::assistant && !answered &&
                   turn.text == answerTo(question(asked))) {
            answered = true;
        } else {
            return std::nullopt;
        }
    }
    return asked;
}

/// Asks ever more questions in the stored conversation; the helper says each one that is on the
/// disk.
TEST(InterruptedChat, ChildAsksQuestionAfterQuestion) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::ReopenedInstall install(base);
    AssistStore& assist = install.state.assist();
    const HelperChatThread thread = *assist.ensureHelperThread(threadKey);
    EchoingHelper helper(install.state);
    test::AudioRig audio;
    test::SpeechRig speech;
    HelperChatController chat({.service = helper, .playback = audio.playback(), .tts = speech.tts},
                              {.conversationId = thread.conversationId,
                               .language = u"en"_s,
                               .onPersist =
                                   [&assist, id = thread.conversationId](
                                       QList<HelperTurn> turns, std::optional<qint64> revision) {
                                       assist.saveHelperThread(threadKey,
                                                               {.conversationId = id,
                                                                .turns = std::move(turns),
                                                                .lastSentBriefRevision = revision});
                                   },
                               .turns = thread.turns});
    // Each life first changes a turn that the kill before left, so that the conversation is saved
    // edited rather than grown.
    if (!chat.turns().isEmpty()) {
        chat.togglePin(chat.turns().first().id);
    }
    const int askedBefore = questionsIn(chat.turns()).value_or(0);
    helper.startAt(askedBefore);
    for (int number = askedBefore + 1;; ++number) {
        test::await(chat.ask(question(number)));
    }
}

TEST(InterruptedChat, AKillAnywhereKeepsEveryQuestionThatWasSaved) {
    const QTemporaryDir base;
    QString conversationId;
    {
        test::ReopenedInstall install(base.path());
        install.state.projects().createProject(test::makeProject());
        install.state.projects().setActiveProject(u"project-1"_s);
        conversationId = install.state.assist().ensureHelperThread(threadKey)->conversationId;
        ASSERT_TRUE(test::await(install.state.flush()));
    }
    const test::ChildTest child{u"InterruptedChat.ChildAsksQuestionAfterQuestion"_s,
                                profileVariable, base.path()};
    const test::ChildLives lives{
        .lives = 6, .fewestFurther = 3, .mostFurther = 24, .within = 5ms, .silence = 20s};
    test::killLifeAfterLife(child, lives, *QRandomGenerator::global(), [&](int& saved, int life) {
        test::ReopenedInstall install(base.path());
        const auto thread = install.state.assist().helperThread(threadKey);
        ASSERT_TRUE(thread) << "life " << life;
        EXPECT_EQ(thread->conversationId, conversationId) << "life " << life;
        const std::optional<int> asked = questionsIn(thread->turns);
        ASSERT_TRUE(asked) << "life " << life << ": the conversation is out of order";
        EXPECT_GE(*asked, saved) << "life " << life;
        EXPECT_EQ(thread->turns.first().pinned, life % 2 == 1) << "life " << life;
        saved = *asked;
    });
}

} // namespace
} // namespace orvel
