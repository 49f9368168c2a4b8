#pragma once

#include "platform/audio/audio_source.h"
#include "utils/task.h"

#include <QObject>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace orvel {

enum class PlayerState { stopped, playing, paused, completed };

/// A source could not be opened or played.
class PlaybackException : public std::runtime_error {
public:
    explicit PlaybackException(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

/// Plays one source at a time, keeping its pitch at every speed.
///
/// Operations take effect in the order of the calls, awaited or not, and end after the signals
/// that they cause. One that a later call overtakes ends quietly. Signals come from the event
/// loop, never from inside a call.
class AudioPlayer : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] virtual PlayerState state() const = 0;
    /// None until the source has been opened.
    [[nodiscard]] virtual std::optional<std::chrono::milliseconds> getDuration() const = 0;

    /// Opens a source without starting it. Throws `PlaybackException`.
    [[nodiscard]] virtual QCoro::Task<> setSource(AudioSource source) = 0;
    /// Ends once the sound has started. Throws `PlaybackException`.
    [[nodiscard]] virtual QCoro::Task<> play(AudioSource source,
                                             std::chrono::milliseconds from = {}) = 0;
    /// Gets ready to play `source` from `from` next, beside the source that plays now, so that a
    /// `play` of exactly that starts without the wait for it to open. A `play` of anything else
    /// and `release` drop it.
    virtual void preload(AudioSource source, std::chrono::milliseconds from) = 0;
    [[nodiscard]] virtual QCoro::Task<> pause() = 0;
    /// Plays the source on from the playhead. Throws `PlaybackException`.
    [[nodiscard]] virtual QCoro::Task<> resume() = 0;
    /// Keeps the source, and puts the playhead back to its start.
    [[nodiscard]] virtual QCoro::Task<> stop() = 0;
    [[nodiscard]] virtual QCoro::Task<> seek(std::chrono::milliseconds position) = 0;
    /// 1 is normal speed. The rate holds for later sources too.
    [[nodiscard]] virtual QCoro::Task<> setPlaybackRate(double rate) = 0;
    /// Stops and forgets the source. When this has ended, its file may be deleted.
    [[nodiscard]] virtual QCoro::Task<> release() = 0;

signals:
    void playerStateChanged(orvel::PlayerState state);
    /// About every 20 ms while playing, and after a seek.
    void positionChanged(std::chrono::milliseconds position);
    void durationChanged(std::chrono::milliseconds duration);
    /// The source has played to its end. Follows the change to `completed`.
    void playerCompleted();
    /// Playback broke off after it had started. Follows the change to `stopped`.
    void playerFailed(const QString& reason);
};

} // namespace orvel
