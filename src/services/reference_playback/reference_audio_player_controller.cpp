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

// Life cycle

ReferenceAudioPlayerController::ReferenceAudioPlayerController(ReferencePlayerServices services,
                                                               ReferencePlayerConfig config,
                                                               PlaybackTimings timings,
                                                               QObject* parent)
    : QObject(parent), _services(services), _config(std::move(config)), _timings(timings) {
    _passageAudio.setPassage(_config.reference.passage);
    connectParts();
    restoreSavedStateFor(_config.reference);
    _owner = std::make_unique<PlaybackOwner>(_services.playback.coordinator(), playbackOwnerId());
    connect(_owner.get(), &PlaybackOwner::playbackInterrupted, this,
            [this] { onPlaybackInterrupted(); });
    std::ignore = _engine.engine();
    setListening(true);
    connect(&_services.tts, &TtsService::voicesChanged, this, [this] {
        if (_playhead.state() == PlayerState::stopped) {
            emit changed();
        }
    });
    connect(&_services.state, &OrvelAppState::changed, this,
            [this](Topics topics) { onStateChanged(topics); });
    // Leaving a project silences whatever of it plays.
    connect(&_services.state, &OrvelAppState::playbackInterrupted, this, [this] {
        if (_playhead.isPlaying() || isSpeakingInline()) {
            launch(pauseForInterruption());
        }
    });
    _hostTabActive = _services.state.settings().currentTabIndex() == _config.hostTabIndex;
    launch(initTts());
}

void ReferenceAudioPlayerController::connectParts() {
    const auto relay = [this](const auto* part, auto signal) {
        connect(part, signal, this, &ReferenceAudioPlayerController::changed);
    };
    relay(&_playhead, &ReferencePlayhead::changed);
    relay(&_readAloud, &PassageReadAloud::changed);
    relay(&_passageAudio, &PassageAudio::changed);
    relay(&_singleFile, &SingleFileAudio::changed);
    relay(&_ranges, &ReferenceVerseRanges::changed);
    relay(&_transport, &ReferenceTransport::changed);
    connect(&_playhead, &ReferencePlayhead::positionChanged, this,
            &ReferenceAudioPlayerController::positionChanged);
    connect(&_transport, &ReferenceTransport::positionChanged, this,
            &ReferenceAudioPlayerController::positionChanged);
    connect(&_inlineReading, &InlineReading::voiceMissing, this,
            &ReferenceAudioPlayerController::voiceMissing);
    connect(&_passageAudio, &PassageAudio::audioUnavailable, this,
            &ReferenceAudioPlayerController::audioUnavailable);
}

ReferenceAudioPlayerController::~ReferenceAudioPlayerController() {
    disconnect(&_services.tts, nullptr, this, nullptr);
    writeSavedState(reference().key(), currentSavedStateFor(reference()).pausedSnapshot());
    _owner->disposePlaybackOwner(!_config.focused);
    setListening(false);
    _readAloud.clearStartWatchdog();
    _readAloud.stopTicker(true);
}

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

    setListening(false);
    _readAloud.stopTicker(true);
    _readAloud.clearStartWatchdog();
    _playhead.setPreviewWindow(std::nullopt);
    _ranges.clearAllRanges();

    _config = std::move(config);
    _passageAudio.setPassage(_config.reference.passage);
    _owner->setPlaybackOwnerId(playbackOwnerId());
    restoreSavedStateFor(_config.reference);
    _pendingSwitch.emplace();
    emit changed();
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
        co_await guarded(this, _engine.engine().stop());
        co_await guarded(this, _services.tts.stop());
    } catch (const std::exception& error) {
        qCWarning(lcReferencePlayer) << "Could not stop the former reference:" << error.what();
    }
    if (_switchGeneration == generation) {
        setListening(true);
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

void ReferenceAudioPlayerController::setListening(bool listening) {
    _engine.setListening(listening);
    disconnect(_ttsConnection);
    _engine.streamWatchdog().clear();
    if (listening) {
        _ttsConnection = connect(&_services.tts, &TtsService::changed, this, [this] {
            if (isScriptureTtsMode()) {
                _readAloud.handleSpeechState();
            } else {
                _inlineReading.handleSpeechState();
            }
        });
    }
}

void ReferenceAudioPlayerController::onStateChanged(Topics topics) {
    if (topics & Topic::tab) {
        const bool active = _services.state.settings().currentTabIndex() == _config.hostTabIndex;
        if (_hostTabActive.value_or(false) && !active) {
            if (_playhead.isPlaying() || isSpeakingInline()) {
                launch(pauseForInterruption());
            } else {
                _owner->releasePlaybackIfOwner();
            }
        }
        _hostTabActive = active;
    }
    if (topics & Topic::settings) {
        emit changed();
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

void ReferenceAudioPlayerController::writeSavedState(const QString& key,
                                                     const PreservedPlaybackState& state) {
    if (!_config.focused) {
        savedRefStates().insert(key, state);
    }
}

PreservedPlaybackState
ReferenceAudioPlayerController::currentSavedStateFor(const ReferenceAudio& reference,
                                                     const std::optional<QString>& name) {
    PreservedPlaybackState state =
        savedStatesFor(name ? name : _config.savedStateNamespace).value(reference.key());
    state.isExpanded = _isExpanded;
    const bool readingInline = isReadingInline(reference);
    if (!readingInline && ReferenceSourceRule::usesInlineTts(reference) &&
        _playhead.state() == PlayerState::paused && state.ttsSentenceIndex >= 0) {
        state.playerState = PlayerState::paused;
        return state;
    }
    state = _playhead.at().over(state);
    if (readingInline) {
        state.playerState = _services.tts.isPlaying() ? PlayerState::playing : PlayerState::paused;
        state.ttsSentenceIndex = _inlineReading.currentSentenceIndex();
        state.ttsResumeOffset = _services.tts.progressOffset();
    }
    return state;
}

void ReferenceAudioPlayerController::persistCurrentState() {
    writeSavedState(reference().key(), currentSavedStateFor(reference()));
}

std::optional<PreservedPlaybackState>
ReferenceAudioPlayerController::readingSavedState(const QString& key) const {
    const PreservedPlaybackStates& states =
        const_cast<ReferenceAudioPlayerController*>(this)->savedRefStates();
    return states.contains(key) ? std::optional(states.value(key)) : std::nullopt;
}

void ReferenceAudioPlayerController::saveReadingState(const QString& key,
                                                      const PreservedPlaybackState& state) {
    PreservedPlaybackState saved = state;
    saved.isExpanded = _isExpanded;
    writeSavedState(key, saved);
}

// What the cards show

bool ReferenceAudioPlayerController::isScriptureTtsMode(const ReferenceAudio& reference) const {
    if (!reference.isScripture() || !reference.passage) {
        return false;
    }
    if (reference.isSameReference(this->reference()) && _scriptureTtsOverride) {
        return *_scriptureTtsOverride;
    }
    return _sourceRule.scriptureShouldUseTts(reference);
}

ScriptureTtsTimeline ReferenceAudioPlayerController::scriptureTtsTimeline() const {
    const auto& passage = reference().passage;
    return passage ? scriptureTtsTimeline(*passage) : ScriptureTtsTimeline{};
}

bool ReferenceAudioPlayerController::audioPossibleForActiveReference() const {
    return _sourceRule.hasRecordedAudio(reference()) || _sourceRule.hasVoiceFor(reference());
}

bool ReferenceAudioPlayerController::showText() const {
    return !audioPossibleForActiveReference() ||
           _services.state.settings().showPlaybackText(
               ReferenceSourceRule::textContentType(reference()));
}

void ReferenceAudioPlayerController::toggleShowText() {
    if (hasTextToggle()) {
        _services.state.settings().toggleShowPlaybackText(
            ReferenceSourceRule::textContentType(reference()));
    }
}

// Playing, expanding and interruptions

QCoro::Task<> ReferenceAudioPlayerController::runPlayAction() {
    co_await awaitPendingReferenceSwitch();
    emit expandForPlayRequested();
    co_await _transport.togglePlayPause();
}

QCoro::Task<> ReferenceAudioPlayerController::runInlinePlayAction(InlineText request) {
    co_await awaitPendingReferenceSwitch();
    emit expandForPlayRequested();
    co_await _inlineReading.toggle(std::move(request));
}

QCoro::Task<> ReferenceAudioPlayerController::setExpanded(bool expanded) {
    co_await awaitPendingReferenceSwitch();
    if (_config.focused) {
        expanded = true;
    }
    if (_isExpanded == expanded) {
        co_return;
    }
    if (!expanded) {
        co_await pauseForInterruption(true);
    }
    _isExpanded = expanded;
    persistCurrentState();
    emit changed();
}

QCoro::Task<> ReferenceAudioPlayerController::toggleExpanded() {
    // The card may be about to show another reference, whose own state decides what a tap means.
    co_await awaitPendingReferenceSwitch();
    co_await setExpanded(!_isExpanded);
}

void ReferenceAudioPlayerController::onPlaybackInterrupted() {
    if (isScriptureTtsMode() &&
        (_playhead.state() == PlayerState::paused || _services.tts.isPaused())) {
        return;
    }
    if (isPausedInline()) {
        return;
    }
    if (!_playhead.isPlaying() && !isSpeakingInline()) {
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
        if (isReadingInline(current)) {
            writeSavedState(current.key(), currentSavedStateFor(current).pausedSnapshot());
            co_await guarded(this, _services.tts.pause());
        } else if (_playhead.isPlaying() && !_transport.speechOnly()) {
            co_await guarded(this, _engine.engine().pause());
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

bool ReferenceAudioPlayerController::isSpeakingInline() const {
    return isReadingInline(reference()) && _services.tts.isPlaying();
}

bool ReferenceAudioPlayerController::isPausedInline() const {
    return isReadingInline(reference()) && _services.tts.isPaused();
}

// What reading aloud needs of the player

bool ReferenceAudioPlayerController::isReadingAloud(const ScripturePassage& passage) const {
    const auto& own = reference().passage;
    return own && own->translation == passage.translation && own->reference == passage.reference;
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
    emit changed();
    emit positionChanged();
    releasePlaybackFocusIfOwned();
}

QCoro::Task<> ReferenceAudioPlayerController::readAloudFrom(int verse) {
    _scriptureTtsOverride = true;
    _ranges.refitScriptureVerseRange();
    co_await _readAloud.playVerse(verse);
}

void ReferenceAudioPlayerController::claimPlaybackFocus() {
    _owner->claimPlayback();
}

void ReferenceAudioPlayerController::releasePlaybackFocusIfOwned() {
    _owner->releasePlaybackIfOwner();
}

bool ReferenceAudioPlayerController::ownsPlayback() const {
    return _services.playback.coordinator().isOwner(playbackOwnerId());
}

} // namespace orvel
