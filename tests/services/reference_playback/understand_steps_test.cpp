// A study step's one file on the study tab: played, parked, a picked stretch, a seek, a file that
// cannot be played, and its download for offline.

#include "providers/settings/settings_store.h"
#include "services/reference_playback/understand_playback_rig.h"
#include "support/network/scripted_https_server.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// Play on a step does one of three things: it pauses a playing step, goes on from a saved place,
// or starts over when that place is almost at the end.
TEST_F(UnderstandPlaybackTest, AStepPlaysOnFromWhereItWasParkedAndOverAgainFromItsEnd) {
    const StepAudio audio = step();
    run(controller->steps().play(audio));
    device().setDuration(120'000ms);
    run(controller->focus().stopAudio());
    // Played a second time, now that the device has a length to give. The card must know it, since
    // being near the end is judged against it.
    run(controller->steps().play(audio));
    ASSERT_EQ(controller->card().duration(), 120'000ms);
    device().advanceTo(42'000ms);
    settle();
    // The passage takes the one device, so the step's place has to be saved before its file is
    // replaced.
    run(controller->scripture().play(passage()));
    EXPECT_EQ(controller->states().viewStateFor(audio.key).position, 42'000ms);
    EXPECT_EQ(controller->states().viewStateFor(audio.key).playerState, PlayerState::paused);

    run(controller->steps().play(audio));
    // The device held the passage's file until now, so going on means loading the step's file
    // again and then moving to 42 s.
    EXPECT_EQ(device().source(), AudioSource::file(audio.audioUrl));
    EXPECT_EQ(device().position(), 42'000ms);
    EXPECT_EQ(controller->card().state(), PlayerState::playing);

    run(controller->steps().seekAbsolute(audio, 119'900ms));
    run(controller->steps().play(audio)); // Pause, within 200 ms of the end.
    ASSERT_EQ(controller->card().state(), PlayerState::paused);
    // With 120,000 - 119,900 = 100 ms left, play goes back to 0 instead of sounding the last tenth
    // of a second. At 42,000 ms it went on from its place.
    run(controller->steps().play(audio));
    EXPECT_EQ(device().position(), 0ms);
    EXPECT_EQ(controller->card().state(), PlayerState::playing);

    // Reaching the end lets the card go and gives up playback, where a pause would have kept the
    // step as the active card.
    device().complete();
    settle();
    EXPECT_EQ(controller->card().key(), std::nullopt);
    EXPECT_EQ(controller->states().viewStateFor(audio.key).playerState, PlayerState::stopped);
    EXPECT_FALSE(ownsPlayback());
}

// The Translate tab's speed button changes the one setting but not this tab's engine, which keeps
// the speed that the passage last played at.
TEST_F(UnderstandPlaybackTest, AStepPlaysAtTheSavedSpeedEvenWhenItIsNormal) {
    // Written straight to the settings, so this tab's engine is not told of the change.
    install->settings().setPlaybackRate(1.25);
    run(controller->scripture().play(passage()));
    // The engine must really be at 1.25 here, or the final check would hold without the step
    // having set any speed.
    ASSERT_EQ(device().rate(), 1.25);
    install->settings().setPlaybackRate(1.0);
    run(controller->steps().play(step()));
    // If the normal speed were taken as needing no call to the engine, the step would still play
    // at 1.25.
    EXPECT_EQ(device().rate(), 1.0);
}

// A picked stretch belongs to a step's key. It sets where play begins and where it pauses, and it
// stays picked after it has played, so that the next press repeats it.
TEST_F(UnderstandPlaybackTest, APickedStretchOfAStepPlaysOnceAndReturnsToItsStart) {
    const StepAudio audio = step();
    controller->steps().selectTimeRange(audio.key, 10'000, 10'080, 120'000);
    EXPECT_FALSE(controller->steps().range()) << "80 ms picks nothing";
    // The ends may come in either order, as when dragged backwards: 20,000 and 10,000 give the
    // window from 10,000 to 20,000.
    controller->steps().selectTimeRange(audio.key, 20'000, 10'000, 120'000);
    ASSERT_EQ(controller->steps().range()->window, (VerseWindow{-1, 10'000, 20'000}));

    run(controller->steps().play(audio));
    EXPECT_EQ(device().position(), 10'000ms);
    device().advanceTo(15'000ms);
    settle();
    // A step's card counts from the start of its file, not from the start of the stretch, so it
    // shows 15,000 and not 5000.
    EXPECT_EQ(controller->card().position(), 15'000ms);
    // Reaching the end of the window pauses the step, moves it back to 10,000 and gives up
    // playback, though the file has 100 s left.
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

// The stretch is let go, or picked on another step, while the passage that played is parked.
TEST_F(UnderstandPlaybackTest, AStretchLetGoWhileTheCardBeforeIsParkedIsNotPlayed) {
    const StepAudio audio = step();
    StepAudio other = step();
    // Both steps have the same file, so only the key tells whose stretch it is.
    other.key = u"eng:mrk-1:3"_s;
    for (const bool pickedElsewhere : {false, true}) {
        SCOPED_TRACE(pickedElsewhere ? "picked on another step" : "let go");
        run(controller->scripture().play(passage()));
        controller->steps().selectTimeRange(audio.key, 10'000, 20'000, 120'000);
        Promise<> hold = device().stall();
        // Launched and not waited for, because the start cannot finish while the device is held.
        launch(controller->steps().play(audio));
        settle();
        if (pickedElsewhere) {
            controller->steps().selectTimeRange(other.key, 30'000, 40'000, 120'000);
        } else {
            controller->steps().clearRange(audio.key);
        }
        // The start goes on only now, after the choice has changed, so it has to look at the
        // stretch again once its wait is over.
        hold.resolve();
        settle();
        EXPECT_EQ(controller->card().stepKey(), audio.key);
        EXPECT_EQ(controller->card().state(), PlayerState::playing);
        // A stretch remembered from the moment of the press would begin at 10,000, and one taken
        // from the other step at 30,000.
        EXPECT_EQ(device().position(), 0ms);
        run(controller->focus().stopAudio());
        controller->steps().clearRange(other.key);
    }
}

// This step was never loaded, so no length is known. The seek makes it the active card but neither
// moves it nor starts it.
TEST_F(UnderstandPlaybackTest, ASeekOnAnIdleStepOfUnknownLengthStaysAtItsStart) {
    const StepAudio audio = step();
    run(controller->steps().seekRelative(audio, 5));
    EXPECT_EQ(controller->card().stepKey(), audio.key);
    EXPECT_EQ(controller->card().position(), 0ms);
    EXPECT_NE(controller->card().state(), PlayerState::playing);
}

TEST_F(UnderstandPlaybackTest, AStepThatCannotBePlayedIsReadAloudOrSaysSo) {
    run(controller->steps().play(step()));
    device().failNextPlay();
    run(controller->focus().stopAudio());
    device().failNextPlay();
    // The file fails, so the step's speech text is read instead. The card is given up and the
    // reading goes on under the same key, which keeps it tied to this step.
    run(controller->steps().play(step()));
    EXPECT_EQ(controller->card().stepKey(), QString()) << "no longer the active card";
    ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    EXPECT_EQ(speech.speech.spoken.last(), noteText);
    EXPECT_TRUE(controller->reading().isLive(step().key, noteText));

    QStringList notices;
    QObject::connect(controller.get(), &UnderstandPlaybackController::audioUnavailable,
                     [&](const QString& language) { notices.append(language); });
    StepAudio lao = step();
    // A key of its own keeps this step apart from the one being read at this moment.
    lao.key = u"lao:mrk-1:2"_s;
    lao.language = u"lao"_s;
    lao.locale = u"lo-LA"_s;
    device().failNextPlay();
    run(controller->steps().play(lao));
    // There is no voice for this locale to fall back on, so the failure is told once, with the
    // step's language and not its locale.
    EXPECT_EQ(notices, QStringList{u"lao"_s});
}

// The user gave up waiting and played something else: the step whose audio then fails is not read
// aloud over it.
TEST_F(UnderstandPlaybackTest, AStepThatFailsAfterAnotherPlayerTookOverLeavesThatOnePlaying) {
    const QString otherPlayer = u"take:other"_s;
    run(controller->steps().play(step()));
    run(controller->focus().stopAudio());
    failAfterAnotherPlayerTookOver([&] { return controller->steps().play(step()); }, otherPlayer);
    EXPECT_FALSE(tts.isActive());
    // Reading aloud would claim playback for the tab, so the owner shows, as the silent voice
    // does, that no fallback began.
    EXPECT_TRUE(owns(otherPlayer));
}

// A stream may take a minute to fail. By then the user may have paused the step, or played
// another card of the tab: the failure then starts no reading and says nothing.
TEST_F(UnderstandPlaybackTest, AStreamThatFailsOnceNoLongerWantedStartsNoReading) {
    QStringList notices;
    QObject::connect(controller.get(), &UnderstandPlaybackController::audioUnavailable,
                     [&](const QString& language) { notices.append(language); });
    // Only the address differs from the step played next. The key is the same, so both count as
    // one step.
    const StepAudio stalled = step(remote(u"/step2.mp3"_s));
    run(controller->steps().play(step()));
    run(controller->focus().stopAudio());
    // The two cases need separate checks when the failure comes: a paused step is still the active
    // card, while a step that was replaced is not, even though the tab is playing.
    for (const bool anotherCard : {false, true}) {
        SCOPED_TRACE(anotherCard ? "another card played" : "paused");
        Promise<> opening = device().holdOpening();
        launch(controller->steps().play(stalled));
        settle();
        // The card shows playing while the stream is still opening, which is why the next press on
        // it counts as a pause.
        ASSERT_EQ(controller->card().state(), PlayerState::playing);
        if (anotherCard) {
            run(controller->scripture().play(passage()));
        } else {
            run(controller->steps().play(stalled));
            ASSERT_EQ(controller->card().state(), PlayerState::paused);
        }
        opening.reject(PlaybackException(u"The stream never answered"_s));
        settle();
        EXPECT_FALSE(tts.isActive());
        EXPECT_TRUE(notices.isEmpty());
        // With another card, the passage is active and sounding. After a pause, the step is still
        // the active card and the device is silent.
        EXPECT_EQ(controller->card().isScripture(), anotherCard);
        EXPECT_EQ(device().state() == PlayerState::playing, anotherCard);
        run(controller->focus().stopAudio());
    }
    // Still waiting for it when it fails, the user hears the step read aloud.
    Promise<> opening = device().holdOpening();
    launch(controller->steps().play(stalled));
    settle();
    opening.reject(PlaybackException(u"The stream never answered"_s));
    ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    EXPECT_EQ(speech.speech.spoken.last(), noteText);
}

// A step can be downloaded if its file is remote, not yet in the cache, and the network is there.
// Each of the three is taken away in turn.
TEST_F(UnderstandPlaybackTest, DownloadsAStepForOfflineAndReportsFailedFiles) {
    const QString url = remote(u"/step2.mp3"_s);
    const QString key = step().key;
    EXPECT_TRUE(controller->stepDownloads().canDownload(key, url));
    // This path is a local file, so there is nothing to fetch.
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
    // A step has a single file, so one failure is reported as 1 of 1.
    EXPECT_EQ(failures, (QList<std::pair<int, int>>{{1, 1}}));

    network.setKinds({});
    settle();
    // An address not used before, so neither a cached copy nor the earlier failure can be the
    // reason for the refusal.
    EXPECT_FALSE(controller->stepDownloads().canDownload(key, remote(u"/other.mp3"_s)));
}

TEST_F(UnderstandPlaybackTest, CancelStopsTheOneFileOfAStepAtOnce) {
    // The server sends 4096 of 65,536 bytes and then falls silent without closing, so nothing but
    // the cancel can end the transfer.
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
        // Each round has its own address, so that no copy from the first can be joined in the
        // second.
        const QString url = remote(joinsCopyUnderWay ? u"/joined.mp3"_s : u"/stalls.mp3"_s);
        // Counted before the background copy starts, so that its request is part of this round's
        // sum.
        const qsizetype requests = server.requests().size();
        if (joinsCopyUnderWay) {
            cache.cacheAudioInBackground(url);
            ASSERT_TRUE(waitUntil([&] { return server.requests().size() > requests; }));
        }
        auto download = controller->stepDownloads().download(key, url);
        // When joining, this holds already. Otherwise it waits until the download's own request
        // has reached the server, so that the cancel meets a running transfer.
        ASSERT_TRUE(waitUntil([&] { return server.requests().size() > requests; }));
        settle();
        EXPECT_TRUE(controller->stepDownloads().isDownloading(key));
        // The one file of a step tells nothing of its share until it is in: the ring spins.
        EXPECT_EQ(controller->stepDownloads().progress(key), std::nullopt);
        controller->stepDownloads().cancel(key);
        EXPECT_TRUE(waitUntil([&] { return !controller->stepDownloads().isDownloading(key); }))
            << "the stalled transfer went on";
        // The task is seen to its end before the cache and the requests are checked.
        await(std::move(download));
        EXPECT_FALSE(cache.isCached(url));
        // One request in both rounds: a download that did not join the copy under way would have
        // made a second.
        EXPECT_EQ(server.requests().size(), requests + 1) << joinsCopyUnderWay;
    }
    EXPECT_TRUE(failures.isEmpty()) << "a cancelled download says nothing";
}

} // namespace
} // namespace orvel::test
