#pragma once

#include "models/references/playback_text_content_type.h"
#include "models/references/reference_audio.h"
#include "models/references/verse_window.h"
#include "platform/audio/audio_player.h"
#include "providers/store/topics.h"
#include "services/reference_playback/passage_audio.h"
#include "services/reference_playback/passage_read_aloud.h"
#include "services/reference_playback/playback_timings.h"
#include "services/reference_playback/preserved_playback_state.h"
#include "services/reference_playback/reference_inline_reading.h"
#include "services/reference_playback/reference_playhead.h"
#include "services/reference_playback/reference_source_rule.h"
#include "services/reference_playback/reference_transport.h"
#include "services/reference_playback/reference_verse_ranges.h"
#include "services/reference_playback/single_file_audio.h"
#include "utils/promise.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class ConnectivityProvider;
class PlaybackAudioEngine;
class PlaybackOwner;
class PlaybackServices;
class ReferenceAudioSources;
class SavedReferenceStates;
class OrvelAppState;
class TtsService;

/// What a reference player is given once, by whoever makes players.
struct ReferencePlayerServices {
    PlaybackServices& playback;
    TtsService& tts;
    /// The rates, the voice, the source preference and the current tab.
    OrvelAppState& state;
    const ConnectivityProvider& connectivity;
    ReferenceAudioSources& sources;
    /// Shared by all players of the application.
    SavedReferenceStates& savedStates;
};

/// What the host screen says about the one reference a player plays. A new configuration replaces
/// the old one as a whole.
struct ReferencePlayerConfig {
    ReferenceAudio reference;
    /// The saved states to use; none or empty for the player's own.
    std::optional<QString> savedStateNamespace;
    /// The stage tab that shows the player.
    int hostTabIndex = 0;
    /// An engine shared by the host, which outlives the player; without one the player makes and
    /// owns its own.
    PlaybackAudioEngine* engine = nullptr;
    /// The immersive copy of a card: always expanded, writes no saved state of its own and keeps
    /// playback when it goes away.
    bool focused = false;
};

/// Everything a reference card does, without widgets: plays one reference (scripture over chapter
/// files, a study step, notes read aloud, a take) through its engine or the speech service, takes
/// part in single active playback, streams with a start watchdog and falls back to reading aloud,
/// selects verses and ranges, and keeps a saved state per reference so that a card that comes back
/// shows paused where it was.
///
/// The passage played (`PassageAudio`) and read aloud (`PassageReadAloud`), a take or other file
/// (`SingleFileAudio`), verses and ranges (`ReferenceVerseRanges`), the transport controls
/// (`ReferenceTransport`), inline readings (`ReferenceInlineReading`) and the source rule
/// (`ReferenceSourceRule`) are classes of their own; this one is the front that the cards use. It
/// keeps the configuration and the saved states, hears the engine, and moves between the others.
///
/// Operations are coroutines: start them from a slot with `launch`. Each step that changes what a
/// card shows ends with `changed` (or `positionChanged` for the playhead alone). Destroying the
/// controller is the player going away.
class ReferenceAudioPlayerController final : public QObject,
                                             private PassageAudioHost,
                                             private PassageReadAloudHost,
                                             private ReferenceInlineReadingHost,
                                             private ReferenceVerseRangesHost,
                                             private ReferenceTransportHost {
    Q_OBJECT

public:
    ReferenceAudioPlayerController(ReferencePlayerServices services, ReferencePlayerConfig config,
                                   PlaybackTimings timings = {}, QObject* parent = nullptr);
    ~ReferenceAudioPlayerController() override;

    // Configuration

    [[nodiscard]] const ReferencePlayerConfig& config() const { return _config; }
    [[nodiscard]] const ReferenceAudio& reference() const override { return _config.reference; }
    /// Switches to another reference, unless only the unchanged one was given again.
    void setConfig(ReferencePlayerConfig config);
    /// "reference:" tab ":" namespace ":" key.
    [[nodiscard]] QString playbackOwnerId() const;
    [[nodiscard]] TtsService& tts() const { return _services.tts; }

    // What the cards show

    [[nodiscard]] PlayerState playerState() const { return _playhead.state(); }
    [[nodiscard]] bool isPlaying() const { return _playhead.isPlaying(); }
    [[nodiscard]] std::chrono::milliseconds position() const { return _playhead.position(); }
    [[nodiscard]] std::chrono::milliseconds duration() const { return _playhead.duration(); }
    [[nodiscard]] bool isExpanded() const override { return _isExpanded; }
    [[nodiscard]] int currentSegment() const { return _playhead.segment(); }
    [[nodiscard]] int scriptureTtsVerseIndex() const { return _playhead.ttsVerseIndex(); }
    [[nodiscard]] const std::optional<VerseWindow>& previewWindow() const {
        return _playhead.previewWindow();
    }
    /// A note or step read aloud in place.
    [[nodiscard]] ReferenceInlineReading& inlineReading() { return _inlineReading; }
    [[nodiscard]] const ReferenceInlineReading& inlineReading() const { return _inlineReading; }
    /// The seeks and speeds of every card.
    [[nodiscard]] ReferenceTransport& transport() { return _transport; }
    /// The verses and ranges that the scripture, take and other audio cards pick and step through.
    [[nodiscard]] ReferenceVerseRanges& verses() { return _ranges; }
    [[nodiscard]] const ReferenceVerseRanges& verses() const { return _ranges; }

    /// The app's rates, which the speed buttons show.
    [[nodiscard]] double playbackRate() const override;
    [[nodiscard]] double ttsSpeechRate() const;

    /// A scripture passage that is being read aloud verse by verse rather than played.
    [[nodiscard]] bool isScriptureTtsMode() const override {
        return isScriptureTtsMode(reference());
    }
    [[nodiscard]] bool isScriptureTtsMode(const ReferenceAudio& reference) const;
    /// What the source rule decides for a passage now.
    [[nodiscard]] bool scriptureShouldUseTts(const ReferenceAudio& reference) const;
    [[nodiscard]] bool fiaStepShouldUseTts(const ReferenceAudio& reference) const;
    /// A step without audio, or an inline note with text.
    [[nodiscard]] bool usesInlineTts(const ReferenceAudio& reference) const;
    /// Recorded audio, or a voice to read the reference aloud.
    [[nodiscard]] bool audioPossibleForActiveReference() const;

    [[nodiscard]] PlaybackTextContentType textContentType() const;
    /// True when nothing can sound, so the text is all there is.
    [[nodiscard]] bool showText() const;
    /// Whether the card offers the text toggle.
    [[nodiscard]] bool hasTextToggle() const { return audioPossibleForActiveReference(); }

    [[nodiscard]] QString scriptureTtsLocale(const ReferenceAudio& reference) const override;
    [[nodiscard]] QString inlineTtsLocale(const ReferenceAudio& reference) const override;
    [[nodiscard]] QString inlineTtsLocale() const { return inlineTtsLocale(reference()); }
    /// What an inline reading of the reference speaks; empty for references that are played.
    [[nodiscard]] QString inlineTtsTextFor(const ReferenceAudio& reference) const override;

    [[nodiscard]] Qt::LayoutDirection inlineTextDirection() const;
    [[nodiscard]] Qt::LayoutDirection scriptureTextDirection() const;

    [[nodiscard]] ScriptureTtsTimeline scriptureTtsTimeline() const override;

    // Actions

    /// Pauses what plays, else resumes or starts.
    [[nodiscard]] QCoro::Task<> togglePlayPause();
    /// Play from a card: asks the card to expand (`expandForPlayRequested`), then toggles.
    [[nodiscard]] QCoro::Task<> runPlayAction();
    /// The same for an inline reading.
    [[nodiscard]] QCoro::Task<> runInlinePlayAction(InlineTtsRequest request);
    [[nodiscard]] QCoro::Task<> stop() override;
    [[nodiscard]] QCoro::Task<> stopIfPlaying() override;
    void toggleShowText();

    /// Expands or collapses the card and keeps that in its saved state. Collapsing pauses.
    [[nodiscard]] QCoro::Task<> setExpanded(bool expanded);
    /// Opens or closes the card as it stands once a pending switch of reference has settled.
    [[nodiscard]] QCoro::Task<> toggleExpanded();
    [[nodiscard]] QCoro::Task<> pauseActivePlaybackForCollapse();
    void persistCurrentState();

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
    void restoreSavedStateFor(const ReferenceAudio& reference);
    [[nodiscard]] QCoro::Task<> finishReferenceSwitch(quint64 generation);
    [[nodiscard]] QCoro::Task<> awaitPendingReferenceSwitch() override;
    [[nodiscard]] QCoro::Task<> initTts();
    void setupListeners();
    void cancelListeners();
    void onStateChanged(Topics topics);
    void onVoicesChanged();
    void onPlaybackInterrupted();
    [[nodiscard]] QCoro::Task<> pauseForInterruption(bool releaseFocus = true);

    // Saved states
    [[nodiscard]] PreservedPlaybackStates& savedStatesFor(const std::optional<QString>& name);
    [[nodiscard]] PreservedPlaybackStates& savedRefStates();
    [[nodiscard]] const PreservedPlaybackStates& savedRefStates() const;
    void writeSavedState(const QString& key, const PreservedPlaybackState& state) override;
    [[nodiscard]] PreservedPlaybackState
    currentSavedStateFor(const ReferenceAudio& reference,
                         const std::optional<QString>& name = std::nullopt);

    [[nodiscard]] bool usesTtsOnlyForCurrentReference() const;

    // Engine
    [[nodiscard]] PlaybackAudioEngine& engine() override;
    [[nodiscard]] PlayerState engineState() const override;
    void onEngineState(PlayerState state);
    void onEnginePosition(std::chrono::milliseconds position);
    void onEngineDuration(std::chrono::milliseconds duration);
    void onEngineCompleted();

    // What the passage, a file, the ranges and the transport need of the player
    [[nodiscard]] bool isStopping() const override;
    void setScriptureTtsOverride(bool readAloud) override;
    [[nodiscard]] QCoro::Task<> finishVersePreview() override;
    [[nodiscard]] QCoro::Task<> positionRecording(qint64 ms, bool play) override;
    [[nodiscard]] QCoro::Task<> positionGenericAudio(qint64 ms, bool play) override;
    [[nodiscard]] QCoro::Task<> readAloudFrom(int verse) override;

    // What reading the passage aloud needs of the player
    [[nodiscard]] std::optional<ScripturePassage> passageReadAloud() const override;
    [[nodiscard]] bool readsAloud() const override { return isScriptureTtsMode(); }
    [[nodiscard]] bool isReadingAloud(const ScripturePassage& passage) const override;
    [[nodiscard]] ScriptureTtsTimeline
    scriptureTtsTimeline(const ScripturePassage& passage) const override;
    [[nodiscard]] QString scriptureTtsLocale(const ScripturePassage& passage) const override;
    [[nodiscard]] std::optional<VerseWindow>
    scriptureSelectionWindow(const ScripturePassage& passage) const override;
    void forgetReadingPlace() override;
    void readingEnded(ReadingEnd how) override;
    void claimPlaybackFocus() override;
    void releasePlaybackFocusIfOwned() override;
    void handleTtsStateChanged();

    // What an inline reading needs of the player
    [[nodiscard]] std::optional<PreservedPlaybackState>
    keptState(const QString& key) const override;
    [[nodiscard]] bool ownsPlayback() const override;

    void notifyChanged();

    ReferencePlayerServices _services;
    ReferencePlayerConfig _config;
    PlaybackTimings _timings;
    ReferenceSourceRule _sourceRule{{.state = _services.state,
                                     .connectivity = _services.connectivity,
                                     .sources = _services.sources,
                                     .tts = _services.tts}};
    std::unique_ptr<PlaybackOwner> _owner;

    bool _ownsPlayer = false;
    std::unique_ptr<PlaybackAudioEngine> _ownEngine;
    QPointer<PlaybackAudioEngine> _player;

    ReferencePlayhead _playhead;
    PassageReadAloud _readAloud{_services.tts, _playhead, *this, _timings.ttsStartLimit,
                                _timings.ttsTickInterval};
    ReferenceInlineReading _inlineReading{_services.tts, _playhead, *this};
    PassageAudio _passageAudio{_services.sources, _services.tts, _playhead, *this,
                               _timings.streamStartLimit};
    SingleFileAudio _singleFile{_services.sources, _playhead, *this};
    ReferenceVerseRanges _ranges{_playhead, _passageAudio, _readAloud, *this};
    ReferenceTransport _transport{_services.state,
                                  _services.tts,
                                  {.playhead = _playhead,
                                   .passageAudio = _passageAudio,
                                   .readAloud = _readAloud,
                                   .singleFile = _singleFile,
                                   .ranges = _ranges,
                                   .inlineReading = _inlineReading,
                                   .sourceRule = _sourceRule},
                                  *this};
    bool _isExpanded = false;
    std::optional<bool> _scriptureTtsOverride;
    std::optional<bool> _hostTabActive;
    quint64 _switchGeneration = 0;
    std::optional<Promise<>> _pendingSwitch;
    PreservedPlaybackStates _ownSavedStates;
    QList<QMetaObject::Connection> _engineConnections;
    QMetaObject::Connection _ttsConnection;
};

} // namespace orvel
