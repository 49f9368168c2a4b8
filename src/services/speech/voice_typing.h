#pragma once

#include "platform/speech/speech_recognizer.h"

#include <QPointer>

namespace orvel {

class ScreenWakeService;
class SpeechServices;

/// Dictation into a text field, over the recogniser that all fields share. Keeps the screen awake
/// while it listens, and lets go of the microphone when it is destroyed.
class VoiceTyping final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds usualPause = std::chrono::seconds(3);

    /// Asks the recogniser whether it is available, which loads no model.
    explicit VoiceTyping(SpeechServices& speech);
    ~VoiceTyping() override;

    /// Whether to offer voice typing in this interface language.
    [[nodiscard]] bool isAvailable(const QString& uiLanguage) const;
    [[nodiscard]] bool isListening() const { return _listening; }

    /// Listens for words to follow `fieldText`. Replaces any earlier dictation.
    void start(const QString& fieldText, const QString& uiLanguage,
               std::optional<std::chrono::milliseconds> pauseFor = usualPause);
    /// Ends after the last words have been reported.
    [[nodiscard]] QCoro::Task<> stop();
    /// Stops at once, and reports nothing more.
    void cancel();

signals:
    /// `isAvailable` or `isListening` changed.
    void changed();
    /// The field's whole new text: what it held, a blank, and all words so far.
    void textDictated(const QString& text);

private:
    enum class Phase { idle, preparing, opening, open };

    [[nodiscard]] QCoro::Task<> initialize();
    [[nodiscard]] QCoro::Task<> listen(QString prefix, QString uiLanguage,
                                       std::optional<std::chrono::milliseconds> pauseFor);
    void onStatus(SpeechRecognizerStatus status);
    void onError(const SpeechRecognitionError& error);
    void end();
    void setListening(bool listening);

    QPointer<SpeechRecognizer> _recognizer;
    ScreenWakeService& _screenWake;
    bool _available = false;
    bool _listening = false;
    /// Stays `open` a little longer than listening lasts, for the final result.
    Phase _phase = Phase::idle;
    quint64 _generation = 0;
};

} // namespace orvel
