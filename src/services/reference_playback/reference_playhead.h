#pragma once

#include "models/references/verse_window.h"
#include "platform/audio/audio_player.h"

#include <QObject>

#include <chrono>
#include <optional>

namespace orvel {

/// Where a reference player is: its state, its playhead on the reference's own timeline, the
/// chapter file of a passage and the verse being read aloud, and a stretch being played on its
/// own. `setState` and `setPosition` say so at once; the other setters change a value that the
/// caller shows with its next `changed`.
class ReferencePlayhead final : public QObject {
    Q_OBJECT

public:
    /// Playing or paused: a source is loaded.
    [[nodiscard]] static bool isLoaded(PlayerState state) {
        return state == PlayerState::playing || state == PlayerState::paused;
    }

    [[nodiscard]] PlayerState state() const { return _state; }
    [[nodiscard]] bool isPlaying() const { return _state == PlayerState::playing; }
    [[nodiscard]] std::chrono::milliseconds position() const { return _position; }
    [[nodiscard]] std::chrono::milliseconds duration() const { return _duration; }
    /// The chapter file of the passage that the engine holds.
    [[nodiscard]] int segment() const { return _segment; }
    /// The verse being read aloud.
    [[nodiscard]] int ttsVerseIndex() const { return _ttsVerseIndex; }
    /// A stretch being played on its own, after which the player returns to its start.
    [[nodiscard]] const std::optional<VerseWindow>& previewWindow() const { return _previewWindow; }

    /// Whether an engine position at `ms` is the engine catching up rather than news: while not
    /// playing, one that lies at most a millisecond below the shown position.
    [[nodiscard]] bool isSettlingAt(qint64 ms) const;

    void setState(PlayerState state);
    void setPosition(std::chrono::milliseconds position);

    /// Without a signal: the caller shows the change.
    void holdState(PlayerState state) { _state = state; }
    void holdPosition(std::chrono::milliseconds position) { _position = position; }
    void setDuration(std::chrono::milliseconds duration) { _duration = duration; }
    void setSegment(int segment) { _segment = segment; }
    void setTtsVerseIndex(int index) { _ttsVerseIndex = index; }
    void setPreviewWindow(std::optional<VerseWindow> window) { _previewWindow = window; }
    [[nodiscard]] std::optional<VerseWindow> takePreviewWindow();

signals:
    /// The state changed.
    void changed();
    /// The playhead moved.
    void positionChanged();

private:
    PlayerState _state = PlayerState::stopped;
    std::chrono::milliseconds _position{};
    std::chrono::milliseconds _duration{};
    int _segment = 0;
    int _ttsVerseIndex = 0;
    std::optional<VerseWindow> _previewWindow;
};

} // namespace orvel
