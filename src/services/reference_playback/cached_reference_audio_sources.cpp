/*
 * Looks up reference audio in the cache under one normalized form of a web address, so that asking
 * and fetching agree on the key. An address that does not normalize as remote goes to the cache
 * unchanged, with no copy requested.
 */
#include "services/reference_playback/cached_reference_audio_sources.h"

#include "services/content_cache/content_cache_provider.h"
#include "utils/remote_url.h"

namespace orvel {

bool CachedReferenceAudioSources::isCached(const QString& address) const {
    const auto remote = normalizedRemoteHttpUrl(address);
    return _cache.isCached(remote.value_or(address));
}

AudioSource CachedReferenceAudioSources::audioSource(const QString& address) {
    if (const auto remote = normalizedRemoteHttpUrl(address)) {
        _cache.cacheAudioInBackground(*remote);
        _cache.markUsed(*remote);
        return _cache.audioSource(*remote);
    }
    return _cache.audioSource(address);
}

} // namespace orvel
