#pragma once

#include "platform/audio/audio_source.h"

#include <QString>

namespace orvel {

/// Where the reference player gets the audio behind an address: a local file, a cached copy, or
/// the remote address streamed while a copy is kept.
class ReferenceAudioSources {
public:
    virtual ~ReferenceAudioSources() = default;

    /// Whether a copy of the address is on the device.
    [[nodiscard]] virtual bool isCached(const QString& address) const = 0;
    /// Starts keeping a copy of a remote address in the background, marks it used, and gives
    /// what to play: a file for a local path or a cached copy, else the stream.
    [[nodiscard]] virtual AudioSource audioSource(const QString& address) = 0;
};

} // namespace orvel
