#pragma once

#include "views/context/view_context.h"

namespace orvel {

class PlaybackServices;
class SpeechServices;

/// What the views that read a text aloud use.
struct ReadAloudContext : ViewContext {
    PlaybackServices& playback;
    SpeechServices& speech;
};

} // namespace orvel
