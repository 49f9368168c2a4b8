#pragma once

#include "models/references/verse_window.h"
#include "platform/audio/audio_player.h"
#include "services/reference_playback/preserved_playback_state.h"

#include <QtGlobal>

#include <chrono>
#include <optional>
#include <utility>

namespace orvel {

/// Where a player is, for either host: its state, its playhead on the reference's own timeline,
/// the chapter file of a passage that the engine holds, the verse being read aloud, and a stretch
/// being played on its own, after which the player returns to its start.
struct Playhead {
    /// Playing or paused: a source is loaded.
    [[nodiscard]] static bool isLoaded(PlayerState state) {
        return state == PlayerState::playing || state == PlayerState::paused;
    }

    [[nodiscard]] bool isPlaying() const { return state == PlayerState::playing; }
    /// Whether an engine position at `ms` is the engine catching up rather than news: while not
    /// playing, one that lies at most a millisecond below the shown position.
    [[nodiscard]] bool isSettlingAt(qint64 ms) const;
    /// The saved state with this playhead's state, place, chapter file and verse over it.
    [[nodiscard]] PreservedPlaybackState over(PreservedPlaybackState saved) const;
    [[nodiscard]] std::optional<VerseWindow> takePreviewWindow() {
        return std::exchange(previewWindow, std::nullopt);
    }

    PlayerState state = PlayerState::stopped;
    std::chrono::milliseconds position{};
    std::chrono::milliseconds duration{};
    int segment = 0;
    int ttsVerseIndex = 0;
    std::optional<VerseWindow> previewWindow;
};

/// A host's playhead as the shared cores move it. `setState` and `showAt` say so at once; the
/// other setters change a value that the host shows with its next change.
class LivePlayhead {
public:
    [[nodiscard]] static bool isLoaded(PlayerState state) { return Playhead::isLoaded(state); }

    [[nodiscard]] virtual const Playhead& at() const = 0;
    [[nodiscard]] PlayerState state() const { return at().state; }
    [[nodiscard]] bool isPlaying() const { return at().isPlaying(); }
    [[nodiscard]] std::chrono::milliseconds position() const { return at().position; }
    [[nodiscard]] std::chrono::milliseconds duration() const { return at().duration; }
    /// The chapter file of the passage that the engine holds.
    [[nodiscard]] int segment() const { return at().segment; }
    /// The verse being read aloud.
    [[nodiscard]] int ttsVerseIndex() const { return at().ttsVerseIndex; }
    /// A stretch being played on its own, after which the player returns to its start.
    [[nodiscard]] const std::optional<VerseWindow>& previewWindow() const {
        return at().previewWindow;
    }
    [[nodiscard]] bool isSettlingAt(qint64 ms) const { return at().isSettlingAt(ms); }

    virtual void setSegment(int segment) = 0;
    virtual void setTtsVerseIndex(int index) = 0;
    virtual void setPreviewWindow(std::optional<VerseWindow> window) = 0;
    virtual void setState(PlayerState state) = 0;
    /// Puts the playhead in `state` at `position` of `duration`.
    virtual void showAt(PlayerState state, std::chrono::milliseconds position,
                        std::chrono::milliseconds duration) = 0;
    /// Moves the playhead to `position` of `duration`, keeping its state.
    virtual void moveTo(std::chrono::milliseconds position, std::chrono::milliseconds duration) = 0;

protected:
    ~LivePlayhead() = default;
};

} // namespace orvel
