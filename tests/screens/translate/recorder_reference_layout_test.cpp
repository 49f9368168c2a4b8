#include "screens/translate/recorder_reference_layout.h"
#include "support/waiting.h"

#include <QLayout>
#include <QPointer>
#include <gtest/gtest.h>

namespace orvel {
namespace {

// The leak checker of the instrumented build finds the layout items that a swap lets go of.
TEST(LockWhileRecording, AChildReplacedGoesWithItsPlaceInTheLayout) {
    LockWhileRecording lock;
    const QPointer<QWidget> first = new QWidget;
    lock.setChild(first);
    for (int swap = 0; swap < 3; ++swap) {
        lock.setChild(new QWidget);
    }
    EXPECT_EQ(lock.layout()->count(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return first.isNull(); }));
    lock.setChild(nullptr);
    EXPECT_EQ(lock.layout()->count(), 0);
}

} // namespace
} // namespace orvel
