#pragma once

#include "services/recording/audio_editor_service.h"

namespace orvel::test {

class ScriptedAudioDevices;

/// Records one segment of noise that comes in syllables. Unlike a tone, it costs an encoder what a
/// voice does.
void recordSpeechLikeSound(AudioEditorService& editor, ScriptedAudioDevices& devices,
                           std::chrono::minutes length);

} // namespace orvel::test
