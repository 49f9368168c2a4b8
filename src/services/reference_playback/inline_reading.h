#pragma once

#include "services/reference_playback/inline_reading_state.h"
#include "services/reference_playback/preserved_playback_state.h"
#include "services/speech/tts_service.h"
#include "services/speech/tts_start_watchdog.h"
#include "utils/task.h"

#include <QObject>

#include <optional>

namespace orvel {

class SettingsStore;

/// A card text to be read aloud in place: a note, a study step without audio, an explanation.
struct InlineText {
    /// The card's key (a reference key, a step's source id); empty for the host's current card.
    QString key{};
    /// Exactly the plain text given to the speech service.
    QString text;
    /// Empty for the host's own speech locale.
    QString locale{};
    /// "3:16" is read as a reference; every card but "assist" and the explanation asks for it.
    bool normalizeReferences = true;
};

/// Where the inline readings of the two tabs part ways. Each rule is one the screen keeps.
struct InlineReadingPolicy {
    /// Play pauses only a reading that this screen started, and resumes a paused text only while
    /// the screen owns playback or has a resumable place saved for the card.
    bool needsOwnership = false;
    /// On resume and on reading from a sentence the screen's own audio stops before a voice is
    /// looked for; otherwise a missing voice leaves that audio playing.
    bool stopsAudioBeforeVoiceCheck = false;
    /// A new reading needs the service ready as well as a voice for the locale.
    bool startNeedsReadyService = false;
    /// The reading keeps its cards' states itself: a pause is stored at once, the card read
    /// before is stored paused when another starts, and a reading that ends or that the service
    /// refuses to start is stored stopped, so its card shows idle.
    bool keepsCardStates = false;
    /// The service's notices while it takes a text on are no news of the reading, and it is
    /// looked at again once the text is taken on.
    bool ignoresNoticesWhileStarting = false;
    /// Every playing notice stores the resume point; otherwise only a change to playing does.
    bool storesEveryNotice = false;
};

/// What an inline reading needs of the screen around it. What a screen leaves alone does nothing.
class InlineReadingHost {
public:
    /// The card's saved state; none when none is kept.
    [[nodiscard]] virtual std::optional<PreservedPlaybackState>
    readingSavedState(const QString& key) const = 0;
    virtual void saveReadingState(const QString& key, const PreservedPlaybackState& state) = 0;
    /// Settles what is under way before a reading is played or paused (a switch of card).
    [[nodiscard]] virtual QCoro::Task<> settleBeforeReading() { co_return; }
    /// The card that a text without a key belongs to, and its speech locale.
    [[nodiscard]] virtual QString currentReadingKey() const { return {}; }
    [[nodiscard]] virtual QString currentReadingLocale() const { return {}; }
    /// Whether the service's notices about a remembered reading concern the screen now.
    [[nodiscard]] virtual bool isCurrentReading(const QString& /*key*/,
                                                const QString& /*text*/) const {
        return true;
    }
    /// Whether the reading the screen shows is under way; an end that comes before is no news.
    [[nodiscard]] virtual bool readingUnderWay() const { return true; }
    /// Parks other cards that play before a new reading starts; false when another card was
    /// pressed meanwhile, which takes over instead.
    [[nodiscard]] virtual QCoro::Task<bool> parkForReading() { co_return true; }
    /// Silences the screen's own audio before the service speaks.
    [[nodiscard]] virtual QCoro::Task<> silenceForReading() = 0;
    /// Only asked with the policy's `needsOwnership`.
    [[nodiscard]] virtual bool ownsPlayback() const { return false; }
    virtual void claimPlaybackFocus() = 0;
    virtual void releasePlaybackFocusIfOwned() = 0;
    /// The state the reading now shows.
    virtual void showReadingState(PlayerState /*state*/) {}
    /// Looks at the speech service again, as when it reports a change.
    virtual void recheckSpeech() {}

protected:
    ~InlineReadingHost() = default;
};

/// The card text that a screen reads aloud in place, at most one at a time, over the one speech
/// service: its play, pause and resume from the sentence it was left at, kept in the card's saved
/// state, whether the reading that the service speaks is the screen's, and the sentence being
/// spoken for the card to mark.
class InlineReading final : public QObject {
    Q_OBJECT

public:
    /// Reads in the voice that `settings` keep, whatever the language. A voice that the engine
    /// has not begun within `startLimit`, whether the service took it on or refused it, is given
    /// up.
    InlineReading(TtsService& tts, const SettingsStore& settings, InlineReadingHost& host,
                  InlineReadingPolicy policy, std::chrono::milliseconds startLimit,
                  QObject* parent = nullptr);

    /// The card whose text is, or was last, read; empty when none.
    [[nodiscard]] const QString& key() const { return _key; }
    /// The speech service is taking a text of this reading on.
    [[nodiscard]] bool isStarting() const { return _starts > 0; }
    /// The card's text is this reading's and the service speaks it, playing or paused.
    [[nodiscard]] bool isLive(const QString& key, const QString& text) const;
    [[nodiscard]] InlineReadingState viewState(const QString& key, const QString& text) const;
    /// The same for the host's current card.
    [[nodiscard]] InlineReadingState viewState(const QString& text) const {
        return viewState(_host.currentReadingKey(), text);
    }
    /// The remembered text is being read, playing or paused.
    [[nodiscard]] bool isActive() const;
    /// The remembered text is being read and playing.
    [[nodiscard]] bool isSpeaking() const;
    [[nodiscard]] int currentSentenceIndex() const;

    /// The play and pause button of a text card.
    [[nodiscard]] QCoro::Task<> toggle(InlineText text);
    /// A sentence tap, a block tap or restart.
    [[nodiscard]] QCoro::Task<> speakFromSentence(InlineText text, int sentenceIndex);
    /// Parks the text being read before another card plays. With `stopEngine` it is stopped.
    [[nodiscard]] QCoro::Task<> pauseForSwitch(bool stopEngine = false);
    /// What the speech service now says, for the text being read.
    void handleSpeechState();
    void clear();

signals:
    /// Anything that cards show.
    void changed();
    /// The sentence of the text being read; -1 when none.
    void spokenSentenceChanged(const QString& key, int sentenceIndex);
    /// "No voice installed for this language".
    void voiceMissing();

private:
    [[nodiscard]] InlineText resolved(InlineText text) const;
    [[nodiscard]] PreservedPlaybackState savedState(const QString& key) const;
    [[nodiscard]] bool owns(const QString& key, const QString& text) const;
    [[nodiscard]] bool hasVoice(const QString& locale, bool starting) const;
    void remember(const QString& key, const QString& text);
    /// Gives up playback for the remembered reading, unless a card took over since.
    void giveUpPlayback();
    void persistState(const QString& key, PlayerState state, const QString& text);
    /// Parks the reading before and the card that played, and opens a turn for `text`; none
    /// when a card pressed meanwhile took over.
    [[nodiscard]] QCoro::Task<std::optional<quint64>> takeTurn(InlineText text);
    [[nodiscard]] QCoro::Task<> pause(InlineText text);
    [[nodiscard]] QCoro::Task<> resumePaused(InlineText text, TtsSpeakOptions resumeAt);
    /// Hands a text to the speech service; the notices that it sends meanwhile are its own.
    [[nodiscard]] QCoro::Task<bool> start(QString text, TtsSpeakOptions options, bool resume);
    /// A start that the service refused: the card shows idle, and the reading is over unless
    /// the engine may still begin it.
    void refused(const QString& key, const QString& text);
    /// Forgets a refused reading whose voice has still not begun, and keeps it from beginning.
    [[nodiscard]] QCoro::Task<> giveUpLateStart(QString key, QString text);
    void speechEnded(const QString& key);
    void noteSpokenSentence();

    /// Chooses the language of the text and the stored voice.
    [[nodiscard]] QCoro::Task<> chooseVoice(const QString& locale);
    /// Remembers the reading and claims playback for it with its voice chosen, unless a later press
    /// took the turn `turn` meanwhile.
    [[nodiscard]] QCoro::Task<bool> claimWithVoice(quint64 turn, InlineText request);

    TtsService& _tts;
    const SettingsStore& _settings;
    InlineReadingHost& _host;
    InlineReadingPolicy _policy;
    QString _key;
    QString _text;
    int _starts = 0;
    /// Counts the readings begun and the cards that took over, so that a reading overtaken while
    /// it started is not begun as well.
    quint64 _turns = 0;
    /// `_turns` when the reading now remembered began.
    quint64 _rememberedTurn = 0;
    /// `_turns` when a card last took over.
    quint64 _takenOverTurn = 0;
    int _spokenSentence = -1;
    TtsStartWatchdog _lateStart;
};

} // namespace orvel
