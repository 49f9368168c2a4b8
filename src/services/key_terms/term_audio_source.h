#pragma once

#include "platform/audio/audio_source.h"

#include <optional>

namespace orvel {

enum class TermAudioKind {
    /// The team's own rendering or remark.
    recording,
    /// The audio of the source word. A received term brings this reference with it, unchecked.
    source,
};

/// What to play for a term's audio; none when it is not on this device. Source audio counts as
/// missing unless it is a web address or a file of the installed content.
[[nodiscard]] std::optional<AudioSource> sourceForTermPlayback(const QString& path,
                                                               TermAudioKind kind,
                                                               const QString& supportFolder,
                                                               const QString& resourceRoot);

} // namespace orvel
