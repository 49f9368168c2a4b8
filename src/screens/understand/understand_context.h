#pragma once

#include "services/reference_player/reference_audio_player_controller.h"
#include "views/content_terms/end_user_terms_context.h"
#include "views/context/installed_content.h"
#include "views/context/view_context.h"

namespace orvel {

class Clock;
class ContentCacheProvider;
class FileDelivery;
class PlaybackServices;

/// What the study view uses.
struct UnderstandContext : ViewContext {
    const Clock& clock;
    PlaybackServices& playback;
    /// The players of source takes, each with an engine of its own.
    ReferencePlayerServices referencePlayer;
    /// What content audio is on the device, and its downloads.
    ContentCacheProvider& contentCache;
    FileDelivery& fileDelivery;
    const EndUserTermsContext& contentTerms;
    /// The Bible text and study content shown for a passage.
    const InstalledContent& content;
};

} // namespace orvel
