/*
 * Drives a TakePlayback against a scripted player and checks where it starts, how a selected range
 * behaves, who owns playback and which failures are reported. Starting and ending take several
 * turns of the event loop and the thread pool, so the tests call settle() before they look at such
 * results. Ownership lies with a coordinator shared with other players: the playback holds it as
 * "card" while it plays and gives it up when it pauses, ends or fails.
 */
#include "services/translate/take_playback.h"
#include "support/audio/audio_rig.h"
#include "support/audio/scripted_player.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/waiting.h"

#include <QThreadPool>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

class CardPlayback : public testing::Test {
protected:
    CardPlayback() {
        take.filePath = test::makeFile(profile.outsidePath(u"take.m4a"_s));
        // The tests count on markers 2000 ms apart: verse 1 starts at 2000, verse 2 at 4000 and
        // verse 3 at 6000.
        take.verseMarkers = test::makeMarkers(4, 16, 2000);
        playback.setTake(take);
        QObject::connect(&playback, &TakePlayback::failed,
                         [this](TakeAudioOpenFailure failure) { failures.append(failure); });
    }

    test::ScriptedPlayer& player() { return *rig.devices().players().front(); }
    bool ownsPlayback() { return rig.playback().coordinator().isOwner(u"card"_s); }
    /// The scripted player answers within a few turns of the event loop, and the look at a take's
    /// file within the work of the pool.
    static void settle() {
        // Work done in the pool may queue events, and those may start more work, so a single round
        // of both would not be enough.
        for (int turn = 0; turn < 10; ++turn) {
            QThreadPool::globalInstance()->waitForDone();
            test::drainEvents();
        }
    }
    void toggle() {
        playback.togglePlayback();
        settle();
    }
    void hear(std::chrono::milliseconds position) {
        player().advanceTo(position);
        settle();
    }

    test::TempProfile profile;
    test::AudioRig rig;
    TranslationRecording take = test::makeTake();
    // Built from rig, so it must stay declared after it: members are constructed in the order of
    // their declaration.
    TakePlayback playback{rig.playback(), u"card"_s};
    QList<TakeAudioOpenFailure> failures;
};

TEST_F(CardPlayback, StartsWhereItWasMovedToAndOverAgainAtTheEnd) {
    // A seek before the first start makes no call to the player; the position is kept and applied
    // when playback starts.
    playback.seekTo(3200);
    EXPECT_TRUE(player().calls().isEmpty());
    toggle();
    EXPECT_TRUE(playback.isPlaying() && ownsPlayback());
    EXPECT_EQ(player().position(), 3200ms);

    // Five seconds back from 3200 ms would fall before the beginning, so the position stops at 0.
    playback.seekRelative(-5);
    EXPECT_EQ(player().position(), 0ms);
    hear(9900ms);
    toggle();
    EXPECT_FALSE(playback.isPlaying() || ownsPlayback());
    toggle();
    EXPECT_EQ(player().position(), 0ms);

    player().complete();
    settle();
    EXPECT_TRUE(playback.isStopped());
    EXPECT_FALSE(ownsPlayback());
}

TEST_F(CardPlayback, ARangePlaysToItsEndAndReturnsToItsStart) {
    // Holding verse 2 and then verse 1 selects both, from 2000 to 6000 ms. The 99 ms range after
    // that is too short to replace the selection.
    playback.holdVerse(2);
    playback.holdVerse(1);
    playback.selectTimeRange(500, 599);
    toggle();
    EXPECT_EQ(player().position(), 2000ms);
    hear(3000ms);
    toggle();
    toggle();
    EXPECT_EQ(player().position(), 3000ms);

    // Just past the end of the range at 6000: playback pauses instead of stopping, and goes back
    // to 2000.
    hear(6010ms);
    EXPECT_FALSE(playback.isPlaying() || playback.isStopped() || ownsPlayback());
    EXPECT_NE(player().state(), PlayerState::playing);
    EXPECT_EQ(playback.positionMs(), 2000);

    playback.holdVerse(3);
    toggle();
    player().complete();
    settle();
    EXPECT_EQ(playback.positionMs(), 6000);
}

TEST_F(CardPlayback, ATapInsideTheSelectionOnlyEndsIt) {
    playback.holdVerse(1);
    playback.navigateToVerse(1);
    EXPECT_FALSE(playback.selection());
    EXPECT_EQ(playback.positionMs(), 0);

    // With the selection gone, the same tap now moves to the verse, still without starting
    // playback.
    playback.navigateToVerse(1);
    settle();
    EXPECT_EQ(playback.positionMs(), 2000);
    EXPECT_FALSE(playback.isPlaying());
    toggle();
    playback.seekToAdjacentVerse(1);
    settle();
    EXPECT_EQ(player().position(), 4000ms);
    EXPECT_TRUE(playback.isPlaying() && ownsPlayback());
}

TEST_F(CardPlayback, GivesWayToAnotherPlayerEvenWhileStarting) {
    // There is no settle() in between, so the other player takes over while the start is still
    // pending.
    playback.togglePlayback();
    rig.playback().coordinator().activate(u"other"_s);
    settle();
    EXPECT_FALSE(playback.isPlaying());
    EXPECT_NE(player().state(), PlayerState::playing);
    EXPECT_TRUE(rig.playback().coordinator().isOwner(u"other"_s));
}

TEST_F(CardPlayback, OnlyOtherAudioStartsItAfresh) {
    playback.cycleSpeed();
    toggle();
    take.label = u"Renamed"_s;
    playback.setTake(take);
    hear(1000ms);
    EXPECT_TRUE(playback.isPlaying());
    EXPECT_EQ(player().rate(), 1.25);

    // A new label left playback and speed alone, but a new duration counts as other audio: it
    // stops, returns to 0 and drops the speed of 1.25.
    take.durationMs = 9000;
    playback.setTake(take);
    settle();
    EXPECT_TRUE(playback.isStopped());
    EXPECT_EQ(playback.positionMs(), 0);
    toggle();
    EXPECT_EQ(player().rate(), 1);
}

TEST_F(CardPlayback, SaysWhyAFileDoesNotPlay) {
    // The first toggle is refused and the second starts, so that breakOff() meets a running
    // player; both are reported as playbackRefused. An emptied file then gives incomplete, and a
    // removed one missing.
    player().failNextPlay();
    toggle();
    toggle();
    player().breakOff();
    settle();
    test::makeFile(take.filePath, {});
    toggle();
    QFile::remove(take.filePath);
    toggle();

    using enum TakeAudioOpenFailure;
    EXPECT_EQ(failures, (QList{playbackRefused, playbackRefused, incomplete, missing}));
    EXPECT_TRUE(playback.isStopped());
    EXPECT_FALSE(ownsPlayback());
}

} // namespace
} // namespace orvel
