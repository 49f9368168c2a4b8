#pragma once

#include "models/references/audio_source_preference.h"
#include "models/references/playback_text_content_type.h"
#include "models/references/reference_audio.h"
#include "services/reference_playback/inline_reading.h"
#include "services/reference_playback/preserved_playback_state.h"
#include "utils/task.h"

#include <QSet>
#include <QString>

#include <functional>

namespace orvel {

/// What decides how every card of the study tab plays and looks, apart from its own playback:
/// the connection, the user's choices and the pins. The tab hands a new value to its sections
/// whenever one of them changes.
struct UnderstandConditions {
    /// The interface language's locale code, as the state keeps it ("en", "zh_Hant").
    QString uiLanguage;
    bool online = true;
    bool unmetered = true;
    AudioSourcePreference audioSourcePreference = AudioSourcePreference::recordedOnWifi;
    /// Of recorded audio, and of reading aloud.
    double playbackRate = 1;
    double ttsSpeechRate = 1;
    /// The keys of the references pinned in the current project scope.
    QSet<QString> pinnedKeys;
    /// The user's choice of showing the text of each kind of card while it can be heard.
    bool showScriptureText = false;
    bool showStudyGuideText = false;
    bool showNotesText = false;
    /// The read-aloud service knows at least one voice, so that a voice can be chosen.
    bool hasVoices = false;

    [[nodiscard]] bool isPinned(const ReferenceAudio& reference) const {
        return pinnedKeys.contains(reference.key());
    }

    bool operator==(const UnderstandConditions&) const = default;
};

/// What the user does on a card whose text is read aloud in place, which the tab's player
/// carries out.
class CardReadingActions {
public:
    virtual ~CardReadingActions() = default;

    /// Plays or pauses the reading of the card's text; from a sentence for taps and restart.
    virtual void toggleReadAloud(const InlineText& text) = 0;
    virtual void readFromSentence(const InlineText& text, int sentence) = 0;
    /// Before the read-aloud bar starts speaking by itself.
    virtual void beforeReadAloud() = 0;
    /// Steps the speech rate, and ends once it is applied.
    virtual QCoro::Task<> cycleSpeechRate() = 0;
    /// Lets the user pick a voice; `onChosen` runs once one is applied, and never when the list
    /// closes without a choice.
    virtual void changeVoice(std::function<void()> onChosen) = 0;
    virtual void openFocus(const QString& key) = 0;
    virtual void togglePin(const ReferenceAudio& reference) = 0;
};

/// What the study tab's sections ask of its player about their cards. Each is asked afresh when
/// the tab says that playback changed, and for a card when it is first made.
struct CardPlaybackLookups {
    /// What a card shows of playback: its saved state, with the live fields when it is active.
    std::function<PreservedPlaybackState(const QString& key)> viewState;
    /// The reading aloud of `text` as card `key`.
    std::function<InlineReadingState(const QString& key, const QString& text)> readAloud;
    /// Card `key` owns the reading under way, of exactly `text`.
    std::function<bool(const QString& key, const QString& text)> isLiveReadAloud;
    /// The read-aloud service is ready and has a voice for the locale.
    std::function<bool(const QString& locale)> hasVoice;
};

} // namespace orvel
