#pragma once

#include <QAnimationDriver>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <chrono>

namespace orvel::test {

/// Qt's animation timer, which moves on only when the test moves it, so that a test can hold an
/// animation at any point of its way.
class SteppedAnimationTimer final : public QAnimationDriver {
public:
    SteppedAnimationTimer() { install(); }

    [[nodiscard]] qint64 elapsed() const override { return _elapsed; }

    void step(std::chrono::milliseconds span) {
        _elapsed += span.count();
        advance();
    }

private:
    qint64 _elapsed = 0;
};

/// Expects the glide of `bar` that has just begun to reach its end in `duration` and no sooner:
/// 50 ms short of it, it is still on its way, and once there it moves no further.
inline void expectGlideToTheEnd(SteppedAnimationTimer& animations, const QScrollBar& bar,
                                std::chrono::milliseconds duration) {
    using namespace std::chrono_literals;
    const int start = bar.value();
    animations.step(duration - 50ms);
    const int nearlyThere = bar.value();
    animations.step(50ms);
    const int there = bar.value();
    animations.step(100ms);
    EXPECT_LT(start, nearlyThere);
    EXPECT_LT(nearlyThere, there) << "from " << start;
    EXPECT_EQ(bar.value(), there);
    EXPECT_EQ(there, bar.maximum());
}

} // namespace orvel::test
