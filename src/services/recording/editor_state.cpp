#include "services/recording/editor_state.h"

#include "utils/literals.h"

namespace orvel {

QString EditorError::message() const {
    switch (kind) {
    case Kind::startRecording:
        return "Failed to start recording: "_L1 + cause;
    case Kind::startInsertRecording:
        return "Failed to start insert recording: "_L1 + cause;
    case Kind::recordingInterrupted:
        return "Recording was interrupted: "_L1 + cause;
    case Kind::pauseRecording:
        return "Failed to pause recording: "_L1 + cause;
    case Kind::extractAudioRange:
        return u"Failed to extract audio range"_s;
    case Kind::insertAudioFile:
        return "Failed to insert audio: "_L1 + cause;
    case Kind::noSegments:
        return u"No segments recorded"_s;
    case Kind::stopRecording:
        return "Failed to stop recording: "_L1 + cause;
    case Kind::playback:
        return "Failed to play: "_L1 + cause;
    }
    Q_UNREACHABLE();
}

} // namespace orvel
