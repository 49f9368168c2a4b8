#pragma once

#include "platform/audio/audio_player.h"

#include <memory>

namespace orvel {

class PlaybackAudioEngine;
class PlaybackOwner;
class PlaybackServices;

/// Plays one voice note. It has no engine until it first plays, since a thread holds many.
class VoiceNotePlayer : public QObject {
    Q_OBJECT

public:
    /// Without an owner id it plays alongside whatever else is playing.
    explicit VoiceNotePlayer(PlaybackServices& services, const QString& ownerId = {});
    ~VoiceNotePlayer() override;

    /// Another note stops the one before.
    void setNote(const QString& path, qint64 durationMs);

    [[nodiscard]] bool isPlaying() const { return _state == PlayerState::playing; }
    [[nodiscard]] qint64 positionMs() const { return _positionMs; }
    [[nodiscard]] qint64 durationMs() const { return _durationMs; }
    [[nodiscard]] double playbackRate() const { return _rate; }

    void togglePlay();
    void pause();
    void seekTo(qint64 positionMs);
    void cyclePlaybackRate();
    /// Once this has ended, the file may be deleted.
    [[nodiscard]] QCoro::Task<> stop();

signals:
    void changed();

private:
    [[nodiscard]] PlaybackAudioEngine& engine();
    QCoro::Task<> watchOpening(QCoro::Task<> opening);
    void enter(PlayerState state, qint64 positionMs);

    PlaybackServices& _services;
    std::unique_ptr<PlaybackAudioEngine> _engine;
    std::unique_ptr<PlaybackOwner> _owner;
    QString _path;
    qint64 _durationMs = 0;
    qint64 _positionMs = 0;
    double _rate = 1;
    PlayerState _state = PlayerState::stopped;
};

} // namespace orvel
