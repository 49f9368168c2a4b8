/*
 * Drives three desktop services with scripted platform parts and checks what they announce. The
 * quit barrier counts holds and signals an exit from a later turn of the event loop, so its tests
 * pump events before they look. The screen-wake and connectivity tests compare the switches or
 * signals recorded so far after each change of holders or network.
 */
#include "services/system/connectivity_provider.h"
#include "services/system/desktop_quit_barrier.h"
#include "services/system/screen_wake_service.h"
#include "support/platform/scripted_desktop.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/promise.h"
#include <QSignalSpy>
#include <gmock/gmock.h>

namespace orvel {
namespace {

TEST(QuitBarrier, AsksForOneExitOnceTheLastHoldIsGone) {
    DesktopQuitBarrier barrier;
    const QSignalSpy exits(&barrier, &DesktopQuitBarrier::exitRequired);
    // A release without a hold must neither ask for an exit nor be owed: the arm after it still
    // counts as one full hold.
    barrier.release();
    barrier.arm();
    barrier.release();
    barrier.arm(); // A second editor, in the same turn.
    // The second release brought the holds to zero, but the arm that followed it in the same turn
    // takes that exit back.
    QCoreApplication::processEvents();
    EXPECT_TRUE(exits.isEmpty());

    barrier.release();
    EXPECT_TRUE(exits.isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return !exits.isEmpty(); }));
    barrier.release();
    QCoreApplication::processEvents();
    EXPECT_EQ(exits.size(), 1);
}

TEST(QuitBarrier, AHoldEndsWithItsWorkOrItsTimeLimitAndWorkThatWouldBeLostCallsTheEndOff) {
    using namespace std::chrono_literals;
    auto barrier = std::make_unique<DesktopQuitBarrier>();
    const QSignalSpy exits(barrier.get(), &DesktopQuitBarrier::exitRequired);
    // Work that ends with false ends its hold without an exit, long before the minute is over.
    EXPECT_FALSE(test::await(holdQuitWhile(barrier.get(), readyTask(false), 1min)));
    test::drainEvents();
    EXPECT_TRUE(exits.isEmpty());

    // This promise is not resolved, so only the 50 ms limit can end the hold; running out of time
    // gives true and lets the exit go ahead.
    const Promise<bool> never;
    EXPECT_TRUE(test::await(holdQuitWhile(barrier.get(), never.task(), 50ms)));
    ASSERT_TRUE(test::waitUntil([&] { return exits.size() == 1; }));

    // The application may end while the work still runs.
    const Promise<bool> work;
    launch(holdQuitWhile(barrier.get(), work.task(), 1min));
    // The barrier goes before the work resolves, so the hold that then resumes must not touch it.
    barrier.reset();
    work.resolve(true);
    test::drainEvents();
}

TEST(QuitBarrier, ARequestAfterTheWorksHoldRanOutWaitsForTheWorkAgain) {
    using namespace std::chrono_literals;
    DesktopQuitBarrier barrier;
    const QSignalSpy exits(&barrier, &DesktopQuitBarrier::exitRequired);
    const QObject owner;
    ExitWork exitWork;
    const Promise<bool> work;
    int starts = 0;
    const auto start = [&] {
        ++starts;
        return work.task();
    };
    barrier.arm(); // Another editor, still saving.
    exitWork.hold(&owner, barrier, start, 50ms);
    // A later and longer hold: once it has run out, so has the work's.
    const Promise<bool> never;
    ASSERT_TRUE(test::await(holdQuitWhile(&barrier, never.task(), 100ms)));
    ASSERT_TRUE(barrier.isHolding());

    // Asking again for work that still runs joins it under a new time limit instead of starting it
    // twice, so starts stays at 1. Once the other editor releases, this hold alone delays the
    // exit.
    exitWork.hold(&owner, barrier, start, 1min);
    barrier.release();
    test::drainEvents();
    EXPECT_TRUE(exits.isEmpty()) << "the work still runs";
    EXPECT_EQ(starts, 1);
    work.resolve(true);
    EXPECT_TRUE(test::waitUntil([&] { return exits.size() == 1; }));
}

TEST(ScreenWake, IsOnFromTheFirstHolderUntilTheLastLetsGoOrDies) {
    test::ScriptedWakeLock lock;
    ScreenWakeService wake(lock);
    const QObject recorder;
    wake.release(&recorder);
    wake.hold(&recorder, true);
    // Holding twice counts once for the same holder, so the single hold with false below is enough
    // to let the recorder go.
    wake.hold(&recorder, true);
    {
        const QObject player;
        wake.hold(&player, true);
        wake.hold(&recorder, false);
        EXPECT_EQ(lock.switches, QList{true});
    }
    // The player never let go; its destruction at the end of the block switched the lock off.
    EXPECT_EQ(lock.switches, QList({true, false}));
}

TEST(Connectivity, NotifiesOnlyWhenOnlineOrUnmeteredChanges) {
    using enum ConnectionKind;
    test::ScriptedNetworkMonitor network;
    ConnectivityProvider connectivity(network);
    EXPECT_TRUE(connectivity.isOnline() && !connectivity.isUnmetered());
    connectivity.initialize();
    const QSignalSpy changes(&connectivity, &ConnectivityProvider::changed);

    // The last number is the running total of signals. Going from mobile to vpn changes neither
    // answer and adds none, and an empty list means offline just as none does.
    const std::tuple<QList<ConnectionKind>, bool, bool, int> steps[] = {
        {{wifi, none}, true, true, 0}, {{mobile}, true, false, 1}, {{vpn}, true, false, 1},
        {{none}, false, false, 2},     {{}, false, false, 2},      {{ethernet}, true, true, 3}};
    for (const auto& [kinds, online, unmetered, notifications] : steps) {
        network.setKinds(kinds);
        EXPECT_EQ(connectivity.isOnline(), online);
        EXPECT_EQ(connectivity.isUnmetered(), unmetered);
        EXPECT_EQ(changes.size(), notifications);
    }
}

} // namespace
} // namespace orvel
