/*
 * Declares an engine that owns its player, and keeps the state by which overlapping calls find
 * each other: two optional promises and a count of starts.
 */
#pragma once

#include "services/playback/playback_audio_engine.h"
#include "utils/promise.h"

#include <memory>

namespace orvel {

class ScreenWakeService;

/// The engine over a platform player. Pauses and stops that overlap become one.
class PlatformPlaybackAudioEngine final : public PlaybackAudioEngine {
    Q_OBJECT

public:
    PlatformPlaybackAudioEngine(std::unique_ptr<AudioPlayer> player, ScreenWakeService& screenWake);
    ~PlatformPlaybackAudioEngine() override;

    [[nodiscard]] PlayerState state() const override;
    [[nodiscard]] std::optional<std::chrono::milliseconds> getDuration() const override;

    [[nodiscard]] QCoro::Task<> setSource(AudioSource source) override;
    [[nodiscard]] QCoro::Task<> play(AudioSource source,
                                     std::chrono::milliseconds from = {}) override;
    void preload(AudioSource source, std::chrono::milliseconds from) override;
    [[nodiscard]] QCoro::Task<> pause() override;
    [[nodiscard]] QCoro::Task<> resume() override;
    [[nodiscard]] QCoro::Task<> stop() override;
    [[nodiscard]] QCoro::Task<> seek(std::chrono::milliseconds position) override;
    [[nodiscard]] QCoro::Task<> setPlaybackRate(double rate) override;
    [[nodiscard]] QCoro::Task<> release() override;

private:
    // Called by setSource, play and resume before they reach the player; preload and seek leave
    // pending operations alone.
    void forgetPendingOperations();
    [[nodiscard]] QCoro::Task<> releaseAfter(QCoro::Task<> pendingStop);

    std::unique_ptr<AudioPlayer> _player;
    // Used up to the destructor, so the service must outlive the engine.
    ScreenWakeService& _screenWake;
    // Stays set after it has settled, so its presence alone does not mean that a pause is running.
    std::optional<Promise<>> _pendingPause;
    std::optional<Promise<>> _pendingStopOrRelease;
    // Compared only for equality, with the value from when a release began to wait.
    quint64 _starts = 0;
};

} // namespace orvel
