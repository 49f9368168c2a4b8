// Reading aloud on the study tab: a passage's verses, a step's sentences, and where each goes on
// from.

#include "models/references/reference_audio.h"
#include "models/spoken_text/sentences.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/reference_playback/understand_playback_rig.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// A passage read aloud is started by whole verses: a seek finds the marker at or before the asked
// time, and the card then shows that marker instead of the time asked for.
TEST_F(UnderstandPlaybackTest, ASeekReadAloudStartsTheVerseThatHoldsIt) {
    const ScripturePassage spoken = spokenPassage();
    const QList<qint64> offsets = controller->modes().playbackMarkerOffsets(spoken);
    // Markers 1 and 2 are indexed below, so the test ends here if the passage gives another number
    // of them.
    ASSERT_EQ(offsets.size(), 4);
    run(controller->scripture().play(spoken));
    // One millisecond before marker 2 still lies in the verse that begins at marker 1. If marker 2
    // were at 5000, a seek to 4999 would go back to marker 1.
    run(controller->scripture().seekAbsolute(spoken, milliseconds(offsets[2] - 1)));
    EXPECT_EQ(controller->card().position().count(), offsets[1]);
    EXPECT_EQ(speech.speech.spoken.last(), u"As it is written in the prophets."_s);
    // The marker's own millisecond belongs to the verse that begins there, not to the one that
    // ends.
    run(controller->scripture().seekAbsolute(spoken, milliseconds(offsets[2])));
    EXPECT_EQ(controller->card().position().count(), offsets[2]);
    EXPECT_EQ(speech.speech.spoken.last(), u"A voice of one calling in the wilderness."_s);
    EXPECT_EQ(controller->card().highlightedVerse(), 2);
    // No stretch of time can be picked on a passage read aloud.
    controller->scriptureSelection().selectTimeRange(spoken, 0, 3000);
    EXPECT_FALSE(controller->scriptureSelection().selection());
}

// Follows the saved state of one step while another is read in between. What is kept is the index
// of a sentence, not of a word, so the way back begins at the start of a sentence.
TEST_F(UnderstandPlaybackTest, AStepReadAloudIsParkedAtItsSentenceAndGoesOnFromThere) {
    const InlineText first = stepText();
    const InlineText second =
        stepText(u"eng:mrk-1:1"_s, u"Tell the passage again. Who is in it?"_s);
    QList<int> sentences;
    QObject::connect(&controller->reading(), &InlineReading::spokenSentenceChanged,
                     [&](const QString& key, int sentence) {
                         // One reading object serves both steps and the signal names the step it
                         // means, so the sentences of the second are kept out of the list.
                         if (key == first.key) {
                             sentences.append(sentence);
                         }
                     });
    // The recording has the same key as the text. That is how the steps player can tell that this
    // step is being read: it has a file, so it uses the voice only while the reading is live.
    const StepAudio audio{.key = first.key,
                          .audioUrl = root + u"/guides/eng/step0.mp3"_s,
                          .locale = first.locale,
                          .speechText = first.text};
    EXPECT_FALSE(controller->steps().usesTts(audio));
    run(controller->reading().toggle(first));
    ASSERT_TRUE(tts.isPlaying());
    EXPECT_TRUE(controller->steps().usesTts(audio)) << "a step being read stays read aloud";
    EXPECT_TRUE(controller->reading().isSpeaking());
    EXPECT_TRUE(ownsPlayback());
    // Of the three flags, the first is set both while reading and while paused, the second only
    // when paused and the third only while the voice sounds. An idle step has none set.
    EXPECT_EQ(controller->reading().viewState(first.key, first.text),
              (InlineReadingState{true, false, true}));
    // The word lies in sentence 1. Sentence 0 was reported when the reading began, so the list
    // then holds 0 and 1.
    voice().reach(u"nothing"_s);
    settle();
    EXPECT_EQ(sentences, (QList<int>{0, 1}));

    run(controller->reading().toggle(second));
    // The text is compared as well, because the voice was already playing the first step and its
    // state alone would not prove the switch.
    ASSERT_TRUE(waitUntil([&] { return tts.currentText() == second.text && tts.isPlaying(); }));
    const PreservedPlaybackState parked = controller->states().savedStateFor(first.key);
    EXPECT_EQ(parked.playerState, PlayerState::paused);
    EXPECT_EQ(parked.ttsSentenceIndex, 1);
    // The voice now belongs to the second step, so the first step's view comes from what was saved
    // for it.
    EXPECT_EQ(controller->reading().viewState(first.key, first.text),
              (InlineReadingState{true, true, false}));

    run(controller->reading().toggle(first));
    ASSERT_TRUE(waitUntil([&] { return tts.currentText() == first.text && tts.isPlaying(); }));
    EXPECT_EQ(tts.currentSentenceIndex(), 1);
    // The reading starts at "He says", though the voice had got as far as "nothing": the second
    // step took over the utterance, and only sentence 1 was saved.
    EXPECT_EQ(speech.speech.spoken.last(), u"He says nothing of a birth. John comes first."_s);
    EXPECT_EQ(controller->states().savedStateFor(second.key).playerState, PlayerState::paused);

    // Read to its end, the step is idle again and starts from the top next time.
    finishUtterance();
    EXPECT_EQ(controller->reading().viewState(first.key, first.text), InlineReadingState{});
    // An index of -1 means that no place is kept. Were 1 left here, the next toggle would skip the
    // first sentence.
    EXPECT_EQ(controller->states().savedStateFor(first.key).ttsSentenceIndex, -1);
    EXPECT_FALSE(ownsPlayback());
    run(controller->reading().toggle(first));
    EXPECT_EQ(speech.speech.spoken.last(), first.text);
}

// A pause with nothing read in between keeps the exact word, unlike parking, which keeps the
// sentence.
TEST_F(UnderstandPlaybackTest, PausingAndResumingAStepGoesOnWithTheSameUtterance) {
    const InlineText first = stepText();
    run(controller->reading().toggle(first));
    voice().reach(u"nothing"_s);
    settle();
    run(controller->reading().toggle(first));
    ASSERT_TRUE(waitUntil([&] { return tts.isPaused(); }));
    // A paused reading gives up playback although its text is still held by the voice, so resuming
    // has to claim it again.
    EXPECT_FALSE(ownsPlayback());

    run(controller->reading().toggle(first));
    ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    EXPECT_EQ(speech.speech.spoken.last(), u"nothing of a birth. John comes first."_s)
        << "goes on from the word it was paused at";
    EXPECT_TRUE(ownsPlayback());

    // After a change of speed the paused text cannot be resumed: it is read from where it was.
    run(controller->reading().toggle(first));
    ASSERT_TRUE(waitUntil([&] { return tts.isPaused(); }));
    run(controller->speeds().cycleSpeech());
    run(controller->reading().toggle(first));
    ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    EXPECT_EQ(speech.speech.spoken.last(), u"He says nothing of a birth. John comes first."_s);
}

TEST_F(UnderstandPlaybackTest, ASentenceTapReadsFromThereAndParksAPlayingPassage) {
    const ScripturePassage mark = passage();
    run(controller->scripture().play(mark));
    // The passage begins 10 s into its file and its card counts from there, so 11,000 ms on the
    // device is saved as 1000 ms.
    device().advanceTo(11'000ms);
    settle();

    const InlineText note = stepText(u"otn:eng:mrk-1"_s);
    // Sentences count from 0, so 2 is the third and last one here.
    run(controller->reading().speakFromSentence(note, 2));
    ASSERT_TRUE(tts.isPlaying());
    EXPECT_EQ(tts.currentSentenceIndex(), 2);
    EXPECT_EQ(speech.speech.spoken.last(), u"John comes first."_s);
    // The passage is parked, not just paused: no card is active, the device is stopped, and its
    // place lives on in the saved states alone.
    EXPECT_EQ(controller->card().key(), std::nullopt);
    const auto parked = controller->states().viewStateFor(scripturePassageKey(mark));
    EXPECT_EQ(parked.playerState, PlayerState::paused);
    EXPECT_EQ(parked.position, 1000ms);
    EXPECT_EQ(device().state(), PlayerState::stopped);
    EXPECT_TRUE(ownsPlayback());
    EXPECT_TRUE(controller->ignoreSharedAudioEvents());
}

TEST_F(UnderstandPlaybackTest, TextWithoutAVoiceIsNotReadAndSaysSo) {
    int notices = 0;
    QObject::connect(&controller->reading(), &InlineReading::voiceMissing, [&] { ++notices; });
    // Only the locale differs from a step that can be read, so the missing voice is the one thing
    // that can keep it silent.
    InlineText lao = stepText();
    lao.locale = u"lo-LA"_s;
    run(controller->reading().toggle(lao));
    run(controller->reading().speakFromSentence(lao, 1));
    EXPECT_EQ(notices, 1) << "a sentence tap stays silent";
    EXPECT_TRUE(speech.speech.spoken.isEmpty());
    // Without a voice for the locale, the first argument decides the answer.
    EXPECT_FALSE(controller->audioPossible(false, u"lo-LA"_s));
    EXPECT_TRUE(controller->audioPossible(true, u"lo-LA"_s));
    EXPECT_TRUE(controller->shownText().shows(PlaybackTextContentType::fia, false));
}

// A reading in another language leaves the service on that language's default voice; a step, a
// sentence of it and a passage are read in the stored voice all the same.
TEST_F(UnderstandPlaybackTest, ReadsInTheStoredVoiceAfterAReadingInAnotherLanguage) {
    install.state().settings().setTtsVoiceName(u"test.Brian"_s);
    const ScripturePassage spoken = spokenPassage();
    const std::pair<const char*, std::function<QCoro::Task<>()>> readings[] = {
        {"a step", [&] { return controller->reading().toggle(stepText()); }},
        {"a sentence", [&] { return controller->reading().speakFromSentence(stepText(), 1); }},
        {"a passage", [&] { return controller->scripture().play(spoken); }},
    };
    // The readings are stored as functions, so each starts only when called here, after the voice
    // has been set back.
    for (const auto& [what, read] : readings) {
        run(controller->focus().stopAudio());
        run(tts.stop());
        run(tts.setLocale(u"fr-FR"_s));
        // A voice left over from the round before would let the check below pass without the
        // reading having chosen one.
        ASSERT_FALSE(tts.selectedVoice()) << what;
        run(read());
        ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); })) << what;
        ASSERT_TRUE(tts.selectedVoice()) << what;
        EXPECT_EQ(tts.selectedVoice()->name, u"test.Brian"_s) << what;
    }
}

TEST_F(UnderstandPlaybackTest, FindsTheSentenceOfATappedBlock) {
    const QString longSentence = QString(120, u'a');
    // The sentences are numbered 0 to 3, with the 120 letters as number 2. A block that is blank
    // or not found gives 0, the same answer as a match in the first sentence.
    const QString text = u"First one. Second one! "_s + longSentence + u". Last."_s;
    const std::pair<QString, int> cases[] = {
        {u"  Second one!  "_s, 1},
        {u"First"_s, 0},
        {longSentence + u" and more that is not there"_s, 2},
        {u"Not in the text"_s, 0},
        {u"   "_s, 0},
        {u"Last."_s, 3},
    };
    for (const auto& [block, sentence] : cases) {
        // One block is longer than 120 characters, so a failure shows just its beginning. That
        // block ends in words the text lacks and still finds sentence 2, so a match cannot depend
        // on the whole block.
        EXPECT_EQ(sentenceIndexForBlockText(text, block), sentence) << block.left(20).toStdString();
    }
}

} // namespace
} // namespace orvel::test
