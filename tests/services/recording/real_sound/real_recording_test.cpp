/*
 * Records and plays through real audio devices and judges the result by pitch. In the first test
 * three tones stand for three verses, so that the place where a pitch begins shows what an edit
 * did. The second starts a separate recorder, kills it together with its FFmpeg, and has the
 * recovery service rebuild the take from the folder they shared. Real time passes in both, so
 * lengths and onsets are compared with a tolerance.
 */
#include "services/recording/audio_editor_service.h"
#include "services/recording/audio_probe.h"
#include "services/recording/pending_take_recovery_service.h"
#include "support/audio/audio_rig.h"
#include "support/audio/virtual_sound.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include <csignal>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace test;
using std::chrono::milliseconds;

// The recorder process lays out its folders in the same way, so a rig made from the same root
// opens the profile that the killed process left.
AppFolders foldersIn(const QString& root) {
    return AppFolders({.profile = root + u"/profile"_s, .systemTemporary = root});
}

/// Where the pitch first holds for 50 ms.
milliseconds onsetOf(const Sound& sound, double hertz) {
    // Two windows of 10 ms, the second starting 40 ms after the first, span the 50 ms; the sound
    // between them is not measured. The tones here lie 220 Hz apart, well beyond the 20 Hz
    // allowed.
    const auto holds = [&](milliseconds at) {
        return std::abs(pitchOf(part(sound, at, at + 10ms)) - hertz) < 20;
    };
    auto at = 0ms;
    while (at < lengthOf(sound) && !(holds(at) && holds(at + 40ms))) {
        at += 2ms;
    }
    // A pitch that is never found gives a time at or just past the end of the sound, not an error.
    return at;
}

TEST(RealRecording, AVerseIsCutPastedPreviewedAndSent) {
    const QTemporaryDir root;
    RealAudioRig rig(foldersIn(root.path()));
    AudioEditorService editor(rig.recording());
    const QString verses = writeAudioFile(root.filePath(u"verses.wav"_s),
                                          tone(440, 5s) + tone(660, 5s) + tone(880, 5s));
    qint64 levelCount = 0;
    QObject::connect(&editor, &AudioEditorService::amplitudeChanged, [&] { ++levelCount; });
    await(editor.startRecording());
    await(playIntoMicrophone(verses));
    await(editor.pauseRecording());
    // One level for each full 100 ms: a take of 15,250 ms has 152.
    EXPECT_EQ(levelCount, editor.totalDuration() / 100ms);

    const AudioSegment segment = editor.segments().value(0);
    const Sound recorded =
        part(decodeAudioFile(segment.filePath), segment.trimStart, segment.duration);
    // The onsets are measured, not taken as 5 and 10 seconds, because the recording starts before
    // the playing does.
    const auto second = onsetOf(recorded, 660);
    const auto third = onsetOf(recorded, 880);
    // The copy has to come before the cut, after which the same range holds other sound. With
    // onsets at 5.2 s and 10.2 s in a take of 15.4 s, the cut leaves 10.4 s: the 880 Hz verse
    // moves up to 5.2 s, and the pasted 660 Hz verse begins at 10.4 s.
    const auto clipboard = await(editor.extractAudioRange(second, third)).value();
    ASSERT_TRUE(editor.cutSelection(second, third));
    const auto end = std::chrono::floor<milliseconds>(editor.totalDuration());
    await(editor.insertAudioFileAtPosition(clipboard, end));

    Listener listener;
    bool portionEnded = false;
    QObject::connect(&editor, &AudioEditorService::portionEnded, [&] { portionEnded = true; });
    // Plays 400 ms on either side of the join that the cut made, so the 880 Hz tone should begin
    // halfway through the 800 ms heard.
    await(editor.playPortion(second - 400ms, second + 400ms));
    ASSERT_TRUE(waitUntil([&] { return portionEnded; }));
    const Sound preview = listener.heardUntilQuiet();
    EXPECT_NEAR(lengthOf(preview).count(), 800, 100);
    EXPECT_NEAR(onsetOf(preview, 880).count(), 400, 100);

    const QString takePath = await(editor.stopRecording()).value();
    // A whole take of its own is copied as it is wherever it goes, never encoded again.
    EXPECT_TRUE(await(probeAudio(rig.recording().ffmpeg, takePath)).value().isTakeFormat);
    const Sound take = decodeAudioFile(takePath);
    EXPECT_LT(onsetOf(take, 440), second - 4s);
    EXPECT_NEAR(onsetOf(take, 880).count(), second.count(), 50);
    EXPECT_NEAR(onsetOf(take, 660).count(), end.count(), 50);
}

TEST(RealRecording, LosesLessThanASecondWhenKilledWithItsFfmpeg) {
    const QTemporaryDir root;
    // The tone outlasts the start of the recorder and the ten seconds of recording, so the loss is
    // not mistaken for silence.
    ChildProcess speaker(u"paplay"_s,
                         {writeAudioFile(root.filePath(u"tone.wav"_s), tone(440, 60s))});
    const ChildProcess application(QCoreApplication::applicationDirPath() + u"/endless_recorder"_s,
                                   {root.path()});
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(root.filePath(u"started"_s)); }));
    await(delay(10s));
    const qint64 recordedMs =
        QDateTime::currentMSecsSinceEpoch() - readFile(root.filePath(u"started"_s)).toLongLong();
    const auto pids = readFile(root.filePath(u"pids"_s)).trimmed().split(' ');
    // Text that is no number reads as 0, and kill would send signal 0's target, the test's own
    // process group, to its end; 1 is the system's first process.
    ASSERT_TRUE(pids.size() == 2 && pids[0].toInt() > 1 && pids[1].toInt() > 1);
    // FFmpeg first: it would finish the file if it saw its input end.
    ::kill(pids[1].toInt(), SIGKILL);
    ::kill(pids[0].toInt(), SIGKILL);
    await(application.finished());
    speaker.kill();
    await(speaker.finished());

    RealAudioRig rig(foldersIn(root.path()));
    const PendingTakeRecoveryService service(rig.recording());
    // The check says of every path that no stored take names it, so the take counts as unsaved.
    const auto pending =
        await(service.loadRecoverable([](const QString&) { return false; })).value();
    const auto take = await(service.recover(pending)).value();
    const Sound sound = decodeAudioFile(take.path);
    std::cout << "Lost " << recordedMs - take.durationMs << " ms\n";
    // If 10,050 ms had passed, at least 9,050 ms must be left, which also covers the stretch from
    // 8 to 9 seconds measured next.
    EXPECT_GE(lengthOf(sound).count(), recordedMs - 1000);
    EXPECT_NEAR(pitchOf(part(sound, 8s, 9s)), 440, 5);
    EXPECT_EQ(take.verseMarkers.value(1).positionMs, 6000);
}

} // namespace
} // namespace orvel
