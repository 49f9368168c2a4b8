/*
 * Plays scripture passages and study steps through one controller on a real audio engine, with
 * streams that stay silent, come late or are refused. A test opens the controller, calls play on
 * its scripture or steps part, and reads the outcome from the shared card and from the list of
 * spoken texts. Calling play again with the same item works as a press on its button: it pauses
 * what is playing and resumes what is paused.
 */
#include "services/reference_playback/understand_playback_controller.h"

#include "services/reference_playback/content_audio_rig.h"
#include "support/audio/virtual_sound.h"
#include "support/network/held_http_server.h"
#include "support/playback/chapter_join.h"
#include "support/playback/playback_rig.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace test;
using std::chrono::milliseconds;

// The order of the bases matters: ContentAudioRig is built from the install that RealPlaybackRig
// brings, so that rig has to come first.
class RealUnderstandPlayback : public testing::Test,
                               protected RealPlaybackRig,
                               protected ContentAudioRig {
protected:
    // The tests write their chapter files straight into this folder, so it has to exist
    // beforehand.
    RealUnderstandPlayback() : ContentAudioRig(install) { QDir().mkpath(root); }

    // Each call replaces the controller, so a reference from an earlier call is no longer valid.
    // Every translation is given English as its language.
    [[nodiscard]] UnderstandPlaybackController& open() {
        controller = std::make_unique<UnderstandPlaybackController>(
            understandServices(*this, *this, [](const QString&) { return u"eng"_s; }), 1);
        return *controller;
    }

    /// Mark 1 of `reference`, whose first chapter file, a second long, is here, and whose second
    /// comes from `server`.
    [[nodiscard]] ScripturePassage withStreamedSecondFile(const SilentServer& server,
                                                          const QString& reference,
                                                          QList<VerseMarker> markers) const {
        // The local file covers 0 to 1000 ms of the passage and the silent stream 1000 to 3000 ms,
        // so a marker at 1000 ms names the first verse that depends on the network.
        const QString first = writeAudioFile(root + u"/mrk_001.mp3"_s, tone(440, 1000ms));
        ScripturePassage passage;
        passage.translation = u"BSB"_s;
        passage.reference = reference;
        passage.audioSegments = {{first, 0.0, 1.0}, {server.url(u"/mrk_002.mp3"_s), 0.0, 2.0}};
        passage.verseMarkers = std::move(markers);
        return passage;
    }

    // Belongs to the fixture itself and is therefore destroyed before the rigs it plays on, which
    // are base classes.
    std::unique_ptr<UnderstandPlaybackController> controller;
};

TEST_F(RealUnderstandPlayback, RunsOnAcrossTheJoinOfTwoChapterFiles) {
    // The passage ends chapter 1 in the middle of its file and goes on at the start of chapter 2.
    const auto [first, second] = writeChapterFiles(root);
    ScripturePassage passage;
    passage.translation = u"BSB"_s;
    passage.reference = u"MRK 1:1-2"_s;
    passage.audioSegments = {{first, 1.0, 3.0}, {second, 0.0, 2.0}};
    passage.verseMarkers = {{1, 0, u"1 One."_s, {}}, {2, 2000, u"2 Two."_s, {}}};

    UnderstandPlaybackController& player = open();
    QList<milliseconds> positions;
    QList<int> verses;
    QObject::connect(&player.card(), &ActiveCard::positionChanged,
                     [&](const QString&, milliseconds at, milliseconds) { positions.append(at); });
    QObject::connect(&player.card(), &ActiveCard::highlightedVerseChanged,
                     [&](const QString&, int verse) { verses.append(verse); });
    Listener listener;
    await(player.scripture().play(passage));
    ASSERT_TRUE(waitUntil([&] { return player.card().segment() == 1; }));
    // At the end of the passage the card lets go of its item, so an empty key marks the end here.
    ASSERT_TRUE(waitUntil([&] { return !player.card().key(); }));
    const Sound heard = audiblePart(listener.heardUntilQuiet());

    expectSeamlessJoin(heard, positions);
    // Verses are reported as indexes from zero, so markers 1 and 2 appear as 0 and 1. Only the
    // first two changes are compared, which leaves open what is reported when the passage ends.
    EXPECT_EQ(verses.mid(0, 2), (QList<int>{0, 1}));
}

TEST_F(RealUnderstandPlayback, ReadsOnAloudWhenTheNextChapterStreamNeverStarts) {
    const SilentServer server;
    const ScripturePassage passage =
        withStreamedSecondFile(server, u"MRK 1:1-3"_s,
                               {{1, 0, u"1 One."_s, {}},
                                {2, 500, u"2 Two."_s, {}},
                                {3, 1000, u"3 Three comes over the network."_s, {}}});

    UnderstandPlaybackController& player = open();
    await(player.scripture().play(passage));
    ASSERT_TRUE(waitUntil([&] { return player.card().segment() == 1; }));
    // Expected to time out: the stream has to be given at least five seconds before the voice
    // replaces it.
    EXPECT_FALSE(waitUntil([&] { return player.card().readsScriptureAloud(); }, 5s));
    ASSERT_TRUE(waitUntil([&] { return !speech.speech.spoken.isEmpty(); }));
    EXPECT_EQ(speech.speech.spoken.first(), u"Three comes over the network."_s);
    EXPECT_TRUE(player.card().readsScriptureAloud());
    EXPECT_EQ(player.card().state(), PlayerState::playing);
}

TEST_F(RealUnderstandPlayback, AStreamPausedBeforeItStartedIsAskedForAgainWhenPlayed) {
    const SilentServer server;
    const ScripturePassage passage = withStreamedSecondFile(
        server, u"MRK 1:1-2"_s,
        {{1, 0, u"1 One."_s, {}}, {2, 1000, u"2 Two comes over the network."_s, {}}});

    UnderstandPlaybackController& player = open();
    await(player.scripture().play(passage));
    ASSERT_TRUE(waitUntil([&] { return player.card().segment() == 1; }));
    // The same passage again, so this pauses it, at a moment when the second file has been asked
    // for but has made no sound.
    await(player.scripture().play(passage));
    ASSERT_EQ(player.card().state(), PlayerState::paused);

    // The engine holds the stream that never came: played again, it is asked for afresh and
    // watched, rather than resumed in silence.
    await(player.scripture().play(passage));
    // Well before the network itself gives up, after 30 seconds.
    ASSERT_TRUE(waitUntil([&] { return !speech.speech.spoken.isEmpty(); }));
    // The pause fell at the start of the second file, at 1000 ms, where verse 2 begins, so that
    // verse is the first one read.
    EXPECT_EQ(speech.speech.spoken.first(), u"Two comes over the network."_s);
    EXPECT_EQ(player.card().state(), PlayerState::playing);
}

TEST_F(RealUnderstandPlayback, AStepStreamSlowToStartShowsItsStartAndAPressPausesIt) {
    HeldHttpServer server;
    ASSERT_TRUE(server.isListening());
    const StepAudio step{.key = u"eng:mrk-1:0"_s,
                         .audioUrl = server.url(u"step1.mp3"_s),
                         .language = u"eng"_s,
                         .locale = u"en-US"_s};
    UnderstandPlaybackController& player = open();
    launch(player.steps().play(step));
    ASSERT_TRUE(waitUntil([&] { return server.requests() > 0; }));
    // The engine tells of playing only once sound comes; the card shows the start meanwhile.
    EXPECT_EQ(player.card().state(), PlayerState::playing);

    // Awaited, unlike the first call: a pause must finish even though the server still holds its
    // answer.
    await(player.steps().play(step));
    EXPECT_EQ(player.card().state(), PlayerState::paused);
}

TEST_F(RealUnderstandPlayback, AStepStreamThatTheServerRefusesIsReadAloudAtOnce) {
    // A closed connection, a missing file, a refusal with a body, a failure without a length.
    const QByteArray answers[] = {"", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
                                  "HTTP/1.1 403 Forbidden\r\nContent-Length: 5\r\n\r\nNo.\r\n",
                                  "HTTP/1.1 500 Oops\r\n\r\n"};
    // Gives each round its own key and text, such as "Read step 2.", so that speech from one round
    // cannot pass for that of another.
    int index = 0;
    for (const QByteArray& answer : answers) {
        ++index;
        SCOPED_TRACE(answer.toStdString());
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        int requests = 0;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            QTcpSocket* client = server.nextPendingConnection();
            ++requests;
            // The socket pointer and the answer are copied, because this runs after the outer
            // handler has returned and its local variables are gone.
            QObject::connect(client, &QTcpSocket::readyRead, [client, answer] {
                client->readAll();
                // For the empty answer this writes nothing, and the client just sees the
                // connection close. In the other cases disconnectFromHost first sends what is
                // still waiting to be written.
                client->write(answer);
                client->disconnectFromHost();
            });
        });
        const StepAudio step{.key = u"eng:mrk-1:%1"_s.arg(index),
                             .audioUrl =
                                 u"http://127.0.0.1:%1/step1.mp3"_s.arg(server.serverPort()),
                             .language = u"eng"_s,
                             .locale = u"en-US"_s,
                             .speechText = u"Read step %1."_s.arg(index)};
        // The list outlives the round, and an old entry would end the wait below at once.
        speech.speech.spoken.clear();
        UnderstandPlaybackController& player = open();
        launch(player.steps().play(step));
        ASSERT_TRUE(waitUntil([&] { return requests > 0; }));
        // Well within the time a passage's watched stream is given to start.
        EXPECT_TRUE(waitUntil([&] { return !speech.speech.spoken.isEmpty(); }, 3s));
        // The wait above does not end the test when it fails, so value(0) is used: on an empty
        // list it gives an empty string, where first() would not be allowed.
        EXPECT_EQ(speech.speech.spoken.value(0), step.speechText);
    }
}

} // namespace
} // namespace orvel
