#pragma once

#include "views/kit/ui.h"

// Notices that say why nothing can be heard. Each replaces all that are showing or waiting.

namespace orvel {

class SpeechServices;

/// The audio in this content language is not downloaded, and there is no connection.
void showAudioUnavailableMessage(const Ui& ui, const QString& language);
void showVoiceMissingMessage(const Ui& ui);

/// From now on, says so when reading aloud finds no speakers or dictation no microphone.
void reportSpeechFailures(const Ui& ui, const SpeechServices& speech);

} // namespace orvel
