#pragma once

#include <QString>

namespace orvel {

class ConnectivityProvider;
class OrvelAppState;
class ReferenceAudioSources;
class TtsService;

/// What the choice between a reference's recording and reading it aloud is made from.
struct AudioSourceChoiceServices {
    const OrvelAppState& state;
    const ConnectivityProvider& connectivity;
    const ReferenceAudioSources& sources;
    const TtsService& tts;
};

/// Whether the recording at `url` gives way to reading aloud in `locale`, as the user's source
/// preference, the cache and the connection decide now. An empty `url` is no recording.
[[nodiscard]] bool readAloudInstead(const QString& url, const QString& locale,
                                    const AudioSourceChoiceServices& services);

} // namespace orvel
