#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace orvel {

class ConnectivityProvider;
class ContentCacheProvider;
class OrvelAppState;
class PlaybackServices;
class ReferenceAudioSources;
class TtsService;

/// What the study tab's playback is given once.
struct UnderstandPlaybackServices {
    PlaybackServices& playback;
    /// The one speech service of the application.
    TtsService& tts;
    /// The rates, the source preference, the shown-text choices and the active project.
    OrvelAppState& state;
    const ConnectivityProvider& connectivity;
    /// Local files, cached copies and streams of content audio.
    ReferenceAudioSources& sources;
    /// Downloads of a study step's audio for offline use.
    ContentCacheProvider& cache;
    /// The folder that installed content lives in, asked afresh at each use; none when unknown.
    std::function<std::optional<QString>()> resourceRoot;
    /// The language code of a translation (its code as stored); empty when it is not installed.
    std::function<QString(const QString& translation)> translationLanguage;
};

} // namespace orvel
