#pragma once

#include <QString>

#include <chrono>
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

/// The times after which the tab gives up on a start. Tests shorten them.
struct UnderstandPlaybackTimings {
    /// A remote stream of scripture that reports no position within this time is dead.
    std::chrono::milliseconds streamStartLimit{6000};
    /// Reading aloud that the speech engine has not begun within this time is abandoned.
    std::chrono::milliseconds ttsStartLimit{2000};
    /// How often the estimated position of scripture read aloud moves.
    std::chrono::milliseconds ttsTickInterval{200};
};

} // namespace orvel
