#pragma once

#include "platform/audio/microphone.h"
#include "services/recording/recording_failure.h"

#include <QString>

#include <chrono>
#include <optional>

namespace orvel {

/// A snapshot of the take engine.
struct EditorState {
    bool isRecording = false;
    /// Recording can be resumed: true once anything was recorded, loaded or restored.
    bool isPaused = false;
    bool isPlaying = false;
    std::chrono::microseconds totalDuration{};
    /// Of the active segments.
    qsizetype segmentCount = 0;
    bool hasMergedOutput = false;
    bool isPreparingPreview = false;

    bool operator==(const EditorState&) const = default;
};

/// A failure of the take engine that came while it ran, not as the answer to a call.
struct EditorError {
    enum class Kind {
        /// The microphone or FFmpeg failed midway. What was captured is kept.
        recordingInterrupted,
        pauseRecording,
        playback,
    };

    Kind kind{};
    /// Why, in the words of what failed.
    QString cause;
    /// Set when it was the microphone, which the interface has words of its own for.
    std::optional<MicrophoneException::Reason> microphone;
    /// Set when the recording's file could not be written, which the interface has words for too.
    std::optional<CaptureFailure> capture;

    /// What failed, and why.
    [[nodiscard]] QString message() const;
};

} // namespace orvel
