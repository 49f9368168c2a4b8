// Kills a process again and again while it records a take and sends it, and checks that each take
// ends up stored exactly once: sent before the kill, or offered and recovered at the next start.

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

#include <thread>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_SEND_PROFILE";

// The take of each life has a pitch of its own, numbered by the count that the life begins at.

/// In the child: records a take of a second, says so once the marker holds it, sends it, and says
/// so once it is stored.
TEST(InterruptedSend, ChildRecordsATakeAndSendsIt) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    const int counted = test::notedCount(base);
    test::RecordingLife life(base);
    life.hosting.openNewTake();
    ASSERT_TRUE(life.hosting.isOpen());
    const auto recorder = life.openRecorder();
    life.recordASecond(*recorder, counted);
    test::tellParent(counted + 1);

    test::await(recorder->delivery().send());
    ASSERT_FALSE(life.hosting.isOpen());
    ASSERT_TRUE(test::await(life.install.state.flush()));
    test::tellParent(counted + 2);
    std::this_thread::sleep_for(1h);
}

TEST(InterruptedSend, AKillWhileSendingStoresTheTakeOnceAndOnlyOnce) {
    test::MortalChild child(u"InterruptedSend.ChildRecordsATakeAndSendsIt"_s, profileVariable);
    test::prepareRecordingProfile(child.folder());
    QList<int> recorded;
    child.killLifeAfterLife(
        test::ChildLives{.lives = 10, .within = 200ms}, [&](int& counted, int life) {
            recorded.append(test::numberedPitch(test::notedCount(child.folder())));
            test::StartAfterAKill start(child.folder());
            ASSERT_TRUE(start.recoverLeftOverTakes()) << "life " << life;
            const test::ReopenedInstall& install = start.install;
            const int asked = start.questions.asked;

            QList<int> stored;
            for (const auto& take : install.state.takes().takesInProject(test::makeProject().id)) {
                const auto sound = test::decodeAudioFile(take.filePath);
                EXPECT_NEAR(test::lengthOf(sound).count(), 1000, 100)
                    << take.filePath.toStdString() << " in life " << life;
                stored.append(qRound(test::pitchOf(test::part(sound, 300ms, 700ms)) / 100) * 100);
            }
            std::ranges::sort(stored);
            EXPECT_EQ(stored, recorded)
                << "life " << life << ", " << asked << " offered, at " << counted;
            test::noteCount(child.folder(), counted);
        });
}

} // namespace
} // namespace orvel
