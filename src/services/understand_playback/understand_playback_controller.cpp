/*
 * Plays the study view's cards one at a time, whether the sound comes from a recording or from the
 * shared speech service. ActiveCard holds the card that plays, and the states of parked cards are
 * kept by scope and key, so that a switch saves the old card, clears it, restores the new one and
 * then starts the sound. Engine and speech events flow back into the active card, whose signals
 * are passed on. Work that awaits the engine carries a generation number and gives up once a newer
 * request or a parking has raised it. Sound starts after claiming focus from the coordinator,
 * whose changes pause this view when another player takes over.
 */
#include "services/understand_playback/understand_playback_controller.h"

#include "models/references/audio_source_preference.h"
#include "models/references/passage_timeline.h"
#include "models/references/playback_speed.h"
#include "models/references/verse_range_selection.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/scope_key.h"
#include "providers/settings/settings_store.h"
#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_coordinator.h"
#include "services/playback/playback_services.h"
#include "services/reference_player/audio_source_choice.h"
#include "services/reference_player/reference_audio_sources.h"
#include "services/speech/speech_locales.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/remote_url.h"

#include <QDir>
#include <QLoggingCategory>
#include <QScopeGuard>

#include <algorithm>

Q_LOGGING_CATEGORY(lcUnderstandPlayback, "orvel.understand_playback")

namespace orvel {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

/// Positions this close below the shown one, while not playing, are the engine settling.
constexpr qint64 settlingSlackMs = 1;

// Takes a card back to its beginning but leaves the other fields, such as isExpanded, alone, so
// that a card which played to its end does not fold up.
PreservedPlaybackState resetState(PreservedPlaybackState state) {
    state.playerState = PlayerState::stopped;
    state.position = 0ms;
    state.duration = 0ms;
    state.currentSegment = 0;
    state.scriptureTtsVerseIndex = 0;
    return state;
}

} // namespace

// Keys and rules

QString UnderstandPlaybackController::playbackOwnerIdForHostTab(int hostTab) {
    return u"understand:shared:"_s + QString::number(hostTab);
}

QString UnderstandPlaybackController::scriptureKey(const ScripturePassage& passage) {
    return ActiveCard::scriptureKey(passage);
}

// Accepts any remote HTTP address, and a local file only when its absolute path lies below the
// resource root. Without a root, or with an empty one, no local file is playable.
bool UnderstandPlaybackController::isPlayableContentAudio(
    const QString& address, const std::optional<QString>& resourceRoot) {
    if (isRemoteHttpUrl(address)) {
        return true;
    }
    const QString path = QDir::fromNativeSeparators(address.trimmed());
    if (!resourceRoot || resourceRoot->isEmpty() || !QDir::isAbsolutePath(path)) {
        return false;
    }
    // Both paths are cleaned before they are compared, so that ".." steps are resolved first: with
    // the root /data/fia, the path /data/fia/../x.mp3 becomes /data/x.mp3 and is refused. The
    // slash added to the root keeps a sibling such as /data/fia2/a.mp3 from matching by its first
    // letters.
    const QString root = QDir::cleanPath(QDir::fromNativeSeparators(*resourceRoot));
    const QString clean = QDir::cleanPath(path);
    return clean.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

// Life cycle

UnderstandPlaybackController::UnderstandPlaybackController(UnderstandPlaybackServices services,
                                                           int hostTab,
                                                           UnderstandPlaybackTimings timings,
                                                           QObject* parent)
    : QObject(parent),
      _services(std::move(services)),
      _hostTab(hostTab),
      _timings(timings),
      _streamWatchdog(timings.streamStartLimit) {
    // The coordinator and the speech service are shared with other players, so these handlers also
    // run for changes that this tab did not cause, and each must first find out whether the news
    // concerns it. The helpers' signals further down are passed on as the controller's own, which
    // spares the views from knowing the helpers.
    connect(&_services.playback.coordinator(), &PlaybackCoordinator::changed, this,
            [this] { handlePlaybackCoordinatorChanged(); });
    connect(&_services.tts, &TtsService::changed, this, [this] { handleTtsStateChanged(); });
    connect(&_services.tts, &TtsService::voicesChanged, this, [this] { onVoicesVersionChanged(); });
    connect(&_card, &ActiveCard::changed, this, &UnderstandPlaybackController::changed);
    connect(&_card, &ActiveCard::activeCardChanged, this,
            &UnderstandPlaybackController::activeCardChanged);
    connect(&_card, &ActiveCard::positionChanged, this,
            &UnderstandPlaybackController::positionChanged);
    connect(&_card, &ActiveCard::highlightedVerseChanged, this,
            &UnderstandPlaybackController::highlightedVerseChanged);
    connect(&_readAloud, &ScriptureReadAloud::changed, this,
            &UnderstandPlaybackController::changed);
    connect(&_reading, &CardTextReading::changed, this, &UnderstandPlaybackController::changed);
    connect(&_reading, &CardTextReading::spokenSentenceChanged, this,
            &UnderstandPlaybackController::spokenSentenceChanged);
    connect(&_reading, &CardTextReading::voiceMissing, this,
            &UnderstandPlaybackController::voiceMissing);
    connect(&_stepDownloads, &StepAudioDownloads::downloadChanged, this,
            &UnderstandPlaybackController::stepDownloadChanged);
    connect(&_stepDownloads, &StepAudioDownloads::downloadEnded, this,
            &UnderstandPlaybackController::changed);
    connect(&_stepDownloads, &StepAudioDownloads::downloadFailed, this,
            &UnderstandPlaybackController::stepDownloadFailed);
}

// Takes the tab out of the shared services step by step. The coordinator is disconnected before
// focus is released, so that the release does not call back into a controller being destroyed, and
// the speech service is disconnected before it is stopped for the same reason. Whether the tab was
// speaking is asked first, while the card and the reading still know it.
UnderstandPlaybackController::~UnderstandPlaybackController() {
    disconnect(&_services.playback.coordinator(), nullptr, this, nullptr);
    const bool speaksForTab = activeScriptureUsesTts() || hasActiveInlineTts();
    releasePlaybackFocusIfOwned();
    disconnect(&_services.tts, nullptr, this, nullptr);
    _readAloud.clearStartWatchdog();
    _streamWatchdog.clear();
    _readAloud.stopTicker(true);
    if (speaksForTab) {
        // The service outlives the tab; what the tab was reading must not go on without it.
        launch(_services.tts.stop());
    }
    if (_audioPlayer) {
        disconnect(_audioPlayer.get(), nullptr, this, nullptr);
        _audioPlayer.reset();
    }
}

QString UnderstandPlaybackController::playbackOwnerId() const {
    return playbackOwnerIdForHostTab(_hostTab);
}

TtsService& UnderstandPlaybackController::tts() const {
    return _services.tts;
}

// The active card

bool UnderstandPlaybackController::activeScriptureUsesTts() const {
    return _card.readsScriptureAloud();
}

std::optional<QString> UnderstandPlaybackController::currentPlaybackKey() const {
    return _card.key();
}

// While speech is the source of sound, what the recording engine reports, such as its own stop
// during the switch, must not change the card.
bool UnderstandPlaybackController::ignoreSharedAudioEvents() const {
    return activeScriptureUsesTts() || hasSpeakingInlineTts();
}

double UnderstandPlaybackController::playbackRate() const {
    return _services.state.settings().playbackRate();
}

double UnderstandPlaybackController::ttsSpeechRate() const {
    return _services.state.settings().ttsSpeechRate();
}

void UnderstandPlaybackController::clearActivePlaybackLocals() {
    _card.clear();
}

// Saved states

QString UnderstandPlaybackController::playbackScopeKey() const {
    return scopeKeyForProject(_services.state.projects().activeProjectId());
}

// Without a scope the active project's is used. A caller that acts after the project has changed
// must name the old scope itself, as stopForViewChange does.
PreservedPlaybackState
UnderstandPlaybackController::savedPlaybackStateFor(const QString& key,
                                                    const std::optional<QString>& scope) const {
    return _savedPlaybackStates.value(scope.value_or(playbackScopeKey()), key);
}

void UnderstandPlaybackController::setSavedPlaybackState(const QString& key,
                                                         const PreservedPlaybackState& state,
                                                         const std::optional<QString>& scope) {
    _savedPlaybackStates.insert(scope.value_or(playbackScopeKey()), key, state);
    emit savedStateChanged(key);
}

// The saved state of the active card lags behind what is heard, so the live values are laid over
// it; for every other card the saved state is what there is.
PreservedPlaybackState
UnderstandPlaybackController::viewStateFor(const QString& key,
                                           const std::optional<QString>& scope) const {
    const PreservedPlaybackState saved = savedPlaybackStateFor(key, scope);
    return currentPlaybackKey() == key ? _card.liveState(saved) : saved;
}

// Has to run before the card is cleared or replaced, because both the key and the live position
// come from the active card. When both options are set, resetPosition wins over pauseIfActive.
void UnderstandPlaybackController::saveCurrentPlaybackState(SavePlaybackOptions options) {
    const auto key = currentPlaybackKey();
    if (!key) {
        return;
    }
    PreservedPlaybackState state = viewStateFor(*key, options.scope);
    if (options.resetPosition) {
        state = resetState(state);
    } else if (options.pauseIfActive) {
        state = state.pausedSnapshot();
    }
    setSavedPlaybackState(*key, state, options.scope);
}

void UnderstandPlaybackController::clearSavedPlaybackStatesForScope(const QString& scope) {
    _savedPlaybackStates.removeScope(scope);
    emit changed();
}

// Playback ownership

void UnderstandPlaybackController::claimPlaybackFocus() {
    _services.playback.coordinator().activate(playbackOwnerId());
}

void UnderstandPlaybackController::releasePlaybackFocusIfOwned() {
    _services.playback.coordinator().release(playbackOwnerId());
}

bool UnderstandPlaybackController::ownsPlaybackFocus() const {
    return _services.playback.coordinator().isOwner(playbackOwnerId());
}

// Runs on each change of ownership, this tab's own claims included. If another player has taken
// over, playback here is paused without releasing focus, which is no longer this tab's to give.
// Reading that is already paused, or a tab where nothing sounds, is left as it is.
void UnderstandPlaybackController::handlePlaybackCoordinatorChanged() {
    if (ownsPlaybackFocus()) {
        return;
    }
    if (activeScriptureUsesTts() &&
        (_card.state() == PlayerState::paused || _services.tts.isPaused())) {
        return;
    }
    if (_card.state() != PlayerState::playing && !hasSpeakingInlineTts()) {
        return;
    }
    launch(pauseForInterruption(false));
}

// Pauses whichever source is sounding and keeps the card active, so that the play button can
// resume it. The card shows paused before the engine or the service is awaited, and a second
// notice that arrives meanwhile therefore finds nothing playing and does nothing.
QCoro::Task<> UnderstandPlaybackController::pauseForInterruption(bool releaseFocus) {
    _card.setPreviewWindow(std::nullopt);
    if (activeScriptureUsesTts()) {
        if (_card.state() == PlayerState::playing) {
            saveCurrentPlaybackState({.pauseIfActive = true});
            _card.setState(PlayerState::paused);
            co_await guarded(this, _services.tts.pause());
            _readAloud.pauseTicker();
        }
    } else if (_card.state() == PlayerState::playing) {
        saveCurrentPlaybackState({.pauseIfActive = true});
        _card.setState(PlayerState::paused);
        _streamWatchdog.clear();
        co_await guarded(this, audioPlayer().pause());
    }
    // The service holds one text at a time. If scripture is being read aloud, it was dealt with
    // above, and pausing a card text as well would act on the same service.
    if (!activeScriptureUsesTts() && !_reading.key().isEmpty()) {
        co_await pauseInlineTtsForSwitch();
    }
    if (releaseFocus) {
        releasePlaybackFocusIfOwned();
    }
}

QCoro::Task<> UnderstandPlaybackController::pauseForLeavingHostTab() {
    if (_card.state() == PlayerState::playing || hasSpeakingInlineTts()) {
        co_await pauseForInterruption(true);
    } else {
        releasePlaybackFocusIfOwned();
    }
}

// Parks the card when the view moves on, without waiting for the engines: their stops are launched
// and the card is forgotten at once. Raising the generation makes a load that is still under way
// give up when it resumes, instead of showing its position on the next passage.
void UnderstandPlaybackController::stopForViewChange(const QString& previousScope,
                                                     bool clearScope) {
    const bool loaded = ActiveCard::isLoaded(_card.state());
    // The speech service is shared: what another view is reading goes on.
    const bool speaksForTab =
        activeScriptureUsesTts() || hasActiveInlineTts() || _reading.isStarting();
    if ((!_card.stepKey().isEmpty() || _card.isScripture()) && loaded) {
        // By now another project may be the active one, so the state goes under the scope that was
        // shown when the card played, not under the present one.
        saveCurrentPlaybackState({.pauseIfActive = true, .scope = previousScope});
    }
    _readAloud.clearStartWatchdog();
    _streamWatchdog.clear();
    ++_positionGeneration;
    _isPositioning = false;
    _card.setPreviewWindow(std::nullopt);
    if (speaksForTab && _services.tts.isActive()) {
        if (activeScriptureUsesTts()) {
            _readAloud.expectStop();
        }
        _readAloud.stopTicker(true);
        launch(_services.tts.stop());
    }
    // Also while a card is still starting: what it started must not sound on the next passage.
    if (_audioPlayer) {
        launch(_audioPlayer->stop());
    }
    clearInlineTts();
    clearActivePlaybackLocals();
    releasePlaybackFocusIfOwned();
    // Comes last because the parking above writes a state too. For a move within one project that
    // state lands in the same scope and has to go with the others.
    if (clearScope) {
        clearSavedPlaybackStatesForScope(playbackScopeKey());
    }
}

// Parks the active card so that another can take its place: saves it, forgets it, and then stops
// its source. Callers restore the next card only after this has finished, since clearing the card
// would otherwise hit the new one. A text read in place is dealt with first, even when no card is
// active.
QCoro::Task<> UnderstandPlaybackController::pauseCurrentPlaybackForSwitch(bool stopInlineTts) {
    co_await pauseInlineTtsForSwitch(stopInlineTts);
    if (!currentPlaybackKey()) {
        co_return;
    }
    const bool wasTts = activeScriptureUsesTts();
    // Asked before the card is cleared, which would wipe part of the answer. An engine that is
    // still loading or waiting for its stream may not count as loaded yet, so positioning and an
    // armed watchdog count as well; without them a slow start could sound after the switch.
    const bool engineLoaded =
        !wasTts && (ActiveCard::isLoaded(_card.state()) || ActiveCard::isLoaded(engineState()) ||
                    _isPositioning || _streamWatchdog.isArmed());
    saveCurrentPlaybackState({.pauseIfActive = true});
    _card.setPreviewWindow(std::nullopt);
    // A load under way belongs to the card being parked, and must not show on the next one.
    ++_positionGeneration;
    _isPositioning = false;
    _streamWatchdog.clear();
    // Cleared before the stop, so that the engine's stopped event finds no key in onEngineState
    // and changes no card.
    clearActivePlaybackLocals();
    if (wasTts) {
        _readAloud.clearStartWatchdog();
        _readAloud.expectStop();
        co_await guarded(this, _services.tts.stop());
        _readAloud.stopTicker(false);
    } else if (engineLoaded) {
        co_await guarded(this, audioPlayer().stop());
    }
    releasePlaybackFocusIfOwned();
}

// Expanding

QCoro::Task<> UnderstandPlaybackController::togglePlaybackExpanded(QString key, QString ttsText) {
    // The flag is read before the pause and written after it. The pause saves the card's state
    // too, and setExpandedForKey then changes just the flag on top of what was saved.
    const bool expanded = viewStateFor(key).isExpanded;
    if (expanded) {
        co_await pausePlaybackForCollapse(key, ttsText);
    }
    setExpandedForKey(key, !expanded);
}

// Saves more than the flag: for the active card the state comes from viewStateFor, so its live
// position is stored with it.
void UnderstandPlaybackController::setExpandedForKey(const QString& key, bool expanded) {
    PreservedPlaybackState state = viewStateFor(key);
    state.isExpanded = expanded;
    setSavedPlaybackState(key, state);
    emit changed();
}

// A collapsed card can be sounding in two ways: as its text read in place, known by comparing the
// service's current text with ttsText, or as the active card. Both are checked, and a card that
// merely shares the view with the playing one is left alone.
QCoro::Task<> UnderstandPlaybackController::pausePlaybackForCollapse(QString key, QString ttsText) {
    TtsService& tts = _services.tts;
    if (!ttsText.isEmpty() && tts.currentText() == ttsText && tts.isPlaying()) {
        co_await guarded(this, tts.pause());
    }
    if (currentPlaybackKey() != key || _card.state() != PlayerState::playing) {
        co_return;
    }
    // Saved before the first wait, while the active card is certainly the collapsed one.
    saveCurrentPlaybackState({.pauseIfActive = true});
    _card.setPreviewWindow(std::nullopt);
    if (activeScriptureUsesTts()) {
        co_await guarded(this, tts.pause());
        if (currentPlaybackKey() == key) {
            _readAloud.pauseTicker();
        }
    } else {
        _streamWatchdog.clear();
        co_await guarded(this, audioPlayer().pause());
    }
    // Another card may have started meanwhile; only the collapsed one shows paused.
    if (currentPlaybackKey() == key) {
        _card.setState(PlayerState::paused);
    }
}

// Engine

PlaybackAudioEngine& UnderstandPlaybackController::audioPlayer() {
    if (!_audioPlayer) {
        _audioPlayer = _services.playback.createEngine();
        setupAudioListeners(*_audioPlayer);
    }
    return *_audioPlayer;
}

// Asks without creating the engine, which audioPlayer() would do. A tab that has not played a
// recording reports stopped.
PlayerState UnderstandPlaybackController::engineState() const {
    return _audioPlayer ? _audioPlayer->state() : PlayerState::stopped;
}

void UnderstandPlaybackController::setupAudioListeners(PlaybackAudioEngine& engine) {
    connect(&engine, &AudioPlayer::playerStateChanged, this,
            [this](PlayerState state) { onEngineState(state); });
    connect(&engine, &AudioPlayer::durationChanged, this,
            [this](milliseconds duration) { onEngineDuration(duration); });
    connect(&engine, &AudioPlayer::positionChanged, this,
            [this](milliseconds position) { onEnginePosition(position); });
    connect(&engine, &AudioPlayer::playerCompleted, this, [this] { onEngineCompleted(); });
}

// Copies the engine's state to the card. Completion is left to onEngineCompleted, which has to
// find the card still active to decide between the next segment and the end.
void UnderstandPlaybackController::onEngineState(PlayerState state) {
    if (ignoreSharedAudioEvents() || state == PlayerState::completed) {
        return;
    }
    // A reload stops the engine on its way to the next source: the card has not stopped.
    if (_isPositioning && state == PlayerState::stopped) {
        return;
    }
    if (!currentPlaybackKey()) {
        return;
    }
    _card.setState(state);
}

// Study steps alone take their length from the engine. For scripture the engine knows one
// segment's file, while the card shows the length of the whole passage.
void UnderstandPlaybackController::onEngineDuration(milliseconds duration) {
    if (!_card.isScripture() && !_card.stepKey().isEmpty()) {
        _card.setPosition(_card.position(), duration);
    }
}

// Turns the engine's position into what the card shows, and also serves as the clock that ends
// previews, segments and step ranges. Events for a stopped card are dropped, but the watchdog is
// told first, because the first sound of a stream proves it alive whatever the card shows.
void UnderstandPlaybackController::onEnginePosition(milliseconds position) {
    if (_streamWatchdog.isArmed() && position > 0ms) {
        _streamWatchdog.markStarted();
    }
    if (_card.state() == PlayerState::stopped) {
        return;
    }
    const qint64 p = position.count();
    // Keeps a resting card from creeping backwards. A paused card at 5000 ms that hears 4999 stays
    // at 5000; one that hears 4000 follows, since that is a real move. While playing, each
    // position is taken as it comes.
    const auto settles = [this](qint64 shown) {
        const qint64 below = _card.position().count() - shown;
        return _card.state() != PlayerState::playing && below > 0 && below <= settlingSlackMs;
    };
    if (_card.isScripture() && _card.passage()) {
        if (_isPositioning || _card.scriptureUsesTts()) {
            return;
        }
        const PassageTimeline timeline(*_card.passage());
        if (timeline.isEmpty()) {
            return;
        }
        // From here p counts within the segment's file and shown within the whole passage. If the
        // second segment starts 60000 ms into the passage and its file is played from the start, p
        // = 5000 is shown as 65000.
        const int segment = std::clamp(_card.segment(), 0, timeline.segmentCount() - 1);
        const auto overall = timeline.passageTimeAt(segment, p);
        if (!overall) {
            return;
        }
        const qint64 total = _card.passage()->totalDuration().count();
        const qint64 shown = std::clamp<qint64>(*overall, 0, total);
        // Checked before the end of the segment, so that a selection which ends exactly where its
        // segment does finishes there instead of running on into the next one.
        if (_card.previewWindow() && shown >= _card.previewWindow()->endMs) {
            launch(finishScripturePreview());
            return;
        }
        // Compared in file time, because a segment can end before its file does. Past that end the
        // next segment is loaded, and after the last one the passage stops and goes back to its
        // beginning.
        if (p < timeline.segmentEndMs(segment)) {
            if (!settles(shown)) {
                _card.setPosition(milliseconds(shown), milliseconds(total));
            }
            return;
        }
        if (segment + 1 < timeline.segmentCount()) {
            launch(advanceScriptureSegment());
        } else {
            launch(stopAudio());
        }
        return;
    }
    // Ends a selected part of a step. The card goes back to the start of the range while the
    // engine is still being paused; later positions beyond the end find the card no longer playing
    // and are swallowed by the return below.
    if (_stepRange && _stepRange->key == _card.stepKey() && !_card.stepKey().isEmpty() &&
        p >= _stepRange->window.endMs) {
        if (_card.state() == PlayerState::playing) {
            // Shown paused at once, so that the positions still on their way change nothing.
            _card.setState(PlayerState::paused);
            _card.setPosition(milliseconds(_stepRange->window.startMs), _card.duration());
            launch([](UnderstandPlaybackController* self) -> QCoro::Task<> {
                co_await guarded(self, self->audioPlayer().pause());
                self->releasePlaybackFocusIfOwned();
            }(this));
        }
        return;
    }
    if (!settles(p)) {
        _card.setPosition(position, _card.duration());
    }
}

// Reached when a file runs out before a position event has ended the segment. A preview is
// finished first, then a further segment is started; otherwise the card is saved at its beginning,
// forgotten, and focus is given up.
void UnderstandPlaybackController::onEngineCompleted() {
    if (ignoreSharedAudioEvents()) {
        return;
    }
    if (_card.isScripture() && _card.passage()) {
        if (_card.previewWindow()) {
            launch(finishScripturePreview());
            return;
        }
        if (_card.segment() + 1 < PassageTimeline(*_card.passage()).segmentCount()) {
            launch(advanceScriptureSegment());
            return;
        }
    }
    if (!currentPlaybackKey()) {
        return;
    }
    // Saved before the card is cleared, since the save finds its key there.
    saveCurrentPlaybackState({.resetPosition = true});
    clearActivePlaybackLocals();
    releasePlaybackFocusIfOwned();
}

// Passed on only while the card is stopped and no text is read in place, so a change of voices
// that arrives during playback does not disturb the view.
void UnderstandPlaybackController::onVoicesVersionChanged() {
    if (_card.state() == PlayerState::stopped && !hasActiveInlineTts()) {
        emit voicesChanged();
    }
}

// Stores the speed first and then sends it to an engine that already exists. Without one, the
// stored speed is applied when the next recording is loaded.
QCoro::Task<> UnderstandPlaybackController::cycleSpeed() {
    const double next = nextPlaybackSpeed(playbackRate());
    _services.state.settings().setPlaybackRate(next);
    if (_audioPlayer) {
        co_await guarded(this, _audioPlayer->setPlaybackRate(next));
    }
    emit changed();
}

// The one way by which recordings here reach the engine. Nothing comes back for an address that is
// neither remote nor installed; the play paths turn that into an exception and so end up at
// reading aloud, while seeking in a step simply does nothing.
std::optional<AudioSource>
UnderstandPlaybackController::contentAudioSource(const QString& address) {
    if (!isPlayableContentAudio(address,
                                _services.resourceRoot ? _services.resourceRoot() : std::nullopt)) {
        return std::nullopt;
    }
    return _services.sources.audioSource(address);
}

// Scripture: the choice of mode

QString UnderstandPlaybackController::scriptureTtsLocale(const ScripturePassage& passage) const {
    // The translation code is looked up in lower case. English is assumed when there is no lookup
    // or it knows no language, so the voice is still chosen for a definite locale.
    QString language = _services.translationLanguage
                           ? _services.translationLanguage(passage.translation.toLower())
                           : QString();
    return ttsLocaleForContentLanguage(language.isEmpty() ? u"eng"_s : language);
}

// The first segment decides for the whole passage: one card plays either recordings or speech,
// since the two have different timelines. A later segment that fails is caught by
// handleDeadScriptureStream.
bool UnderstandPlaybackController::scriptureShouldUseTts(const ScripturePassage& passage) const {
    if (!passage.hasAudio()) {
        return true;
    }
    return contentAudioShouldUseTts(passage.audioSegments.first().audioUrl,
                                    scriptureTtsLocale(passage));
}

bool UnderstandPlaybackController::contentAudioShouldUseTts(QString url,
                                                            const QString& locale) const {
    // Audio that may not be played counts as none.
    if (!isPlayableContentAudio(url,
                                _services.resourceRoot ? _services.resourceRoot() : std::nullopt)) {
        url.clear();
    }
    return readAloudInstead(url, locale,
                            {.state = _services.state,
                             .connectivity = _services.connectivity,
                             .sources = _services.sources,
                             .tts = _services.tts});
}

// The active card keeps the mode it started with, even if the connection or a setting would now
// lead to the other one. Markers, total length and position are all read through this choice, and
// they must speak of the same timeline. A card that is not active is judged as if it were started
// now.
bool UnderstandPlaybackController::passageUsesTts(const ScripturePassage& passage) const {
    return _card.isPassage(passage) ? _card.scriptureUsesTts() : scriptureShouldUseTts(passage);
}

bool UnderstandPlaybackController::scriptureVoiceMissing(const ScripturePassage& passage) const {
    return passageUsesTts(passage) && !_services.tts.canSpeak(scriptureTtsLocale(passage));
}

// Depends on the speech rate in the settings at the time of the call, so a millisecond taken
// before a change of rate has to be remapped before it is used on a timeline built after it.
ScriptureTtsTimeline
UnderstandPlaybackController::scriptureTtsTimeline(const ScripturePassage& passage) const {
    return passage.ttsTimeline(ttsSpeechRate());
}

QList<VerseMarker>
UnderstandPlaybackController::playbackVerseMarkers(const ScripturePassage& passage) const {
    return passageUsesTts(passage) ? scriptureTtsTimeline(passage).markers : passage.verseMarkers;
}

QList<qint64>
UnderstandPlaybackController::playbackMarkerOffsets(const ScripturePassage& passage) const {
    return verseMarkerOffsets(playbackVerseMarkers(passage));
}

qint64 UnderstandPlaybackController::playbackTotalMs(const ScripturePassage& passage) const {
    return passageUsesTts(passage) ? scriptureTtsTimeline(passage).duration.count()
                                   : passage.totalDuration().count();
}

std::optional<VerseWindow>
UnderstandPlaybackController::scriptureVerseWindowForIndex(const ScripturePassage& passage,
                                                           int index) const {
    return verseWindowForIndex(playbackMarkerOffsets(passage), index, playbackTotalMs(passage));
}

// Makes the passage the active card with its saved state, settling the mode and the matching total
// length together. The previous card has to be parked first, because it is replaced here without
// being saved.
void UnderstandPlaybackController::restoreCurrentScripturePlayback(
    const ScripturePassage& passage) {
    const bool usesTts = scriptureShouldUseTts(passage);
    const milliseconds total =
        usesTts ? scriptureTtsTimeline(passage).duration : passage.totalDuration();
    _card.activateScripture(passage, savedPlaybackStateFor(scriptureKey(passage)), usesTts, total);
}

// Scripture: the play button and positioning on the joined timeline

QCoro::Task<> UnderstandPlaybackController::playScripture(ScripturePassage passage) {
    // The cases below go from the most to the least specific: pause what plays, play a selection,
    // resume what is paused, read aloud, and last load the recording from the saved place.
    // Changing their order changes what the button does.
    const bool active = _card.isPassage(passage);
    if (active && _card.state() == PlayerState::playing) {
        _card.setPreviewWindow(std::nullopt);
        if (activeScriptureUsesTts()) {
            co_await _readAloud.togglePlayPause();
        } else {
            _streamWatchdog.clear();
            co_await guarded(this, audioPlayer().pause());
        }
        co_return;
    }
    // Asked before resuming, so that a paused card with a selection plays the selection from its
    // start rather than going on from where it stood.
    if (co_await playSelectedScriptureRangeIfAny(passage)) {
        co_return;
    }
    if (active && _card.state() == PlayerState::paused) {
        _card.setPreviewWindow(std::nullopt);
        if (activeScriptureUsesTts()) {
            co_await _readAloud.togglePlayPause();
            co_return;
        }
        claimPlaybackFocus();
        // C++ allows no co_await inside a catch block, so the failure is noted here and handled
        // after it. The other fallbacks in these methods use a flag for the same reason.
        bool resumed = true;
        try {
            co_await guarded(this, audioPlayer().resume());
        } catch (const std::exception& error) {
            qCInfo(lcUnderstandPlayback) << "Scripture could not resume:" << error.what();
            resumed = false;
        }
        if (!resumed) {
            co_await handleDeadScriptureStream();
        }
        co_return;
    }
    if (scriptureShouldUseTts(passage)) {
        co_await playScriptureTts(std::move(passage));
        co_return;
    }
    co_await pauseCurrentPlaybackForSwitch();
    restoreCurrentScripturePlayback(passage);
    _card.setPreviewWindow(std::nullopt);
    // Reloaded even if the new card is on the same segment number as the engine, which was stopped
    // during the switch or may hold the file of another card.
    co_await positionScriptureOrFallBack(_card.position().count(), true, true);
}

// Moves the active passage to a place on its joined timeline, loading the segment that holds it if
// needed. The target is held between 0 and the total length: with a total of 90000, a request for
// 95000 goes to 90000. Failures are thrown to the caller, except those of a load that was
// overtaken.
QCoro::Task<> UnderstandPlaybackController::positionScriptureAt(qint64 ms, bool play,
                                                                bool forceReload) {
    if (!_card.passage()) {
        co_return;
    }
    const PassageTimeline timeline(*_card.passage());
    const qint64 total = _card.passage()->totalDuration().count();
    const qint64 target = std::clamp<qint64>(ms, 0, std::max<qint64>(total, 0));
    const auto place = timeline.locate(target);
    if (!place) {
        co_return;
    }
    // Each request takes a new number. If a seek holds 7 and a second one takes 8 while the first
    // waits for the engine, the first finds 7 no longer current when it resumes and leaves the
    // card and the positioning flag to the second.
    const quint64 generation = ++_positionGeneration;
    try {
        co_await loadScriptureSegment(*place, play, forceReload, generation);
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        // A failure leaves what the cards show alone; one of a load that a newer one overtook is
        // no longer news.
        if (generation == _positionGeneration) {
            _isPositioning = false;
            _streamWatchdog.clear();
            throw;
        }
    }
    if (generation != _positionGeneration) {
        co_return;
    }
    _isPositioning = false;
    // Shows the place that was asked for. Positions from the engine were ignored while it was
    // loading, so without this the card would keep its old place until the next one arrives, which
    // may be never if it rests paused.
    _card.setPosition(milliseconds(target), milliseconds(total));
    emit changed();
    if (play) {
        co_await pauseIfOvertaken();
    }
}

QCoro::Task<> UnderstandPlaybackController::pauseIfOvertaken() {
    // Another player that claimed playback while the engine was starting found nothing playing
    // to pause; the card gives way now.
    if (ownsPlaybackFocus() || !currentPlaybackKey()) {
        co_return;
    }
    _card.setPreviewWindow(std::nullopt);
    _streamWatchdog.clear();
    _card.setState(PlayerState::paused);
    try {
        co_await guarded(this, audioPlayer().pause());
    } catch (const std::exception& error) {
        // The start itself succeeded; a pause that fails is no reason to fall back.
        qCWarning(lcUnderstandPlayback) << "Could not give way to another player:" << error.what();
    }
}

// Either loads the segment's file or moves within the one already loaded. The generation is
// compared after each wait that is followed by more engine calls, because a newer request may have
// given the same engine another source in between.
QCoro::Task<>
UnderstandPlaybackController::loadScriptureSegment(PassageTimeline::FilePosition place, bool play,
                                                   bool forceReload, quint64 generation) {
    const PassageTimeline timeline(*_card.passage());
    PlaybackAudioEngine& engine = audioPlayer();
    // Parked or overtaken while the engine was busy: the rest belongs to a card no longer shown.
    const auto overtaken = [this, generation] { return generation != _positionGeneration; };
    _isPositioning = true;
    if (forceReload || place.segment != _card.segment() || _card.state() == PlayerState::stopped) {
        // Recorded before the load begins, because handleDeadScriptureStream reads from the card
        // which segment failed to arrive.
        _card.setSegment(place.segment);
        co_await guarded(this, engine.stop());
        if (overtaken()) {
            co_return;
        }
        if (play) {
            claimPlaybackFocus();
        }
        const QString& url = timeline.audioUrl(place.segment);
        const auto source = contentAudioSource(url);
        if (!source) {
            throw PlaybackException(u"The passage's audio is not installed content"_s);
        }
        // The normal rate is not sent for each load; cycleSpeed has already sent any change, back
        // to 1.0 included, to an engine that exists.
        if (playbackRate() != 1.0) {
            co_await guarded(this, engine.setPlaybackRate(playbackRate()));
            if (overtaken()) {
                co_return;
            }
        }
        if (play) {
            // Armed before the call, since the engine answers only once sound has started, and a
            // dead stream never does.
            armScriptureStreamWatchdog(url);
            co_await guarded(this, engine.play(*source, milliseconds(place.fileMs)));
        } else {
            // The silent way to a place: the source is set, moved and then paused, so that a later
            // press can resume from there. No focus is claimed, since nothing is to sound.
            co_await guarded(this, engine.setSource(*source));
            if (!overtaken()) {
                co_await guarded(this, engine.seek(milliseconds(place.fileMs)));
            }
            if (!overtaken()) {
                co_await guarded(this, engine.pause());
            }
        }
    } else {
        co_await seekLoadedAudio(milliseconds(place.fileMs), play, generation);
    }
}

// Moves within the source the engine already holds, for scripture and steps alike. Focus is
// claimed only after the seek and only when playing, so a silent seek interrupts no other player.
// The card's position is left to the caller.
QCoro::Task<> UnderstandPlaybackController::seekLoadedAudio(milliseconds at, bool play,
                                                            quint64 generation) {
    PlaybackAudioEngine& engine = audioPlayer();
    co_await guarded(this, engine.seek(at));
    if (generation != _positionGeneration) {
        co_return;
    }
    if (play) {
        claimPlaybackFocus();
        co_await guarded(this, engine.resume());
    } else {
        co_await guarded(this, engine.pause());
    }
}

QCoro::Task<> UnderstandPlaybackController::positionScriptureOrFallBack(qint64 ms, bool play,
                                                                        bool forceReload) {
    bool failed = false;
    try {
        co_await positionScriptureAt(ms, play, forceReload);
    } catch (const std::exception& error) {
        qCInfo(lcUnderstandPlayback) << "Scripture audio could not be played:" << error.what();
        failed = true;
    }
    // Reading aloud takes over only where sound was wanted. A silent move that fails is logged and
    // leaves the card as it is.
    if (failed && play) {
        co_await handleDeadScriptureStream();
    }
}

// Goes on by asking for the passage time at which the next segment starts. No reload is forced:
// the segment number differs from the card's, and that alone makes loadScriptureSegment fetch the
// new file.
QCoro::Task<> UnderstandPlaybackController::advanceScriptureSegment() {
    if (!_card.passage()) {
        co_return;
    }
    const PassageTimeline timeline(*_card.passage());
    const int next = _card.segment() + 1;
    if (next >= timeline.segmentCount()) {
        co_await stopAudio();
        co_return;
    }
    co_await positionScriptureOrFallBack(timeline.segmentStartOffsetMs(next), true, false);
}

// Stops the card and saves it at its beginning. Its key is remembered because the waits below give
// the user time to start another card, which must then keep both its state and its focus.
QCoro::Task<> UnderstandPlaybackController::stopAudio() {
    const auto key = currentPlaybackKey();
    saveCurrentPlaybackState({.resetPosition = true});
    _card.setPreviewWindow(std::nullopt);
    _streamWatchdog.clear();
    if (activeScriptureUsesTts()) {
        co_await _readAloud.stop();
    } else {
        ++_positionGeneration;
        _isPositioning = false;
        // Forgotten first, so that the engine's own stop is no news to any card.
        clearActivePlaybackLocals();
        if (_audioPlayer) {
            co_await guarded(this, _audioPlayer->stop());
        }
    }
    // A card started meanwhile is not this one's to stop.
    if (currentPlaybackKey() && currentPlaybackKey() != key) {
        co_return;
    }
    clearActivePlaybackLocals();
    releasePlaybackFocusIfOwned();
}

QCoro::Task<> UnderstandPlaybackController::finishScripturePreview() {
    if (!_card.previewWindow()) {
        co_return;
    }
    // Taken off the card before the first wait, so that a further position event beyond the end
    // does not finish the same preview twice.
    const VerseWindow finished = *_card.takePreviewWindow();
    co_await guarded(this, audioPlayer().pause());
    if (!_card.passage()) {
        co_return;
    }
    // The card goes back to the start of the range only if that range is still selected. If the
    // user has chosen another or none while the engine was pausing, it stays where it stopped.
    const auto selected = scriptureSelectionWindow(*_card.passage());
    if (selected && selected->startMs == finished.startMs && selected->endMs == finished.endMs) {
        co_await positionScriptureOrFallBack(selected->startMs, false, false);
    }
}

// Scripture: streams that never start

void UnderstandPlaybackController::armScriptureStreamWatchdog(const QString& url) {
    // Watches only streams that have to come over the network. An installed or cached file gets no
    // watchdog, but an earlier one is disarmed in any case, so that it cannot fire for the new
    // source.
    _streamWatchdog.clear();
    const auto remote = normalizedRemoteHttpUrl(url);
    if (remote && !_services.sources.isCached(*remote)) {
        _streamWatchdog.arm([this] { launch(handleDeadScriptureStream()); });
    }
}

// Gives up a recording that failed or never started and goes on with the same verses read aloud,
// if there is a voice for them. Otherwise the card is closed and the view is told that there is no
// audio for the language.
QCoro::Task<> UnderstandPlaybackController::handleDeadScriptureStream() {
    _streamWatchdog.clear();
    if (!_card.isScripture() || !_card.passage()) {
        co_return;
    }
    // Copied, because releasing the engine takes time and the card may change meanwhile; the copy
    // then also serves to tell whether it did.
    const ScripturePassage dead = *_card.passage();
    // The verse the recording had reached: at least the start of the segment that did not come,
    // which may never have been shown.
    const PassageTimeline recorded(dead);
    // If the card still shows 58000 ms and the segment that failed starts at 60000, the verse is
    // looked up at 60000. Otherwise the verse before it would be read a second time.
    const qint64 reachedMs =
        std::max<qint64>(_card.position().count(), recorded.segmentStartOffsetMs(_card.segment()));
    const auto reached =
        verseWindowAtOffsets(verseMarkerOffsets(dead.verseMarkers), reachedMs, recorded.totalMs());
    const std::optional<VerseWindow> previewed = _card.previewWindow();
    ++_positionGeneration;
    _isPositioning = false;
    try {
        // A failed release is only logged: the reader is better served by the voice below than by
        // an error about a stream that is already lost.
        co_await guarded(this, audioPlayer().release());
    } catch (const std::exception& error) {
        qCWarning(lcUnderstandPlayback) << "Could not release a dead stream:" << error.what();
    }
    if (!_card.isPassage(dead)) {
        co_return;
    }
    const ScriptureTtsTimeline timeline = scriptureTtsTimeline(dead);
    if (!timeline.markers.isEmpty() && _services.tts.hasVoiceForLocale(scriptureTtsLocale(dead))) {
        // Switched before the selection is looked up, because the lookup places the selected
        // verses on the timeline of the card's present mode, which must now be that of speech.
        _card.setScriptureUsesTts(true);
        emit changed();
        // A selection being played goes on as the same verses, read aloud.
        const auto selection = scriptureSelectionFor(dead);
        if (previewed && selection && selection->firstVerse) {
            co_await _readAloud.playVerse(*selection->firstVerse, selection->window);
            co_return;
        }
        // The index comes from the recording's markers and is held within those of the speech
        // timeline: index 12 with 10 markers becomes 9. If no verse could be found, reading starts
        // with the first.
        const int verse =
            std::clamp(reached ? reached->index : 0, 0, int(timeline.markers.size()) - 1);
        co_await _readAloud.playVerse(verse);
        co_return;
    }
    _card.setPreviewWindow(std::nullopt);
    clearActivePlaybackLocals();
    releasePlaybackFocusIfOwned();
    showScriptureAudioUnavailable(dead);
}

void UnderstandPlaybackController::showScriptureAudioUnavailable(const ScripturePassage& passage) {
    const QString language = _services.translationLanguage
                                 ? _services.translationLanguage(passage.translation.toLower())
                                 : QString();
    emit audioUnavailable(language.isEmpty() ? u"eng"_s : language);
}

// Scripture: selections and moves

std::optional<VerseWindow>
UnderstandPlaybackController::scriptureSelectionWindow(const ScripturePassage& passage) const {
    const auto selection = scriptureSelectionFor(passage);
    return selection ? std::optional(selection->window) : std::nullopt;
}

// Returns the selection if it belongs to this passage. One made of verses gets its window worked
// out afresh on each call, so it stays right when the card changes between recording and speech or
// the speech rate changes; a range of plain time is returned as it was stored.
std::optional<ScriptureSelection>
UnderstandPlaybackController::scriptureSelectionFor(const ScripturePassage& passage) const {
    if (!_scriptureSelection || _scriptureSelection->key != scriptureKey(passage)) {
        return std::nullopt;
    }
    ScriptureSelection selection = *_scriptureSelection;
    // Verses keep their place on whichever timeline the card now plays on.
    if (selection.firstVerse && selection.lastVerse) {
        const auto first = scriptureVerseWindowForIndex(passage, *selection.firstVerse);
        const auto last = scriptureVerseWindowForIndex(passage, *selection.lastVerse);
        if (!first || !last) {
            return std::nullopt;
        }
        selection.window = {*selection.firstVerse, first->startMs, last->endMs};
    }
    return selection;
}

// The first press selects one verse and makes it the anchor, and the next one on the same passage
// extends the selection from there. Pressing 4 and then 7 gives 4 to 7; that range is made without
// an anchor, so a press on 9 starts over with 9 alone.
void UnderstandPlaybackController::handleScriptureVerseLongPress(const ScripturePassage& passage,
                                                                 int index) {
    if (_scriptureSelection && _scriptureSelection->key == scriptureKey(passage) &&
        _scriptureSelection->anchor) {
        selectScriptureVerseRange(passage, *_scriptureSelection->anchor, index, std::nullopt);
    } else {
        selectScriptureVerseRange(passage, index, index, index);
    }
}

void UnderstandPlaybackController::selectScriptureVerseRange(const ScripturePassage& passage, int a,
                                                             int b, std::optional<int> anchor) {
    const auto picked = VerseRangeSelection::ofVerseSpan(a, b, anchor.has_value(), [&](int index) {
        return scriptureVerseWindowForIndex(passage, index);
    });
    if (!picked) {
        return;
    }
    _scriptureSelection = ScriptureSelection{.key = scriptureKey(passage),
                                             .window = *picked->range,
                                             .firstVerse = picked->first,
                                             .lastVerse = picked->last,
                                             .anchor = picked->anchor};
    emit scriptureSelectionChanged();
    emit changed();
}

// For recordings only. A time range names no verses, so it could not be carried over to the speech
// timeline, where the same millisecond may fall in another verse.
void UnderstandPlaybackController::selectScriptureTimeRange(const ScripturePassage& passage,
                                                            qint64 aMs, qint64 bMs) {
    if (passageUsesTts(passage)) {
        return;
    }
    const auto window = audioRangeWindow(aMs, bMs, playbackTotalMs(passage));
    if (!window) {
        return;
    }
    _scriptureSelection = ScriptureSelection{.key = scriptureKey(passage), .window = *window};
    emit scriptureSelectionChanged();
    emit changed();
}

void UnderstandPlaybackController::clearScriptureSelection() {
    if (!_scriptureSelection) {
        return;
    }
    // The end of the preview goes with the selection, so that a passage which is playing it runs
    // on past that point.
    _card.setPreviewWindow(std::nullopt);
    _scriptureSelection.reset();
    emit scriptureSelectionChanged();
    emit changed();
}

// Answers false when there is no selection to play, and playScripture then goes on with its other
// cases. A passage that is not active yet is made so first; a text read in place is stopped
// outright if this passage needs the speech service itself.
QCoro::Task<bool>
UnderstandPlaybackController::playSelectedScriptureRangeIfAny(ScripturePassage passage) {
    if (!scriptureSelectionFor(passage)) {
        co_return false;
    }
    const bool active = _card.isPassage(passage);
    if (!active) {
        co_await pauseCurrentPlaybackForSwitch(passageUsesTts(passage));
        restoreCurrentScripturePlayback(passage);
    }
    // Taken after the card became active, on the timeline of its mode.
    const auto window = scriptureSelectionWindow(passage);
    if (!window) {
        co_return false;
    }
    _card.setPreviewWindow(window);
    if (_card.scriptureUsesTts()) {
        co_await _readAloud.positionAt(window->startMs, true, window);
    } else {
        // An active card already has its passage in the engine, and a seek may do. A card just
        // restored does not, so its file is loaded.
        co_await positionScriptureOrFallBack(window->startMs, true, !active);
    }
    co_return true;
}

// Shared end of the seeks: sends the target to speech or to the recording, by the mode of the
// card, which must therefore be active already. The first argument tells whether it was active
// before the seek began; if not, the engine holds nothing of it and is made to load.
QCoro::Task<> UnderstandPlaybackController::moveScriptureTo(bool active, bool playing,
                                                            qint64 target) {
    if (_card.scriptureUsesTts()) {
        co_await _readAloud.positionAt(target, playing, std::nullopt);
    } else {
        co_await positionScriptureOrFallBack(target, playing, !active);
    }
}

QCoro::Task<> UnderstandPlaybackController::seekScriptureRelative(ScripturePassage passage,
                                                                  int seconds) {
    // Held within the passage: 10 seconds back from 4000 ms gives 0, and 10 seconds on from 55000
    // of 60000 gives 60000.
    const PreservedPlaybackState state = viewStateFor(scriptureKey(passage));
    const qint64 target = std::clamp<qint64>(state.position.count() + qint64(seconds) * 1000, 0,
                                             std::max<qint64>(playbackTotalMs(passage), 0));
    co_await seekScriptureAbsolute(std::move(passage), milliseconds(target));
}

QCoro::Task<> UnderstandPlaybackController::seekScriptureAbsolute(ScripturePassage passage,
                                                                  milliseconds position) {
    const bool active = _card.isPassage(passage);
    // Read before the switch, because parking and restoring change what the card reports. The seek
    // keeps to it: what was playing plays on from the new place, and what was at rest stays
    // silent.
    const bool playing = viewStateFor(scriptureKey(passage)).playerState == PlayerState::playing;
    if (!active) {
        co_await pauseCurrentPlaybackForSwitch(passageUsesTts(passage));
        restoreCurrentScripturePlayback(passage);
    }
    // A seek leaves the selection behind; kept, it would be what the next press of play starts,
    // instead of the place just chosen.
    clearScriptureSelection();
    _card.setPreviewWindow(std::nullopt);
    co_await moveScriptureTo(active, playing, position.count());
}

QCoro::Task<> UnderstandPlaybackController::navigateToScriptureVerse(ScripturePassage passage,
                                                                     int index) {
    // Choosing a verse inside the selected range just removes the selection and does not move
    // playback. With verses 4 to 7 selected, choosing 5 clears them, and choosing 9 seeks there.
    const auto selection = scriptureSelectionFor(passage);
    if (selection && selection->firstVerse && selection->lastVerse &&
        index >= *selection->firstVerse && index <= *selection->lastVerse) {
        clearScriptureSelection();
        co_return;
    }
    if (const auto window = scriptureVerseWindowForIndex(passage, index)) {
        co_await seekScriptureAbsolute(std::move(passage), milliseconds(window->startMs));
    }
}

QCoro::Task<> UnderstandPlaybackController::seekToAdjacentScriptureVerse(ScripturePassage passage,
                                                                         int direction) {
    const bool active = _card.isPassage(passage);
    // The place is taken before the card is switched and is then used to find the neighbouring
    // verse. At the edge of the passage there may be no such verse; the selection is cleared even
    // so, but nothing moves.
    const PreservedPlaybackState state = viewStateFor(scriptureKey(passage));
    const bool playing = state.playerState == PlayerState::playing;
    if (!active) {
        co_await pauseCurrentPlaybackForSwitch(passageUsesTts(passage));
        restoreCurrentScripturePlayback(passage);
    }
    clearScriptureSelection();
    _card.setPreviewWindow(std::nullopt);
    const auto window =
        adjacentVerseWindowAtOffsets(playbackMarkerOffsets(passage), state.position.count(),
                                     playbackTotalMs(passage), direction);
    if (window) {
        co_await moveScriptureTo(active, playing, window->startMs);
    }
}

// Scripture read aloud

QCoro::Task<> UnderstandPlaybackController::playScriptureTts(ScripturePassage passage) {
    // Both checks come before the current card is parked, so a passage that cannot be read aloud
    // does not interrupt what is playing.
    if (scriptureTtsTimeline(passage).markers.isEmpty()) {
        co_return;
    }
    if (!_services.tts.hasVoiceForLocale(scriptureTtsLocale(passage))) {
        showScriptureAudioUnavailable(passage);
        co_return;
    }
    if (_card.isPassage(passage)) {
        co_await _readAloud.togglePlayPause();
        co_return;
    }
    co_await pauseCurrentPlaybackForSwitch(true);
    restoreCurrentScripturePlayback(passage);
    _card.setPreviewWindow(std::nullopt);
    co_await _readAloud.positionAt(_card.position().count(), true, std::nullopt);
}

void UnderstandPlaybackController::stopScriptureTtsTicker(bool resetBase) {
    _readAloud.stopTicker(resetBase);
}

// One service speaks for both scripture and card texts, and its signal does not say for which. The
// mode of the active card decides where the news goes, so the card has to be set or cleared before
// the service is told to speak or stop.
void UnderstandPlaybackController::handleTtsStateChanged() {
    if (activeScriptureUsesTts()) {
        _readAloud.handleSpeechState();
        return;
    }
    // A stop that the tab caused while parking scripture read aloud reaches it only now.
    if (_readAloud.isExpectingStop() && !_services.tts.isActive()) {
        _readAloud.forgetExpectedStop();
    }
    _reading.handleSpeechState();
}

// Keeps the place in the text when the rate changes. The speech timeline depends on the rate, so
// the old millisecond is translated from the timeline before to the one after. A card that is
// playing starts speaking again from there; any other has its shown or saved position corrected.
QCoro::Task<> UnderstandPlaybackController::cycleScriptureTtsSpeed(ScripturePassage passage) {
    const ScriptureTtsTimeline before = scriptureTtsTimeline(passage);
    const QString key = scriptureKey(passage);
    // Compared before the rate changes: the selection's window is then worked out on the new
    // timeline and would no longer equal the stored preview, and the preview would be lost on
    // restarting.
    const bool previewsSelection =
        _card.previewWindow() && scriptureSelectionWindow(passage) == _card.previewWindow();
    co_await cycleTtsSpeed();
    const ScriptureTtsTimeline after = scriptureTtsTimeline(passage);
    qint64 ms = remapScriptureTtsPosition(before, after, viewStateFor(key).position.count());
    const bool active = _card.isPassage(passage) && _card.scriptureUsesTts();
    if (active && _card.state() == PlayerState::playing) {
        co_await _readAloud.positionAt(
            ms, true, previewsSelection ? scriptureSelectionWindow(passage) : std::nullopt);
        co_return;
    }
    if (active && _card.state() == PlayerState::paused) {
        // A paused card must stay in the verse it was paused in, even if the translated time falls
        // just across its border.
        ms = clampHighlightMsToVerse(verseMarkerOffsets(after.markers), ms, after.duration.count(),
                                     _card.ttsVerseIndex());
        _readAloud.setTickerBase(ms);
    }
    if (active) {
        _card.setPosition(milliseconds(ms), after.duration);
    }
    PreservedPlaybackState saved = savedPlaybackStateFor(key);
    saved.position = milliseconds(ms);
    saved.duration = after.duration;
    setSavedPlaybackState(key, saved);
    emit changed();
}

// Silences the active card but keeps it active and paused, so that a card text can be read.
// Scripture read aloud is stopped rather than paused, because the service is needed for the other
// text. If nothing had to be silenced, focus is left as it is.
QCoro::Task<> UnderstandPlaybackController::pauseAudioForTts() {
    if (activeScriptureUsesTts()) {
        saveCurrentPlaybackState({.pauseIfActive = true});
        _card.setPreviewWindow(std::nullopt);
        _card.setState(PlayerState::paused);
        // Announced before the stop, so that the service falling silent is taken as this tab's
        // doing and not as the end of the verse.
        _readAloud.expectStop();
        _readAloud.clearStartWatchdog();
        launch(_services.tts.stop());
        _readAloud.pauseTicker();
    } else if (_card.state() == PlayerState::playing) {
        saveCurrentPlaybackState({.pauseIfActive = true});
        _card.setPreviewWindow(std::nullopt);
        _card.setState(PlayerState::paused);
        _streamWatchdog.clear();
        launch(audioPlayer().pause());
    } else {
        co_return;
    }
    releasePlaybackFocusIfOwned();
}

QCoro::Task<> UnderstandPlaybackController::prepareSharedTtsResourceSwitch() {
    co_await pauseInlineTtsForSwitch(true);
    co_await pauseAudioForTts();
}

// Study steps

void UnderstandPlaybackController::restoreCurrentStepPlayback(const QString& key) {
    _card.activateStep(key, savedPlaybackStateFor(key));
}

// A step whose text is being read in place counts as speech even when its recording could be
// played, so that its controls fit what is heard.
bool UnderstandPlaybackController::stepUsesTts(const StepAudio& step) const {
    return isLiveInlineTts(step.key, step.speechText) ||
           contentAudioShouldUseTts(step.audioUrl, step.locale);
}

// Plays the recording, and turns each failure on the way, a refused address included, into the
// same fallback. The step is kept whole until then, because the fallback needs its text and
// language.
QCoro::Task<> UnderstandPlaybackController::playStep(StepAudio step) {
    bool failed = false;
    try {
        const auto source = contentAudioSource(step.audioUrl);
        if (!source) {
            throw PlaybackException(u"The step's audio is not installed content"_s);
        }
        co_await playSource(step.key, *source);
    } catch (const std::exception& error) {
        qCInfo(lcUnderstandPlayback) << "A study step could not be played:" << error.what();
        failed = true;
    }
    if (failed) {
        co_await handleDeadStep(std::move(step));
    }
}

QCoro::Task<> UnderstandPlaybackController::playSource(QString key, AudioSource source) {
    const milliseconds shownStart = replaySafeStartPosition(_card.position(), _card.duration());
    // A safe start of 0 for a card that stands later than 0 means that it had reached its end.
    // Such a card is not resumed but loaded again from the beginning.
    const bool atEnd = shownStart == 0ms && _card.position() > 0ms;
    const bool sameActive = _card.isStep(key);
    if (sameActive && _card.state() == PlayerState::playing) {
        co_await guarded(this, audioPlayer().pause());
        co_return;
    }
    // Comes before resuming, as for scripture: with a part of the step selected, play starts at
    // the beginning of that part.
    if (_stepRange && _stepRange->key == key) {
        if (!sameActive) {
            co_await pauseCurrentPlaybackForSwitch();
            restoreCurrentStepPlayback(key);
        }
        co_await positionSharedAudioSource(std::move(source), _stepRange->window.startMs,
                                           !sameActive, true);
        co_return;
    }
    if (sameActive && _card.state() == PlayerState::paused && !atEnd) {
        // The card can be paused while the engine is not, as when it was stopped or released
        // since. Resuming would then bring no sound, so the source is loaded again at the place
        // shown.
        if (engineState() == PlayerState::paused) {
            claimPlaybackFocus();
            co_await guarded(this, audioPlayer().resume());
        } else {
            co_await positionSharedAudioSource(std::move(source), shownStart.count(), true, true);
        }
        co_return;
    }
    co_await pauseCurrentPlaybackForSwitch();
    restoreCurrentStepPlayback(key);
    // Worked out again, because the first value was read from whichever card was active before the
    // switch, and this one is the restored step's.
    const milliseconds start = replaySafeStartPosition(_card.position(), _card.duration());
    co_await positionSharedAudioSource(std::move(source), start.count(), true, true);
}

QCoro::Task<> UnderstandPlaybackController::positionSharedAudioSource(AudioSource source, qint64 ms,
                                                                      bool reload, bool play) {
    // Before the length is known there is no upper bound: 12000 ms stays 12000 while the duration
    // is 0, and becomes 10000 once it is known to be 10000.
    const qint64 target = _card.duration() >= 1ms
                              ? std::clamp<qint64>(ms, 0, _card.duration().count())
                              : std::max<qint64>(ms, 0);
    // A caller may believe that the source is still loaded. If the card or the engine says
    // otherwise, it is loaded regardless, since a seek needs something to move in.
    const bool needsReload =
        reload || !ActiveCard::isLoaded(_card.state()) || !ActiveCard::isLoaded(engineState());
    PlaybackAudioEngine& engine = audioPlayer();
    const milliseconds at(target);
    // Parked or overtaken while the engine was busy: the rest belongs to a card no longer shown.
    const quint64 generation = ++_positionGeneration;
    const auto overtaken = [this, generation] { return generation != _positionGeneration; };
    if (!needsReload) {
        co_await seekLoadedAudio(at, play, generation);
    } else if (play) {
        claimPlaybackFocus();
        if (playbackRate() != 1.0) {
            co_await guarded(this, engine.setPlaybackRate(playbackRate()));
            if (overtaken()) {
                co_return;
            }
        }
        co_await guarded(this, engine.play(std::move(source), at));
    } else {
        co_await guarded(this, engine.setSource(std::move(source)));
        if (!overtaken()) {
            co_await guarded(this, engine.seek(at));
        }
        if (!overtaken() && playbackRate() != 1.0) {
            co_await guarded(this, engine.setPlaybackRate(playbackRate()));
        }
        if (!overtaken()) {
            co_await guarded(this, engine.pause());
        }
    }
    if (overtaken()) {
        co_return;
    }
    // Shown only by the request that is still current. An overtaken one has returned above and
    // leaves the position to its successor.
    _card.setPosition(at, _card.duration());
    if (play) {
        co_await pauseIfOvertaken();
    }
}

// Releases the engine and reads the step's text aloud in place of its recording. The step is
// cleared only if it is still the active card, as another may have been started during the
// release. Without a text or a voice, focus is given up and the view is told the language that
// lacks audio, English if none is named.
QCoro::Task<> UnderstandPlaybackController::handleDeadStep(StepAudio step) {
    try {
        co_await guarded(this, audioPlayer().release());
    } catch (const std::exception& error) {
        qCWarning(lcUnderstandPlayback) << "Could not release a failed step:" << error.what();
    }
    if (_card.isStep(step.key)) {
        clearActivePlaybackLocals();
    }
    if (!step.speechText.isEmpty() && _services.tts.canSpeak(step.locale)) {
        co_await toggleInlineTts({.key = step.key, .text = step.speechText, .locale = step.locale});
        co_return;
    }
    releasePlaybackFocusIfOwned();
    emit audioUnavailable(step.language.isEmpty() ? u"eng"_s : step.language);
}

QCoro::Task<> UnderstandPlaybackController::seekStepAbsolute(StepAudio step,
                                                             milliseconds position) {
    co_await seekStepTo(std::move(step), position.count(), 0);
}

QCoro::Task<> UnderstandPlaybackController::seekStepRelative(StepAudio step, int seconds) {
    co_await seekStepTo(std::move(step), std::nullopt, seconds);
}

// Serves both kinds of seek: an absolute place wins, and the seconds count only without one. As
// with scripture, a step that was playing plays on and a resting one stays silent.
QCoro::Task<> UnderstandPlaybackController::seekStepTo(StepAudio step,
                                                       std::optional<qint64> absoluteMs,
                                                       int seconds) {
    const PreservedPlaybackState state = viewStateFor(step.key);
    const bool playing = state.playerState == PlayerState::playing;
    const bool sameActive = _card.isStep(step.key);
    const qint64 target =
        absoluteMs.value_or(std::clamp<qint64>(state.position.count() + qint64(seconds) * 1000, 0,
                                               std::max<qint64>(state.duration.count(), 0)));
    // Checked before anything is parked, so that a step without playable audio does not stop the
    // card that is playing.
    const auto source = contentAudioSource(step.audioUrl);
    if (!source) {
        co_return;
    }
    if (!sameActive) {
        co_await pauseCurrentPlaybackForSwitch();
        restoreCurrentStepPlayback(step.key);
    }
    // Dropped before the move; otherwise a seek beyond the end of the range would be pulled back
    // to its start by the next position.
    clearStepRangeSelection(step.key);
    bool failed = false;
    try {
        co_await positionSharedAudioSource(*source, target, !sameActive, playing);
    } catch (const std::exception& error) {
        qCInfo(lcUnderstandPlayback) << "A study step could not be positioned:" << error.what();
        failed = true;
    }
    if (failed) {
        co_await handleDeadStep(std::move(step));
    }
}

void UnderstandPlaybackController::selectStepTimeRange(const QString& key, qint64 aMs, qint64 bMs,
                                                       qint64 totalMs) {
    const auto window = audioRangeWindow(aMs, bMs, totalMs);
    if (!window) {
        return;
    }
    // One range is kept for the whole tab, so choosing a part of one step replaces the part chosen
    // in another. Cards tell by the key whether it is theirs.
    _stepRange = StepRangeSelection{.key = key, .window = *window};
    emit stepRangeChanged();
    emit changed();
}

void UnderstandPlaybackController::clearStepRangeSelection(const QString& key) {
    if (_stepRange && _stepRange->key == key) {
        _stepRange.reset();
        emit stepRangeChanged();
        emit changed();
    }
}

bool UnderstandPlaybackController::canDownloadStepAudio(const QString& key,
                                                        const QString& audioUrl) const {
    return _stepDownloads.canDownload(key, audioUrl);
}

bool UnderstandPlaybackController::isDownloadingStepAudio(const QString& key) const {
    return _stepDownloads.isDownloading(key);
}

std::optional<double>
UnderstandPlaybackController::stepAudioDownloadProgress(const QString& key) const {
    return _stepDownloads.progress(key);
}

QCoro::Task<> UnderstandPlaybackController::downloadStepAudio(QString key, QString audioUrl) {
    co_await _stepDownloads.download(std::move(key), std::move(audioUrl));
}

void UnderstandPlaybackController::cancelStepAudioDownload(const QString& key) {
    _stepDownloads.cancel(key);
}

// Card texts read aloud in place

void UnderstandPlaybackController::clearInlineTts() {
    _reading.clear();
}

int UnderstandPlaybackController::currentInlineSentenceIndex() const {
    return _reading.currentSentenceIndex();
}

bool UnderstandPlaybackController::isLiveInlineTts(const QString& key, const QString& text) const {
    return _reading.isLive(key, text);
}

InlineReadingState UnderstandPlaybackController::inlineTtsViewState(const QString& key,
                                                                    const QString& text) const {
    return _reading.viewState(key, text);
}

bool UnderstandPlaybackController::hasActiveInlineTts() const {
    return _reading.isActive();
}

bool UnderstandPlaybackController::hasSpeakingInlineTts() const {
    return _reading.isSpeaking();
}

QCoro::Task<> UnderstandPlaybackController::toggleInlineTts(InlineText text) {
    co_await _reading.toggle(std::move(text));
}

QCoro::Task<> UnderstandPlaybackController::speakInlineTtsFromSentence(InlineText text,
                                                                       int sentenceIndex) {
    co_await _reading.speakFromSentence(std::move(text), sentenceIndex);
}

QCoro::Task<> UnderstandPlaybackController::pauseInlineTtsForSwitch(bool stopEngine) {
    co_await _reading.pauseForSwitch(stopEngine);
}

PreservedPlaybackState UnderstandPlaybackController::savedStateForCard(const QString& key) const {
    return savedPlaybackStateFor(key);
}

void UnderstandPlaybackController::saveStateForCard(const QString& key,
                                                    const PreservedPlaybackState& state) {
    setSavedPlaybackState(key, state);
}

QCoro::Task<> UnderstandPlaybackController::parkScriptureForReading() {
    // A study step may stay the active card while a text is read; scripture may not, because
    // handleTtsStateChanged would send the speech news of the text to the passage whenever that
    // was read aloud too.
    if (_card.isScripture()) {
        co_await pauseCurrentPlaybackForSwitch();
    }
}

QCoro::Task<> UnderstandPlaybackController::cycleTtsSpeed() {
    const double next = nextPlaybackSpeed(ttsSpeechRate());
    // Stored before the service is told, since the timelines are built from the stored rate, and
    // any that is asked for during the wait should already have the new one.
    _services.state.settings().setTtsSpeechRate(next);
    co_await guarded(this, _services.tts.setSpeechRate(next));
    emit changed();
}

bool UnderstandPlaybackController::audioPossible(bool recordedAudio, const QString& locale) const {
    return recordedAudio || _services.tts.canSpeak(locale);
}

bool UnderstandPlaybackController::showPlaybackText(PlaybackTextContentType type) const {
    return _services.state.settings().showPlaybackText(type);
}

bool UnderstandPlaybackController::effectiveShowText(PlaybackTextContentType type,
                                                     bool audioPossible) const {
    // The user's choice to hide the text counts only where there is something to hear. Without
    // possible audio the text is shown regardless, or the card would offer nothing.
    return !audioPossible || showPlaybackText(type);
}

void UnderstandPlaybackController::toggleShowText(PlaybackTextContentType type) {
    _services.state.settings().toggleShowPlaybackText(type);
    emit changed();
}

} // namespace orvel
