/*
 * Checks that a marker file which is rewritten without pause can be read after its writer is
 * killed. A child process writes takes numbered from 1 and reports each number; the parent kills
 * it at a random moment and reads the same file. The number travels in pericopeId, so the take
 * that is read back tells which write it came from.
 */
#include "services/recording/session_marker.h"
#include "support/child_test.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr auto folderVariable = "ORVEL_INTERRUPTED_MARKER_FOLDER";

PendingTake numbered(const QString& folder, int number) {
    return {.sessionDirectory = QDir(folder).filePath(u"recordings/translations_1"_s),
            .segments = {{.id = u"seg_1"_s, .filePath = u"segment_1.m4a"_s, .duration = 1s}},
            .pericopeId = QString::number(number)};
}

/// Writes ever newer takes to the marker, and says each one that was written.
TEST(InterruptedMarker, ChildWritesTakesOneAfterAnother) {
    ORVEL_CHILD_TEST_VALUE(folder, folderVariable);
    const SessionMarker marker(QDir(folder).filePath(u"pending_take.json"_s));
    // The loop has no end of its own; the parent's kill stops it.
    for (int number = 1;; ++number) {
        test::await(marker.write(numbered(folder, number)));
        // Reported only once the write has ended. A kill between the two leaves the marker one
        // ahead, say at 8 when the parent last heard 7, so the parent accepts a greater number.
        test::tellParent(number);
    }
}

TEST(InterruptedMarker, AKillAnywhereKeepsTheLastTakeThatWasWritten) {
    const test::TempProfile profile;
    const QString folder = profile.supportPath();
    const SessionMarker marker(QDir(folder).filePath(u"pending_take.json"_s));
    int lastWritten = 0;
    // Each life counts from 1 again, over the marker that the life before it left.
    for (int life = 0; life < 6; ++life) {
        const auto child = test::startChildTest(
            u"InterruptedMarker.ChildWritesTakesOneAfterAnother"_s, folderVariable, folder);
        QRandomGenerator& random = *QRandomGenerator::global();
        // Between the writes the child says nothing, so the kill falls anywhere in them.
        const int written = test::killOnceCounted(*child, random.bounded(5, 60), 3ms, random, 10s);
        ASSERT_GT(written, 0) << "life " << life;
        lastWritten = written;

        const auto content = test::await(marker.read());
        ASSERT_EQ(content.status, SessionMarker::Content::Status::valid) << "life " << life;
        EXPECT_GE(content.take.pericopeId.toInt(), lastWritten) << "life " << life;
    }
}

} // namespace
} // namespace orvel
