#pragma once

#include "services/reference_playback/playback_core_services.h"

#include <QString>

#include <functional>
#include <optional>

namespace orvel {

class ContentCacheProvider;

/// What the study tab's playback is given once.
struct UnderstandPlaybackServices {
    PlaybackCoreServices core;
    /// Downloads of a study step's audio for offline use.
    ContentCacheProvider& cache;
    /// The folder that installed content lives in, asked afresh at each use; none when unknown.
    std::function<std::optional<QString>()> resourceRoot;
    /// The language code of a translation (its code as stored); empty when it is not installed.
    std::function<QString(const QString& translation)> translationLanguage;
};

} // namespace orvel
