#include "services/reference_playback/understand_playback_controller.h"

#include "models/references/playback_speed.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/scope_key.h"
#include "providers/settings/settings_store.h"
#include "services/playback/playback_coordinator.h"
#include "services/playback/playback_services.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUnderstandPlayback, "orvel.understand_playback")

namespace orvel {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

PreservedPlaybackState resetState(PreservedPlaybackState state) {
    state.playerState = PlayerState::stopped;
    state.position = 0ms;
    state.duration = 0ms;
    state.currentSegment = 0;
    state.scriptureTtsVerseIndex = 0;
    return state;
}

} // namespace

// Keys

QString UnderstandPlaybackController::playbackOwnerIdForHostTab(int hostTab) {
    return u"understand:shared:"_s + QString::number(hostTab);
}

QString UnderstandPlaybackController::scriptureKey(const ScripturePassage& passage) {
    return ActiveCard::scriptureKey(passage);
}

// Life cycle

UnderstandPlaybackController::UnderstandPlaybackController(UnderstandPlaybackServices services,
                                                           int hostTab, PlaybackTimings timings,
                                                           QObject* parent)
    : QObject(parent),
      _services(std::move(services)),
      _hostTab(hostTab),
      _timings(timings),
      _focus(_services.playback.coordinator(), playbackOwnerIdForHostTab(hostTab), _services.tts,
             _card, _engine, _readAloud, _reading, *this) {
    connect(&_services.playback.coordinator(), &PlaybackCoordinator::changed, this,
            [this] { _focus.handleCoordinatorChanged(); });
    connect(&_services.tts, &TtsService::changed, this, [this] { handleTtsStateChanged(); });
    connect(&_services.tts, &TtsService::voicesChanged, this, [this] { onVoicesVersionChanged(); });
    connect(&_engine, &SharedEngine::stateChanged, this,
            [this](PlayerState state) { onEngineState(state); });
    connect(&_engine, &SharedEngine::durationChanged, this,
            [this](milliseconds duration) { onEngineDuration(duration); });
    connect(&_engine, &SharedEngine::positionChanged, this,
            [this](milliseconds position) { onEnginePosition(position); });
    connect(&_engine, &SharedEngine::completed, this, [this] { onEngineCompleted(); });
    connect(&_card, &ActiveCard::changed, this, &UnderstandPlaybackController::changed);
    connect(&_card, &ActiveCard::activeCardChanged, this,
            &UnderstandPlaybackController::activeCardChanged);
    connect(&_card, &ActiveCard::positionChanged, this,
            &UnderstandPlaybackController::positionChanged);
    connect(&_card, &ActiveCard::highlightedVerseChanged, this,
            &UnderstandPlaybackController::highlightedVerseChanged);
    connect(&_passagePlayback, &PassagePlayback::changed, this,
            &UnderstandPlaybackController::changed);
    connect(&_passagePlayback, &PassagePlayback::audioUnavailable, this,
            &UnderstandPlaybackController::audioUnavailable);
    connect(&_scriptureSelection, &ScriptureRangeSelection::selectionChanged, this, [this] {
        emit scriptureSelectionChanged();
        emit changed();
    });
    connect(&_readAloud, &PassageReadAloud::changed, this, &UnderstandPlaybackController::changed);
    connect(&_stepAudio, &StepAudioPlayback::rangeChanged, this, [this] {
        emit stepRangeChanged();
        emit changed();
    });
    connect(&_stepAudio, &StepAudioPlayback::audioUnavailable, this,
            &UnderstandPlaybackController::audioUnavailable);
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

UnderstandPlaybackController::~UnderstandPlaybackController() {
    disconnect(&_services.playback.coordinator(), nullptr, this, nullptr);
    const bool speaksForTab = activeScriptureUsesTts() || hasActiveInlineTts();
    releasePlaybackFocusIfOwned();
    disconnect(&_services.tts, nullptr, this, nullptr);
    _readAloud.clearStartWatchdog();
    _engine.streamWatchdog().clear();
    _readAloud.stopTicker(true);
    if (speaksForTab) {
        // The service outlives the tab; what the tab was reading must not go on without it.
        launch(_services.tts.stop());
    }
    _engine.dispose();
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

PreservedPlaybackState
UnderstandPlaybackController::viewStateFor(const QString& key,
                                           const std::optional<QString>& scope) const {
    const PreservedPlaybackState saved = savedPlaybackStateFor(key, scope);
    return currentPlaybackKey() == key ? _card.liveState(saved) : saved;
}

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
    _focus.claim();
}

void UnderstandPlaybackController::releasePlaybackFocusIfOwned() {
    _focus.releaseIfOwned();
}

bool UnderstandPlaybackController::ownsPlaybackFocus() const {
    return _focus.isOwned();
}

QCoro::Task<> UnderstandPlaybackController::pauseForInterruption(bool releaseFocus) {
    return _focus.pauseForInterruption(releaseFocus);
}

QCoro::Task<> UnderstandPlaybackController::pauseForLeavingHostTab() {
    return _focus.pauseForLeavingHostTab();
}

void UnderstandPlaybackController::stopForViewChange(const QString& previousScope,
                                                     bool clearScope) {
    _focus.stopForViewChange(previousScope, clearScope);
}

QCoro::Task<> UnderstandPlaybackController::pauseCurrentPlaybackForSwitch(bool stopInlineTts) {
    return _focus.pauseCurrentPlaybackForSwitch(stopInlineTts);
}

QCoro::Task<> UnderstandPlaybackController::stopAudio() {
    return _focus.stopAudio();
}

QCoro::Task<> UnderstandPlaybackController::pauseAudioForTts() {
    return _focus.pauseAudioForTts();
}

QCoro::Task<> UnderstandPlaybackController::prepareSharedTtsResourceSwitch() {
    co_await pauseInlineTtsForSwitch(true);
    co_await pauseAudioForTts();
}

// Expanding

QCoro::Task<> UnderstandPlaybackController::togglePlaybackExpanded(QString key, QString ttsText) {
    const bool expanded = viewStateFor(key).isExpanded;
    if (expanded) {
        co_await pausePlaybackForCollapse(key, ttsText);
    }
    setExpandedForKey(key, !expanded);
}

void UnderstandPlaybackController::setExpandedForKey(const QString& key, bool expanded) {
    PreservedPlaybackState state = viewStateFor(key);
    state.isExpanded = expanded;
    setSavedPlaybackState(key, state);
    emit changed();
}

QCoro::Task<> UnderstandPlaybackController::pausePlaybackForCollapse(QString key, QString ttsText) {
    return _focus.pausePlaybackForCollapse(std::move(key), std::move(ttsText));
}

// The engine's events

void UnderstandPlaybackController::onEngineState(PlayerState state) {
    if (ignoreSharedAudioEvents() || state == PlayerState::completed) {
        return;
    }
    // A reload stops the engine on its way to the next source: the card has not stopped.
    if (_engine.isPositioning() && state == PlayerState::stopped) {
        return;
    }
    if (!currentPlaybackKey()) {
        return;
    }
    _card.setState(state);
}

void UnderstandPlaybackController::onEngineDuration(milliseconds duration) {
    if (!_card.isScripture() && !_card.stepKey().isEmpty()) {
        _card.setPosition(_card.position(), duration);
    }
}

void UnderstandPlaybackController::onEnginePosition(milliseconds position) {
    StreamStartWatchdog& watchdog = _engine.streamWatchdog();
    if (watchdog.isArmed() && position > 0ms) {
        watchdog.markStarted();
    }
    if (_card.state() == PlayerState::stopped) {
        return;
    }
    if (_card.isScripture() && _card.passage()) {
        _passagePlayback.handleEnginePosition(position);
    } else {
        _stepAudio.handleEnginePosition(position);
    }
}

void UnderstandPlaybackController::onEngineCompleted() {
    if (ignoreSharedAudioEvents()) {
        return;
    }
    if (_card.isScripture() && _card.passage() && _passagePlayback.handleEngineCompleted()) {
        return;
    }
    if (!currentPlaybackKey()) {
        return;
    }
    saveCurrentPlaybackState({.resetPosition = true});
    clearActivePlaybackLocals();
    releasePlaybackFocusIfOwned();
}

void UnderstandPlaybackController::onVoicesVersionChanged() {
    if (_card.state() == PlayerState::stopped && !hasActiveInlineTts()) {
        emit voicesChanged();
    }
}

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

// Speeds

QCoro::Task<> UnderstandPlaybackController::cycleSpeed() {
    const double next = nextPlaybackSpeed(playbackRate());
    _services.state.settings().setPlaybackRate(next);
    co_await _engine.setPlaybackRate(next);
    emit changed();
}

QCoro::Task<> UnderstandPlaybackController::cycleTtsSpeed() {
    const double next = nextPlaybackSpeed(ttsSpeechRate());
    _services.state.settings().setTtsSpeechRate(next);
    co_await guarded(this, _services.tts.setSpeechRate(next));
    emit changed();
}

QCoro::Task<> UnderstandPlaybackController::cycleScriptureTtsSpeed(ScripturePassage passage) {
    const ScriptureTtsTimeline before = scriptureTtsTimeline(passage);
    const QString key = scriptureKey(passage);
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

// Scripture

QString UnderstandPlaybackController::scriptureTtsLocale(const ScripturePassage& passage) const {
    return _modes.scriptureTtsLocale(passage);
}

bool UnderstandPlaybackController::scriptureShouldUseTts(const ScripturePassage& passage) const {
    return _modes.scriptureShouldUseTts(passage);
}

bool UnderstandPlaybackController::contentAudioShouldUseTts(QString url,
                                                            const QString& locale) const {
    return _modes.contentAudioShouldUseTts(std::move(url), locale);
}

bool UnderstandPlaybackController::passageUsesTts(const ScripturePassage& passage) const {
    return _modes.passageUsesTts(passage);
}

bool UnderstandPlaybackController::scriptureVoiceMissing(const ScripturePassage& passage) const {
    return _modes.scriptureVoiceMissing(passage);
}

ScriptureTtsTimeline
UnderstandPlaybackController::scriptureTtsTimeline(const ScripturePassage& passage) const {
    return _modes.scriptureTtsTimeline(passage);
}

QList<VerseMarker>
UnderstandPlaybackController::playbackVerseMarkers(const ScripturePassage& passage) const {
    return _modes.playbackVerseMarkers(passage);
}

QList<qint64>
UnderstandPlaybackController::playbackMarkerOffsets(const ScripturePassage& passage) const {
    return _modes.playbackMarkerOffsets(passage);
}

qint64 UnderstandPlaybackController::playbackTotalMs(const ScripturePassage& passage) const {
    return _modes.playbackTotalMs(passage);
}

std::optional<VerseWindow>
UnderstandPlaybackController::scriptureVerseWindowForIndex(const ScripturePassage& passage,
                                                           int index) const {
    return _modes.scriptureVerseWindowForIndex(passage, index);
}

QCoro::Task<> UnderstandPlaybackController::playScripture(ScripturePassage passage) {
    co_await _passagePlayback.play(std::move(passage));
}

QCoro::Task<> UnderstandPlaybackController::seekScriptureRelative(ScripturePassage passage,
                                                                  int seconds) {
    co_await _passagePlayback.seekRelative(std::move(passage), seconds);
}

QCoro::Task<> UnderstandPlaybackController::seekScriptureAbsolute(ScripturePassage passage,
                                                                  milliseconds position) {
    co_await _passagePlayback.seekAbsolute(std::move(passage), position);
}

QCoro::Task<> UnderstandPlaybackController::navigateToScriptureVerse(ScripturePassage passage,
                                                                     int index) {
    co_await _passagePlayback.navigateToVerse(std::move(passage), index);
}

QCoro::Task<> UnderstandPlaybackController::seekToAdjacentScriptureVerse(ScripturePassage passage,
                                                                         int direction) {
    co_await _passagePlayback.seekToAdjacentVerse(std::move(passage), direction);
}

std::optional<ScriptureSelection>
UnderstandPlaybackController::scriptureSelectionFor(const ScripturePassage& passage) const {
    return _scriptureSelection.selectionFor(passage);
}

std::optional<VerseWindow>
UnderstandPlaybackController::scriptureSelectionWindow(const ScripturePassage& passage) const {
    return _scriptureSelection.windowFor(passage);
}

void UnderstandPlaybackController::readingEnded(ReadingEnd how) {
    // A start that never began has already been kept at its start.
    if (how != ReadingEnd::abandoned) {
        saveCurrentPlaybackState({.resetPosition = true});
    }
    _card.clear();
    releasePlaybackFocusIfOwned();
}

void UnderstandPlaybackController::handleScriptureVerseLongPress(const ScripturePassage& passage,
                                                                 int index) {
    _scriptureSelection.handleVerseLongPress(passage, index);
}

void UnderstandPlaybackController::selectScriptureTimeRange(const ScripturePassage& passage,
                                                            qint64 aMs, qint64 bMs) {
    _scriptureSelection.selectTimeRange(passage, aMs, bMs);
}

void UnderstandPlaybackController::clearScriptureSelection() {
    _scriptureSelection.clear();
}

// Study steps

bool UnderstandPlaybackController::stepUsesTts(const StepAudio& step) const {
    return _stepAudio.usesTts(step);
}

QCoro::Task<> UnderstandPlaybackController::playStep(StepAudio step) {
    co_await _stepAudio.play(std::move(step));
}

QCoro::Task<> UnderstandPlaybackController::seekStepAbsolute(StepAudio step,
                                                             milliseconds position) {
    co_await _stepAudio.seekAbsolute(std::move(step), position);
}

QCoro::Task<> UnderstandPlaybackController::seekStepRelative(StepAudio step, int seconds) {
    co_await _stepAudio.seekRelative(std::move(step), seconds);
}

void UnderstandPlaybackController::selectStepTimeRange(const QString& key, qint64 aMs, qint64 bMs,
                                                       qint64 totalMs) {
    _stepAudio.selectTimeRange(key, aMs, bMs, totalMs);
}

void UnderstandPlaybackController::clearStepRangeSelection(const QString& key) {
    _stepAudio.clearRange(key);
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

// What the cards' playback needs of the tab

PreservedPlaybackState UnderstandPlaybackController::savedStateForCard(const QString& key) const {
    return savedPlaybackStateFor(key);
}

void UnderstandPlaybackController::saveStateForCard(const QString& key,
                                                    const PreservedPlaybackState& state) {
    setSavedPlaybackState(key, state);
}

PreservedPlaybackState UnderstandPlaybackController::viewStateForCard(const QString& key) const {
    return viewStateFor(key);
}

QCoro::Task<> UnderstandPlaybackController::parkActiveCard(bool stopInlineTts) {
    co_await pauseCurrentPlaybackForSwitch(stopInlineTts);
}

QCoro::Task<> UnderstandPlaybackController::stopActiveCard() {
    co_await stopAudio();
}

QCoro::Task<> UnderstandPlaybackController::parkScriptureForReading() {
    if (_card.isScripture()) {
        co_await pauseCurrentPlaybackForSwitch();
    }
}

// Shown text

bool UnderstandPlaybackController::audioPossible(bool recordedAudio, const QString& locale) const {
    return recordedAudio || _services.tts.canSpeak(locale);
}

bool UnderstandPlaybackController::showPlaybackText(PlaybackTextContentType type) const {
    return _services.state.settings().showPlaybackText(type);
}

bool UnderstandPlaybackController::effectiveShowText(PlaybackTextContentType type,
                                                     bool audioPossible) const {
    return !audioPossible || showPlaybackText(type);
}

void UnderstandPlaybackController::toggleShowText(PlaybackTextContentType type) {
    _services.state.settings().toggleShowPlaybackText(type);
    emit changed();
}

} // namespace orvel
