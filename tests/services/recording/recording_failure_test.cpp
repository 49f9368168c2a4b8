/*
 * Breaks the microphone, FFmpeg, the disk or the recorded files under a working editor, and checks
 * what is reported and what survives. The fixture first records a second at 500 Hz, and the tests
 * look for that pitch, or for the files and lengths, afterwards. A call that cannot do its work
 * throws to its caller, while trouble with a recording under way arrives through the errors list.
 */
#include "services/recording/editor_fixture.h"

#include "l10n/app_localizations.h"
#include "platform/audio/audio_devices.h"
#include "services/recording/recording_failure.h"
#include "support/audio/sound_cards.h"
#include "utils/async.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <functional>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace test;

/// Each test starts with a second of earlier work, which must survive.
class RecordingFailure : public EditorFixture {
protected:
    // The base class is complete by now, so the editor can record here, and segment_1.m4a exists
    // before a test's own steps begin.
    RecordingFailure() { record(tone(500, 1s)); }

    void expectEarlierWorkCanBeSent() {
        // Checked before the sending, which ends the recording. FFmpeg is mended first because a
        // test may have left it broken.
        EXPECT_TRUE(editor->state().isPaused);
        setFfmpeg({});
        EXPECT_NEAR(pitchOf(part(send(), 0s, 1s)), 500, 5);
    }

    [[nodiscard]] QStringList files() const {
        // The list comes sorted by name, which the comparisons with it rely on.
        return QDir(editor->sessionDirectory()).entryList(QDir::Files);
    }
};

TEST_F(RecordingFailure, NoMicrophone) {
    rig.devices().refuseMicrophone(MicrophoneException::Reason::notPermitted);
    EXPECT_THROW(await(editor->resumeRecording()), MicrophoneException);
    // The call is repeated because the first one checks only the type of the exception. It also
    // shows that a refused start can be tried again.
    EXPECT_EQ(failureOf(editor->resumeRecording()), u"Microphone permission not granted"_s);
    rig.devices().refuseMicrophone(MicrophoneException::Reason::noDevice);
    EXPECT_EQ(failureOf(editor->startInsertRecordingAtPosition(500ms)),
              u"No microphone was found"_s);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(files(), QStringList{u"segment_1.m4a"_s});
    expectEarlierWorkCanBeSent();
}

TEST_F(RecordingFailure, NoFfmpeg) {
    // Only the script is deleted; the closing check writes it again at the same path.
    QFile::remove(rig.recording().ffmpeg.program());
    EXPECT_THROW(await(editor->resumeRecording()), FfmpegUnavailable);
    EXPECT_EQ(failureOf(editor->extractAudioRange(0s, 500ms)),
              u"The FFmpeg program could not be run"_s);
    EXPECT_EQ(failureOf(editor->stopRecording()), u"The FFmpeg program could not be run"_s);
    EXPECT_TRUE(errors.isEmpty());
    expectEarlierWorkCanBeSent();
}

TEST_F(RecordingFailure, TheDiskFillsWhileRecordingAndWhileSending) {
    setFfmpeg(diskFullAtKibibytes(48));
    await(editor->resumeRecording());
    speak(tone(800, 30s));
    ASSERT_TRUE(waitUntil([&] { return !editor->isRecording(); }));
    EXPECT_EQ(errors, QStringList{u"Recording was interrupted: File too large"_s});
    // Without the limit the take would last 31 seconds, the fixture's one and these thirty. More
    // than 3 seconds means that over two seconds of the interrupted recording were kept.
    EXPECT_GT(editor->totalDuration(), 3s);
    EXPECT_LT(editor->totalDuration(), 20s);

    // The limit still holds, so sending fails too. This failure goes to the caller alone: the list
    // of errors stays at one, and no final output remains among the files.
    EXPECT_EQ(failureOf(editor->stopRecording()), u"File too large"_s);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(files(), (QStringList{u"segment_1.m4a"_s, u"segment_2.m4a"_s}));
    expectEarlierWorkCanBeSent();
}

// The script adds one byte to its last argument, the output file, seven times at intervals of a
// second, and only then does FFmpeg run. The sound waits for it meanwhile, and the pause has to
// outlast the delay.
TEST_F(RecordingFailure, AnEncoderThatIsFarBehindMayFinish) {
    // Writes a little every second, for longer than one that hangs is given.
    setFfmpeg(R"(out=${@: -1}; for _ in {1..7}; do echo >>"${out#file:}"; sleep 1; done)");
    await(editor->resumeRecording());
    speak(tone(800, 2s));
    await(editor->pauseRecording());
    EXPECT_EQ(errors, QStringList());
    setFfmpeg({});
    // The 800 Hz tone fills the take from 1 to 3 seconds, so its last second shows that the end
    // was not dropped.
    EXPECT_NEAR(pitchOf(part(send(), 2s, 3s)), 800, 5);
}

TEST_F(RecordingFailure, TheMicrophoneGoesAwayDuringAnInsert) {
    // Inserting at 900 ms splits the earlier second in two, which makes three segments: 900 ms,
    // the 300 ms heard before the failure, and the last 100 ms. The first second of the take is
    // still mostly 500 Hz.
    ASSERT_TRUE(await(editor->startInsertRecordingAtPosition(900ms)));
    speak(tone(800, 300ms));
    rig.devices().microphone()->fail();
    ASSERT_TRUE(waitUntil([&] { return !editor->isRecording(); }));
    // The interruption has ended the capture, but the insert still has to be stopped before its
    // length is checked.
    await(editor->stopInsertRecordingAtPosition());
    EXPECT_EQ(editor->lastInsertDuration(), 300ms);
    EXPECT_EQ(editor->segments().size(), 3);
    EXPECT_EQ(errors, QStringList{u"Recording was interrupted: The microphone stopped working"_s});
    expectEarlierWorkCanBeSent();
}

TEST_F(RecordingFailure, ACaptureWithoutSoundAddsNothing) {
    // An empty sound starts and ends a capture in which nothing was said. No segment file may
    // remain of it, and the insert has no length at all, not a length of zero.
    record({});
    insert({}, 500ms);
    EXPECT_EQ(editor->lastInsertDuration(), std::nullopt);
    EXPECT_EQ(files(), QStringList{u"segment_1.m4a"_s});
    EXPECT_TRUE(errors.isEmpty());
    expectEarlierWorkCanBeSent();
}

TEST_F(RecordingFailure, ASegmentThatWasCutShortIsNotSentAsIfWhole) {
    record(tone(800, 5s));
    // The file is halved without the editor's knowledge, so the editor still counts five seconds
    // for it. Sending must throw and leave no final output, not deliver a shorter take.
    QFile file(editor->segments().last().filePath);
    ASSERT_TRUE(file.resize(file.size() / 2));
    EXPECT_THROW(await(editor->stopRecording()), RecordingException);
    EXPECT_FALSE(files().contains(u"final_output.m4a"_s));
}

TEST_F(RecordingFailure, AFileTakenAwayWhileItIsRecordedAddsNothingAndLaterWorkIsSent) {
    const QString lost = u"Failed to pause recording: The recording's file was removed while it was"
                         u" being written"_s;
    const struct {
        const char* name;
        std::function<bool(const QString&)> interfere;
        bool kept;
    } cases[] = {
        {"removed", [](const QString& path) { return QFile::remove(path); }, false},
        // Playing the whole take would fail on a segment whose file holds nothing.
        {"replaced by an empty file",
         [](const QString& path) {
             // Opening for writing creates a new, empty file at the path, which is not the one
             // being recorded.
             return QFile::remove(path) && QFile(path).open(QFile::WriteOnly);
         },
         false},
        {"moved away and back",
         [](const QString& path) {
             // Renaming keeps the same file, so what the recorder writes is there again under the
             // old name.
             return QFile::rename(path, path + u".away"_s) &&
                    QFile::rename(path + u".away"_s, path);
         },
         true},
    };
    // The cases run one after another on the same editor, and only the last adds its second of 300
    // Hz. The take sent at the end is therefore 500, 300 and 800 Hz, a second each.
    for (const auto& [name, interfere, kept] : cases) {
        errors.clear();
        const auto earlier = editor->totalDuration();
        await(editor->resumeRecording());
        speak(tone(300, 1s));
        const QString path = editor->recordingFilePath().value();
        // The file must already hold something, or there would be no recording to take away.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(path).size() > 0; })) << name;
        ASSERT_TRUE(interfere(path)) << name;
        await(editor->pauseRecording());
        EXPECT_EQ(errors, kept ? QStringList() : QStringList{lost}) << name;
        EXPECT_EQ(editor->totalDuration() > earlier, kept) << name;
    }

    record(tone(800, 1s));
    const Sound take = send();
    EXPECT_NEAR(pitchOf(part(take, 0s, 1s)), 500, 5);
    EXPECT_NEAR(pitchOf(part(take, 1s, 2s)), 300, 5);
    EXPECT_NEAR(pitchOf(part(take, 2s, 3s)), 800, 5);
}

TEST(RecordingFailureMessage, LeavesOutABareExceptionPrefix) {
    const AppLocalizations en = l10nForUiLanguage("en");
    // Only a prefix at the very start goes, together with the blanks after it. A longer name that
    // ends in the same word stays, and so does a blank at the end of a message without the prefix.
    const std::pair<const char*, QString> cases[] = {
        {"Exception:  The device is busy", u"Recording failed: The device is busy"_s},
        {"Exception:", u"Recording failed: "_s},
        {"RecorderException: The device is busy",
         u"Recording failed: RecorderException: The device is busy"_s},
        {"The device is busy ", u"Recording failed: The device is busy "_s},
    };
    for (const auto& [what, message] : cases) {
        // The qualified name is needed because the test fixture above has the same name and would
        // be found first.
        EXPECT_EQ(recordingFailedMessage(en, orvel::RecordingFailure::of(std::runtime_error(what))),
                  message)
            << what;
    }
}

// These tests have no sound server.
TEST(NoSoundDevice, IsReportedByThePlayerAndTheMicrophone) {
    const TempProfile profile;
    // The cards are hidden before the devices object is made, so it never starts out with them.
    hideSoundCards(profile.outsidePath({}));
    SystemAudioDevices devices;
    const auto source =
        AudioSource::file(writeAudioFile(profile.outsidePath(u"tone.m4a"_s), tone(500, 1s)));
    EXPECT_THAT([&] { await(devices.createPlayer()->play(source)); },
                testing::ThrowsMessage<PlaybackException>(
                    testing::StrEq("No sound device could be opened")));
    EXPECT_THROW(await(devices.createMicrophone()->start(48'000)), MicrophoneException);
}

} // namespace
} // namespace orvel
