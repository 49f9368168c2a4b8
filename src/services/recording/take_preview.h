#pragma once

#include "models/recording/audio_segment.h"
#include "services/playback/playback_audio_engine.h"

#include <memory>

namespace orvel {

/// Plays unsaved work straight from its segments, with no merge first.
class TakePreview final : public QObject {
    Q_OBJECT

public:
    /// Whether the segments are the whole take, or were trimmed to where a portion ends.
    enum class Extent { wholeTake, portion };

    explicit TakePreview(std::unique_ptr<PlaybackAudioEngine> player);

    [[nodiscard]] PlaybackAudioEngine& player() const { return *_player; }
    [[nodiscard]] bool isPreparing() const { return _preparing; }

    [[nodiscard]] QCoro::Task<> play(QList<AudioSegment> segments, std::chrono::microseconds from,
                                     Extent extent);
    /// Also lets go of the files.
    [[nodiscard]] QCoro::Task<> stop();

signals:
    /// In the player's state, or in whether the preview is being prepared.
    void changed();
    void portionEnded();
    void completed();
    void failed(const QString& reason);

private:
    std::unique_ptr<PlaybackAudioEngine> _player;
    Extent _extent = Extent::wholeTake;
    bool _preparing = false;
    quint64 _generation = 0;
};

} // namespace orvel
