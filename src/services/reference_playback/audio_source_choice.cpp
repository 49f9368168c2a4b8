#include "services/reference_playback/audio_source_choice.h"

#include "models/references/audio_source_preference.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/reference_playback/playback_core_services.h"
#include "services/reference_playback/reference_audio_sources.h"
#include "services/speech/tts_service.h"
#include "services/system/connectivity_provider.h"

namespace orvel {

bool readAloudInstead(const QString& url, const QString& locale,
                      const PlaybackCoreServices& services) {
    return audioShouldUseTts({
        .audioUrl = url,
        .preference = services.state.settings().audioSourcePreference(),
        .cached = !url.isEmpty() && services.sources.isCached(url),
        .online = services.connectivity.isOnline(),
        .unmetered = services.connectivity.isUnmetered(),
        .voiceAvailable = services.tts.canSpeak(locale),
    });
}

} // namespace orvel
