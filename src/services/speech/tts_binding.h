#pragma once

#include "platform/speech/speech_engine.h"
#include "services/speech/tts_voice.h"
#include "utils/literals.h"
#include "utils/promise.h"

#include <chrono>
#include <memory>

namespace orvel {

class SpeechDevices;

/// What all speech services of an application have in common.
struct TtsEnvironment {
    SpeechDevices& devices;
    /// Asks the next initialisation to shake a stuck engine loose.
    bool kickEngine = false;
    /// How long an engine may take over a call.
    std::chrono::milliseconds channelBound = std::chrono::seconds(2);
    /// The same for `speak`, and for the stop before it.
    std::chrono::milliseconds speakChannelBound = std::chrono::seconds(10);
};

/// The engine's rate for the application's, where 1 is normal speed.
[[nodiscard]] double engineRateFor(double speechRate);

/// Whether an engine's error says that its service is gone, not that one utterance went wrong.
[[nodiscard]] bool isEngineServiceFailure(const QString& error);

/// The half of `TtsService` that holds the engine: its readiness, locale, voices and rate. No call
/// of the engine is waited for beyond its bound, and none throws.
class TtsBinding final : public QObject {
    Q_OBJECT

public:
    enum class Outcome { answered, timedOut, failed };

    explicit TtsBinding(TtsEnvironment& environment) : _environment(environment) {}

    /// Never while a rebind has yet to give the fresh engine the rate and the voice.
    [[nodiscard]] bool isReady() const { return _ready && !_rebinding; }
    [[nodiscard]] const QString& locale() const { return _locale; }
    [[nodiscard]] double speechRate() const { return _speechRate; }
    [[nodiscard]] double engineRate() const { return _engineRate; }
    [[nodiscard]] bool voicesReported() const { return _report.has_value(); }
    [[nodiscard]] QList<TtsVoice> voices() const;
    [[nodiscard]] const std::optional<TtsVoice>& selectedVoice() const { return _selectedVoice; }
    [[nodiscard]] bool hasVoiceForLocale(const QString& locale) const;

    [[nodiscard]] QCoro::Task<bool> initialize(QString locale);
    [[nodiscard]] QCoro::Task<> setLocale(QString locale);
    [[nodiscard]] QCoro::Task<> setVoice(std::optional<TtsVoice> voice);
    [[nodiscard]] QCoro::Task<> setSpeechRate(double rate);
    /// Drops the engine and binds a fresh one with the same settings.
    [[nodiscard]] QCoro::Task<bool> rebind();

    /// None when the engine did not answer.
    [[nodiscard]] QCoro::Task<std::optional<SpeakResult>> speak(QString text);
    [[nodiscard]] QCoro::Task<Outcome> pause();
    [[nodiscard]] QCoro::Task<Outcome> stop(std::chrono::milliseconds bound);

    void markEngineUnavailable();
    /// An engine that speaks is alive, even if it once answered too late.
    void noteEngineStarted();

signals:
    void engineBound(orvel::SpeechEngine* engine);
    void changed();
    /// Readiness or the voice list changed.
    void voicesChanged();
    /// The voice or the rate is no longer that of an utterance under way.
    void settingsChanged();

private:
    using Call = std::function<QCoro::Task<>(SpeechEngine&)>;

    [[nodiscard]] QCoro::Task<Outcome> call(Call request);
    [[nodiscard]] QCoro::Task<Outcome> call(Call request, std::chrono::milliseconds bound);
    template <typename T>
    [[nodiscard]] QCoro::Task<std::optional<T>>
    ask(std::function<QCoro::Task<T>(SpeechEngine&)> request, std::chrono::milliseconds bound);
    [[nodiscard]] QCoro::Task<std::optional<bool>> setEngineLanguage(QString locale);
    [[nodiscard]] QCoro::Task<std::optional<QList<EngineVoice>>> listEngineVoices();

    [[nodiscard]] QCoro::Task<> bind();
    [[nodiscard]] QCoro::Task<> kickNativeEngine();
    [[nodiscard]] QCoro::Task<bool> applyRateVolumeAndPitch();
    [[nodiscard]] QCoro::Task<Outcome> applyRate();
    [[nodiscard]] QCoro::Task<> applySelectedVoice();
    [[nodiscard]] QCoro::Task<> setLanguageWithFallback(QString locale);
    [[nodiscard]] QCoro::Task<bool> loadVoices();
    void setReady(bool ready);
    /// Tells of the readiness or the voices, or holds that back until a rebind is done.
    void tellVoicesChanged();
    void endRebind();

    TtsEnvironment& _environment;
    std::unique_ptr<SpeechEngine> _engine;
    std::optional<Promise<bool>> _initialization;
    bool _ready = false;
    bool _channelTimedOut = false;
    bool _rebinding = false;
    bool _voicesNewsHeld = false;

    QString _locale = u"en-US"_s;
    double _speechRate = 1;
    double _engineRate = engineRateFor(1);
    std::optional<VoiceReport> _report;
    std::optional<TtsVoice> _selectedVoice;
};

} // namespace orvel
