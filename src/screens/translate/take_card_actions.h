#pragma once

#include "models/takes/translation_recording.h"

#include <functional>

namespace orvel {

/// What a take's card leaves to the screen around it.
struct TakeCardActions {
    using OnTake = std::function<void(const TranslationRecording&)>;

    OnTake editAudio{};
    OnTake importMarkers{};
};

} // namespace orvel
