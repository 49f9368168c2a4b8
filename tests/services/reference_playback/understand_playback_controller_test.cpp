/*
 * Drives one playback controller through its passage, step and read-aloud players, with scripted
 * audio, speech, network and server rigs in place of the real ones. The cards share one audio
 * device, one speech service and one playback coordinator, so starting one card has to park or
 * stop another, and much of what is checked is the state left behind. The usual course is to start
 * a card, move the device or the voice by hand, let pending work settle, then compare the card,
 * the saved states and the ownership of playback. Device positions are times within a file, while
 * card positions count along the whole passage. A second call to play() or toggle() on a card that
 * is playing pauses it, so repeated calls are deliberate.
 */
#include "services/reference_playback/understand_playback_controller.h"

#include "models/references/reference_audio.h"
#include "models/spoken_text/sentences.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/playback/playback_coordinator.h"
#include "services/playback/playback_services.h"
#include "services/reference_playback/passage_rigs.h"
#include "support/network/scripted_https_server.h"
#include "support/playback/playback_rig.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/promise.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Three sentences, with indices 0 to 2. The reading tests rely on the split and on the word
// "nothing" standing in the second sentence, so a change of wording also changes the indices and
// the spoken remainders they expect.
const QString noteText =
    u"Mark begins at the Jordan. He says nothing of a birth. John comes first."_s;

// PassageRigs is a base rather than a member, so the services the controller refers to are built
// before it.
class UnderstandPlaybackTest : public testing::Test, protected PassageRigs {
protected:
    UnderstandPlaybackTest() {
        // The 1 ends up in the owner id that ownsPlayback() looks for. The timings are the short
        // ones, so that a test can wait for a timeout to pass.
        controller = std::make_unique<UnderstandPlaybackController>(
            understandServices(*this, *this, languageOf), 1, shortTimings);
    }
    ~UnderstandPlaybackTest() override {
        // The controller goes first, while the rigs it uses still exist. Dropping the connections
        // then ends transfers the server may be holding open, and settling lets the remaining
        // callbacks run before the base class takes the rigs down.
        controller.reset();
        server.dropConnections();
        settle();
    }

    // Without an address the step points at a file below the content root, which counts as
    // installed content. Pass an address to get a streamed step or one that may not be played.
    [[nodiscard]] StepAudio step(QString url = {}) const {
        return {.key = u"eng:mrk-1:2"_s,
                .audioUrl = url.isEmpty() ? root + u"/guides/eng/step2.mp3"_s : url,
                .language = u"eng"_s,
                .locale = u"en-US"_s,
                .speechText = noteText};
    }
    // Ownership is separate from the state of the card: a paused card stays active but no longer
    // holds playback. Tests therefore check both.
    [[nodiscard]] bool ownsPlayback() {
        return rig.playback().coordinator().isOwner(u"understand:shared:1"_s);
    }

    std::unique_ptr<UnderstandPlaybackController> controller;
};

// The passage takes 10 s to 14 s of the first file and the first 3 s of the second, 7 s in all. A
// position on the card is the length of the stretches before it plus the distance into the current
// one: 12,500 ms in the first file gives 2500, and 1600 ms in the second gives 4000 + 1600 = 5600.
TEST_F(UnderstandPlaybackTest, PlaysAPassageOverTwoChapterFilesOnOneTimeline) {
    const ScripturePassage mark = passage();
    const QString key = scripturePassageKey(mark);
    EXPECT_EQ(key, u"scripture:BSB:MRK 1:1-4"_s);
    QList<int> verses;
    int foreignTicks = 0;
    QObject::connect(&controller->card(), &ActiveCard::highlightedVerseChanged,
                     [&](const QString&, int verse) { verses.append(verse); });
    // Adds one for each position reported under a key other than the passage's. It has to stay at
    // zero through the change of file and the end of the passage.
    QObject::connect(&controller->card(), &ActiveCard::positionChanged,
                     [&](const QString& card, auto, auto) { foreignTicks += card != key; });

    run(controller->scripture().play(mark));
    ASSERT_EQ(controller->card().state(), PlayerState::playing);
    EXPECT_EQ(controller->card().key(), key);
    EXPECT_EQ(device().source(), AudioSource::file(root + u"/bibles/bsb/mrk_001.mp3"_s));
    EXPECT_EQ(device().position(), 10'000ms);
    EXPECT_EQ(controller->card().duration(), 7000ms);
    EXPECT_TRUE(ownsPlayback());
    // The next file is preloaded at the offset where its stretch begins, here 0 ms, as soon as the
    // first one plays.
    EXPECT_EQ(device().preloaded(),
              std::pair(AudioSource::file(root + u"/bibles/bsb/mrk_002.mp3"_s), 0ms))
        << "the second file is not ready at the join";

    device().advanceTo(12'500ms);
    settle();
    EXPECT_EQ(controller->card().position(), 2500ms);
    device().advanceTo(14'000ms); // The first stretch is over: on to the second file.
    settle();
    EXPECT_EQ(device().source(), AudioSource::file(root + u"/bibles/bsb/mrk_002.mp3"_s));
    EXPECT_EQ(controller->card().segment(), 1);
    EXPECT_EQ(controller->card().position(), 4000ms) << "no jump back to the start";
    EXPECT_EQ(controller->card().state(), PlayerState::playing);
    device().advanceTo(1600ms);
    settle();
    EXPECT_EQ(controller->card().position(), 5600ms);
    // Each verse is announced once and in order, also across the change of file. A repeated 0 here
    // would mean that the highlight jumped back at the join.
    EXPECT_EQ(verses, (QList<int>{0, 1, 2, 3}));

    device().advanceTo(3000ms);
    settle();
    // At the end the card is given up altogether, not paused: no key is active, the saved position
    // is back at 0 and another player may take over.
    EXPECT_EQ(controller->card().key(), std::nullopt);
    EXPECT_EQ(controller->states().viewStateFor(key).playerState, PlayerState::stopped);
    EXPECT_EQ(controller->states().viewStateFor(key).position, 0ms);
    EXPECT_FALSE(ownsPlayback());
    EXPECT_EQ(foreignTicks, 0);
}

// A position is accepted only when it can belong to the stretch being played. The second stretch
// ends at 3000 ms in its file, so 3300 is dropped as 300 ms too far, while 3200 is 200 ms past the
// end and counts as having reached it.
TEST_F(UnderstandPlaybackTest, DropsPositionsOfAnotherFileAndOfTheEngineSettling) {
    const ScripturePassage mark = passage();
    // 4500 ms lies 500 ms into the second stretch, since the first one is 4000 ms long. Playing
    // after the seek therefore starts in segment 1 without passing through the first file.
    run(controller->scripture().seekAbsolute(mark, 4500ms));
    run(controller->scripture().play(mark));
    ASSERT_EQ(controller->card().segment(), 1);
    device().advanceTo(3300ms); // More than 250 ms past the stretch: another load's news.
    settle();
    EXPECT_EQ(controller->card().position(), 4500ms);
    EXPECT_EQ(controller->card().segment(), 1);
    device().advanceTo(2000ms);
    settle();
    EXPECT_EQ(controller->card().position(), 6000ms);

    run(controller->scripture().play(mark)); // Pause.
    ASSERT_EQ(controller->card().state(), PlayerState::paused);
    device().advanceTo(1999ms);
    settle();
    EXPECT_EQ(controller->card().position(), 6000ms)
        << "a millisecond below, while paused, is settling";
    // Two milliseconds below the shown position is no longer settling, so the card follows: 4000 +
    // 1998 = 5998.
    device().advanceTo(1998ms);
    settle();
    EXPECT_EQ(controller->card().position(), 5998ms);

    device().advanceTo(3200ms); // Within 250 ms past the end: the passage is over.
    settle();
    EXPECT_EQ(controller->card().state(), PlayerState::stopped);
}

// Both cards use the one device, so starting the step replaces the source. The passage survives
// only as a saved state: 12,000 ms in the file is kept as 2000 ms on the card, and resuming turns
// it back into 10,000 + 2000 in the same file.
TEST_F(UnderstandPlaybackTest, AStepPlayedMeanwhileLeavesThePassagePausedToResumeInPlace) {
    const ScripturePassage mark = passage();
    const QString key = scripturePassageKey(mark);
    run(controller->scripture().play(mark));
    device().advanceTo(12'000ms);
    settle();

    run(controller->steps().play(step()));
    EXPECT_EQ(controller->card().stepKey(), u"eng:mrk-1:2"_s);
    EXPECT_EQ(controller->card().state(), PlayerState::playing);
    EXPECT_EQ(device().source(), AudioSource::file(root + u"/guides/eng/step2.mp3"_s));
    EXPECT_EQ(controller->states().viewStateFor(key).playerState, PlayerState::paused);
    EXPECT_EQ(controller->states().viewStateFor(key).position, 2000ms);

    run(controller->scripture().play(mark));
    EXPECT_EQ(controller->card().key(), key);
    EXPECT_EQ(device().source(), AudioSource::file(root + u"/bibles/bsb/mrk_001.mp3"_s));
    EXPECT_EQ(device().position(), 12'000ms);
    EXPECT_EQ(controller->card().state(), PlayerState::playing);
    EXPECT_EQ(controller->states().viewStateFor(u"eng:mrk-1:2"_s).playerState, PlayerState::paused);
}

// The choice is made from the connection, the preference and where the file lies, before anything
// is loaded. A streamed passage is read aloud when there is no connection or when the preference
// rules the recording out, whereas an installed file plays even offline.
TEST_F(UnderstandPlaybackTest, ReadsAloudWhenTheRecordingCannotBeHadBeforeAnyLoad) {
    struct Case {
        const char* name;
        QList<ConnectionKind> network;
        AudioSourcePreference preference;
        bool readsAloud;
    };
    const Case cases[] = {
        {"offline", {}, AudioSourcePreference::prefersRecorded, true},
        {"always read aloud", {ConnectionKind::wifi}, AudioSourcePreference::alwaysTts, true},
        {"metered, recorded on wifi",
         {ConnectionKind::mobile},
         AudioSourcePreference::recordedOnWifi,
         true},
        {"online", {ConnectionKind::wifi}, AudioSourcePreference::prefersRecorded, false},
    };
    ScripturePassage streamed = passage();
    streamed.audioSegments = {{remote(u"/mrk_001.mp3"_s), 10.0, 14.0}};
    for (const Case& each : cases) {
        // Both the network and the preference are set anew for each case, so no case depends on
        // the one before. The settle lets the change of network reach the controller before it is
        // asked.
        network.setKinds(each.network);
        install->settings().setAudioSourcePreference(each.preference);
        settle();
        EXPECT_EQ(controller->modes().scriptureShouldUseTts(streamed), each.readsAloud)
            << each.name;
    }
    ScripturePassage local = passage();
    network.setKinds({});
    settle();
    EXPECT_FALSE(controller->modes().scriptureShouldUseTts(local))
        << "a file of installed content plays";

    // The network is still down from the check above, which is why the streamed passage is read
    // aloud here.
    run(controller->scripture().play(streamed));
    EXPECT_TRUE(controller->card().readsScriptureAloud());
    // The device may be asked about only if a player has been created, so the empty list is tested
    // first. Either outcome shows that the recording was never tried.
    EXPECT_TRUE(rig.devices().players().isEmpty() || device().calls().isEmpty());
    EXPECT_EQ(speech.speech.spoken, QStringList{u"The beginning of the good news."_s});
    // The mode holds while the card is active, whatever the connection does.
    network.setKinds({ConnectionKind::wifi});
    settle();
    EXPECT_TRUE(controller->modes().passageUsesTts(streamed));
}

// An address plays if it is http or https, whatever its case and with leading blanks allowed, or
// if it is an absolute path inside the content root. The path is judged after ".." is resolved and
// at a folder boundary, so neither a climb out of the root nor a sibling folder whose name merely
// begins with the root's passes.
TEST_F(UnderstandPlaybackTest, OnlyWebAddressesAndFilesOfInstalledContentArePlayed) {
    const std::pair<QString, bool> cases[] = {
        {u"https://media.example/a.mp3"_s, true},
        {u" HTTP://media.example/a.mp3"_s, true},
        {root + u"/bibles/bsb/mrk_001.mp3"_s, true},
        {root + u"/../elsewhere/a.mp3"_s, false},
        {root + u"-other/a.mp3"_s, false},
        {u"/etc/passwd"_s, false},
        {u"file:///etc/passwd"_s, false},
        {u"smb://share/a.mp3"_s, false},
        {u"bibles/bsb/mrk_001.mp3"_s, false},
        {u""_s, false},
    };
    for (const auto& [address, playable] : cases) {
        EXPECT_EQ(PlaybackModeChoice::isPlayableContentAudio(address, root), playable)
            << address.toStdString();
    }
    // With no content root known, no local path can lie inside it, so even a path that was
    // playable above is refused.
    EXPECT_FALSE(PlaybackModeChoice::isPlayableContentAudio(root + u"/a.mp3"_s, {}));

    ScripturePassage foreign = passage();
    foreign.audioSegments = {{u"/etc/passwd"_s, 0.0, 7.0}};
    // A passage whose file may not be played is not an error: it is read aloud instead, and the
    // device never gets a source.
    EXPECT_TRUE(controller->modes().scriptureShouldUseTts(foreign));
    run(controller->scripture().play(foreign));
    EXPECT_TRUE(rig.devices().players().isEmpty() || !device().source());

    QStringList notices;
    QObject::connect(controller.get(), &UnderstandPlaybackController::audioUnavailable,
                     [&](const QString& language) { notices.append(language); });
    StepAudio outside = step(u"/etc/passwd"_s);
    EXPECT_TRUE(controller->steps().usesTts(outside));
    EXPECT_FALSE(controller->steps().usesTts(step()));
    // With its text gone the step has neither a playable recording nor anything to read, which is
    // the case that raises the notice. The notice carries the step's language, not its locale.
    outside.speechText.clear();
    run(controller->steps().play(outside));
    EXPECT_EQ(notices, QStringList{u"eng"_s});
    EXPECT_TRUE(rig.devices().players().isEmpty() || !device().source());
}

// The refusal comes from the engine at play time, after the choice of mode had settled on the
// recording. The card must switch to reading aloud and still count as playing, starting at the
// first verse.
TEST_F(UnderstandPlaybackTest, AnEngineThatRefusesThePassageFallsBackToReadingIt) {
    const ScripturePassage mark = passage();
    // The seek puts the passage on the card first, so that the refusal can be set up on the device
    // before play() reaches it.
    run(controller->scripture().seekAbsolute(mark, 0ms));
    device().failNextPlay();
    run(controller->scripture().play(mark));
    EXPECT_TRUE(controller->card().readsScriptureAloud());
    EXPECT_EQ(speech.speech.spoken, QStringList{u"The beginning of the good news."_s});
    EXPECT_EQ(controller->card().state(), PlayerState::playing);
}

// The card shows playing and holds playback from the moment of the request, before the voice has
// started. If the voice stays silent, a timeout has to undo all of that: position and verse go
// back to 0, although the seek had set 5000 ms, and playback is released.
TEST_F(UnderstandPlaybackTest, ASpeechEngineThatNeverStartsReturnsTheCardToItsStart) {
    speech.speech.startsByItself = false;
    const ScripturePassage spoken = spokenPassage();
    run(controller->scripture().seekAbsolute(spoken, 5000ms));
    run(controller->scripture().play(spoken));
    ASSERT_EQ(controller->card().state(), PlayerState::playing);
    ASSERT_TRUE(ownsPlayback());
    ASSERT_TRUE(waitUntil([&] { return controller->card().state() == PlayerState::stopped; }, 3s));
    const auto state = controller->states().viewStateFor(scripturePassageKey(spoken));
    EXPECT_EQ(state.position, 0ms);
    EXPECT_EQ(state.scriptureTtsVerseIndex, 0);
    EXPECT_FALSE(ownsPlayback());
    EXPECT_FALSE(tts.isActive());
}

// A voice can begin only at a verse, so a seek snaps to the start of the verse that holds it. One
// millisecond before the third marker still belongs to the second verse and lands on offsets[1];
// the marker itself already belongs to the third.
TEST_F(UnderstandPlaybackTest, ASeekReadAloudStartsTheVerseThatHoldsIt) {
    const ScripturePassage spoken = spokenPassage();
    const QList<qint64> offsets = controller->modes().playbackMarkerOffsets(spoken);
    ASSERT_EQ(offsets.size(), 4);
    run(controller->scripture().play(spoken));
    run(controller->scripture().seekAbsolute(spoken, std::chrono::milliseconds(offsets[2] - 1)));
    EXPECT_EQ(controller->card().position().count(), offsets[1]);
    EXPECT_EQ(speech.speech.spoken.last(), u"As it is written in the prophets."_s);
    run(controller->scripture().seekAbsolute(spoken, std::chrono::milliseconds(offsets[2])));
    EXPECT_EQ(controller->card().position().count(), offsets[2]);
    EXPECT_EQ(speech.speech.spoken.last(), u"A voice of one calling in the wilderness."_s);
    EXPECT_EQ(controller->card().highlightedVerse(), 2);
    // No stretch of time can be picked on a passage read aloud.
    controller->scriptureSelection().selectTimeRange(spoken, 0, 3000);
    EXPECT_FALSE(controller->scriptureSelection().selection());
}

InlineText stepText(QString key = u"eng:mrk-1:0"_s, QString text = noteText) {
    return {.key = std::move(key), .text = std::move(text), .locale = u"en-US"_s};
}

// Parking a reading keeps the sentence, not the word. The voice had reached "nothing" in sentence
// 1, and after the other step has been read the first one resumes at "He says", the start of that
// sentence.
TEST_F(UnderstandPlaybackTest, AStepReadAloudIsParkedAtItsSentenceAndGoesOnFromThere) {
    const InlineText first = stepText();
    const InlineText second =
        stepText(u"eng:mrk-1:1"_s, u"Tell the passage again. Who is in it?"_s);
    QList<int> sentences;
    QObject::connect(&controller->reading(), &InlineReading::spokenSentenceChanged,
                     [&](const QString& key, int sentence) {
                         // Both steps report through the same signal, so only the sentences of the
                         // first are collected.
                         if (key == first.key) {
                             sentences.append(sentence);
                         }
                     });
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
    EXPECT_EQ(controller->reading().viewState(first.key, first.text),
              (InlineReadingState{true, false, true}));
    voice().reach(u"nothing"_s);
    settle();
    EXPECT_EQ(sentences, (QList<int>{0, 1}));

    run(controller->reading().toggle(second));
    // Both conditions are needed: the service may still be playing the previous text when toggle()
    // returns, so playing alone would not show that the second step has begun.
    ASSERT_TRUE(waitUntil([&] { return tts.currentText() == second.text && tts.isPlaying(); }));
    const PreservedPlaybackState parked = controller->states().savedStateFor(first.key);
    EXPECT_EQ(parked.playerState, PlayerState::paused);
    EXPECT_EQ(parked.ttsSentenceIndex, 1);
    EXPECT_EQ(controller->reading().viewState(first.key, first.text),
              (InlineReadingState{true, true, false}));

    run(controller->reading().toggle(first));
    ASSERT_TRUE(waitUntil([&] { return tts.currentText() == first.text && tts.isPlaying(); }));
    EXPECT_EQ(tts.currentSentenceIndex(), 1);
    EXPECT_EQ(speech.speech.spoken.last(), u"He says nothing of a birth. John comes first."_s);
    EXPECT_EQ(controller->states().savedStateFor(second.key).playerState, PlayerState::paused);

    // Read to its end, the step is idle again and starts from the top next time.
    finishUtterance();
    EXPECT_EQ(controller->reading().viewState(first.key, first.text), InlineReadingState{});
    // -1 means that no sentence is kept. A 0 would be a real place to resume from, so the two must
    // not be mixed up.
    EXPECT_EQ(controller->states().savedStateFor(first.key).ttsSentenceIndex, -1);
    EXPECT_FALSE(ownsPlayback());
    run(controller->reading().toggle(first));
    EXPECT_EQ(speech.speech.spoken.last(), first.text);
}

// A pause keeps the place to the word as long as the speech service still holds the text, so the
// same step resumes at "nothing". A change of speed makes that text unusable, and the reading
// falls back to the start of the sentence, as it does after being parked.
TEST_F(UnderstandPlaybackTest, PausingAndResumingAStepGoesOnWithTheSameUtterance) {
    const InlineText first = stepText();
    run(controller->reading().toggle(first));
    voice().reach(u"nothing"_s);
    settle();
    run(controller->reading().toggle(first));
    ASSERT_TRUE(waitUntil([&] { return tts.isPaused(); }));
    // Pausing releases playback, and the resume below has to claim it again.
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

// Index 2 is the last sentence, so that is all that is spoken. The passage is parked at 11,000 -
// 10,000 = 1000 ms and the device is stopped, not just paused, because an inline reading has no
// active card.
TEST_F(UnderstandPlaybackTest, ASentenceTapReadsFromThereAndParksAPlayingPassage) {
    const ScripturePassage mark = passage();
    run(controller->scripture().play(mark));
    device().advanceTo(11'000ms);
    settle();

    const InlineText note = stepText(u"otn:eng:mrk-1"_s);
    run(controller->reading().speakFromSentence(note, 2));
    ASSERT_TRUE(tts.isPlaying());
    EXPECT_EQ(tts.currentSentenceIndex(), 2);
    EXPECT_EQ(speech.speech.spoken.last(), u"John comes first."_s);
    EXPECT_EQ(controller->card().key(), std::nullopt);
    const auto parked = controller->states().viewStateFor(scripturePassageKey(mark));
    EXPECT_EQ(parked.playerState, PlayerState::paused);
    EXPECT_EQ(parked.position, 1000ms);
    EXPECT_EQ(device().state(), PlayerState::stopped);
    EXPECT_TRUE(ownsPlayback());
    // While the tab reads inline text, news from the shared audio device does not concern any card
    // of its own and is to be passed over.
    EXPECT_TRUE(controller->ignoreSharedAudioEvents());
}

// No voice speaks lo-LA here. A toggle asks for reading and gets a notice; a tap on a sentence is
// ignored without one, so the count stays at 1 after both calls.
TEST_F(UnderstandPlaybackTest, TextWithoutAVoiceIsNotReadAndSaysSo) {
    int notices = 0;
    QObject::connect(&controller->reading(), &InlineReading::voiceMissing, [&] { ++notices; });
    InlineText lao = stepText();
    lao.locale = u"lo-LA"_s;
    run(controller->reading().toggle(lao));
    run(controller->reading().speakFromSentence(lao, 1));
    EXPECT_EQ(notices, 1) << "a sentence tap stays silent";
    EXPECT_TRUE(speech.speech.spoken.isEmpty());
    EXPECT_FALSE(controller->audioPossible(false, u"lo-LA"_s));
    EXPECT_TRUE(controller->audioPossible(true, u"lo-LA"_s));
    EXPECT_TRUE(controller->shownText().shows(PlaybackTextContentType::fia, false));
}

// The sentences are numbered from 0: "First one.", "Second one!", the 120 letters, "Last.". Blanks
// around the block are ignored, and a long block is found by its beginning even if its tail
// differs. A block that is blank or not found gives 0, so reading starts at the top.
TEST_F(UnderstandPlaybackTest, FindsTheSentenceOfATappedBlock) {
    const QString longSentence = QString(120, u'a');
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
        EXPECT_EQ(sentenceIndexForBlockText(text, block), sentence) << block.left(20).toStdString();
    }
}

TEST_F(UnderstandPlaybackTest, AStepPlaysOnFromWhereItWasParkedAndOverAgainFromItsEnd) {
    const StepAudio audio = step();
    run(controller->steps().play(audio));
    // The length is set once the engine exists. The stop and the second play() then load the step
    // afresh, and the card takes over the 120 s.
    device().setDuration(120'000ms);
    run(controller->focus().stopAudio());
    run(controller->steps().play(audio));
    ASSERT_EQ(controller->card().duration(), 120'000ms);
    device().advanceTo(42'000ms);
    settle();
    run(controller->scripture().play(passage()));
    EXPECT_EQ(controller->states().viewStateFor(audio.key).position, 42'000ms);
    EXPECT_EQ(controller->states().viewStateFor(audio.key).playerState, PlayerState::paused);

    run(controller->steps().play(audio));
    EXPECT_EQ(device().source(), AudioSource::file(audio.audioUrl));
    EXPECT_EQ(device().position(), 42'000ms);
    EXPECT_EQ(controller->card().state(), PlayerState::playing);

    run(controller->steps().seekAbsolute(audio, 119'900ms));
    run(controller->steps().play(audio)); // Pause, within 200 ms of the end.
    ASSERT_EQ(controller->card().state(), PlayerState::paused);
    // 119,900 ms leaves only 100 ms of a 120,000 ms recording, which is inside the 200 ms margin.
    // Resuming there would end at once, so play() starts over from 0.
    run(controller->steps().play(audio));
    EXPECT_EQ(device().position(), 0ms);
    EXPECT_EQ(controller->card().state(), PlayerState::playing);

    device().complete();
    settle();
    EXPECT_EQ(controller->card().key(), std::nullopt);
    EXPECT_EQ(controller->states().viewStateFor(audio.key).playerState, PlayerState::stopped);
    EXPECT_FALSE(ownsPlayback());
}

// The stretch plays from 10,000 to 20,000 ms, then the card pauses and returns to 10,000 with the
// stretch still picked, so another play() repeats it. Reaching the end of a stretch is unlike
// reaching the end of the recording, which gives up the card.
TEST_F(UnderstandPlaybackTest, APickedStretchOfAStepPlaysOnceAndReturnsToItsStart) {
    const StepAudio audio = step();
    controller->steps().selectTimeRange(audio.key, 10'000, 10'080, 120'000);
    EXPECT_FALSE(controller->steps().range()) << "80 ms picks nothing";
    // The bounds come in reversed, as a drag to the left would give them, and are put in order.
    // The -1 in the window stands where a verse index would be, since a step has no verses.
    controller->steps().selectTimeRange(audio.key, 20'000, 10'000, 120'000);
    ASSERT_EQ(controller->steps().range()->window, (VerseWindow{-1, 10'000, 20'000}));

    run(controller->steps().play(audio));
    EXPECT_EQ(device().position(), 10'000ms);
    device().advanceTo(15'000ms);
    settle();
    EXPECT_EQ(controller->card().position(), 15'000ms);
    device().advanceTo(20'000ms);
    settle();
    EXPECT_EQ(controller->card().state(), PlayerState::paused);
    EXPECT_EQ(controller->card().position(), 10'000ms);
    EXPECT_FALSE(ownsPlayback());

    run(controller->steps().play(audio)); // Again from the start of the stretch.
    EXPECT_EQ(device().position(), 10'000ms);
    run(controller->steps().seekRelative(audio, 5));
    EXPECT_FALSE(controller->steps().range()) << "a seek clears the stretch";
    EXPECT_EQ(controller->card().state(), PlayerState::playing);
}

// Without a known length there is nothing to keep the seek within, so the position stays at 0. The
// step still becomes the active card, but a seek alone must not start it.
TEST_F(UnderstandPlaybackTest, ASeekOnAnIdleStepOfUnknownLengthStaysAtItsStart) {
    const StepAudio audio = step();
    run(controller->steps().seekRelative(audio, 5));
    EXPECT_EQ(controller->card().stepKey(), audio.key);
    EXPECT_EQ(controller->card().position(), 0ms);
    EXPECT_NE(controller->card().state(), PlayerState::playing);
}

// When the engine refuses, the step moves from the card to the inline reading, so the card has no
// step key while the reading is live under the same key. The last part takes a locale without a
// voice, where reading is no way out either and only the notice remains.
TEST_F(UnderstandPlaybackTest, AStepThatCannotBePlayedIsReadAloudOrSaysSo) {
    run(controller->steps().play(step()));
    device().failNextPlay();
    run(controller->focus().stopAudio());
    device().failNextPlay();
    run(controller->steps().play(step()));
    EXPECT_EQ(controller->card().stepKey(), QString()) << "no longer the active card";
    ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    EXPECT_EQ(speech.speech.spoken.last(), noteText);
    EXPECT_TRUE(controller->reading().isLive(step().key, noteText));

    QStringList notices;
    QObject::connect(controller.get(), &UnderstandPlaybackController::audioUnavailable,
                     [&](const QString& language) { notices.append(language); });
    StepAudio lao = step();
    lao.key = u"lao:mrk-1:2"_s;
    lao.language = u"lao"_s;
    lao.locale = u"lo-LA"_s;
    device().failNextPlay();
    run(controller->steps().play(lao));
    EXPECT_EQ(notices, QStringList{u"lao"_s});
}

// A step can be downloaded only if its file is remote, not yet cached, and a connection exists.
// The checks take these conditions one at a time, so each refusal has a single cause.
TEST_F(UnderstandPlaybackTest, DownloadsAStepForOfflineAndReportsFailedFiles) {
    const QString url = remote(u"/step2.mp3"_s);
    const QString key = step().key;
    EXPECT_TRUE(controller->stepDownloads().canDownload(key, url));
    EXPECT_FALSE(controller->stepDownloads().canDownload(key, root + u"/guides/eng/step2.mp3"_s));
    QList<std::pair<int, int>> failures;
    QObject::connect(&controller->stepDownloads(), &StepAudioDownloads::downloadFailed,
                     [&](int failed, int total) { failures.append({failed, total}); });
    run(controller->stepDownloads().download(key, url));
    EXPECT_TRUE(cache.isCached(url));
    EXPECT_FALSE(controller->stepDownloads().canDownload(key, url));
    EXPECT_TRUE(failures.isEmpty());

    server.setScript([](const ReceivedRequest&) { return ScriptedResponse{.status = 404}; });
    run(controller->stepDownloads().download(key, remote(u"/gone.mp3"_s)));
    // The pair is failed files and total files; a step with one address that answers 404 reports
    // one of one.
    EXPECT_EQ(failures, (QList<std::pair<int, int>>{{1, 1}}));

    network.setKinds({});
    settle();
    EXPECT_FALSE(controller->stepDownloads().canDownload(key, remote(u"/other.mp3"_s)));
}

// The server sends 4096 of 65,536 bytes and then holds the connection open, so the transfer can
// neither finish nor fail by itself. Only the cancel can end it, within the two seconds allowed.
TEST_F(UnderstandPlaybackTest, CancelStopsTheOneFileOfAStepAtOnce) {
    server.setScript([](const ReceivedRequest&) {
        return ScriptedResponse{
            .body = QByteArray(64 * 1024, 'x'), .cutAfter = 4096, .stallAtCut = true};
    });
    const QString key = step().key;
    QList<std::pair<int, int>> failures;
    QObject::connect(&controller->stepDownloads(), &StepAudioDownloads::downloadFailed,
                     [&](int failed, int total) { failures.append({failed, total}); });
    // Playing a step may have begun keeping a copy already; the download then joins it.
    for (const bool joinsCopyUnderWay : {false, true}) {
        const QString url = remote(joinsCopyUnderWay ? u"/joined.mp3"_s : u"/stalls.mp3"_s);
        // The count is taken anew in each round. The final comparison with requests + 1 shows in
        // the second round that the download joined the copy already under way instead of asking
        // the server again.
        const qsizetype requests = server.requests().size();
        if (joinsCopyUnderWay) {
            cache.cacheAudioInBackground(url);
            ASSERT_TRUE(waitUntil([&] { return server.requests().size() > requests; }));
        }
        auto download = controller->stepDownloads().download(key, url);
        ASSERT_TRUE(waitUntil([&] { return server.requests().size() > requests; }));
        settle();
        EXPECT_TRUE(controller->stepDownloads().isDownloading(key));
        controller->stepDownloads().cancel(key);
        EXPECT_TRUE(waitUntil([&] { return !controller->stepDownloads().isDownloading(key); }, 2s))
            << "the stalled transfer went on";
        // The download task has to finish after a cancel too; waiting for it also makes sure that
        // nothing of this round runs on into the next.
        await(std::move(download));
        EXPECT_FALSE(cache.isCached(url));
        EXPECT_EQ(server.requests().size(), requests + 1) << joinsCopyUnderWay;
    }
    EXPECT_TRUE(failures.isEmpty()) << "a cancelled download says nothing";
}

// Losing ownership pauses a playing card and saves its place. A reading that is already paused
// holds no ownership, so another player's start must change neither its position nor the speech
// service, which still keeps the text for resuming.
TEST_F(UnderstandPlaybackTest, AnotherPlayerPausesTheTabButLeavesAPausedReadingAlone) {
    const StepAudio audio = step();
    run(controller->steps().play(audio));
    device().advanceTo(7000ms);
    settle();
    rig.playback().coordinator().activate(u"reference:2:_:scripture:bsb"_s);
    settle();
    EXPECT_EQ(controller->card().state(), PlayerState::paused);
    EXPECT_EQ(device().state(), PlayerState::paused);
    EXPECT_EQ(controller->states().viewStateFor(audio.key).position, 7000ms);
    EXPECT_EQ(controller->states().savedStateFor(audio.key).playerState, PlayerState::paused);

    const ScripturePassage spoken = spokenPassage();
    run(controller->scripture().play(spoken));
    run(controller->scripture().play(spoken)); // Paused.
    ASSERT_TRUE(waitUntil([&] { return tts.isPaused(); }));
    const milliseconds shown = controller->card().position();
    rig.playback().coordinator().activate(u"take:other"_s);
    settle();
    EXPECT_EQ(controller->card().state(), PlayerState::paused);
    EXPECT_EQ(controller->card().position(), shown);
    EXPECT_TRUE(tts.isPaused());
}

// The step is launched without waiting for it, so the other player takes over while the start is
// still under way. The late answer of the engine must not set the card back to playing or take
// ownership back.
TEST_F(UnderstandPlaybackTest, AnotherPlayerStartingWhileACardStartsLeavesItPaused) {
    // The step has claimed playback and asked the engine to play, which has not said so yet.
    launch(controller->steps().play(step()));
    rig.playback().coordinator().activate(u"take:other"_s);
    settle();
    EXPECT_EQ(controller->card().state(), PlayerState::paused);
    EXPECT_EQ(device().state(), PlayerState::paused);
    EXPECT_TRUE(rig.playback().coordinator().isOwner(u"take:other"_s));
    run(controller->steps().play(step()));
    EXPECT_EQ(controller->card().state(), PlayerState::playing) << "it plays on when asked";
}

// The two controllers share every service and differ in their number, which gives each its own
// owner id. Starting the panel's step therefore reaches the tab through the coordinator as another
// player, and the tab pauses.
TEST_F(UnderstandPlaybackTest, TheRefinePanelsCopyOfTheTabSilencesTheTab) {
    UnderstandPlaybackController panel(
        {.playback = rig.playback(),
         .tts = tts,
         .state = install.state(),
         .connectivity = connectivity,
         .sources = sources,
         .cache = cache,
         .resourceRoot = [this] { return std::optional(root); },
         .translationLanguage = [](const QString&) { return u"eng"_s; }},
        3);
    EXPECT_EQ(panel.focus().ownerId(), u"understand:shared:3"_s);
    run(controller->scripture().play(passage()));
    ASSERT_EQ(controller->card().state(), PlayerState::playing);
    run(panel.steps().play(step()));
    EXPECT_EQ(panel.card().state(), PlayerState::playing);
    EXPECT_EQ(controller->card().state(), PlayerState::paused);
    EXPECT_TRUE(rig.playback().coordinator().isOwner(u"understand:shared:3"_s));
}

// The reading is paused rather than stopped, so playback is free for others while the step keeps
// its sentence and goes on from there when the user returns.
TEST_F(UnderstandPlaybackTest, LeavingTheTabPausesWhatIsReadAndGivesUpPlayback) {
    const InlineText note = stepText(u"otn:eng:mrk-1"_s);
    run(controller->reading().speakFromSentence(note, 1));
    ASSERT_TRUE(ownsPlayback());
    run(controller->focus().pauseForLeavingHostTab());
    ASSERT_TRUE(waitUntil([&] { return tts.isPaused(); }));
    EXPECT_FALSE(ownsPlayback());
    EXPECT_EQ(controller->reading().viewState(note.key, note.text),
              (InlineReadingState{true, true, false}));

    run(controller->reading().toggle(note));
    ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    EXPECT_EQ(tts.currentSentenceIndex(), 1);
}

// The scope names where saved states are kept, and it is handed in because the view may already
// have moved on. With false the playing card is parked there at 13,000 - 10,000 = 3000 ms; with
// true the states of that scope are dropped, even though no card is active by then.
TEST_F(UnderstandPlaybackTest, AViewChangeParksTheCardUnderTheScopeItWasPlayedIn) {
    const ScripturePassage mark = passage();
    const QString key = scripturePassageKey(mark);
    const QString scope = controller->states().scopeKey();
    EXPECT_EQ(scope, u"__global__"_s);
    run(controller->scripture().play(mark));
    device().advanceTo(13'000ms);
    settle();

    controller->focus().stopForViewChange(scope, false);
    settle();
    EXPECT_EQ(controller->card().key(), std::nullopt);
    EXPECT_EQ(device().state(), PlayerState::stopped);
    EXPECT_EQ(controller->states().savedStateFor(key, scope).playerState, PlayerState::paused);
    EXPECT_EQ(controller->states().savedStateFor(key, scope).position, 3000ms);

    // Another passage of the same project: its cards start afresh.
    controller->focus().stopForViewChange(scope, true);
    EXPECT_EQ(controller->states().savedStateFor(key, scope), PreservedPlaybackState{});
}

// The speech service is shared, so being active does not show who started it. The tab may stop it
// only for a reading of its own, which is why the same call leaves the first text alone and ends
// the second.
TEST_F(UnderstandPlaybackTest, AViewChangeStopsOnlyWhatTheTabReads) {
    // Another view reads aloud on the same service: the tab has no say over it.
    ASSERT_TRUE(await(tts.speak(u"Read by another view."_s)));
    settle();
    controller->focus().stopForViewChange(controller->states().scopeKey(), true);
    settle();
    EXPECT_TRUE(tts.isPlaying());
    EXPECT_FALSE(speech.speech.calls.contains(u"stop"_s));

    const InlineText note = stepText(u"otn:eng:mrk-1"_s);
    run(controller->reading().toggle(note));
    ASSERT_TRUE(controller->reading().isSpeaking());
    controller->focus().stopForViewChange(controller->states().scopeKey(), true);
    settle();
    EXPECT_FALSE(tts.isActive());
    EXPECT_FALSE(controller->reading().isActive());
}

// The view changes while the engine is held in the middle of a start. Once released, the start has
// to notice that it has been overtaken, or it would play sound for a card that no longer exists.
TEST_F(UnderstandPlaybackTest, AViewChangeDuringALoadLeavesTheEngineSilent) {
    const ScripturePassage mark = passage();
    const std::pair<const char*, std::function<QCoro::Task<>()>> starts[] = {
        {"passage", [&] { return controller->scripture().play(mark); }},
        {"step", [&] { return controller->steps().play(step()); }},
    };
    // The seek and the stop leave an idle engine in place, so that stall() has something to hold
    // in the first round.
    run(controller->scripture().seekAbsolute(mark, 0ms));
    run(controller->focus().stopAudio());
    for (const auto& [name, start] : starts) {
        Promise<> hold = device().stall();
        launch(start());
        settle();
        controller->focus().stopForViewChange(controller->states().scopeKey(), true);
        hold.resolve();
        settle();
        EXPECT_NE(device().state(), PlayerState::playing) << name;
        EXPECT_FALSE(ownsPlayback()) << name;
        EXPECT_EQ(controller->card().key(), std::nullopt) << name;
        EXPECT_EQ(controller->card().state(), PlayerState::stopped) << name;
    }
}

// The passage ends at 3000 ms of its second file, and its stop is held up. The step is started
// meanwhile, so when the stop at last completes it must clean up only the passage and not the new
// card, its source or its ownership.
TEST_F(UnderstandPlaybackTest, ACardStartedAsAPassageEndsKeepsPlaying) {
    const ScripturePassage mark = passage();
    run(controller->scripture().seekAbsolute(mark, 6500ms));
    run(controller->scripture().play(mark));
    ASSERT_EQ(controller->card().segment(), 1);
    Promise<> hold = device().stall();
    device().advanceTo(3000ms); // The passage is over: its stop waits on the engine.
    settle();
    launch(controller->steps().play(step()));
    settle();
    hold.resolve();
    settle();
    EXPECT_EQ(controller->card().stepKey(), step().key);
    EXPECT_EQ(controller->card().state(), PlayerState::playing);
    EXPECT_EQ(device().source(), AudioSource::file(step().audioUrl));
    EXPECT_TRUE(ownsPlayback());
    EXPECT_EQ(controller->states().viewStateFor(scripturePassageKey(mark)).position, 0ms);
}

// Collapsing takes two steps, a pause and then the change of state. The pause saves 11,500 -
// 10,000 = 1500 ms, and both have to be in place when the task ends.
TEST_F(UnderstandPlaybackTest, CollapsingAPlayingCardPausesItFirst) {
    const ScripturePassage mark = passage();
    const QString key = scripturePassageKey(mark);
    run(controller->focus().toggleExpanded(key));
    ASSERT_TRUE(controller->states().viewStateFor(key).isExpanded);
    run(controller->scripture().play(mark));
    device().advanceTo(11'500ms);
    settle();

    // The card's key as the caller had it may be gone before the pause ends.
    auto collapsing = controller->focus().toggleExpanded(QString(key));
    run(std::move(collapsing));
    EXPECT_FALSE(controller->states().viewStateFor(key).isExpanded);
    EXPECT_EQ(controller->card().state(), PlayerState::paused);
    EXPECT_EQ(device().state(), PlayerState::paused);
    EXPECT_EQ(controller->states().viewStateFor(key).position, 1500ms);
}

// The rates go round: 2.0 wraps to 0.75. From 1.1 the chip leads to 1.0 and not up to 1.25, so a
// rate set elsewhere finds its way back to the steps. The last cycle gives 1.25, which the device
// takes on at the next load.
TEST_F(UnderstandPlaybackTest, SpeedChipsStepThroughTheRatesAndLaterLoadsTakeThem) {
    install->settings().setPlaybackRate(2.0);
    run(controller->speeds().cycleAudio());
    EXPECT_EQ(install->settings().playbackRate(), 0.75);
    install->settings().setPlaybackRate(1.1);
    run(controller->speeds().cycleAudio());
    EXPECT_EQ(install->settings().playbackRate(), 1.0);
    run(controller->speeds().cycleAudio());
    run(controller->scripture().play(passage()));
    EXPECT_EQ(device().rate(), 1.25);
}

TEST_F(UnderstandPlaybackTest, TheTabGoingAwaySilencesWhatItStartedAndTouchesNothingAfter) {
    // The scripted engine never reports a position, so the stream never starts.
    const ScripturePassage mark = passage(remote(u"/mrk_002.mp3"_s));
    // 4000 ms is exactly the length of the first stretch and already belongs to the second, so the
    // remote file is the one being loaded.
    run(controller->scripture().seekAbsolute(mark, 4000ms));
    launch(controller->scripture().play(mark));
    settle();
    controller.reset();
    // Here the wait is expected to run out. The 800 ms give a timer left over from the controller
    // the chance to fire and start reading the passage aloud.
    EXPECT_FALSE(waitUntil([&] { return !speech.speech.spoken.isEmpty(); }, 800ms))
        << "a watchdog outlived the tab";
    EXPECT_FALSE(ownsPlayback());

    // The second controller covers the other case, going away while the voice is speaking. The
    // speech service outlives the controller, so the reading would go on if the controller did not
    // stop it.
    controller =
        std::make_unique<UnderstandPlaybackController>(understandServices(*this, *this, {}), 1);
    run(controller->reading().toggle(stepText()));
    ASSERT_TRUE(tts.isPlaying());
    controller.reset();
    EXPECT_TRUE(waitUntil([&] { return !tts.isActive(); }));
    EXPECT_FALSE(ownsPlayback());
}

} // namespace
} // namespace orvel::test
