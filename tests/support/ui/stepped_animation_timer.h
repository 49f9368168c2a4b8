#pragma once

#include <QAnimationDriver>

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

} // namespace orvel::test
