#pragma once

#include "models/references/verse_window.h"

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace orvel {

/// The estimated place of scripture being read aloud. A speech engine does not say how far into a
/// verse it is, so the place is where the verse (or a resume) began plus the time since, and a
/// timer moves it on for the card to show.
class ScriptureTtsTicker final {
public:
    ScriptureTtsTicker(std::chrono::milliseconds interval, std::function<void()> onTick);

    /// Counts from `baseMs`, calling back at every interval.
    void start(qint64 baseMs);
    /// The base and the time counted since, kept within the timeline and the previewed window.
    [[nodiscard]] qint64 estimateMs(qint64 totalMs, const std::optional<VerseWindow>& window) const;
    /// Stops counting and keeps the place reached as the base, unless there is no timeline.
    /// Gives the base.
    qint64 pause(qint64 totalMs);
    /// Stops counting; the base stays unless `resetBase`.
    void stop(bool resetBase);

    [[nodiscard]] bool isRunning() const { return _timer.isActive(); }
    [[nodiscard]] qint64 baseMs() const { return _baseMs; }
    void setBaseMs(qint64 baseMs) { _baseMs = baseMs; }

private:
    [[nodiscard]] qint64 elapsedMs() const;

    QTimer _timer;
    QElapsedTimer _stopwatch;
    qint64 _baseMs = 0;
};

} // namespace orvel
