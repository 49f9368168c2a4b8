/*
 * Draws numbers, durations, chances and list entries from one seeded generator, so the same calls
 * in the same order give the same results.
 */
#pragma once

#include <QList>
#include <QRandomGenerator>

#include <chrono>

namespace orvel::test {

/// Random choices that a seed repeats.
class Dice {
public:
    explicit Dice(quint32 seed) : _generator(seed) {}

    /// Both ends can come up.
    [[nodiscard]] int between(int least, int most) { return _generator.bounded(least, most + 1); }
    [[nodiscard]] std::chrono::milliseconds between(std::chrono::milliseconds least,
                                                    std::chrono::milliseconds most) {
        return std::chrono::milliseconds(
            between(static_cast<int>(least.count()), static_cast<int>(most.count())));
    }
    // oneIn(4) holds for a quarter of the draws, oneIn(1) for each.
    [[nodiscard]] bool oneIn(int count) { return between(1, count) == 1; }

    template <typename T>
    [[nodiscard]] T oneOf(const QList<T>& choices) {
        // The list must not be empty, as there would be no index to draw.
        return choices.at(between(0, static_cast<int>(choices.size()) - 1));
    }

private:
    QRandomGenerator _generator;
};

} // namespace orvel::test
