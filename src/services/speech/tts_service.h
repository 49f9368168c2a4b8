#pragma once

#include "models/spoken_text/display_sentences.h"
#include "models/spoken_text/sentences.h"
#include "services/speech/speech_estimate.h"
#include "services/speech/speech_locales.h"
#include "services/speech/tts_binding.h"

#include <QDeadlineTimer>

namespace orvel {

class ScreenWakeService;

enum class TtsState { stopped, playing, paused };

/// Where speaking begins, and how the text is read.
struct TtsSpeakOptions {
    /// The sentence to begin with; the start when there is no such sentence.
    std::optional<int> fromSentence{};
    /// Where in the text to begin, before `fromSentence` counts; the start for 0 or less.
    std::optional<int> fromOffset{};
    /// "3:16" is read as "3 16".
    bool normalizeReferences = false;
};

/// Reads one text at a time aloud, and tracks the sentence being spoken. It stays silent until it
/// has been initialised, and falls silent when it is destroyed.
///
/// No operation throws. Callers claim playback before they speak; the service does not.
class TtsService final : public QObject {
    Q_OBJECT

public:
    TtsService(TtsEnvironment& environment, ScreenWakeService& screenWake);

    [[nodiscard]] bool isReady() const { return _binding.isReady(); }
    [[nodiscard]] const QString& locale() const { return _binding.locale(); }
    [[nodiscard]] double speechRate() const { return _binding.speechRate(); }
    [[nodiscard]] bool voicesReported() const { return _binding.voicesReported(); }
    /// Those of the current locale's language.
    [[nodiscard]] QList<TtsVoice> voices() const { return _binding.voices(); }
    /// None is the engine's default for the locale.
    [[nodiscard]] std::optional<TtsVoice> selectedVoice() const { return _binding.selectedVoice(); }
    /// Only the language counts. True for every locale until voices have been reported.
    [[nodiscard]] bool hasVoiceForLocale(const QString& locale) const;
    [[nodiscard]] bool currentLocaleHasVoice() const { return hasVoiceForLocale(locale()); }
    /// Ready, and with a voice for the locale.
    [[nodiscard]] bool canSpeak(const QString& locale) const;

    /// Binds the engine, or only switches the locale once that is done. Gives `isReady`.
    [[nodiscard]] QCoro::Task<bool> initialize(QString locale);
    [[nodiscard]] QCoro::Task<> setLocale(QString locale);
    [[nodiscard]] QCoro::Task<> setVoice(std::optional<TtsVoice> voice);
    /// Selects the first listed voice of that name, if there is one.
    [[nodiscard]] QCoro::Task<> setVoiceNamed(const QString& name);
    /// `setLocale`, then `setVoiceNamed` for a voice name that is not empty: a locale that changes
    /// forgets the voice, so a reading in another language would leave the stored one unused.
    [[nodiscard]] QCoro::Task<> setLocaleWithVoice(QString locale, QString voiceName);
    /// 1 is normal speed.
    [[nodiscard]] QCoro::Task<> setSpeechRate(double rate);
    /// Starts afresh with a new engine. Gives `isReady`.
    [[nodiscard]] QCoro::Task<bool> reset();

    [[nodiscard]] TtsState state() const { return _state; }
    [[nodiscard]] bool isPlaying() const { return _state == TtsState::playing; }
    [[nodiscard]] bool isPaused() const { return _state == TtsState::paused; }
    /// Playing or paused.
    [[nodiscard]] bool isActive() const { return _state != TtsState::stopped; }
    /// Words were handed to the engine, which has not begun on them, and nothing shows them
    /// playing. So too after a refused speak, which the engine may still begin.
    [[nodiscard]] bool awaitsStart() const {
        return !isPlaying() && (_utterance.chunkStart || _wiped) && !_nativeStarted &&
               !_startWithdrawn;
    }
    /// Outlives its utterance, as do its sentences.
    [[nodiscard]] const QString& currentText() const { return _utterance.text; }
    [[nodiscard]] const QList<SentenceRange>& sentences() const { return _utterance.sentences; }
    /// -1 when there is none.
    [[nodiscard]] int currentSentenceIndex() const { return _utterance.sentence.index; }
    [[nodiscard]] int currentSentenceStart() const { return _utterance.sentence.start; }
    [[nodiscard]] int progressOffset() const { return _utterance.progressOffset; }
    /// The engine has been heard from since the utterance was handed to it.
    [[nodiscard]] bool nativeStarted() const { return _nativeStarted; }
    [[nodiscard]] bool canResumePausedUtterance(const QString& text) const;

    /// Ends when the engine has taken the text on, and gives whether it did.
    [[nodiscard]] QCoro::Task<bool> speak(QString text, TtsSpeakOptions options = {});
    /// Goes on from the last word, or from its sentence after a change of rate or voice.
    [[nodiscard]] QCoro::Task<> resume(QString text);
    /// Like `resume`, but also after another text has been spoken in between. The options say
    /// where, when not where the service last was.
    [[nodiscard]] QCoro::Task<> resumeTracked(QString text, TtsSpeakOptions options = {});
    [[nodiscard]] QCoro::Task<> pause();
    [[nodiscard]] QCoro::Task<> stop();

signals:
    /// The state, the text, the sentence, the locale, the voice or readiness changed.
    void changed();
    /// Readiness or the voice list changed.
    void voicesChanged();
    /// The engine gave up on an utterance, for instance for lack of a sound device.
    void speechFailed();

private:
    struct Utterance {
        QString text;
        /// As long as `text`, so that the offsets of both are the same.
        QString engineText;
        QList<SentenceRange> sentences;
        SentencePosition sentence;
        int progressOffset = 0;
        /// Where the piece that the engine was given begins.
        std::optional<int> chunkStart;
    };
    /// A refused utterance, kept in case the engine starts on it after all.
    struct WipedSpeak {
        quint64 generation = 0;
        Utterance utterance;
    };

    [[nodiscard]] bool canStart(const QString& text) const;
    void load(const QString& text, bool normalizeReferences, int offset);
    void moveTo(int offset);
    void follow(int offset);
    void forgetProgress();
    void enter(TtsState state);
    [[nodiscard]] QCoro::Task<bool> speakWhole(QString text, bool normalizeReferences);
    [[nodiscard]] QCoro::Task<bool> speakRest(QString text, int offset, bool normalizeReferences);
    [[nodiscard]] QCoro::Task<bool> handToEngine(int offset);
    [[nodiscard]] QCoro::Task<bool> stopAndAwaitCancel(std::chrono::milliseconds bound);
    [[nodiscard]] QCoro::Task<bool> stopOnce(std::chrono::milliseconds bound);
    /// False when something newer was asked for meanwhile.
    [[nodiscard]] QCoro::Task<bool> makeWayFor(quint64 generation);

    void listenTo(SpeechEngine* engine);
    void onNativeStart();
    void onNativeContinue();
    void onNativeEnd();
    void onNativePause();
    void onNativeProgress(const QString& text, int start);
    void onNativeError(const QString& error);

    TtsEnvironment& _environment;
    TtsBinding _binding;
    SpeechEstimate _estimate;

    TtsState _state = TtsState::stopped;
    Utterance _utterance;
    std::optional<WipedSpeak> _wiped;
    bool _nativeStarted = false;
    bool _nativeUtteranceStale = false;
    /// A pause or stop was asked for since the engine was last given words to speak.
    bool _startWithdrawn = false;
    /// Pauses handed to the engine that it has yet to answer.
    int _pausesAwaited = 0;
    /// The voice began while a stop waited, and no cancel has answered for it since.
    bool _startedWhileStopping = false;
    /// Rises with every start, stop and reset, so that an overtaken one leaves the state alone.
    quint64 _generation = 0;
    int _speakFailureStreak = 0;
    QDeadlineTimer _pauseAnswerDeadline;
    /// While set, the engine's events belong to the utterance being stopped.
    std::optional<Promise<>> _cancelWait;
    std::optional<Promise<bool>> _stopping;
};

/// The shown sentence that `tts` is speaking, or -1. `spokenIndexOverride` stands in while the
/// service has no current sentence.
[[nodiscard]] int ttsActiveDisplaySentenceIndex(const ReadAloudText& text,
                                                const QList<SentenceRange>& displayRanges,
                                                const TtsService& tts,
                                                int spokenIndexOverride = -1);

/// What the service reads, and where it is, as they were when this was made: for work on a worker,
/// which may not ask the service itself.
struct TtsReading {
    QString text;
    QList<SentenceRange> sentences;
    int sentenceIndex = -1;

    [[nodiscard]] static TtsReading of(const TtsService& tts);
};

/// As above, for what the service was reading.
[[nodiscard]] int ttsActiveDisplaySentenceIndex(const ReadAloudText& text,
                                                const QList<SentenceRange>& displayRanges,
                                                const TtsReading& reading,
                                                int spokenIndexOverride = -1);

} // namespace orvel
