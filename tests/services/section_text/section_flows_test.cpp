/*
 * Plays, marks and dictates over one take by way of scripted audio and speech devices, and checks
 * how the three affect each other. Playback, marking and dictation are built on the same section
 * texts, so a marker placed or removed by one shifts the indexes that the others use. Marking and
 * dictation also act on playback, and dictation shares with it the coordinator that lets one owner
 * be active at a time. Playing and dictating finish over later turns of the event loop, so a test
 * settles before it looks at their results.
 */
#include "services/section_text/section_dictation.h"
#include "services/section_text/section_marking.h"
#include "services/section_text/section_playback.h"
#include "services/speech/speech_services.h"
#include "support/audio/audio_rig.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/speech/scripted_speech_devices.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"

#include <QFile>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

/// The scripted devices answer within a few turns of the event loop, and the look at a take's
/// file within the work of the pool.
void settle() {
    // The pool goes first, because work that ends there may queue its result on the event loop,
    // which the turns below then deliver.
    QThreadPool::globalInstance()->waitForDone();
    for (int turn = 0; turn < 5; ++turn) {
        test::await(delay({}));
    }
}

/// Verses 16 to 18 of a passage that goes on to 20, three seconds apart in a take of ten.
class SectionFlows : public testing::Test {
protected:
    // The members are already built when this body runs. The file has to exist before the first
    // play, which otherwise reports it as missing.
    SectionFlows() {
        take.filePath = profile.supportPath(u"take.m4a"_s);
        writeFileDurably(take.filePath, QByteArray(8192, 'a'));
        QObject::connect(&playback, &SectionPlayback::failed,
                         [this](TakeAudioOpenFailure failure) { failures.append(failure); });
        settle();
    }

    test::ScriptedPlayer& player() { return *rig.devices().player(); }
    void play() {
        playback.togglePlay();
        settle();
    }
    void advanceTo(std::chrono::milliseconds position) {
        player().advanceTo(position);
        settle();
    }
    // Only for starting to listen: it waits for one listen more than before, which a toggle that
    // stops dictation would not bring. A failed ASSERT_TRUE leaves this helper alone, and the
    // calling test runs on.
    void dictateTo(int index) {
        const auto listens = speechDevices.dictation.listens.size();
        launch(dictation.toggle(index, u"en"_s));
        ASSERT_TRUE(
            test::waitUntil([&] { return speechDevices.dictation.listens.size() > listens; }));
        settle();
    }
    void hear(const QString& words) {
        speechDevices.recognizer->hear(words);
        settle();
    }

    // Members are built in this order and the later ones take the earlier: speech needs the rig,
    // playback the take and the texts, marking and dictation the playback. Moving one up would
    // hand it an object that is not built yet.
    test::TempProfile profile;
    test::AudioRig rig;
    test::ScriptedSpeechDevices speechDevices;
    SpeechServices speech{speechDevices, rig.screenWake()};
    TranslationRecording take = test::makeTake();
    SectionTexts texts{test::makeMarkers(3), SectionTextKind::backTranslation};
    SectionPlayback playback{rig.playback(), u"editor"_s, take, texts};
    SectionMarking marking{VerseChipLayout::forPassage(u"43003016-43003020"_s), texts, playback};
    SectionDictation dictation{speech, rig.playback().coordinator(), u"editor"_s, texts, playback};
    QList<TakeAudioOpenFailure> failures;
};

TEST_F(SectionFlows, FollowsPlaybackToTheEndAndThenStartsOver) {
    play();
    // The markers stand at 0, 3000 and 6000 ms, so 3500 falls in the section with index 1.
    advanceTo(3500ms);
    EXPECT_EQ(playback.activeIndex(), 1);
    player().complete();
    settle();
    EXPECT_EQ(playback.positionMs(), 10'000);
    EXPECT_FALSE(playback.canSkipNext());
    // The end of the take gives up the coordinator as well, so no owner stays active after it.
    EXPECT_FALSE(rig.playback().coordinator().activeOwnerId());

    play();
    EXPECT_EQ(player().position(), 0ms);
}

TEST_F(SectionFlows, ASelectedVersePlaysByItselfAndReturnsToItsStart) {
    playback.selectVerse(1);
    play();
    EXPECT_EQ(player().position(), 3000ms);
    // The selected verse runs from 3000 to 6000, and 6010 is just past its end: the player pauses
    // and the position goes back to 3000 instead of running into verse 18.
    advanceTo(6010ms);
    EXPECT_EQ(player().state(), PlayerState::paused);
    EXPECT_EQ(playback.positionMs(), 3000);
    EXPECT_EQ(playback.activeIndex(), 1);

    // The last section has no marker after it, so it is the end of the take that sends the
    // position back to its start at 6000.
    playback.selectVerse(2);
    play();
    player().complete();
    settle();
    EXPECT_EQ(playback.positionMs(), 6000);

    playback.navigateToVerse(2);
    EXPECT_FALSE(playback.selection());
}

TEST_F(SectionFlows, StepsBetweenVersesWhilePlayingAndGivesWayToAnotherPlayer) {
    play();
    playback.seekToAdjacentVerse(1);
    settle();
    EXPECT_EQ(player().position(), 3000ms);
    advanceTo(4000ms);
    // At 4000 the playhead is 1000 ms into verse 17, and a step back goes to the start of that
    // verse, not to verse 16 at 0.
    playback.seekToAdjacentVerse(-1);
    settle();
    EXPECT_EQ(player().position(), 3000ms);
    EXPECT_TRUE(playback.isPlaying());

    rig.playback().coordinator().activate(u"other"_s);
    EXPECT_FALSE(playback.isPlaying());
    EXPECT_EQ(player().state(), PlayerState::paused);
}

// The first play succeeds and adds no failure. The second is refused by the player, and the third
// finds no file, which shows that a take that has opened before is looked for again.
TEST_F(SectionFlows, SaysWhyATakeCannotBePlayed) {
    play();
    playback.pause();
    player().failNextPlay();
    play();
    QFile::remove(take.filePath);
    play();
    EXPECT_EQ(failures,
              (QList{TakeAudioOpenFailure::playbackRefused, TakeAudioOpenFailure::missing}));
    EXPECT_FALSE(playback.isPlaying());
    EXPECT_FALSE(rig.playback().coordinator().activeOwnerId());
}

TEST_F(SectionFlows, LooksAtTheTakesFileWithoutHoldingTheWindow) {
    QFile::remove(take.filePath);
    // Toggled directly, since play() would settle and hide whether the failure came within the
    // call itself.
    playback.togglePlay();
    EXPECT_TRUE(failures.isEmpty()) << "the window waited for the disk";
    settle();
    EXPECT_EQ(failures, QList{TakeAudioOpenFailure::missing});

    // A pause while the file is looked at leaves nothing to start.
    writeFileDurably(take.filePath, QByteArray(8192, 'a'));
    play();
    // Nothing settles between the step and the pause, so the pause arrives while the step is still
    // under way.
    playback.seekToAdjacentVerse(1);
    playback.pause();
    settle();
    EXPECT_FALSE(playback.isPlaying());
    EXPECT_EQ(player().state(), PlayerState::paused);
}

TEST_F(SectionFlows, AChipPlacesAMarkerOrGoesToTheOneItHas) {
    playback.seekTo(4000);
    // Verse 19 has no marker yet and gets one at the playhead. Markers are ordered by position, so
    // 4000 lands at index 2, between verse 17 at 3000 and verse 18 at 6000, while the active index
    // stays 1.
    marking.tapVerse(19);
    EXPECT_EQ(texts.markers().at(2), (TranslationVerseMarker{19, {}, 4000}));
    EXPECT_EQ(playback.activeIndex(), 1);

    play();
    marking.tapVerse(16);
    EXPECT_FALSE(playback.isPlaying());
    EXPECT_EQ(playback.positionMs(), 0);
    EXPECT_EQ(playback.selection(), (VerseWindow{0, 0, 3000}));
    EXPECT_EQ(marking.selectedVerse(), 16);
    // Five seconds on from 0 is past the window's end at 3000, and the selection goes.
    playback.seekRelative(5s);
    EXPECT_FALSE(marking.selectedVerse());
}

TEST_F(SectionFlows, ARangeKeepsTheTextAtThePlayheadAndCanBeUndone) {
    texts.setText(1, u"seventeen"_s);
    playback.seekTo(3000);
    // The ends of the range come in reverse, 18 and then 17, and still make 17 to 18. The marker
    // of verse 18 at 6000 is absorbed, which leaves the range as the last one.
    marking.beginRange(18);
    marking.tapVerse(17);
    EXPECT_EQ(texts.markers().last(), (TranslationVerseMarker{17, 18, 3000, u"seventeen"_s}));

    texts.setText(1, u"both"_s);
    // Undo brings back verse 17 as it was before the range, with its old text in place of the
    // later one. The absorbed marker of verse 18 does not return, hence a count of 2.
    marking.restoreRemovedMarker();
    EXPECT_EQ(texts.markers().last(), (TranslationVerseMarker{17, {}, 3000, u"seventeen"_s}));
    EXPECT_EQ(texts.count(), 2);
}

TEST_F(SectionFlows, OffersUndoOnlyForTextAndOnlyUntilTheNextMarker) {
    // Verse 18 has no text, so its removal loses nothing that an undo could bring back.
    marking.removeMarker(18);
    EXPECT_FALSE(marking.removedMarker());
    texts.setText(0, u"sixteen"_s);
    marking.removeMarker(16);
    EXPECT_TRUE(marking.removedMarker());
    // A new marker for the same verse ends the offer and starts empty: it does not take over the
    // removed text.
    marking.tapVerse(16);
    EXPECT_FALSE(marking.removedMarker());
    EXPECT_EQ(texts.text(0), QString());
}

TEST_F(SectionFlows, DictationPausesTheTakeAndStaysWithItsSection) {
    texts.setText(1, u"For"_s);
    play();
    dictateTo(1);
    EXPECT_FALSE(playback.isPlaying());
    hear(u"God"_s);
    // Removing verse 16 moves verse 17 from index 1 to 0 in the middle of dictation. The next
    // words still reach verse 17, and they replace the earlier "God" after the typed "For" instead
    // of being added to it.
    marking.removeMarker(16);
    hear(u"God so loved"_s);
    EXPECT_EQ(texts.text(0), u"For God so loved"_s);

    // Index 1 is now verse 18. Listening there leaves the finished text of verse 17 alone, and
    // removing verse 18 ends the dictation.
    dictateTo(1);
    hear(u"whoever"_s);
    EXPECT_EQ(texts.text(0), u"For God so loved"_s);
    EXPECT_EQ(texts.text(1), u"whoever"_s);
    marking.removeMarker(18);
    EXPECT_FALSE(dictation.isListeningTo(0) || dictation.isListeningTo(1));
}

TEST_F(SectionFlows, DictationEndsForAnotherPlayerAndNeverWritesOverTheOtherKind) {
    dictateTo(0);
    rig.playback().coordinator().activate(u"other"_s);
    EXPECT_FALSE(dictation.isListeningTo(0));

    texts.setText(0, SectionTextKind::transcription, u"kept"_s);
    dictateTo(0);
    // Heard without settling, so that the kind changes while the words may still be on their way.
    // They belong to the back translation, and the transcription keeps its own text.
    speechDevices.recognizer->hear(u"spoken"_s);
    texts.setKind(SectionTextKind::transcription);
    settle();
    EXPECT_FALSE(dictation.isListeningTo(0));
    EXPECT_EQ(texts.markers().first(), (TranslationVerseMarker{16, {}, 0, u"spoken"_s, u"kept"_s}));
}

} // namespace
} // namespace orvel
