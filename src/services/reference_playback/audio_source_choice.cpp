/*
 * Decides whether content audio plays as a recording or gives way to reading aloud. One path check
 * stands before both answers: an address that fails it yields no source, and reaches the choice as
 * an empty URL. Settings, cache, connection and voice are asked afresh on every call, so two calls
 * may differ.
 */
#include "services/reference_playback/audio_source_choice.h"

#include "models/references/audio_source_preference.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/reference_playback/playback_core_services.h"
#include "services/reference_playback/reference_audio_sources.h"
#include "services/speech/tts_service.h"
#include "services/system/connectivity_provider.h"
#include "utils/remote_url.h"

#include <QDir>

namespace orvel {
namespace {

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

} // namespace

bool isPlayableContentAudio(const QString& address, const std::optional<QString>& resourceRoot) {
    if (isRemoteHttpUrl(address)) {
        return true;
    }
    const QString path = QDir::fromNativeSeparators(address.trimmed());
    // Without a root no local file passes; web addresses were already accepted above.
    if (!resourceRoot || resourceRoot->isEmpty() || !QDir::isAbsolutePath(path)) {
        return false;
    }
    const QString root = QDir::cleanPath(QDir::fromNativeSeparators(*resourceRoot));
    // Cleaning resolves `..` before the comparison: under root `/data/audio`, the path
    // `/data/audio/../x.mp3` becomes `/data/x.mp3` and is refused.
    const QString clean = QDir::cleanPath(path);
    // The closing slash makes the match end at a folder boundary, so root `/data/audio` does not
    // admit `/data/audio2/a.mp3`.
    return clean.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

std::optional<AudioSource> playableContentAudioSource(const QString& address,
                                                      const std::optional<QString>& resourceRoot,
                                                      ReferenceAudioSources& sources) {
    if (!isPlayableContentAudio(address, resourceRoot)) {
        return std::nullopt;
    }
    return sources.audioSource(address);
}

bool readContentAloudInstead(const QString& url, const std::optional<QString>& resourceRoot,
                             const QString& locale, const PlaybackCoreServices& services) {
    return readAloudInstead(isPlayableContentAudio(url, resourceRoot) ? url : QString(), locale,
                            services);
}

} // namespace orvel
