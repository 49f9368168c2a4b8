#pragma once

#include "views/kit/ui.h"

namespace orvel {

class SettingsStore;
class TtsService;

struct VoicePickerOptions {
    bool hasHandle = true;
    /// Runs after a choice has been applied and stored.
    std::function<void()> onChanged;
};

/// Lets the user choose among the voices of the service's locale. Opens nothing without any.
void showTtsVoicePicker(const Ui& ui, TtsService& tts, SettingsStore& settings,
                        const VoicePickerOptions& options = {});

} // namespace orvel
