/*
 * Plays scripture passages through the reference player controller on the playback rig and judges
 * the result by what is heard or spoken. Each test writes sine-tone files into a temporary folder,
 * describes a two-segment passage over them, builds a controller from the fixture's shared parts
 * and presses play once. The first test records the output and checks its length, gaps and pitch
 * along with the positions the controller reported. The second puts a silent local server behind
 * the later segment and checks the change to text-to-speech.
 */
#include "services/reference_player/reference_audio_player_controller.h"

#include "providers/settings/settings_store.h"
#include "services/reference_player/reference_audio_sources.h"
#include "services/reference_player/saved_reference_states.h"
#include "support/audio/virtual_sound.h"
#include "support/playback/playback_rig.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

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

class RealReferencePlayback : public testing::Test, protected RealPlaybackRig {
protected:
    // Selects the same tab that the tests pass as hostTabIndex, before a controller exists.
    RealReferencePlayback() { install->settings().setTabIndex(tabIndex::translate); }

    LocalFiles sources;
    SavedReferenceStates saved;
    QTemporaryDir folder;
};

TEST_F(RealReferencePlayback, RunsOnAcrossTheJoinOfTwoChapterFiles) {
    // The passage ends chapter 1 in the middle of its file and goes on at the start of chapter 2.
    const QString first = writeAudioFile(folder.filePath(u"mrk_001.mp3"_s),
                                         tone(440, 1000ms) + tone(440, 2000ms) + tone(440, 1000ms));
    // Both files hold more sound than the passage uses, 4 s and 2.5 s, so playing past a segment's
    // end would show up as extra length.
    const QString second = writeAudioFile(folder.filePath(u"mrk_002.mp3"_s), tone(660, 2500ms));
    ReferenceAudio reference;
    reference.type = u"scripture"_s;
    reference.sourceId = u"bsb"_s;
    ScripturePassage passage;
    // Segments are given in seconds within their own file, while verse markers count milliseconds
    // from the start of the passage. The first segment lasts 3.0 - 1.0 = 2 s, so verse 2 at 2000
    // falls exactly on the join.
    passage.audioSegments = {{first, 1.0, 3.0}, {second, 0.0, 2.0}};
    passage.verseMarkers = {{1, 0, u"1 One."_s, {}}, {2, 2000, u"2 Two."_s, {}}};
    reference.passage = passage;
    reference.audioUrl = first;

    ReferenceAudioPlayerController player(
        {rig.playback(), tts, install.state(), connectivity, sources, saved},
        {.reference = reference,
         .savedStateNamespace = u"p"_s,
         .hostTabIndex = tabIndex::translate});
    QList<milliseconds> positions;
    QObject::connect(&player, &ReferenceAudioPlayerController::positionChanged,
                     [&] { positions.append(player.position()); });
    // Listening starts before play is pressed, so the recording includes the first sound.
    Listener listener;
    await(player.togglePlayPause());
    // Reaching segment 1 first shows that the stop awaited next comes after the second file was
    // entered.
    ASSERT_TRUE(waitUntil([&] { return player.currentSegment() == 1; }, 10s));
    ASSERT_TRUE(waitUntil([&] { return player.playerState() == PlayerState::stopped; }, 10s));
    const Sound heard = audiblePart(listener.heardUntilQuiet());

    // 2 s from each file make 4000 ms. The unused last 500 ms of the second file alone would
    // already break the tolerance.
    EXPECT_NEAR(lengthOf(heard).count(), 4000, 250);
    RecordProperty("longestSilenceMs", int(longestSilence(heard).count()));
    EXPECT_LE(longestSilence(heard), 100ms);
    // Each window keeps 200 ms clear of the join at 2000 ms and of the outer ends, so it holds a
    // single tone. The tolerances are about 2% of each pitch.
    EXPECT_NEAR(pitchOf(part(heard, 200ms, 1800ms)), 440, 9);
    EXPECT_NEAR(pitchOf(part(heard, 2200ms, 3800ms)), 660, 13);
    // The shown position runs on over the join and never back.
    const auto join = std::ranges::find_if(positions, [](milliseconds at) { return at >= 2000ms; });
    ASSERT_NE(join, positions.end());
    EXPECT_TRUE(std::is_sorted(positions.begin(), join));
    // From the join on, positions must stay at or past 2000 ms. The last report is left out, so a
    // return to a lower position at the very end is allowed.
    EXPECT_TRUE(
        std::all_of(join, positions.end() - 1, [](milliseconds at) { return at >= 2000ms; }));
}

TEST_F(RealReferencePlayback, ReadsOnAloudWhenTheNextChapterStreamNeverStarts) {
    // A server that takes the request and never answers.
    QTcpServer server;
    // No port is given, so the system picks a free one, which the segment address below reads from
    // serverPort().
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> clients;
    // Connections are accepted and kept but never written to, so the request stays pending instead
    // of being refused.
    QObject::connect(&server, &QTcpServer::newConnection,
                     [&] { clients.append(server.nextPendingConnection()); });
    const QString first = writeAudioFile(folder.filePath(u"mrk_001.mp3"_s), tone(440, 1000ms));
    ReferenceAudio reference;
    reference.type = u"scripture"_s;
    reference.sourceId = u"bsb"_s;
    reference.contentLanguage = u"eng"_s;
    ScripturePassage passage;
    passage.audioSegments = {
        {first, 0.0, 1.0},
        {u"http://127.0.0.1:%1/mrk_002.mp3"_s.arg(server.serverPort()), 0.0, 2.0}};
    // Verse 3 starts at 1000 ms, where the local file's segment ends, so it is the first verse
    // that depends on the stream.
    passage.verseMarkers = {{1, 0, u"1 One."_s, {}},
                            {2, 500, u"2 Two."_s, {}},
                            {3, 1000, u"3 Three comes over the network."_s, {}}};
    reference.passage = passage;
    reference.audioUrl = first;

    ReferenceAudioPlayerController player(
        {rig.playback(), tts, install.state(), connectivity, sources, saved},
        {.reference = reference,
         .savedStateNamespace = u"p"_s,
         .hostTabIndex = tabIndex::translate});
    await(player.togglePlayPause());
    ASSERT_TRUE(waitUntil([&] { return player.currentSegment() == 1; }, 10s));
    // This wait is meant to run out: speech must not take over during the first 5 s of silence.
    // The next wait gives it 5 s more to begin.
    EXPECT_FALSE(waitUntil([&] { return player.isScriptureTtsMode(); }, 5s));
    ASSERT_TRUE(waitUntil([&] { return !speech.speech.spoken.isEmpty(); }, 5s));
    // Speaking resumes at the verse that could not be streamed, without its leading number and
    // without repeating verses 1 and 2.
    EXPECT_EQ(speech.speech.spoken.first(), u"Three comes over the network."_s);
    EXPECT_TRUE(player.isScriptureTtsMode());
    EXPECT_EQ(player.playerState(), PlayerState::playing);
}

} // namespace
} // namespace orvel
