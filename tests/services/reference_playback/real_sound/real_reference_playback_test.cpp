/*
 * Puts a reference card on a real audio engine and checks what is heard, what the playhead shows
 * and what is read aloud in place of a stream. A test builds a ReferenceAudio, hands it to
 * playerOf and presses togglePlayPause; from there the engine and, for streams, a small local
 * server drive the controller while the test waits on its playhead. A press is awaited where the
 * start can finish and launched where a server holds the request back. The cards of one test share
 * the playback, the tab setting and the list of spoken texts, so what one round leaves behind can
 * reach the next.
 */
#include "services/reference_playback/reference_audio_player_controller.h"

#include "providers/settings/settings_store.h"
#include "services/reference_playback/reference_audio_sources.h"
#include "services/reference_playback/reference_verse_ranges.h"
#include "services/reference_playback/saved_reference_states.h"
#include "support/audio/virtual_sound.h"
#include "support/network/held_http_server.h"
#include "support/playback/chapter_join.h"
#include "support/playback/playback_rig.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace test;
using std::chrono::milliseconds;

class LocalFiles final : public ReferenceAudioSources {
public:
    [[nodiscard]] bool isCached(const QString&) const override { return false; }
    [[nodiscard]] AudioSource audioSource(const QString& address) override {
        return address.startsWith(u"http://"_s) ? AudioSource::url(address)
                                                : AudioSource::file(address);
    }
};

/// A passage whose one chapter file, two seconds long, comes from `url`.
ReferenceAudio streamedScripture(const QString& url, QList<VerseMarker> markers) {
    // The same address goes into the segment and into audioUrl, so a caller that changes one has
    // to keep the two alike.
    ReferenceAudio reference;
    reference.type = ReferenceKind::scripture;
    reference.sourceId = u"bsb"_s;
    reference.contentLanguage = u"eng"_s;
    ScripturePassage passage;
    // Segment bounds are seconds within the file, while verse markers are milliseconds within the
    // passage. A caller whose file is not two seconds long replaces this segment afterwards.
    passage.audioSegments = {{url, 0.0, 2.0}};
    passage.verseMarkers = std::move(markers);
    reference.passage = passage;
    reference.audioUrl = url;
    return reference;
}

/// A study step whose audio comes from `url`.
ReferenceAudio streamedStep(const QString& url) {
    return {.type = ReferenceKind::fiaStep,
            .sourceId = u"eng:mrk-1:0"_s,
            .label = u"Listen"_s,
            .audioUrl = url,
            .step = FiaStep{.title = u"Listen"_s, .html = u"<p>Listen.</p>"_s}};
}

// Each test gets a new fixture, with its own folder, saved states and rig. The cards that playerOf
// makes call back into the fixture, so they must not outlive it; the tests keep them in locals.
class RealReferencePlayback : public testing::Test, protected RealPlaybackRig {
protected:
    // The cards are hosted on the Translate tab, and leaving that tab pauses them, so it has to be
    // the current one before a test presses play.
    RealReferencePlayback() { install->settings().setTabIndex(tabIndex::translate); }

    /// A Translate card that plays the reference.
    [[nodiscard]] std::unique_ptr<ReferenceAudioPlayerController>
    playerOf(const ReferenceAudio& reference, PlaybackAudioEngine* engine = nullptr) {
        // All cards use the fixture's one playback, which lets two of them compete for the sound.
        // The engine is null unless a test passes its own, as the held starts do in order to ask
        // the engine itself for its state and duration.
        return std::make_unique<ReferenceAudioPlayerController>(
            ReferencePlayerServices{{rig.playback(), tts, install.state(), connectivity, sources,
                                     rig.recording().ffmpeg},
                                    saved,
                                    [this] { return std::optional(folder.path()); }},
            ReferencePlayerConfig{.reference = reference,
                                  .savedStateNamespace = u"p"_s,
                                  .hostTabIndex = tabIndex::translate,
                                  .engine = engine});
    }

    /// Expects `player` to go on playing its passage by reading it aloud, `first` first.
    void expectReadingAloudFrom(ReferenceAudioPlayerController& player, const QString& first) {
        // Reading aloud begins some time after the stream has failed, so the first text is waited
        // for; the assertion also keeps first() from being called on an empty list. The verse
        // number is not spoken: a marker "3 Three comes over the network." is expected as "Three
        // comes over the network."
        ASSERT_TRUE(waitUntil([&] { return !speech.speech.spoken.isEmpty(); }));
        EXPECT_EQ(speech.speech.spoken.first(), first);
        EXPECT_TRUE(player.isScriptureTtsMode());
        EXPECT_EQ(player.playhead().state(), PlayerState::playing);
    }

    /// A card of `reference` on an engine of its own, pressed to play: the stream it asks `server`
    /// for is held there until `expectSilentWhenTheStreamComes` lets it have one.
    struct HeldStart {
        // Members are destroyed in reverse order, so the player goes first, while the engine it
        // was given still exists. Swapping the two would leave the player with a dead engine.
        std::unique_ptr<PlaybackAudioEngine> engine;
        std::unique_ptr<ReferenceAudioPlayerController> player;
    };
    [[nodiscard]] HeldStart pressedWhileHeld(HeldHttpServer& server,
                                             const ReferenceAudio& reference) {
        // The engine is made here and only lent to the card as a plain pointer; HeldStart keeps
        // ownership of both.
        HeldStart start{.engine = rig.playback().createEngine()};
        start.player = playerOf(reference, start.engine.get());
        launch(start.player->transport().togglePlayPause());
        // Once the request has arrived, the start is known to be waiting on the server. This is an
        // EXPECT because a function that returns a value cannot use ASSERT, so after a timeout the
        // caller still gets its card.
        EXPECT_TRUE(waitUntil([&] { return server.requests() > 0; }));
        return start;
    }

    /// A card of two verses streamed from `server`, pressed to play, once it has asked for them.
    [[nodiscard]] std::unique_ptr<ReferenceAudioPlayerController>
    pressedTwoVerseStream(HeldHttpServer& server) {
        // Verse 1 runs from 0 to 1000 ms and verse 2 from there to the end at 2000 ms, so the
        // tests that seek to 1500 ms land inside verse 2.
        auto owned = playerOf(streamedScripture(
            server.url(u"mrk_001.mp3"_s), {{1, 0, u"1 One."_s, {}}, {2, 1000, u"2 Two."_s, {}}}));
        // Launched, not awaited: the server does not answer yet, so waiting for the start here
        // would hold up the test before it could act on it.
        launch(owned->transport().togglePlayPause());
        EXPECT_TRUE(waitUntil([&] { return server.requests() > 0; }));
        return owned;
    }

    /// Lets the requests that `server` held have a tone's stream, and fails unless `engine` takes
    /// it without a sound while `player` stays paused.
    void expectSilentWhenTheStreamComes(HeldHttpServer& server, PlaybackAudioEngine& engine,
                                        const ReferenceAudioPlayerController& player) {
        // The tone is two seconds of real audio, so an engine that wrongly went on with its start
        // would have something to play.
        server.answerHeld(readFile(writeAudioFile(folder.filePath(u"tone.mp3"_s), tone(440, 2s))));
        // A known duration proves that the stream has reached the engine. Without this wait the
        // checks below could pass merely because nothing had arrived yet.
        ASSERT_TRUE(waitUntil([&] { return engine.getDuration().has_value(); }));
        EXPECT_NE(engine.state(), PlayerState::playing);
        EXPECT_EQ(player.playhead().state(), PlayerState::paused);
    }

    LocalFiles sources;
    SavedReferenceStates saved;
    // Holds the tones and takes of one test and is deleted with the fixture.
    QTemporaryDir folder;
};

TEST_F(RealReferencePlayback, RunsOnAcrossTheJoinOfTwoChapterFiles) {
    // The passage ends chapter 1 in the middle of its file and goes on at the start of chapter 2.
    const auto [first, second] = writeChapterFiles(folder.path());
    ReferenceAudio reference;
    reference.type = ReferenceKind::scripture;
    reference.sourceId = u"bsb"_s;
    ScripturePassage passage;
    // The first file fills 0 to 2000 ms of the passage with its seconds 1 to 3, and the second
    // fills 2000 to 4000 ms. Verse 2, at 2000 ms, therefore begins exactly on the join.
    passage.audioSegments = {{first, 1.0, 3.0}, {second, 0.0, 2.0}};
    passage.verseMarkers = {{1, 0, u"1 One."_s, {}}, {2, 2000, u"2 Two."_s, {}}};
    reference.passage = passage;
    reference.audioUrl = first;

    const auto owned = playerOf(reference);
    ReferenceAudioPlayerController& player = *owned;
    QList<milliseconds> positions;
    QObject::connect(&player, &ReferenceAudioPlayerController::positionChanged,
                     [&] { positions.append(player.playhead().position()); });
    // Listening starts before the press so that the beginning of the sound is not missed.
    Listener listener;
    await(player.transport().togglePlayPause());
    // Seeing the second segment first makes sure that the stop awaited next is the one at the end
    // of the passage, not the state of a card that has yet to get going.
    ASSERT_TRUE(waitUntil([&] { return player.playhead().segment() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return player.playhead().state() == PlayerState::stopped; }));
    const Sound heard = audiblePart(listener.heardUntilQuiet());

    expectSeamlessJoin(heard, positions);
}

TEST_F(RealReferencePlayback, ReadsOnAloudWhenTheNextChapterStreamNeverStarts) {
    const SilentServer server;
    const QString first = writeAudioFile(folder.filePath(u"mrk_001.mp3"_s), tone(440, 1000ms));
    ReferenceAudio reference;
    reference.type = ReferenceKind::scripture;
    reference.sourceId = u"bsb"_s;
    reference.contentLanguage = u"eng"_s;
    ScripturePassage passage;
    // The local file covers 0 to 1000 ms and the silent stream 1000 to 3000 ms. Verse 3 starts at
    // 1000 ms, so it is the first verse that cannot be played and the one where the voice has to
    // take over.
    passage.audioSegments = {{first, 0.0, 1.0}, {server.url(u"/mrk_002.mp3"_s), 0.0, 2.0}};
    passage.verseMarkers = {{1, 0, u"1 One."_s, {}},
                            {2, 500, u"2 Two."_s, {}},
                            {3, 1000, u"3 Three comes over the network."_s, {}}};
    reference.passage = passage;
    reference.audioUrl = first;

    const auto owned = playerOf(reference);
    ReferenceAudioPlayerController& player = *owned;
    await(player.transport().togglePlayPause());
    ASSERT_TRUE(waitUntil([&] { return player.playhead().segment() == 1; }));
    // This wait is meant to time out: for five seconds the card must still give the stream its
    // chance. The helper below then waits for the change to reading aloud.
    EXPECT_FALSE(waitUntil([&] { return player.isScriptureTtsMode(); }, 5s));
    expectReadingAloudFrom(player, u"Three comes over the network."_s);
}

TEST_F(RealReferencePlayback, AStreamThatStallsMidwayStillPausesAndGivesWayToTheNextReference) {
    // The server sends the first two seconds of a twenty-second chapter and then nothing more.
    const QByteArray chapter =
        readFile(writeAudioFile(folder.filePath(u"whole.mp3"_s), tone(440, 20s)));
    // A tenth of the bytes of a steady twenty-second tone is about two seconds. The playhead can
    // thus pass 1000 ms, but must not reach 3000 ms, although the passage says it lasts 20
    // seconds.
    const StallingServer server(chapter, chapter.size() / 10);
    ReferenceAudio remote;
    remote.type = ReferenceKind::scripture;
    remote.sourceId = u"bsb"_s;
    remote.contentLanguage = u"eng"_s;
    ScripturePassage passage;
    passage.audioSegments = {{server.url(u"/mrk_001.mp3"_s), 0.0, 20.0}};
    passage.verseMarkers = {{1, 0, u"1 One."_s, {}}, {2, 10000, u"2 Two."_s, {}}};
    remote.passage = passage;
    remote.audioUrl = passage.audioSegments.first().audioUrl;
    const QString local = writeAudioFile(folder.filePath(u"take.m4a"_s), tone(660, 3s));
    TranslationRecording take;
    take.id = u"rec_1"_s;
    take.filePath = local;
    take.durationMs = 3000;

    const auto owned = playerOf(remote);
    ReferenceAudioPlayerController& player = *owned;
    await(player.transport().togglePlayPause());
    ASSERT_TRUE(waitUntil([&] { return player.playhead().position() >= 1000ms; }));
    // Well past what was sent, and past the stream start watchdog.
    EXPECT_FALSE(waitUntil([&] { return player.playhead().position() >= 3000ms; }, 7s));
    // The stream did start, so a stall alone does not turn the card to reading aloud. That is kept
    // for a stream that never starts or whose server goes away.
    EXPECT_FALSE(player.isScriptureTtsMode());

    // Begun only now, so that it covers the steps that could get stuck on the stalled stream: the
    // pause, the change of reference and the new start.
    const WindowBeat beat;
    await(player.transport().togglePlayPause());
    EXPECT_TRUE(waitUntil([&] { return player.playhead().state() == PlayerState::paused; }));
    // The same controller is given the new reference, so it has to let go of the stalled stream
    // itself; a new card would not test that.
    player.setConfig(ReferencePlayerConfig{.reference = {.type = ReferenceKind::recording,
                                                         .sourceId = take.id,
                                                         .label = u"Take"_s,
                                                         .audioUrl = local,
                                                         .recording = take},
                                           .savedStateNamespace = u"p"_s,
                                           .hostTabIndex = tabIndex::translate});
    // Created after the change of reference, so that what it hears belongs to the take and not to
    // the chapter's 440 Hz tone.
    Listener listener;
    await(player.transport().togglePlayPause());
    EXPECT_TRUE(waitUntil([&] { return player.playhead().position() >= 1000ms; }));
    // The tolerance of 13 Hz is about two percent of 660, far too narrow for the chapter's 440 Hz
    // to pass as the take.
    EXPECT_NEAR(pitchOf(audiblePart(listener.heardUntilQuiet())), 660, 13);
    EXPECT_LT(beat.longestPause(), 500);
}

TEST_F(RealReferencePlayback, AStreamWhoseServerGoesAwayMidwayIsReadOnAloudFromTheVerseReached) {
    // The server sends the first two seconds of a twenty-second chapter, and then goes away.
    const QByteArray chapter =
        readFile(writeAudioFile(folder.filePath(u"whole.mp3"_s), tone(440, 20s)));
    // Held by pointer so that the test can destroy the server while its stream is playing.
    auto server = std::make_unique<StallingServer>(chapter, chapter.size() / 10);
    ReferenceAudio remote =
        streamedScripture(server->url(u"/mrk_001.mp3"_s), {{1, 0, u"1 One."_s, {}},
                                                           {2, 1000, u"2 Two is cut off."_s, {}},
                                                           {3, 15000, u"3 Three."_s, {}}});
    // The helper's segment ends at 2 seconds, about where the server stops sending, so the passage
    // could simply end there. With 20 seconds, the loss of the server comes clearly before the
    // end.
    remote.passage->audioSegments = {{remote.passage->audioSegments.first().audioUrl, 0.0, 20.0}};

    const auto owned = playerOf(remote);
    ReferenceAudioPlayerController& player = *owned;
    await(player.transport().togglePlayPause());
    // Verse 2 runs from 1000 to 15000 ms, and only about 2000 ms were sent. Wherever the sound
    // breaks off after this point, verse 2 is the verse reached, and it is read from its
    // beginning.
    ASSERT_TRUE(waitUntil([&] { return player.playhead().position() >= 1000ms; }));
    server.reset();

    // Rather than end the passage at its start as if it had all been heard.
    expectReadingAloudFrom(player, u"Two is cut off."_s);
}

TEST_F(RealReferencePlayback, AStreamSentWholeEndsThePassageWithoutReadingItAloud) {
    const QByteArray chapter =
        readFile(writeAudioFile(folder.filePath(u"whole.mp3"_s), tone(440, 3s)));
    // The whole chapter is sent this time, and the segment below is set to the same three seconds,
    // so the stream's end and the passage's end fall together.
    const StallingServer server(chapter, chapter.size());
    ReferenceAudio remote = streamedScripture(
        server.url(u"/mrk_001.mp3"_s), {{1, 0, u"1 One."_s, {}}, {2, 1500, u"2 Two."_s, {}}});
    remote.passage->audioSegments = {{remote.passage->audioSegments.first().audioUrl, 0.0, 3.0}};

    const auto owned = playerOf(remote);
    ReferenceAudioPlayerController& player = *owned;
    await(player.transport().togglePlayPause());
    // Stopped at 0 ms also describes a card that never played, so progress has to be seen before
    // the end is looked for.
    ASSERT_TRUE(waitUntil([&] { return player.playhead().position() >= 1000ms; }));
    // The engine's own stop may show a moment before the passage's end puts the playhead back.
    ASSERT_TRUE(waitUntil([&] {
        return player.playhead().state() == PlayerState::stopped &&
               player.playhead().position() == 0ms;
    }));
    // The end of a complete stream must not be mistaken for one that was cut short, which would
    // start the voice.
    EXPECT_FALSE(player.isScriptureTtsMode());
    EXPECT_TRUE(speech.speech.spoken.isEmpty());
}

TEST_F(RealReferencePlayback, ATakeWhoseFileIsNoAudioEndsStoppedAndHoldsNoPlayback) {
    // Three kinds of unplayable file: no bytes, plain text, and a few bytes under an audio name.
    // QByteArrayLiteral keeps zero bytes in the content; made from a plain C string, the third
    // array would be empty, as its first byte is zero.
    const std::pair<QString, QByteArray> files[] = {
        {u"empty.m4a"_s, {}},
        {u"text.m4a"_s, QByteArrayLiteral("This is not a recording at all.\n")},
        {u"cut.m4a"_s, QByteArrayLiteral("\0\0\0\x18"
                                         "ftypM4A \0\0\0\0M4A mp42\0\0")},
    };
    for (const auto& [name, bytes] : files) {
        const QString path = folder.filePath(name);
        writeFileDurably(path, bytes);
        TranslationRecording take;
        take.id = u"rec_1"_s;
        take.filePath = path;
        // The take claims four seconds that none of the files can supply, so its stored length
        // gives no hint that it cannot be played.
        take.durationMs = 4000;
        const ReferenceAudio reference{.type = ReferenceKind::recording,
                                       .sourceId = take.id,
                                       .label = u"Take"_s,
                                       .audioUrl = path,
                                       .recording = take};

        const auto owned = playerOf(reference);
        ReferenceAudioPlayerController& player = *owned;
        await(player.transport().togglePlayPause());
        EXPECT_TRUE(waitUntil([&] { return player.playhead().state() == PlayerState::stopped; }))
            << name.toStdString();
        // Ownership is waited for separately from the state, because a stopped card that kept it
        // would still count as the one playing.
        EXPECT_TRUE(waitUntil([&] { return !player.focus().isOwned(); })) << name.toStdString();
    }
}

TEST_F(RealReferencePlayback, AStreamSlowToStartShowsItsStartAndAPressPausesIt) {
    HeldHttpServer server;
    ASSERT_TRUE(server.isListening());
    const ReferenceAudio reference = streamedScripture(
        server.url(u"mrk_001.mp3"_s), {{1, 0, u"1 One comes over the network."_s, {}}});

    const auto owned = playerOf(reference);
    ReferenceAudioPlayerController& player = *owned;
    launch(player.transport().togglePlayPause());
    ASSERT_TRUE(waitUntil([&] { return server.requests() > 0; }));
    // The engine tells of playing only once sound comes; the card shows the start meanwhile.
    EXPECT_EQ(player.playhead().state(), PlayerState::playing);

    // The card already counts as playing while its start is under way, so this second press means
    // pause and not another start.
    await(player.transport().togglePlayPause());
    EXPECT_EQ(player.playhead().state(), PlayerState::paused);
    // The sound is given up even though none was ever heard.
    EXPECT_FALSE(player.focus().isOwned());
}

TEST_F(RealReferencePlayback, AStreamSeekedWhileStartingIsAskedForAgainAndReadOnFromTheSeek) {
    HeldHttpServer server;
    ASSERT_TRUE(server.isListening());
    const auto owned = pressedTwoVerseStream(server);
    // The helper can record a failure but cannot end the test, so the test stops here if the
    // stream was never asked for.
    ASSERT_FALSE(HasFailure());
    ReferenceAudioPlayerController& player = *owned;
    // The server holds this request as well, so the seek is launched like the press before it.
    launch(player.transport().seekAbsolute(1500ms));
    // The seek keeps the start going: from the new place, and watched afresh.
    ASSERT_TRUE(waitUntil([&] { return server.requests() > 1; }));
    EXPECT_EQ(player.playhead().state(), PlayerState::playing);
    // The second request is never answered either, so the start is given up in the end. Reading
    // goes on from the verse that holds 1500 ms, which is verse 2, and not from verse 1.
    ASSERT_TRUE(waitUntil([&] { return !speech.speech.spoken.isEmpty(); }));
    EXPECT_EQ(speech.speech.spoken.first(), u"Two."_s);
}

TEST_F(RealReferencePlayback, AStreamStartingWhenItsSoundIsTakenStaysPausedAndIsNotReadAloud) {
    // Ten seconds outlast the eight-second wait below, so the other player does not reach its end
    // while the paused card is being watched.
    const QString local = writeAudioFile(folder.filePath(u"take.m4a"_s), tone(660, 10s));
    TranslationRecording take;
    take.id = u"rec_1"_s;
    take.filePath = local;
    take.durationMs = 10000;
    // Made before the loop but pressed only in the second round, where it takes the sound from the
    // streamed card.
    const auto other = playerOf({.type = ReferenceKind::recording,
                                 .sourceId = take.id,
                                 .label = u"Take"_s,
                                 .audioUrl = local,
                                 .recording = take});
    const std::pair<const char*, std::function<void()>> takers[] = {
        {"its tab left", [this] { install->settings().setTabIndex(tabIndex::understand); }},
        {"another player", [&] { launch(other->transport().togglePlayPause()); }},
    };
    for (const auto& [name, takeSound] : takers) {
        SCOPED_TRACE(name);
        // The first round leaves the setting on another tab; without this the second card would be
        // started on a tab that is not showing.
        install->settings().setTabIndex(tabIndex::translate);
        HeldHttpServer server;
        ASSERT_TRUE(server.isListening());
        const ReferenceAudio reference =
            streamedScripture(server.url(u"mrk_001.mp3"_s), {{1, 0, u"1 One."_s, {}}});
        const auto owned = playerOf(reference);

        launch(owned->transport().togglePlayPause());
        ASSERT_TRUE(waitUntil([&] { return server.requests() > 0; }));
        takeSound();
        ASSERT_TRUE(waitUntil([&] { return owned->playhead().state() == PlayerState::paused; }));
        // Past the stream start watchdog: a start that was paused is not given up on.
        EXPECT_FALSE(waitUntil([&] { return !speech.speech.spoken.isEmpty(); }, 8s));
        EXPECT_EQ(owned->playhead().state(), PlayerState::paused);
        // The rounds share this list, so a text wrongly spoken in the first would make the second
        // fail too.
        speech.speech.spoken.clear();
    }
}

/// A move to the second verse of a passage that is playing.
struct VerseMove {
    const char* name;
    // A plain function pointer, so the lambdas given for it cannot capture and get the player as
    // their argument.
    QCoro::Task<> (*move)(ReferenceAudioPlayerController& player);

    // GoogleTest finds this by its name and prints the case as its label instead of as raw bytes.
    friend void PrintTo(const VerseMove& move, std::ostream* out) { *out << move.name; }
};

class AStreamMovedToAVerseWhileStarting : public RealReferencePlayback,
                                          public testing::WithParamInterface<VerseMove> {};

TEST_P(AStreamMovedToAVerseWhileStarting, ThatIsThenRefusedShowsStopped) {
    HeldHttpServer server(2); // Keeps the first request waiting and refuses the others.
    ASSERT_TRUE(server.isListening());
    const auto owned = pressedTwoVerseStream(server);
    ASSERT_FALSE(HasFailure());
    ReferenceAudioPlayerController& player = *owned;
    ASSERT_EQ(player.playhead().state(), PlayerState::playing);
    // The stream is asked for again from the new place, and refused at once.
    await(GetParam().move(player));
    // One request from the press and one from the move; a third would mean that the refused stream
    // had been tried again.
    EXPECT_EQ(server.requests(), 2);
    // The card showed playing for a start that has now failed, so it has to fall back to stopped
    // and let the sound go.
    EXPECT_EQ(player.playhead().state(), PlayerState::stopped);
    EXPECT_FALSE(player.focus().isOwned());
}

// Three routes to the same verse: a seek to 1500 ms, which lies in verse 2, a step of one verse
// onward, and a tap on index 1, counted from zero. The labels become part of the test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    SeekStepOrTap, AStreamMovedToAVerseWhileStarting,
    testing::Values(VerseMove{"Seek",
                              [](ReferenceAudioPlayerController& player) {
                                  return player.transport().seekAbsolute(1500ms);
                              }},
                    VerseMove{"NextVerse",
                              [](ReferenceAudioPlayerController& player) {
                                  return player.verses().seekToAdjacentVerse(1);
                              }},
                    VerseMove{"TappedVerse",
                              [](ReferenceAudioPlayerController& player) {
                                  return player.verses().navigateToScriptureVerse(1);
                              }}),
    [](const testing::TestParamInfo<VerseMove>& info) { return std::string(info.param.name); });

/// What is streamed, and what lets it go while its start is held.
struct HeldStream {
    const char* name;
    bool isStep;
    // When false, the stream is let go by a second press on the card instead.
    bool leavesTheTab;

    friend void PrintTo(const HeldStream& held, std::ostream* out) { *out << held.name; }
};

class AStreamLetGoWhileItsStartIsHeld : public RealReferencePlayback,
                                        public testing::WithParamInterface<HeldStream> {};

TEST_P(AStreamLetGoWhileItsStartIsHeld, StaysSilentWhenItComes) {
    HeldHttpServer server;
    ASSERT_TRUE(server.isListening());
    const ReferenceAudio reference =
        GetParam().isStep
            ? streamedStep(server.url(u"step1.mp3"_s))
            : streamedScripture(server.url(u"mrk_001.mp3"_s), {{1, 0, u"1 One."_s, {}}});
    const auto [engine, owned] = pressedWhileHeld(server, reference);
    ASSERT_EQ(owned->playhead().state(), PlayerState::playing);
    // Leaving the tab is not followed by a check here; the helper at the end expects the paused
    // state in both cases.
    if (GetParam().leavesTheTab) {
        install->settings().setTabIndex(tabIndex::understand);
    } else {
        await(owned->transport().togglePlayPause());
        EXPECT_EQ(owned->playhead().state(), PlayerState::paused);
        EXPECT_FALSE(owned->focus().isOwned());
    }
    expectSilentWhenTheStreamComes(server, *engine, *owned);
}

// Scripture paused by a press is not among these cases;
// AStreamSlowToStartShowsItsStartAndAPressPausesIt covers that press, without letting the stream
// come.
INSTANTIATE_TEST_SUITE_P(ScriptureOrStep, AStreamLetGoWhileItsStartIsHeld,
                         testing::Values(HeldStream{"ScriptureWhoseTabWasLeft", false, true},
                                         HeldStream{"StepWhoseTabWasLeft", true, true},
                                         HeldStream{"StepPausedByAPress", true, false}),
                         [](const testing::TestParamInfo<HeldStream>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace orvel
