/*
 * Reads texts aloud through the system's speech devices while a listener records what comes out,
 * and compares that sound with the state that the speech service reports: its sentence, its
 * offset, and whether it plays, is paused or has stopped. The tests wait on that state with time
 * limits instead of assuming when the engine answers. Where PocketSphinx is built in, the last
 * test goes the other way, playing a recording into the microphone and comparing the dictated
 * words with those spoken.
 */
#include "platform/speech/speech_devices.h"
#include "services/speech/speech_services.h"
#include "services/speech/voice_typing.h"
#include "support/audio/audio_rig.h"
#include "support/audio/virtual_sound.h"
#include "support/waiting.h"
#include "utils/text.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

// Three sentences, with indexes 0 to 2. The emoji takes two UTF-16 units, so offsets after it are
// one higher than a count of characters would give.
const QString story =
    u"Once 😀 upon a time. A sower went out to sow his seed in the field. The end."_s;

class RealSpeech : public testing::Test {
protected:
    // The listener starts before the reading, so that the first sound is not missed, and is read
    // only once the service is inactive and the sound has died away, so that the last is not cut
    // off.
    test::Sound hear(const QString& text) {
        test::Listener listener;
        EXPECT_TRUE(await(tts.speak(text)));
        EXPECT_TRUE(waitUntil([&] { return !tts.isActive(); }));
        return listener.heardUntilQuiet();
    }

    // The order of these members matters: each is built from those above it, and they are
    // destroyed in reverse.
    test::RealAudioRig audio;
    SystemSpeechDevices devices{audio.devices()};
    SpeechServices speech{devices, audio.screenWake()};
    TtsService& tts = speech.sharedRuntimeInstance();
};

TEST_F(RealSpeech, HasVoicesForTheInterfaceLanguagesThatTheEngineKnows) {
    for (const QString& language : splitWords(u"en fr es pt ar hi id zh zh_Hant")) {
        ASSERT_TRUE(await(tts.initialize(ttsLocaleFor(language))));
        EXPECT_EQ(tts.locale(), ttsLocaleFor(language));
        EXPECT_FALSE(tts.voices().isEmpty()) << qPrintable(language);
    }
    for (const QString& language : splitWords(u"ha bi lo")) {
        EXPECT_FALSE(tts.canSpeak(ttsLocaleFor(language)));
    }
}

TEST_F(RealSpeech, TheSentenceAdvancesInStepWithTheSound) {
    ASSERT_TRUE(await(tts.initialize({})));
    test::Listener listener;
    QList<int> sentences;
    qsizetype heardAtLastSentence = 0;
    // The connection ends with this object. It is declared after the locals that the lambda refers
    // to, so it goes first, and the service, which outlives the test body, cannot call into them
    // afterwards.
    QObject owner;
    QObject::connect(&tts, &TtsService::changed, &owner, [&] {
        const int index = tts.currentSentenceIndex();
        // The signal may come without a new sentence, so only a change of index is recorded.
        if (sentences.isEmpty() || sentences.last() != index) {
            sentences.append(index);
            // Marks how much had been heard when sentence 2 began; the later change to -1 leaves
            // the mark as it is.
            heardAtLastSentence = index == 2 ? listener.heard().size() : heardAtLastSentence;
        }
    });
    ASSERT_TRUE(await(tts.speak(story)));
    ASSERT_TRUE(waitUntil([&] { return !tts.isActive(); }));
    EXPECT_EQ(sentences, (QList{0, 1, 2, -1}));

    EXPECT_GT(test::lengthOf(listener.heardUntilQuiet()), 4s);
    // "The end." takes about half a second.
    const auto rest = test::lengthOf(test::audiblePart(listener.heard().mid(heardAtLastSentence)));
    RecordProperty("lastSentenceMs", static_cast<int>(rest.count()));
    // An index that ran well ahead of the sound would leave more than 2 s after the mark, and one
    // that lagged behind it almost nothing.
    EXPECT_GT(rest, 100ms);
    EXPECT_LT(rest, 2s);
}

TEST_F(RealSpeech, APauseKeepsThePlace) {
    ASSERT_TRUE(await(tts.initialize({})));
    await(tts.speak(story, {.fromSentence = 1}));
    ASSERT_TRUE(waitUntil([&] { return tts.progressOffset() >= story.indexOf(u"went"); }));
    await(tts.pause());
    const int place = tts.progressOffset();
    // The place kept is the start of a word: the character before it is a space.
    EXPECT_EQ(story[place - 1], u' ');
    // This wait is meant to run out: for 700 ms the pause must hold and the offset must not move.
    EXPECT_FALSE(
        waitUntil([&] { return !tts.isPaused() || tts.progressOffset() != place; }, 700ms));

    test::Listener listener;
    await(tts.resume(story));
    EXPECT_TRUE(waitUntil([&] {
        // Checked at each poll, so a jump back to the start of the sentence would show even if it
        // were brief. Once the reading has ended, the offset no longer counts.
        EXPECT_TRUE(!tts.isActive() || tts.progressOffset() >= place);
        return !tts.isActive();
    }));
    EXPECT_TRUE(listener.hasHeardSound());
}

// Each round's presses all come before the engine answers the first; whatever state they end in,
// what is heard says the same.
TEST_F(RealSpeech, PressesFasterThanTheEngineAnswersEndAsTheStateShows) {
    ASSERT_TRUE(await(tts.initialize({})));
    enum class Press { pause, resume, stop, next };
    const QList<QList<Press>> rounds = {{Press::pause, Press::resume, Press::pause},
                                        {Press::pause, Press::stop},
                                        {Press::pause, Press::next},
                                        {Press::next, Press::pause},
                                        {Press::stop, Press::next, Press::pause, Press::resume},
                                        {Press::pause, Press::resume, Press::stop}};
    for (const QList<Press>& presses : rounds) {
        SCOPED_TRACE(testing::Message() << "round " << rounds.indexOf(presses));
        ASSERT_TRUE(await(tts.speak(story)));
        ASSERT_TRUE(waitUntil([&] { return tts.progressOffset() > 0; }));
        // A QCoro task runs as soon as it is called, up to its first suspension. Collecting the
        // tasks without awaiting them lets each press arrive while those before it are still
        // pending.
        std::vector<QCoro::Task<>> pressed;
        for (const Press press : presses) {
            switch (press) {
            case Press::pause:
                pressed.push_back(tts.pause());
                break;
            case Press::resume:
                pressed.push_back(tts.resume(story));
                break;
            case Press::stop:
                pressed.push_back(tts.stop());
                break;
            case Press::next:
                // The service is passed as a parameter because the lambda object is gone after
                // this statement, and a capture would go with it; parameters live on in the
                // coroutine's frame. The wrapper also drops the result of speak, so that the task
                // fits the list.
                pressed.push_back([](TtsService& tts) -> QCoro::Task<> {
                    co_await tts.speak(story, {.fromSentence = 2});
                }(tts));
                break;
            }
        }
        for (QCoro::Task<>& task : pressed) {
            await(std::move(task));
        }
        // Made only after every press has been answered, so that sound from before then is not
        // counted against the final state.
        test::Listener listener;
        if (tts.isPlaying()) {
            EXPECT_TRUE(waitUntil([&] { return listener.hasHeardSound(); }));
        } else {
            EXPECT_FALSE(waitUntil([&] { return listener.hasHeardSound(); }, 1500ms))
                << "heard while the state was " << int(tts.state());
        }
        await(tts.stop());
    }
}

TEST_F(RealSpeech, DoubleSpeedTakesAboutHalfTheTime) {
    ASSERT_TRUE(await(tts.initialize(u"zh-CN"_s)));
    const QString text = u"起初神创造天地地是空虚混沌渊面黑暗"_s;
    const auto normal = test::lengthOf(hear(text));
    await(tts.setSpeechRate(2));
    const auto fast = test::lengthOf(hear(text));
    // Half is the aim, with room for silences and uneven timing: if the normal reading takes 4 s,
    // the fast one must take more than 1 s and less than 3 s.
    EXPECT_GT(fast, normal / 4);
    EXPECT_LT(fast, normal * 3 / 4);
}

#ifdef ORVEL_HAS_POCKETSPHINX

TEST_F(RealSpeech, DictatesHumanSpeechUntilAPause) {
    VoiceTyping typing(speech);
    QStringList texts;
    QObject::connect(&typing, &VoiceTyping::textDictated,
                     [&](const QString& text) { texts += text; });
    ASSERT_TRUE(waitUntil([&] { return typing.isAvailable(u"en"_s); }));
    EXPECT_FALSE(typing.isAvailable(u"fr"_s));

    typing.start({}, u"en"_s);
    // The recording must not start before the recognizer listens, or its first words would be
    // lost.
    ASSERT_TRUE(waitUntil([&] { return speech.recognizer().isListening(); }));
    await(test::playIntoMicrophone(u"/usr/share/pocketsphinx/test/data/librivox/"
                                   u"sense_and_sensibility_01_austen_64kb-0920.wav"_s));
    // Nothing has called stop yet: the dictation has to end by itself after the speech.
    ASSERT_TRUE(waitUntil([&] { return !typing.isListening(); }));
    await(typing.stop());

    ASSERT_GT(texts.size(), 3) << "There were no partial results";
    RecordProperty("dictated", texts.last().toStdString());
    const QStringList said = splitWords(u"had he married a more amiable woman he might have been "
                                        u"made still more respectable than he was");
    const QStringList heard = splitWords(texts.last());
    // Recognition is not exact, so more than half of the 18 words is enough: at least 10. Order is
    // ignored, and a repeated word such as "he" counts each time it was said.
    EXPECT_GT(std::ranges::count_if(said, [&](const auto& word) { return heard.contains(word); }),
              said.size() / 2)
        << qPrintable(texts.last());
}

#endif

} // namespace
} // namespace orvel
