/*
 * Times a piece of work and judges from two measurements, at 500 and 8,000 items, how its cost
 * grows.
 */
#include "support/growth.h"

#include <QElapsedTimer>

#include <algorithm>

#include <gtest/gtest.h>

namespace orvel::test {

qint64 nanosecondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return std::max<qint64>(timer.nsecsElapsed(), 1);
}

void expectTimeAlongTheCount(std::string_view what,
                             const std::function<qint64(int count)>& measure) {
    constexpr int few = 500;
    constexpr int many = 16 * few;
    const qint64 small = measure(few);
    const qint64 large = measure(many);
    // With 1,000 ns for the few, the many must stay below 64,000 ns: linear work needs about
    // 16,000, quadratic about 256,000. A `small` of zero could never pass, hence the minimum in
    // nanosecondsOf.
    EXPECT_LT(large, 64 * small) << what << ": " << few << " took " << small << " ns, " << many
                                 << " took " << large << " ns";
}

} // namespace orvel::test
