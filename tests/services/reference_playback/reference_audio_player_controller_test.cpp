/*
 * Plays, seeks, pauses and discards a reference player card on a simulated audio engine and voice,
 * then checks the playhead, the saved state and who owns playback. Most tests get the card from
 * open(), which leaves it in the fixture's player, and act through transport(), verses() or
 * inlineReading(). run() sees an action through, whereas launch() leaves it in flight so that
 * something else can cut in. After engine news such as device().advanceTo(), settle() or
 * waitUntil() lets the card react before it is checked. Two clocks matter: the device counts
 * within one file, the playhead across the whole reference.
 */
#include "services/reference_playback/mark_passage.h"
#include "services/reference_playback/reference_player_test.h"
#include "support/audio/sound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

/// As a Bible whose chapter audio has no verse timings gives it: the whole file.
ReferenceAudio chapterWithoutVerseTimes() {
    ReferenceAudio chapter = scripture();
    // A segment from 0.0 to 0.0 states no end, so its length stays open until the engine reports
    // one or the file is measured.
    chapter.passage->audioSegments = {{u"/audio/mrk_001.mp3"_s, 0.0, 0.0}};
    chapter.passage->verseMarkers.clear();
    return chapter;
}

// The passage has two stretches, 10 s to 14 s of the first file and 0 s to 3 s of the second: 4000
// + 3000 = 7000 ms. The playhead adds the stretches already passed to the distance into the
// current one, so 12'500 in the first file is 2500, and 1000 in the second is 4000 + 1000 = 5000.
TEST_F(ReferencePlayerTest, PlaysAPassageOnAcrossItsChapterFilesAndKeepsPlayback) {
    auto& controller = open(scripture());
    run(controller.transport().togglePlayPause());
    ASSERT_EQ(controller.playhead().state(), PlayerState::playing);
    EXPECT_EQ(device().source(), AudioSource::file(u"/audio/mrk_001.mp3"_s));
    EXPECT_EQ(device().position(), 10'000ms);
    EXPECT_EQ(controller.playhead().duration(), 7000ms);
    EXPECT_EQ(device().preloaded(), std::pair(AudioSource::file(u"/audio/mrk_002.mp3"_s), 0ms))
        << "the second file is not ready at the join";

    device().advanceTo(12'500ms);
    settle();
    EXPECT_EQ(controller.playhead().position(), 2500ms);

    // The end of the first stretch moves on to the second file, at its start.
    device().advanceTo(14'000ms);
    settle();
    EXPECT_EQ(device().source(), AudioSource::file(u"/audio/mrk_002.mp3"_s));
    EXPECT_EQ(controller.playhead().segment(), 1);
    EXPECT_EQ(controller.playhead().position(), 4000ms);
    EXPECT_EQ(controller.playhead().state(), PlayerState::playing);
    EXPECT_TRUE(ownsPlayback()) << "the switch gave up playback while the audio went on";

    device().advanceTo(1000ms);
    settle();
    EXPECT_EQ(controller.playhead().position(), 5000ms);
    // The second stretch stops at 3000 ms, so the whole passage is over and the card rewinds to
    // its first segment instead of resting at 7000.
    device().advanceTo(3000ms);
    settle();
    EXPECT_EQ(controller.playhead().position(), 0ms);
    EXPECT_EQ(controller.playhead().segment(), 0);
}

// 4500 ms lies 500 ms into the second file, whose stretch ends at 3000. Taken at face value, a
// position of 13'000 would therefore end the passage. The card has to drop it and still accept
// 1500, which makes 4000 + 1500 = 5500.
TEST_F(ReferencePlayerTest, IgnoresPositionsOfTheFormerFile) {
    auto& controller = open(scripture());
    run(controller.transport().seekAbsolute(4500ms));
    run(controller.transport().togglePlayPause());
    ASSERT_EQ(controller.playhead().segment(), 1);
    device().advanceTo(13'000ms); // Late news from the first chapter file.
    settle();
    EXPECT_EQ(controller.playhead().position(), 4500ms);
    device().advanceTo(1500ms);
    settle();
    EXPECT_EQ(controller.playhead().position(), 5500ms);
}

TEST_F(ReferencePlayerTest, SetsTheAppsSpeedEvenWhenItIsNormal) {
    auto& controller = open(scripture());
    await(device().setPlaybackRate(1.5)); // As another user of a shared engine left it.
    // Starting has to send the rate even when it is the plain 1.0: the engine keeps the last rate
    // it was given, so leaving the call out as needless would play the passage at 1.5.
    run(controller.transport().togglePlayPause());
    EXPECT_EQ(device().rate(), 1.0);

    run(controller.speeds().cycleAudio());
    EXPECT_EQ(install->settings().playbackRate(), 1.25);
    EXPECT_EQ(device().rate(), 1.25);
}

TEST_F(ReferencePlayerTest, EveryKindOfAudioPlaysAtTheSavedSpeed) {
    const QString take = makeFile(install.outsidePath(u"take.m4a"_s));
    const struct {
        const char* name;
        ReferenceAudio reference;
        bool focused;
    } cases[] = {
        {"a passage's chapter files", scripture(), false},
        {"a take's one file", recordingAt(take), false},
        {"the immersive copy of a passage", scripture(), true},
    };
    for (const auto& c : cases) {
        install->settings().setPlaybackRate(0.75);
        // The new card is complete before the old one is released, so for a moment both exist. The
        // stop at the end of each pass keeps that overlap silent.
        player = std::make_unique<ReferenceAudioPlayerController>(
            services(),
            ReferencePlayerConfig{.reference = c.reference,
                                  .savedStateNamespace = u"passage-1"_s,
                                  .hostTabIndex = tabIndex::translate,
                                  .focused = c.focused},
            PlaybackTimings{.streamStartLimit = 400ms});
        settle();
        run(player->transport().togglePlayPause());
        EXPECT_EQ(device().rate(), 0.75) << c.name;
        run(player->transport().stopIfPlaying());
    }
}

// Reaching 14'000 ms loads the second file without a new tap, so a rate remembered from the start
// of playback would fall back to 1.0 at the join.
TEST_F(ReferencePlayerTest, ASpeedChangedWhilePlayingHoldsIntoTheNextChapterFile) {
    auto& controller = open(scripture());
    run(controller.transport().togglePlayPause());
    run(controller.speeds().cycleAudio());
    ASSERT_EQ(device().rate(), 1.25);

    // The second file's load sets the speed again, which must be the new one.
    device().advanceTo(14'000ms);
    settle();
    ASSERT_EQ(device().source(), AudioSource::file(u"/audio/mrk_002.mp3"_s));
    EXPECT_EQ(device().rate(), 1.25);
}

TEST_F(ReferencePlayerTest, ACachedCopyIsNeverWatched) {
    sources.cached = {u"https://media.example/mrk_002.mp3"_s};
    auto& controller = open(scripture(u"https://media.example/mrk_002.mp3"_s));
    // 4000 ms is the start of the second stretch, the one with the web address. Its cached copy is
    // opened as a file, so the limit for a stream that is slow to start must not turn it into
    // speech.
    run(controller.transport().seekAbsolute(4000ms));
    run(controller.transport().togglePlayPause());
    ASSERT_EQ(device().source(), AudioSource::file(u"https://media.example/mrk_002.mp3"_s));
    // This wait is meant to run out. It has to be clearly longer than the limit for a stream's
    // start, or the test would pass before a switch to reading aloud could show.
    EXPECT_FALSE(waitUntil([&] { return controller.isScriptureTtsMode(); }, 1500ms));
    EXPECT_EQ(controller.playhead().state(), PlayerState::playing);
}

// Verse indexes count from 0, so the picked verses are 1 and 2. Resuming after a pause in verse 2
// hands that verse to the voice again, which takes the utterances from 2 to 3; starting the range
// over would speak verse 1 instead.
TEST_F(ReferencePlayerTest, ARangeReadAloudGoesOnFromTheVerseItWasPausedIn) {
    auto& controller = open(spokenScripture());
    pickSecondAndThirdVerses();
    const VerseWindow range = picked();

    run(controller.transport().togglePlayPause());
    finishUtterance();
    ASSERT_TRUE(waitUntil([&] { return speech.speech.spoken.size() == 2; }));
    ASSERT_TRUE(
        waitUntil([&] { return controller.playhead().position().count() > range.startMs; }));
    run(controller.transport().togglePlayPause());
    ASSERT_EQ(controller.playhead().state(), PlayerState::paused);

    run(controller.transport().togglePlayPause());
    ASSERT_EQ(speech.speech.spoken.size(), 3);
    EXPECT_EQ(speech.speech.spoken.last(), u"A voice of one calling in the wilderness."_s);
    EXPECT_EQ(controller.playhead().ttsVerseIndex(), 2);
    // Finishing the last picked verse ends the range: no fourth utterance follows, and the card
    // rests paused at the range's start.
    finishUtterance();
    EXPECT_EQ(speech.speech.spoken.size(), 3);
    EXPECT_EQ(controller.playhead().state(), PlayerState::paused);
    EXPECT_EQ(controller.playhead().position().count(), range.startMs);
}

// The times of a spoken passage depend on the reading speed, so the same two verses cover another
// window after the change. The pick has to be carried over by verse; the old milliseconds would no
// longer match the verse borders.
TEST_F(ReferencePlayerTest, VersesPickedForReadingAloudKeepTheirPlaceAtAnotherSpeed) {
    auto& controller = open(spokenScripture());
    pickSecondAndThirdVerses();
    const VerseWindow slower = picked();

    run(controller.transport().cycleScriptureTtsSpeed());
    const VerseWindow range = picked();
    ASSERT_NE(range, slower);
    expectPickedSpansSecondAndThirdVerses();

    run(controller.transport().togglePlayPause());
    hearThePickedVersesOut(range);
}

TEST_F(ReferencePlayerTest, VersesPickedOnTheRecordingAreReadAloudWhenOffline) {
    ReferenceAudio reference = scripture();
    reference.passage->audioSegments[0].audioUrl = u"https://media.example/mrk_001.mp3"_s;
    reference.audioUrl = reference.passage->audioSegments[0].audioUrl;
    auto& controller = open(reference);
    ASSERT_FALSE(controller.isScriptureTtsMode());
    pickSecondAndThirdVerses();

    // An empty set of network kinds means offline, so the remote first file cannot play and the
    // tap turns to speech. The pick was made in the recording's times and has to be moved to the
    // spoken times of the same verses, or the reading would not open with the second one.
    network.setKinds({});
    settle();
    run(controller.transport().togglePlayPause());
    ASSERT_TRUE(controller.isScriptureTtsMode());
    expectPickedSpansSecondAndThirdVerses();
    ASSERT_EQ(speech.speech.spoken, QStringList{u"As it is written in the prophets."_s});
    hearThePickedVersesOut(picked());
}

// Losing playback to another player works as a pause, not as a stop: the engine halts and the
// place is saved. Engine time 11'000 in a stretch that begins at 10'000 is saved as 1000 ms of the
// passage.
TEST_F(ReferencePlayerTest, AnotherPlayerSilencesThisOne) {
    auto& controller = open(scripture());
    run(controller.transport().togglePlayPause());
    device().advanceTo(11'000ms);
    settle();

    rig.playback().coordinator().activate(u"take:other"_s);
    settle();
    EXPECT_EQ(controller.playhead().state(), PlayerState::paused);
    EXPECT_EQ(device().state(), PlayerState::paused);
    EXPECT_EQ(saved.forNamespace(u"passage-1"_s).value(u"scripture:bsb"_s).position, 1000ms);
}

TEST_F(ReferencePlayerTest, AnotherPlayerSilencesAStepReadAloudForWantOfItsAudio) {
    const ReferenceAudio step = studyStepWith(u"/audio/missing-step.mp3"_s);
    auto& controller = open(step);
    // The refused play sends the step to the reading voice. From then on its sound comes from tts
    // and not from the device, so silencing the card has to reach tts as well.
    device().failNextPlay();
    run(controller.transport().togglePlayPause());
    ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    EXPECT_TRUE(controller.inlineReading().isSpeaking());

    rig.playback().coordinator().activate(u"take:other"_s);
    ASSERT_TRUE(waitUntil([&] { return tts.isPaused(); }));
    // The entry has to be marked as a reading that can be resumed, since a plain audio position
    // would not tell where the voice stopped.
    EXPECT_TRUE(saved.forNamespace(u"passage-1"_s).value(step.key()).isResumableReading());
}

// Installed content names the audio of its cards; a file elsewhere on the device is never opened
// for it, and the passage or step is read aloud instead.
TEST_F(ReferencePlayerTest, PlaysNoFileOutsideTheInstalledContent) {
    const QString elsewhere = makeFile(install.outsidePath(u"private.mp3"_s));
    ReferenceAudio passage = scripture();
    // The file exists and its stretch lasts 7 s, so neither a missing file nor an empty stretch
    // can explain why it is turned down.
    passage.passage->audioSegments = {{elsewhere, 0.0, 7.0}};
    passage.audioUrl = elsewhere;
    for (const ReferenceAudio& reference : {passage, studyStepWith(elsewhere)}) {
        const std::string key = reference.key().toStdString();
        auto& controller = open(reference);
        EXPECT_FALSE(controller.sourceRule().hasRecordedAudio(reference)) << key;
        run(controller.transport().togglePlayPause());
        EXPECT_TRUE(waitUntil([&] { return tts.isPlaying(); })) << key;
        // This looks at the rig's whole list of players and not just at device(), because merely
        // loading the file into one of them would already break the rule.
        for (const auto* device : rig.devices().players()) {
            EXPECT_FALSE(device->source()) << key;
        }
    }
}

TEST_F(ReferencePlayerTest, AnotherReferenceWhileAFileLoadsLeavesTheEngineSilent) {
    auto& controller = open(scripture());
    run(controller.transport().togglePlayPause());
    // The stall keeps the load of the second file open until hold is resolved, so the reference
    // changes in the middle of the seek. Once released, the old seek has to notice that its
    // reference is gone; if it went on, the engine would play the passage under a note.
    Promise<> hold = device().stall();
    launch(controller.transport().seekAbsolute(6000ms)); // Into the second file.
    settle();
    controller.setConfig({.reference = note(u"Mark begins without a birth story."_s),
                          .savedStateNamespace = u"passage-1"_s,
                          .hostTabIndex = tabIndex::translate});
    settle();
    hold.resolve();
    settle();
    EXPECT_NE(device().state(), PlayerState::playing);
    EXPECT_EQ(controller.playhead().state(), PlayerState::stopped);
}

// A start waits on the engine, and playback can pass to another player during that wait. The
// overtaken start then has to give up and must not claim playback back once its file is ready. The
// tap afterwards shows that giving way leaves the card usable.
TEST_F(ReferencePlayerTest, AnotherPlayerWhileAOneFileReferenceStartsIsNotTalkedOver) {
    const QString otherPlayer = u"take:other"_s;
    for (const ReferenceAudio& reference :
         {recordingAt(makeFile(install.outsidePath(u"take.m4a"_s))),
          studyStepWith(u"/audio/step.mp3"_s)}) {
        SCOPED_TRACE(reference.key().toStdString());
        auto& controller = open(reference);
        run(controller.transport().togglePlayPause()); // So that the engine is there to hold.
        run(controller.transport().stop());
        expectStartGivesWayTo(otherPlayer);

        run(controller.transport().togglePlayPause());
        EXPECT_EQ(device().state(), PlayerState::playing) << "it plays on when asked";
        EXPECT_EQ(controller.playhead().state(), PlayerState::playing);
        run(controller.transport().stop());
    }
}

TEST_F(ReferencePlayerTest, AnotherPlayerWhileAPickedStretchStartsIsNotTalkedOver) {
    const QString otherPlayer = u"take:other"_s;
    // Passages and takes keep separate selections, so each case brings its own way to pick. In the
    // passage, 5000 to 6500 lies wholly in the second file, at 1000 to 2500 of it, so this start
    // does not begin in the first file.
    const std::pair<ReferenceAudio, std::function<void(ReferenceVerseRanges&)>> cases[] = {
        {scripture(),
         [](ReferenceVerseRanges& verses) { verses.selectScriptureTimeRange(5000, 6500); }},
        {recordingAt(makeFile(install.outsidePath(u"take.m4a"_s))),
         [](ReferenceVerseRanges& verses) { verses.selectRecordingTimeRange(1000, 3000); }},
    };
    for (const auto& [reference, pick] : cases) {
        SCOPED_TRACE(reference.key().toStdString());
        auto& controller = open(reference);
        run(controller.transport().togglePlayPause()); // So that the engine is there to hold.
        run(controller.transport().stop());
        pick(controller.verses());
        expectStartGivesWayTo(otherPlayer);
        // Each case fills just one of the two selections, so either one counts. Giving way ends
        // the start but not the pick.
        EXPECT_TRUE(controller.verses().scriptureSelection().range ||
                    controller.verses().recordingSelection().range)
            << "the stretch stays picked";
    }
}

TEST_F(ReferencePlayerTest, AnotherPlayerWhileAPassageReadingStartsIsNotTalkedOver) {
    const QString otherPlayer = u"take:other"_s;
    auto& controller = open(spokenScripture());
    // Before the voice is set: the card has nothing speaking to pause yet.
    launch(controller.transport().togglePlayPause());
    rig.playback().coordinator().activate(otherPlayer);
    settle();
    // The overtaken start ends as paused, not stopped, and leaves no words behind: after the next
    // tap the list holds the first verse exactly once.
    EXPECT_TRUE(speech.speech.spoken.isEmpty());
    EXPECT_EQ(controller.playhead().state(), PlayerState::paused);
    EXPECT_TRUE(owns(otherPlayer)) << "the card took playback back";

    run(controller.transport().togglePlayPause());
    EXPECT_EQ(speech.speech.spoken, QStringList{u"The beginning of the good news."_s});
    EXPECT_TRUE(ownsPlayback());
}

// The card belongs to the translate tab, so a change of the tab setting has to pause it and also
// give up playback, with no call to the card itself.
TEST_F(ReferencePlayerTest, LeavingTheTabPausesAndComingBackShowsPausedWhereItWas) {
    auto& controller = open(scripture());
    run(controller.transport().togglePlayPause());
    device().advanceTo(12'000ms);
    settle();
    install->settings().setTabIndex(tabIndex::refine);
    settle();
    EXPECT_EQ(controller.playhead().state(), PlayerState::paused);
    EXPECT_FALSE(ownsPlayback());

    // Another card, then this one again: it shows paused at 2 s, and plays on from there.
    const ReferenceAudio first = controller.reference();
    controller.setConfig({.reference = note(u"Mark begins without a birth story."_s),
                          .savedStateNamespace = u"passage-1"_s,
                          .hostTabIndex = tabIndex::translate});
    settle();
    EXPECT_EQ(controller.playhead().state(), PlayerState::stopped);
    controller.setConfig({.reference = first,
                          .savedStateNamespace = u"passage-1"_s,
                          .hostTabIndex = tabIndex::translate});
    settle();
    EXPECT_EQ(controller.playhead().state(), PlayerState::paused);
    EXPECT_EQ(controller.playhead().position(), 2000ms);
    install->settings().setTabIndex(tabIndex::translate);
    run(controller.transport().togglePlayPause());
    // The 2000 ms shown turn back into a place in the file: 10'000 + 2000.
    EXPECT_EQ(device().position(), 12'000ms);
    EXPECT_EQ(controller.playhead().state(), PlayerState::playing);
}

TEST_F(ReferencePlayerTest, ATapWhileTheReferenceChangesActsOnTheReferenceThatIsShown) {
    auto& controller = open(scripture());
    // The passage is opened first so that the result tells which reference the tap reached: a
    // toggle of the passage closes it, while one spent on the note would leave it open.
    run(controller.setExpanded(true));
    const ReferenceAudio first = controller.reference();
    const auto configFor = [](ReferenceAudio reference) {
        return ReferencePlayerConfig{.reference = std::move(reference),
                                     .savedStateNamespace = u"passage-1"_s,
                                     .hostTabIndex = tabIndex::translate};
    };

    // The tap lands on the note, but by the time the switches settle the open passage is back.
    controller.setConfig(configFor(note(u"Mark begins without a birth story."_s)));
    // A QCoro task begins to run when it is called, so the tap is already under way for the note
    // when the next line brings the passage back. It has to read the expanded state after the
    // switches are through, not at its start.
    QCoro::Task<> tap = controller.toggleExpanded();
    controller.setConfig(configFor(first));
    run(std::move(tap));
    EXPECT_FALSE(controller.states().isExpanded());
}

// The key stays the same while the text gains a verse, so saved state has to be matched by content
// as well as by key. persist() stores the 3000 ms first; without that there might be no old entry
// to discard.
TEST_F(ReferencePlayerTest, ChangedContentUnderTheSameKeyStartsAfresh) {
    auto& controller = open(scripture());
    run(controller.transport().seekAbsolute(3000ms));
    controller.states().persist();
    ReferenceAudio edited = scripture();
    edited.passage->text += u"\n5 More."_s;
    controller.setConfig({.reference = edited,
                          .savedStateNamespace = u"passage-1"_s,
                          .hostTabIndex = tabIndex::translate});
    settle();
    EXPECT_EQ(controller.playhead().position(), 0ms);
    EXPECT_FALSE(saved.forNamespace(u"passage-1"_s).contains(edited.key()));
}

// 6900 of 7000 ms leaves 100 ms, which counts as the end, so play begins again. The pause itself
// does not rewind: the card is still in segment 1 until the next tap, which then has to change
// files as well, from 2900 ms in the second to 10'000 ms in the first.
TEST_F(ReferencePlayerTest, PlayNearTheEndStartsOver) {
    auto& controller = open(scripture());
    run(controller.transport().togglePlayPause());
    run(controller.transport().seekAbsolute(6900ms));
    run(controller.transport().togglePlayPause());
    ASSERT_EQ(controller.playhead().state(), PlayerState::paused);
    ASSERT_EQ(controller.playhead().segment(), 1);
    run(controller.transport().togglePlayPause());
    EXPECT_EQ(controller.playhead().segment(), 0);
    EXPECT_EQ(controller.playhead().state(), PlayerState::playing);
    EXPECT_EQ(device().position(), 10'000ms);
}

TEST_F(ReferencePlayerTest, AChapterWithoutVerseTimesIsAsLongAsItsFile) {
    const ReferenceAudio chapter = chapterWithoutVerseTimes();
    auto& controller = open(chapter);
    run(controller.transport().togglePlayPause());
    // The length comes from the engine here, after play has begun. The limits of a picked stretch
    // and the rule for the last moments have to use this figure: 19'900 of 20'000 leaves 100 ms,
    // just as in a timed passage.
    emit device().durationChanged(20'000ms);
    settle();
    ASSERT_EQ(controller.playhead().duration(), 20'000ms);

    controller.verses().selectScriptureTimeRange(2000, 5000);
    EXPECT_EQ(controller.verses().scriptureSelection().range,
              (VerseWindow{.startMs = 2000, .endMs = 5000}))
        << "a stretch dragged on the track is the file's";

    run(controller.transport().seekAbsolute(19'900ms));
    run(controller.transport().togglePlayPause());
    ASSERT_EQ(controller.playhead().state(), PlayerState::paused);
    run(controller.transport().togglePlayPause());
    EXPECT_EQ(device().position(), 0ms) << "paused in its last moments, it starts over";
    EXPECT_EQ(controller.playhead().duration(), 20'000ms);
}

// A chapter file without verse times that lies on the device is measured as the card opens: the
// passage is as long as its files before any of them plays.
TEST_F(ReferencePlayerTest, AnUntimedChapterOnTheDeviceIsMeasuredBeforeItPlays) {
    // The first segment is timed, 10 s to 14 s of a 15 s file, and counts as 4 s. The second
    // states no end and adds nothing until it is measured; its 7 s then make 4000 + 7000 = 11'000
    // ms.
    const QString root = install.supportPath(u"content"_s);
    ReferenceAudio passage = scripture();
    passage.passage->audioSegments = {
        {writeAudioFile(root + u"/mrk_001.wav"_s, tone(440, 15s)), 10.0, 14.0},
        {writeAudioFile(root + u"/mrk_002.wav"_s, tone(440, 7s)), 0.0, 0.0}};
    passage.audioUrl = passage.passage->audioSegments.first().audioUrl;
    ASSERT_EQ(passage.passage->totalDuration(), 4000ms) << "the verse times leave the file open";
    openOnTheDevice(passage, root, rig.recording().ffmpeg);
    EXPECT_TRUE(waitUntil([&] { return player->passageRecordingLength() == 11'000ms; }))
        << player->passageRecordingLength().count();
    // The engine must still be idle here, or the length could have come from its own report and
    // not from the measuring.
    EXPECT_NE(device().state(), PlayerState::playing);

    run(player->transport().togglePlayPause());
    EXPECT_EQ(player->playhead().duration(), 11'000ms);
}

// A file cut short is as long as the sound that it holds, not as its header says.
TEST_F(ReferencePlayerTest, AChapterFileCutShortIsMeasuredByTheSoundItHolds) {
    const QString root = install.supportPath(u"content"_s);
    ReferenceAudio passage = scripture();
    const QString cut = writeAudioFile(root + u"/mrk_002.wav"_s, tone(440, 7s));
    QFile file(cut);
    // Cutting the tail leaves the header at the front as it was, so it still promises 7 s while
    // about 3.5 s of sound remain. With the 4 s of the first file that makes about 7500 ms; going
    // by the header would give 11'000.
    ASSERT_TRUE(file.resize(file.size() / 2));
    passage.passage->audioSegments = {
        {writeAudioFile(root + u"/mrk_001.wav"_s, tone(440, 15s)), 10.0, 14.0}, {cut, 0.0, 0.0}};
    passage.audioUrl = passage.passage->audioSegments.first().audioUrl;
    openOnTheDevice(passage, root, rig.recording().ffmpeg);
    EXPECT_TRUE(waitUntil([&] { return player->passageRecordingLength() > 4000ms; }));
    EXPECT_NEAR(player->passageRecordingLength().count(), 7500, 100);
}

// FFmpeg measuring a file for a card that closes is stopped with it, not left to read on.
TEST_F(ReferencePlayerTest, ClosingACardStopsTheMeasuringOfItsFiles) {
    const QString root = install.supportPath(u"content"_s);
    const QString pids = root + u"/pids"_s;
    // This script takes FFmpeg's place. Calls without framecrc among their arguments end at once
    // with success and no output. The others write their process id and become sleep through exec,
    // which keeps that id, so the id in the file is the very process to be stopped; a sleep run as
    // a child would have another one.
    const QString program = root + u"/slow-ffmpeg"_s;
    ASSERT_TRUE(QDir().mkpath(root));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The header opens at once; the reading of the packets goes on for as long as a huge file's.
    script.write(u"#!/bin/sh\ncase \"$*\" in *framecrc*) echo $$ >> '%1'; exec sleep 600;; esac\n"_s
                     .arg(pids)
                     .toUtf8());
    // The script has to be closed before it is run, because Linux refuses to execute a file that
    // is still open for writing.
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    const Ffmpeg slow(program);
    ReferenceAudio passage = scripture();
    passage.passage->audioSegments = {
        {writeAudioFile(root + u"/mrk_002.wav"_s, tone(440, 7s)), 0.0, 0.0}};
    passage.audioUrl = passage.passage->audioSegments.first().audioUrl;
    openOnTheDevice(passage, root, slow);
    // Gives an empty string while the file is missing or empty, so it can be polled. trimmed()
    // drops the newline that echo adds, which would spoil the /proc path.
    const auto started = [&] {
        QFile file(pids);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return !started().isEmpty(); }));
    const QString pid = started();
    ASSERT_TRUE(QFileInfo::exists(u"/proc/"_s + pid));

    player.reset();
    // An ended child keeps its /proc entry until its parent collects the exit status, so this
    // waits for the process to be both stopped and reaped.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(u"/proc/"_s + pid); }))
        << "FFmpeg " << pid.toStdString() << " still runs";
}

// A card built afresh knows its file's length only once the engine has loaded it: the place it
// kept is where it goes on, not the start.
TEST_F(ReferencePlayerTest, AChapterWithoutVerseTimesGoesOnWhereItWasLeft) {
    const ReferenceAudio chapter = chapterWithoutVerseTimes();
    for (const bool skips : {false, true}) {
        SCOPED_TRACE(skips ? "skipped on" : "played");
        // The former card goes first, so that nothing it saves on its way out can replace the
        // entry inserted next.
        player.reset();
        saved.forNamespace(u"passage-1"_s)
            .insert(
                chapter.key(),
                {.playerState = PlayerState::paused, .position = 12'000ms, .duration = 20'000ms});
        auto& card = open(chapter);
        EXPECT_EQ(card.playhead().position(), 12'000ms);
        // seekRelative() counts in seconds: 12'000 ms + 5 s = 17'000 ms. Both actions come before
        // the engine reports a length, so neither may cut the target down to an unknown length of
        // 0, which would send the chapter to its start.
        run(skips ? card.transport().seekRelative(5) : card.transport().togglePlayPause());
        emit device().durationChanged(20'000ms);
        settle();
        const auto expected = skips ? 17'000ms : 12'000ms;
        EXPECT_EQ(device().position(), expected) << "the chapter started over";
        EXPECT_EQ(card.playhead().position(), expected);
    }
}

// The markers start verses 0, 1 and 2 at 0, 3000 and 6000 ms. The first tap sets an anchor and the
// second uses it up, in either direction: 2 and then 1 give the range from the start of verse 1 to
// 9000, beyond the last marker, as no further marker closes verse 2.
TEST_F(ReferencePlayerTest, AVerseRangeOfATakeEndsPausedAtItsStart) {
    ReferenceAudio take = recordingAt(makeFile(install.outsidePath(u"take.m4a"_s)));
    take.recording->verseMarkers = {{.positionMs = 0}, {.positionMs = 3000}, {.positionMs = 6000}};
    auto& controller = open(take);

    controller.verses().handleRecordingRangeVerseTap(2);
    EXPECT_EQ(controller.verses().recordingSelection().anchor, 2);
    controller.verses().handleRecordingRangeVerseTap(1);
    EXPECT_EQ(controller.verses().recordingSelection().range, (VerseWindow{1, 3000, 9000}));
    EXPECT_EQ(controller.verses().recordingSelection().anchor, std::nullopt);

    run(controller.transport().togglePlayPause());
    EXPECT_EQ(device().position(), 3000ms);
    device().advanceTo(9000ms);
    settle();
    EXPECT_EQ(controller.playhead().state(), PlayerState::paused);
    EXPECT_EQ(controller.playhead().position(), 3000ms);

    // A tap inside the selection dismisses it and leaves playback where it is.
    run(controller.verses().navigateToRecordingVerse(2));
    // Verse 2 begins at 6000 ms, so a playhead still at 3000 shows that the tap went into
    // dismissing the range and did not navigate.
    EXPECT_EQ(controller.verses().recordingSelection().range, std::nullopt);
    EXPECT_EQ(controller.playhead().position(), 3000ms);

    // 1000 to 1099 is 99 ms and too short to be picked; 1100 to 1000 is exactly 100 and is put in
    // ascending order. The -1 takes the place of the first verse's index, since a stretch picked
    // by time is not tied to a verse.
    controller.verses().selectRecordingTimeRange(1000, 1099);
    EXPECT_EQ(controller.verses().recordingSelection().range, std::nullopt);
    controller.verses().selectRecordingTimeRange(1100, 1000);
    EXPECT_EQ(controller.verses().recordingSelection().range, (VerseWindow{-1, 1000, 1100}));
}

TEST_F(ReferencePlayerTest, ANoteIsReadPausedAndResumedWhereItWas) {
    const QString text = u"Mark begins at the Jordan. He says nothing of a birth."_s;
    auto& controller = open(note(text));
    run(controller.inlineReading().toggle({.text = text}));
    ASSERT_TRUE(tts.isPlaying());
    EXPECT_EQ(controller.playhead().state(), PlayerState::playing);
    // The word lies in the second sentence, so the pause has to save index 1 and a new card has to
    // start from it. Index 0 would prove nothing, as a reading begun anew starts there too.
    voice().reach(u"nothing"_s);
    settle();

    run(controller.inlineReading().toggle({.text = text}));
    ASSERT_TRUE(waitUntil([&] { return tts.isPaused(); }));
    EXPECT_EQ(controller.playhead().state(), PlayerState::paused);
    EXPECT_EQ(controller.inlineReading().viewState(text), (InlineReadingState{true, true, false}));
    EXPECT_EQ(
        saved.forNamespace(u"passage-1"_s).value(controller.reference().key()).ttsSentenceIndex, 1);

    // A card built afresh for the same note shows the reading paused, and goes on with it.
    player.reset();
    auto& again = open(note(text));
    EXPECT_EQ(again.inlineReading().viewState(text).paused, true);
    run(again.inlineReading().toggle({.text = text}));
    EXPECT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    EXPECT_EQ(tts.currentSentenceIndex(), 1);
}

// No pause comes before the card is destroyed, so its destruction alone has to silence the voice,
// give up playback and leave the sentence index saved for the next card.
TEST_F(ReferencePlayerTest, APlayerThatGoesAwaySilencesItsOwnReadingAndKeepsItsPlace) {
    const QString text = u"Mark begins at the Jordan. He says nothing of a birth."_s;
    auto& controller = open(note(text));
    run(controller.inlineReading().toggle({.text = text}));
    voice().reach(u"nothing"_s);
    settle();
    ASSERT_TRUE(tts.isPlaying());

    player.reset();
    ASSERT_TRUE(waitUntil([&] { return !tts.isPlaying(); })) << "the note read on unowned";
    EXPECT_FALSE(rig.playback().coordinator().activeOwnerId());
    auto& again = open(note(text));
    run(again.inlineReading().toggle({.text = text}));
    EXPECT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    EXPECT_EQ(tts.currentSentenceIndex(), 1);
}

TEST_F(ReferencePlayerTest, TheSameReferenceGivenAsTheFocusedCopyLeavesItsReadingWhenItGoes) {
    const QString text = u"Mark begins at the Jordan. He says nothing of a birth."_s;
    auto& controller = open(note(text));
    // The same card is told that it is now the focused copy. That fixes it as expanded and changes
    // what its end means: it must leave the reading running, although the toggle below went
    // through it.
    controller.setConfig({.reference = note(text),
                          .savedStateNamespace = u"passage-1"_s,
                          .hostTabIndex = tabIndex::translate,
                          .focused = true});
    EXPECT_TRUE(controller.states().isExpanded());
    run(controller.setExpanded(false));
    EXPECT_TRUE(controller.states().isExpanded()) << "a focused copy is always open";
    run(controller.inlineReading().toggle({.text = text}));
    ASSERT_TRUE(tts.isPlaying());

    player.reset();
    settle();
    EXPECT_TRUE(tts.isPlaying()) << "the card that it stands for owns the reading";
    // The reading outlives the card, so the test has to end it itself.
    await(tts.stop());
}

// A passage is read through transport() and not through inlineReading(), so the card's end has to
// cover this second route to the same tts.
TEST_F(ReferencePlayerTest, APlayerThatGoesAwaySilencesThePassageItReadsAloud) {
    auto& controller = open(spokenScripture());
    run(controller.transport().togglePlayPause());
    ASSERT_TRUE(controller.isScriptureTtsMode());
    ASSERT_TRUE(tts.isPlaying());

    player.reset();
    EXPECT_TRUE(waitUntil([&] { return !tts.isPlaying(); })) << "the verse read on unowned";
}

// The words go to tts directly and not through the card. A card that stopped whatever is being
// spoken would cut them off, so it has to know which reading is its own.
TEST_F(ReferencePlayerTest, APlayerThatGoesAwayLeavesWhatOthersReadAloud) {
    const QString text = u"Mark begins at the Jordan."_s;
    open(note(text));
    ASSERT_TRUE(await(tts.speak(u"Words of another view."_s)));
    ASSERT_TRUE(tts.isPlaying());

    player.reset();
    settle();
    EXPECT_TRUE(tts.isPlaying());
}

TEST_F(ReferencePlayerTest, APlayerThatGoesAwayLeavesAnotherViewReadingTheSamePassage) {
    // Another view's card of the same passage stands idle at its first verse, the one being read.
    auto other = std::make_unique<ReferenceAudioPlayerController>(
        services(),
        ReferencePlayerConfig{.reference = spokenScripture(),
                              .savedStateNamespace = u"passage-2"_s,
                              .hostTabIndex = tabIndex::translate},
        PlaybackTimings{.streamStartLimit = 400ms});
    auto& controller = open(spokenScripture());
    run(controller.transport().togglePlayPause());
    ASSERT_TRUE(tts.isPlaying());
    ASSERT_TRUE(other->isScriptureTtsMode());

    // Both cards hold the same passage, and the idle one stands at the very verse being spoken, so
    // comparing the passage or the verse index would take it for the reader. What counts is which
    // card started the reading.
    other.reset();
    settle();
    EXPECT_TRUE(tts.isPlaying()) << "an idle card silenced the reading of another";
}

// Starting from a chosen sentence is another way in beside toggle(), and it has to claim playback
// and be paused with the tab just the same. The toggle afterwards goes on from sentence 1 and does
// not begin at 0.
TEST_F(ReferencePlayerTest, ANoteReadFromASentencePausesWhenTheTabIsLeft) {
    const QString text = u"Mark begins at the Jordan. He says nothing of a birth."_s;
    auto& controller = open(note(text));
    run(controller.inlineReading().speakFromSentence({.text = text}, 1));
    ASSERT_TRUE(tts.isPlaying());
    EXPECT_EQ(tts.currentSentenceIndex(), 1);
    EXPECT_TRUE(ownsPlayback());

    install->settings().setTabIndex(tabIndex::refine);
    ASSERT_TRUE(waitUntil([&] { return tts.isPaused(); }));
    EXPECT_FALSE(ownsPlayback());
    EXPECT_EQ(controller.inlineReading().viewState(text), (InlineReadingState{true, true, false}));
    install->settings().setTabIndex(tabIndex::translate);
    run(controller.inlineReading().toggle({.text = text}));
    EXPECT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    EXPECT_EQ(tts.currentSentenceIndex(), 1);
}

TEST_F(ReferencePlayerTest, ABlankNoteIsNeverRead) {
    auto& controller = open(note(u"   "_s));
    // Text made of spaces counts as none. The rule alone is not enough: toggle() is called all the
    // same and has to turn the text down itself before anything reaches the voice.
    EXPECT_FALSE(ReferenceSourceRule::usesInlineTts(controller.reference()));
    run(controller.inlineReading().toggle(
        {.text = ReferenceSourceRule::inlineTtsTextFor(controller.reference())}));
    EXPECT_TRUE(speech.speech.spoken.isEmpty());
}

} // namespace
} // namespace orvel::test
