// A passage's stream that stalls, dies or never starts: where each host reads on aloud, and what
// it keeps.

#include "services/reference_playback/passage_hosts.h"
#include "support/waiting.h"
#include "utils/async.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace orvel::test {
namespace {

// Drives both kinds of host over a passage whose second file is a network stream, and checks
// whether speech takes over and from which verse. The first file covers 0 to 4000 ms of the
// passage and sits at 10'000 to 14'000 ms of its own audio, so advancing the engine to 14'000
// crosses the join, while a seek to 4000 ms starts on the stream itself. The waits run in real
// time, since a stream is given up only after a time limit without sound. Pausing, another
// player's claim, or an end close to the stretch's own end must not lead to speech.
TYPED_TEST(PassageHostTest, ReadsADeadStreamAloudFromTheVerseItHadReached) {
    const QString stream = this->remote(u"/mrk_002.mp3"_s);
    this->server.setScript([](const ReceivedRequest&) { return ScriptedResponse{.silent = true}; });
    this->host.open(this->passage(stream));
    this->run(this->host.play());
    // Checked straight after play, while the join still lies 4000 ms of passage time ahead.
    EXPECT_EQ(this->device().preloaded(), std::nullopt) << "the stream was asked for too soon";
    this->device().advanceTo(14'000ms); // The second stretch comes over the network, and stalls.
    this->settle();
    // Both facts must hold before the wait, or the switch to speech could have come from the first
    // file and not from the stalled stream.
    ASSERT_EQ(this->host.segment(), 1);
    ASSERT_EQ(this->device().source(), AudioSource::url(stream));

    ASSERT_TRUE(waitUntil([&] { return this->host.readsAloud(); }));
    // The card turns to reading aloud before the utterance need have reached the speech engine,
    // and `first()` may not be called on an empty list.
    ASSERT_TRUE(waitUntil([&] { return !this->speech.speech.spoken.isEmpty(); }));
    // Verse 3 begins where the second file does; the segment's number would have read verse 2.
    EXPECT_EQ(this->speech.speech.spoken.first(), u"A voice of one calling in the wilderness."_s);
    // Verse indexes count from 0, so verse 3 is index 2.
    EXPECT_EQ(this->host.verse(), 2);
    EXPECT_EQ(this->host.state(), PlayerState::playing);
    EXPECT_EQ(this->device().source(), std::nullopt) << "the stalled stream is let go";
}

TYPED_TEST(PassageHostTest, AStreamThatDiesInPickedVersesIsReadOnFromTheVerseReached) {
    const QString stream = this->remote(u"/mrk_002.mp3"_s);
    this->server.setScript([](const ReceivedRequest&) { return ScriptedResponse{.silent = true}; });
    this->host.open(this->passage(stream));
    this->host.pickVerse(2); // Verse 3, the first of the second file.
    // The window is in passage time: 4000 to 5500 ms is 0 to 1500 ms of the second file, so play
    // opens the stream at once.
    ASSERT_EQ(this->host.picked(), (VerseWindow{2, 4000, 5500}));
    this->run(this->host.play());
    ASSERT_EQ(this->device().source(), AudioSource::url(stream));

    ASSERT_TRUE(waitUntil([&] { return !this->speech.speech.spoken.isEmpty(); }));
    this->settle(); // The engine says that it has started speaking.
    EXPECT_EQ(this->speech.speech.spoken.first(), u"A voice of one calling in the wilderness."_s);
    // The picked range no longer bounds what is heard once speech has taken over, which is why the
    // reading can go past 5500 ms.
    EXPECT_EQ(this->host.previewWindow(), std::nullopt);
    // Verse 3 is the last picked verse, so a second utterance proves that the reading went on
    // beyond the selection.
    this->finishUtterance();
    ASSERT_TRUE(waitUntil([&] { return this->speech.speech.spoken.size() == 2; }))
        << "the reading stopped at the end of the picked verses";
    EXPECT_EQ(this->speech.speech.spoken.last(), u"And so John came, baptizing."_s);
    EXPECT_EQ(this->host.state(), PlayerState::playing);
}

TYPED_TEST(PassageHostTest, AStreamPausedBeforeItStartedIsWatchedAgainWhenPlayed) {
    const QString stream = this->remote(u"/mrk_002.mp3"_s);
    this->server.setScript([](const ReceivedRequest&) { return ScriptedResponse{.silent = true}; });
    this->host.open(this->passage(stream));
    this->run(this->host.play());
    this->device().advanceTo(14'000ms); // The second stretch comes over the network, and stalls.
    this->settle();
    ASSERT_EQ(this->device().source(), AudioSource::url(stream));
    // `play()` is a toggle: pressed on a playing card, it pauses.
    this->run(this->host.play());
    ASSERT_EQ(this->host.state(), PlayerState::paused);
    // This wait is meant to run out: for the whole 800 ms the limit on a silent stream must not
    // strike while the card is paused.
    EXPECT_FALSE(waitUntil([&] { return this->host.readsAloud(); }, 800ms))
        << "a paused stream is not given up";

    // Resuming has to start the watch on the stream again, since it made no sound before the pause
    // either.
    this->run(this->host.play());
    ASSERT_TRUE(waitUntil([&] { return !this->speech.speech.spoken.isEmpty(); }))
        << "the stream that never started was not given up";
    EXPECT_EQ(this->speech.speech.spoken.first(), u"A voice of one calling in the wilderness."_s);
    EXPECT_EQ(this->host.state(), PlayerState::playing);
    EXPECT_EQ(this->device().source(), std::nullopt) << "the stalled stream is let go";
}

// The user gave up waiting and played something else: the stream that then turns out dead is
// not read aloud over it.
TYPED_TEST(PassageHostTest, AStreamThatDiesAfterAnotherPlayerTookOverLeavesThatOnePlaying) {
    this->host.open(this->passage(this->remote(u"/mrk_002.mp3"_s)));
    this->run(this->host.seek(4000ms));
    Promise<> opening = this->device().stall(); // A stream opens only once its sound has begun.
    // Launched and not run, because the start cannot finish while the engine holds its answer.
    launch(this->host.play());
    this->settle();
    this->rig.playback().coordinator().activate(this->anotherPlayersId);
    // The predicate is never true, so this is a plain delay of three start limits, long enough for
    // a watch still running to strike. The result is false by design and is dropped.
    std::ignore = waitUntil([] { return false; }, 3 * shortTimings.streamStartLimit);
    // The engine's answer arrives only now, after the other player's claim, and must not bring the
    // card back to life.
    opening.resolve();
    this->settle();
    EXPECT_TRUE(this->speech.speech.spoken.isEmpty());
    EXPECT_TRUE(this->owns(this->anotherPlayersId));
    EXPECT_NE(this->host.state(), PlayerState::playing);
}

TYPED_TEST(PassageHostTest, AFileTheEngineRefusesAtTheJoinIsReadAloudInstead) {
    this->host.open(this->passage());
    this->run(this->host.play());
    // Armed while the first file already plays, so the refusal falls on the next play, which is
    // the second file's at the join.
    this->device().failNextPlay();
    this->device().advanceTo(14'000ms);
    ASSERT_TRUE(waitUntil([&] { return this->host.readsAloud(); }));
    ASSERT_TRUE(waitUntil([&] { return !this->speech.speech.spoken.isEmpty(); }));
    EXPECT_EQ(this->speech.speech.spoken.first(), u"A voice of one calling in the wilderness."_s);
    EXPECT_EQ(this->host.state(), PlayerState::playing);
}

TYPED_TEST(PassageHostTest, ADeadStreamWithoutAVoiceSaysTheAudioIsUnavailable) {
    ScripturePassage mark = this->passage(this->remote(u"/mrk_002.mp3"_s));
    mark.translation = u"LSV"_s; // Lao, for which there is no voice.
    this->host.open(mark);
    QStringList notices;
    // Connected before anything plays, so that no notice can be missed.
    this->host.onAudioUnavailable([&](const QString& language) { notices.append(language); });
    this->run(this->host.seek(4000ms));
    this->run(this->host.play());
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    // Comparing the whole list also proves that the notice came only once.
    EXPECT_EQ(notices, QStringList{u"lao"_s});
    EXPECT_EQ(this->host.state(), PlayerState::stopped);
    EXPECT_FALSE(this->host.ownsPlayback());
    EXPECT_TRUE(this->speech.speech.spoken.isEmpty());
    if constexpr (std::is_same_v<TypeParam, UnderstandHost>) {
        EXPECT_EQ(this->host.activeKey(), std::nullopt) << "the tab forgets the card";
    }
}

TYPED_TEST(PassageHostTest, AStreamCutOffLongBeforeItsStretchEndsIsReadOnAloud) {
    const QString stream = this->remote(u"/mrk_002.mp3"_s);
    this->host.open(this->passage(stream));
    this->run(this->host.seek(4000ms));
    this->run(this->host.play());
    ASSERT_EQ(this->device().source(), AudioSource::url(stream));
    // The stretch runs from 0 to 3000 ms of the stream, so an end at 600 ms leaves 2400 ms
    // unheard, too much to count as the passage's end. 600 ms is still within verse 3, which
    // speech therefore begins again.
    this->device().advanceTo(600ms);
    this->settle();
    this->device().complete(); // The server went away with most of the stretch unsent.

    ASSERT_TRUE(waitUntil([&] { return !this->speech.speech.spoken.isEmpty(); }));
    EXPECT_EQ(this->speech.speech.spoken.first(), u"A voice of one calling in the wilderness."_s);
    EXPECT_TRUE(this->host.readsAloud());
    EXPECT_EQ(this->host.state(), PlayerState::playing);
}

TYPED_TEST(PassageHostTest, AStreamThatEndsNearItsStretchsEndEndsThePassage) {
    const QString stream = this->remote(u"/mrk_002.mp3"_s);
    this->host.open(this->passage(stream));
    this->run(this->host.seek(4000ms));
    this->run(this->host.play());
    // Only 500 ms of the 3000 ms stretch are left, so this end counts as the real one and the card
    // stops as it does after a whole file.
    this->device().advanceTo(2500ms);
    this->settle();
    this->device().complete();
    this->settle();
    EXPECT_EQ(this->host.state(), PlayerState::stopped);
    EXPECT_EQ(this->host.position(), 0ms);
    EXPECT_FALSE(this->host.readsAloud());
    EXPECT_TRUE(this->speech.speech.spoken.isEmpty());
}

TYPED_TEST(PassageHostTest, AStreamThatHasStartedIsNotGivenUp) {
    const QString stream = this->remote(u"/mrk_002.mp3"_s);
    const ScripturePassage mark = this->passage(stream);
    this->host.open(mark);
    this->run(this->host.seek(4000ms));
    this->run(this->host.play());
    ASSERT_EQ(this->device().source(), AudioSource::url(stream));
    // A position of 200 ms shows that sound has begun, which ends the watch for a stream that
    // never starts.
    this->device().advanceTo(200ms);
    EXPECT_FALSE(waitUntil([&] { return this->host.readsAloud(); }, 1500ms));
    EXPECT_EQ(this->host.state(), PlayerState::playing);
    if constexpr (std::is_same_v<TypeParam, UnderstandHost>) {
        UnderstandPlaybackController& tab = this->host.tab();
        this->run(tab.focus().stopAudio());

        // The stream was kept meanwhile, and its copy is played the next time.
        ASSERT_TRUE(waitUntil([&] { return this->cache.isCached(stream); }));
        // Stopping put the card back at the start, so the seek is needed to reach the second file
        // again.
        this->run(this->host.seek(4000ms));
        this->run(this->host.play());
        EXPECT_EQ(this->device().source(),
                  AudioSource::file(*this->cacheService.localPath(stream)));
        EXPECT_FALSE(waitUntil([&] { return this->host.readsAloud(); }, 1s));
        EXPECT_EQ(this->host.state(), PlayerState::playing);
    }
}

} // namespace
} // namespace orvel::test
