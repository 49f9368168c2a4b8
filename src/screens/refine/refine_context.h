#pragma once

#include "views/key_terms/key_terms_context.h"

namespace orvel {

class FileDialogs;
class IdentityService;

/// What the Refine tab uses.
struct RefineContext : ViewContext {
    const Clock& clock;
    PlaybackServices& playback;
    const RecordingServices& recording;
    IdentityService& identity;
    FileDialogs& fileDialogs;
    KeyTermsContext keyTerms;
};

} // namespace orvel
