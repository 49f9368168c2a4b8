#pragma once

#include "platform/network/http_client.h"
#include "services/content/content_cache_service.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/reference_playback/cached_reference_audio_sources.h"
#include "services/reference_playback/understand_playback_controller.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/network/test_authority.h"
#include "support/playback/playback_rig.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/literals.h"

namespace orvel::test {

/// The content cache that the Understand tab takes its audio through, over an install, with the
/// folder of installed content in `root`.
struct ContentAudioRig {
    explicit ContentAudioRig(TestInstall& install)
        : cacheService(install.preferences(), install.folders(), storage, http, clock),
          root(install.supportPath(u"orvel_resources"_s)) {
        await(cache.initialize());
    }

    ResourceStorageState storage;
    SystemClock clock;
    HttpClient http{{.extraAuthorities = {TestAuthority::shared().certificate()}}};
    ContentCacheService cacheService;
    ContentCacheProvider cache{cacheService};
    CachedReferenceAudioSources sources{cache};
    QString root;
};

/// What the Understand tab's player is made with, over these rigs. `translationLanguage` may be
/// empty.
template <typename Audio>
[[nodiscard]] UnderstandPlaybackServices
understandServices(BasicPlaybackRig<Audio>& player, ContentAudioRig& content,
                   std::function<QString(const QString&)> translationLanguage) {
    return {.core = {.playback = player.rig.playback(),
                     .tts = player.tts,
                     .state = player.install.state(),
                     .connectivity = player.connectivity,
                     .sources = content.sources,
                     .ffmpeg = player.rig.recording().ffmpeg},
            .cache = content.cache,
            .resourceRoot = [&content] { return std::optional(content.root); },
            .translationLanguage = std::move(translationLanguage)};
}

} // namespace orvel::test
