#pragma once

#include <QString>

namespace orvel {

struct PlaybackCoreServices;

/// Whether the recording at `url` gives way to reading aloud in `locale`, as the user's source
/// preference, the cache and the connection decide now. An empty `url` is no recording.
[[nodiscard]] bool readAloudInstead(const QString& url, const QString& locale,
                                    const PlaybackCoreServices& services);

} // namespace orvel
