#pragma once

#include "platform/audio/audio_source.h"
#include "utils/remote_url.h"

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

    /// Whether the address plays without the network: anything but a web address, or one whose
    /// copy is on the device.
    [[nodiscard]] bool playsOffline(const QString& address) const {
        const auto remote = normalizedRemoteHttpUrl(address);
        return !remote || isCached(*remote);
    }
};

} // namespace orvel
