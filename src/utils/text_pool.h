#pragma once

#include <QSet>
#include <QString>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

namespace orvel {

/// Hands out one shared copy of each text, so that records read together that repeat a text (the
/// project that thousands of takes belong to, their authors) hold it once. Safe to use from
/// several threads at once.
class TextPool {
public:
    [[nodiscard]] QString shared(QString text);

private:
    /// The texts that one thread was handed last. Records read one after another repeat the same
    /// few texts, so a thread seldom needs the lock, which the threads would otherwise take in
    /// turns for every text of every record.
    struct Front {
        static constexpr size_t size = 64;

        std::atomic<std::thread::id> owner{};
        std::array<QString, size> recent{};
    };
    /// The first few threads get a front of their own; any later one asks the pool itself.
    static constexpr size_t frontCount = 4;

    [[nodiscard]] Front* frontOfThisThread();
    [[nodiscard]] QString pooled(QString text);

    std::array<Front, frontCount> _fronts{};
    std::mutex _lock;
    QSet<QString> _texts;
};

} // namespace orvel
