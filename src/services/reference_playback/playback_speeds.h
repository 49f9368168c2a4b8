#pragma once

#include "utils/task.h"

#include <QObject>

namespace orvel {

class OrvelAppState;
class SharedEngine;
class TtsService;

/// The speeds of audio and of speech that every card's speed button steps through, for either
/// host: kept in the app's settings and handed at once to the engine, once it has played, or to
/// the speech service.
class PlaybackSpeeds final : public QObject {
    Q_OBJECT

public:
    PlaybackSpeeds(OrvelAppState& state, SharedEngine& engine, TtsService& tts,
                   QObject* parent = nullptr);

    [[nodiscard]] double audioRate() const;
    [[nodiscard]] double speechRate() const;
    [[nodiscard]] QCoro::Task<> cycleAudio();
    [[nodiscard]] QCoro::Task<> cycleSpeech();

signals:
    /// A speed changed.
    void changed();

private:
    OrvelAppState& _state;
    SharedEngine& _engine;
    TtsService& _tts;
};

} // namespace orvel
