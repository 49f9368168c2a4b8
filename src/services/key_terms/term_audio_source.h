#pragma once

#include "platform/audio/audio_source.h"

#include <optional>

namespace orvel {

class ContentCacheProvider;

enum class TermAudioKind {
    /// The team's own rendering or remark.
    recording,
    /// The audio of the source word. A received term brings this reference with it, unchecked.
    source,
};

/// What to play for a term's audio; none when it is not on this device. Source audio counts as
/// missing unless it is a web address or a file of the installed content. A web address plays
/// its copy in the media cache when there is one, and is cached for the next time otherwise.
[[nodiscard]] std::optional<AudioSource>
sourceForTermPlayback(const QString& path, TermAudioKind kind, const QString& supportFolder,
                      const QString& resourceRoot, ContentCacheProvider* cache = nullptr);

/// The file of installed content that a source-word reference names: the reference itself when
/// it really lies in the content bundles or the media cache of the resource root, or else the
/// same place under the current root, for a reference kept from before the root moved. None for
/// any other file, so that a received reference cannot reach the rest of the disk.
[[nodiscard]] std::optional<QString> contentAudioFile(const QString& audioRef,
                                                      const QString& resourceRoot);

} // namespace orvel
