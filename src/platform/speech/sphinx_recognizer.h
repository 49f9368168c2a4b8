#pragma once

#include "platform/speech/speech_recognizer.h"
#include "utils/promise.h"

#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace orvel {

class Microphone;
class SphinxDecoder;

/// English dictation over PocketSphinx. The model is loaded on a worker at the first `listen`,
/// while the first words already queue up behind it, and is given back after a while of disuse.
class SphinxRecognizer final : public SpeechRecognizer {
    Q_OBJECT

public:
    explicit SphinxRecognizer(std::unique_ptr<Microphone> microphone);
    ~SphinxRecognizer() override;

    [[nodiscard]] QCoro::Task<bool> initialize() override;
    [[nodiscard]] bool supportsLocale(const QString& localeId) const override;
    [[nodiscard]] QCoro::Task<> listen(SpeechListenOptions options,
                                       ResultHandler onResult) override;
    [[nodiscard]] QCoro::Task<> stop() override;
    [[nodiscard]] QCoro::Task<> cancel() override;

    [[nodiscard]] bool isListening() const override { return _phase == Phase::listening; }
    [[nodiscard]] std::optional<SpeechRecognitionError> lastError() const override {
        return _lastError;
    }

private:
    enum class Phase { idle, opening, listening, finishing };

    void prepareDecoder();
    void decode(const QList<qint16>& samples);
    [[nodiscard]] QCoro::Task<> finish();
    void fail(SpeechRecognitionError error);
    void endSession();
    void announce(SpeechRecognizerStatus status);

    /// Queues `work` for the worker, which skips it once the present session has ended.
    void onWorker(std::function<void(quint64 session)> work);
    /// From the worker: runs `event` here, unless the session has ended meanwhile.
    void deliver(quint64 session, std::function<void()> event);

    std::unique_ptr<Microphone> _microphone;
    Phase _phase = Phase::idle;
    std::atomic<quint64> _session = 0;
    Promise<> _sessionEnded;
    ResultHandler _onResult;
    std::optional<std::chrono::milliseconds> _pauseFor;
    std::optional<SpeechRecognitionError> _lastError;
    QTimer _unloadTimer;

    /// Touched only by the worker.
    std::unique_ptr<SphinxDecoder> _decoder;
    /// One thread, so that work is done in order.
    QThreadPool _worker;
};

} // namespace orvel
