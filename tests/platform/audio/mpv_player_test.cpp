/*
 * Plays generated tones through the real player and measures what a listener on the virtual sound
 * device hears, by pitch and by length. The fixture also gathers the states, positions and
 * completions that the player signals, so a test can compare what was told with what was heard. A
 * typical test writes a file, awaits the start, then calls heardToTheEnd, which waits for the
 * completion and clears the way for the next playback. Whether a file is held open is read from
 * the process's own file descriptors.
 */
#include "platform/audio/mpv_player.h"

#include "platform/audio/mpv_session.h"

#include "services/playback/playback_owner.h"
#include "support/audio/audio_rig.h"
#include "support/audio/virtual_sound.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include <functional>
#include <tuple>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace test;
using std::chrono::milliseconds;

// The player works inside this process, so a file it holds shows up as a link among the
// descriptors. The path must match the link's target exactly.
bool isOpenInThisProcess(const QString& path) {
    return std::ranges::any_of(QDir(u"/proc/self/fd"_s).entryInfoList(QDir::Files | QDir::System),
                               [&](const QFileInfo& link) { return link.symLinkTarget() == path; });
}

/// How long the sound has this pitch, to 10 ms. Gaps that a busy machine leaves do not count.
qint64 millisecondsAtPitch(const Sound& sound, double hertz) {
    qint64 total = 0;
    for (auto at = 0ms; at < lengthOf(sound); at += 10ms) {
        // A slice counts when its pitch is within 2 percent: for 600 Hz that is 588 to 612, so the
        // tones a test puts side by side cannot be taken for one another.
        total += std::abs(pitchOf(part(sound, at, at + 10ms)) - hertz) < hertz / 50 ? 10 : 0;
    }
    return total;
}

class Player : public testing::Test {
protected:
    // Connected before the test body runs, so the first signal is caught too. The lists grow over
    // the whole test; one that cares about later positions clears them first.
    Player() {
        QObject::connect(&player, &AudioPlayer::playerStateChanged,
                         [this](auto state) { states << state; });
        QObject::connect(&player, &AudioPlayer::positionChanged,
                         [this](auto at) { positions << at; });
        QObject::connect(&player, &AudioPlayer::playerCompleted, [this] { ++completions; });
    }

    // The default name holds a comma, a space and a percent sign, so that the path is also shown
    // to reach the player unharmed. A second call with the same name writes to the same path, so
    // tests that need two files at once name them.
    AudioSource fileOf(const Sound& sound, const QString& name = u"tone, 100%.m4a"_s) {
        return AudioSource::file(writeAudioFile(folder.filePath(name), sound));
    }

    // The completion may be told while the last sound is still on its way to the listener, hence
    // the wait for quiet. The count and the recording are then reset, so the next call waits for
    // the next playback and measures it alone. A completion that came before the call is accepted
    // at once.
    Sound heardToTheEnd() {
        EXPECT_TRUE(waitUntil([this] { return completions > 0; }));
        completions = 0;
        Sound sound = listener.heardUntilQuiet();
        listener.forget();
        return sound;
    }

    // Members are destroyed in reverse order, so the player is gone before the listener and before
    // the folder that holds its files.
    QTemporaryDir folder;
    Listener listener;
    MpvPlayer player{300ms};
    QList<PlayerState> states;
    QList<milliseconds> positions;
    int completions = 0;
};

TEST_F(Player, IsHeardToTheEndAndKeepsThePitchAtOtherSpeeds) {
    const auto source = fileOf(tone(880, 1500ms));
    // Not awaited yet, so that the next line can show that no state is told before the source has
    // opened.
    auto starting = player.play(source);
    EXPECT_TRUE(states.isEmpty());
    await(std::move(starting));
    EXPECT_NEAR(player.getDuration().value().count(), 1500, 30);
    EXPECT_NEAR(millisecondsAtPitch(heardToTheEnd(), 880), 1500, 80);
    EXPECT_EQ(states, (QList{PlayerState::playing, PlayerState::completed}));
    EXPECT_TRUE(std::ranges::is_sorted(positions));
    // More than 25 positions in 1500 ms means one at least about every 60 ms on average.
    EXPECT_GT(positions.size(), 25);
    EXPECT_GT(positions.last(), 1300ms);

    await(player.setPlaybackRate(1.5));
    await(player.play(source));
    // At 1.5 times the speed, 1500 ms last 1000 ms. Had the pitch risen with the speed, the tone
    // would be at 1320 Hz and no slice would count.
    EXPECT_NEAR(millisecondsAtPitch(heardToTheEnd(), 880), 1000, 100);
}

TEST_F(Player, TellsTheTrueLengthOfAFileWhoseLengthIsOnlyEstimatedAsItOpens) {
    // Without a header that states its length, a file of varying bit rate is first taken to be as
    // long as its size at the rate of its first frames: here, loud frames before a long silence.
    const QString path =
        writeAudioFile(folder.filePath(u"estimated.mp3"_s), tone(700, 500ms) + silence(3500ms),
                       {u"-q:a"_s, u"0"_s, u"-write_xing"_s, u"0"_s});
    // Keeps each length that is told: the first may be the estimate, and only the last has to be
    // the 500 + 3500 = 4000 ms written.
    QList<milliseconds> durations;
    QObject::connect(&player, &AudioPlayer::durationChanged,
                     [&](milliseconds duration) { durations << duration; });
    await(player.play(AudioSource::file(path)));
    heardToTheEnd();
    ASSERT_FALSE(durations.isEmpty());
    EXPECT_NEAR(durations.last().count(), 4000, 30);
    EXPECT_NEAR(player.getDuration().value().count(), 4000, 30);
}

TEST_F(Player, StartsAndSeeksWithinFiftyMilliseconds) {
    const auto source = fileOf(tone(600, 3s) + tone(1000, 300ms));
    await(player.play(source, 2500ms));
    // From 2500 ms, 500 ms remain of the 3 s at 600 Hz; from 2700 ms below, 300 ms. The tone
    // counted lies after the starting point, so a start too early or too late changes its length.
    EXPECT_NEAR(millisecondsAtPitch(heardToTheEnd(), 600), 500, 50);

    await(player.setSource(source));
    // A source that is set but not resumed can be moved, and must stay silent meanwhile.
    await(player.seek(2700ms));
    EXPECT_FALSE(listener.hasHeardSound());
    await(player.resume());
    EXPECT_NEAR(millisecondsAtPitch(heardToTheEnd(), 600), 300, 50);

    // Ten seconds lies past the end of the 3.3 s file: the playback completes without a sound.
    // Paused while it is still starting, as next, it must not complete at all.
    await(player.play(source, 10s));
    EXPECT_TRUE(heardToTheEnd().isEmpty());
    auto starting = player.play(source, 10s);
    await(player.pause());
    await(std::move(starting));
    EXPECT_EQ(completions, 0);
}

TEST_F(Player, SeeksBackWithinFiftyMillisecondsWhilePlaying) {
    await(player.play(fileOf(tone(600, 2s) + tone(1000, 100s)), 50s));
    ASSERT_TRUE(waitUntil([&] { return listener.hasHeardSound(); }));
    await(player.seek(1500ms));
    // Cleared once the seek is done, so a position left over from around 50 s would be caught: it
    // would end the wait below and then fail the check against 50 s.
    positions.clear();
    ASSERT_TRUE(waitUntil([&] { return !positions.isEmpty() && positions.last() > 2500ms; }));
    await(player.stop());
    EXPECT_LT(positions.last(), 50s);
    // A stop brings no completion, so the listener is asked directly. From 1500 ms, 500 ms of the
    // 600 Hz part are left.
    EXPECT_NEAR(millisecondsAtPitch(listener.heardUntilQuiet(), 600), 500, 50);
}

TEST_F(Player, AClockReadAsASeekGoesOutTellsTheNewPlace) {
    // The session is used without the player around it, so that the clock can be asked for right
    // behind the seek, with nothing awaited in between.
    MpvSession session(fileOf(tone(600, 60s)), {.start = 50s}, nullptr);
    bool opened = false;
    QList<milliseconds> read;
    QObject::connect(&session, &MpvSession::opened, [&] { opened = true; });
    QObject::connect(&session, &MpvSession::positionRead, [&](milliseconds at) { read << at; });
    ASSERT_TRUE(waitUntil([&] { return opened; }));
    session.seek(1500ms);
    ASSERT_TRUE(waitUntil([&] {
        // Asked again in each round until an answer comes. The first answer must lie shortly after
        // 1.5 s, not near the 50 s where the session started.
        session.requestPosition();
        return !read.isEmpty();
    }));
    EXPECT_LT(read.first(), 10s);
    await(session.close().task());
}

TEST_F(Player, TakesASeekThatMeetsTheEndOfTheFile) {
    const auto source = fileOf(tone(600, 300ms));
    await(player.play(source));
    // The event loop is held up, as by a busy interface, until the core has played the file to its
    // end and let go of it, so the end is not heard of before the seek goes out.
    ASSERT_TRUE(waitWithoutEventsUntil(folder.path(),
                                       [&] { return !isOpenInThisProcess(source.location); }));
    await(player.seek(100ms));
    heardToTheEnd();
    // One completion in all: the end reached before the seek must not be told in addition to the
    // one that follows it.
    EXPECT_EQ(states, (QList{PlayerState::playing, PlayerState::completed}));
}

TEST_F(Player, PlaysAnEditListInOrder) {
    const QString path = fileOf(tone(600, 1s) + tone(900, 1s) + tone(1200, 1s)).location;
    // A clip is a path, a start and a length. Starting 400 ms into the list leaves 1000 - 400 =
    // 600 ms of the 1200 Hz clip, followed by the 500 ms at 600 Hz. The 900 Hz second is in
    // neither clip, so a single slice of it is an error.
    await(player.play(AudioSource::editList({{path, 2s, 1s}, {path, 0s, 500ms}}), 400ms));
    const Sound sound = heardToTheEnd();
    EXPECT_NEAR(pitchOf(part(sound, 0ms, 200ms)), 1200, 10);
    EXPECT_NEAR(millisecondsAtPitch(sound, 1200), 600, 50);
    EXPECT_NEAR(millisecondsAtPitch(sound, 600), 500, 50);
    EXPECT_EQ(millisecondsAtPitch(sound, 900), 0);
}

TEST_F(Player, PlaysBytesFromMemoryAndOpensOnlyAudioThere) {
    const QByteArray mp3 = readFile(fileOf(tone(700, 800ms), u"answer.mp3"_s).location);
    await(player.play(AudioSource::bytes(mp3)));
    EXPECT_NEAR(millisecondsAtPitch(heardToTheEnd(), 700), 800, 80);
    // The same bytes again, from a point inside: they are read again from their start.
    await(player.play(AudioSource::bytes(mp3), 400ms));
    EXPECT_NEAR(millisecondsAtPitch(heardToTheEnd(), 700), 400, 80);

    const QString neighbour = fileOf(tone(600, 1s), u"neighbour.m4a"_s).location;
    // Nothing, noise, and a playlist that names a real, playable file: playing that neighbour
    // would mean that bytes in memory can make the player open files.
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray(4000, 'x'), "#EXTM3U\n" + neighbour.toUtf8()}) {
        EXPECT_THROW(await(player.play(AudioSource::bytes(bytes))), PlaybackException)
            << bytes.left(20).toStdString();
    }
}

TEST_F(Player, LetsGoOfItsFileWhenIdleAndWhenReleased) {
    const auto source = fileOf(tone(600, 30s));
    await(player.play(source, 10s));
    EXPECT_TRUE(isOpenInThisProcess(source.location));
    await(player.pause());
    // The file is closed some time after the pause, yet the state stays paused and the place is
    // kept, so resuming has to open the file again and go on from 10 s.
    EXPECT_TRUE(waitUntil([&] { return !isOpenInThisProcess(source.location); }));
    EXPECT_EQ(player.state(), PlayerState::paused);

    positions.clear();
    await(player.resume());
    ASSERT_TRUE(waitUntil([&] { return !positions.isEmpty(); }));
    EXPECT_GE(positions.first(), 10s);

    await(player.release());
    // Checked without waiting: the file must be closed by the time the release has been awaited.
    EXPECT_FALSE(isOpenInThisProcess(source.location));
    EXPECT_EQ(player.getDuration(), std::nullopt);
}

TEST_F(Player, PlaysAFileOpenedAheadFromWhereItWasAskedFor) {
    const auto first = fileOf(tone(600, 1s), u"first.m4a"_s);
    const auto next = fileOf(tone(900, 1s) + tone(1200, 1s), u"next.m4a"_s);
    await(player.play(first));
    player.preload(next, 1s);
    ASSERT_TRUE(waitUntil([&] { return isOpenInThisProcess(next.location); }));
    // The completion is awaited by hand, as heardToTheEnd would throw away the sound of the first
    // file, which is measured below together with the second. The count is reset for the same
    // reason that heardToTheEnd resets it.
    ASSERT_TRUE(waitUntil([this] { return completions > 0; }));
    completions = 0;
    positions.clear();
    await(player.play(next, 1s));
    EXPECT_EQ(player.state(), PlayerState::playing);
    const Sound heard = heardToTheEnd();

    // Nothing of it is heard before its turn, nor of what lies before the place it starts at.
    EXPECT_NEAR(millisecondsAtPitch(heard, 600), 1000, 150);
    EXPECT_NEAR(millisecondsAtPitch(heard, 1200), 1000, 150);
    // The 900 Hz second lies before the starting place; up to three slices of it are let pass.
    EXPECT_LE(millisecondsAtPitch(heard, 900), 30);
    ASSERT_FALSE(positions.isEmpty());
    EXPECT_GE(positions.first(), 1s);
}

TEST_F(Player, LetsGoOfAFileOpenedAheadThatIsNotPlayed) {
    const auto first = fileOf(tone(600, 5s), u"first.m4a"_s);
    const auto next = fileOf(tone(900, 5s), u"next.m4a"_s);
    const auto other = fileOf(tone(700, 5s), u"other.m4a"_s);
    /// When the file is given back: as the call ends, just after, or once the player is idle.
    enum class Freed { withTheCall, soon, whenIdle };
    // The calls are kept as functions because a task would start as soon as it was made, before
    // its turn in the loop.
    const std::tuple<const char*, std::function<QCoro::Task<>()>, Freed> endings[] = {
        {"release", [&] { return player.release(); }, Freed::withTheCall},
        {"another source", [&] { return player.play(other); }, Freed::soon},
        {"a stop", [&] { return player.stop(); }, Freed::whenIdle},
    };
    const auto isOpen = [&] { return isOpenInThisProcess(next.location); };
    for (const auto& [name, call, freed] : endings) {
        await(player.play(first));
        player.preload(next, 0ms);
        ASSERT_TRUE(waitUntil(isOpen)) << name;
        await(call());
        if (freed == Freed::withTheCall) {
            EXPECT_FALSE(isOpen()) << name;
        } else if (freed == Freed::soon) {
            EXPECT_TRUE(waitUntil([&] { return !isOpen(); })) << name;
        } else {
            // The file has to be seen open before the wait for its closing, or a stop that closed
            // it at once would pass as well.
            EXPECT_TRUE(isOpen()) << name << ": the next part may yet be asked for";
            EXPECT_TRUE(waitUntil([&] { return !isOpen(); })) << name;
        }
    }
    await(player.release());
    EXPECT_FALSE(isOpenInThisProcess(first.location));
}

TEST_F(Player, StaysSilentWhenPausedOrStoppedWhileOpening) {
    const auto source = fileOf(tone(600, 5s));
    // The start is cut short before the file has opened. Its task must still finish without
    // throwing, and "playing" must not be told in either round.
    for (const auto interrupt : {&MpvPlayer::pause, &MpvPlayer::stop}) {
        auto starting = player.play(source);
        await((player.*interrupt)());
        await(std::move(starting));
    }
    EXPECT_EQ(states, (QList{PlayerState::paused, PlayerState::stopped}));
}

TEST_F(Player, FailsForWhatIsNotAudio) {
    const QString neighbour = fileOf(tone(600, 1s), u"neighbour.m4a"_s).location;
    // The last three are lists in text form that lead to the neighbour, a file that plays. If the
    // player followed one, the play would succeed and the test would fail.
    const std::pair<const char*, QByteArray> files[] = {
        {"empty.m4a", ""},
        {"damaged.m4a", readFile(neighbour).left(4000)},
        {"playlist.mp3", "#EXTM3U\n" + neighbour.toUtf8() + '\n'},
        {"concat.mp3", "ffconcat version 1.0\nfile neighbour.m4a\n"},
        {"edl.mp3", "# mpv EDL v0\nneighbour.m4a\n"},
    };
    // The second source names that same playable file by a web source's route, which must refuse
    // it; the third meets a closed port on this machine.
    QList sources{AudioSource::file(folder.filePath(u"missing.m4a"_s)),
                  AudioSource::url(u"file://"_s + neighbour),
                  AudioSource::url(u"http://127.0.0.1:1/refused.mp3"_s)};
    for (const auto& [name, bytes] : files) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        writeFileDurably(path, bytes);
        // A clip of an edit list is opened otherwise than a file on its own.
        sources << AudioSource::file(path) << AudioSource::editList({{path, 0s, 500ms}});
    }
    for (const auto& source : sources) {
        EXPECT_THROW(await(player.play(source)), PlaybackException)
            << (source.clips.isEmpty() ? source.location : source.clips[0].path).toStdString();
    }
    EXPECT_TRUE(states.isEmpty());
}

TEST_F(Player, LooksForItsFilesOnAWorker) {
    // The session is made on the window's thread, which a slow or hung disk must not hold: what is
    // wrong with a file is told afterwards.
    const QString missing = folder.filePath(u"missing.m4a"_s);
    for (const auto& source :
         {AudioSource::file(missing), AudioSource::editList({{missing, 0s, 500ms}})}) {
        // Held in an optional so that it can be made inside the assertion and live on after it.
        // The signal is connected only afterwards, which suffices because the failure is told
        // later, through the event loop.
        std::optional<MpvSession> session;
        ASSERT_NO_THROW(session.emplace(source, MpvSession::Options{}, nullptr));
        std::optional<QString> reason;
        QObject::connect(&*session, &MpvSession::failed, [&](const QString& why) { reason = why; });
        EXPECT_TRUE(waitUntil([&] { return reason.has_value(); }));
        EXPECT_EQ(reason, u"File not found: "_s + missing);
    }
}

TEST_F(Player, StreamsFromAWebAddress) {
    const QByteArray mp3 = readFile(fileOf(tone(700, 600ms), u"tone.mp3"_s).location);
    QTcpServer server;
    // No port is given, so the system picks a free one, which the address below reads back.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* client = server.nextPendingConnection();
        // Answers once the request has arrived. The length is stated and the connection closed, so
        // the player can tell where the file ends.
        QObject::connect(client, &QTcpSocket::readyRead, [client, &mp3] {
            client->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(mp3.size()) +
                          "\r\n\r\n" + mp3);
            client->disconnectFromHost();
        });
    });
    await(
        player.play(AudioSource::url(u"http://127.0.0.1:%1/tone.mp3"_s.arg(server.serverPort()))));
    EXPECT_NEAR(pitchOf(heardToTheEnd()), 700, 10);
}

TEST_F(Player, FallsSilentWhenAnotherClaimsPlayback) {
    RealAudioRig rig;
    const auto first = rig.playback().createEngine();
    PlaybackOwner firstOwner(rig.playback().coordinator(), u"first"_s);
    // The coordinator only tells the owner that it has lost its turn; the pause is made here.
    QObject::connect(&firstOwner, &PlaybackOwner::playbackInterrupted,
                     [&] { launch(first->pause()); });
    // The leading second of silence gives the first engine time to stop. If its 600 Hz went on, it
    // would mix with the 1000 Hz and spoil the measured pitch.
    const auto second = fileOf(silence(1s) + tone(1000, 500ms), u"second.m4a"_s);
    firstOwner.claimPlayback();
    await(first->play(fileOf(tone(600, 100s))));
    ASSERT_TRUE(waitUntil([&] { return listener.hasHeardSound(); }));

    // Activating another name than the first owner's is what interrupts that owner.
    rig.playback().coordinator().activate(u"second"_s);
    await(player.play(second));
    EXPECT_NEAR(millisecondsAtPitch(heardToTheEnd(), 1000), 500, 50);
    EXPECT_TRUE(first->isPaused());
}

} // namespace
} // namespace orvel
