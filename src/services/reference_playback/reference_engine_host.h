#pragma once

#include "models/references/reference_audio.h"
#include "platform/audio/audio_player.h"
#include "utils/task.h"

#include <optional>

namespace orvel {

/// What playing a reference on its player's engine needs of the player.
class ReferenceEngineHost {
public:
    [[nodiscard]] virtual const ReferenceAudio& reference() const = 0;
    /// What to play for content audio at the address; none where it may not be played.
    [[nodiscard]] virtual std::optional<AudioSource> contentAudioSource(const QString& address) = 0;
    virtual void claimPlaybackFocus() = 0;
    /// A stop is under way; positions mean nothing meanwhile.
    [[nodiscard]] virtual bool isStopping() const = 0;
    /// The stretch being played on its own reached its end.
    [[nodiscard]] virtual QCoro::Task<> finishVersePreview() = 0;
    /// A start that nothing overtook has begun; another player may have taken playback meanwhile.
    [[nodiscard]] virtual QCoro::Task<> startedPlaying() = 0;

protected:
    ~ReferenceEngineHost() = default;
};

} // namespace orvel
