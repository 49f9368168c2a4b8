#include "services/reference_player/reference_audio_player_controller.h"

#include "l10n/display_text.h"
#include "models/content_text/html_text.h"
#include "models/references/audio_source_preference.h"
#include "models/references/playback_speed.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_owner.h"
#include "services/playback/playback_services.h"
#include "services/reference_player/audio_source_choice.h"
#include "services/reference_player/reference_audio_sources.h"
#include "services/reference_player/saved_reference_states.h"
#include "services/reference_player/scripture_tts_notice.h"
#include "services/speech/speech_locales.h"
#include "services/speech/tts_service.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/remote_url.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <tuple>

Q_LOGGING_CATEGORY(lcReferencePlayer, "orvel.reference_player")

namespace orvel {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

/// Positions this close below the shown one, while not playing, are the engine catching up.
constexpr qint64 settlingSlackMs = 1;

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

bool isLoadedState(PlayerState state) {
    return state != PlayerState::stopped && state != PlayerState::completed;
}

} // namespace

ReferenceAudioPlayerController::ReferenceAudioPlayerController(ReferencePlayerServices services,
                                                               ReferencePlayerConfig config,
                                                               QObject* parent)
    : QObject(parent), _services(services), _config(std::move(config)) {
    if (_config.reference.passage) {
        _timeline = PassageTimeline(*_config.reference.passage);
    }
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
        if (isPlaying() || hasSpeakingInlineTtsSession()) {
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
    if (_scriptureTtsStartWatchdog) {
        _scriptureTtsStartWatchdog->clear();
    }
    stopScriptureTtsTicker(true);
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
    stopScriptureTtsTicker(true);
    if (_scriptureTtsStartWatchdog) {
        _scriptureTtsStartWatchdog->clear();
    }
    _previewWindow.reset();
    clearAllRanges();

    _config = std::move(config);
    _timeline =
        _config.reference.passage ? PassageTimeline(*_config.reference.passage) : PassageTimeline();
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
    _position = saved.position;
    _duration = saved.duration;
    _isExpanded = saved.isExpanded || _config.focused;
    _currentSegment = saved.currentSegment;
    _scriptureTtsVerseIndex = saved.scriptureTtsVerseIndex;
    _playerState = saved.playerState;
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
    _streamStartWatchdog.clear();
}

void ReferenceAudioPlayerController::onStateChanged(Topics topics) {
    if (topics & Topic::tab) {
        const bool active = _services.state.settings().currentTabIndex() == _config.hostTabIndex;
        if (_hostTabActive.value_or(false) && !active) {
            if (isPlaying() || hasSpeakingInlineTtsSession()) {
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
    if (_playerState == PlayerState::stopped) {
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
    if (isInlineTtsActiveFor(reference)) {
        state.playerState = _services.tts.isPlaying() ? PlayerState::playing : PlayerState::paused;
        state.position = _position;
        state.duration = _duration;
        state.isExpanded = _isExpanded;
        state.currentSegment = _currentSegment;
        state.scriptureTtsVerseIndex = _scriptureTtsVerseIndex;
        state.ttsSentenceIndex = currentInlineSentenceIndex();
        state.ttsResumeOffset = _services.tts.progressOffset();
        return state;
    }
    if (usesInlineTts(reference) && _playerState == PlayerState::paused &&
        state.ttsSentenceIndex >= 0) {
        state.playerState = PlayerState::paused;
        state.isExpanded = _isExpanded;
        return state;
    }
    state.playerState = _playerState;
    state.position = _position;
    state.duration = _duration;
    state.isExpanded = _isExpanded;
    state.currentSegment = _currentSegment;
    state.scriptureTtsVerseIndex = _scriptureTtsVerseIndex;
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
    return scriptureShouldUseTts(reference);
}

bool ReferenceAudioPlayerController::scriptureShouldUseTts(const ReferenceAudio& reference) const {
    if (!reference.passage || !reference.passage->hasAudio()) {
        return true;
    }
    return readAloudInstead(reference.passage->audioSegments.first().audioUrl,
                            scriptureTtsLocale(reference), sourceChoiceServices());
}

bool ReferenceAudioPlayerController::fiaStepShouldUseTts(const ReferenceAudio& reference) const {
    return readAloudInstead(reference.audioUrl.value_or(QString()), inlineTtsLocale(reference),
                            sourceChoiceServices());
}

AudioSourceChoiceServices ReferenceAudioPlayerController::sourceChoiceServices() const {
    return {.state = _services.state,
            .connectivity = _services.connectivity,
            .sources = _services.sources,
            .tts = _services.tts};
}

bool ReferenceAudioPlayerController::usesInlineTts(const ReferenceAudio& reference) const {
    if (reference.isInlineNote()) {
        return !reference.speakableText.trimmed().isEmpty();
    }
    return reference.isFiaStep() && reference.step && reference.audioUrl.value_or(u""_s).isEmpty();
}

bool ReferenceAudioPlayerController::usesTtsOnlyForCurrentReference() const {
    const ReferenceAudio& current = reference();
    return isScriptureTtsMode(current) || current.isInlineNote() ||
           (current.isFiaStep() && current.audioUrl.value_or(u""_s).isEmpty());
}

bool ReferenceAudioPlayerController::hasRecordedAudio(const ReferenceAudio& reference) const {
    if (reference.isScripture()) {
        return !scriptureShouldUseTts(reference);
    }
    if (reference.isInlineNote()) {
        return false;
    }
    if (reference.isFiaStep()) {
        return !fiaStepShouldUseTts(reference);
    }
    return !reference.audioUrl.value_or(u""_s).isEmpty();
}

bool ReferenceAudioPlayerController::hasVoiceForActiveReference(
    const ReferenceAudio& reference) const {
    if (!_services.tts.isReady()) {
        return false;
    }
    return _services.tts.hasVoiceForLocale(reference.isScripture() ? scriptureTtsLocale(reference)
                                                                   : inlineTtsLocale(reference));
}

bool ReferenceAudioPlayerController::audioPossibleForActiveReference() const {
    return hasRecordedAudio(reference()) || hasVoiceForActiveReference(reference());
}

PlaybackTextContentType ReferenceAudioPlayerController::textContentType() const {
    const ReferenceAudio& current = reference();
    if (current.isScripture()) {
        return PlaybackTextContentType::scripture;
    }
    if (current.isFiaStep()) {
        return PlaybackTextContentType::fia;
    }
    if (current.isOtn() || current.isTranslationNotes()) {
        return PlaybackTextContentType::otn;
    }
    if (current.isAssist()) {
        return PlaybackTextContentType::assist;
    }
    return PlaybackTextContentType::recording;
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
    const bool fromTranslation =
        reference.translationInfo && !reference.translationInfo->language.isEmpty();
    return ttsLocaleForContentLanguage(fromTranslation ? reference.translationInfo->language
                                                       : reference.contentLanguage);
}

QString ReferenceAudioPlayerController::inlineTtsLocale(const ReferenceAudio& reference) const {
    return ttsLocaleForContentLanguage(
        reference.contentLanguage.isEmpty() ? u"eng"_s : reference.contentLanguage);
}

QString ReferenceAudioPlayerController::inlineTtsTextFor(const ReferenceAudio& reference) const {
    if (reference.isInlineNote()) {
        return reference.speakableText.trimmed();
    }
    if (reference.isFiaStep() && reference.step) {
        return htmlToPlainText(reference.step->html,
                               {.contentLanguage = reference.contentLanguage});
    }
    return {};
}

bool ReferenceAudioPlayerController::ownsInlineTtsSession(const ReferenceAudio& reference,
                                                          const QString& text) const {
    return !text.isEmpty() && reference.key() == _inlineTtsOwnerKey && text == _inlineTtsText;
}

bool ReferenceAudioPlayerController::isInlineTtsActiveFor(const ReferenceAudio& reference) const {
    const QString text = inlineTtsTextFor(reference);
    return ownsInlineTtsSession(reference, text) && _services.tts.currentText() == text &&
           _services.tts.isActive();
}

bool ReferenceAudioPlayerController::hasSpeakingInlineTtsSession() const {
    return isInlineTtsActiveFor(reference()) && _services.tts.isPlaying();
}

bool ReferenceAudioPlayerController::hasPausedInlineTtsSession() const {
    return isInlineTtsActiveFor(reference()) && _services.tts.isPaused();
}

int ReferenceAudioPlayerController::currentInlineSentenceIndex() const {
    return std::max(_services.tts.currentSentenceIndex(), 0);
}

InlineTtsViewState ReferenceAudioPlayerController::inlineTtsViewState(const QString& text) const {
    if (isInlineTtsActiveFor(reference())) {
        return {true, _services.tts.isPaused(), _services.tts.isPlaying()};
    }
    const auto saved = savedRefStates().value(reference().key());
    const bool resumable = !text.isEmpty() && saved.isResumableReading();
    return {resumable, resumable, false};
}

Qt::LayoutDirection ReferenceAudioPlayerController::inlineTextDirection() const {
    const QString& language = reference().contentLanguage;
    return contentTextDirection(language.isEmpty() ? u"eng"_s : language);
}

Qt::LayoutDirection ReferenceAudioPlayerController::scriptureTextDirection() const {
    const ReferenceAudio& current = reference();
    const bool fromTranslation =
        current.translationInfo && !current.translationInfo->language.isEmpty();
    return contentTextDirection(
        fromTranslation ? current.translationInfo->language : current.contentLanguage,
        current.passage ? QStringView(current.passage->text) : QStringView());
}

ScriptureTtsTimeline ReferenceAudioPlayerController::scriptureTtsTimeline() const {
    const auto& passage = reference().passage;
    return passage ? passage->ttsTimeline(ttsSpeechRate()) : ScriptureTtsTimeline{};
}

QList<qint64> ReferenceAudioPlayerController::scripturePlaybackMarkerOffsets() const {
    return verseMarkerOffsets(scripturePlaybackVerseMarkers());
}

QList<VerseMarker> ReferenceAudioPlayerController::scripturePlaybackVerseMarkers() const {
    if (isScriptureTtsMode()) {
        return scriptureTtsTimeline().markers;
    }
    const auto& passage = reference().passage;
    return passage ? passage->verseMarkers : QList<VerseMarker>{};
}

qint64 ReferenceAudioPlayerController::scripturePlaybackTotalMs() const {
    if (isScriptureTtsMode()) {
        return scriptureTtsTimeline().duration.count();
    }
    const auto& passage = reference().passage;
    return passage ? passage->totalDuration().count() : 0;
}

QList<qint64> ReferenceAudioPlayerController::recordingMarkerOffsets() const {
    QList<qint64> offsets;
    if (const auto& take = reference().recording) {
        for (const TranslationVerseMarker& marker : take->verseMarkers) {
            offsets.append(marker.positionMs);
        }
    }
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

qint64 ReferenceAudioPlayerController::recordingTimelineMs() const {
    if (_duration >= 1ms) {
        return _duration.count();
    }
    const auto& take = reference().recording;
    return take ? take->durationMs : 0;
}

milliseconds ReferenceAudioPlayerController::durationForReplay() const {
    const ReferenceAudio& current = reference();
    if (current.isScripture() && current.passage) {
        return current.passage->totalDuration();
    }
    if (current.isRecording() && current.recording) {
        return current.recording->duration();
    }
    return _duration;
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

AudioSource ReferenceAudioPlayerController::audioSource(const QString& address) {
    return _services.sources.audioSource(address);
}

QCoro::Task<> ReferenceAudioPlayerController::applyPlaybackRate() {
    // Always set, so that an engine shared with another player never keeps that one's speed.
    co_await guarded(this, engine().setPlaybackRate(playbackRate()));
}

void ReferenceAudioPlayerController::onEngineState(PlayerState state) {
    if (usesTtsOnlyForCurrentReference() || state == PlayerState::completed) {
        return;
    }
    // A segment switch stops the engine on the way to the next file; that is no pause, and the
    // claim on playback carries over.
    if (_isSwitchingSegment && state != PlayerState::playing) {
        return;
    }
    setPlayerState(state);
    if (state != PlayerState::playing) {
        _owner->releasePlaybackIfOwner();
    }
}

void ReferenceAudioPlayerController::onEngineDuration(milliseconds duration) {
    if (!reference().isScripture() && duration != _duration) {
        _duration = duration;
        notifyChanged();
    }
}

void ReferenceAudioPlayerController::onEnginePosition(milliseconds position) {
    if (_streamStartWatchdog.isArmed() && position > 0ms) {
        _streamStartWatchdog.markStarted();
    }
    if (_playerState == PlayerState::stopped && !_previewWindow) {
        return;
    }
    const ReferenceAudio& current = reference();
    if (current.isScripture() && current.passage) {
        handleScripturePosition(position);
    } else if (current.isRecording() && current.recording) {
        handleRecordingPosition(position);
    } else if (_previewWindow && position.count() >= _previewWindow->endMs) {
        launch(finishVersePreview());
    } else {
        setPosition(position);
    }
}

void ReferenceAudioPlayerController::handleRecordingPosition(milliseconds position) {
    if (_isStopping) {
        return;
    }
    if (_previewWindow && position.count() >= _previewWindow->endMs) {
        launch(finishVersePreview());
        return;
    }
    const qint64 below = (_position - position).count();
    if (!isPlaying() && below >= 0 && below <= settlingSlackMs) {
        return;
    }
    setPosition(position);
}

void ReferenceAudioPlayerController::onEngineCompleted() {
    if (usesTtsOnlyForCurrentReference()) {
        return;
    }
    if (_previewWindow) {
        launch(finishVersePreview());
        return;
    }
    const ReferenceAudio& current = reference();
    if (current.isScripture() && current.passage) {
        if (_isSwitchingSegment) {
            return;
        }
        if (_currentSegment + 1 < _timeline.segmentCount()) {
            launch(advanceSegment());
            return;
        }
    }
    _playerState = PlayerState::stopped;
    _position = 0ms;
    _currentSegment = 0;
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
    co_await toggleInlineTts(std::move(request));
}

QCoro::Task<> ReferenceAudioPlayerController::togglePlayPause() {
    co_await awaitPendingReferenceSwitch();
    const ReferenceAudio current = reference();
    if (isPlaying()) {
        _previewWindow.reset();
        if (isScriptureTtsMode()) {
            co_await toggleScriptureTtsPlayPause();
        } else {
            _streamStartWatchdog.clear();
            co_await guarded(this, engine().pause());
        }
        co_return;
    }
    if (current.isScripture() && current.passage) {
        _scriptureTtsOverride = scriptureShouldUseTts(current);
        refitScriptureVerseRange();
    }
    if (current.isScripture() && _scriptureSelection.range) {
        co_await playRange();
        co_return;
    }
    if (current.isScripture() && isScriptureTtsMode()) {
        co_await toggleScriptureTtsPlayPause();
        co_return;
    }
    if ((current.isRecording() && _recordingSelection.range) ||
        (!current.isScripture() && !current.isRecording() && _genericRange)) {
        co_await playRange();
        co_return;
    }

    const milliseconds start = replaySafeStartPosition(_position, durationForReplay());
    const bool restarts = start == 0ms && _position > 0ms;
    if (_playerState == PlayerState::paused && !restarts) {
        if (engineState() == PlayerState::paused) {
            _owner->claimPlayback();
            _previewWindow.reset();
            co_await guarded(this, engine().resume());
            co_return;
        }
        _playerState = PlayerState::stopped;
    }
    bool failed = false;
    try {
        co_await startPlayback(start);
    } catch (const std::exception& error) {
        qCInfo(lcReferencePlayer) << "A reference did not start:" << error.what();
        failed = true;
    }
    if (failed) {
        _streamStartWatchdog.clear();
        co_await fallBackAfterFailedStart();
    }
}

QCoro::Task<> ReferenceAudioPlayerController::fallBackAfterFailedStart() {
    try {
        co_await guarded(this, engine().release());
    } catch (const std::exception& error) {
        qCWarning(lcReferencePlayer) << "Could not release the engine:" << error.what();
    }
    setPlayerState(PlayerState::stopped);
    const QString text = inlineTtsTextFor(reference());
    if (!text.isEmpty() && _services.tts.hasVoiceForLocale(inlineTtsLocale())) {
        co_await toggleInlineTts({.text = text,
                                  .locale = inlineTtsLocale(),
                                  .normalizeReferences = !reference().isAssist()});
    }
}

QCoro::Task<> ReferenceAudioPlayerController::startPlayback(milliseconds start) {
    const ReferenceAudio current = reference();
    if (current.isScripture() && current.passage) {
        if (!current.passage->hasAudio()) {
            co_return;
        }
        _previewWindow.reset();
        _duration = current.passage->totalDuration();
        notifyChanged();
        co_await positionScripture(start.count(), true);
        co_return;
    }
    const QString url = current.audioUrl.value_or(QString());
    if (current.isRecording() && !url.isEmpty()) {
        if (!QFileInfo::exists(url)) {
            co_return;
        }
        _previewWindow.reset();
        if (current.recording) {
            _duration = current.recording->duration();
            notifyChanged();
        }
        co_await positionRecording(start.count(), true);
        co_return;
    }
    if (!url.isEmpty()) {
        _previewWindow.reset();
        co_await positionGenericAudio(start.count(), true);
    }
}

QCoro::Task<> ReferenceAudioPlayerController::positionRecording(qint64 ms, bool play) {
    const ReferenceAudio current = reference();
    const QString path = current.audioUrl.value_or(QString());
    if (!current.isRecording() || path.isEmpty() || !QFileInfo::exists(path)) {
        co_return;
    }
    qint64 limit = _duration.count();
    if (_duration < 1ms) {
        limit = current.recording ? current.recording->durationMs : 0;
    }
    const qint64 target = limit < 1 ? ms : std::clamp<qint64>(ms, 0, limit);
    co_await positionLoadable(AudioSource::file(path), target, play);
    setPosition(milliseconds(target));
    if (current.recording && current.recording->durationMs > 0 &&
        _duration != current.recording->duration()) {
        _duration = current.recording->duration();
        notifyChanged();
    }
}

QCoro::Task<> ReferenceAudioPlayerController::positionGenericAudio(qint64 ms, bool play) {
    const QString address = reference().audioUrl.value_or(QString());
    if (address.isEmpty()) {
        co_return;
    }
    const qint64 limit = _duration.count();
    const qint64 target = limit < 1 ? ms : std::clamp<qint64>(ms, 0, limit);
    co_await positionLoadable(audioSource(address), target, play);
    setPosition(milliseconds(target));
}

QCoro::Task<> ReferenceAudioPlayerController::positionLoadable(AudioSource source, qint64 target,
                                                               bool play) {
    const bool loaded = isLoadedState(_playerState) && isLoadedState(engineState());
    PlaybackAudioEngine& player = engine();
    if (!loaded) {
        if (play) {
            _owner->claimPlayback();
            co_await applyPlaybackRate();
            co_await guarded(this, player.play(std::move(source), milliseconds(target)));
        } else {
            co_await guarded(this, player.setSource(std::move(source)));
            co_await guarded(this, player.seek(milliseconds(target)));
            co_await applyPlaybackRate();
            co_await guarded(this, player.pause());
        }
        co_return;
    }
    co_await guarded(this, player.seek(milliseconds(target)));
    if (play) {
        _owner->claimPlayback();
        co_await guarded(this, player.resume());
    } else {
        co_await guarded(this, player.pause());
    }
}

QCoro::Task<> ReferenceAudioPlayerController::stop() {
    if (_isStopping) {
        co_return;
    }
    _isStopping = true;
    _previewWindow.reset();
    _streamStartWatchdog.clear();
    try {
        co_await guarded(this, engine().stop());
    } catch (const Cancelled&) {
        // The player is gone: nothing of it may be touched.
        throw;
    } catch (...) {
        _isStopping = false;
        throw;
    }
    _isStopping = false;
    _position = 0ms;
    _currentSegment = 0;
    notifyChanged();
    emit positionChanged();
}

QCoro::Task<> ReferenceAudioPlayerController::stopIfPlaying() {
    if (!isPlaying()) {
        co_return;
    }
    if (isScriptureTtsMode()) {
        co_await stopScriptureTts();
    } else {
        co_await stop();
    }
}

QCoro::Task<> ReferenceAudioPlayerController::seekAbsolute(milliseconds position) {
    co_await seekTo(position.count(), false);
}

QCoro::Task<> ReferenceAudioPlayerController::seekRelative(int seconds) {
    co_await seekTo(_position.count() + qint64{seconds} * 1000, true);
}

QCoro::Task<> ReferenceAudioPlayerController::seekTo(qint64 targetMs, bool clampTarget) {
    _previewWindow.reset();
    clearRangeOfReferenceKind();
    const bool play = isPlaying();
    const ReferenceAudio current = reference();
    if (isScriptureTtsMode()) {
        const qint64 total = scriptureTtsTimeline().duration.count();
        co_await positionScriptureTts(
            clampTarget ? std::clamp<qint64>(targetMs, 0, std::max<qint64>(total, 0)) : targetMs,
            play, std::nullopt);
    } else if (current.isScripture() && current.passage) {
        const qint64 total = _timeline.totalMs();
        co_await positionScripture(
            clampTarget ? std::clamp<qint64>(targetMs, 0, std::max<qint64>(total, 0)) : targetMs,
            play);
    } else {
        const qint64 target =
            clampTarget ? std::clamp<qint64>(targetMs, 0, std::max<qint64>(_duration.count(), 0))
                        : targetMs;
        if (current.isRecording()) {
            co_await positionRecording(target, play);
        } else {
            co_await positionGenericAudio(target, play);
        }
    }
}

// Speeds

QCoro::Task<> ReferenceAudioPlayerController::cycleSpeed() {
    const double next = nextPlaybackSpeed(playbackRate());
    _services.state.settings().setPlaybackRate(next);
    co_await guarded(this, engine().setPlaybackRate(next));
    notifyChanged();
}

QCoro::Task<> ReferenceAudioPlayerController::cycleTtsSpeed() {
    const double next = nextPlaybackSpeed(ttsSpeechRate());
    _services.state.settings().setTtsSpeechRate(next);
    co_await guarded(this, _services.tts.setSpeechRate(next));
    notifyChanged();
}

QCoro::Task<> ReferenceAudioPlayerController::cycleScriptureTtsSpeed() {
    const ScriptureTtsTimeline before = scriptureTtsTimeline();
    const bool previewsRange = _previewWindow && _scriptureSelection.isRange(*_previewWindow);
    co_await cycleTtsSpeed();
    const ScriptureTtsTimeline after = scriptureTtsTimeline();
    refitScriptureVerseRange();
    qint64 position = remapScriptureTtsPosition(before, after, _position.count());
    if (isPlaying()) {
        co_await positionScriptureTts(position, true,
                                      previewsRange ? _scriptureSelection.range : std::nullopt);
        co_return;
    }
    if (_playerState == PlayerState::paused) {
        position = clampHighlightMsToVerse(verseMarkerOffsets(after.markers), position,
                                           after.duration.count(), _scriptureTtsVerseIndex);
        _ttsTicker.setBaseMs(position);
    }
    _duration = after.duration;
    setPosition(milliseconds(position));
    notifyChanged();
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
    if (isScriptureTtsMode() && (_playerState == PlayerState::paused || _services.tts.isPaused())) {
        return;
    }
    if (hasPausedInlineTtsSession()) {
        return;
    }
    if (!isPlaying() && !hasSpeakingInlineTtsSession()) {
        return;
    }
    launch(pauseForInterruption(false));
}

QCoro::Task<> ReferenceAudioPlayerController::pauseForInterruption(bool releaseFocus) {
    _previewWindow.reset();
    const ReferenceAudio current = reference();
    if (!isScriptureTtsMode()) {
        // Whatever this player is reading aloud falls silent, also a step read aloud only
        // because its audio could not be had.
        if (isInlineTtsActiveFor(current)) {
            writeSavedState(current.key(), currentSavedStateFor(current).pausedSnapshot());
            co_await guarded(this, _services.tts.pause());
        } else if (isPlaying() && !usesTtsOnlyForCurrentReference()) {
            co_await guarded(this, engine().pause());
            setPlayerState(PlayerState::paused);
            persistCurrentState();
        }
    } else if (isPlaying()) {
        writeSavedState(current.key(), currentSavedStateFor(current).pausedSnapshot());
        setPlayerState(PlayerState::paused);
        co_await guarded(this, _services.tts.pause());
        pauseScriptureTtsTicker();
    }
    if (releaseFocus) {
        _owner->releasePlaybackIfOwner();
    }
}

// Scripture audio

QCoro::Task<> ReferenceAudioPlayerController::switchScriptureSegment(int index, bool armWatchdog,
                                                                     bool playAfterPosition,
                                                                     std::optional<qint64> seekMs) {
    if (!reference().passage || index < 0 || index >= _timeline.segmentCount()) {
        co_return;
    }
    const qint64 start = _timeline.segmentStartMs(index);
    const qint64 end = std::max(_timeline.segmentEndMs(index), start);
    const qint64 target = std::clamp(seekMs.value_or(start), start, end);
    const QString address = _timeline.audioUrl(index);
    _isSwitchingSegment = true;
    _currentSegment = index;
    try {
        PlaybackAudioEngine& player = engine();
        if (isLoadedState(player.state())) {
            co_await guarded(this, player.stop());
        }
        // The engine takes operations in the order they are asked for, so the speed is in place
        // before the start without a turn of its own.
        QCoro::Task<> rate = player.setPlaybackRate(playbackRate());
        if (playAfterPosition) {
            // Armed before the start, which may itself be what stalls.
            if (armWatchdog) {
                armStreamStartWatchdog(address);
            }
            _owner->claimPlayback();
            co_await guarded(this, player.play(audioSource(address), milliseconds(target)));
        } else {
            co_await guarded(this, player.setSource(audioSource(address)));
            co_await guarded(this, player.seek(milliseconds(target)));
        }
        co_await guarded(this, std::move(rate));
    } catch (const Cancelled&) {
        // The player is gone: nothing of it may be touched.
        throw;
    } catch (...) {
        _isSwitchingSegment = false;
        throw;
    }
    _isSwitchingSegment = false;
}

QCoro::Task<> ReferenceAudioPlayerController::advanceSegment() {
    const int next = _currentSegment + 1;
    if (next >= _timeline.segmentCount()) {
        co_await stop();
        co_return;
    }
    co_await switchScriptureSegment(next, true, true, std::nullopt);
    _duration = milliseconds(_timeline.totalMs());
    setPosition(milliseconds(_timeline.segmentStartOffsetMs(next)));
    notifyChanged();
}

QCoro::Task<> ReferenceAudioPlayerController::positionScripture(qint64 ms, bool play) {
    if (!reference().passage || _timeline.isEmpty()) {
        co_return;
    }
    const qint64 target = std::clamp<qint64>(ms, 0, std::max<qint64>(_timeline.totalMs(), 0));
    const auto place = _timeline.locate(target);
    const bool loaded = isLoadedState(_playerState) && isLoadedState(engineState());
    if (place->segment != _currentSegment || !loaded) {
        if (play) {
            _owner->claimPlayback();
        }
        co_await switchScriptureSegment(place->segment, play, play, place->fileMs);
        if (!play) {
            co_await guarded(this, engine().pause());
        }
    } else {
        _isSwitchingSegment = true;
        try {
            PlaybackAudioEngine& player = engine();
            co_await guarded(this, player.seek(milliseconds(place->fileMs)));
            if (play) {
                _owner->claimPlayback();
                co_await guarded(this, player.resume());
            } else {
                co_await guarded(this, player.pause());
            }
        } catch (const Cancelled&) {
            // The player is gone: nothing of it may be touched.
            throw;
        } catch (...) {
            _isSwitchingSegment = false;
            throw;
        }
        _isSwitchingSegment = false;
    }
    _duration = milliseconds(_timeline.totalMs());
    setPosition(milliseconds(target));
    notifyChanged();
}

void ReferenceAudioPlayerController::handleScripturePosition(milliseconds position) {
    if (_timeline.isEmpty() || _isSwitchingSegment || _isStopping) {
        return;
    }
    const int segment = std::clamp(_currentSegment, 0, _timeline.segmentCount() - 1);
    const qint64 fileMs = position.count();
    const auto passageMs = _timeline.passageTimeAt(segment, fileMs);
    if (!passageMs) {
        return;
    }
    if (_previewWindow && *passageMs >= _previewWindow->endMs) {
        launch(finishVersePreview());
        return;
    }
    if (fileMs < _timeline.segmentEndMs(segment)) {
        const qint64 below = _position.count() - *passageMs;
        if (!isPlaying() && below >= 0 && below <= settlingSlackMs) {
            return;
        }
        if (_duration.count() != _timeline.totalMs()) {
            _duration = milliseconds(_timeline.totalMs());
            notifyChanged();
        }
        setPosition(milliseconds(*passageMs));
        return;
    }
    if (segment + 1 < _timeline.segmentCount()) {
        launch(advanceSegment());
    } else {
        launch(stop());
    }
}

void ReferenceAudioPlayerController::armStreamStartWatchdog(const QString& address) {
    _streamStartWatchdog.clear();
    const auto remote = normalizedRemoteHttpUrl(address);
    if (remote && !_services.sources.isCached(*remote)) {
        _streamStartWatchdog.arm([this] { launch(handleDeadScriptureStream()); });
    }
}

QCoro::Task<> ReferenceAudioPlayerController::handleDeadScriptureStream() {
    _streamStartWatchdog.clear();
    const ReferenceAudio dead = reference();
    if (!dead.isScripture() || !dead.passage) {
        co_return;
    }
    // The verse the stream had reached, on the passage's own verse markers: at least the start
    // of the segment that did not come, whose start may not have been shown yet.
    const qint64 reachedMs =
        std::max<qint64>(_position.count(), _timeline.segmentStartOffsetMs(_currentSegment));
    const auto reached = verseWindowAtOffsets(verseMarkerOffsets(dead.passage->verseMarkers),
                                              reachedMs, _timeline.totalMs());
    try {
        co_await guarded(this, engine().release());
    } catch (const std::exception& error) {
        qCWarning(lcReferencePlayer) << "Could not release a dead stream:" << error.what();
    }
    if (!reference().isSameReference(dead)) {
        co_return;
    }
    const ScriptureTtsTimeline timeline = scriptureTtsTimeline();
    if (!timeline.markers.isEmpty() && _services.tts.hasVoiceForLocale(scriptureTtsLocale(dead))) {
        _scriptureTtsOverride = true;
        refitScriptureVerseRange();
        const int verse =
            std::clamp(reached ? reached->index : 0, 0, int(timeline.markers.size()) - 1);
        co_await playScriptureTtsVerse(verse);
        co_return;
    }
    setPlayerState(PlayerState::stopped);
    const bool known = dead.translationInfo && !dead.translationInfo->language.isEmpty();
    emit audioUnavailable(known ? dead.translationInfo->language : u"eng"_s);
}

// Scripture read aloud

void ReferenceAudioPlayerController::startScriptureTtsTicker(qint64 baseMs) {
    _ttsTicker.start(baseMs);
}

void ReferenceAudioPlayerController::syncScriptureTtsTick() {
    if (!isScriptureTtsMode() || !isPlaying()) {
        return;
    }
    const qint64 total = scriptureTtsTimeline().duration.count();
    if (total <= 0) {
        return;
    }
    if (_duration.count() != total) {
        _duration = milliseconds(total);
        notifyChanged();
    }
    setPosition(milliseconds(_ttsTicker.estimateMs(total, _previewWindow)));
}

void ReferenceAudioPlayerController::pauseScriptureTtsTicker() {
    setPosition(milliseconds(_ttsTicker.pause(scriptureTtsTimeline().duration.count())));
}

void ReferenceAudioPlayerController::stopScriptureTtsTicker(bool resetBase) {
    _ttsTicker.stop(resetBase);
}

TtsStartWatchdog& ReferenceAudioPlayerController::ttsStartWatchdog() {
    if (!_scriptureTtsStartWatchdog) {
        _scriptureTtsStartWatchdog =
            std::make_unique<TtsStartWatchdog>(_services.tts, scriptureTtsStartLimit);
    }
    return *_scriptureTtsStartWatchdog;
}

QCoro::Task<>
ReferenceAudioPlayerController::playScriptureTtsVerse(int index,
                                                      std::optional<VerseWindow> preview) {
    const ScriptureTtsTimeline timeline = scriptureTtsTimeline();
    const QString locale = scriptureTtsLocale(reference());
    if (!_services.tts.hasVoiceForLocale(locale)) {
        co_return;
    }
    // Without a verse left that has words, the reading is over rather than silent for good.
    const auto verse = nextSpokenVerse(timeline, index, preview);
    if (!verse) {
        if (preview) {
            finishScriptureTtsPreview(*preview);
        } else if (isPlaying()) {
            finishScriptureTtsReading();
        }
        co_return;
    }

    const VerseWindow& window = verse->window;
    _owner->claimPlayback();
    _scriptureTtsVerseIndex = window.index;
    _previewWindow = preview;
    ttsStartWatchdog().begin([this] { launch(abortFailedScriptureTtsStart()); });
    co_await guarded(this, _services.tts.setLocale(locale));
    startScriptureTtsTicker(window.startMs);
    _duration = timeline.duration;
    setPosition(milliseconds(window.startMs));
    setPlayerState(PlayerState::playing);
    notifyChanged();
    const bool accepted =
        co_await guarded(this, _services.tts.speak(verse->text, {.normalizeReferences = true}));
    if (!accepted) {
        ttsStartWatchdog().clear();
        stopScriptureTtsTicker(true);
        setPlayerState(PlayerState::stopped);
    }
}

void ReferenceAudioPlayerController::finishScriptureTtsReading() {
    // The next play starts the passage again, not its last verse.
    _scriptureTtsVerseIndex = 0;
    _playerState = PlayerState::stopped;
    _position = 0ms;
    _duration = 0ms;
    stopScriptureTtsTicker(true);
    notifyChanged();
    emit positionChanged();
    _owner->releasePlaybackIfOwner();
}

void ReferenceAudioPlayerController::handleTtsStateChanged() {
    if (isScriptureTtsMode()) {
        handleScriptureTtsState();
    } else {
        handleInlineTtsState();
    }
}

void ReferenceAudioPlayerController::handleScriptureTtsState() {
    switch (readScriptureTtsNotice(_services.tts, _ignoreNextTtsStop,
                                   _scriptureTtsStartWatchdog.get())) {
    case ScriptureTtsNotice::none:
        return;
    case ScriptureTtsNotice::paused:
        if (_ttsTicker.isRunning()) {
            pauseScriptureTtsTicker();
        }
        setPlayerState(PlayerState::paused);
        _owner->releasePlaybackIfOwner();
        return;
    case ScriptureTtsNotice::stopped:
        break;
    }
    if (!isPlaying()) {
        return;
    }
    // A verse has ended.
    stopScriptureTtsTicker(false);
    const ScriptureTtsTimeline timeline = scriptureTtsTimeline();
    const QList<qint64> offsets = verseMarkerOffsets(timeline.markers);
    if (const auto window =
            verseWindowForIndex(offsets, _scriptureTtsVerseIndex, timeline.duration.count())) {
        _duration = timeline.duration;
        setPosition(milliseconds(window->endMs));
    }
    const int next = _scriptureTtsVerseIndex + 1;
    if (!_previewWindow) {
        if (next < offsets.size()) {
            launch(playScriptureTtsVerse(next));
        } else {
            finishScriptureTtsReading();
        }
        return;
    }
    // A range of several verses is read to its end.
    if (next < offsets.size()) {
        launch(playScriptureTtsVerse(next, _previewWindow));
    } else {
        finishScriptureTtsPreview(*_previewWindow);
    }
}

void ReferenceAudioPlayerController::finishScriptureTtsPreview(VerseWindow finished) {
    _previewWindow.reset();
    setPlayerState(PlayerState::paused);
    if (_scriptureSelection.isRange(finished)) {
        launch(positionScriptureTts(finished.startMs, false, std::nullopt));
    }
}

QCoro::Task<> ReferenceAudioPlayerController::toggleScriptureTtsPlayPause() {
    const ScriptureTtsTimeline timeline = scriptureTtsTimeline();
    if (timeline.markers.isEmpty()) {
        co_return;
    }
    TtsService& tts = _services.tts;
    if (isPlaying()) {
        co_await guarded(this, tts.pause());
        pauseScriptureTtsTicker();
        setPlayerState(PlayerState::paused);
        co_return;
    }
    if (_playerState == PlayerState::paused) {
        const int verse = std::clamp(_scriptureTtsVerseIndex, 0, int(timeline.markers.size()) - 1);
        const QString text = ScripturePassage::stripVerseLabel(timeline.markers[verse].text);
        if (tts.isPaused() && tts.currentText() == text) {
            if (text.isEmpty()) {
                co_return;
            }
            const QString locale = scriptureTtsLocale(reference());
            const bool resumes = tts.canResumePausedUtterance(text);
            if (!resumes && !tts.hasVoiceForLocale(locale)) {
                co_return;
            }
            _owner->claimPlayback();
            ttsStartWatchdog().begin([this] { launch(abortFailedScriptureTtsStart()); });
            if (!resumes) {
                co_await guarded(this, tts.setLocale(locale));
            }
            startScriptureTtsTicker(_position.count());
            _duration = timeline.duration;
            setPlayerState(PlayerState::playing);
            notifyChanged();
            co_await guarded(this, tts.resume(text));
            co_return;
        }
    }
    _previewWindow.reset();
    int verse = _scriptureTtsVerseIndex;
    if (_position <= 0ms && _scriptureTtsVerseIndex <= 0) {
        verse = 0;
        _scriptureTtsVerseIndex = 0;
        setPosition(0ms);
    }
    co_await playScriptureTtsVerse(verse);
}

QCoro::Task<>
ReferenceAudioPlayerController::positionScriptureTts(qint64 ms, bool play,
                                                     std::optional<VerseWindow> previewWindow) {
    const ScriptureTtsTimeline timeline = scriptureTtsTimeline();
    const auto window = spokenVerseWindowAt(timeline, ms, previewWindow);
    if (!window) {
        co_return;
    }
    _previewWindow = previewWindow;
    _scriptureTtsVerseIndex = window->index;
    if (_services.tts.isActive()) {
        _ignoreNextTtsStop = true;
        co_await guarded(this, _services.tts.stop());
    }
    stopScriptureTtsTicker(false);
    const qint64 shownStart =
        previewWindow ? std::max(window->startMs, previewWindow->startMs) : window->startMs;
    _ttsTicker.setBaseMs(window->startMs);
    _duration = timeline.duration;
    setPosition(milliseconds(shownStart));
    setPlayerState(play ? PlayerState::playing : PlayerState::paused);
    notifyChanged();
    if (play) {
        co_await playScriptureTtsVerse(window->index, previewWindow);
    }
}

QCoro::Task<> ReferenceAudioPlayerController::stopScriptureTts() {
    if (_scriptureTtsStartWatchdog) {
        _scriptureTtsStartWatchdog->clear();
    }
    if (_playerState == PlayerState::playing || _playerState == PlayerState::paused) {
        _ignoreNextTtsStop = true;
        co_await guarded(this, _services.tts.stop());
    }
    stopScriptureTtsTicker(false);
    setPlayerState(PlayerState::stopped);
}

QCoro::Task<> ReferenceAudioPlayerController::abortFailedScriptureTtsStart() {
    TtsStartWatchdog& watchdog = ttsStartWatchdog();
    if (!watchdog.armed() || _services.tts.nativeStarted()) {
        watchdog.clear();
        co_return;
    }
    watchdog.clear();
    stopScriptureTtsTicker(true);
    writeSavedState(reference().key(), PreservedPlaybackState{});
    if (_services.tts.isActive()) {
        _ignoreNextTtsStop = true;
        co_await guarded(this, _services.tts.stop());
    }
    _playerState = PlayerState::stopped;
    _position = 0ms;
    _duration = 0ms;
    notifyChanged();
    emit positionChanged();
    _owner->releasePlaybackIfOwner();
}

// Inline reading

void ReferenceAudioPlayerController::rememberInlineTts(const ReferenceAudio& reference,
                                                       const QString& text) {
    _inlineTtsOwnerKey = reference.key();
    _inlineTtsText = text;
}

QCoro::Task<> ReferenceAudioPlayerController::toggleInlineTts(InlineTtsRequest request) {
    co_await awaitPendingReferenceSwitch();
    const QString text = request.text;
    if (text.isEmpty()) {
        co_return;
    }
    const ReferenceAudio current = reference();
    const QString locale = request.locale.isEmpty() ? inlineTtsLocale(current) : request.locale;
    TtsService& tts = _services.tts;
    const std::optional<PreservedPlaybackState> saved =
        savedRefStates().contains(current.key())
            ? std::optional(savedRefStates().value(current.key()))
            : std::nullopt;
    const bool resumable = saved && saved->isResumableReading();
    const bool same = tts.currentText() == text;

    if (same && tts.isPlaying() && ownsInlineTtsSession(current, text)) {
        co_await guarded(this, tts.pause());
        co_return;
    }
    const TtsSpeakOptions resumeAt{
        .fromSentence = saved ? std::optional(saved->ttsSentenceIndex) : std::nullopt,
        .fromOffset = saved ? std::optional(saved->ttsResumeOffset) : std::nullopt,
        .normalizeReferences = request.normalizeReferences,
    };
    if (same && tts.isPaused() &&
        (_services.playback.coordinator().isOwner(playbackOwnerId()) || resumable)) {
        co_await stopIfPlaying();
        if (!tts.canResumePausedUtterance(text)) {
            if (!tts.hasVoiceForLocale(locale)) {
                co_return;
            }
            co_await guarded(this, tts.setLocale(locale));
        }
        _owner->claimPlayback();
        rememberInlineTts(current, text);
        co_await guarded(this, tts.resumeTracked(text, resumeAt));
        co_return;
    }
    if (!tts.hasVoiceForLocale(locale)) {
        emit voiceMissing();
        co_return;
    }
    co_await stopIfPlaying();
    co_await guarded(this, tts.setLocale(locale));
    _owner->claimPlayback();
    rememberInlineTts(current, text);
    if (resumable) {
        co_await guarded(this, tts.resumeTracked(text, resumeAt));
    } else {
        co_await guarded(this,
                         tts.speak(text, {.normalizeReferences = request.normalizeReferences}));
    }
}

QCoro::Task<> ReferenceAudioPlayerController::speakInlineTtsFromSentence(InlineTtsRequest request,
                                                                         int sentenceIndex) {
    co_await awaitPendingReferenceSwitch();
    if (request.text.isEmpty()) {
        co_return;
    }
    const ReferenceAudio current = reference();
    const QString locale = request.locale.isEmpty() ? inlineTtsLocale(current) : request.locale;
    co_await stopIfPlaying();
    if (!_services.tts.hasVoiceForLocale(locale)) {
        co_return;
    }
    co_await guarded(this, _services.tts.setLocale(locale));
    _owner->claimPlayback();
    rememberInlineTts(current, request.text);
    co_await guarded(this, _services.tts.speak(
                               request.text, {.fromSentence = sentenceIndex,
                                              .normalizeReferences = request.normalizeReferences}));
}

void ReferenceAudioPlayerController::handleInlineTtsState() {
    const ReferenceAudio& current = reference();
    const QString text = inlineTtsTextFor(current);
    TtsService& tts = _services.tts;
    if (text.isEmpty() || tts.currentText() != text || !ownsInlineTtsSession(current, text)) {
        return;
    }
    PreservedPlaybackState saved = savedRefStates().value(current.key());
    if (tts.isActive()) {
        saved.playerState = tts.isPlaying() ? PlayerState::playing : PlayerState::paused;
        saved.isExpanded = _isExpanded;
        saved.ttsSentenceIndex = currentInlineSentenceIndex();
        saved.ttsResumeOffset = tts.progressOffset();
        writeSavedState(current.key(), saved);
        setPlayerState(saved.playerState);
        if (tts.isPaused()) {
            _owner->releasePlaybackIfOwner();
        }
        return;
    }
    // The service reports the text as stopped while it takes it on; only the end of a reading
    // that was under way gives playback up, else a reading that starts would sound unowned.
    if (_playerState == PlayerState::stopped) {
        return;
    }
    if (saved.isResumableReading()) {
        setPlayerState(PlayerState::paused);
    } else {
        saved.playerState = PlayerState::stopped;
        saved.isExpanded = _isExpanded;
        saved.ttsSentenceIndex = -1;
        saved.ttsResumeOffset = 0;
        writeSavedState(current.key(), saved);
        setPlayerState(PlayerState::stopped);
    }
    _owner->releasePlaybackIfOwner();
}

// Verses and ranges

std::optional<VerseWindow>
ReferenceAudioPlayerController::recordingVerseWindowForIndex(int index) const {
    if (!reference().recording) {
        return std::nullopt;
    }
    return verseWindowForIndex(recordingMarkerOffsets(), index, recordingTimelineMs());
}

std::optional<VerseWindow>
ReferenceAudioPlayerController::scriptureVerseWindowForIndex(int index) const {
    return verseWindowForIndex(scripturePlaybackMarkerOffsets(), index, scripturePlaybackTotalMs());
}

std::optional<VerseWindow>
ReferenceAudioPlayerController::adjacentRecordingVerseWindow(int direction) const {
    if (!reference().recording) {
        return std::nullopt;
    }
    return adjacentVerseWindowAtOffsets(recordingMarkerOffsets(), _position.count(),
                                        recordingTimelineMs(), direction);
}

std::optional<VerseWindow>
ReferenceAudioPlayerController::adjacentScriptureVerseWindow(int direction) const {
    const auto& passage = reference().passage;
    if (!passage) {
        return std::nullopt;
    }
    return adjacentVerseWindowAtOffsets(verseMarkerOffsets(passage->verseMarkers),
                                        _position.count(), _timeline.totalMs(), direction);
}

qint64 ReferenceAudioPlayerController::resumeStartMsForRange(const VerseWindow& range) const {
    const qint64 position = _position.count();
    if (_playerState == PlayerState::paused && position > range.startMs && position < range.endMs) {
        return position;
    }
    return range.startMs;
}

QCoro::Task<> ReferenceAudioPlayerController::seekToAdjacentVerse(int direction) {
    _previewWindow.reset();
    const bool play = isPlaying();
    const ReferenceAudio current = reference();
    if (isScriptureTtsMode()) {
        clearScriptureVerseRangeSelection();
        const ScriptureTtsTimeline timeline = scriptureTtsTimeline();
        if (const auto window = adjacentVerseWindowAtOffsets(
                verseMarkerOffsets(timeline.markers), _position.count(), timeline.duration.count(),
                direction)) {
            co_await positionScriptureTts(window->startMs, play, std::nullopt);
        }
    } else if (current.isScripture() && current.passage) {
        clearScriptureVerseRangeSelection();
        if (const auto window = adjacentScriptureVerseWindow(direction)) {
            co_await positionScripture(window->startMs, play);
        }
    } else if (current.isRecording() && !current.audioUrl.value_or(u""_s).isEmpty()) {
        clearRecordingVerseRangeSelection();
        if (const auto window = adjacentRecordingVerseWindow(direction)) {
            co_await positionRecording(window->startMs, play);
        }
    }
}

QCoro::Task<> ReferenceAudioPlayerController::navigateToRecordingVerse(int index) {
    if (_recordingSelection.holdsVerse(index)) {
        clearRecordingVerseRangeSelection();
        co_return;
    }
    const auto window = recordingVerseWindowForIndex(index);
    if (!window) {
        co_return;
    }
    clearRecordingVerseRangeSelection();
    _previewWindow.reset();
    co_await positionRecording(window->startMs, isPlaying());
}

QCoro::Task<> ReferenceAudioPlayerController::navigateToScriptureVerse(int index) {
    if (_scriptureSelection.holdsVerse(index)) {
        clearScriptureVerseRangeSelection();
        co_return;
    }
    const auto window = scriptureVerseWindowForIndex(index);
    if (!window) {
        co_return;
    }
    clearScriptureVerseRangeSelection();
    _previewWindow.reset();
    if (isScriptureTtsMode()) {
        co_await positionScriptureTts(window->startMs, isPlaying(), std::nullopt);
    } else {
        co_await positionScripture(window->startMs, isPlaying());
    }
}

void ReferenceAudioPlayerController::handleRecordingRangeVerseTap(int index) {
    if (const auto anchor = _recordingSelection.anchor) {
        selectRecordingVerseRange(*anchor, index, false);
    } else {
        selectRecordingVerseRange(index, index, true);
    }
}

void ReferenceAudioPlayerController::handleScriptureVerseLongPress(int index) {
    if (const auto anchor = _scriptureSelection.anchor) {
        selectScriptureVerseRange(*anchor, index, false);
    } else {
        selectScriptureVerseRange(index, index, true);
    }
}

void ReferenceAudioPlayerController::selectRecordingVerseRange(int a, int b, bool setAnchor) {
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    const auto first = recordingVerseWindowForIndex(lo);
    const auto last = recordingVerseWindowForIndex(hi);
    if (!first || !last) {
        return;
    }
    _recordingSelection = VerseRangeSelection::ofVerses(lo, hi, *first, *last, setAnchor);
    notifyChanged();
}

void ReferenceAudioPlayerController::selectScriptureVerseRange(int a, int b, bool setAnchor) {
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    const auto first = scriptureVerseWindowForIndex(lo);
    const auto last = scriptureVerseWindowForIndex(hi);
    if (!first || !last) {
        return;
    }
    _scriptureSelection = VerseRangeSelection::ofVerses(lo, hi, *first, *last, setAnchor);
    notifyChanged();
}

void ReferenceAudioPlayerController::refitScriptureVerseRange() {
    // Verses picked on one timeline keep to the same verses on another: the reading's at another
    // speed, or the recording's once the passage is read aloud instead, and the reverse.
    const VerseRangeSelection picked = _scriptureSelection;
    if (!picked.first || !picked.last) {
        return;
    }
    const auto first = scriptureVerseWindowForIndex(*picked.first);
    const auto last = scriptureVerseWindowForIndex(*picked.last);
    _scriptureSelection = first && last
                              ? VerseRangeSelection::ofVerses(*picked.first, *picked.last, *first,
                                                              *last, picked.anchor.has_value())
                              : VerseRangeSelection{};
    if (_scriptureSelection != picked) {
        notifyChanged();
    }
}

void ReferenceAudioPlayerController::selectRecordingTimeRange(qint64 startMs, qint64 endMs) {
    if (const auto range = audioRangeWindow(startMs, endMs, recordingTimelineMs())) {
        _recordingSelection = VerseRangeSelection::ofTime(*range);
        notifyChanged();
    }
}

void ReferenceAudioPlayerController::selectScriptureTimeRange(qint64 startMs, qint64 endMs) {
    if (isScriptureTtsMode()) {
        return;
    }
    if (const auto range = audioRangeWindow(startMs, endMs, scripturePlaybackTotalMs())) {
        _scriptureSelection = VerseRangeSelection::ofTime(*range);
        notifyChanged();
    }
}

void ReferenceAudioPlayerController::selectGenericAudioTimeRange(qint64 startMs, qint64 endMs) {
    if (const auto range = audioRangeWindow(startMs, endMs, _duration.count())) {
        _genericRange = range;
        notifyChanged();
    }
}

void ReferenceAudioPlayerController::clearRecordingVerseRangeSelection() {
    if (_recordingSelection.isEmpty()) {
        return;
    }
    _previewWindow.reset();
    _recordingSelection = {};
    notifyChanged();
}

void ReferenceAudioPlayerController::clearScriptureVerseRangeSelection() {
    if (_scriptureSelection.isEmpty()) {
        return;
    }
    _previewWindow.reset();
    _scriptureSelection = {};
    notifyChanged();
}

void ReferenceAudioPlayerController::clearGenericAudioRangeSelection() {
    if (!_genericRange) {
        return;
    }
    _previewWindow.reset();
    _genericRange.reset();
    notifyChanged();
}

void ReferenceAudioPlayerController::clearRangeOfReferenceKind() {
    const ReferenceAudio& current = reference();
    if (current.isScripture()) {
        clearScriptureVerseRangeSelection();
    } else if (current.isRecording()) {
        clearRecordingVerseRangeSelection();
    } else {
        clearGenericAudioRangeSelection();
    }
}

void ReferenceAudioPlayerController::clearAllRanges() {
    _scriptureSelection = {};
    _recordingSelection = {};
    _genericRange.reset();
}

QCoro::Task<> ReferenceAudioPlayerController::playRange() {
    const ReferenceAudio current = reference();
    if (current.isScripture() && _scriptureSelection.range) {
        const VerseWindow range = *_scriptureSelection.range;
        const qint64 start = resumeStartMsForRange(range);
        _previewWindow = range;
        if (isScriptureTtsMode()) {
            co_await positionScriptureTts(start, true, range);
        } else if (current.passage) {
            _duration = current.passage->totalDuration();
            notifyChanged();
            co_await positionScripture(start, true);
        }
        co_return;
    }
    if (current.isRecording() && _recordingSelection.range) {
        const VerseWindow range = *_recordingSelection.range;
        const qint64 start = resumeStartMsForRange(range);
        if (current.recording) {
            _duration = current.recording->duration();
            notifyChanged();
        }
        _previewWindow = range;
        co_await positionRecording(start, true);
        co_return;
    }
    if (_genericRange) {
        const VerseWindow range = *_genericRange;
        const qint64 start = resumeStartMsForRange(range);
        _previewWindow = range;
        co_await positionGenericAudio(start, true);
    }
}

QCoro::Task<> ReferenceAudioPlayerController::finishVersePreview() {
    if (!_previewWindow) {
        co_return;
    }
    const VerseWindow finished = *std::exchange(_previewWindow, std::nullopt);
    co_await guarded(this, engine().pause());
    const ReferenceAudio current = reference();
    if (current.isScripture() && _scriptureSelection.isRange(finished)) {
        if (isScriptureTtsMode()) {
            co_await positionScriptureTts(finished.startMs, false, std::nullopt);
        } else {
            co_await positionScripture(finished.startMs, false);
        }
    } else if (current.isRecording() && _recordingSelection.isRange(finished)) {
        co_await positionRecording(finished.startMs, false);
    } else if (!current.isScripture() && !current.isRecording() && _genericRange &&
               _genericRange->startMs == finished.startMs &&
               _genericRange->endMs == finished.endMs) {
        co_await positionGenericAudio(_genericRange->startMs, false);
    }
}

// Shown values

void ReferenceAudioPlayerController::setPosition(milliseconds position) {
    if (position != _position) {
        _position = position;
        emit positionChanged();
    }
}

void ReferenceAudioPlayerController::setPlayerState(PlayerState state) {
    if (state != _playerState) {
        _playerState = state;
        notifyChanged();
    }
}

void ReferenceAudioPlayerController::notifyChanged() {
    emit changed();
}

} // namespace orvel
