#pragma once

#include "services/reference_playback/playhead.h"

#include <QObject>

namespace orvel {

/// The playhead of a reference player, which says when it changes: `setState` and `setPosition`
/// say so at once; the other setters change a value that the caller shows with its next
/// `changed`.
class ReferencePlayhead final : public QObject, public LivePlayhead {
    Q_OBJECT

public:
    [[nodiscard]] static bool isLoaded(PlayerState state) { return Playhead::isLoaded(state); }

    [[nodiscard]] const Playhead& at() const override { return _at; }
    [[nodiscard]] PlayerState state() const { return _at.state; }
    [[nodiscard]] bool isPlaying() const { return _at.isPlaying(); }
    [[nodiscard]] std::chrono::milliseconds position() const { return _at.position; }
    [[nodiscard]] std::chrono::milliseconds duration() const { return _at.duration; }
    /// The chapter file of the passage that the engine holds.
    [[nodiscard]] int segment() const { return _at.segment; }
    /// The verse being read aloud.
    [[nodiscard]] int ttsVerseIndex() const { return _at.ttsVerseIndex; }
    /// A stretch being played on its own, after which the player returns to its start.
    [[nodiscard]] const std::optional<VerseWindow>& previewWindow() const {
        return _at.previewWindow;
    }
    [[nodiscard]] bool isSettlingAt(qint64 ms) const { return _at.isSettlingAt(ms); }

    void setState(PlayerState state) override;
    void setPosition(std::chrono::milliseconds position);
    /// Says the place before the state.
    void showAt(PlayerState state, std::chrono::milliseconds position,
                std::chrono::milliseconds duration) override;

    /// Without a signal: the caller shows the change.
    void holdState(PlayerState state) { _at.state = state; }
    void holdPosition(std::chrono::milliseconds position) { _at.position = position; }
    void setDuration(std::chrono::milliseconds duration) { _at.duration = duration; }
    void setSegment(int segment) { _at.segment = segment; }
    void setTtsVerseIndex(int index) override { _at.ttsVerseIndex = index; }
    void setPreviewWindow(std::optional<VerseWindow> window) override {
        _at.previewWindow = window;
    }
    [[nodiscard]] std::optional<VerseWindow> takePreviewWindow() { return _at.takePreviewWindow(); }

signals:
    /// The state changed.
    void changed();
    /// The playhead moved.
    void positionChanged();

private:
    Playhead _at;
};

} // namespace orvel
