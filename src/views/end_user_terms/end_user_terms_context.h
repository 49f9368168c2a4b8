#pragma once

#include "views/context/view_context.h"

namespace orvel {

class EndUserTermsStore;
class PlaybackServices;
class SpeechServices;

/// What the content terms dialog uses: the stored decision, and the voice that reads it aloud.
struct EndUserTermsContext : ViewContext {
    EndUserTermsStore& endUserTerms;
    PlaybackServices& playback;
    SpeechServices& speech;
};

} // namespace orvel
