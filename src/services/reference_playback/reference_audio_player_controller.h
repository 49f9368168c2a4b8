#pragma once

#include "models/references/reference_audio.h"
#include "providers/store/topics.h"
#include "services/reference_playback/passage_audio.h"
#include "services/reference_playback/playback_core.h"
#include "services/reference_playback/preserved_playback_state.h"
#include "services/reference_playback/reference_engine_host.h"
#include "services/reference_playback/reference_focus.h"
#include "services/reference_playback/reference_player_config.h"
#include "services/reference_playback/reference_playhead.h"
#include "services/reference_playback/reference_source_rule.h"
#include "services/reference_playback/reference_states.h"
#include "services/reference_playback/reference_transport.h"
#include "services/reference_playback/reference_verse_ranges.h"
#include "services/reference_playback/single_file_audio.h"
#include "utils/promise.h"

#include <memory>
#include <optional>

namespace orvel {

/// A reference card's player without widgets: plays one reference (scripture over chapter files,
/// a study step, notes read aloud, a take) through its engine or the speech service, takes part in
/// single active playback, and keeps a saved state per reference so that a card that comes back
/// shows paused where it was.
///
/// Cards reach the piece they use: the playhead, the transport controls (`transport`), verses and
/// ranges (`verses`), inline readings (`inlineReading`), the speeds and the source rule. This class
/// keeps the configuration and the saved states, switches from one reference to the next, and
/// pauses when the tab is left or another player takes over.
///
/// Operations are coroutines: start them from a slot with `launch`. Each step that changes what a
/// card shows ends with `changed` (or `positionChanged` for the playhead alone). Destroying the
/// controller is the player going away.
class ReferenceAudioPlayerController final : public QObject,
                                             private ReferenceEngineHost,
                                             private PassageAudioHost,
                                             private ReferenceVerseRangesHost,
                                             private ReferenceTransportHost,
                                             private PlaybackCoreHost {
    Q_OBJECT

public:
    ReferenceAudioPlayerController(ReferencePlayerServices services, ReferencePlayerConfig config,
                                   PlaybackTimings timings = {}, QObject* parent = nullptr);
    ~ReferenceAudioPlayerController() override;

    [[nodiscard]] const ReferenceAudio& reference() const override { return _config.reference; }
    /// Switches to another reference, unless only the unchanged one was given again. The engine
    /// stays the one that it was made with, whatever the configuration names.
    void setConfig(ReferencePlayerConfig config);
    [[nodiscard]] TtsService& tts() const { return _services.core.tts; }

    [[nodiscard]] const ReferencePlayhead& playhead() const { return _playhead; }
    /// The kept states of the references that the player shows.
    [[nodiscard]] ReferenceStates& states() { return _states; }
    [[nodiscard]] const ReferenceStates& states() const { return _states; }
    /// The player's hold on playback.
    [[nodiscard]] ReferenceFocus& focus() { return _focus; }
    [[nodiscard]] const ReferenceFocus& focus() const { return _focus; }
    [[nodiscard]] ReferenceTransport& transport() { return _transport; }
    [[nodiscard]] ReferenceVerseRanges& verses() { return _ranges; }
    [[nodiscard]] const ReferenceVerseRanges& verses() const { return _ranges; }
    [[nodiscard]] InlineReading& inlineReading() { return _core.reading; }
    [[nodiscard]] const InlineReading& inlineReading() const { return _core.reading; }
    [[nodiscard]] PlaybackSpeeds& speeds() { return _core.speeds; }
    [[nodiscard]] const PlaybackSpeeds& speeds() const { return _core.speeds; }
    [[nodiscard]] const ReferenceSourceRule& sourceRule() const { return _sourceRule; }

    /// A scripture passage that is being read aloud verse by verse rather than played.
    [[nodiscard]] bool isScriptureTtsMode() const override {
        return _transport.readsPassageAloud();
    }
    [[nodiscard]] ScriptureTtsTimeline scriptureTtsTimeline() const override;
    /// The length of the passage's recording, with those of its files that are known so far.
    [[nodiscard]] std::chrono::milliseconds passageRecordingLength() const;
    /// Recorded audio, or a voice to read the reference aloud.
    [[nodiscard]] bool audioPossibleForActiveReference() const;
    /// True when nothing can sound, so the text is all there is.
    [[nodiscard]] bool showText() const;
    /// Shows or hides the text, where the card offers that: where something can sound.
    void toggleShowText();

    /// Play from a card: asks the card to expand (`expandForPlayRequested`), then toggles.
    [[nodiscard]] QCoro::Task<> runPlayAction();
    /// The same for an inline reading.
    [[nodiscard]] QCoro::Task<> runInlinePlayAction(InlineText request);
    /// Expands or collapses the card and keeps that in its saved state. Collapsing pauses.
    [[nodiscard]] QCoro::Task<> setExpanded(bool expanded);
    /// Opens or closes the card as it stands once a pending switch of reference has settled.
    [[nodiscard]] QCoro::Task<> toggleExpanded();

signals:
    /// Anything a card shows, but the playhead alone.
    void changed();
    /// The playhead moved.
    void positionChanged();
    /// The card should expand before playing.
    void expandForPlayRequested();
    /// A passage could not be streamed nor read aloud: "This audio isn't downloaded…" for the
    /// language.
    void audioUnavailable(const QString& languageCode);
    /// No voice can read the text aloud.
    void voiceMissing();

private:
    // Life cycle
    void connectParts();
    [[nodiscard]] QCoro::Task<> finishReferenceSwitch(quint64 generation);
    [[nodiscard]] QCoro::Task<> awaitPendingReferenceSwitch() override;
    [[nodiscard]] QCoro::Task<> initTts();
    /// While it switches to another reference, the player hears neither its engine nor speech.
    void setListening(bool listening);
    /// The speech service reads this player's note, step or passage.
    [[nodiscard]] bool speaksOwnText() const;

    // What the passage, a file, the ranges and the transport need of the player
    [[nodiscard]] std::optional<AudioSource> contentAudioSource(const QString& address) override {
        return _sourceRule.contentAudioSource(address);
    }
    [[nodiscard]] bool isStopping() const override { return _transport.isStopping(); }
    [[nodiscard]] QCoro::Task<> finishVersePreview() override {
        return _ranges.finishVersePreview();
    }
    [[nodiscard]] QCoro::Task<> stop() override { return _transport.stop(); }
    [[nodiscard]] QCoro::Task<> playPassageOnAt(qint64 ms) override {
        return _transport.playPassageOnAt(ms);
    }
    [[nodiscard]] QCoro::Task<> startedPlaying() override { return _focus.giveWayIfOvertaken(); }

    // What the passage played over its chapter files needs of the player
    [[nodiscard]] const ScripturePassage* playedPassage() const override {
        return reference().isScripture() && reference().passage ? &*reference().passage : nullptr;
    }
    [[nodiscard]] QString playedKey() const override { return reference().key(); }
    [[nodiscard]] bool ignoresPositions() const override { return isStopping(); }
    [[nodiscard]] std::optional<AudioSource> passageAudioSource(const QString& address) override {
        return contentAudioSource(address);
    }
    [[nodiscard]] QString scriptureLanguage(const ScripturePassage&) const override;
    [[nodiscard]] QCoro::Task<> readAloudFrom(int verse) override {
        return _transport.readAloudFrom(verse);
    }
    void giveUpPassageAudio() override;

    // What reading the passage aloud needs of the player
    [[nodiscard]] std::optional<ScripturePassage> passageReadAloud() const override {
        return reference().passage;
    }
    [[nodiscard]] bool readsAloud() const override { return isScriptureTtsMode(); }
    [[nodiscard]] bool isReadingAloud(const ScripturePassage& passage) const override;
    [[nodiscard]] ScriptureTtsTimeline
    scriptureTtsTimeline(const ScripturePassage& passage) const override {
        return passage.ttsTimeline(_core.speeds.speechRate());
    }
    [[nodiscard]] QString scriptureTtsLocale(const ScripturePassage&) const override {
        return ReferenceSourceRule::scriptureTtsLocale(reference());
    }
    [[nodiscard]] std::optional<VerseWindow>
    scriptureSelectionWindow(const ScripturePassage&) const override {
        return _ranges.scriptureSelection().range;
    }
    void forgetReadingPlace() override { _states.write(reference().key(), {}); }
    void readingEnded(ReadingEnd how) override { _transport.showReadingEnd(how); }
    void claimPlaybackFocus() override { _focus.claim(); }
    void releasePlaybackFocusIfOwned() override { _focus.releaseIfOwned(); }
    [[nodiscard]] bool ownsPlaybackFocus() const override { return _focus.isOwned(); }
    [[nodiscard]] bool playbackTakenByAnother() const override { return _focus.isTakenByAnother(); }

    // What an inline reading needs of the player
    [[nodiscard]] std::optional<PreservedPlaybackState>
    readingSavedState(const QString& key) const override {
        return _states.find(key);
    }
    void saveReadingState(const QString& key, const PreservedPlaybackState& state) override {
        _states.saveReading(key, state);
    }
    [[nodiscard]] QCoro::Task<> settleBeforeReading() override {
        return awaitPendingReferenceSwitch();
    }
    [[nodiscard]] QString currentReadingKey() const override { return reference().key(); }
    [[nodiscard]] QString currentReadingLocale() const override {
        return ReferenceSourceRule::inlineTtsLocale(reference());
    }
    [[nodiscard]] bool isCurrentReading(const QString& key, const QString& text) const override {
        return key == reference().key() &&
               text == ReferenceSourceRule::inlineTtsTextFor(reference());
    }
    [[nodiscard]] bool readingUnderWay() const override {
        return _playhead.state() != PlayerState::stopped;
    }
    [[nodiscard]] QCoro::Task<> silenceForReading() override { return _transport.stopIfPlaying(); }
    [[nodiscard]] bool ownsPlayback() const override { return _focus.isOwned(); }
    void showReadingState(PlayerState state) override { _playhead.setState(state); }

    ReferencePlayerServices _services;
    ReferencePlayerConfig _config;
    ReferenceSourceRule _sourceRule{_services.core, _services.resourceRoot};

    ReferencePlayhead _playhead;
    PlaybackCore _core;
    ReferenceStates _states{_config, _services.savedStates, _playhead, _core.reading,
                            _services.core.tts};
    PassageAudio _passageAudio{_services.core, _playhead, _core.engine, *this};
    SingleFileAudio _singleFile{_services.core, _playhead, _core.engine, *this};
    ReferenceVerseRanges _ranges{_playhead,       _core.engine, _passageAudio,
                                 _core.readAloud, _singleFile,  *this};
    ReferenceTransport _transport{_services.core.tts,
                                  {.playhead = _playhead,
                                   .engine = _core.engine,
                                   .speeds = _core.speeds,
                                   .passageAudio = _passageAudio,
                                   .readAloud = _core.readAloud,
                                   .singleFile = _singleFile,
                                   .ranges = _ranges,
                                   .inlineReading = _core.reading,
                                   .sourceRule = _sourceRule},
                                  *this};
    ReferenceFocus _focus{_config,
                          _services.core,
                          {.playhead = _playhead,
                           .engine = _core.engine,
                           .readAloud = _core.readAloud,
                           .states = _states,
                           .transport = _transport}};
    quint64 _switchGeneration = 0;
    std::optional<Promise<>> _pendingSwitch;
    QMetaObject::Connection _ttsConnection;
};

} // namespace orvel
