#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace orvel {

class TtsService;

/// Lets a player notice an engine that took a text on and never starts.
class TtsStartWatchdog {
public:
    explicit TtsStartWatchdog(const TtsService& tts,
                              std::chrono::milliseconds timeout = std::chrono::seconds(2));

    /// Runs `abort` after the time-out, unless the engine has started by then.
    void begin(std::function<void()> abort);
    /// Returns whether it was armed and the engine has started.
    bool clearIfStarted();
    void clear();
    [[nodiscard]] bool armed() const { return _abort != nullptr; }

private:
    const TtsService& _tts;
    std::function<void()> _abort;
    QTimer _timer;
};

} // namespace orvel
