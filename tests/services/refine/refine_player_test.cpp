/*
 * Drives the refine player against a scripted audio device, so time passes only when a test moves
 * it. Most checks go through one fixture helper that compares the player's state and playhead with
 * the device and with who owns playback. The cases cover plain playback, verse taps, selected
 * ranges, limits left over from earlier playback, and failures to open a take. A last test covers
 * the voice note player on a rig of its own.
 */
#include "services/refine/refine_player.h"

#include "services/refine/refine_selection.h"
#include "services/refine/voice_note_player.h"
#include "support/audio/audio_rig.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/files.h"

#include <QFile>

#include <gtest/gtest.h>

namespace orvel {
namespace {

class RefinePlayerTest : public testing::Test {
protected:
    RefinePlayerTest() {
        take.filePath = profile.supportPath(u"take.m4a"_s);
        // The content is not real audio. The file has to exist because a start looks at it before
        // it takes playback.
        writeFileDurably(take.filePath, QByteArray("audio"));
        take.durationMs = 20'000;
        // The markers are deliberately out of time order. Marker indexes in the tests follow time,
        // so index 0 is verse 1 at 1000, index 1 is verse 2 at 5000 and index 2 is verse 3 at
        // 12,000.
        take.verseMarkers = {{.verseStart = 3, .positionMs = 12'000},
                             {.verseStart = 1, .positionMs = 1000},
                             {.verseStart = 2, .positionMs = 5000}};
        player.setTake(take);
        QObject::connect(&player, &RefinePlayer::failed,
                         [this](TakeAudioOpenFailure failure) { failures.append(failure); });
    }

    test::ScriptedPlayer& device() { return *rig.devices().player(); }

    void playTo(qint64 ms) {
        // Draining first lets a pending start or seek reach the device before it is moved.
        // Draining again lets the player react to the new position, for example by pausing at a
        // limit.
        test::drainEvents();
        device().advanceTo(std::chrono::milliseconds(ms));
        test::drainEvents();
    }

    /// Both as the player shows it and as the device is.
    testing::AssertionResult is(PlayerState state, qint64 ms) {
        test::drainEvents();
        const bool plays = state == PlayerState::playing;
        const auto owns = [this] {
            // The owner name is built from the fixture's current take id, so a test that changes
            // the id must also pass the take to the player.
            return rig.playback().coordinator().isOwner(u"refine:translation:"_s + take.id);
        };
        // A start takes playback once its file has been looked at, on a worker.
        (void)test::waitUntil([&] { return owns() == plays; });
        // Playback must be owned exactly while playing, so a paused or stopped player has to have
        // given it up. The device position is not compared when stopped, since a playhead can be
        // moved before the device has loaded anything.
        if (player.isPlaying() == plays && player.isPaused() == (state == PlayerState::paused) &&
            player.positionMs() == ms && (device().state() == PlayerState::playing) == plays &&
            (player.isStopped() || device().position().count() == ms) && owns() == plays) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "playing " << player.isPlaying() << ", paused "
                                           << player.isPaused() << " at " << player.positionMs();
    }

    test::TempProfile profile;
    test::AudioRig rig;
    TranslationRecording take = test::makeTake();
    RefineSelection selection;
    // Declared after the rig and the selection because it is constructed from both, and it is
    // destroyed before them.
    RefinePlayer player{rig.playback(), selection};
    QList<TakeAudioOpenFailure> failures;
};

using enum PlayerState;

TEST_F(RefinePlayerTest, PlaysFromTheShownPlayheadAndStartsOverAtTheEnd) {
    player.seekTo(3000);
    EXPECT_TRUE(is(stopped, 3000));
    player.togglePlay();
    EXPECT_TRUE(is(playing, 3000));
    // The step is in seconds: 3000 - 5000 ms would be negative, so the playhead lands on 0.
    player.seekRelative(-5);
    EXPECT_TRUE(is(playing, 0));

    // Only 150 ms of the take remain here. Pausing keeps that position, but the next play counts
    // it as the end and starts over from 0.
    playTo(19'850);
    player.togglePlay();
    EXPECT_TRUE(is(paused, 19'850));
    player.togglePlay();
    EXPECT_TRUE(is(playing, 0));

    device().complete();
    EXPECT_TRUE(is(stopped, 0));
}

TEST_F(RefinePlayerTest, AMarkerTapPlaysPausesResumesAndReplaysItsVerse) {
    player.navigateToVerseMarker(1);
    EXPECT_TRUE(is(playing, 5000));
    playTo(7000);
    player.navigateToVerseMarker(1);
    EXPECT_TRUE(is(paused, 7000));
    player.navigateToVerseMarker(1);
    EXPECT_TRUE(is(playing, 7000));

    // The verse ends at the next marker, 12,000, and the first position past it pauses the player
    // where it is. The current marker stays 1 although 12,010 lies in the next verse, which is why
    // another tap replays from 5000.
    playTo(12'010);
    EXPECT_TRUE(is(paused, 12'010));
    EXPECT_EQ(player.currentMarker(), 1);
    player.navigateToVerseMarker(1);
    EXPECT_TRUE(is(playing, 5000));

    playTo(12'010);
    // Play, unlike a tap on the marker, carries on beyond the finished verse and drops its limit.
    player.togglePlay();
    playTo(13'000);
    EXPECT_TRUE(is(playing, 13'000));
    EXPECT_EQ(player.currentMarker(), 2);
}

TEST_F(RefinePlayerTest, ATimeOutsideTheTakeMovesThePlayheadOnlyToItsEdge) {
    // Playing and pausing first leaves the player paused rather than stopped, so the device
    // position is compared as well.
    player.togglePlay();
    player.pause();
    const std::pair<qint64, qint64> cases[] = {{-5000, 0}, {90'000, 20'000}, {7000, 7000}};
    for (const auto& [askedMs, shownMs] : cases) {
        player.seekTo(askedMs);
        EXPECT_TRUE(is(paused, shownMs)) << askedMs;
    }
}

TEST_F(RefinePlayerTest, ATakeOfUnknownLengthPlaysFromWhereACommentPoints) {
    // A length of 0 means unknown, so it must not serve as an upper limit: 7000 is kept. Times
    // below 0 are still raised to 0.
    take.durationMs = 0;
    player.setTake(take);
    player.seekTo(7000);
    EXPECT_TRUE(is(stopped, 7000));
    player.togglePlay();
    EXPECT_TRUE(is(playing, 7000));
    player.seekTo(-5000);
    EXPECT_TRUE(is(playing, 0));
}

TEST_F(RefinePlayerTest, ATapInsideTheSelectionOnlyClearsIt) {
    player.holdTrack(6000);
    player.navigateToVerseMarker(1);
    EXPECT_FALSE(selection.range());

    selection.dragRange(4000, 9000);
    // At 40 pixels a second, x = 200 is 5000 ms, which is inside the selection and also on marker
    // 1. Clearing wins over both seeking and playing.
    player.tapTrack(200, 40);
    EXPECT_FALSE(selection.range());
    EXPECT_TRUE(is(stopped, 0));
}

TEST_F(RefinePlayerTest, APausedRangeGoesOnAndStillEndsAtItsStart) {
    selection.dragRange(6000, 14'000);
    player.togglePlay();
    EXPECT_TRUE(is(playing, 6000));
    playTo(9000);
    // Another owner taking over pauses the range without forgetting its end, so the later resume
    // from 9000 still stops at 14,000 and returns to 6000.
    rig.playback().coordinator().activate(u"another"_s);
    EXPECT_TRUE(is(paused, 9000));
    EXPECT_TRUE(rig.playback().coordinator().isOwner(u"another"_s));

    player.togglePlay();
    EXPECT_TRUE(is(playing, 9000));
    playTo(14'005);
    EXPECT_TRUE(is(paused, 6000));

    player.togglePlay();
    playTo(10'000);
    player.togglePlay();
    // The step leaves the playhead at 15,000, outside the range, so the next play begins the range
    // again instead of resuming.
    player.seekRelative(5);
    EXPECT_TRUE(is(paused, 15'000));
    player.togglePlay();
    EXPECT_TRUE(is(playing, 6000));
}

TEST_F(RefinePlayerTest, ARangeThatEndsWithTheTakeAlsoReturnsToItsStart) {
    player.playRange({12'000, 20'000});
    // The device finishes here instead of passing a limit. The range still ends paused at its
    // start, where plain playback would end stopped at 0.
    device().complete();
    EXPECT_TRUE(is(paused, 12'000));
}

TEST_F(RefinePlayerTest, NoEarlierLimitStopsWhatIsPlayedNext) {
    // Each step plays past the limit set by the one before: 6020 is beyond verse 1's end at 5000,
    // and 12,020 is beyond the range's end at 8000.
    player.navigateToVerseMarker(0);
    player.playRange({6000, 8000});
    playTo(6020);
    EXPECT_TRUE(is(playing, 6020));

    player.navigateToVerseMarker(2);
    playTo(12'020);
    EXPECT_TRUE(is(playing, 12'020));

    player.playRange({6000, 8000});
    player.cycleSpeed();
    // A new id makes this a different take, which resets the playhead, the range limit and the
    // speed.
    take.id = u"rec_2"_s;
    player.setTake(take);
    EXPECT_TRUE(is(stopped, 0));
    player.togglePlay();
    playTo(9000);
    EXPECT_TRUE(is(playing, 9000));
    EXPECT_EQ(device().rate(), 1);
}

TEST_F(RefinePlayerTest, StepsBetweenVersesWithoutStartingOrStopping) {
    // Stepping from a stopped player leaves it paused on the verse, with no sound.
    player.seekToAdjacentVerse(1);
    EXPECT_TRUE(is(paused, 1000));
    player.togglePlay();
    EXPECT_TRUE(is(playing, 1000));
    player.seekToAdjacentVerse(1);
    EXPECT_TRUE(is(playing, 5000));
    // At 600 ms into the verse, stepping back returns to its own start at 5000, not to the verse
    // before.
    playTo(5600);
    player.seekToAdjacentVerse(-1);
    EXPECT_TRUE(is(playing, 5000));
}

TEST_F(RefinePlayerTest, SaysWhyATakeCannotBePlayed) {
    device().failNextPlay();
    player.togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_TRUE(is(stopped, 0));

    // The first failure came from the device refusing to play, and this one comes from the file
    // being gone. The playhead stays at 0 instead of moving to the range's start.
    QFile::remove(take.filePath);
    player.playRange({1000, 2000});
    ASSERT_TRUE(test::waitUntil([&] { return failures.size() == 2; }));
    EXPECT_TRUE(is(stopped, 0));
    EXPECT_EQ(failures,
              (QList{TakeAudioOpenFailure::playbackRefused, TakeAudioOpenFailure::missing}));
}

TEST(VoiceNotePlayer, ANoteShownAgainPlaysOnWhateverItsStoredLength) {
    const test::TempProfile profile;
    test::AudioRig rig;
    VoiceNotePlayer note(rig.playback(), u"note"_s);
    const QString path = profile.supportPath(u"note.m4a"_s);
    writeFileDurably(path, QByteArray("audio"));
    for (const qint64 storedMs : {qint64{4000}, qint64{0}, qint64{-1}}) {
        note.setNote(path, storedMs);
        note.togglePlay();
        test::drainEvents();
        // Setting the same path again must leave playback running, even when the stored length is
        // zero or negative.
        note.setNote(path, storedMs);
        test::drainEvents();
        EXPECT_TRUE(note.isPlaying()) << storedMs;
        // Clears the note so that the next pass does not begin with one already playing.
        note.setNote({}, 0);
    }
}

} // namespace
} // namespace orvel
