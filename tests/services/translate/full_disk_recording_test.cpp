// Records and sends takes on a profile whose disk is full, in a process with a small disk of its
// own: a recording or a send that the disk cannot take fails as such and costs nothing recorded
// before it, and once there is room again the take is stored once, whole.

#include "recording_lives.h"

#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/takes/take_store.h"
#include "services/recorder/recorder_controller.h"
#include "services/recording/session_marker.h"
#include "services/system/desktop_quit_barrier.h"
#include "services/translate/pending_take_recovery.h"
#include "services/translate/recorder_hosting.h"
#include "services/translate/take_filing.h"
#include "support/audio/audio_rig.h"
#include "support/child_test.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using Notice = RecorderNotice::Kind;

// Carries the temporary folder's path from the parent test to the child process.
constexpr const char* baseVariable = "ORVEL_FULL_DISK_RECORDING_BASE";
constexpr int diskMegabytes = 24;

/// Takes every byte that the disk has left, until `release`.
class Filler {
public:
    explicit Filler(const QString& folder, qint64 leaving = 0) : _file(folder + u"/filler"_s) {
        // Unbuffered, so that each write answers for the disk itself and not for a buffer that is
        // flushed later.
        if (!_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            ADD_FAILURE() << "no filler";
            return;
        }
        const QByteArray block(64 * 1024, 'f');
        // Halves the block from 65536 bytes down to 1. Each size is written until a write falls
        // short, so the last gaps are filled too.
        for (qsizetype size = block.size(); size > 0; size /= 2) {
            while (_file.write(block.constData(), size) == size) {
            }
        }
        // Gives back the requested room by shortening the file; with 8192 it ends up that many
        // bytes smaller, and it cannot go below zero.
        _file.resize(std::max<qint64>(0, _file.size() - leaving));
        _file.close();
    }
    // Must be called to free the disk, as destroying a Filler leaves its file in place.
    void release() { _file.remove(); }

private:
    QFile _file;
};

// One run of the application on a profile, with a real recorder fed by a simulated microphone. The
// recorder refers to the members above it, so they are declared first and destroyed after it.
class Recording {
public:
    explicit Recording(const QString& profile) : install(profile) {}

    void open() {
        hosting.openNewTake();
        ASSERT_TRUE(hosting.isOpen());
        recorder = std::make_unique<RecorderController>(
            RecorderServices{rig.recording(), install.state, rig.screenWake(), barrier},
            hosting.options(), hosting.host());
        QObject::connect(&recorder->session(), &RecorderSession::noticed,
                         [this](const RecorderNotice& notice) { notices.append(notice.kind); });
        // The session folder appears some time after the recorder is built, and recording starts
        // only once it is there.
        ASSERT_TRUE(test::waitUntil([&] {
            return recorder->session().isIdle() &&
                   !recorder->session().editor().sessionDirectory().isEmpty();
        }));
    }
    // Speaks one second at a given pitch, which later identifies this recording in the stored
    // audio.
    void record(double hertz) {
        test::await(recorder->microphone().contextualRecord());
        rig.devices().microphone()->speak(test::tone(hertz, 1s));
        test::await(recorder->microphone().stop());
    }
    void send() {
        // Cleared first, so that the notices tell about this send alone.
        notices.clear();
        test::await(recorder->delivery().send());
    }
    // Reads the marker from the disk and not from the recorder, as a later start would.
    [[nodiscard]] SessionMarker::Content marked() {
        const SessionMarker marker(QDir(install.profile.folders.orvelApplicationSupportDirectory())
                                       .filePath(pendingTakeFileName));
        return test::await(marker.read());
    }
    // Gives each take as the pitches of its seconds, so a take of one second at 300 reads as
    // {300}. Missing or repeated audio would change the list.
    [[nodiscard]] QList<QList<int>> takes() {
        QList<QList<int>> pitches;
        for (const auto& take : install.state.takes().takesInProject(test::makeProject().id)) {
            pitches.append(test::pitchesOfSeconds(take.filePath));
        }
        return pitches;
    }

    test::ReopenedInstall install;
    test::AudioRig rig{install.profile.folders};
    TakeFiling filing{install.state, rig.recording()};
    RecorderHosting hosting{install.state, rig.recording(), filing};
    DesktopQuitBarrier barrier;
    std::unique_ptr<RecorderController> recorder;
    QList<Notice> notices;
};

/// In the child, whose `<base>/disk` is the small disk that holds the profile.
TEST(FullDiskRecording, DISABLED_RecordsAndSendsOnTheSmallDisk) {
    // The DISABLED_ prefix keeps this test out of ordinary runs, where no small disk exists.
    const QString disk = qEnvironmentVariable(baseVariable) + u"/disk"_s;
    const QString profile = disk + u"/profile"_s;
    test::prepareRecordingProfile(profile);
    {
        // Lives in a block of its own, so that it is gone before the profile is opened again
        // below.
        Recording recording(profile);
        recording.open();
        recording.record(300);
        // The first second must be noted on the disk before the disk is filled, as it is the part
        // that may not be lost.
        ASSERT_TRUE(test::waitUntil([&] { return !recording.marked().take.segments.isEmpty(); }));
        Filler filler(disk);
        recording.record(600);
        recording.send();
        EXPECT_EQ(recording.notices, QList{Notice::saveFailed}) << "a send on a full disk";
        EXPECT_TRUE(recording.hosting.isOpen());
        EXPECT_EQ(recording.marked().status, SessionMarker::Content::Status::valid);

        filler.release();
        recording.send();
        EXPECT_TRUE(recording.notices.isEmpty()) << testing::PrintToString(recording.notices);
        ASSERT_FALSE(recording.hosting.isOpen());
        ASSERT_TRUE(test::await(recording.install.state.flush()));
        const auto takes = recording.takes();
        ASSERT_EQ(takes.size(), 1);
        ASSERT_FALSE(takes[0].isEmpty());
        // Only the first second is checked for its pitch here, as the recording at 600 was made on
        // a full disk.
        EXPECT_EQ(takes[0][0], 300);

        // Takes that only their send finds the disk full for, with room left for some of what
        // a send writes.
        for (const qint64 leaving : {0, 8, 16, 24, 32, 48, 64, 96, 128, 256}) {
            const auto listed =
                recording.install.state.takes().takesInProject(test::makeProject().id);
            recording.open();
            recording.record(900);
            ASSERT_TRUE(
                test::waitUntil([&] { return !recording.marked().take.segments.isEmpty(); }));
            Filler filler(disk, leaving * 1024);
            recording.send();
            // A closed recorder means that the send fitted into the room left, and then there is
            // nothing to repeat.
            if (recording.hosting.isOpen()) {
                // A record that the disk refused stays listed, and is saved once there is room.
                EXPECT_EQ(recording.notices, QList{Notice::saveFailed}) << leaving;
                EXPECT_EQ(recording.marked().status, SessionMarker::Content::Status::valid);
            }
            filler.release();
            if (recording.hosting.isOpen()) {
                recording.send();
            }
            ASSERT_FALSE(recording.hosting.isOpen()) << leaving;
            ASSERT_TRUE(test::await(recording.install.state.flush()));
            // Exactly one more than before, whether the take needed one send or two.
            EXPECT_EQ(recording.takes().size(), listed.size() + 1) << leaving;
        }
    }
    Recording again(profile);
    EXPECT_EQ(again.marked().status, SessionMarker::Content::Status::missing);
    const auto takes = again.takes();
    // The take at 300 and one for each of the ten amounts of room make 11.
    ASSERT_EQ(takes.size(), 11);
    EXPECT_EQ(takes[0], QList{300});
    for (qsizetype index = 1; index < takes.size(); ++index) {
        EXPECT_EQ(takes[index], QList{900}) << index;
    }
}

TEST(FullDiskRecording, AFullDiskLosesNoTakeAndDoublesNone) {
    const QTemporaryDir base;
    // The folder has to exist before the child starts, since the small disk is put in its place.
    ASSERT_TRUE(QDir(base.path()).mkpath(u"disk"_s));
    test::runChildTestOnSmallDisk(u"FullDiskRecording.DISABLED_RecordsAndSendsOnTheSmallDisk"_s,
                                  baseVariable, base.path(), base.path() + u"/disk"_s,
                                  diskMegabytes);
}

} // namespace
} // namespace orvel
