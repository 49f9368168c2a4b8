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
    [[nodiscard]] const Playhead& at() const override { return _at; }

    void setState(PlayerState state) override;
    void setPosition(std::chrono::milliseconds position);
    /// Says the place before the state.
    void showAt(PlayerState state, std::chrono::milliseconds position,
                std::chrono::milliseconds duration) override;
    /// Says the place; a new duration shows with the caller's next `changed`.
    void moveTo(std::chrono::milliseconds position, std::chrono::milliseconds duration) override {
        _at.duration = duration;
        setPosition(position);
    }

    /// Without a signal: the caller shows the change.
    void holdState(PlayerState state) { _at.state = state; }
    void holdPosition(std::chrono::milliseconds position) { _at.position = position; }
    void setDuration(std::chrono::milliseconds duration) { _at.duration = duration; }
    void setSegment(int segment) override { _at.segment = segment; }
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
