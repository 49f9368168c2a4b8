#pragma once

#include "services/reference_playback/inline_reading_state.h"
#include "services/reference_playback/preserved_playback_state.h"
#include "services/speech/tts_service.h"
#include "utils/task.h"

#include <QObject>

namespace orvel {

/// A card text to be read aloud in place: a step without audio, notes, an explanation.
struct InlineText {
    /// The card's key (a step's source id, a notes or explanation reference key).
    QString key;
    /// Exactly the plain text given to the speech service.
    QString text;
    QString locale;
    /// "3:16" is read as a reference; every card but the explanation asks for it.
    bool normalizeReferences = true;
};

/// What reading a card text needs of the tab's playback around it.
class CardTextReadingHost {
public:
    /// The card's saved state in the current scope.
    [[nodiscard]] virtual PreservedPlaybackState savedStateForCard(const QString& key) const = 0;
    virtual void saveStateForCard(const QString& key, const PreservedPlaybackState& state) = 0;
    /// Parks the active scripture card, when there is one, before a card text is read.
    [[nodiscard]] virtual QCoro::Task<> parkScriptureForReading() = 0;
    /// Parks the engine or scripture read aloud before another reading starts.
    [[nodiscard]] virtual QCoro::Task<> pauseAudioForTts() = 0;
    virtual void claimPlaybackFocus() = 0;
    virtual void releasePlaybackFocusIfOwned() = 0;
    /// Looks at the speech service again, as when it reports a change.
    virtual void handleTtsStateChanged() = 0;

protected:
    ~CardTextReadingHost() = default;
};

/// The card text that the study tab reads aloud in place, at most one at a time, over the one
/// speech service: its play, pause and resume from the sentence it was left at, kept in the card's
/// saved state, and the sentence being spoken for the card to mark.
class CardTextReading final : public QObject {
    Q_OBJECT

public:
    CardTextReading(TtsService& tts, CardTextReadingHost& host, QObject* parent = nullptr);

    /// The card whose text is being read; empty when none.
    [[nodiscard]] const QString& key() const { return _key; }
    /// The speech service is taking a text of this reading on.
    [[nodiscard]] bool isStarting() const { return _starts > 0; }
    [[nodiscard]] bool isLive(const QString& key, const QString& text) const;
    [[nodiscard]] InlineReadingState viewState(const QString& key, const QString& text) const;
    /// A card text is being read, playing or paused.
    [[nodiscard]] bool isActive() const;
    /// A card text is being read and playing.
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
    void remember(const QString& key, const QString& text);
    void persistState(const QString& key, PlayerState state, const QString& text);
    void persistActiveState(PlayerState state);
    /// Hands a text to the speech service; the notices that it sends meanwhile are its own.
    [[nodiscard]] QCoro::Task<bool> start(QString text, TtsSpeakOptions options, bool resume);
    /// A reading that the service would not take is over.
    void abandon(const QString& key, const QString& text);
    void noteSpokenSentence();

    TtsService& _tts;
    CardTextReadingHost& _host;
    QString _key;
    QString _text;
    int _starts = 0;
    int _spokenSentence = -1;
};

} // namespace orvel
