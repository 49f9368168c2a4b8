/*
 * Checks that recorded sound outlives what goes wrong around it: a recorder that vanishes in
 * mid-recording, a failing disk, encoder, microphone or store, an application that ends. Tones of
 * known pitch are spoken, so a take can be read back as one pitch for each second. The crash tests
 * record, wait until the marker or audio file on disk holds a telling text, drop the recorder and
 * let recoverNext rebuild the take. Without that wait they would race the writes, which happen
 * apart from the calls that cause them. The other tests provoke a failure, then look at notices,
 * host.sent and the marker.
 */
#include "recorder_fixture.h"
#include "services/recording/session_folders.h"
#include "support/busy_pool.h"
#include "support/manual_clock.h"
#include "support/window_beat.h"
#include "utils/files.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtEndian>

namespace orvel {
namespace {

// Answers no for every path, so recovery in these tests never meets a take that something else
// refers to.
const ReferenceTest nothingIsReferenced = [](const QString&) { return false; };

class RecorderCrash : public Recorder {
protected:
    // A file that is missing or cannot be read counts as empty, so a test may wait here before the
    // file exists. The text is matched as raw bytes anywhere in the file, so it has to be one that
    // appears no earlier than the state waited for.
    static bool waitUntilHolds(const QString& path, const QByteArray& text,
                               std::chrono::milliseconds timeout = test::patience) {
        return test::waitUntil([&] { return tryReadFile(path).value_or("").contains(text); },
                               timeout);
    }

    /// Keeps the event loop from turning, as a long paint or a crowded machine does, and tells
    /// whether the file came to hold the text meanwhile.
    static bool holdsBeforeTheLoopTurns(const QString& path, const QByteArray& text,
                                        std::chrono::milliseconds busy) {
        return test::waitWithoutEventsUntil(
            QFileInfo(path).path(), [&] { return tryReadFile(path).value_or("").contains(text); },
            busy);
    }

    /// Drops the recorder in mid-recording. Its encoder outlives it to finish the file.
    void cutOff() {
        // Read before the reset, because the session that knows the path is reached through the
        // recorder.
        const QString file = *session().editor().recordingFilePath();
        recorder.reset();
        // FFmpeg ends a fragmented MP4 file with its mfra box, so the box shows that the file is
        // complete. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(waitUntilHolds(file, "mfra"));
    }

    /// Begins a replace of verse 3, and, before the encoder's file holds any audio, puts one that
    /// `write` fills in its place. Gives the path that the two take in turn.
    QString replaceIntoAFileOfOurOwn(const std::function<void(QFile&)>& write) {
        open(storedTake());
        // The hold selects the verse around 3 s, which is 2 s to 4 s of the stored take, so the
        // recording that follows replaces that range.
        recorder->gestures().hold(3s);
        startRecording();
        EXPECT_TRUE(session().timeline().insert);
        // Too short a sound to fill a fragment.
        speak(1200, 100ms);
        const QString file = session().editor().recordingFilePath().value();
        EXPECT_TRUE(test::waitUntil([&] { return QFileInfo::exists(file); }));
        // The encoder writes on into the file it has open, now under the longer name, and the old
        // name is free for ours. The wait above is needed because a file that does not exist yet
        // cannot be renamed.
        EXPECT_TRUE(QFile::rename(file, file + u".encoded"_s));
        QFile ours(file);
        EXPECT_TRUE(ours.open(QIODevice::WriteOnly));
        write(ours);
        return file;
    }

    /// Before the recorder ends, so that its encoder finishes the file under its own name.
    static void giveTheEncoderItsFileBack(const QString& file) {
        // Ours has to go first: QFile::rename does not overwrite, and fails when the new name is
        // taken.
        EXPECT_TRUE(QFile::remove(file) && QFile::rename(file + u".encoded"_s, file));
    }

    // Clearing the marker comes last, once the audio is recovered, and lets a take that waits
    // behind it come up in the next call. With nothing to recover, value() throws and the test
    // fails.
    RecoveredTake recoverNext() {
        const auto pending = test::await(recovery().loadRecoverable(nothingIsReferenced)).value();
        auto recovered = test::await(recovery().recover(pending)).value();
        test::await(recovery().clearMarker());
        return recovered;
    }
};

TEST_F(RecorderCrash, ARecordingIsRecoveredWithItsMarkers) {
    open();
    startRecording();
    speak(300, 1s);
    // One second has been spoken by now, which is where the 1000 ms expected of verse 2 comes
    // from.
    tapVerse(2);
    speak(600, 1s);
    ASSERT_TRUE(waitUntilHolds(markerPath(), "verseStart"));
    cutOff();
    // The recorder never got to stop its recording, so its end alone has to let the screen sleep
    // again.
    EXPECT_FALSE(rig.isScreenKeptAwake());

    const auto recovered = recoverNext();
    EXPECT_EQ(test::pitchesOfSeconds(recovered.path), QList({300, 600}));
    EXPECT_EQ(versesOf(recovered.verseMarkers), QList<VerseAt>({{2, 1000}}));
}

TEST_F(RecorderCrash, AVerseMarkerIsNotedDownWhileOtherWorkFillsThePool) {
    open();
    startRecording();
    speak(300, 1s);
    // The pool is filled only after the live segment has been noted, so the write that has to get
    // past it is the one for the tap.
    ASSERT_TRUE(waitUntilHolds(markerPath(), "seg_live"));
    const test::BusyPool busy;
    tapVerse(2);
    EXPECT_TRUE(waitUntilHolds(markerPath(), R"("verseStart":2)"));
}

TEST_F(RecorderCrash, AVerseMarkerIsNotedDownWhileTheEventLoopIsBusy) {
    open();
    startRecording();
    speak(300, 1s);
    ASSERT_TRUE(waitUntilHolds(markerPath(), "seg_live"));
    tapVerse(2);
    tapVerse(3);
    // Only the later tap is waited for. The earlier one has to be in the file by then too, whether
    // the two were written together or one after the other.
    EXPECT_TRUE(holdsBeforeTheLoopTurns(markerPath(), R"("verseStart":3)", 1500ms));
    EXPECT_TRUE(tryReadFile(markerPath()).value_or("").contains(R"("verseStart":2)"));
}

TEST_F(RecorderCrash, AnInsertIsRecoveredInItsPlaceWithItsMarkers) {
    auto options = storedTake();
    // Verse 2 is left out so that it can be tapped during the insert. The marks lie on both sides
    // of the insertion point at 2 s, so one has to stay and the other has to move.
    options.initialVerseMarkers = {{1, {}, 0}, {3, {}, 4000}};
    options.initialTerms.marks = {{u"grace"_s, 1000}, {u"grace"_s, 3000}};
    open(options);
    recorder->gestures().tap(2s);
    startRecording();
    speak(1200, 1s);
    tapVerse(2);
    ASSERT_TRUE(waitUntilHolds(markerPath(), R"("verseStart":2)"));
    speak(1500, 2s);
    cutOff();

    const auto recovered = recoverNext();
    EXPECT_EQ(test::pitchesOfSeconds(recovered.path),
              QList({300, 300, 1200, 1500, 1500, 600, 600, 900, 900}));
    // Three seconds go in at 2 s. Verse 2 was tapped one second into them and lands at 2000 + 1000
    // = 3000 ms; verse 3 moves from 4000 to 7000 ms.
    expectVersesNear(recovered.verseMarkers, {{1, 0}, {2, 3000}, {3, 7000}});
    EXPECT_EQ(recovered.termMarks.value().at(0).positionMs, 1000);
    // This mark lay behind the insertion point and moves with the audio, from 3000 to 6000 ms,
    // while the one at 1000 ms stays exactly where it was.
    EXPECT_NEAR(recovered.termMarks.value().at(1).positionMs, 6000, 50);
}

TEST_F(RecorderCrash, AReplacedVerseIsRecoveredBetweenItsMarkers) {
    open(storedTake());
    recorder->gestures().hold(3s);
    startRecording();
    speak(1200, 3s);
    // Once the new audio is on the disk, the marker gives the range up for it.
    ASSERT_TRUE(waitUntilHolds(markerPath(), "seg_live"));
    cutOff();

    const auto recovered = recoverNext();
    EXPECT_EQ(test::pitchesOfSeconds(recovered.path),
              QList({300, 300, 1200, 1200, 1200, 900, 900}));
    // Three seconds take the place of the two between 2 s and 4 s, so the take grows from 6 s to 7
    // s and verse 3 moves from 4000 to 5000 ms.
    expectVersesNear(recovered.verseMarkers, {{1, 0}, {2, 2000}, {3, 5000}});
}

TEST_F(RecorderCrash, AReplaceCutShortBeforeItsFirstSoundKeepsTheVerseItWasToReplace) {
    open(storedTake());
    recorder->gestures().hold(3s);
    startRecording();
    // The replace is under way on the timeline, yet the marker has to go on listing the old audio
    // until there is new audio to put in its place.
    ASSERT_TRUE(session().timeline().insert);
    ASSERT_TRUE(waitUntilHolds(markerPath(), R"("verseStart":3)"));
    // Not through cutOff, which would wait for the finished end of a file that no sound was spoken
    // into.
    recorder.reset();

    const auto recovered = recoverNext();
    EXPECT_EQ(test::pitchesOfSeconds(recovered.path), QList({300, 300, 600, 600, 900, 900}));
    expectVersesNear(recovered.verseMarkers, {{1, 0}, {2, 2000}, {3, 4000}});
}

TEST_F(RecorderCrash, TheFileOfAReplaceIsLookedAtOffTheWindowsThread) {
    // A file slow to read, as on a crowded or failing disk.
    const QString file =
        replaceIntoAFileOfOurOwn([](QFile& slow) { slow.resize(qint64(256) << 20); });
    const test::WindowBeat beat;
    // The beat is watched for at least 1500 ms while the large file lies under the recording's
    // name. A read on the thread that beats would show as one long pause.
    ASSERT_TRUE(test::waitUntil([&] { return beat.elapsed() >= 1500; }));
    EXPECT_LT(beat.longestPause(), 400) << "of " << beat.elapsed() << " ms";
    giveTheEncoderItsFileBack(file);
}

TEST_F(RecorderCrash, AReplaceKeepsItsRangeUntilAWholeFragmentOfItIsOnTheDisk) {
    // Builds one MP4 box: a size of four bytes, big end first, that counts the eight bytes of the
    // header, then the type, then the body. With "ftyp" and "isom" the size is 8 + 4 = 12. A given
    // length replaces the true size, to declare more than is there.
    const auto box = [](const char* type, QByteArrayView body, quint32 length = 0) {
        QByteArray bytes(4, 0);
        qToBigEndian(length ? length : quint32(8 + body.size()), bytes.data());
        return bytes.append(type).append(body);
    };
    // A fragment cut off in the middle of its audio, as by a crash while it is written.
    const QString file = replaceIntoAFileOfOurOwn([&](QFile& file) {
        // The mdat box declares 4000 bytes but holds 18, its header and ten of audio. The moof box
        // before it is whole, so finding a fragment's header is not enough to give up the old
        // range.
        file.write(box("ftyp", "isom") + box("moov", {}) + box("moof", QByteArray(8, 0)) +
                   box("mdat", QByteArray(10, 1), 4000));
    });
    // This wait has to run its full time to pass, hence a shorter one than the usual patience.
    EXPECT_FALSE(waitUntilHolds(markerPath(), "seg_live", 1500ms));
    giveTheEncoderItsFileBack(file);
}

TEST_F(RecorderCrash, LaterSessionsWaitBehindATakeThatWasNotRecoveredYet) {
    // Asks for the folder anew at each call, as every session opened below has its own.
    const auto waitingMarker = [this] { return QDir(folder()).filePath(pendingTakeFileName); };
    open();
    record(300, 1s);
    ASSERT_TRUE(waitForMarker());
    const QString earlier = folder();

    open();
    record(600, 1s);
    // The shared marker still belongs to the first take, so this session notes its take in a file
    // inside its own folder.
    ASSERT_TRUE(waitUntilHolds(waitingMarker(), "segments"));
    send();
    EXPECT_EQ(host.sent.size(), 1);

    open();
    startRecording();
    speak(900, 1s);
    ASSERT_TRUE(waitUntilHolds(waitingMarker(), "seg_live"));
    cutOff();
    // Neither the take that was sent nor the one cut off has pushed the first out of the shared
    // marker.
    EXPECT_EQ(markedFolder(), earlier);

    // A day later by the clock, so the folders look old to the maintenance at launch, which still
    // has to leave both unsent takes alone.
    const test::ManualClock nextDay(SystemClock().now() + 24h);
    const PendingTakeRecoveryService atLaunch(install.supportPath(), rig.recording().ffmpeg,
                                              nextDay);
    EXPECT_EQ(
        test::await(atLaunch.runRecordingSessionMaintenanceOnLaunch(nothingIsReferenced, false)),
        0);
    EXPECT_EQ(test::pitchesOfSeconds(recoverNext().path), QList{300});
    // The take that waited comes up once the first is recovered and its marker cleared. The one of
    // 600 Hz was sent and is not offered again.
    EXPECT_EQ(test::pitchesOfSeconds(recoverNext().path), QList{900});
    EXPECT_FALSE(test::await(recovery().loadRecoverable(nothingIsReferenced)));
}

TEST_F(RecorderCrash, ARecordingThatStillRunsIsNeitherDiscardedNorOffered) {
    open();
    startRecording();
    // The marker comes before the first sound, so the capture's file holds nothing yet.
    ASSERT_TRUE(waitUntilHolds(markerPath(), "seg_live"));
    EXPECT_FALSE(test::await(recovery().loadRecoverable(nothingIsReferenced)));
    ASSERT_TRUE(QFileInfo::exists(folder()));

    speak(300, 1s);
    // A moof box begins a fragment of audio. From here on the file holds sound that could be
    // recovered, so an empty file no longer explains why nothing is offered.
    ASSERT_TRUE(waitUntilHolds(*session().editor().recordingFilePath(), "moof"));
    EXPECT_FALSE(test::await(recovery().loadRecoverable(nothingIsReferenced)));

    stopRecording();
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(session().totalDuration(), 1s);
    EXPECT_EQ(markedFolder(), folder());
    // With the recorder gone the same take is offered, which shows that it was the open session
    // that held it back.
    recorder.reset();
    EXPECT_EQ(test::pitchesOfSeconds(recoverNext().path), QList{300});
}

TEST_F(RecorderCrash, AMarkerThatCouldNotBeWrittenIsTriedAgainWhileTheRecordingRuns) {
    // Nothing can be written where a folder is in the way.
    const QString obstacle = markerPath() + ".tmp"_L1;
    QDir().mkpath(obstacle);
    open();
    startRecording();
    speak(300, 1s);
    EXPECT_FALSE(test::waitUntil([this] { return QFile::exists(markerPath()); }, 1s));

    QDir().rmdir(obstacle);
    speak(300, 1s);
    ASSERT_TRUE(waitUntilHolds(markerPath(), "seg_live"));
    cutOff();
    // Both seconds are there, also the one spoken while no marker could be written.
    EXPECT_EQ(test::pitchesOfSeconds(recoverNext().path), QList({300, 300}));
}

TEST_F(RecorderCrash, ATakeIsNotedDownInAProfileThatCameBackWhileTheRecorderWasOpen) {
    const QString home = install.folders().profileDirectory();
    const QString away = install.outsidePath(u"away"_s);
    // The folder for outside paths has to exist first, since a rename does not create the parent
    // of its target.
    ASSERT_TRUE(QDir().mkpath(install.outsidePath({})) && QDir().rename(home, away));
    startOpening(test::threeVerseOptions());
    ASSERT_TRUE(test::waitUntil([this] { return notices.contains(Notice::startFailed); }));
    // Making the folder anew would hide that the profile is away, and would stand in the way of
    // the rename that brings it back.
    EXPECT_FALSE(QFileInfo::exists(home));

    ASSERT_TRUE(QDir().rename(away, home));
    startRecording();
    speak(500, 1s);
    EXPECT_TRUE(waitUntilHolds(markerPath(), "seg_live"));
    stopRecording();
}

TEST_F(Recorder, ClearsItsMarkerEvenWhenStoringTheTakeRemovesIt) {
    open();
    record(300, 1s);
    ASSERT_TRUE(waitForMarker());
    // Destroys the recorder from inside its own send. The marker still has to be cleared by what
    // is left of that send, without reaching into the recorder.
    host.afterStoring = [this] { recorder.reset(); };
    launch(recorder->delivery().send());
    EXPECT_TRUE(test::waitUntil([this] { return !QFile::exists(markerPath()); }));
    EXPECT_EQ(host.sent.size(), 1);
}

TEST_F(Recorder, KeepsWhatIsRecordedBeforeTheSessionHasOpened) {
    startOpening(test::threeVerseOptions());
    startRecording();
    speak(300, 1s);
    stopRecording();
    // An idle session alone proves nothing here, as it may not have opened yet; a folder shows
    // that it has.
    ASSERT_TRUE(test::waitUntil([this] { return session().isIdle() && !folder().isEmpty(); }));
    send();
    ASSERT_EQ(host.sent.size(), 1);
    EXPECT_EQ(test::pitchesOfSeconds(host.sent[0].path), QList{300});
    // A single folder means that the early recording and the session that opened after it share
    // one, and no stray folder is left behind.
    EXPECT_EQ(QDir(install.supportPath(recordingsFolderName))
                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                  .size(),
              1);
}

TEST_F(Recorder, ANewEngineSessionWaitsUntilTheSendHasTheTake) {
    open();
    record(300, 1s);
    launch(recorder->delivery().send());
    // Asked for while the send is still under way. It must not take the recorded audio away before
    // the host has it.
    launch(session().editor().initSession(u"translations"_s));
    ASSERT_TRUE(test::waitUntil(
        [this] { return session().activity() != RecorderSession::Activity::sending; }));
    ASSERT_EQ(host.sent.size(), 1);
    EXPECT_EQ(test::pitchesOfSeconds(host.sent[0].path), QList{300});
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(Recorder, StaysOpenAndProtectedWhenTheTakeCannotBeStored) {
    open();
    record(300, 1s);
    host.failsToStore = true;
    send();
    EXPECT_EQ(notices, QList{Notice::saveFailed});

    // With the marker gone, the next recording has to write a new one, which shows that the
    // session still protects its take after the failed send.
    QFile::remove(markerPath());
    record(600, 1s);
    EXPECT_TRUE(waitForMarker());
    host.failsToStore = false;
    send();
    ASSERT_EQ(host.sent.size(), 1);
    EXPECT_EQ(test::pitchesOfSeconds(host.sent[0].path), QList({300, 600}));
}

TEST_F(Recorder, WhatFailsIsReportedAndLeavesTheTakeAsItWas) {
    open(storedTake());
    const auto markers = timeline().verseMarkers;
    const auto expectIntact = [&](Notice notice) {
        EXPECT_TRUE(test::waitUntil([&] { return !session().isCapturing(); }));
        // The exchange empties the list, so that each step is judged by its own notices and not by
        // those of the step before.
        EXPECT_TRUE(std::exchange(notices, {}).contains(notice));
        EXPECT_EQ(timeline().verseMarkers, markers);
        EXPECT_FALSE(session().isDirty());
    };

    rig.devices().refuseMicrophone(MicrophoneException::Reason::noDevice);
    startRecording();
    expectIntact(Notice::recordingFailed);
    // From here on a range is selected, so the next attempts are replaces and must not remove the
    // audio they were to replace.
    recorder->gestures().hold(3s);
    startRecording();
    expectIntact(Notice::recordingFailed);

    // The microphone works again, so the failures below come from FFmpeg alone.
    rig.devices().refuseMicrophone(std::nullopt);
    ffmpegRuns(test::brokenInstallation);
    test::await(recorder->clipboard().cutSelection());
    expectIntact(Notice::saveFailed);
    startRecording();
    expectIntact(Notice::recordingFailed);
    // Still the range that the hold selected, after a cut and a recording that both failed.
    EXPECT_EQ(timeline().selection, (TimeRange{2s, 4s}));
}

TEST_F(Recorder, KeepsWhatWasCapturedWhenTheMicrophoneDies) {
    open(storedTake());
    recorder->gestures().tap(1s);
    startRecording();
    speak(1200, 1s);
    rig.devices().microphone()->fail();
    ASSERT_TRUE(test::waitUntil([this] { return !session().isCapturing(); }));
    EXPECT_EQ(notices, QList{Notice::recordingFailed});
    // The second captured before the failure stays inserted at 1 s, so verses 2 and 3 move from
    // 2000 and 4000 to 3000 and 5000 ms.
    EXPECT_EQ(versesOf(timeline().verseMarkers), QList<VerseAt>({{1, 0}, {2, 3000}, {3, 5000}}));
}

TEST_F(Recorder, AFullDiskIsReportedAndCostsNoEarlierAudio) {
    open();
    record(300, 2s);
    // No room from the first byte on: the second recording fails, and so does the send after it,
    // which has to leave the marker in place for the first recording.
    ffmpegRuns(test::diskFullAtKibibytes(0));
    record(600, 2s);
    send();
    EXPECT_EQ(notices, QList({Notice::recordingFailed, Notice::saveFailed}));
    EXPECT_EQ(markedFolder(), folder());

    ffmpegRuns({});
    send();
    ASSERT_EQ(host.sent.size(), 1);
    EXPECT_EQ(test::pitchesOfSeconds(host.sent[0].path), QList({300, 300}));
}

TEST_F(Recorder, LevelsOfACaptureThatGaveNothingDoNotDelayLaterMarkers) {
    open();
    // Takes in all the sound and then fails without writing a file, so levels are measured for a
    // capture that adds nothing to the take.
    ffmpegRuns("cat >/dev/null; exit 1");
    record(300, 1s);
    ASSERT_FALSE(session().hasAudio());

    ffmpegRuns({});
    startRecording();
    speak(300, 500ms);
    tapVerse(1);
    // If the second of levels from the failed capture still counted, this marker would land at
    // 1500 ms instead of 500.
    EXPECT_EQ(versesOf(timeline().verseMarkers), QList<VerseAt>({{1, 500}}));
}

TEST_F(Recorder, ClosesWhenTheTakeToEditCannotBeLoaded) {
    // Its known duration opens the take before it is measured; audio recorded beside a file that
    // cannot be read could never be sent.
    const std::function<void(QFile&)> damages[] = {
        [](QFile& file) { file.remove(); },
        [](QFile& file) { file.resize(0); },
        [](QFile& file) { file.resize(file.size() / 2); },
        [](QFile& file) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        },
    };
    for (const auto& damage : damages) {
        auto options = storedTake();
        QFile file(*options.filePath);
        damage(file);
        // The last damage leaves the file open. Closing it writes out what is buffered before the
        // bytes are read for the comparison at the end.
        file.close();
        const auto damaged = tryReadFile(*options.filePath);
        notices.clear();
        open(options);
        EXPECT_EQ(notices, QList{Notice::startFailed}) << damaged.value_or("").size() << " bytes";
        EXPECT_EQ(host.cancelled, 1);
        EXPECT_FALSE(recorder->microphone().canRecord());
        // The recorder may neither repair nor recreate the file. For the removed one both sides
        // are empty optionals.
        EXPECT_EQ(tryReadFile(*options.filePath), damaged);
    }
}

TEST_F(Recorder, ADiscardCanBeUndoneWithWhatWasBeingInserted) {
    auto options = storedTake();
    open(options);
    recorder->gestures().tap(1s);
    startRecording();
    speak(1200, 1s);
    ASSERT_TRUE(waitForMarker());
    test::await(recorder->discardOpenSession());
    EXPECT_EQ(host.cancelled, 1);
    EXPECT_FALSE(markedFolder());

    ASSERT_TRUE(host.discarded);
    // The undo hands the discarded take back as a pending one, on top of the options the session
    // was first opened with.
    options.pendingTake = host.discarded;
    open(options);
    EXPECT_TRUE(waitForMarker());
    send();
    ASSERT_EQ(host.sent.size(), 1);
    // Nothing is recorded in this second session, but the take it was opened with differs from the
    // stored one.
    EXPECT_TRUE(host.sent[0].audioChanged);
    // The insert at 1 s splits the two seconds of 300 Hz, which gives 300, 1200, 300.
    EXPECT_EQ(test::pitchesOfSeconds(host.sent[0].path),
              QList({300, 1200, 300, 600, 600, 900, 900}));
}

TEST_F(Recorder, ASessionWithNothingToSaveLeavesNoFolder) {
    open(storedTake());
    // True means that the application may end at once, since there is nothing to save.
    EXPECT_TRUE(recorder->requestDesktopExit());
    test::await(recorder->discardOpenSession());
    EXPECT_FALSE(host.discarded);
    EXPECT_FALSE(QDir(folder()).exists());

    open();
    // Noted before the send, which closes the session.
    const QString empty = folder();
    send();
    EXPECT_EQ(host.cancelled, 1);
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_FALSE(QDir(empty).exists());
}

TEST_F(Recorder, SavesARunningRecordingBeforeTheApplicationEnds) {
    QSignalSpy exits(&barrier, &DesktopQuitBarrier::exitRequired);
    open();
    startRecording();
    speak(300, 1s);
    // The host lets go of the recorder as soon as the take is stored, much as closing its window
    // would. deleteLater leaves the deletion to the event loop, after the code that is still
    // running in the recorder.
    host.afterStoring = [this] { recorder.release()->deleteLater(); };
    EXPECT_FALSE(recorder->requestDesktopExit());
    // A second request while the first is being served has to wait as well, and must lead to
    // neither a second save nor a second exit.
    EXPECT_FALSE(recorder->requestDesktopExit());
    ASSERT_TRUE(test::waitUntil([&] { return exits.size() == 1; }));
    EXPECT_EQ(host.sent.size(), 1);
}

TEST_F(Recorder, LeavesTheQuitAloneWhenTheApplicationEndsFirst) {
    open();
    record(300, 1s);
    const QString merged = QDir(folder()).filePath(finalOutputFileName);
    EXPECT_FALSE(recorder->requestDesktopExit());
    // The barrier goes before the recorder, while the autosave that the request started may still
    // be running.
    ownBarrier.reset();
    recorder.reset();
    // The autosave's merge still ends, and what it wakes must not reach for the barrier.
    ASSERT_TRUE(test::waitUntil([&] {
        // The merged file shows that the work was done and the idle pool that no thread is still
        // at it. Draining the events then runs whatever waited for the result; the test passes if
        // that touches nothing destroyed.
        return QFile::exists(merged) && QThreadPool::globalInstance()->activeThreadCount() == 0;
    }));
    test::drainEvents();
}

TEST_F(Recorder, EndsAfterAFailedAutosaveOnlyOnceTheMarkerHoldsTheTake) {
    QSignalSpy exits(&barrier, &DesktopQuitBarrier::exitRequired);
    // Nothing can be written where a folder is in the way.
    const QString obstacle = markerPath() + ".tmp"_L1;
    QDir().mkpath(obstacle);
    open();
    record(300, 1s);
    // The autosave has to fail, and the folder in the way keeps the marker from being written, so
    // at first the take is protected by neither.
    ffmpegRuns(test::brokenInstallation);

    EXPECT_FALSE(recorder->requestDesktopExit());
    ASSERT_TRUE(test::waitUntil([this] { return notices.contains(Notice::saveFailed); }));
    // Gives an exit sent too early the chance to arrive before its absence is checked.
    test::drainEvents();
    EXPECT_TRUE(exits.isEmpty());

    QDir().rmdir(obstacle);
    // The save still fails, but now the marker can be written, and that is enough to let the
    // application end.
    EXPECT_FALSE(recorder->requestDesktopExit());
    ASSERT_TRUE(test::waitUntil([&] { return exits.size() == 1; }));
    recorder.reset();
    ffmpegRuns({});
    const auto pending = test::await(recovery().loadRecoverable(nothingIsReferenced));
    ASSERT_TRUE(pending);
    EXPECT_FALSE(pending->waveform.isEmpty());
}

// A store that cannot reach its disk must neither keep the application from ending nor cost the
// take, which the marker still holds when the quit's wait runs out.
TEST_F(Recorder, EndsWhileTheTakeCannotBeStoredAndKeepsItForTheNextStart) {
    QSignalSpy exits(&barrier, &DesktopQuitBarrier::exitRequired);
    RecorderOptions options = test::threeVerseOptions();
    // Short, so that the test does not sit through the usual wait of a quit whose save never ends.
    options.quitAutosaveTimeout = 300ms;
    open(options);
    record(300, 1s);
    // Keeps the host's store from finishing, which is neither a success nor a failure that the
    // quit could react to.
    host.storeHeldBy.emplace();

    EXPECT_FALSE(recorder->requestDesktopExit());
    ASSERT_TRUE(test::waitUntil([&] { return exits.size() == 1; }));
    EXPECT_TRUE(host.sent.isEmpty());
    recorder.reset();
    const auto pending = test::await(recovery().loadRecoverable(nothingIsReferenced));
    ASSERT_TRUE(pending);
    EXPECT_NEAR(EditList(pending->segments).totalDuration() / 1ms, 1000, 100);
}

} // namespace
} // namespace orvel
