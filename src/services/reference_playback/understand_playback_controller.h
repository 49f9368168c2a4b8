#pragma once

#include "services/reference_playback/active_card.h"
#include "services/reference_playback/card_states.h"
#include "services/reference_playback/passage_playback.h"
#include "services/reference_playback/playback_core.h"
#include "services/reference_playback/playback_focus.h"
#include "services/reference_playback/playback_mode_choice.h"
#include "services/reference_playback/scripture_range_selection.h"
#include "services/reference_playback/step_audio_downloads.h"
#include "services/reference_playback/step_audio_playback.h"
#include "services/reference_playback/understand_playback_services.h"

#include <QObject>

namespace orvel {

/// Playback of the study tab without widgets: one engine for every scripture and study-step card,
/// of which one at a time is the active card, and the one speech service for scripture read verse
/// by verse and for card texts read in place.
///
/// Cards reach the piece of their kind: the active card (`card`), the saved states and what each
/// card shows (`states`), the tab's hold on playback (`focus`), the choice of mode (`modes`),
/// scripture played (`scripture`) and its selection, steps played (`steps`) and downloaded, card
/// texts read in place (`reading`) and the speeds. This class makes them, routes the engine's and
/// the speech service's events to the card that plays, and joins what cards show into `changed`.
///
/// The operations are coroutines: start them from a slot with `launch`. Destroying the controller
/// is the tab going away: it silences everything it started and gives up playback.
class UnderstandPlaybackController final : public QObject, private PlaybackCoreHost {
    Q_OBJECT

public:
    /// "understand:shared:" and the host tab.
    [[nodiscard]] static QString playbackOwnerIdForHostTab(int hostTab);

    UnderstandPlaybackController(UnderstandPlaybackServices services, int hostTab,
                                 PlaybackTimings timings = {}, QObject* parent = nullptr);
    ~UnderstandPlaybackController() override;

    [[nodiscard]] TtsService& tts() const { return _services.core.tts; }

    [[nodiscard]] const ActiveCard& card() const { return _card; }
    [[nodiscard]] CardStates& states() { return _states; }
    [[nodiscard]] const CardStates& states() const { return _states; }
    [[nodiscard]] PlaybackFocus& focus() { return _focus; }
    [[nodiscard]] const PlaybackModeChoice& modes() const { return _modes; }
    [[nodiscard]] PassagePlayback& scripture() { return _passagePlayback; }
    [[nodiscard]] ScriptureRangeSelection& scriptureSelection() { return _scriptureSelection; }
    [[nodiscard]] const ScriptureRangeSelection& scriptureSelection() const {
        return _scriptureSelection;
    }
    [[nodiscard]] StepAudioPlayback& steps() { return _stepAudio; }
    [[nodiscard]] const StepAudioPlayback& steps() const { return _stepAudio; }
    [[nodiscard]] StepAudioDownloads& stepDownloads() { return _stepDownloads; }
    [[nodiscard]] const StepAudioDownloads& stepDownloads() const { return _stepDownloads; }
    [[nodiscard]] InlineReading& reading() { return _core.reading; }
    [[nodiscard]] const InlineReading& reading() const { return _core.reading; }
    [[nodiscard]] PlaybackSpeeds& speeds() { return _core.speeds; }
    [[nodiscard]] const PlaybackSpeeds& speeds() const { return _core.speeds; }
    [[nodiscard]] ShownText& shownText() { return _core.shownText; }
    [[nodiscard]] const ShownText& shownText() const { return _core.shownText; }

    /// While speech drives the active card, the engine's events are not its own.
    [[nodiscard]] bool ignoreSharedAudioEvents() const;

    /// Recorded audio, or a voice for the locale.
    [[nodiscard]] bool audioPossible(bool recordedAudio, const QString& locale) const;

signals:
    /// Anything that cards show, but the playhead alone, which `card` says.
    void changed();
    void scriptureSelectionChanged();
    void stepRangeChanged();
    /// Neither the audio nor a voice: "This audio isn't downloaded…" for the language.
    void audioUnavailable(const QString& languageCode);
    /// Voices came or went while nothing plays: cards look again whether they can read aloud.
    void voicesChanged();

private:
    void connectParts();
    void onEngineState(PlayerState state);
    void onEngineDuration(std::chrono::milliseconds duration);
    void onEnginePosition(std::chrono::milliseconds position);
    void onEngineCompleted();
    void handleTtsStateChanged();

    // What reading a card text needs of the tab
    [[nodiscard]] std::optional<PreservedPlaybackState>
    readingSavedState(const QString& key) const override {
        return _states.savedStateFor(key);
    }
    void saveReadingState(const QString& key, const PreservedPlaybackState& state) override {
        _states.setSavedState(key, state);
    }
    /// Parks the active scripture card, when there is one.
    [[nodiscard]] QCoro::Task<bool> parkForReading() override;
    [[nodiscard]] QCoro::Task<> silenceForReading() override { return _focus.pauseAudioForTts(); }
    void recheckSpeech() override { handleTtsStateChanged(); }
    void claimPlaybackFocus() override { _focus.claim(); }
    void releasePlaybackFocusIfOwned() override { _focus.releaseIfOwned(); }
    [[nodiscard]] bool ownsPlaybackFocus() const override { return _focus.isOwned(); }

    // What reading a passage aloud needs of the tab
    [[nodiscard]] std::optional<ScripturePassage> passageReadAloud() const override {
        return _card.passage();
    }
    [[nodiscard]] bool readsAloud() const override { return _card.readsScriptureAloud(); }
    [[nodiscard]] bool isReadingAloud(const ScripturePassage& passage) const override {
        return _card.isPassage(passage);
    }
    [[nodiscard]] ScriptureTtsTimeline
    scriptureTtsTimeline(const ScripturePassage& passage) const override {
        return _modes.scriptureTtsTimeline(passage);
    }
    [[nodiscard]] QString scriptureTtsLocale(const ScripturePassage& passage) const override {
        return _modes.scriptureTtsLocale(passage);
    }
    [[nodiscard]] std::optional<VerseWindow>
    scriptureSelectionWindow(const ScripturePassage& passage) const override {
        return _scriptureSelection.windowFor(passage);
    }
    void forgetReadingPlace() override { _states.saveActive({.resetPosition = true}); }
    void readingEnded(ReadingEnd how) override;

    UnderstandPlaybackServices _services;

    ActiveCard _card;
    CardStates _states{_services.core.state, _card};
    PlaybackCore _core;
    PlaybackModeChoice _modes{_services, _card};
    ScriptureRangeSelection _scriptureSelection{_modes, _card};
    PlaybackFocus _focus;
    PassagePlayback _passagePlayback{{_services, _card, _core.engine, _modes, _focus, _states},
                                     _scriptureSelection,
                                     _core.readAloud,
                                     _core.speeds};
    StepAudioPlayback _stepAudio{{_services, _card, _core.engine, _modes, _focus, _states},
                                 _core.reading};
    StepAudioDownloads _stepDownloads{_services.cache, _services.core.sources,
                                      _services.core.connectivity};
};

} // namespace orvel
