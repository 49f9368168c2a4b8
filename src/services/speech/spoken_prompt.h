#pragma once

#include "services/playback/playback_owner.h"
#include "utils/task.h"

#include <functional>

namespace orvel {

class TtsService;

/// How the user wants interface texts read to them.
struct SpeechPreferences {
    QString uiLanguage;
    /// Empty for the default voice.
    QString voiceName;
    double rate = 1;
};

/// Whether a "listen" button makes sense in this interface language.
[[nodiscard]] bool phoneLimitsHasVoiceFor(const TtsService& tts, const QString& uiLanguage);

/// Lets the service learn its voices before the user asks, unless that would disturb a reading.
void sharedMegaphonePrimeTtsIfIdle(TtsService& tts, const QString& uiLanguage);

/// Sets the service up and speaks, each step only while `stillWanted`. Gives whether speech began.
[[nodiscard]] QCoro::Task<bool> phoneLimitsSpeakText(TtsService& tts, QString text,
                                                     SpeechPreferences preferences,
                                                     std::function<bool()> stillWanted);

/// What stands behind the "listen" button of a banner, a notice or a help text. It claims playback,
/// and falls silent when another player starts or when it is destroyed.
class SpokenPrompt final : public QObject {
    Q_OBJECT

public:
    SpokenPrompt(TtsService& tts, PlaybackCoordinator& coordinator, QString playbackOwnerId);
    ~SpokenPrompt() override;

    void speak(const QString& text, const SpeechPreferences& preferences);
    /// Leaves the speech of others alone.
    void stop();
    [[nodiscard]] bool isOurSpeech() const;

private:
    [[nodiscard]] QCoro::Task<> read(QString text, SpeechPreferences preferences);

    QPointer<TtsService> _tts;
    PlaybackOwner _owner;
    std::optional<QString> _spokenText;
    quint64 _generation = 0;
};

} // namespace orvel
