/*
 * Plays a passage whose audio lies in two segments and checks what happens at the join. One test
 * records the sound of two local files and measures its length, silence, pitch and reported
 * positions. The other leaves the second segment hanging on a silent server and expects the
 * remaining verse to be read aloud. Each gets its controller from open() and then awaits
 * playScripture.
 */
#include "services/understand_playback/understand_playback_controller.h"

#include "services/understand_playback/content_audio_rig.h"
#include "support/audio/virtual_sound.h"
#include "support/playback/playback_rig.h"
#include "support/waiting.h"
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

class RealUnderstandPlayback : public testing::Test,
                               protected RealPlaybackRig,
                               protected ContentAudioRig {
protected:
    RealUnderstandPlayback() : ContentAudioRig(install) { QDir().mkpath(root); }

    [[nodiscard]] UnderstandPlaybackController& open() {
        controller = std::make_unique<UnderstandPlaybackController>(
            understandServices(*this, *this, [](const QString&) { return u"eng"_s; }), 1);
        return *controller;
    }

    // Built on the two rigs that the class inherits. As a member it is destroyed before those
    // bases, so it does not outlive them.
    std::unique_ptr<UnderstandPlaybackController> controller;
};

TEST_F(RealUnderstandPlayback, RunsOnAcrossTheJoinOfTwoChapterFiles) {
    // The passage ends chapter 1 in the middle of its file and goes on at the start of chapter 2.
    const QString first = writeAudioFile(root + u"/mrk_001.mp3"_s,
                                         tone(440, 1000ms) + tone(440, 2000ms) + tone(440, 1000ms));
    const QString second = writeAudioFile(root + u"/mrk_002.mp3"_s, tone(660, 2500ms));
    ScripturePassage passage;
    passage.translation = u"BSB"_s;
    passage.reference = u"MRK 1:1-2"_s;
    // Two seconds of each file make a passage of 4000 ms, and verse 2 begins at 2000 ms of that
    // joint timeline. Tone outside the segments would show as extra length: running the second
    // file to its end would give 4500 ms, above the 4250 allowed.
    passage.audioSegments = {{first, 1.0, 3.0}, {second, 0.0, 2.0}};
    passage.verseMarkers = {{1, 0, u"1 One."_s, {}}, {2, 2000, u"2 Two."_s, {}}};

    UnderstandPlaybackController& player = open();
    QList<milliseconds> positions;
    QList<int> verses;
    QObject::connect(&player, &UnderstandPlaybackController::positionChanged,
                     [&](const QString&, milliseconds at, milliseconds) { positions.append(at); });
    QObject::connect(&player, &UnderstandPlaybackController::highlightedVerseChanged,
                     [&](const QString&, int verse) { verses.append(verse); });
    Listener listener;
    await(player.playScripture(passage));
    ASSERT_TRUE(waitUntil([&] { return player.currentSegment() == 1; }, 10s));
    ASSERT_TRUE(waitUntil([&] { return !player.currentPlaybackKey(); }, 10s));
    const Sound heard = audiblePart(listener.heardUntilQuiet());

    EXPECT_NEAR(lengthOf(heard).count(), 4000, 250);
    RecordProperty("longestSilenceMs", int(longestSilence(heard).count()));
    EXPECT_LE(longestSilence(heard), 100ms);
    // Both windows keep 200 ms away from the join at 2000 ms, so each holds a single tone.
    EXPECT_NEAR(pitchOf(part(heard, 200ms, 1800ms)), 440, 9);
    EXPECT_NEAR(pitchOf(part(heard, 2200ms, 3800ms)), 660, 13);
    // Positions must climb up to the first one at 2000 ms or later and then not drop below that,
    // as they would if the clock restarted with the second file. The last position is exempt.
    const auto join = std::ranges::find_if(positions, [](milliseconds at) { return at >= 2000ms; });
    ASSERT_NE(join, positions.end());
    EXPECT_TRUE(std::is_sorted(positions.begin(), join));
    EXPECT_TRUE(
        std::all_of(join, positions.end() - 1, [](milliseconds at) { return at >= 2000ms; }));
    EXPECT_EQ(verses.mid(0, 2), (QList<int>{0, 1}));
}

TEST_F(RealUnderstandPlayback, ReadsOnAloudWhenTheNextChapterStreamNeverStarts) {
    // A server that takes the request and never answers.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> clients;
    QObject::connect(&server, &QTcpServer::newConnection,
                     [&] { clients.append(server.nextPendingConnection()); });
    const QString first = writeAudioFile(root + u"/mrk_001.mp3"_s, tone(440, 1000ms));
    ScripturePassage passage;
    passage.translation = u"BSB"_s;
    passage.reference = u"MRK 1:1-3"_s;
    passage.audioSegments = {
        {first, 0.0, 1.0},
        {u"http://127.0.0.1:%1/mrk_002.mp3"_s.arg(server.serverPort()), 0.0, 2.0}};
    passage.verseMarkers = {{1, 0, u"1 One."_s, {}},
                            {2, 500, u"2 Two."_s, {}},
                            {3, 1000, u"3 Three comes over the network."_s, {}}};

    UnderstandPlaybackController& player = open();
    await(player.playScripture(passage));
    ASSERT_TRUE(waitUntil([&] { return player.currentSegment() == 1; }, 10s));
    // Takes the full five seconds when it holds, since the stalled stream is still being waited
    // for. Speech must then begin within the next five.
    EXPECT_FALSE(waitUntil([&] { return player.activeScriptureUsesTts(); }, 5s));
    ASSERT_TRUE(waitUntil([&] { return !speech.speech.spoken.isEmpty(); }, 5s));
    // The first file covered verses 1 and 2, so speech takes up verse 3, without its leading
    // number.
    EXPECT_EQ(speech.speech.spoken.first(), u"Three comes over the network."_s);
    EXPECT_TRUE(player.activeScriptureUsesTts());
    EXPECT_EQ(player.playerState(), PlayerState::playing);
}

} // namespace
} // namespace orvel
