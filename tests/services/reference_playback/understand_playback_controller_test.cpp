#include "services/reference_playback/understand_playback_controller.h"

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

namespace orvel {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using test::await;
using test::markOne;
using test::waitUntil;

const QString noteText =
    u"Mark begins at the Jordan. He says nothing of a birth. John comes first."_s;

class UnderstandPlaybackTest : public testing::Test, protected test::PassageRigs {
protected:
    UnderstandPlaybackTest() {
        controller = std::make_unique<UnderstandPlaybackController>(
            test::understandServices(*this, *this,
                                     [](const QString& code) {
                                         return code == u"bsb"   ? u"eng"_s
                                                : code == u"lsv" ? u"lao"_s
                                                                 : QString();
                                     }),
            1, PlaybackTimings{.streamStartLimit = 400ms, .ttsStartLimit = 400ms});
    }
    ~UnderstandPlaybackTest() override {
        controller.reset();
        server.dropConnections();
        settle();
    }

    [[nodiscard]] StepAudio step(QString url = {}) const {
        return {.key = u"eng:mrk-1:2"_s,
                .audioUrl = url.isEmpty() ? root + u"/guides/eng/step2.mp3"_s : url,
                .language = u"eng"_s,
                .locale = u"en-US"_s,
                .speechText = noteText};
    }
    [[nodiscard]] bool ownsPlayback() {
        return rig.playback().coordinator().isOwner(u"understand:shared:1"_s);
    }

    std::unique_ptr<UnderstandPlaybackController> controller;
};

TEST_F(UnderstandPlaybackTest, PlaysAPassageOverTwoChapterFilesOnOneTimeline) {
    const ScripturePassage mark = passage();
    const QString key = UnderstandPlaybackController::scriptureKey(mark);
    EXPECT_EQ(key, u"scripture:BSB:MRK 1:1-4"_s);
    QList<int> verses;
    int foreignTicks = 0;
    QObject::connect(controller.get(), &UnderstandPlaybackController::highlightedVerseChanged,
                     [&](const QString&, int verse) { verses.append(verse); });
    QObject::connect(controller.get(), &UnderstandPlaybackController::positionChanged,
                     [&](const QString& card, auto, auto) { foreignTicks += card != key; });

    run(controller->playScripture(mark));
    ASSERT_EQ(controller->playerState(), PlayerState::playing);
    EXPECT_EQ(controller->currentPlaybackKey(), key);
    EXPECT_EQ(device().source(), AudioSource::file(root + u"/bibles/bsb/mrk_001.mp3"_s));
    EXPECT_EQ(device().position(), 10'000ms);
    EXPECT_EQ(controller->duration(), 7000ms);
    EXPECT_TRUE(ownsPlayback());
    EXPECT_EQ(device().preloaded(),
              std::pair(AudioSource::file(root + u"/bibles/bsb/mrk_002.mp3"_s), 0ms))
        << "the second file is not ready at the join";

    device().advanceTo(12'500ms);
    settle();
    EXPECT_EQ(controller->position(), 2500ms);
    device().advanceTo(14'000ms); // The first stretch is over: on to the second file.
    settle();
    EXPECT_EQ(device().source(), AudioSource::file(root + u"/bibles/bsb/mrk_002.mp3"_s));
    EXPECT_EQ(controller->currentSegment(), 1);
    EXPECT_EQ(controller->position(), 4000ms) << "no jump back to the start";
    EXPECT_EQ(controller->playerState(), PlayerState::playing);
    device().advanceTo(1600ms);
    settle();
    EXPECT_EQ(controller->position(), 5600ms);
    EXPECT_EQ(verses, (QList<int>{0, 1, 2, 3}));

    device().advanceTo(3000ms);
    settle();
    EXPECT_EQ(controller->currentPlaybackKey(), std::nullopt);
    EXPECT_EQ(controller->viewStateFor(key).playerState, PlayerState::stopped);
    EXPECT_EQ(controller->viewStateFor(key).position, 0ms);
    EXPECT_FALSE(ownsPlayback());
    EXPECT_EQ(foreignTicks, 0);
}

TEST_F(UnderstandPlaybackTest, DropsPositionsOfAnotherFileAndOfTheEngineSettling) {
    const ScripturePassage mark = passage();
    run(controller->seekScriptureAbsolute(mark, 4500ms));
    run(controller->playScripture(mark));
    ASSERT_EQ(controller->currentSegment(), 1);
    device().advanceTo(3300ms); // More than 250 ms past the stretch: another load's news.
    settle();
    EXPECT_EQ(controller->position(), 4500ms);
    EXPECT_EQ(controller->currentSegment(), 1);
    device().advanceTo(2000ms);
    settle();
    EXPECT_EQ(controller->position(), 6000ms);

    run(controller->playScripture(mark)); // Pause.
    ASSERT_EQ(controller->playerState(), PlayerState::paused);
    device().advanceTo(1999ms);
    settle();
    EXPECT_EQ(controller->position(), 6000ms) << "a millisecond below, while paused, is settling";
    device().advanceTo(1998ms);
    settle();
    EXPECT_EQ(controller->position(), 5998ms);

    device().advanceTo(3200ms); // Within 250 ms past the end: the passage is over.
    settle();
    EXPECT_EQ(controller->playerState(), PlayerState::stopped);
}

TEST_F(UnderstandPlaybackTest, AStepPlayedMeanwhileLeavesThePassagePausedToResumeInPlace) {
    const ScripturePassage mark = passage();
    const QString key = UnderstandPlaybackController::scriptureKey(mark);
    run(controller->playScripture(mark));
    device().advanceTo(12'000ms);
    settle();

    run(controller->playStep(step()));
    EXPECT_EQ(controller->activeKey(), u"eng:mrk-1:2"_s);
    EXPECT_EQ(controller->playerState(), PlayerState::playing);
    EXPECT_EQ(device().source(), AudioSource::file(root + u"/guides/eng/step2.mp3"_s));
    EXPECT_EQ(controller->viewStateFor(key).playerState, PlayerState::paused);
    EXPECT_EQ(controller->viewStateFor(key).position, 2000ms);

    run(controller->playScripture(mark));
    EXPECT_EQ(controller->currentPlaybackKey(), key);
    EXPECT_EQ(device().source(), AudioSource::file(root + u"/bibles/bsb/mrk_001.mp3"_s));
    EXPECT_EQ(device().position(), 12'000ms);
    EXPECT_EQ(controller->playerState(), PlayerState::playing);
    EXPECT_EQ(controller->viewStateFor(u"eng:mrk-1:2"_s).playerState, PlayerState::paused);
}

TEST_F(UnderstandPlaybackTest, TwoLongPressedVersesPlayAcrossTheJoinAndWaitAtTheirStart) {
    const ScripturePassage mark = passage();
    controller->handleScriptureVerseLongPress(mark, 3);
    ASSERT_EQ(controller->scriptureSelectionFor(mark)->anchor, 3);
    controller->handleScriptureVerseLongPress(mark, 1);
    const auto selection = controller->scriptureSelectionFor(mark);
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->window, (VerseWindow{1, 2000, 7000}));
    EXPECT_EQ(selection->anchor, std::nullopt);
    controller->handleScriptureVerseLongPress(mark, 1);
    controller->handleScriptureVerseLongPress(mark, 2);
    ASSERT_EQ(controller->scriptureSelectionFor(mark)->window, (VerseWindow{1, 2000, 5500}));

    run(controller->playScripture(mark));
    EXPECT_EQ(device().position(), 12'000ms);
    device().advanceTo(14'000ms);
    settle();
    ASSERT_EQ(controller->currentSegment(), 1);
    device().advanceTo(1500ms); // The end of verse 3.
    ASSERT_TRUE(waitUntil([&] { return controller->currentSegment() == 0; }));
    settle();
    EXPECT_EQ(controller->playerState(), PlayerState::paused);
    EXPECT_EQ(controller->position(), 2000ms);
    EXPECT_EQ(controller->previewWindow(), std::nullopt);
    EXPECT_TRUE(controller->scriptureSelectionFor(mark)) << "the selection stays to play again";

    // A verse inside the selection only clears it; a seek moves and keeps the pause.
    run(controller->navigateToScriptureVerse(mark, 2));
    EXPECT_FALSE(controller->scriptureSelection());
    EXPECT_EQ(controller->position(), 2000ms);
    run(controller->seekScriptureRelative(mark, 5));
    EXPECT_EQ(controller->position(), 7000ms) << "clamped to the passage";
    EXPECT_EQ(controller->playerState(), PlayerState::paused);

    controller->selectScriptureTimeRange(mark, 5000, 4920);
    EXPECT_FALSE(controller->scriptureSelection()) << "80 ms is too short to hear";
    controller->selectScriptureTimeRange(mark, 5000, 2000);
    EXPECT_EQ(controller->scriptureSelection()->window, (VerseWindow{-1, 2000, 5000}));
}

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
        network.setKinds(each.network);
        install->settings().setAudioSourcePreference(each.preference);
        settle();
        EXPECT_EQ(controller->scriptureShouldUseTts(streamed), each.readsAloud) << each.name;
    }
    ScripturePassage local = passage();
    network.setKinds({});
    settle();
    EXPECT_FALSE(controller->scriptureShouldUseTts(local)) << "a file of installed content plays";

    run(controller->playScripture(streamed));
    EXPECT_TRUE(controller->activeScriptureUsesTts());
    EXPECT_TRUE(rig.devices().players().isEmpty() || device().calls().isEmpty());
    EXPECT_EQ(speech.speech.spoken, QStringList{u"The beginning of the good news."_s});
    // The mode holds while the card is active, whatever the connection does.
    network.setKinds({ConnectionKind::wifi});
    settle();
    EXPECT_TRUE(controller->passageUsesTts(streamed));
}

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
        EXPECT_EQ(UnderstandPlaybackController::isPlayableContentAudio(address, root), playable)
            << address.toStdString();
    }
    EXPECT_FALSE(UnderstandPlaybackController::isPlayableContentAudio(root + u"/a.mp3"_s, {}));

    ScripturePassage foreign = passage();
    foreign.audioSegments = {{u"/etc/passwd"_s, 0.0, 7.0}};
    EXPECT_TRUE(controller->scriptureShouldUseTts(foreign));
    run(controller->playScripture(foreign));
    EXPECT_TRUE(rig.devices().players().isEmpty() || !device().source());

    QStringList notices;
    QObject::connect(controller.get(), &UnderstandPlaybackController::audioUnavailable,
                     [&](const QString& language) { notices.append(language); });
    StepAudio outside = step(u"/etc/passwd"_s);
    EXPECT_TRUE(controller->stepUsesTts(outside));
    EXPECT_FALSE(controller->stepUsesTts(step()));
    outside.speechText.clear();
    run(controller->playStep(outside));
    EXPECT_EQ(notices, QStringList{u"eng"_s});
    EXPECT_TRUE(rig.devices().players().isEmpty() || !device().source());
}

TEST_F(UnderstandPlaybackTest, AStreamThatStartedOrACachedCopyIsNeverGivenUp) {
    const ScripturePassage mark = passage(remote(u"/mrk_002.mp3"_s));
    run(controller->seekScriptureAbsolute(mark, 4000ms));
    run(controller->playScripture(mark));
    device().advanceTo(100ms);
    EXPECT_FALSE(waitUntil([&] { return controller->activeScriptureUsesTts(); }, 1s));
    run(controller->stopAudio());

    // The stream was kept meanwhile.
    ASSERT_TRUE(waitUntil([&] { return cache.isCached(remote(u"/mrk_002.mp3"_s)); }));
    run(controller->seekScriptureAbsolute(mark, 4000ms));
    run(controller->playScripture(mark));
    EXPECT_EQ(device().source(),
              AudioSource::file(*cacheService.localPath(remote(u"/mrk_002.mp3"_s))));
    EXPECT_FALSE(waitUntil([&] { return controller->activeScriptureUsesTts(); }, 1s));
    EXPECT_EQ(controller->playerState(), PlayerState::playing);
}

TEST_F(UnderstandPlaybackTest, AnEngineThatRefusesThePassageFallsBackToReadingIt) {
    const ScripturePassage mark = passage();
    run(controller->seekScriptureAbsolute(mark, 0ms));
    device().failNextPlay();
    run(controller->playScripture(mark));
    EXPECT_TRUE(controller->activeScriptureUsesTts());
    EXPECT_EQ(speech.speech.spoken, QStringList{u"The beginning of the good news."_s});
    EXPECT_EQ(controller->playerState(), PlayerState::playing);
}

TEST_F(UnderstandPlaybackTest, ASpeechEngineThatNeverStartsReturnsTheCardToItsStart) {
    speech.speech.startsByItself = false;
    const ScripturePassage spoken = spokenPassage();
    run(controller->seekScriptureAbsolute(spoken, 5000ms));
    run(controller->playScripture(spoken));
    ASSERT_EQ(controller->playerState(), PlayerState::playing);
    ASSERT_TRUE(ownsPlayback());
    ASSERT_TRUE(waitUntil([&] { return controller->playerState() == PlayerState::stopped; }, 3s));
    const auto state = controller->viewStateFor(UnderstandPlaybackController::scriptureKey(spoken));
    EXPECT_EQ(state.position, 0ms);
    EXPECT_EQ(state.scriptureTtsVerseIndex, 0);
    EXPECT_FALSE(ownsPlayback());
    EXPECT_FALSE(tts.isActive());
}

TEST_F(UnderstandPlaybackTest, ASeekReadAloudStartsTheVerseThatHoldsIt) {
    const ScripturePassage spoken = spokenPassage();
    const QList<qint64> offsets = controller->playbackMarkerOffsets(spoken);
    ASSERT_EQ(offsets.size(), 4);
    run(controller->playScripture(spoken));
    run(controller->seekScriptureAbsolute(spoken, std::chrono::milliseconds(offsets[2] - 1)));
    EXPECT_EQ(controller->position().count(), offsets[1]);
    EXPECT_EQ(speech.speech.spoken.last(), u"As it is written in the prophets."_s);
    run(controller->seekScriptureAbsolute(spoken, std::chrono::milliseconds(offsets[2])));
    EXPECT_EQ(controller->position().count(), offsets[2]);
    EXPECT_EQ(speech.speech.spoken.last(), u"A voice of one calling in the wilderness."_s);
    EXPECT_EQ(controller->highlightedVerseIndex(), 2);
    // No stretch of time can be picked on a passage read aloud.
    controller->selectScriptureTimeRange(spoken, 0, 3000);
    EXPECT_FALSE(controller->scriptureSelection());
}

TEST_F(UnderstandPlaybackTest, ASpeedChangeKeepsThePlaceInTheVerse) {
    const ScripturePassage spoken = spokenPassage();
    const QString key = UnderstandPlaybackController::scriptureKey(spoken);
    run(controller->playScripture(spoken));
    run(controller->navigateToScriptureVerse(spoken, 2));
    ASSERT_TRUE(waitUntil([&] {
        const QList<qint64> offsets = controller->playbackMarkerOffsets(spoken);
        return controller->position().count() > offsets[2] + 300;
    }));
    run(controller->playScripture(spoken)); // Pause in verse 3.
    ASSERT_EQ(controller->playerState(), PlayerState::paused);
    const QList<qint64> before = controller->playbackMarkerOffsets(spoken);
    const double share =
        double(controller->position().count() - before[2]) / double(before[3] - before[2]);

    run(controller->cycleScriptureTtsSpeed(spoken));
    EXPECT_EQ(install->settings().ttsSpeechRate(), 1.25);
    const QList<qint64> after = controller->playbackMarkerOffsets(spoken);
    EXPECT_NEAR(double(controller->position().count() - after[2]) / double(after[3] - after[2]),
                share, 0.02);
    EXPECT_EQ(controller->savedPlaybackStateFor(key).position, controller->position());

    // Playing on, verse 3 is read again at the new rate from its start.
    const int spokenBefore = int(speech.speech.spoken.size());
    run(controller->playScripture(spoken));
    EXPECT_EQ(controller->playerState(), PlayerState::playing);
    EXPECT_EQ(controller->scriptureTtsVerseIndex(), 2);
    EXPECT_EQ(speech.speech.spoken.size(), spokenBefore + 1);
    EXPECT_EQ(speech.speech.spoken.last(), u"A voice of one calling in the wilderness."_s);
}

InlineText stepText(QString key = u"eng:mrk-1:0"_s, QString text = noteText) {
    return {.key = std::move(key), .text = std::move(text), .locale = u"en-US"_s};
}

TEST_F(UnderstandPlaybackTest, AStepReadAloudIsParkedAtItsSentenceAndGoesOnFromThere) {
    const InlineText first = stepText();
    const InlineText second =
        stepText(u"eng:mrk-1:1"_s, u"Tell the passage again. Who is in it?"_s);
    QList<int> sentences;
    QObject::connect(controller.get(), &UnderstandPlaybackController::spokenSentenceChanged,
                     [&](const QString& key, int sentence) {
                         if (key == first.key) {
                             sentences.append(sentence);
                         }
                     });
    const StepAudio audio{.key = first.key,
                          .audioUrl = root + u"/guides/eng/step0.mp3"_s,
                          .locale = first.locale,
                          .speechText = first.text};
    EXPECT_FALSE(controller->stepUsesTts(audio));
    run(controller->toggleInlineTts(first));
    ASSERT_TRUE(tts.isPlaying());
    EXPECT_TRUE(controller->stepUsesTts(audio)) << "a step being read stays read aloud";
    EXPECT_TRUE(controller->hasSpeakingInlineTts());
    EXPECT_TRUE(ownsPlayback());
    EXPECT_EQ(controller->inlineTtsViewState(first.key, first.text),
              (InlineReadingState{true, false, true}));
    voice().reach(u"nothing"_s);
    settle();
    EXPECT_EQ(sentences, (QList<int>{0, 1}));

    run(controller->toggleInlineTts(second));
    ASSERT_TRUE(waitUntil([&] { return tts.currentText() == second.text && tts.isPlaying(); }));
    const PreservedPlaybackState parked = controller->savedPlaybackStateFor(first.key);
    EXPECT_EQ(parked.playerState, PlayerState::paused);
    EXPECT_EQ(parked.ttsSentenceIndex, 1);
    EXPECT_EQ(controller->inlineTtsViewState(first.key, first.text),
              (InlineReadingState{true, true, false}));

    run(controller->toggleInlineTts(first));
    ASSERT_TRUE(waitUntil([&] { return tts.currentText() == first.text && tts.isPlaying(); }));
    EXPECT_EQ(tts.currentSentenceIndex(), 1);
    EXPECT_EQ(speech.speech.spoken.last(), u"He says nothing of a birth. John comes first."_s);
    EXPECT_EQ(controller->savedPlaybackStateFor(second.key).playerState, PlayerState::paused);

    // Read to its end, the step is idle again and starts from the top next time.
    finishUtterance();
    EXPECT_EQ(controller->inlineTtsViewState(first.key, first.text), InlineReadingState{});
    EXPECT_EQ(controller->savedPlaybackStateFor(first.key).ttsSentenceIndex, -1);
    EXPECT_FALSE(ownsPlayback());
    run(controller->toggleInlineTts(first));
    EXPECT_EQ(speech.speech.spoken.last(), first.text);
}

TEST_F(UnderstandPlaybackTest, PausingAndResumingAStepGoesOnWithTheSameUtterance) {
    const InlineText first = stepText();
    run(controller->toggleInlineTts(first));
    voice().reach(u"nothing"_s);
    settle();
    run(controller->toggleInlineTts(first));
    ASSERT_TRUE(waitUntil([&] { return tts.isPaused(); }));
    EXPECT_FALSE(ownsPlayback());

    run(controller->toggleInlineTts(first));
    ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    EXPECT_EQ(speech.speech.spoken.last(), u"nothing of a birth. John comes first."_s)
        << "goes on from the word it was paused at";
    EXPECT_TRUE(ownsPlayback());

    // After a change of speed the paused text cannot be resumed: it is read from where it was.
    run(controller->toggleInlineTts(first));
    ASSERT_TRUE(waitUntil([&] { return tts.isPaused(); }));
    run(controller->cycleTtsSpeed());
    run(controller->toggleInlineTts(first));
    ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    EXPECT_EQ(speech.speech.spoken.last(), u"He says nothing of a birth. John comes first."_s);
}

TEST_F(UnderstandPlaybackTest, ASentenceTapReadsFromThereAndParksAPlayingPassage) {
    const ScripturePassage mark = passage();
    run(controller->playScripture(mark));
    device().advanceTo(11'000ms);
    settle();

    const InlineText note = stepText(u"otn:eng:mrk-1"_s);
    run(controller->speakInlineTtsFromSentence(note, 2));
    ASSERT_TRUE(tts.isPlaying());
    EXPECT_EQ(tts.currentSentenceIndex(), 2);
    EXPECT_EQ(speech.speech.spoken.last(), u"John comes first."_s);
    EXPECT_EQ(controller->currentPlaybackKey(), std::nullopt);
    const auto parked = controller->viewStateFor(UnderstandPlaybackController::scriptureKey(mark));
    EXPECT_EQ(parked.playerState, PlayerState::paused);
    EXPECT_EQ(parked.position, 1000ms);
    EXPECT_EQ(device().state(), PlayerState::stopped);
    EXPECT_TRUE(ownsPlayback());
    EXPECT_TRUE(controller->ignoreSharedAudioEvents());
}

TEST_F(UnderstandPlaybackTest, TextWithoutAVoiceIsNotReadAndSaysSo) {
    int notices = 0;
    QObject::connect(controller.get(), &UnderstandPlaybackController::voiceMissing,
                     [&] { ++notices; });
    InlineText lao = stepText();
    lao.locale = u"lo-LA"_s;
    run(controller->toggleInlineTts(lao));
    run(controller->speakInlineTtsFromSentence(lao, 1));
    EXPECT_EQ(notices, 1) << "a sentence tap stays silent";
    EXPECT_TRUE(speech.speech.spoken.isEmpty());
    EXPECT_FALSE(controller->audioPossible(false, u"lo-LA"_s));
    EXPECT_TRUE(controller->audioPossible(true, u"lo-LA"_s));
    EXPECT_TRUE(controller->effectiveShowText(PlaybackTextContentType::fia, false));
}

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
    run(controller->playStep(audio));
    device().setDuration(120'000ms);
    run(controller->stopAudio());
    run(controller->playStep(audio));
    ASSERT_EQ(controller->duration(), 120'000ms);
    device().advanceTo(42'000ms);
    settle();
    run(controller->playScripture(passage()));
    EXPECT_EQ(controller->viewStateFor(audio.key).position, 42'000ms);
    EXPECT_EQ(controller->viewStateFor(audio.key).playerState, PlayerState::paused);

    run(controller->playStep(audio));
    EXPECT_EQ(device().source(), AudioSource::file(audio.audioUrl));
    EXPECT_EQ(device().position(), 42'000ms);
    EXPECT_EQ(controller->playerState(), PlayerState::playing);

    run(controller->seekStepAbsolute(audio, 119'900ms));
    run(controller->playStep(audio)); // Pause, within 200 ms of the end.
    ASSERT_EQ(controller->playerState(), PlayerState::paused);
    run(controller->playStep(audio));
    EXPECT_EQ(device().position(), 0ms);
    EXPECT_EQ(controller->playerState(), PlayerState::playing);

    device().complete();
    settle();
    EXPECT_EQ(controller->currentPlaybackKey(), std::nullopt);
    EXPECT_EQ(controller->viewStateFor(audio.key).playerState, PlayerState::stopped);
    EXPECT_FALSE(ownsPlayback());
}

TEST_F(UnderstandPlaybackTest, APickedStretchOfAStepPlaysOnceAndReturnsToItsStart) {
    const StepAudio audio = step();
    controller->selectStepTimeRange(audio.key, 10'000, 10'080, 120'000);
    EXPECT_FALSE(controller->stepRange()) << "80 ms picks nothing";
    controller->selectStepTimeRange(audio.key, 20'000, 10'000, 120'000);
    ASSERT_EQ(controller->stepRange()->window, (VerseWindow{-1, 10'000, 20'000}));

    run(controller->playStep(audio));
    EXPECT_EQ(device().position(), 10'000ms);
    device().advanceTo(15'000ms);
    settle();
    EXPECT_EQ(controller->position(), 15'000ms);
    device().advanceTo(20'000ms);
    settle();
    EXPECT_EQ(controller->playerState(), PlayerState::paused);
    EXPECT_EQ(controller->position(), 10'000ms);
    EXPECT_FALSE(ownsPlayback());

    run(controller->playStep(audio)); // Again from the start of the stretch.
    EXPECT_EQ(device().position(), 10'000ms);
    run(controller->seekStepRelative(audio, 5));
    EXPECT_FALSE(controller->stepRange()) << "a seek clears the stretch";
    EXPECT_EQ(controller->playerState(), PlayerState::playing);
}

TEST_F(UnderstandPlaybackTest, ASeekOnAnIdleStepOfUnknownLengthStaysAtItsStart) {
    const StepAudio audio = step();
    run(controller->seekStepRelative(audio, 5));
    EXPECT_EQ(controller->activeKey(), audio.key);
    EXPECT_EQ(controller->position(), 0ms);
    EXPECT_NE(controller->playerState(), PlayerState::playing);
}

TEST_F(UnderstandPlaybackTest, AStepThatCannotBePlayedIsReadAloudOrSaysSo) {
    run(controller->playStep(step()));
    device().failNextPlay();
    run(controller->stopAudio());
    device().failNextPlay();
    run(controller->playStep(step()));
    EXPECT_EQ(controller->activeKey(), QString()) << "no longer the active card";
    ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    EXPECT_EQ(speech.speech.spoken.last(), noteText);
    EXPECT_TRUE(controller->isLiveInlineTts(step().key, noteText));

    QStringList notices;
    QObject::connect(controller.get(), &UnderstandPlaybackController::audioUnavailable,
                     [&](const QString& language) { notices.append(language); });
    StepAudio lao = step();
    lao.key = u"lao:mrk-1:2"_s;
    lao.language = u"lao"_s;
    lao.locale = u"lo-LA"_s;
    device().failNextPlay();
    run(controller->playStep(lao));
    EXPECT_EQ(notices, QStringList{u"lao"_s});
}

TEST_F(UnderstandPlaybackTest, DownloadsAStepForOfflineAndReportsFailedFiles) {
    const QString url = remote(u"/step2.mp3"_s);
    const QString key = step().key;
    EXPECT_TRUE(controller->canDownloadStepAudio(key, url));
    EXPECT_FALSE(controller->canDownloadStepAudio(key, root + u"/guides/eng/step2.mp3"_s));
    QList<std::pair<int, int>> failures;
    QObject::connect(controller.get(), &UnderstandPlaybackController::stepDownloadFailed,
                     [&](int failed, int total) { failures.append({failed, total}); });
    run(controller->downloadStepAudio(key, url));
    EXPECT_TRUE(cache.isCached(url));
    EXPECT_FALSE(controller->canDownloadStepAudio(key, url));
    EXPECT_TRUE(failures.isEmpty());

    server.setScript(
        [](const test::ReceivedRequest&) { return test::ScriptedResponse{.status = 404}; });
    run(controller->downloadStepAudio(key, remote(u"/gone.mp3"_s)));
    EXPECT_EQ(failures, (QList<std::pair<int, int>>{{1, 1}}));

    network.setKinds({});
    settle();
    EXPECT_FALSE(controller->canDownloadStepAudio(key, remote(u"/other.mp3"_s)));
}

TEST_F(UnderstandPlaybackTest, CancelStopsTheOneFileOfAStepAtOnce) {
    server.setScript([](const test::ReceivedRequest&) {
        return test::ScriptedResponse{
            .body = QByteArray(64 * 1024, 'x'), .cutAfter = 4096, .stallAtCut = true};
    });
    const QString key = step().key;
    QList<std::pair<int, int>> failures;
    QObject::connect(controller.get(), &UnderstandPlaybackController::stepDownloadFailed,
                     [&](int failed, int total) { failures.append({failed, total}); });
    // Playing a step may have begun keeping a copy already; the download then joins it.
    for (const bool joinsCopyUnderWay : {false, true}) {
        const QString url = remote(joinsCopyUnderWay ? u"/joined.mp3"_s : u"/stalls.mp3"_s);
        const qsizetype requests = server.requests().size();
        if (joinsCopyUnderWay) {
            cache.cacheAudioInBackground(url);
            ASSERT_TRUE(waitUntil([&] { return server.requests().size() > requests; }));
        }
        auto download = controller->downloadStepAudio(key, url);
        ASSERT_TRUE(waitUntil([&] { return server.requests().size() > requests; }));
        settle();
        EXPECT_TRUE(controller->isDownloadingStepAudio(key));
        controller->cancelStepAudioDownload(key);
        EXPECT_TRUE(waitUntil([&] { return !controller->isDownloadingStepAudio(key); }, 2s))
            << "the stalled transfer went on";
        await(std::move(download));
        EXPECT_FALSE(cache.isCached(url));
        EXPECT_EQ(server.requests().size(), requests + 1) << joinsCopyUnderWay;
    }
    EXPECT_TRUE(failures.isEmpty()) << "a cancelled download says nothing";
}

TEST_F(UnderstandPlaybackTest, AnotherPlayerPausesTheTabButLeavesAPausedReadingAlone) {
    const StepAudio audio = step();
    run(controller->playStep(audio));
    device().advanceTo(7000ms);
    settle();
    rig.playback().coordinator().activate(u"reference:2:_:scripture:bsb"_s);
    settle();
    EXPECT_EQ(controller->playerState(), PlayerState::paused);
    EXPECT_EQ(device().state(), PlayerState::paused);
    EXPECT_EQ(controller->viewStateFor(audio.key).position, 7000ms);
    EXPECT_EQ(controller->savedPlaybackStateFor(audio.key).playerState, PlayerState::paused);

    const ScripturePassage spoken = spokenPassage();
    run(controller->playScripture(spoken));
    run(controller->playScripture(spoken)); // Paused.
    ASSERT_TRUE(waitUntil([&] { return tts.isPaused(); }));
    const milliseconds shown = controller->position();
    rig.playback().coordinator().activate(u"take:other"_s);
    settle();
    EXPECT_EQ(controller->playerState(), PlayerState::paused);
    EXPECT_EQ(controller->position(), shown);
    EXPECT_TRUE(tts.isPaused());
}

TEST_F(UnderstandPlaybackTest, AnotherPlayerStartingWhileACardStartsLeavesItPaused) {
    // The step has claimed playback and asked the engine to play, which has not said so yet.
    launch(controller->playStep(step()));
    rig.playback().coordinator().activate(u"take:other"_s);
    settle();
    EXPECT_EQ(controller->playerState(), PlayerState::paused);
    EXPECT_EQ(device().state(), PlayerState::paused);
    EXPECT_TRUE(rig.playback().coordinator().isOwner(u"take:other"_s));
    run(controller->playStep(step()));
    EXPECT_EQ(controller->playerState(), PlayerState::playing) << "it plays on when asked";
}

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
    EXPECT_EQ(panel.playbackOwnerId(), u"understand:shared:3"_s);
    run(controller->playScripture(passage()));
    ASSERT_EQ(controller->playerState(), PlayerState::playing);
    run(panel.playStep(step()));
    EXPECT_EQ(panel.playerState(), PlayerState::playing);
    EXPECT_EQ(controller->playerState(), PlayerState::paused);
    EXPECT_TRUE(rig.playback().coordinator().isOwner(u"understand:shared:3"_s));
}

TEST_F(UnderstandPlaybackTest, LeavingTheTabPausesWhatIsReadAndGivesUpPlayback) {
    const InlineText note = stepText(u"otn:eng:mrk-1"_s);
    run(controller->speakInlineTtsFromSentence(note, 1));
    ASSERT_TRUE(ownsPlayback());
    run(controller->pauseForLeavingHostTab());
    ASSERT_TRUE(waitUntil([&] { return tts.isPaused(); }));
    EXPECT_FALSE(ownsPlayback());
    EXPECT_EQ(controller->inlineTtsViewState(note.key, note.text),
              (InlineReadingState{true, true, false}));

    run(controller->toggleInlineTts(note));
    ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    EXPECT_EQ(tts.currentSentenceIndex(), 1);
}

TEST_F(UnderstandPlaybackTest, AViewChangeParksTheCardUnderTheScopeItWasPlayedIn) {
    const ScripturePassage mark = passage();
    const QString key = UnderstandPlaybackController::scriptureKey(mark);
    const QString scope = controller->playbackScopeKey();
    EXPECT_EQ(scope, u"__global__"_s);
    run(controller->playScripture(mark));
    device().advanceTo(13'000ms);
    settle();

    controller->stopForViewChange(scope, false);
    settle();
    EXPECT_EQ(controller->currentPlaybackKey(), std::nullopt);
    EXPECT_EQ(device().state(), PlayerState::stopped);
    EXPECT_EQ(controller->savedPlaybackStateFor(key, scope).playerState, PlayerState::paused);
    EXPECT_EQ(controller->savedPlaybackStateFor(key, scope).position, 3000ms);

    // Another passage of the same project: its cards start afresh.
    controller->stopForViewChange(scope, true);
    EXPECT_EQ(controller->savedPlaybackStateFor(key, scope), PreservedPlaybackState{});
}

TEST_F(UnderstandPlaybackTest, AViewChangeStopsOnlyWhatTheTabReads) {
    // Another view reads aloud on the same service: the tab has no say over it.
    ASSERT_TRUE(await(tts.speak(u"Read by another view."_s)));
    settle();
    controller->stopForViewChange(controller->playbackScopeKey(), true);
    settle();
    EXPECT_TRUE(tts.isPlaying());
    EXPECT_FALSE(speech.speech.calls.contains(u"stop"_s));

    const InlineText note = stepText(u"otn:eng:mrk-1"_s);
    run(controller->toggleInlineTts(note));
    ASSERT_TRUE(controller->hasSpeakingInlineTts());
    controller->stopForViewChange(controller->playbackScopeKey(), true);
    settle();
    EXPECT_FALSE(tts.isActive());
    EXPECT_FALSE(controller->hasActiveInlineTts());
}

TEST_F(UnderstandPlaybackTest, AViewChangeDuringALoadLeavesTheEngineSilent) {
    const ScripturePassage mark = passage();
    const std::pair<const char*, std::function<QCoro::Task<>()>> starts[] = {
        {"passage", [&] { return controller->playScripture(mark); }},
        {"step", [&] { return controller->playStep(step()); }},
    };
    run(controller->seekScriptureAbsolute(mark, 0ms));
    run(controller->stopAudio());
    for (const auto& [name, start] : starts) {
        Promise<> hold = device().stall();
        launch(start());
        settle();
        controller->stopForViewChange(controller->playbackScopeKey(), true);
        hold.resolve();
        settle();
        EXPECT_NE(device().state(), PlayerState::playing) << name;
        EXPECT_FALSE(ownsPlayback()) << name;
        EXPECT_EQ(controller->currentPlaybackKey(), std::nullopt) << name;
        EXPECT_EQ(controller->playerState(), PlayerState::stopped) << name;
    }
}

TEST_F(UnderstandPlaybackTest, ACardStartedAsAPassageEndsKeepsPlaying) {
    const ScripturePassage mark = passage();
    run(controller->seekScriptureAbsolute(mark, 6500ms));
    run(controller->playScripture(mark));
    ASSERT_EQ(controller->currentSegment(), 1);
    Promise<> hold = device().stall();
    device().advanceTo(3000ms); // The passage is over: its stop waits on the engine.
    settle();
    launch(controller->playStep(step()));
    settle();
    hold.resolve();
    settle();
    EXPECT_EQ(controller->activeKey(), step().key);
    EXPECT_EQ(controller->playerState(), PlayerState::playing);
    EXPECT_EQ(device().source(), AudioSource::file(step().audioUrl));
    EXPECT_TRUE(ownsPlayback());
    EXPECT_EQ(controller->viewStateFor(UnderstandPlaybackController::scriptureKey(mark)).position,
              0ms);
}

TEST_F(UnderstandPlaybackTest, CollapsingAPlayingCardPausesItFirst) {
    const ScripturePassage mark = passage();
    const QString key = UnderstandPlaybackController::scriptureKey(mark);
    run(controller->togglePlaybackExpanded(key));
    ASSERT_TRUE(controller->viewStateFor(key).isExpanded);
    run(controller->playScripture(mark));
    device().advanceTo(11'500ms);
    settle();

    // The card's key as the caller had it may be gone before the pause ends.
    auto collapsing = controller->togglePlaybackExpanded(QString(key));
    run(std::move(collapsing));
    EXPECT_FALSE(controller->viewStateFor(key).isExpanded);
    EXPECT_EQ(controller->playerState(), PlayerState::paused);
    EXPECT_EQ(device().state(), PlayerState::paused);
    EXPECT_EQ(controller->viewStateFor(key).position, 1500ms);
}

TEST_F(UnderstandPlaybackTest, SpeedChipsStepThroughTheRatesAndLaterLoadsTakeThem) {
    install->settings().setPlaybackRate(2.0);
    run(controller->cycleSpeed());
    EXPECT_EQ(install->settings().playbackRate(), 0.75);
    install->settings().setPlaybackRate(1.1);
    run(controller->cycleSpeed());
    EXPECT_EQ(install->settings().playbackRate(), 1.0);
    run(controller->cycleSpeed());
    run(controller->playScripture(passage()));
    EXPECT_EQ(device().rate(), 1.25);
}

TEST_F(UnderstandPlaybackTest, TheTabGoingAwaySilencesWhatItStartedAndTouchesNothingAfter) {
    // The scripted engine never reports a position, so the stream never starts.
    const ScripturePassage mark = passage(remote(u"/mrk_002.mp3"_s));
    run(controller->seekScriptureAbsolute(mark, 4000ms));
    launch(controller->playScripture(mark));
    settle();
    controller.reset();
    EXPECT_FALSE(waitUntil([&] { return !speech.speech.spoken.isEmpty(); }, 800ms))
        << "a watchdog outlived the tab";
    EXPECT_FALSE(ownsPlayback());

    controller = std::make_unique<UnderstandPlaybackController>(
        test::understandServices(*this, *this, {}), 1);
    run(controller->toggleInlineTts(stepText()));
    ASSERT_TRUE(tts.isPlaying());
    controller.reset();
    EXPECT_TRUE(waitUntil([&] { return !tts.isActive(); }));
    EXPECT_FALSE(ownsPlayback());
}

} // namespace
} // namespace orvel
