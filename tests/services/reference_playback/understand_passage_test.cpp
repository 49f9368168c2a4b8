// A passage over its chapter files on the study tab, and what is played or read aloud when its
// audio cannot be had.

#include "models/references/reference_audio.h"
#include "models/spoken_text/sentences.h"
#include "providers/settings/settings_store.h"
#include "services/reference_playback/audio_source_choice.h"
#include "services/reference_playback/understand_playback_rig.h"
#include "support/audio/sound.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// Passage time joins the stretches end to end: 10–14 s of the first file become 0–4000 ms, and 0–3
// s of the second become 4000–7000 ms. The device is driven in file time and the card is read in
// passage time, so 12'500 in the first file must show as 2500, and 1600 in the second as 5600.
TEST_F(UnderstandPlaybackTest, PlaysAPassageOverTwoChapterFilesOnOneTimeline) {
    const ScripturePassage mark = passage();
    const QString key = scripturePassageKey(mark);
    EXPECT_EQ(key, u"scripture:BSB:MRK 1:1-4"_s);
    QList<int> verses;
    int foreignTicks = 0;
    QObject::connect(&controller->card(), &ActiveCard::highlightedVerseChanged,
                     [&](const QString&, int verse) { verses.append(verse); });
    // Adds one for a position reported under another key than the passage's. The file change at
    // the join and the end of the passage must not send one.
    QObject::connect(&controller->card(), &ActiveCard::positionChanged,
                     [&](const QString& card, auto, auto) { foreignTicks += card != key; });

    run(controller->scripture().play(mark));
    ASSERT_EQ(controller->card().state(), PlayerState::playing);
    EXPECT_EQ(controller->card().key(), key);
    EXPECT_EQ(device().source(), AudioSource::file(root + u"/bibles/bsb/mrk_001.mp3"_s));
    EXPECT_EQ(device().position(), 10'000ms);
    EXPECT_EQ(controller->card().duration(), 7000ms);
    EXPECT_TRUE(ownsPlayback());
    // Readied while the first stretch plays, at 0 ms because that is where the second stretch
    // begins in its own file.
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
    // The list grows with each signal, so a verse announced twice, or a fall back to verse 0 at
    // the join, would fail here as surely as a missing one.
    EXPECT_EQ(verses, (QList<int>{0, 1, 2, 3}));

    device().advanceTo(3000ms);
    settle();
    // The end frees the card, so it has no key left to ask by. What became of the passage is read
    // from the stored states, which put it back at 0 for the next play.
    EXPECT_EQ(controller->card().key(), std::nullopt);
    EXPECT_EQ(controller->states().viewStateFor(key).playerState, PlayerState::stopped);
    EXPECT_EQ(controller->states().viewStateFor(key).position, 0ms);
    EXPECT_FALSE(ownsPlayback());
    EXPECT_EQ(foreignTicks, 0);
}

TEST_F(UnderstandPlaybackTest, AChapterWithoutVerseTimesPlaysToTheEndOfItsFile) {
    // As a Bible whose chapter audio has no verse timings gives it: the whole file.
    ScripturePassage mark = passage();
    // An end of 0.0 leaves the stretch open; it does not mean a stretch of no length.
    mark.audioSegments = {{root + u"/bibles/bsb/mrk_001.mp3"_s, 0.0, 0.0}};
    mark.verseMarkers.clear();
    const QString key = scripturePassageKey(mark);
    // Playing a step first brings the audio device into being, so that there is one to give a
    // length to before the chapter is loaded.
    run(controller->steps().play(step()));
    device().setDuration(20'000ms);
    run(controller->scripture().play(mark));
    ASSERT_EQ(controller->card().state(), PlayerState::playing);
    EXPECT_EQ(controller->card().duration(), 20'000ms) << "as the engine said while it loaded";
    // 40 ms already lies past an end of 0, so a player that took the open end literally would
    // finish the chapter here.
    device().advanceTo(40ms);
    settle();
    EXPECT_EQ(controller->card().state(), PlayerState::playing) << "not over at its first report";
    device().advanceTo(3000ms);
    settle();
    EXPECT_EQ(controller->card().position(), 3000ms);
    // The skip is given in seconds and counts from the last reported position: 3000 + 5 × 1000 =
    // 8000 ms.
    run(controller->scripture().seekRelative(mark, 5));
    EXPECT_EQ(device().position(), 8000ms);

    // Parked and played again, it goes on from where it was, its length known.
    run(controller->steps().play(step()));
    EXPECT_EQ(controller->states().viewStateFor(key).position, 8000ms);
    run(controller->scripture().play(mark));
    EXPECT_EQ(device().position(), 8000ms);
    EXPECT_EQ(controller->card().duration(), 20'000ms);

    // With no end time to compare positions with, the chapter is over when the engine says that
    // the file has ended.
    device().complete();
    settle();
    EXPECT_EQ(controller->card().key(), std::nullopt);
    EXPECT_EQ(controller->states().viewStateFor(key).position, 0ms);

    // The stretch starts at 0.0 in its file, so track time and file time are the same and the
    // window comes back unshifted. The card is no longer active by now; picking does not need it
    // to be.
    controller->scriptureSelection().selectTimeRange(mark, 12'000, 15'000);
    EXPECT_EQ(controller->scriptureSelection().windowFor(mark),
              (VerseWindow{.startMs = 12'000, .endMs = 15'000}))
        << "a stretch dragged on the track is the file's";
}

// Before the engine has held its file, the chapter's length is not known, which cuts nothing short.
TEST_F(UnderstandPlaybackTest, AChapterWithoutVerseTimesSkipsOnBeforeItsLengthIsKnown) {
    ScripturePassage mark = passage();
    mark.audioSegments = {{root + u"/bibles/bsb/mrk_001.mp3"_s, 0.0, 0.0}};
    mark.verseMarkers.clear();
    run(controller->steps().play(step()));
    device().setDuration(20'000ms);
    // The chapter has not been loaded yet. A skip held within a length of 0 would stay at 0
    // instead of reaching 5000; the seek itself loads the file, after which the length is there.
    run(controller->scripture().seekRelative(mark, 5));
    EXPECT_EQ(device().position(), 5000ms);
    EXPECT_EQ(controller->card().position(), 5000ms);
    EXPECT_EQ(controller->card().duration(), 20'000ms);
}

// A card that has not played shows the whole length too: the file that the verse times leave open
// is measured on the device.
TEST_F(UnderstandPlaybackTest, AChapterWithoutVerseTimesOnTheDeviceIsMeasuredForItsCard) {
    ScripturePassage mark = passage();
    // The first stretch stays 10–14 s, which is 4000 ms; the second gets a real file of seven
    // seconds and an open end.
    mark.audioSegments[1] = {writeAudioFile(root + u"/bibles/bsb/mrk_002.wav"_s, tone(440, 7s)),
                             0.0, 0.0};
    // An open stretch adds nothing to the passage's own total, so this is the first stretch alone.
    ASSERT_EQ(mark.totalDuration(), 4000ms);
    // Measuring takes time, so the length is asked for until it is there: 4000 + 7000 = 11'000 ms.
    EXPECT_TRUE(
        waitUntil([&] { return controller->scripture().recordingLengthOf(mark) == 11'000; }));
    EXPECT_NE(controller->card().state(), PlayerState::playing);
}

TEST_F(UnderstandPlaybackTest, DropsPositionsOfAnotherFileAndOfTheEngineSettling) {
    const ScripturePassage mark = passage();
    // 4500 ms is 500 ms into the second file, so the reports below are measured against that
    // file's stretch, which ends at 3000.
    run(controller->scripture().seekAbsolute(mark, 4500ms));
    run(controller->scripture().play(mark));
    ASSERT_EQ(controller->card().segment(), 1);
    device().advanceTo(3300ms); // More than 250 ms past the stretch: another load's news.
    settle();
    EXPECT_EQ(controller->card().position(), 4500ms);
    EXPECT_EQ(controller->card().segment(), 1);
    // A report within the stretch is followed again after the dropped one: 4000 + 2000 = 6000.
    device().advanceTo(2000ms);
    settle();
    EXPECT_EQ(controller->card().position(), 6000ms);

    run(controller->scripture().play(mark)); // Pause.
    ASSERT_EQ(controller->card().state(), PlayerState::paused);
    device().advanceTo(1999ms);
    settle();
    EXPECT_EQ(controller->card().position(), 6000ms)
        << "a millisecond below, while paused, is settling";
    // Two milliseconds back is a real move and is followed, even while paused: 4000 + 1998 = 5998.
    device().advanceTo(1998ms);
    settle();
    EXPECT_EQ(controller->card().position(), 5998ms);

    device().advanceTo(3200ms); // Within 250 ms past the end: the passage is over.
    settle();
    EXPECT_EQ(controller->card().state(), PlayerState::stopped);
}

// The two cards take turns on one device. The one that gives way keeps its place in passage time,
// 12'000 − 10'000 = 2000, and coming back turns that into file time again, so playing resumes at
// 12'000 in the first file.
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
    // Parking works both ways: the step is now the one left paused.
    EXPECT_EQ(controller->states().viewStateFor(u"eng:mrk-1:2"_s).playerState, PlayerState::paused);
}

TEST_F(UnderstandPlaybackTest, ReadsAloudWhenTheRecordingCannotBeHadBeforeAnyLoad) {
    // An empty network list means no connection; readsAloud is the choice expected for a passage
    // that has to be streamed.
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

    // The connection is still down from the check above and the preference is that of the last
    // case, so being offline alone decides for reading aloud.
    run(controller->scripture().play(streamed));
    EXPECT_TRUE(controller->card().readsScriptureAloud());
    // The device is looked at only if a player exists, so the order of the two conditions matters.
    // Either none was made or it was never called.
    EXPECT_TRUE(rig.devices().players().isEmpty() || device().calls().isEmpty());
    // One verse is handed to the voice at a time, so just the first has been spoken so far.
    EXPECT_EQ(speech.speech.spoken, QStringList{u"The beginning of the good news."_s});
    // The mode holds while the card is active, whatever the connection does.
    network.setKinds({ConnectionKind::wifi});
    settle();
    // Chosen afresh, this passage would now stream, as in the online case above. The active card
    // keeps the way it started, so a reading is not broken off when a connection returns.
    EXPECT_TRUE(controller->modes().passageUsesTts(streamed));
}

TEST_F(UnderstandPlaybackTest, OnlyWebAddressesAndFilesOfInstalledContentArePlayed) {
    // The web scheme is matched whatever its case and with a space before it. A file has to lie
    // below the root once its path is resolved, which rules out climbing out with "..", and a
    // sibling folder whose name merely begins like the root does not count.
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
        EXPECT_EQ(isPlayableContentAudio(address, root), playable) << address.toStdString();
    }
    EXPECT_FALSE(isPlayableContentAudio(root + u"/a.mp3"_s, {}));

    ScripturePassage foreign = passage();
    foreign.audioSegments = {{u"/etc/passwd"_s, 0.0, 7.0}};
    EXPECT_TRUE(controller->modes().scriptureShouldUseTts(foreign));
    // The passage still has its text, so play goes to the voice and the refused address never
    // becomes the device's source.
    run(controller->scripture().play(foreign));
    EXPECT_TRUE(rig.devices().players().isEmpty() || !device().source());

    QStringList notices;
    QObject::connect(controller.get(), &UnderstandPlaybackController::audioUnavailable,
                     [&](const QString& language) { notices.append(language); });
    StepAudio outside = step(u"/etc/passwd"_s);
    EXPECT_TRUE(controller->steps().usesTts(outside));
    EXPECT_FALSE(controller->steps().usesTts(step()));
    // Without text to speak, the step has neither a recording nor a reading left. Play then
    // reports the language once and loads nothing.
    outside.speechText.clear();
    run(controller->steps().play(outside));
    EXPECT_EQ(notices, QStringList{u"eng"_s});
    EXPECT_TRUE(rig.devices().players().isEmpty() || !device().source());
}

TEST_F(UnderstandPlaybackTest, AnEngineThatRefusesThePassageFallsBackToReadingIt) {
    const ScripturePassage mark = passage();
    // The seek loads the passage, so that there is a device to tell that its next play fails.
    // Staying at 0 makes the fallback begin with the first verse.
    run(controller->scripture().seekAbsolute(mark, 0ms));
    device().failNextPlay();
    run(controller->scripture().play(mark));
    EXPECT_TRUE(controller->card().readsScriptureAloud());
    EXPECT_EQ(speech.speech.spoken, QStringList{u"The beginning of the good news."_s});
    EXPECT_EQ(controller->card().state(), PlayerState::playing);
}

TEST_F(UnderstandPlaybackTest, ASpeechEngineThatNeverStartsReturnsTheCardToItsStart) {
    speech.speech.startsByItself = false;
    const ScripturePassage spoken = spokenPassage();
    // Starting away from 0 makes the return to the start visible below.
    run(controller->scripture().seekAbsolute(spoken, 5000ms));
    run(controller->scripture().play(spoken));
    // The card shows playing, and claims playback, as soon as the text is handed over, before the
    // voice has begun. If it does not begin in time, the start is given up and all of that is
    // undone.
    ASSERT_EQ(controller->card().state(), PlayerState::playing);
    ASSERT_TRUE(ownsPlayback());
    ASSERT_TRUE(waitUntil([&] { return controller->card().state() == PlayerState::stopped; }));
    const auto state = controller->states().viewStateFor(scripturePassageKey(spoken));
    EXPECT_EQ(state.position, 0ms);
    // The verse index goes back along with the position, so the two agree on where the next
    // reading begins.
    EXPECT_EQ(state.scriptureTtsVerseIndex, 0);
    EXPECT_FALSE(ownsPlayback());
    EXPECT_FALSE(tts.isActive());
}

} // namespace
} // namespace orvel::test
