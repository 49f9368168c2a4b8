#pragma once

#include "platform/speech/speech_engine.h"

#include <QThread>

namespace orvel {

/// The speech engine over eSpeak NG. Loading, synthesis and playback happen on a thread of its own.
/// A pause ends the utterance as a stop does, but is not reported as a cancel.
class EspeakEngine final : public SpeechEngine {
    Q_OBJECT

public:
    EspeakEngine();
    ~EspeakEngine() override;

    [[nodiscard]] QCoro::Task<bool> setLanguage(QString locale) override;
    [[nodiscard]] QCoro::Task<> setVoice(QString name, QString locale) override;
    [[nodiscard]] QCoro::Task<> setSpeechRate(double rate) override;
    [[nodiscard]] QCoro::Task<> setVolume(double volume) override;
    [[nodiscard]] QCoro::Task<> setPitch(double pitch) override;
    [[nodiscard]] QCoro::Task<std::optional<QList<EngineVoice>>> getVoices() override;

    [[nodiscard]] QCoro::Task<SpeakResult> speak(QString text) override;
    [[nodiscard]] QCoro::Task<> pause() override;
    [[nodiscard]] QCoro::Task<> stop() override;

private:
    struct Worker;

    template <typename Work, typename Result = std::invoke_result_t<Work, Worker&>>
    [[nodiscard]] QCoro::Task<Result> onWorker(Work work);
    /// From any thread: runs `event` here, unless the utterance has been ended meanwhile.
    void deliver(quint64 utterance, std::function<void()> event);

    QThread _thread;
    /// Lives on the thread, and is deleted when that ends.
    Worker* _worker;
    quint64 _utterance = 0;
    bool _speaking = false;
};

} // namespace orvel
