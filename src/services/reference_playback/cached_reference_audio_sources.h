#pragma once

#include "services/reference_playback/reference_audio_sources.h"

namespace orvel {

class ContentCacheProvider;

/// Reference audio from the content cache: the copy when there is one, else the stream, of which
/// a copy is then kept.
class CachedReferenceAudioSources final : public ReferenceAudioSources {
public:
    explicit CachedReferenceAudioSources(ContentCacheProvider& cache) : _cache(cache) {}

    [[nodiscard]] bool isCached(const QString& address) const override;
    [[nodiscard]] AudioSource audioSource(const QString& address) override;

private:
    ContentCacheProvider& _cache;
};

} // namespace orvel
