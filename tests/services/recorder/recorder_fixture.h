/*
 * Gives each test a recorder with everything it works on: an install of its own, audio devices
 * that play a script, and a host that collects what it is told. A test calls open() first, then
 * speaks into the microphone and works the controls through short helpers that wait for each
 * action to finish. The helpers reach through the current recorder, so they need one that is open,
 * and references they return last only until the next open.
 */
#pragma once

#include "services/recorder/recorder_controller.h"
#include "services/system/desktop_quit_barrier.h"
#include "support/audio/audio_rig.h"
#include "support/audio/scripted_ffmpeg.h"
#include "support/recorder/recorder_host.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QFile>
#include <gtest/gtest.h>

namespace orvel {

using namespace std::chrono_literals;

/// A recorder over a scripted microphone and player, and the real FFmpeg, disk and state.
class Recorder : public testing::Test {
protected:
    using Notice = RecorderNotice::Kind;
    using VerseAt = std::pair<int, qint64>;

    Recorder() { ffmpegRuns({}); }

    ~Recorder() override {
        // A capture left running would have its file finished by the encoder in the background,
        // and the program could end first.
        if (recorder && session().isCapturing()) {
            // An exception that left a destructor would end the whole test program; this way it
            // fails one test.
            EXPECT_NO_THROW(stopRecording());
        }
    }

    // Also stops waiting when the host is told of a cancellation, so an opening that is given up
    // does not run into the time limit. A failed ASSERT leaves only this helper, and the test goes
    // on.
    void open(RecorderOptions options = test::threeVerseOptions()) {
        startOpening(std::move(options));
        ASSERT_TRUE(test::waitUntil(
            [this] { return (session().isIdle() && !folder().isEmpty()) || host.cancelled > 0; }));
    }

    /// Without waiting for the session to open.
    void startOpening(RecorderOptions options) {
        // The wait in open() reads this count, and one left from an earlier opening would end it
        // at once.
        host.cancelled = 0;
        // Assignment alone would build the new recorder while the old one still lived, with both
        // on the same state and devices.
        recorder.reset();
        recorder = std::make_unique<RecorderController>(
            RecorderServices{rig.recording(), install.state(), rig.screenWake(), barrier},
            std::move(options), host.callbacks());
        // Connected once the recorder is built, so notices raised during construction are not
        // collected. Those of earlier recorders stay in the list.
        QObject::connect(&session(), &RecorderSession::noticed,
                         [this](const RecorderNotice& notice) { notices.append(notice.kind); });
    }

    /// A stored take of three verses of 2 s, at 300, 600 and 900 Hz.
    RecorderOptions storedTake() {
        RecorderOptions options = test::threeVerseOptions();
        options.filePath =
            test::writeAudioFile(install.outsidePath(u"take.m4a"_s),
                                 test::tone(300, 2s) + test::tone(600, 2s) + test::tone(900, 2s));
        options.recordingId = u"rec_1"_s;
        options.initialDuration = 6s;
        options.initialVerseMarkers = {{1, {}, 0}, {2, {}, 2000}, {3, {}, 4000}};
        return options;
    }

    void ffmpegRuns(const QByteArray& commandsBefore) {
        rig.recording().ffmpeg =
            test::ffmpegAfter(install.outsidePath(u"ffmpeg"_s), commandsBefore);
    }

    RecorderSession& session() { return recorder->session(); }
    const TakeTimeline& timeline() { return session().timeline(); }
    QString folder() { return session().editor().sessionDirectory(); }

    // Where the sound lands depends on the take: a selection is replaced, a cursor inside the take
    // inserts, and one at the end appends.
    void startRecording() { test::await(recorder->microphone().contextualRecord()); }
    void speak(double hertz, std::chrono::milliseconds length) {
        rig.devices().microphone()->speak(test::tone(hertz, length));
    }
    void stopRecording() { test::await(recorder->microphone().stop()); }
    void record(double hertz, std::chrono::milliseconds length) {
        startRecording();
        speak(hertz, length);
        stopRecording();
    }
    // Visits the verse if it has a marker, otherwise marks it at the cursor, or completes a range
    // that was started.
    void tapVerse(int verse) { recorder->verses().handleVerseChipTap(verse); }
    void send() { test::await(recorder->delivery().send()); }

    PendingTakeRecoveryService recovery() { return PendingTakeRecoveryService(rig.recording()); }
    std::optional<QString> markedFolder() {
        return test::await(recovery().markedSessionDirectory());
    }
    // Waits for the file to exist, whatever it holds.
    bool waitForMarker() {
        return test::waitUntil([this] { return QFile::exists(markerPath()); });
    }
    QString markerPath() { return install.supportPath(pendingTakeFileName); }

    // Leaves out last verses and transcriptions, for tests that care only about order and place.
    static QList<VerseAt> versesOf(const VerseMarkers& markers) {
        QList<VerseAt> verses;
        for (const auto& marker : markers) {
            verses.append({marker.verseStart, marker.positionMs});
        }
        return verses;
    }

    /// Cuts land on whole audio frames, so positions may be a little off.
    static void expectVersesNear(const VerseMarkers& markers, const QList<VerseAt>& expected) {
        // Returns on a mismatch, before the loop could index past the shorter list.
        ASSERT_EQ(markers.size(), expected.size()) << testing::PrintToString(versesOf(markers));
        for (qsizetype i = 0; i < markers.size(); ++i) {
            EXPECT_EQ(markers[i].verseStart, expected[i].first);
            EXPECT_NEAR(markers[i].positionMs, expected[i].second, 50);
        }
    }

    // Declared before the rig, which is built from its folders.
    test::TestInstall install;
    test::AudioRig rig{install.folders()};
    /// The application may end, and take this with it, while a recorder still saves.
    std::unique_ptr<DesktopQuitBarrier> ownBarrier = std::make_unique<DesktopQuitBarrier>();
    // Refers to the barrier itself, so it must not be used once ownBarrier has been reset.
    DesktopQuitBarrier& barrier = *ownBarrier;
    test::ScriptedRecorderHost host;
    QList<Notice> notices;
    // Declared last and so destroyed first, while the host, the barrier and the notices that it
    // reaches still exist.
    std::unique_ptr<RecorderController> recorder;
};

} // namespace orvel
