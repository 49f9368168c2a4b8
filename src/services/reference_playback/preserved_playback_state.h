#pragma once

#include "platform/audio/audio_player.h"

#include <QHash>
#include <QString>

#include <chrono>

namespace orvel {

/// Where a reference's player was, kept in memory so that a card that comes back shows paused
/// where it left off.
struct PreservedPlaybackState {
    PlayerState playerState = PlayerState::stopped;
    std::chrono::milliseconds position{};
    std::chrono::milliseconds duration{};
    bool isExpanded = false;
    int currentSegment = 0;
    int scriptureTtsVerseIndex = 0;
    /// -1 when there is no point to resume an inline reading from.
    int ttsSentenceIndex = -1;
    /// In UTF-16 units of the text being read.
    int ttsResumeOffset = 0;

    /// Paused when anything was under way, else stopped.
    [[nodiscard]] PreservedPlaybackState pausedSnapshot() const;
    /// Paused with a sentence to go on from.
    [[nodiscard]] bool isResumableReading() const {
        return playerState == PlayerState::paused && ttsSentenceIndex >= 0;
    }

    bool operator==(const PreservedPlaybackState&) const = default;
};

/// Saved states by reference key.
using PreservedPlaybackStates = QHash<QString, PreservedPlaybackState>;

} // namespace orvel
