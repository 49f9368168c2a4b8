/*
 * Drives term audio playback against a scripted player whose position, end and failures the tests
 * set by hand. Toggles and queued mark windows go into the playback object, the rig's coordinator
 * says which owner is active, and counters record the signals for missing audio and failed play.
 * The player's answers travel through the event loop, so a test settles between an action and a
 * check that depends on the player. One test also fixes which paths may be played as source audio.
 */
#include "services/key_terms/term_audio_playback.h"

#include "services/key_terms/term_audio_folders.h"
#include "support/audio/audio_rig.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>

#include <memory>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

class TermPlayback : public testing::Test {
protected:
    TermPlayback() {
        QObject::connect(&playback, &TermAudioPlayback::audioMissing, [this] { ++missing; });
        QObject::connect(&playback, &TermAudioPlayback::playFailed, [this] { ++failed; });
    }

    QString file(const QString& name) {
        test::makeFile(profile.supportPath(name));
        return profile.supportPath(name);
    }
    static TermMarkSeek seek(const QString& path, qint64 position) {
        return {path, path, position, 60'000};
    }
    // Needs a player to exist, so the tests call it only after playback has been started and the
    // events have settled.
    test::ScriptedPlayer& player() { return *rig.devices().player(); }
    /// Lets the player's answers arrive.
    static void settle() {
        // Handling one event can post another, so a single drain may stop short of the final
        // state.
        for (int turn = 0; turn < 10; ++turn) {
            test::drainEvents();
        }
    }
    // Settles first so that a pending start or seek is done before the position moves, and again
    // so that the playback object can act on the new position.
    void playTo(std::chrono::milliseconds position) {
        settle();
        player().advanceTo(position);
        settle();
    }

    // The order counts: the rig and the folders are built before the playback that takes them, and
    // are destroyed after it.
    test::TempProfile profile;
    test::AudioRig rig;
    TermAudioFolders folders{profile.preferences(),
                             profile.folders().orvelApplicationSupportDirectory()};
    TermAudioPlayback playback{rig.playback(), u"terms"_s, folders};
    int missing = 0;
    int failed = 0;
};

TEST_F(TermPlayback, TogglesOneRecordingAtATime) {
    const QString first = file(u"project_key_terms/1.m4a"_s);
    const QString second = file(u"project_key_terms/2.m4a"_s);
    playback.toggleTermPlayback(first);
    settle();
    playback.toggleTermPlayback(second);
    settle();
    EXPECT_EQ(player().source(), AudioSource::file(second));
    EXPECT_FALSE(playback.isPlaying(first));

    playback.toggleTermPlayback(second);
    settle();
    EXPECT_NE(player().state(), PlayerState::playing);

    playback.toggleTermPlayback(first);
    settle();
    // Reaching the end must give up ownership as well as stop, or the coordinator would go on
    // naming this playback as the active one.
    player().complete();
    settle();
    EXPECT_FALSE(playback.isPlaying(first));
    EXPECT_EQ(rig.playback().coordinator().activeOwnerId(), std::nullopt);

    player().failNextPlay();
    playback.toggleTermPlayback(first);
    settle();
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(playback.isPlaying(first));
}

TEST_F(TermPlayback, SourceAudioComesOnlyFromContentFoldersOrTheWeb) {
    const QString support = profile.folders().orvelApplicationSupportDirectory();
    const QString outside = profile.outsidePath(u"private.m4a"_s);
    test::makeFile(outside);
    const QString link = support + u"/content_cache/link.mp3"_s;
    ASSERT_TRUE(QDir().mkpath(support + u"/content_cache"_s));
    ASSERT_TRUE(QFile::link(outside, link));
    file(u"content_bundles/pub/en/0/audio/moved.m4a"_s);
    // A path from an old root plays if its part from content_bundles on exists under the present
    // support folder; with two such parts, the later one is found. Links that lead outside, climbs
    // with "..", network shares, files in other support folders and files that do not exist are
    // refused. The scheme of a web address may be in capitals.
    const std::pair<QString, bool> cases[] = {
        {link, false},
        {u"/old/root/content_bundles/pub/en/0/audio/moved.m4a"_s, true},
        {u"/content_bundles/old/root/content_bundles/pub/en/0/audio/moved.m4a"_s, true},
        {u"/old/root/content_bundles/pub/en/0/audio/../../../../../recordings/x.m4a"_s, false},
        {file(u"content_bundles/pub/en/0/audio/a.m4a"_s), true},
        {file(u"content_cache/b.mp3"_s), true},
        {u"HTTPS://example.org/a.mp3"_s, true},
        {outside, false},
        {file(u"recordings/take.m4a"_s), false},
        {support + u"/content_cache/../recordings/take.m4a"_s, false},
        {u"\\\\server\\share\\a.m4a"_s, false},
        {support + u"/content_cache/gone.mp3"_s, false}};
    for (const auto& [path, plays] : cases) {
        EXPECT_EQ(sourceForTermPlayback(path, TermAudioKind::source, support, support).has_value(),
                  plays)
            << path.toStdString();
    }
    // A refused path is reported as missing at once and never takes ownership from the
    // coordinator.
    playback.toggleTermPlayback(outside, TermAudioKind::source);
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(rig.playback().coordinator().activeOwnerId(), std::nullopt);

    const QString onCard =
        test::makeFile(profile.outsidePath(u"card/orvel_resources/content_cache/a.mp3"_s));
    // With a resource root set, content folders under its orvel_resources count too, though they
    // lie outside the support folder.
    profile.preferences().setString(u"resource_root_path"_s, profile.outsidePath(u"card"_s));
    playback.toggleTermPlayback(onCard, TermAudioKind::source);
    EXPECT_TRUE(playback.isPlaying(onCard));
}

TEST_F(TermPlayback, PlaysAllWindowsAcrossTakesAndSkipsAMissingOne) {
    const QString a = file(u"a.m4a"_s);
    const QString gone = profile.supportPath(u"gone.m4a"_s);
    const QString b = file(u"b.m4a"_s);
    // A window reaches 1500 ms to each side of its mark and starts no earlier than 0: the mark at
    // 1000 plays 0 to 2500, the one at 9000 plays 7500 to 10500, and the one at 2000 plays 500 to
    // 3500.
    playback.playTermSeekQueue(
        {seek(a, 1000), seek(a, 9000), seek(gone, 1000), seek(gone, 9000), seek(b, 2000)});
    playTo(2499ms);
    EXPECT_TRUE(playback.termMarkWindowIsPlaying(seek(a, 1000)));

    playTo(2500ms);
    EXPECT_EQ(player().position(), 7500ms);
    // The second window lies in the same file, so the player only seeks and is not told to play
    // again.
    EXPECT_EQ(player().calls().count(u"play"_s), 1);

    playTo(10'500ms);
    // Two windows name the missing file, yet it is reported once and both are passed over.
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(player().source(), AudioSource::file(b));
    EXPECT_EQ(player().position(), 500ms);
    EXPECT_TRUE(playback.isPlayingAll());

    playTo(3500ms);
    EXPECT_FALSE(playback.isPlayingAll());
    EXPECT_NE(player().state(), PlayerState::playing);
}

TEST_F(TermPlayback, AJumpBackIgnoresThePositionThatItLeaves) {
    const QString a = file(u"a.m4a"_s);
    playback.toggleTermMarkWindow(seek(a, 30'000));
    settle();
    // No settling here: the report of 29000 is still under way when the jump to the window of 500
    // to 3500 is made. Taken as a position in the new window, it would lie past the end and stop
    // playback at once.
    player().advanceTo(29'000ms);
    playback.toggleTermMarkWindow(seek(a, 2000));
    settle();
    EXPECT_TRUE(playback.termMarkWindowIsPlaying(seek(a, 2000)));

    rig.playback().coordinator().activate(u"another"_s);
    settle();
    EXPECT_FALSE(playback.termMarkWindowIsPlaying(seek(a, 2000)));
    EXPECT_NE(player().state(), PlayerState::playing);
}

TEST_F(TermPlayback, AViewThatClosesWhilePlayingFallsSilent) {
    auto closing = std::make_unique<TermAudioPlayback>(rig.playback(), u"sheet"_s, folders);
    closing->toggleTermPlayback(file(u"project_key_terms/1.m4a"_s));
    settle();
    ASSERT_EQ(player().state(), PlayerState::playing);
    // The player belongs to the rig and outlives the view, so the destructor itself has to stop it
    // and release ownership.
    closing.reset();
    settle();
    EXPECT_NE(player().state(), PlayerState::playing);
    EXPECT_EQ(rig.playback().coordinator().activeOwnerId(), std::nullopt);
}

} // namespace
} // namespace orvel
