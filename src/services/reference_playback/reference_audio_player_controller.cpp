#include "services/reference_playback/reference_audio_player_controller.h"

#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_owner.h"
#include "services/playback/playback_services.h"
#include "services/reference_playback/reference_audio_sources.h"
#include "services/reference_playback/saved_reference_states.h"
#include "services/speech/speech_locales.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QLoggingCategory>

#include <tuple>

Q_LOGGING_CATEGORY(lcReferencePlayer, "orvel.reference_player")

namespace orvel {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

/// What tells a reference whose content changed from the same one given again.
auto runtimeSignature(const ReferenceAudio& reference) {
    const auto& passage = reference.passage;
    const auto& step = reference.step;
    const auto& take = reference.recording;
    return std::make_tuple(
        reference.key(), reference.audioUrl.value_or(QString()), reference.speakableText,
        reference.html, reference.contentLanguage, passage ? passage->reference : QString(),
        passage ? passage->text : QString(), passage && passage->hasAudio(),
        passage ? passage->totalDuration().count() : qint64{0}, step ? step->title : QString(),
        step ? step->html : QString(), take ? take->filePath : QString(),
        take ? take->durationMs : qint64{0}, take ? take->fileSizeBytes : qint64{0},
        take ? take->checksum : QString(), take ? take->verseMarkers.size() : qsizetype{0});
}

} // namespace

ReferenceAudioPlayerController::ReferenceAudioPlayerController(ReferencePlayerServices services,
                                                               ReferencePlayerConfig config,
                                                               PlaybackTimings timings,
                                                               QObject* parent)
    : QObject(parent), _services(services), _config(std::move(config)), _timings(timings) {
    _passageAudio.setPassage(_config.reference.passage);
    connect(&_playhead, &ReferencePlayhead::changed, this, [this] { notifyChanged(); });
    connect(&_playhead, &ReferencePlayhead::positionChanged, this,
            &ReferenceAudioPlayerController::positionChanged);
    connect(&_readAloud, &PassageReadAloud::changed, this, [this] { notifyChanged(); });
    connect(&_inlineReading, &ReferenceInlineReading::voiceMissing, this,
            &ReferenceAudioPlayerController::voiceMissing);
    connect(&_passageAudio, &PassageAudio::changed, this, [this] { notifyChanged(); });
    connect(&_passageAudio, &PassageAudio::audioUnavailable, this,
            &ReferenceAudioPlayerController::audioUnavailable);
    connect(&_singleFile, &SingleFileAudio::changed, this, [this] { notifyChanged(); });
    connect(&_ranges, &ReferenceVerseRanges::changed, this, [this] { notifyChanged(); });
    restoreSavedStateFor(_config.reference);
    _owner = std::make_unique<PlaybackOwner>(_services.playback.coordinator(), playbackOwnerId());
    connect(_owner.get(), &PlaybackOwner::playbackInterrupted, this,
            [this] { onPlaybackInterrupted(); });
    setupListeners();
    connect(&_services.tts, &TtsService::voicesChanged, this, [this] { onVoicesChanged(); });
    connect(&_services.state, &OrvelAppState::changed, this,
            [this](Topics topics) { onStateChanged(topics); });
    // Leaving a project silences whatever of it plays.
    connect(&_services.state, &OrvelAppState::playbackInterrupted, this, [this] {
        if (_playhead.isPlaying() || _inlineReading.isSpeaking()) {
            launch(pauseForInterruption());
        }
    });
    _hostTabActive = _services.state.settings().currentTabIndex() == _config.hostTabIndex;
    launch(initTts());
}

ReferenceAudioPlayerController::~ReferenceAudioPlayerController() {
    disconnect(&_services.tts, nullptr, this, nullptr);
    writeSavedState(reference().key(), currentSavedStateFor(reference()).pausedSnapshot());
    _owner->disposePlaybackOwner(!_config.focused);
    cancelListeners();
    _readAloud.clearStartWatchdog();
    _readAloud.stopTicker(true);
}

// Configuration

void ReferenceAudioPlayerController::setConfig(ReferencePlayerConfig config) {
    const ReferencePlayerConfig old = _config;
    if (runtimeSignature(old.reference) == runtimeSignature(config.reference) &&
        old.savedStateNamespace == config.savedStateNamespace &&
        old.hostTabIndex == config.hostTabIndex) {
        return;
    }
    const quint64 generation = ++_switchGeneration;
    _owner->releaseStalePlayback(playbackOwnerId());

    PreservedPlaybackStates& oldStates = savedStatesFor(old.savedStateNamespace);
    const QString oldKey = old.reference.key();
    if (old.savedStateNamespace == config.savedStateNamespace && oldKey == config.reference.key()) {
        oldStates.remove(oldKey);
    } else {
        oldStates.insert(
            oldKey, currentSavedStateFor(old.reference, old.savedStateNamespace.value_or(u""_s))
                        .pausedSnapshot());
    }

    cancelListeners();
    _readAloud.stopTicker(true);
    _readAloud.clearStartWatchdog();
    _playhead.setPreviewWindow(std::nullopt);
    _ranges.clearAllRanges();

    _config = std::move(config);
    _passageAudio.setPassage(_config.reference.passage);
    _owner->setPlaybackOwnerId(playbackOwnerId());
    restoreSavedStateFor(_config.reference);
    _pendingSwitch.emplace();
    notifyChanged();
    emit positionChanged();
    launch(finishReferenceSwitch(generation));
}

QString ReferenceAudioPlayerController::playbackOwnerId() const {
    const QString space = _config.savedStateNamespace.value_or(u"_"_s);
    return u"reference:"_s + QString::number(_config.hostTabIndex) + u':' + space + u':' +
           reference().key();
}

void ReferenceAudioPlayerController::restoreSavedStateFor(const ReferenceAudio& reference) {
    _scriptureTtsOverride.reset();
    const PreservedPlaybackState saved = savedRefStates().value(reference.key());
    _playhead.holdPosition(saved.position);
    _playhead.setDuration(saved.duration);
    _isExpanded = saved.isExpanded || _config.focused;
    _playhead.setSegment(saved.currentSegment);
    _playhead.setTtsVerseIndex(saved.scriptureTtsVerseIndex);
    _playhead.holdState(saved.playerState);
}

QCoro::Task<> ReferenceAudioPlayerController::finishReferenceSwitch(quint64 generation) {
    const auto pending = _pendingSwitch;
    try {
        co_await guarded(this, engine().stop());
        co_await guarded(this, _services.tts.stop());
    } catch (const std::exception& error) {
        qCWarning(lcReferencePlayer) << "Could not stop the former reference:" << error.what();
    }
    if (_switchGeneration == generation) {
        setupListeners();
    }
    if (pending) {
        pending->resolve();
        if (_switchGeneration == generation) {
            _pendingSwitch.reset();
        }
    }
}

QCoro::Task<> ReferenceAudioPlayerController::awaitPendingReferenceSwitch() {
    while (_pendingSwitch) {
        const Promise<> pending = *_pendingSwitch;
        co_await guarded(this, pending.task());
        if (_pendingSwitch && _pendingSwitch->isSettled()) {
            _pendingSwitch.reset();
        }
    }
}

QCoro::Task<> ReferenceAudioPlayerController::initTts() {
    SettingsStore& settings = _services.state.settings();
    co_await guarded(this, _services.tts.initialize(ttsLocaleFor(settings.uiLanguage())));
    co_await guarded(this, _services.tts.setSpeechRate(settings.ttsSpeechRate()));
    const QString voiceName = settings.ttsVoiceName();
    if (!voiceName.isEmpty()) {
        co_await guarded(this, _services.tts.setVoiceNamed(voiceName));
    }
}

void ReferenceAudioPlayerController::setupListeners() {
    cancelListeners();
    PlaybackAudioEngine& player = engine();
    _engineConnections = {
        connect(&player, &AudioPlayer::playerStateChanged, this,
                [this](PlayerState state) { onEngineState(state); }),
        connect(&player, &AudioPlayer::positionChanged, this,
                [this](milliseconds position) { onEnginePosition(position); }),
        connect(&player, &AudioPlayer::durationChanged, this,
                [this](milliseconds duration) { onEngineDuration(duration); }),
        connect(&player, &AudioPlayer::playerCompleted, this, [this] { onEngineCompleted(); }),
    };
    _ttsConnection =
        connect(&_services.tts, &TtsService::changed, this, [this] { handleTtsStateChanged(); });
}

void ReferenceAudioPlayerController::cancelListeners() {
    for (const auto& connection : std::as_const(_engineConnections)) {
        disconnect(connection);
    }
    _engineConnections.clear();
    disconnect(_ttsConnection);
    _passageAudio.clearStreamWatchdog();
}

void ReferenceAudioPlayerController::onStateChanged(Topics topics) {
    if (topics & Topic::tab) {
        const bool active = _services.state.settings().currentTabIndex() == _config.hostTabIndex;
        if (_hostTabActive.value_or(false) && !active) {
            if (_playhead.isPlaying() || _inlineReading.isSpeaking()) {
                launch(pauseForInterruption());
            } else {
                _owner->releasePlaybackIfOwner();
            }
        }
        _hostTabActive = active;
    }
    if (topics & Topic::settings) {
        notifyChanged();
    }
}

void ReferenceAudioPlayerController::onVoicesChanged() {
    if (_playhead.state() == PlayerState::stopped) {
        notifyChanged();
    }
}

// Saved states

PreservedPlaybackStates&
ReferenceAudioPlayerController::savedStatesFor(const std::optional<QString>& name) {
    if (!name || name->isEmpty()) {
        return _ownSavedStates;
    }
    return _services.savedStates.forNamespace(*name);
}

PreservedPlaybackStates& ReferenceAudioPlayerController::savedRefStates() {
    return savedStatesFor(_config.savedStateNamespace);
}

const PreservedPlaybackStates& ReferenceAudioPlayerController::savedRefStates() const {
    return const_cast<ReferenceAudioPlayerController*>(this)->savedRefStates();
}

void ReferenceAudioPlayerController::writeSavedState(const QString& key,
                                                     const PreservedPlaybackState& state) {
    if (!_config.focused) {
        savedRefStates().insert(key, state);
    }
}

PreservedPlaybackState
ReferenceAudioPlayerController::currentSavedStateFor(const ReferenceAudio& reference,
                                                     const std::optional<QString>& name) {
    const PreservedPlaybackStates& states =
        name ? savedStatesFor(name) : savedStatesFor(_config.savedStateNamespace);
    PreservedPlaybackState state = states.value(reference.key());
    if (_inlineReading.isActiveFor(reference)) {
        state.playerState = _services.tts.isPlaying() ? PlayerState::playing : PlayerState::paused;
        state.position = _playhead.position();
        state.duration = _playhead.duration();
        state.isExpanded = _isExpanded;
        state.currentSegment = _playhead.segment();
        state.scriptureTtsVerseIndex = _playhead.ttsVerseIndex();
        state.ttsSentenceIndex = _inlineReading.currentSentenceIndex();
        state.ttsResumeOffset = _services.tts.progressOffset();
        return state;
    }
    if (usesInlineTts(reference) && _playhead.state() == PlayerState::paused &&
        state.ttsSentenceIndex >= 0) {
        state.playerState = PlayerState::paused;
        state.isExpanded = _isExpanded;
        return state;
    }
    state.playerState = _playhead.state();
    state.position = _playhead.position();
    state.duration = _playhead.duration();
    state.isExpanded = _isExpanded;
    state.currentSegment = _playhead.segment();
    state.scriptureTtsVerseIndex = _playhead.ttsVerseIndex();
    return state;
}

void ReferenceAudioPlayerController::persistCurrentState() {
    writeSavedState(reference().key(), currentSavedStateFor(reference()));
}

// Queries

double ReferenceAudioPlayerController::playbackRate() const {
    return _services.state.settings().playbackRate();
}

double ReferenceAudioPlayerController::ttsSpeechRate() const {
    return _services.state.settings().ttsSpeechRate();
}

bool ReferenceAudioPlayerController::isScriptureTtsMode(const ReferenceAudio& reference) const {
    if (!reference.isScripture() || !reference.passage) {
        return false;
    }
    if (reference.isSameReference(this->reference()) && _scriptureTtsOverride) {
        return *_scriptureTtsOverride;
    }
    return _sourceRule.scriptureShouldUseTts(reference);
}

bool ReferenceAudioPlayerController::scriptureShouldUseTts(const ReferenceAudio& reference) const {
    return _sourceRule.scriptureShouldUseTts(reference);
}

bool ReferenceAudioPlayerController::fiaStepShouldUseTts(const ReferenceAudio& reference) const {
    return _sourceRule.fiaStepShouldUseTts(reference);
}

bool ReferenceAudioPlayerController::usesInlineTts(const ReferenceAudio& reference) const {
    return ReferenceSourceRule::usesInlineTts(reference);
}

bool ReferenceAudioPlayerController::usesTtsOnlyForCurrentReference() const {
    const ReferenceAudio& current = reference();
    return isScriptureTtsMode(current) || current.isInlineNote() ||
           (current.isFiaStep() && current.audioUrl.value_or(u""_s).isEmpty());
}

bool ReferenceAudioPlayerController::audioPossibleForActiveReference() const {
    return _sourceRule.hasRecordedAudio(reference()) || _sourceRule.hasVoiceFor(reference());
}

PlaybackTextContentType ReferenceAudioPlayerController::textContentType() const {
    return ReferenceSourceRule::textContentType(reference());
}

bool ReferenceAudioPlayerController::showText() const {
    return !audioPossibleForActiveReference() ||
           _services.state.settings().showPlaybackText(textContentType());
}

void ReferenceAudioPlayerController::toggleShowText() {
    if (hasTextToggle()) {
        _services.state.settings().toggleShowPlaybackText(textContentType());
    }
}

QString ReferenceAudioPlayerController::scriptureTtsLocale(const ReferenceAudio& reference) const {
    return ReferenceSourceRule::scriptureTtsLocale(reference);
}

QString ReferenceAudioPlayerController::inlineTtsLocale(const ReferenceAudio& reference) const {
    return ReferenceSourceRule::inlineTtsLocale(reference);
}

QString ReferenceAudioPlayerController::inlineTtsTextFor(const ReferenceAudio& reference) const {
    return ReferenceSourceRule::inlineTtsTextFor(reference);
}

Qt::LayoutDirection ReferenceAudioPlayerController::inlineTextDirection() const {
    return ReferenceSourceRule::inlineTextDirection(reference());
}

Qt::LayoutDirection ReferenceAudioPlayerController::scriptureTextDirection() const {
    return ReferenceSourceRule::scriptureTextDirection(reference());
}

ScriptureTtsTimeline ReferenceAudioPlayerController::scriptureTtsTimeline() const {
    const auto& passage = reference().passage;
    return passage ? passage->ttsTimeline(ttsSpeechRate()) : ScriptureTtsTimeline{};
}

// Engine

PlaybackAudioEngine& ReferenceAudioPlayerController::engine() {
    if (!_player) {
        if (_config.engine) {
            _player = _config.engine;
        } else {
            _ownsPlayer = true;
            _ownEngine = _services.playback.createEngine();
            _player = _ownEngine.get();
        }
    }
    return *_player;
}

PlayerState ReferenceAudioPlayerController::engineState() const {
    return _player ? _player->state() : PlayerState::stopped;
}

void ReferenceAudioPlayerController::onEngineState(PlayerState state) {
    if (usesTtsOnlyForCurrentReference() || state == PlayerState::completed) {
        return;
    }
    // A segment switch stops the engine on the way to the next file; that is no pause, and the
    // claim on playback carries over.
    if (_passageAudio.isSwitchingSegment() && state != PlayerState::playing) {
        return;
    }
    _playhead.setState(state);
    if (state != PlayerState::playing) {
        _owner->releasePlaybackIfOwner();
    }
}

void ReferenceAudioPlayerController::onEngineDuration(milliseconds duration) {
    if (!reference().isScripture() && duration != _playhead.duration()) {
        _playhead.setDuration(duration);
        notifyChanged();
    }
}

void ReferenceAudioPlayerController::onEnginePosition(milliseconds position) {
    _passageAudio.noteEnginePosition(position);
    if (_playhead.state() == PlayerState::stopped && !_playhead.previewWindow()) {
        return;
    }
    const ReferenceAudio& current = reference();
    if (current.isScripture() && current.passage) {
        _passageAudio.handlePosition(position);
    } else {
        _singleFile.handlePosition(position);
    }
}

void ReferenceAudioPlayerController::onEngineCompleted() {
    if (usesTtsOnlyForCurrentReference()) {
        return;
    }
    if (_playhead.previewWindow()) {
        launch(_ranges.finishVersePreview());
        return;
    }
    const ReferenceAudio& current = reference();
    if (current.isScripture() && current.passage) {
        if (_passageAudio.isSwitchingSegment()) {
            return;
        }
        if (_playhead.segment() + 1 < _passageAudio.timeline().segmentCount()) {
            launch(_passageAudio.advanceSegment());
            return;
        }
    }
    _playhead.holdState(PlayerState::stopped);
    _playhead.holdPosition(0ms);
    _playhead.setSegment(0);
    notifyChanged();
    emit positionChanged();
    _owner->releasePlaybackIfOwner();
}

// Play and pause

QCoro::Task<> ReferenceAudioPlayerController::runPlayAction() {
    co_await awaitPendingReferenceSwitch();
    emit expandForPlayRequested();
    co_await togglePlayPause();
}

QCoro::Task<> ReferenceAudioPlayerController::runInlinePlayAction(InlineTtsRequest request) {
    co_await awaitPendingReferenceSwitch();
    emit expandForPlayRequested();
    co_await _inlineReading.toggle(std::move(request));
}

QCoro::Task<> ReferenceAudioPlayerController::togglePlayPause() {
    return _transport.togglePlayPause();
}

QCoro::Task<> ReferenceAudioPlayerController::stop() {
    return _transport.stop();
}

QCoro::Task<> ReferenceAudioPlayerController::stopIfPlaying() {
    return _transport.stopIfPlaying();
}

// Expanding and interruptions

QCoro::Task<> ReferenceAudioPlayerController::setExpanded(bool expanded) {
    co_await awaitPendingReferenceSwitch();
    if (_config.focused) {
        expanded = true;
    }
    if (_isExpanded == expanded) {
        co_return;
    }
    if (!expanded) {
        co_await pauseActivePlaybackForCollapse();
    }
    _isExpanded = expanded;
    persistCurrentState();
    notifyChanged();
}

QCoro::Task<> ReferenceAudioPlayerController::toggleExpanded() {
    // The card may be about to show another reference, whose own state decides what a tap means.
    co_await awaitPendingReferenceSwitch();
    co_await setExpanded(!_isExpanded);
}

QCoro::Task<> ReferenceAudioPlayerController::pauseActivePlaybackForCollapse() {
    co_await pauseForInterruption(true);
}

void ReferenceAudioPlayerController::onPlaybackInterrupted() {
    if (isScriptureTtsMode() &&
        (_playhead.state() == PlayerState::paused || _services.tts.isPaused())) {
        return;
    }
    if (_inlineReading.isPaused()) {
        return;
    }
    if (!_playhead.isPlaying() && !_inlineReading.isSpeaking()) {
        return;
    }
    launch(pauseForInterruption(false));
}

QCoro::Task<> ReferenceAudioPlayerController::pauseForInterruption(bool releaseFocus) {
    _playhead.setPreviewWindow(std::nullopt);
    const ReferenceAudio current = reference();
    if (!isScriptureTtsMode()) {
        // Whatever this player is reading aloud falls silent, also a step read aloud only
        // because its audio could not be had.
        if (_inlineReading.isActiveFor(current)) {
            writeSavedState(current.key(), currentSavedStateFor(current).pausedSnapshot());
            co_await guarded(this, _services.tts.pause());
        } else if (_playhead.isPlaying() && !usesTtsOnlyForCurrentReference()) {
            co_await guarded(this, engine().pause());
            _playhead.setState(PlayerState::paused);
            persistCurrentState();
        }
    } else if (_playhead.isPlaying()) {
        writeSavedState(current.key(), currentSavedStateFor(current).pausedSnapshot());
        _playhead.setState(PlayerState::paused);
        co_await guarded(this, _services.tts.pause());
        _readAloud.pauseTicker();
    }
    if (releaseFocus) {
        _owner->releasePlaybackIfOwner();
    }
}

// Scripture read aloud

void ReferenceAudioPlayerController::handleTtsStateChanged() {
    if (isScriptureTtsMode()) {
        _readAloud.handleSpeechState();
    } else {
        _inlineReading.handleSpeechState();
    }
}

// What reading the passage aloud needs of the player

std::optional<ScripturePassage> ReferenceAudioPlayerController::passageReadAloud() const {
    return reference().passage;
}

bool ReferenceAudioPlayerController::isReadingAloud(const ScripturePassage& passage) const {
    const auto& own = reference().passage;
    return own && own->translation == passage.translation && own->reference == passage.reference;
}

ScriptureTtsTimeline
ReferenceAudioPlayerController::scriptureTtsTimeline(const ScripturePassage& passage) const {
    return passage.ttsTimeline(ttsSpeechRate());
}

QString ReferenceAudioPlayerController::scriptureTtsLocale(const ScripturePassage&) const {
    return scriptureTtsLocale(reference());
}

std::optional<VerseWindow>
ReferenceAudioPlayerController::scriptureSelectionWindow(const ScripturePassage&) const {
    return _ranges.scriptureSelection().range;
}

void ReferenceAudioPlayerController::forgetReadingPlace() {
    writeSavedState(reference().key(), PreservedPlaybackState{});
}

void ReferenceAudioPlayerController::readingEnded(ReadingEnd how) {
    switch (how) {
    case ReadingEnd::refused:
        _playhead.setState(PlayerState::stopped);
        return;
    case ReadingEnd::nothingLeft:
        if (!_playhead.isPlaying()) {
            return;
        }
        [[fallthrough]];
    case ReadingEnd::finished:
        // The next play starts the passage again, not its last verse.
        _playhead.setTtsVerseIndex(0);
        break;
    case ReadingEnd::abandoned:
        break;
    }
    _playhead.holdState(PlayerState::stopped);
    _playhead.holdPosition(0ms);
    _playhead.setDuration(0ms);
    notifyChanged();
    emit positionChanged();
    releasePlaybackFocusIfOwned();
}

void ReferenceAudioPlayerController::claimPlaybackFocus() {
    _owner->claimPlayback();
}

void ReferenceAudioPlayerController::releasePlaybackFocusIfOwned() {
    _owner->releasePlaybackIfOwner();
}

// Inline reading

std::optional<PreservedPlaybackState>
ReferenceAudioPlayerController::keptState(const QString& key) const {
    const PreservedPlaybackStates& states = savedRefStates();
    return states.contains(key) ? std::optional(states.value(key)) : std::nullopt;
}

bool ReferenceAudioPlayerController::ownsPlayback() const {
    return _services.playback.coordinator().isOwner(playbackOwnerId());
}

// What the passage, a file, the ranges and the transport need of the player

bool ReferenceAudioPlayerController::isStopping() const {
    return _transport.isStopping();
}

void ReferenceAudioPlayerController::setScriptureTtsOverride(bool readAloud) {
    _scriptureTtsOverride = readAloud;
}

QCoro::Task<> ReferenceAudioPlayerController::finishVersePreview() {
    co_await _ranges.finishVersePreview();
}

QCoro::Task<> ReferenceAudioPlayerController::positionRecording(qint64 ms, bool play) {
    co_await _singleFile.positionRecording(ms, play);
}

QCoro::Task<> ReferenceAudioPlayerController::positionGenericAudio(qint64 ms, bool play) {
    co_await _singleFile.positionGenericAudio(ms, play);
}

QCoro::Task<> ReferenceAudioPlayerController::readAloudFrom(int verse) {
    _scriptureTtsOverride = true;
    _ranges.refitScriptureVerseRange();
    co_await _readAloud.playVerse(verse);
}

// Shown values

void ReferenceAudioPlayerController::notifyChanged() {
    emit changed();
}

} // namespace orvel
