#pragma once

#include "models/passages/scripture_passage.h"
#include "models/references/playback_text_content_type.h"
#include "models/references/verse_window.h"
#include "platform/audio/audio_player.h"
#include "services/reference_playback/active_card.h"
#include "services/reference_playback/card_playback_host.h"
#include "services/reference_playback/card_text_reading.h"
#include "services/reference_playback/passage_playback.h"
#include "services/reference_playback/passage_read_aloud.h"
#include "services/reference_playback/playback_focus.h"
#include "services/reference_playback/playback_mode_choice.h"
#include "services/reference_playback/playback_timings.h"
#include "services/reference_playback/preserved_playback_state.h"
#include "services/reference_playback/scoped_playback_states.h"
#include "services/reference_playback/scripture_range_selection.h"
#include "services/reference_playback/shared_engine.h"
#include "services/reference_playback/step_audio_downloads.h"
#include "services/reference_playback/step_audio_playback.h"
#include "services/reference_playback/understand_playback_services.h"
#include "utils/task.h"

#include <QObject>

#include <chrono>
#include <optional>

namespace orvel {

/// Playback of the study tab without widgets: one engine for every scripture and study-step card,
/// of which one at a time is the active card, and the one speech service for scripture read verse
/// by verse and for card texts read in place. It keeps every other card's state in memory per
/// project scope, so that a card shows paused where it was left; takes part in single active
/// playback under the tab's owner id; watches streams that never start and readings that never
/// begin; and keeps the verse and time selections of the cards.
///
/// The active card and its playhead (`ActiveCard`), the shared engine (`SharedEngine`), the choice
/// of mode (`PlaybackModeChoice`), scripture played (`PassagePlayback`) and read aloud
/// (`PassageReadAloud`), its range (`ScriptureRangeSelection`), steps played
/// (`StepAudioPlayback`) and downloaded, card texts read in place (`CardTextReading`) and the saved
/// states are classes of their own; this one is the front that the tab uses, hands over from one
/// card to the next and keeps the one playback ownership.
///
/// Cards read what to show from `viewStateFor` and the getters, and call the operations. The
/// operations are coroutines: start them from a slot with `launch`. Each step that changes what a
/// card shows says so with `changed`; the playhead alone moves with `positionChanged`, which
/// concerns only the active card. Destroying the controller is the tab going away: it silences
/// everything it started and gives up playback.
class UnderstandPlaybackController final : public QObject,
                                           private CardPlaybackHost,
                                           private CardTextReadingHost,
                                           private PlaybackFocusHost,
                                           private PassageReadAloudHost,
                                           private SharedEngineHost {
    Q_OBJECT

public:
    /// "understand:shared:" and the host tab.
    [[nodiscard]] static QString playbackOwnerIdForHostTab(int hostTab);
    /// "scripture:", the translation code as stored, ":" and the reference.
    [[nodiscard]] static QString scriptureKey(const ScripturePassage& passage);
    /// Whether content audio may be played: a web address, or a file under the resource root.
    [[nodiscard]] static bool isPlayableContentAudio(const QString& address,
                                                     const std::optional<QString>& resourceRoot) {
        return PlaybackModeChoice::isPlayableContentAudio(address, resourceRoot);
    }

    UnderstandPlaybackController(UnderstandPlaybackServices services, int hostTab,
                                 PlaybackTimings timings = {}, QObject* parent = nullptr);
    ~UnderstandPlaybackController() override;

    [[nodiscard]] int hostTab() const { return _hostTab; }
    [[nodiscard]] QString playbackOwnerId() const;
    [[nodiscard]] TtsService& tts() const;

    // The active card

    /// The key of the active card when it is a study step; empty otherwise.
    [[nodiscard]] const QString& activeKey() const { return _card.stepKey(); }
    /// The active passage is read aloud rather than played.
    [[nodiscard]] bool activeScriptureUsesTts() const;
    [[nodiscard]] PlayerState playerState() const { return _card.state(); }
    [[nodiscard]] std::chrono::milliseconds position() const { return _card.position(); }
    [[nodiscard]] std::chrono::milliseconds duration() const { return _card.duration(); }
    [[nodiscard]] int currentSegment() const { return _card.segment(); }
    [[nodiscard]] int scriptureTtsVerseIndex() const { return _card.ttsVerseIndex(); }
    [[nodiscard]] const std::optional<VerseWindow>& previewWindow() const {
        return _card.previewWindow();
    }
    [[nodiscard]] bool isPositioning() const { return _engine.isPositioning(); }
    /// The active card's key, whichever kind it is; none when nothing is active.
    [[nodiscard]] std::optional<QString> currentPlaybackKey() const;
    /// While speech drives the active card, the engine's events are not its own.
    [[nodiscard]] bool ignoreSharedAudioEvents() const;
    /// The verse under the playhead of the active scripture card; -1 when none.
    [[nodiscard]] int highlightedVerseIndex() const { return _card.highlightedVerse(); }

    /// The app's rates, which the speed chips show.
    [[nodiscard]] double playbackRate() const;
    [[nodiscard]] double ttsSpeechRate() const;

    // Saved states, per project scope

    /// The active project, or "__global__".
    [[nodiscard]] QString playbackScopeKey() const override;
    /// The stopped state at zero when nothing is kept.
    [[nodiscard]] PreservedPlaybackState
    savedPlaybackStateFor(const QString& key, const std::optional<QString>& scope = {}) const;
    void setSavedPlaybackState(const QString& key, const PreservedPlaybackState& state,
                               const std::optional<QString>& scope = {});
    /// What a card shows: its saved state, with the live player fields when it is active.
    [[nodiscard]] PreservedPlaybackState
    viewStateFor(const QString& key, const std::optional<QString>& scope = {}) const;
    /// Keeps the active card's state; nothing when no card is active.
    void saveCurrentPlaybackState(SavePlaybackOptions options = {}) override;
    void clearSavedPlaybackStatesForScope(const QString& scope) override;

    // Playback ownership

    void claimPlaybackFocus() override;
    void releasePlaybackFocusIfOwned() override;
    [[nodiscard]] bool ownsPlaybackFocus() const override;
    /// Pauses whatever the tab plays or reads, showing paused at once.
    [[nodiscard]] QCoro::Task<> pauseForInterruption(bool releaseFocus = true);
    /// Leaving the host tab: pauses what plays or reads and gives up playback.
    [[nodiscard]] QCoro::Task<> pauseForLeavingHostTab();
    /// The passage or the project changed: saves the active card as paused under `previousScope`,
    /// stops the engine and every reading, forgets the active card and gives up playback. With
    /// `clearScope`, then drops every saved state of the current scope.
    void stopForViewChange(const QString& previousScope, bool clearScope);
    /// Parks the active card, or the card text being read, before another card takes over. With
    /// `stopInlineTts`, a card text being read is stopped rather than paused.
    [[nodiscard]] QCoro::Task<> pauseCurrentPlaybackForSwitch(bool stopInlineTts = false);
    /// Forgets the active card, which then shows its saved state.
    void clearActivePlaybackLocals();

    // Expanding

    /// Collapsing a card first pauses it.
    [[nodiscard]] QCoro::Task<> togglePlaybackExpanded(QString key, QString ttsText = {});
    void setExpandedForKey(const QString& key, bool expanded);
    [[nodiscard]] QCoro::Task<> pausePlaybackForCollapse(QString key, QString ttsText = {});

    // Scripture

    [[nodiscard]] QString scriptureTtsLocale(const ScripturePassage& passage) const override;
    /// What the source rule decides for the passage now.
    [[nodiscard]] bool scriptureShouldUseTts(const ScripturePassage& passage) const;
    /// What the source rule decides for content audio at `url`, read in `locale` otherwise.
    [[nodiscard]] bool contentAudioShouldUseTts(QString url, const QString& locale) const;
    /// The active passage keeps the mode it became active with.
    [[nodiscard]] bool passageUsesTts(const ScripturePassage& passage) const;
    /// In read-aloud mode, the passage's speech has no voice.
    [[nodiscard]] bool scriptureVoiceMissing(const ScripturePassage& passage) const;
    /// The estimate of the passage read aloud at the current speech rate.
    [[nodiscard]] ScriptureTtsTimeline
    scriptureTtsTimeline(const ScripturePassage& passage) const override;
    /// The card's timeline: the spoken one in read-aloud mode, else the recorded one.
    [[nodiscard]] QList<VerseMarker> playbackVerseMarkers(const ScripturePassage& passage) const;
    [[nodiscard]] QList<qint64> playbackMarkerOffsets(const ScripturePassage& passage) const;
    [[nodiscard]] qint64 playbackTotalMs(const ScripturePassage& passage) const;
    [[nodiscard]] std::optional<VerseWindow>
    scriptureVerseWindowForIndex(const ScripturePassage& passage, int index) const;

    /// The play button of a scripture card: pauses, resumes, plays its selection, or starts it.
    [[nodiscard]] QCoro::Task<> playScripture(ScripturePassage passage);
    [[nodiscard]] QCoro::Task<> seekScriptureRelative(ScripturePassage passage, int seconds);
    [[nodiscard]] QCoro::Task<> seekScriptureAbsolute(ScripturePassage passage,
                                                      std::chrono::milliseconds position);
    /// A tap on a verse marker; one inside the card's verse selection only clears it.
    [[nodiscard]] QCoro::Task<> navigateToScriptureVerse(ScripturePassage passage, int index);
    /// -1 for the previous verse, +1 for the next.
    [[nodiscard]] QCoro::Task<> seekToAdjacentScriptureVerse(ScripturePassage passage,
                                                             int direction);
    /// Stops the active card and saves it stopped at the start.
    [[nodiscard]] QCoro::Task<> stopAudio();
    [[nodiscard]] QCoro::Task<> cycleSpeed();
    /// The speed chip of a card in read-aloud mode: the place in the verse is kept.
    [[nodiscard]] QCoro::Task<> cycleScriptureTtsSpeed(ScripturePassage passage);

    /// As it was made; `scriptureSelectionFor` gives it on the timeline the card plays on now.
    [[nodiscard]] const std::optional<ScriptureSelection>& scriptureSelection() const {
        return _scriptureSelection.selection();
    }
    /// The selection when this card holds it.
    [[nodiscard]] std::optional<ScriptureSelection>
    scriptureSelectionFor(const ScripturePassage& passage) const;
    /// A first long press picks the verse; a second makes the range from it.
    void handleScriptureVerseLongPress(const ScripturePassage& passage, int index);
    /// Recorded audio only; a stretch under 100 ms picks nothing.
    void selectScriptureTimeRange(const ScripturePassage& passage, qint64 aMs, qint64 bMs);
    void clearScriptureSelection();

    // Study steps

    /// Whether a step card reads its text rather than playing its audio: by the source rule, for
    /// audio that may not be played, and for as long as its text is being read.
    [[nodiscard]] bool stepUsesTts(const StepAudio& step) const;
    /// The play button of a step in audio mode.
    [[nodiscard]] QCoro::Task<> playStep(StepAudio step);
    [[nodiscard]] QCoro::Task<> seekStepAbsolute(StepAudio step,
                                                 std::chrono::milliseconds position);
    [[nodiscard]] QCoro::Task<> seekStepRelative(StepAudio step, int seconds);
    [[nodiscard]] const std::optional<StepRangeSelection>& stepRange() const {
        return _stepAudio.range();
    }
    /// A stretch under 100 ms picks nothing; picking on another step moves the selection there.
    void selectStepTimeRange(const QString& key, qint64 aMs, qint64 bMs, qint64 totalMs);
    void clearStepRangeSelection(const QString& key);

    /// Whether the card offers "Download for offline": a web address without a copy, online, and
    /// no download of the step under way.
    [[nodiscard]] bool canDownloadStepAudio(const QString& key, const QString& audioUrl) const;
    [[nodiscard]] bool isDownloadingStepAudio(const QString& key) const;
    /// 0 to 1; none when no download of the step runs.
    [[nodiscard]] std::optional<double> stepAudioDownloadProgress(const QString& key) const;
    [[nodiscard]] QCoro::Task<> downloadStepAudio(QString key, QString audioUrl);
    void cancelStepAudioDownload(const QString& key);

    // Card texts read aloud in place

    /// The play and pause button of a text card.
    [[nodiscard]] QCoro::Task<> toggleInlineTts(InlineText text);
    /// A sentence tap, a block tap or restart.
    [[nodiscard]] QCoro::Task<> speakInlineTtsFromSentence(InlineText text, int sentenceIndex);
    /// Parks the text being read before another card plays. With `stopEngine` it is stopped.
    [[nodiscard]] QCoro::Task<> pauseInlineTtsForSwitch(bool stopEngine = false);
    [[nodiscard]] bool isLiveInlineTts(const QString& key, const QString& text) const;
    [[nodiscard]] InlineReadingState inlineTtsViewState(const QString& key,
                                                        const QString& text) const;
    /// A card text is being read, playing or paused.
    [[nodiscard]] bool hasActiveInlineTts() const;
    /// A card text is being read and playing.
    [[nodiscard]] bool hasSpeakingInlineTts() const;
    [[nodiscard]] QCoro::Task<> cycleTtsSpeed();

    /// Recorded audio, or a voice for the locale.
    [[nodiscard]] bool audioPossible(bool recordedAudio, const QString& locale) const;
    [[nodiscard]] bool showPlaybackText(PlaybackTextContentType type) const;
    /// A card that cannot sound shows its text.
    [[nodiscard]] bool effectiveShowText(PlaybackTextContentType type, bool audioPossible) const;
    void toggleShowText(PlaybackTextContentType type);

    /// Parks the engine or scripture read aloud before another reading starts; for the sheets'
    /// own read-aloud controls too.
    [[nodiscard]] QCoro::Task<> pauseAudioForTts() override;
    /// Parks a card text being read, then `pauseAudioForTts`: for sheets that read their own text.
    [[nodiscard]] QCoro::Task<> prepareSharedTtsResourceSwitch();

signals:
    /// Anything that cards show, but the playhead alone.
    void changed();
    /// The active card changed; the key is empty when none is active.
    void activeCardChanged(const QString& key);
    /// The active card's playhead moved; no other card is concerned.
    void positionChanged(const QString& key, std::chrono::milliseconds position,
                         std::chrono::milliseconds duration);
    /// The verse under the active scripture card's playhead; -1 when none.
    void highlightedVerseChanged(const QString& key, int verseIndex);
    /// The sentence of a card text being read; -1 when none.
    void spokenSentenceChanged(const QString& key, int sentenceIndex);
    /// A card's saved state changed: its expansion, its pause or its resume point.
    void savedStateChanged(const QString& key);
    void scriptureSelectionChanged();
    void stepRangeChanged();
    /// A step's download started, moved on or ended.
    void stepDownloadChanged(const QString& key);
    /// "N of M files failed".
    void stepDownloadFailed(int failed, int total);
    /// Neither the audio nor a voice: "This audio isn't downloaded…" for the language.
    void audioUnavailable(const QString& languageCode);
    /// "No voice installed for this language".
    void voiceMissing();
    /// Voices came or went while nothing plays: cards look again whether they can read aloud.
    void voicesChanged();

private:
    void onEngineState(PlayerState state);
    void onEngineDuration(std::chrono::milliseconds duration);
    void onEnginePosition(std::chrono::milliseconds position);
    void onEngineCompleted();
    void onVoicesVersionChanged();
    void handleTtsStateChanged() override;

    // What the cards' playback needs of the tab
    [[nodiscard]] PreservedPlaybackState savedStateForCard(const QString& key) const override;
    void saveStateForCard(const QString& key, const PreservedPlaybackState& state) override;
    [[nodiscard]] PreservedPlaybackState viewStateForCard(const QString& key) const override;
    [[nodiscard]] QCoro::Task<> parkActiveCard(bool stopInlineTts) override;
    [[nodiscard]] QCoro::Task<> stopActiveCard() override;
    [[nodiscard]] QCoro::Task<> parkScriptureForReading() override;
    [[nodiscard]] std::optional<VerseWindow>
    scriptureSelectionWindow(const ScripturePassage& passage) const override;

    // What reading a passage aloud needs of the tab
    [[nodiscard]] std::optional<ScripturePassage> passageReadAloud() const override {
        return _card.passage();
    }
    [[nodiscard]] bool readsAloud() const override { return _card.readsScriptureAloud(); }
    [[nodiscard]] bool isReadingAloud(const ScripturePassage& passage) const override {
        return _card.isPassage(passage);
    }
    void forgetReadingPlace() override { saveCurrentPlaybackState({.resetPosition = true}); }
    void readingEnded(ReadingEnd how) override;

    UnderstandPlaybackServices _services;
    int _hostTab = 1;
    PlaybackTimings _timings;

    ActiveCard _card;
    SharedEngine _engine{_services.playback, _card, *this, _timings.streamStartLimit};
    PlaybackModeChoice _modes{_services, _card};
    ScriptureRangeSelection _scriptureSelection{_modes, _card};
    PassageReadAloud _readAloud{_services.tts, _card, *this, _timings.ttsStartLimit,
                                _timings.ttsTickInterval};
    CardTextReading _reading{_services.tts, *this};
    PlaybackFocus _focus;
    ScopedPlaybackStates _savedPlaybackStates;
    PassagePlayback _passagePlayback{_services,           _card,      _engine, _modes,
                                     _scriptureSelection, _readAloud, *this};
    StepAudioPlayback _stepAudio{_services, _card, _engine, _modes, _reading, *this};
    StepAudioDownloads _stepDownloads{_services.cache, _services.sources, _services.connectivity};
};

} // namespace orvel
