#pragma once

#include "platform/audio/audio_source.h"

#include <QString>

#include <optional>

namespace orvel {

struct PlaybackCoreServices;
class ReferenceAudioSources;

/// Whether content audio may be played: a web address, or a file under the resource root. The
/// addresses come from installed content, which names no other file of the device to play.
[[nodiscard]] bool isPlayableContentAudio(const QString& address,
                                          const std::optional<QString>& resourceRoot);

/// What to play for content audio at `address`; none where it may not be played.
[[nodiscard]] std::optional<AudioSource>
playableContentAudioSource(const QString& address, const std::optional<QString>& resourceRoot,
                           ReferenceAudioSources& sources);
/// Whether the content audio at `url` gives way to reading aloud in `locale`, as the user's
/// source preference, the cache and the connection decide now. An empty `url`, or one that may not
/// be played, is no recording.
[[nodiscard]] bool readContentAloudInstead(const QString& url,
                                           const std::optional<QString>& resourceRoot,
                                           const QString& locale,
                                           const PlaybackCoreServices& services);

} // namespace orvel
