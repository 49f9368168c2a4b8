/*
 * Builds the text of a failure from a prefix chosen by its kind, then the cause unchanged.
 */
#include "services/recording/editor_state.h"

#include "utils/literals.h"

namespace orvel {

QString EditorError::message() const {
    switch (kind) {
    case Kind::recordingInterrupted:
        return "Recording was interrupted: "_L1 + cause;
    case Kind::pauseRecording:
        return "Failed to pause recording: "_L1 + cause;
    case Kind::playback:
        return "Failed to play: "_L1 + cause;
    }
    // A new kind needs its own case: getting here is undefined behaviour.
    Q_UNREACHABLE();
}

} // namespace orvel
