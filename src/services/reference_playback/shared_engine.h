#pragma once

#include "platform/audio/audio_player.h"
#include "services/reference_playback/stream_start_watchdog.h"
#include "utils/task.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

namespace orvel {

class PlaybackAudioEngine;
class PlaybackServices;
class ReferenceAudioSources;

/// What a host's engine needs of the playback around it.
class SharedEngineHost {
public:
    virtual void claimPlaybackFocus() = 0;

protected:
    ~SharedEngineHost() = default;
};

/// The one audio engine that a host's cards share, for either host: lent by the screen or made
/// on first use, its events passed on in order while the host listens, loads and seeks that a
/// newer one overtakes, and the watchdog of a stream that never starts, which the first position
/// past zero calls off.
class SharedEngine final : public QObject {
    Q_OBJECT

public:
    /// A `lent` engine outlives the host; without one the engine is made and owned here.
    SharedEngine(PlaybackServices& playback, SharedEngineHost& host,
                 std::chrono::milliseconds streamStartLimit, PlaybackAudioEngine* lent = nullptr,
                 QObject* parent = nullptr);
    ~SharedEngine() override;

    /// Made on first use.
    [[nodiscard]] PlaybackAudioEngine& engine();
    /// None until something has played.
    [[nodiscard]] PlaybackAudioEngine* ifMade() const;
    [[nodiscard]] PlayerState state() const;
    /// Lets go of the engine, whose events then reach nobody.
    void dispose();
    /// While the host does not listen, the engine's events reach nobody: what the engine still
    /// says of a reference that the host has left is no news.
    void setListening(bool listening) { _listening = listening; }

    /// A load or seek of a scripture segment is under way; the engine's positions are not news.
    [[nodiscard]] bool isPositioning() const { return _isPositioning; }
    void setPositioning(bool positioning) { _isPositioning = positioning; }
    /// Starts a load or seek and returns its generation.
    [[nodiscard]] quint64 beginPositioning() { return ++_generation; }
    /// A newer load or seek, or a parked card, overtook the one of this generation.
    [[nodiscard]] bool isOvertaken(quint64 generation) const { return generation != _generation; }
    /// Ends whatever load or seek is under way: what it still does shows on no card.
    void overtake();
    /// A pause came while a load or seek is under way: it still lands where it was sent, but
    /// paused, and claims no playback.
    void landPaused() { _pausedGeneration = _generation; }
    /// The load or seek of this generation was paused while under way.
    [[nodiscard]] bool landsPaused(quint64 generation) const {
        return generation == _pausedGeneration;
    }

    [[nodiscard]] StreamStartWatchdog& streamWatchdog() { return _streamWatchdog; }
    /// Watches the start of a stream from `address`, which `onDead` gives up on; a local file or
    /// a stream with a cached copy is not watched.
    void watchStreamStart(const QString& address, const ReferenceAudioSources& sources,
                          std::function<void()> onDead);

    /// Seeks the loaded audio and then plays or pauses it, unless later positioning overtook it.
    [[nodiscard]] QCoro::Task<> seekLoaded(std::chrono::milliseconds at, bool play,
                                           quint64 generation);
    /// Claims playback and resumes the paused engine, and a seek under way then lands playing;
    /// false when a load, seek or stop overtook the resume meanwhile. Another player may have
    /// claimed while the engine started again, before anything showed playing that it could pause:
    /// the host gives way after a true.
    [[nodiscard]] QCoro::Task<bool> resume();
    /// Pauses the engine for a card that stops playing; a load or seek under way lands paused.
    [[nodiscard]] QCoro::Task<> pause();
    /// The app's rate, when something has played.
    [[nodiscard]] QCoro::Task<> setPlaybackRate(double rate);

signals:
    void stateChanged(PlayerState state);
    void positionChanged(std::chrono::milliseconds position);
    void durationChanged(std::chrono::milliseconds duration);
    void completed();
    /// The watched stream has started.
    void streamStarted();

private:
    void listen(PlaybackAudioEngine& engine);

    PlaybackServices& _playback;
    SharedEngineHost& _host;
    QPointer<PlaybackAudioEngine> _lent;
    std::unique_ptr<PlaybackAudioEngine> _owned;
    QPointer<PlaybackAudioEngine> _engine;
    StreamStartWatchdog _streamWatchdog;
    bool _listening = true;
    bool _isPositioning = false;
    quint64 _generation = 0;
    quint64 _pausedGeneration = 0;
};

} // namespace orvel
