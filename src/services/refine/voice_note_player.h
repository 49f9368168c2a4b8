#pragma once

#include "services/playback/take_player.h"

namespace orvel {

/// Plays one voice note. It has no engine until it first plays, since a thread holds many.
class VoiceNotePlayer : public QObject {
    Q_OBJECT

public:
    /// Without an owner id it plays alongside whatever else is playing.
    explicit VoiceNotePlayer(PlaybackServices& services, const QString& ownerId = {});
    ~VoiceNotePlayer() override;

    /// Another note stops the one before.
    void setNote(const QString& path, qint64 durationMs);

    [[nodiscard]] bool isPlaying() const { return _player.isPlaying(); }
    [[nodiscard]] qint64 positionMs() const { return _player.positionMs(); }
    [[nodiscard]] qint64 durationMs() const { return _player.storedDurationMs(); }
    [[nodiscard]] double playbackRate() const { return _player.rate(); }

    void togglePlay();
    void pause();
    void seekTo(qint64 positionMs);
    void cyclePlaybackRate();
    /// Once this has ended, the file may be deleted.
    [[nodiscard]] QCoro::Task<> stop();

signals:
    void changed();

private:
    TakePlayer _player;
};

} // namespace orvel
