#pragma once

#include "platform/audio/audio_source.h"
#include "services/reference_playback/playback_core_services.h"
#include "services/reference_playback/reference_engine_host.h"
#include "utils/task.h"

#include <QObject>

#include <chrono>

namespace orvel {

class ReferencePlayhead;
class SharedEngine;

/// A reference that its player plays as one file: a take from its local file, only while the
/// file exists, and any other audio through the content cache, as a file, a cached copy or a
/// stream. It moves the engine to a time, playing or paused, and shows the engine's positions; a
/// start gives way when another player took playback before the engine said it plays.
class SingleFileAudio final : public QObject {
    Q_OBJECT

public:
    SingleFileAudio(PlaybackCoreServices services, ReferencePlayhead& playhead,
                    SharedEngine& engine, ReferenceEngineHost& host, QObject* parent = nullptr);

    /// Moves a take to the time, playing or paused; nothing when its file is gone.
    [[nodiscard]] QCoro::Task<> positionRecording(qint64 ms, bool play);
    /// Moves any other audio to the time, playing or paused.
    [[nodiscard]] QCoro::Task<> positionGenericAudio(qint64 ms, bool play);
    /// An engine position of a reference that is not a passage.
    void handlePosition(std::chrono::milliseconds position);

signals:
    /// The length changed.
    void changed();

private:
    [[nodiscard]] QCoro::Task<> positionLoadable(AudioSource source, qint64 target, bool play);
    [[nodiscard]] QCoro::Task<> applyPlaybackRate();
    void handleRecordingPosition(std::chrono::milliseconds position);

    PlaybackCoreServices _services;
    ReferencePlayhead& _playhead;
    SharedEngine& _engine;
    ReferenceEngineHost& _host;
};

} // namespace orvel
