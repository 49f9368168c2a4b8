/*
 * Runs dictation against a scripted recognizer, first as a bare plan of attempts and then through
 * the voice typing that fills a text field. Refusals queued in the shared script push the plan
 * from one attempt to the next, and the script keeps the listens and cancels for the tests to
 * compare. Typed text comes back by a signal that the fixture copies into `field`, so a start must
 * be followed by a wait until the recognizer listens.
 */
#include "services/speech/dictation.h"

#include "services/speech/voice_typing.h"
#include "support/speech/speech_rig.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;
using test::waitUntil;

const SpeechRecognitionError noLanguage{u"ERROR_LANGUAGE_UNAVAILABLE"_s};

class DictationTest : public testing::Test, protected test::SpeechRig {
protected:
    DictationTest() {
        QObject::connect(&typing, &VoiceTyping::textDictated,
                         [&](const QString& text) { field = text; });
        EXPECT_TRUE(waitUntil([&] { return typing.isAvailable(u"en"_s); }));
    }

    // Results are dropped, since callers look only at the attempts. The locale names a script but
    // no region, and the attempts ask for zh-TW.
    QCoro::Task<> listen(DictationOptions options = {}) {
        return listenForDictation(speech.recognizer(), [](const auto&) {}, u"zh_Hant"_s, options);
    }

    void startTyping() {
        typing.start(field, u"en"_s);
        ASSERT_TRUE(waitUntil([&] { return speech.recognizer().isListening(); }));
    }

    test::RecognizerScript& script = devices.dictation;
    VoiceTyping typing{speech};
    QString field;
};

TEST_F(DictationTest, TriesEverMoreGeneralAttemptsAndThenFails) {
    script.refusals = {noLanguage, noLanguage, noLanguage};
    EXPECT_THROW(await(listen()), ListenFailedException);
    QList<DictationListenAttempt> attempts;
    for (const auto& options : script.listens) {
        attempts.append({options.localeId, options.onDevice});
    }
    EXPECT_EQ(attempts, (QList<DictationListenAttempt>{
                            {u"zh-TW"_s, true}, {u"zh-TW"_s, false}, {std::nullopt, false}}));
    // A refused attempt is cancelled even when no other follows, so three refusals give three
    // cancels.
    EXPECT_EQ(script.cancels, 3);
}

TEST_F(DictationTest, LeavesThePlanWhenAbortedOrWhenCancellingFails) {
    await(listen({.shouldAbort = [] { return true; }}));
    EXPECT_TRUE(script.listens.isEmpty());

    // A single refusal would lead on to a second attempt, but the cancel that throws ends the plan
    // after one listen.
    script.refusals = {noLanguage};
    script.cancelThrows = true;
    EXPECT_THROW(await(listen()), ListenFailedException);
    EXPECT_EQ(script.listens.size(), 1);
}

TEST_F(DictationTest, WordsFollowTheTextThatWasThere) {
    field = u"John"_s;
    // The refusal is made up for by the next attempt. The final words replace the partial ones:
    // "John" gives "John three sixteen", not "John three three sixteen".
    script.refusals = {noLanguage};
    startTyping();
    EXPECT_TRUE(typing.isListening() && wakeLock.isEnabled());
    devices.recognizer->hear(u"three"_s);
    devices.recognizer->finish(u"three sixteen"_s);
    EXPECT_EQ(field, u"John three sixteen"_s);
    EXPECT_FALSE(typing.isListening() || wakeLock.isEnabled());
}

TEST_F(DictationTest, MovingToAnotherFieldIsNotEndedByTheFormerDictation) {
    startTyping();
    typing.start(u"Other "_s, u"en"_s);
    ASSERT_TRUE(waitUntil([&] { return script.listens.size() == 2; }));
    // Gives a late ending of the first dictation the chance to arrive, which must not stop the
    // second.
    test::drainEvents();
    devices.recognizer->hear(u"words"_s);
    EXPECT_TRUE(typing.isListening());
    EXPECT_EQ(field, u"Other words"_s);
}

TEST_F(DictationTest, AMissingMicrophoneEndsItAndIsReportedOnce) {
    int reports = 0;
    QObject::connect(&speech, &SpeechServices::microphoneFailed, [&] { ++reports; });
    // Three refusals outlast the plan's three attempts, yet the listener hears of the microphone
    // once.
    script.refusals = QList<SpeechRecognitionError>(
        3, SpeechRecognitionError{{}, SpeechRecognitionError::Source::microphone});
    typing.start({}, u"en"_s);
    ASSERT_TRUE(waitUntil([&] { return !typing.isListening(); }));
    EXPECT_EQ(reports, 1);

    script.englishOnly = true;
    EXPECT_FALSE(typing.isAvailable(u"fr"_s));
}

} // namespace
} // namespace orvel
