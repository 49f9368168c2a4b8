/*
 * Drives the voice note recorder through recording, joining, importing, discarding and recovery,
 * with a scripted microphone and a scripted encoder inside a temporary profile. Each part of a
 * note is a tone of its own pitch, so decoding the finished file shows which parts it holds and in
 * what order. A kill is imitated by building another recorder on the same preferences and journal
 * key, whether the earlier one is still recording or already destroyed. The new recorder then has
 * only the journal and the note files to go by, so several tests first wait until enough audio has
 * reached the disk.
 */
#include "services/refine/voice_note_recorder.h"

#include "support/audio/audio_rig.h"
#include "support/audio/scripted_ffmpeg.h"
#include "support/audio/sound.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using State = VoiceNoteRecorder::State;
using test::await;

class VoiceNoteRecorderTest : public testing::Test {
protected:
    VoiceNoteRecorderTest() {
        // Counts the failures of the fixture's own recorder only. Those made by journalled() are
        // not connected, so their tests have to go by state and return values.
        QObject::connect(&recorder, &VoiceNoteRecorder::failed, [this] { ++failureCount; });
    }

    // Runs while the members are being initialised, so `rig` and `script` must be declared before
    // `recorder`. Tests call ffmpegAfter again on the same script path to change how the encoder
    // behaves for a recorder that already exists.
    RecordingServices scriptedServices() {
        rig.recording().ffmpeg = test::ffmpegAfter(script);
        return rig.recording();
    }

    // A failed assertion leaves only this helper: the tone is then not spoken, but the calling
    // test goes on.
    void record(double hertz, std::chrono::milliseconds length) {
        await(recorder.record());
        ASSERT_EQ(recorder.state(), State::recording);
        rig.devices().microphone()->speak(test::tone(hertz, length));
    }

    // A folder that was never made counts as zero files, because QDir lists nothing there.
    qsizetype fileCount() {
        return QDir(profile.supportPath(u"refine_comments"_s)).entryList(QDir::Files).size();
    }

    /// The note is one file, of one second of each of these tones.
    void expectNoteOf(const QList<double>& pitches) {
        // Taking the note hands it over, so this can be called once for each finished note.
        const auto note = recorder.takeNote();
        ASSERT_TRUE(note);
        EXPECT_NEAR(note->durationMs, 1000 * pitches.size(), 50);
        const test::Sound sound = test::decodeAudioFile(note->path);
        for (int second = 0; second < pitches.size(); ++second) {
            // Measures only the middle 600 ms of each second, so a join that is slightly off does
            // not mix two tones: the second tone is read from 1200 to 1800 ms.
            EXPECT_NEAR(test::pitchOf(test::part(sound, second * 1s + 200ms, second * 1s + 800ms)),
                        pitches[second], 10);
        }
        // One file left means that the separate parts were deleted once they had been joined.
        EXPECT_EQ(fileCount(), 1);
    }

    /// The recorder of another run of the application on this profile, which shares its journal.
    std::unique_ptr<VoiceNoteRecorder> journalled() {
        return std::make_unique<VoiceNoteRecorder>(
            scriptedServices(), WorkJournal(profile.preferences(), unsentVoiceNoteJournalKey));
    }

    /// Goes on recording into `recorder`, which then hears a second of the tone.
    void speakInto(VoiceNoteRecorder& recorder, double hertz) {
        // The parameter hides the fixture's recorder of the same name. Unlike record(), this does
        // not check that recording has begun.
        await(recorder.record());
        rig.devices().microphone()->speak(test::tone(hertz, 1s));
    }
    // Stands for the question whether a stored comment already owns the file. Answering no for
    // every path lets recovery consider all that the journal names.
    static bool neverSent(const QString& /*path*/) { return false; }

    /// The audio that the note files hold as they stand on the disk, those still being written
    /// included: what a start after a kill now would find. A start brings back only what it can
    /// read, so a test makes one only once this is all there.
    std::chrono::milliseconds audioOnDisk() {
        const QDir folder(profile.supportPath(u"refine_comments"_s));
        std::chrono::milliseconds total{0};
        for (const QString& name : folder.entryList(QDir::Files)) {
            total += test::lengthOf(test::decodeAudioFile(folder.filePath(name)));
        }
        return total;
    }

    // The order of these members matters: the rig and the script path come from the profile, and
    // the recorder's initialiser uses both. They are destroyed in reverse, so the recorder goes
    // before the folder it writes to.
    test::TempProfile profile;
    test::AudioRig rig{profile.folders()};
    QString script = profile.supportPath(u"ffmpeg"_s);
    VoiceNoteRecorder recorder{scriptedServices()};
    int failureCount = 0;
};

TEST_F(VoiceNoteRecorderTest, StoresTheMeasuredLength) {
    record(440, 500ms);
    recorder.pause();
    record(440, 400ms);
    ASSERT_TRUE(await(recorder.finish()));

    const auto note = recorder.takeNote();
    // 500 ms and 400 ms of sound make 900 ms; the pause between them adds nothing. The waveform
    // has nine values, one for each 100 ms.
    EXPECT_EQ(note->durationMs, 900);
    EXPECT_EQ(note->waveform.size(), 9);
    EXPECT_EQ(recorder.state(), State::idle);
}

TEST_F(VoiceNoteRecorderTest, ContinuesImportedAudio) {
    const QString file = test::writeAudioFile(profile.outsidePath(u"a.wav"_s), test::tone(300, 1s));
    // The imported file becomes the first part, and what is recorded afterwards is joined behind
    // it.
    ASSERT_TRUE(await(recorder.importFile(file)));
    record(600, 1s);
    EXPECT_EQ(recorder.elapsedMs(), 2000);
    ASSERT_TRUE(await(recorder.finish()));
    expectNoteOf({300, 600});
}

TEST_F(VoiceNoteRecorderTest, AFailedJoinKeepsEveryPartForAnotherTry) {
    record(300, 1s);
    // Previewing closes the first part, so the recording that follows starts a second one and
    // finish() has two files to join.
    await(recorder.finishAndPreview());
    EXPECT_TRUE(recorder.preview().isPlaying());
    record(600, 1s);
    EXPECT_FALSE(recorder.preview().isPlaying());

    // Makes the encoder fail only when its arguments name a `merged_` file. The second part is
    // still encoded, and just the join breaks.
    test::ffmpegAfter(script, "case \"$*\" in *merged_*) exit 1;; esac");
    EXPECT_FALSE(await(recorder.finish()));
    EXPECT_EQ(failureCount, 1);
    EXPECT_EQ(recorder.state(), State::paused);
    // A failed finish must give no note, yet asking for one must not drop the parts, since the
    // next try needs both.
    EXPECT_FALSE(recorder.takeNote());

    test::ffmpegAfter(script);
    ASSERT_TRUE(await(recorder.finish()));
    expectNoteOf({300, 600});
}

TEST_F(VoiceNoteRecorderTest, APartThatGivesNoFileLeavesTheEarlierOnes) {
    record(300, 1s);
    await(recorder.finishAndPreview());
    // Nothing is spoken into this part, so it yields no file. The first finish() reports that, and
    // the second succeeds with the earlier part alone.
    await(recorder.record());
    EXPECT_FALSE(await(recorder.finish()));
    EXPECT_EQ(failureCount, 1);

    ASSERT_TRUE(await(recorder.finish()));
    expectNoteOf({300});
}

TEST_F(VoiceNoteRecorderTest, GoesOnAfterTheMicrophoneWasUnplugged) {
    record(300, 1s);
    rig.devices().microphone()->fail();
    // The recorder learns of the lost microphone asynchronously, so the test waits for the pause.
    // The second already heard must survive as a part.
    ASSERT_TRUE(test::waitUntil([&] { return recorder.state() == State::paused; }));
    EXPECT_EQ(failureCount, 1);

    record(600, 1s);
    ASSERT_TRUE(await(recorder.finish()));
    expectNoteOf({300, 600});
}

TEST_F(VoiceNoteRecorderTest, DiscardingDeletesEveryPart) {
    record(300, 1s);
    await(recorder.finishAndPreview());
    // At the discard one part is finished and another is still being recorded; neither may leave a
    // file behind.
    record(600, 1s);
    await(recorder.discard());
    EXPECT_EQ(recorder.state(), State::idle);
    EXPECT_EQ(recorder.elapsedMs(), 0);
    EXPECT_EQ(fileCount(), 0);
}

TEST_F(VoiceNoteRecorderTest, ANoteInHandComesBackPausedUnlessItWasSentOrDiscarded) {
    {
        // Stays alive to the end of the block, so its second part is still open while `next`
        // recovers, as it would be at a kill.
        const auto killed = journalled();
        speakInto(*killed, 300);
        await(killed->finishAndPreview());
        speakInto(*killed, 600);
        // The second part is still being written when the next start reads the journal, which
        // finds what its encoder has put on the disk so far.
        ASSERT_TRUE(test::waitUntil([&] { return audioOnDisk() >= 1800ms; }));
        const auto next = journalled();
        await(next->recoverUnsent(neverSent));
        EXPECT_EQ(next->state(), State::paused);
        EXPECT_NEAR(next->elapsedMs(), 2000, 200);
    }
    // Recovering a note must not clear its journal entry: `next` in the block neither sent nor
    // discarded it, so one more start finds the same two parts.
    const auto next = journalled();
    await(next->recoverUnsent(neverSent));
    ASSERT_TRUE(await(next->finish()));
    const auto note = next->takeNote();
    ASSERT_TRUE(note);
    EXPECT_NEAR(note->durationMs, 2000, 100);

    // Sent, but the journal's clearing was cut short: the file is a comment's now.
    const auto afterSend = journalled();
    await(afterSend->recoverUnsent([&](const QString& path) { return path == note->path; }));
    EXPECT_EQ(afterSend->state(), State::idle);
    next->forgetSent(note->path);
    const auto afterForget = journalled();
    // This predicate excludes nothing, so staying idle shows that the journal no longer brings the
    // note back.
    await(afterForget->recoverUnsent(neverSent));
    EXPECT_EQ(afterForget->state(), State::idle);

    {
        const auto discarded = journalled();
        speakInto(*discarded, 300);
        await(discarded->finishAndPreview());
        await(discarded->discard());
    }
    const auto afterDiscard = journalled();
    await(afterDiscard->recoverUnsent(neverSent));
    EXPECT_EQ(afterDiscard->state(), State::idle);
    EXPECT_EQ(afterDiscard->elapsedMs(), 0);
}

TEST_F(VoiceNoteRecorderTest, ANoteBegunBeforeTheKilledOneIsBackLeavesBothInTheJournal) {
    {
        const auto killed = journalled();
        speakInto(*killed, 300);
        await(killed->finishAndPreview());
    }
    const auto next = journalled();
    speakInto(*next, 600);
    ASSERT_TRUE(test::waitUntil([&] { return next->elapsedMs() >= 1000; }));
    // Begun while the recorder already has a note in hand, and not awaited until that note has
    // been finished and taken.
    auto recovery = next->recoverUnsent(neverSent);
    {
        // Killed now, the start after would find both notes.
        ASSERT_TRUE(test::waitUntil([&] { return audioOnDisk() >= 1800ms; }));
        const auto after = journalled();
        await(after->recoverUnsent(neverSent));
        // Both notes come back as one, a second from each.
        EXPECT_NEAR(after->elapsedMs(), 2000, 200);
    }
    ASSERT_TRUE(await(next->finish()));
    const auto sent = next->takeNote();
    ASSERT_TRUE(sent);
    next->forgetSent(sent->path);
    // Only the 600 Hz tone may be heard: the recovered part must not slip into the note that was
    // in hand.
    EXPECT_NEAR(test::pitchOf(test::decodeAudioFile(sent->path)), 600, 10);

    // With the new note out of the way, recovery can finish and puts the killed note in hand,
    // paused at its one second.
    await(std::move(recovery));
    EXPECT_EQ(next->state(), State::paused);
    EXPECT_NEAR(next->elapsedMs(), 1000, 100);
    const auto after = journalled();
    await(after->recoverUnsent(neverSent));
    EXPECT_NEAR(after->elapsedMs(), 1000, 100);
}

TEST_F(VoiceNoteRecorderTest, ASentNoteStaysJournalledUntilItsRecordIsStored) {
    const auto sender = journalled();
    speakInto(*sender, 300);
    ASSERT_TRUE(await(sender->finish()));
    // Taking the note does not remove it from the journal; forgetSent() does that once the record
    // is stored.
    const auto sent = sender->takeNote();
    ASSERT_TRUE(sent);
    // The record waits for the comments to be read while the next note is begun.
    speakInto(*sender, 600);
    ASSERT_TRUE(test::waitUntil([&] { return audioOnDisk() >= 1800ms; }));
    {
        const auto afterKill = journalled();
        await(afterKill->recoverUnsent(neverSent));
        EXPECT_NEAR(afterKill->elapsedMs(), 2000, 300);
    }
    {
        // Stored before the kill: only the note begun after it comes back.
        const auto afterKill = journalled();
        await(afterKill->recoverUnsent([&](const QString& path) { return path == sent->path; }));
        EXPECT_EQ(afterKill->state(), State::paused);
        // All that the encoder had written of the part still being recorded.
        EXPECT_NEAR(afterKill->elapsedMs(), 1000, 300);
    }
    // Called while the next part is still being recorded, so it must drop the sent file's name and
    // keep the other.
    sender->forgetSent(sent->path);
    const auto afterKill = journalled();
    await(afterKill->recoverUnsent(neverSent));
    EXPECT_NEAR(afterKill->elapsedMs(), 1000, 300);
}

TEST_F(VoiceNoteRecorderTest, AJournalNamesOnlyFilesOfTheNotesOwnFolder) {
    const QString outside =
        test::writeAudioFile(profile.outsidePath(u"other.m4a"_s), test::tone(300, 1s));
    const QDir folder(profile.supportPath(u"refine_comments"_s));
    ASSERT_TRUE(folder.mkpath(u"."_s));
    // The link leads to real audio, so following it would bring back a second of sound instead of
    // leaving the recorder idle.
    ASSERT_TRUE(QFile::link(outside, folder.filePath(u"link.m4a"_s)));
    Json names = Json::array();
    for (const QString& name : {outside, u"../other.m4a"_s, u"link.m4a"_s, u"."_s, u"gone.m4a"_s}) {
        names.push_back(name);
    }
    // An entry that is not a string must not stop the others from being read.
    names.push_back(7);
    ASSERT_TRUE(await(WorkJournal(profile.preferences(), unsentVoiceNoteJournalKey).write(names)));

    const auto next = journalled();
    await(next->recoverUnsent(neverSent));
    EXPECT_EQ(next->state(), State::idle);
    // Discarding deletes the files of the note in hand, so a wrongly accepted name would cost the
    // outside file here.
    await(next->discard());
    EXPECT_TRUE(QFile::exists(outside));
}

// A note's file that its encoder has only begun gives no audio yet: it stays named for the next
// start.
TEST_F(VoiceNoteRecorderTest, AJournalledFileThatCannotBeReadYetStaysJournalled) {
    const QDir folder(profile.supportPath(u"refine_comments"_s));
    ASSERT_TRUE(folder.mkpath(u"."_s));
    const QString begun = folder.filePath(u"comment_1.m4a"_s);
    // Opening and closing leaves an empty file, as an encoder that has only just begun would.
    QFile file(begun);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(await(WorkJournal(profile.preferences(), unsentVoiceNoteJournalKey)
                          .write(Json::array({u"comment_1.m4a"_s}))));
    const auto early = journalled();
    await(early->recoverUnsent(neverSent));
    EXPECT_EQ(early->state(), State::idle);

    // Fills the same path without touching the journal. The later start can find the note only
    // because the early one left its name there.
    test::writeAudioFile(begun, test::tone(300, 1s));
    const auto later = journalled();
    await(later->recoverUnsent(neverSent));
    EXPECT_EQ(later->state(), State::paused);
    EXPECT_NEAR(later->elapsedMs(), 1000, 100);
}

TEST_F(VoiceNoteRecorderTest, ARefusedMicrophoneIsSilentAndAMissingOneIsNot) {
    rig.devices().refuseMicrophone(MicrophoneException::Reason::notPermitted);
    await(recorder.record());
    // A refused permission raises no failure signal, whereas a missing device raises one. Neither
    // leaves a file or a state other than idle.
    EXPECT_EQ(failureCount, 0);

    rig.devices().refuseMicrophone(MicrophoneException::Reason::noDevice);
    await(recorder.record());
    EXPECT_EQ(failureCount, 1);
    EXPECT_EQ(recorder.state(), State::idle);
    EXPECT_EQ(fileCount(), 0);
}

} // namespace
} // namespace orvel
