/*
 * Drives take players against a scripted engine: a test tells the engine which position, length,
 * end or failure to report, and checks the state, signals and ownership that the player shows for
 * it. A take is loaded with the length its record states and then cued or played. Reports reach
 * the player through the event loop, so a test settles it after a step; the look at the file runs
 * on a worker and has to be waited for. Playback is claimed only after that look, which is why
 * playing and owning playback are checked apart.
 */
#include "services/playback/take_player.h"

#include "support/audio/audio_rig.h"
#include "support/audio/sound.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QFile>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// The order of the members matters: the player is built from the rig's services and its file lies
// in the profile, so both come before it and outlive it.
class TakePlayerTest : public testing::Test {
protected:
    TakePlayerTest() {
        // Loading comes before the connections, so the counters do not include signals sent by the
        // load itself.
        player.load(test::makeFile(profile.outsidePath(u"take.m4a"_s)), 10'000);
        QObject::connect(&player, &TakePlayer::changed, [this] { ++changes; });
        QObject::connect(&player, &TakePlayer::positionChanged, [this] { ++moves; });
    }

    // The first engine made belongs to the fixture's own player, as long as a test builds further
    // players only later.
    test::ScriptedPlayer& device() { return *rig.devices().players().front(); }
    void hear(std::chrono::milliseconds position) {
        device().advanceTo(position);
        settle();
    }
    static void settle() {
        // An event handled in one turn may queue another, so a single drain could stop halfway
        // through a chain. Ten turns do not wait for a worker; tests use `waitUntil` or
        // `finishPoolWork` for that.
        for (int turn = 0; turn < 10; ++turn) {
            test::drainEvents();
        }
    }

    test::TempProfile profile;
    test::AudioRig rig;
    TakePlayer player{rig.playback(), {.ownerId = u"take"_s}};
    int changes = 0;
    int moves = 0;
};

TEST_F(TakePlayerTest, ASeekThatLandsAMillisecondEarlyKeepsTheVerseShown) {
    player.cue(5000);
    settle();
    // A report 1 ms short of the cued 5000 is taken as the cue itself, or the verse before it
    // would be shown. The 4000 that follows is too far off for that and is shown as it is.
    hear(4999ms);
    EXPECT_EQ(player.positionMs(), 5000);

    hear(4000ms);
    EXPECT_EQ(player.positionMs(), 4000);
    player.play(4000);
    settle();
    hear(6000ms);
    // The allowance belongs to the position that was asked for, here 4000. Nobody asked for 6000,
    // so the step back to 5999 is shown.
    hear(5999ms);
    EXPECT_EQ(player.positionMs(), 5999);
}

TEST_F(TakePlayerTest, SignalsOnlyWhatChanged) {
    player.cue(2000);
    settle();
    changes = moves = 0;
    // The player already stands paused at 2000 with its usual speed, so each of these calls asks
    // for what is already so and must send nothing.
    player.pause();
    player.seek(2000);
    hear(2000ms);
    player.resetSpeed();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(moves, 0);

    player.play(2000);
    settle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(moves, 0);
}

TEST_F(TakePlayerTest, WhatPlayedBeforeAStartDoesNotEndTheStretch) {
    player.play(0);
    hear(9000ms);
    // The stretch ends at 4000, so the late report of 9020 would end it at once if it were taken
    // for the new start. Only 4010, reported after the engine has settled, ends it: the player
    // pauses, goes back to 2000 and gives up playback.
    player.playStretch({.startMs = 2000, .endMs = 4000}, 2000);
    // Reported by the engine before it has taken the new start.
    device().advanceTo(9020ms);
    settle();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.positionMs(), 2000);

    hear(4010ms);
    EXPECT_TRUE(player.isPaused());
    EXPECT_EQ(player.positionMs(), 2000);
    EXPECT_FALSE(player.ownsPlayback());
}

TEST_F(TakePlayerTest, TheEndOfWhatPlayedBeforeAStartDoesNotStopIt) {
    player.play(0);
    hear(9000ms);
    // The end is told only after the new start has been asked for.
    device().complete();
    // Stalling keeps the new start from opening, so the end of the earlier playback arrives while
    // the start at 2000 is still under way.
    const Promise<> opening = device().stall();
    player.play(2000);
    settle();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.positionMs(), 2000);
    EXPECT_TRUE(test::waitUntil([this] { return player.ownsPlayback(); }));

    opening.resolve();
    settle();
    // This end comes after the opening and belongs to the start at 2000, so it does stop the
    // player and takes it back to 0.
    device().complete();
    settle();
    EXPECT_TRUE(player.isStopped());
    EXPECT_EQ(player.positionMs(), 0);
}

TEST_F(TakePlayerTest, SaysWhatIsWrongWithTheFileEvenWhereTheEngineRefusedItFirst) {
    QList<TakeAudioOpenFailure> failures;
    QObject::connect(&player, &TakePlayer::failed,
                     [&failures](TakeAudioOpenFailure failure) { failures.append(failure); });
    // The row that removes the file has to be last, because the file is not made again and stays
    // missing for the rest of the test.
    const struct {
        const char* name;
        bool fileKept;
        TakeAudioOpenFailure failure;
    } cases[] = {
        {"the file is sound", true, TakeAudioOpenFailure::playbackRefused},
        {"the file is gone", false, TakeAudioOpenFailure::missing},
    };
    for (const auto& [name, fileKept, failure] : cases) {
        SCOPED_TRACE(name);
        failures.clear();
        if (!fileKept) {
            QFile::remove(player.path());
        }
        device().failNextPlay();
        player.play(0);
        // Right after `play` nothing may have been reported yet, since looking at the file on the
        // calling thread would hold up the window.
        EXPECT_TRUE(failures.isEmpty()) << "the window waited for the disk";
        EXPECT_TRUE(test::waitUntil([&] { return !failures.isEmpty(); }));
        settle();
        // Just one failure is reported though the engine refused as well, and for a missing file
        // it names the file's trouble, not the refusal.
        EXPECT_EQ(failures, QList{failure});
        EXPECT_TRUE(player.isStopped());
    }

    // The look at the file of a start that a pause overtook says nothing.
    failures.clear();
    // The file is still gone, so the look does have a failure to find. The pause follows before
    // any event is handled and so overtakes it.
    player.play(0);
    player.pause();
    // The look has ended on its worker, and what it found has been heard.
    test::finishPoolWork();
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_TRUE(player.isPaused());
}

TEST_F(TakePlayerTest, TakesPlaybackFromAnotherOnlyOnceItsFileCanPlay) {
    TakePlayer other(rig.playback(), {.ownerId = u"other"_s});
    other.load(test::makeFile(profile.outsidePath(u"other.m4a"_s)), 10'000);
    other.play(0);
    ASSERT_TRUE(test::waitUntil([&] { return other.ownsPlayback(); }));

    // The other player owns playback by now. A start that fails over its file must leave that
    // untouched, so the claim may not be made before the look has ended.
    QFile::remove(player.path());
    bool failed = false;
    QObject::connect(&player, &TakePlayer::failed, [&failed] { failed = true; });
    player.play(0);
    ASSERT_TRUE(test::waitUntil([&] { return failed; }));
    settle();
    EXPECT_TRUE(other.isPlaying()) << "a take whose file is gone paused another";
    EXPECT_TRUE(other.ownsPlayback());

    player.load(test::makeFile(profile.outsidePath(u"take.m4a"_s)), 10'000);
    player.play(0);
    EXPECT_TRUE(test::waitUntil([&] { return player.ownsPlayback(); }));
    settle();
    EXPECT_TRUE(other.isPaused());
}

// The engine tells the length that a file's header declares, and keeps its seeks within it. A
// header that disagrees with the stored length is settled by the sound in the file, which is then
// what plays; a small difference, as of an encoder's priming, is the engine's to tell.
TEST_F(TakePlayerTest, PlaysTheSoundWhereTheHeaderDisagreesWithTheRecord) {
    // Both files hold the same 3 s of sound; the second has a header that declares 1 s.
    const QByteArray take =
        readFile(test::writeAudioFile(profile.outsidePath(u"whole.m4a"_s), test::tone(600, 3s)));
    const QString misdeclared =
        test::makeFile(profile.outsidePath(u"misdeclared.m4a"_s), test::declaringLength(take, 1s));
    // `storedMs` is the record's length, `reported` the engine's and `shownMs` the one expected.
    // With 2800 stored and 1000 reported the sound is counted and 3000 shown. With 9000 and 3000
    // the count agrees with the engine, so the plain file plays on. With 3000 and 3040 the gap is
    // small and the engine's 3040 stands; a tolerance of 30 ms still tells it from 3000.
    const struct {
        const char* name;
        QString file;
        qint64 storedMs;
        std::chrono::milliseconds reported;
        qint64 shownMs;
        bool onlyTheSound;
    } cases[] = {
        {"the header declares a third of the sound, the record nearly all", misdeclared, 2800,
         1000ms, 3000, true},
        {"the record says more than the sound", misdeclared, 9000, 1000ms, 3000, true},
        {"the record says more than the sound and its header", misdeclared, 9000, 3000ms, 3000,
         false},
        {"the two nearly agree", misdeclared, 3000, 3040ms, 3040, false},
    };
    for (const auto& [name, file, storedMs, reported, shownMs, onlyTheSound] : cases) {
        SCOPED_TRACE(name);
        player.load(file, storedMs);
        device().setDuration(reported);
        player.play(0);
        EXPECT_TRUE(test::waitUntil([&] {
            return std::abs(player.durationMs() - shownMs) <= 30 && player.isPlaying();
        })) << player.durationMs();
        settle();
        EXPECT_NEAR(player.durationMs(), shownMs, 30);

        // 2500 lies beyond the 1000 ms of the header, so the seek holds only where the source no
        // longer depends on that header.
        player.seek(2500);
        settle();
        ASSERT_TRUE(device().source());
        const AudioSource& source = *device().source();
        EXPECT_EQ(source.kind == AudioSource::Kind::editList, onlyTheSound);
        if (onlyTheSound) {
            ASSERT_EQ(source.clips.size(), 1);
            EXPECT_EQ(source.clips.first().path, file);
            // Clip lengths are in microseconds: 3000 ms is 3,000,000, give or take 30,000.
            EXPECT_NEAR(source.clips.first().length.count(), shownMs * 1000, 30'000);
        }
        EXPECT_EQ(player.positionMs(), 2500);
        EXPECT_TRUE(player.isPlaying());
        EXPECT_EQ(readFile(misdeclared), test::declaringLength(take, 1s)) << "the file changed";
        // The same player loads the next row's file, so the stop has to be complete first.
        test::await(player.stop());
    }
}

// Sound that cannot be counted, as without a converter, is not cut to the record's length, which
// may be the one that is wrong.
TEST_F(TakePlayerTest, KeepsTheWholeFileWhereItsSoundCannotBeCounted) {
    const Promise<std::optional<std::chrono::milliseconds>> counted;
    bool asked = false;
    PlaybackServices services(rig.devices(), rig.screenWake(), [&](QString, QObject*) {
        asked = true;
        return counted.task();
    });
    TakePlayer uncounted(services, {});
    // The newest engine is the one made for `uncounted`; the fixture's player has the first.
    test::ScriptedPlayer& engine = *rig.devices().players().back();
    engine.setDuration(1000ms);
    uncounted.load(player.path(), 9000);
    uncounted.play(0);
    ASSERT_TRUE(test::waitUntil([&] { return asked; }));
    // An empty count settles nothing between the engine's 1000 and the record's 9000. The record's
    // length is shown, but the source stays the whole file.
    counted.resolve(std::nullopt);
    settle();
    EXPECT_EQ(uncounted.durationMs(), 9000);
    uncounted.seek(2500);
    settle();
    ASSERT_TRUE(engine.source());
    EXPECT_EQ(engine.source()->kind, AudioSource::Kind::file);
}

TEST(TakePlayer, AnOccasionalPlayerMakesItsEngineOnlyToPlay) {
    const test::TempProfile profile;
    test::AudioRig rig;
    TakePlayer note(rig.playback(), {.makesEngineWhenNeeded = true});
    note.load(test::makeFile(profile.outsidePath(u"note.m4a"_s)), 3000);
    note.seek(1000);
    note.cycleSpeed();
    EXPECT_TRUE(rig.devices().players().isEmpty());

    note.play(1000);
    ASSERT_EQ(rig.devices().players().size(), 1);
    // The speed was chosen while there was no engine, so it has to be kept and handed over when
    // one is made.
    EXPECT_EQ(rig.devices().player()->rate(), 1.25);
    EXPECT_FALSE(note.ownsPlayback());
}

} // namespace
} // namespace orvel
