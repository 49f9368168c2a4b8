#pragma once

#include "services/playback/playback_owner.h"
#include "utils/task.h"

#include <QPointer>

namespace orvel {

class SettingsStore;
class TtsService;

/// Reads the brief's text aloud in the interface language, with the user's voice and rate. Playing
/// again after a pause starts at the sentence where it stopped; another player starting, or the
/// page going, ends the reading.
class BriefReadAloud final : public QObject {
    Q_OBJECT

public:
    static constexpr auto playbackOwnerId = "briefView";

    BriefReadAloud(TtsService& tts, PlaybackCoordinator& playback, SettingsStore& settings,
                   QObject* parent = nullptr);
    ~BriefReadAloud() override;

    /// The plain text that is read; what is being read goes on until it ends or is stopped.
    void setText(QString text);
    [[nodiscard]] const QString& text() const { return _text; }

    /// The speech locale of the interface language.
    [[nodiscard]] QString locale() const;
    [[nodiscard]] bool voiceMissing() const;
    [[nodiscard]] bool isReading() const { return _reading; }
    /// Whether the service is busy with the text that this last asked it to read.
    [[nodiscard]] bool isOurText() const;
    /// The sentence that a pause stopped at, or -1.
    [[nodiscard]] int resumeSentence() const { return _resumeSentence; }

    /// Reads from the sentence, the first for 0.
    void readFrom(int sentence);
    /// Pauses at the sentence being read, or reads on from where it paused.
    void togglePlay();
    /// The next speech rate, kept for next time; a reading under way goes on at it.
    void cycleSpeed();
    /// Starts again at the sentence being read, as after a change of voice.
    void reSpeakIfPlaying();
    /// Before the page makes way for another, or deletes the brief.
    void stopForLeaving();

signals:
    /// The text must be drawn again: reading paused at a sentence or left it, or a voice came or
    /// went.
    void textChanged();
    /// The controls must be drawn again.
    void controlsChanged();

private:
    [[nodiscard]] QCoro::Task<> speakFrom(int sentence);
    void onSpeechChanged();
    void onInterrupted();
    void endReading();
    void setResumeSentence(int sentence);

    /// Also for the destructor, which may run after the services have gone.
    QPointer<TtsService> _tts;
    SettingsStore& _settings;
    PlaybackOwner _owner;
    QString _text;
    /// What this last asked the service to read.
    QString _spokenText;
    bool _reading = false;
    int _resumeSentence = -1;
    /// From a start of reading until the service has taken the text, while it reports itself
    /// stopped.
    bool _starting = false;
    /// Rises with every start and end, so that an overtaken start gives up.
    quint64 _startGeneration = 0;
    bool _voiceWasMissing;
};

} // namespace orvel
