// Kills a process while it tidies the session of a take that an earlier run stored but left
// untidied, and checks that the next start still finishes the tidy-up.

#include "services/recording/pending_take_recovery_service.h"
#include "support/audio/sound.h"
#include "support/child_test.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/literals.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* supportVariable = "ORVEL_INTERRUPTED_TIDY_SUPPORT";

QString sessionIn(const QString& support) {
    return QDir(support).filePath(u"recordings/edit_1"_s);
}

QString segmentIn(const QString& support) {
    return QDir(sessionIn(support)).filePath(u"segment_1.m4a"_s);
}

QString savedIn(const QString& support) {
    return QDir(sessionIn(support)).filePath(u"final_output.m4a"_s);
}

/// The stored take names its file, and so everything within its session.
ReferenceTest namedBy(const QString& support) {
    return [support](const QString& path) {
        return path == savedIn(support) || path == sessionIn(support);
    };
}

bool isSaved(const PendingTake&) {
    return true;
}

/// In the child: tidies the stored take's session, and stops for good as it is about to delete
/// the first file.
TEST(InterruptedTidy, ChildTidiesAStoredTake) {
    const auto support = test::childTestValue(supportVariable);
    if (!support) {
        GTEST_SKIP() << "Run by the test below";
    }
    const SystemClock clock;
    const PendingTakeRecoveryService service(*support, Ffmpeg::locate(), clock);
    const auto named = namedBy(*support);
    const auto blocksOnSegments = [named, segment = segmentIn(*support)](const QString& path) {
        if (path == segment) {
            test::tellParentAndAwaitTheKill("deleting");
        }
        return named(path);
    };
    const QObject owner;
    std::ignore = test::await(loadUnsavedTake(&owner, service, blocksOnSegments, isSaved));
}

TEST(InterruptedTidy, AKillWhileDeletingTheSegmentsLeavesThemToTheNextStart) {
    const test::TempProfile profile;
    const QString support = profile.supportPath();
    test::writeAudioFile(savedIn(support), test::tone(500, 1s));
    test::writeAudioFile(segmentIn(support), test::tone(500, 1s));
    const SystemClock clock;
    const PendingTakeRecoveryService service(support, Ffmpeg::locate(), clock);
    test::await(service.persistOpenSession(
        {.sessionDirectory = sessionIn(support),
         .segments = {{.id = u"seg_1"_s, .filePath = segmentIn(support), .duration = 1s}},
         .pericopeId = u"passage"_s}));

    ASSERT_TRUE(test::killChildTestOnLine(
        {u"InterruptedTidy.ChildTidiesAStoredTake"_s, supportVariable, support}, "deleting"));

    const QObject owner;
    EXPECT_EQ(test::await(loadUnsavedTake(&owner, service, namedBy(support), isSaved)),
              std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(segmentIn(support)));
    EXPECT_TRUE(QFileInfo::exists(savedIn(support)));
    EXPECT_FALSE(QFileInfo::exists(QDir(support).filePath(u"pending_take.json"_s)));
}

} // namespace
} // namespace orvel
