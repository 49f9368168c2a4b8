// Kills a process again and again while it records a take, discards it and undoes the discard,
// and checks what the next start makes of it: a take whose discard was undone is offered back
// whole and once; one whose discard stood is never offered half, and leaves no folder behind.

#include "recording_lives.h"

#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/takes/take_store.h"
#include "services/recorder/recorder_controller.h"
#include "services/recording/pending_take_recovery_service.h"
#include "services/recording/session_marker.h"
#include "services/system/desktop_quit_barrier.h"
#include "services/translate/pending_take_recovery.h"
#include "services/translate/recorder_hosting.h"
#include "services/translate/take_filing.h"
#include "support/audio/audio_rig.h"
#include "support/child_test.h"
#include "support/records/builders.h"
#include "support/shifted_clock.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QDir>

#include <thread>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_DISCARD_PROFILE";

/// The counts that a life tells, after the one it began at.
enum Phase { recorded = 1, discarded, undone };

/// In the child: records a second, discards it and undoes the discard, and tells each step once
/// it is on the disk.
TEST(InterruptedDiscard, ChildRecordsDiscardsAndUndoes) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    const int counted = test::notedCount(base);
    test::RecordingLife life(base, 1h);
    life.hosting.openNewTake();
    ASSERT_TRUE(life.hosting.isOpen());
    auto recorder = life.openRecorder();
    life.recordASecond(*recorder, counted % 20);
    test::tellParent(counted + recorded);

    test::await(recorder->discardOpenSession());
    ASSERT_TRUE(test::waitUntil([&] {
        return QFile::exists(life.install.profile.folders.orvelApplicationSupportDirectory() +
                             u"/pending_discard.json"_s);
    }));
    test::tellParent(counted + discarded);

    recorder.reset();
    test::await(life.hosting.undoDiscard());
    ASSERT_TRUE(life.hosting.isOpen());
    recorder = life.openRecorder();
    ASSERT_TRUE(recorder->session().hasAudio());
    test::tellParent(counted + undone);
    std::this_thread::sleep_for(1h);
}

TEST(InterruptedDiscard, AKillAnywhereOffersAnUndoneTakeWholeAndADiscardedOneNever) {
    test::MortalChild child(u"InterruptedDiscard.ChildRecordsDiscardsAndUndoes"_s, profileVariable);
    test::prepareRecordingProfile(child.folder());
    int before = 0;
    int recovered = 0;
    child.killLifeAfterLife(
        test::ChildLives{.lives = 24, .fewestFurther = 1, .mostFurther = 3, .within = 150ms},
        [&](int& counted, int life) {
            const int phase = counted - before;
            test::StartAfterAKill start(child.folder());
            ASSERT_TRUE(start.recoverLeftOverTakes()) << "life " << life;
            const test::ReopenedInstall& install = start.install;
            const int asked = start.questions.asked;
            EXPECT_LE(asked, 1) << "life " << life;
            if (phase == undone) {
                EXPECT_EQ(asked, 1) << "an undone discard was lost in life " << life;
            }
            recovered += asked;
            const auto takes = install.state.takes().takesInProject(test::makeProject().id);
            EXPECT_EQ(takes.size(), recovered) << "life " << life << " at phase " << phase;
            for (const auto& take : takes) {
                EXPECT_NEAR(test::lengthOf(test::decodeAudioFile(take.filePath)).count(), 1000, 100)
                    << "life " << life << " at phase " << phase;
            }
            // What no take names and no marker keeps is gone, by the latest at a start an hour
            // on: a kill between the discard's two markers leaves its folder to that sweep.
            const test::ShiftedClock later(1h);
            const PendingTakeRecoveryService sweep(
                install.profile.folders.orvelApplicationSupportDirectory(),
                start.rig.recording().ffmpeg, later, start.rig.recording().openSessions);
            test::await(
                sweep.runRecordingSessionMaintenanceOnLaunch(start.filing.keepsAudio(), false));
            const QDir sessions(install.profile.folders.orvelApplicationSupportDirectory() +
                                u"/recordings"_s);
            const auto folders = sessions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            EXPECT_EQ(folders.size(), takes.size()) << "life " << life << " at phase " << phase
                                                    << ": " << folders.join(u' ').toStdString();
            before = counted;
            test::noteCount(child.folder(), counted);
        });
}

} // namespace
} // namespace orvel
