/*
 * Plays a reference either from audio through an engine or by speech, and keeps one playhead that
 * holds the state, position and duration of both. A play request reaches togglePlayPause, which
 * settles the source and any selected range, and the position methods then load or seek the
 * engine. Engine signals come back through the onEngine handlers and move the playhead, while
 * speech signals go to the read-aloud or inline reading helper. Changing the reference stores the
 * old state, restores the new one and makes later play requests wait until engine and speech were
 * asked to stop. Playback is claimed before the engine is started or resumed.
 */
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
    // setConfig compares these values to decide whether playback must be torn down, so a change in
    // a field that is not listed here does not by itself cause a switch. Absent parts count as
    // empty strings or zeros, which lets references of different kinds be compared by one tuple.
    return std::make_tuple(
        reference.key(), reference.audioUrl.value_or(QString()), reference.speakableText,
        reference.html, reference.contentLanguage, passage ? passage->reference : QString(),
        passage ? passage->text : QString(), passage && passage->hasAudio(),
        passage ? passage->totalDuration().count() : qint64{0}, step ? step->title : QString(),
        step ? step->html : QString(), take ? take->filePath : QString(),
        take ? take->durationMs : qint64{0}, take ? take->fileSizeBytes : qint64{0},
        take ? take->checksum : QString(), take ? take->verseMarkers.size() : qsizetype{0});
}

// After a stop or a completion the source has to be loaded again before it can be sought or
// resumed. Every other state counts as loaded, and the position methods then only seek.
bool isLoadedState(PlayerState state) {
    return state != PlayerState::stopped && state != PlayerState::completed;
}

} // namespace

ReferenceAudioPlayerController::ReferenceAudioPlayerController(ReferencePlayerServices services,
                                                               ReferencePlayerConfig config,
                                                               QObject* parent)
    : QObject(parent), _services(services), _config(std::move(config)) {
    // A reference without a passage keeps the default, empty timeline, which positionScripture and
    // handleScripturePosition take as a sign to do nothing.
    if (_config.reference.passage) {
        _timeline = PassageTimeline(*_config.reference.passage);
    }
    connect(&_playhead, &ReferencePlayhead::changed, this, [this] { notifyChanged(); });
    connect(&_playhead, &ReferencePlayhead::positionChanged, this,
            &ReferenceAudioPlayerController::positionChanged);
    connect(&_readAloud, &PassageReadAloud::changed, this, [this] { notifyChanged(); });
    connect(&_readAloud, &PassageReadAloud::positionChanged, this,
            &ReferenceAudioPlayerController::positionChanged);
    connect(&_inlineReading, &ReferenceInlineReading::voiceMissing, this,
            &ReferenceAudioPlayerController::voiceMissing);
    // Restored before the engine listeners exist, so the playhead already holds the saved position
    // and state when the first engine event can arrive.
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
        if (_playhead.isPlaying() || hasSpeakingInlineTtsSession()) {
            launch(pauseForInterruption());
        }
    });
    // Noted now so that the first tab change can tell leaving the host tab from a move between two
    // other tabs.
    _hostTabActive = _services.state.settings().currentTabIndex() == _config.hostTabIndex;
    launch(initTts());
}

ReferenceAudioPlayerController::~ReferenceAudioPlayerController() {
    // Cuts both speech connections first, so that nothing the following steps cause in the shared
    // speech service calls back into a controller that is being destroyed.
    disconnect(&_services.tts, nullptr, this, nullptr);
    // The state must be read while playhead and speech still hold it, before the claim is given up
    // and the ticker stops. A paused snapshot is stored rather than the live state, since this
    // player's sound ends here and the next one for the same key should not come up as playing.
    writeSavedState(reference().key(), currentSavedStateFor(reference()).pausedSnapshot());
    _owner->disposePlaybackOwner(!_config.focused);
    cancelListeners();
    _readAloud.clearStartWatchdog();
    _readAloud.stopTicker(true);
}

// Configuration

void ReferenceAudioPlayerController::setConfig(ReferencePlayerConfig config) {
    const ReferencePlayerConfig old = _config;
    // The same content in the same place is no switch, so giving an equal reference again leaves a
    // running playback alone.
    if (runtimeSignature(old.reference) == runtimeSignature(config.reference) &&
        old.savedStateNamespace == config.savedStateNamespace &&
        old.hostTabIndex == config.hostTabIndex) {
        return;
    }
    // Each switch gets its own number. When a second switch comes while the first still waits for
    // the engine, the first finds a different number here and neither sets up listeners nor clears
    // the promise of the second.
    const quint64 generation = ++_switchGeneration;
    // This is still the former reference's id, because _config is replaced only further down.
    _owner->releaseStalePlayback(playbackOwnerId());

    PreservedPlaybackStates& oldStates = savedStatesFor(old.savedStateNamespace);
    const QString oldKey = old.reference.key();
    if (old.savedStateNamespace == config.savedStateNamespace && oldKey == config.reference.key()) {
        // The key is the same but the content differs, so a saved position, segment or sentence
        // may point at something that is no longer there. Dropping the entry keeps the restore
        // below from picking it up.
        oldStates.remove(oldKey);
    } else {
        // An absent namespace is passed as an empty string, which savedStatesFor maps to this
        // player's own states. That ties the lookup to the old config and not to whatever _config
        // holds.
        oldStates.insert(
            oldKey, currentSavedStateFor(old.reference, old.savedStateNamespace.value_or(u""_s))
                        .pausedSnapshot());
    }

    // Events of the former source must not reach the playhead once it shows the new reference. The
    // listeners return in finishReferenceSwitch, after the stops.
    cancelListeners();
    _readAloud.stopTicker(true);
    _readAloud.clearStartWatchdog();
    _playhead.setPreviewWindow(std::nullopt);
    clearAllRanges();

    _config = std::move(config);
    _timeline =
        _config.reference.passage ? PassageTimeline(*_config.reference.passage) : PassageTimeline();
    // Has to follow the replacement of _config, from which the id is built.
    _owner->setPlaybackOwnerId(playbackOwnerId());
    restoreSavedStateFor(_config.reference);
    // Set before the signals go out, so that a play asked for from one of their slots already
    // waits for the former audio to stop. A promise of an earlier switch is replaced here, but
    // those who wait on it hold a copy of their own.
    _pendingSwitch.emplace();
    notifyChanged();
    emit positionChanged();
    launch(finishReferenceSwitch(generation));
}

// The tab and the namespace are part of the id, so the same reference shown in two tabs has two
// owners and one can interrupt the other. For tab 2, no namespace and key k, the id is
// reference:2:_:k.
QString ReferenceAudioPlayerController::playbackOwnerId() const {
    const QString space = _config.savedStateNamespace.value_or(u"_"_s);
    return u"reference:"_s + QString::number(_config.hostTabIndex) + u':' + space + u':' +
           reference().key();
}

void ReferenceAudioPlayerController::restoreSavedStateFor(const ReferenceAudio& reference) {
    // The choice between recording and reading belongs to the reference it was made for, so the
    // next one starts without it.
    _scriptureTtsOverride.reset();
    const PreservedPlaybackState saved = savedRefStates().value(reference.key());
    _playhead.holdPosition(saved.position);
    _playhead.setDuration(saved.duration);
    // A focused player is open whatever was saved; setExpanded keeps to the same rule.
    _isExpanded = saved.isExpanded || _config.focused;
    _playhead.setSegment(saved.currentSegment);
    _playhead.setTtsVerseIndex(saved.scriptureTtsVerseIndex);
    _playhead.holdState(saved.playerState);
}

QCoro::Task<> ReferenceAudioPlayerController::finishReferenceSwitch(quint64 generation) {
    // Copied because a newer switch may replace the member during the waits below, and this run
    // must still resolve the promise it was started with.
    const auto pending = _pendingSwitch;
    try {
        co_await guarded(this, engine().stop());
        co_await guarded(this, _services.tts.stop());
    } catch (const std::exception& error) {
        // A failed stop is only logged. Ending here instead would leave the promise unresolved,
        // and every later play request would wait for good.
        qCWarning(lcReferencePlayer) << "Could not stop the former reference:" << error.what();
    }
    // Only the newest switch listens again, and only once both stops are over, so the stop events
    // of the former source pass unheard.
    if (_switchGeneration == generation) {
        setupListeners();
    }
    if (pending) {
        // Resolved even when a newer switch has begun, since someone may still wait on this
        // promise. They wake, find the newer one in awaitPendingReferenceSwitch and go on waiting.
        pending->resolve();
        if (_switchGeneration == generation) {
            _pendingSwitch.reset();
        }
    }
}

QCoro::Task<> ReferenceAudioPlayerController::awaitPendingReferenceSwitch() {
    // A loop rather than a single wait, because the reference can be switched again while this one
    // is awaited. The caller goes on only when no switch is left.
    while (_pendingSwitch) {
        const Promise<> pending = *_pendingSwitch;
        co_await guarded(this, pending.task());
        // By now the member may hold the promise of a newer switch. That one is not settled yet
        // and has to stay, or the next round would miss it.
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
    // An empty name means that no voice was chosen in the settings, so the service keeps its own
    // choice.
    if (!voiceName.isEmpty()) {
        co_await guarded(this, _services.tts.setVoiceNamed(voiceName));
    }
}

void ReferenceAudioPlayerController::setupListeners() {
    // Makes the method repeatable: without it, a second call would deliver each event twice.
    cancelListeners();
    // Asking for the engine creates it if there is none yet, so the first call, from the
    // constructor, is also where the player gets its engine.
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

// Drops the engine connections and the speech state connection, but not the one for voice changes,
// which stays through a reference switch. The watchdog goes too, because with the listeners gone
// no position could report that the stream has started.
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
        // Only the step from active to inactive matters. With host tab 1, going from 1 to 2 pauses
        // the sound, while going from 2 to 3 does nothing.
        if (_hostTabActive.value_or(false) && !active) {
            if (_playhead.isPlaying() || hasSpeakingInlineTtsSession()) {
                launch(pauseForInterruption());
            } else {
                // Nothing sounds, but a claim may still be held, for instance by a paused reading,
                // and it is given up on leaving the tab.
                _owner->releasePlaybackIfOwner();
            }
        }
        _hostTabActive = active;
    }
    // The speeds and the choice to show the text are read from the settings at each query, so the
    // views have to be told to ask again.
    if (topics & Topic::settings) {
        notifyChanged();
    }
}

void ReferenceAudioPlayerController::onVoicesChanged() {
    // A new voice can make playing possible where it was not, which views need to know while the
    // player is stopped. During playback or a pause the source is already settled.
    if (_playhead.state() == PlayerState::stopped) {
        notifyChanged();
    }
}

// Saved states

PreservedPlaybackStates&
ReferenceAudioPlayerController::savedStatesFor(const std::optional<QString>& name) {
    // Without a name the states live in this player and end with it. A named set belongs to the
    // shared service, so it outlives the player and can be seen by others with the same name.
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
    // A focused player is always expanded. Saving that would make an ordinary player with the same
    // key come up expanded as well.
    if (!_config.focused) {
        savedRefStates().insert(key, state);
    }
}

PreservedPlaybackState
ReferenceAudioPlayerController::currentSavedStateFor(const ReferenceAudio& reference,
                                                     const std::optional<QString>& name) {
    const PreservedPlaybackStates& states =
        name ? savedStatesFor(name) : savedStatesFor(_config.savedStateNamespace);
    // Starts from the stored entry instead of an empty one, so that what the branches below do not
    // set, such as the sentence an inline reading had reached, is carried over.
    PreservedPlaybackState state = states.value(reference.key());
    // While an inline reading is live, the speech service knows best whether it sounds and how far
    // it got, so the state, the sentence and the offset come from there and not from the playhead.
    if (isInlineTtsActiveFor(reference)) {
        state.playerState = _services.tts.isPlaying() ? PlayerState::playing : PlayerState::paused;
        state.position = _playhead.position();
        state.duration = _playhead.duration();
        state.isExpanded = _isExpanded;
        state.currentSegment = _playhead.segment();
        state.scriptureTtsVerseIndex = _playhead.ttsVerseIndex();
        state.ttsSentenceIndex = currentInlineSentenceIndex();
        state.ttsResumeOffset = _services.tts.progressOffset();
        return state;
    }
    // The reading is paused but no longer live in the speech service, and a sentence was stored
    // for it earlier. The stored place is the only record left, so just the state and the
    // expansion are updated.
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
    // The choice made when playback began holds until the next play or switch. Otherwise a change
    // in the settings or the connection could exchange the timeline under a running playback. Any
    // other reference is judged afresh.
    if (reference.isSameReference(this->reference()) && _scriptureTtsOverride) {
        return *_scriptureTtsOverride;
    }
    return scriptureShouldUseTts(reference);
}

bool ReferenceAudioPlayerController::scriptureShouldUseTts(const ReferenceAudio& reference) const {
    if (!reference.passage || !reference.passage->hasAudio()) {
        return true;
    }
    // The first segment's address decides for the whole passage, so a passage is never started
    // half from files and half by speech.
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

// Tells whether reading aloud is the reference's only way to sound. A step that has an address
// does not count, even while it is read aloud after its audio failed; isInlineTtsActiveFor covers
// that case.
bool ReferenceAudioPlayerController::usesInlineTts(const ReferenceAudio& reference) const {
    if (reference.isInlineNote()) {
        return !reference.speakableText.trimmed().isEmpty();
    }
    return reference.isFiaStep() && reference.step && reference.audioUrl.value_or(u""_s).isEmpty();
}

// The engine handlers use this to ignore the engine while it is not the source. Unlike
// usesInlineTts, it also holds for an inline note without any text.
bool ReferenceAudioPlayerController::usesTtsOnlyForCurrentReference() const {
    const ReferenceAudio& current = reference();
    return isScriptureTtsMode(current) || current.isInlineNote() ||
           (current.isFiaStep() && current.audioUrl.value_or(u""_s).isEmpty());
}

// Asks whether a recording would be played now, not whether one exists: a passage with audio files
// still gives false when the choice falls on reading aloud.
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
    // Until the speech service is ready, every language counts as having no voice. A later voice
    // change makes the views ask again.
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
    // When the reference can be neither played nor read aloud, its text is all there is to offer,
    // so it is shown whatever the setting says.
    return !audioPossibleForActiveReference() ||
           _services.state.settings().showPlaybackText(textContentType());
}

void ReferenceAudioPlayerController::toggleShowText() {
    if (hasTextToggle()) {
        _services.state.settings().toggleShowPlaybackText(textContentType());
    }
}

QString ReferenceAudioPlayerController::scriptureTtsLocale(const ReferenceAudio& reference) const {
    // The translation's own language goes before the reference's, and an empty one counts as not
    // known. scriptureTextDirection follows the same order, so voice and text direction agree.
    const bool fromTranslation =
        reference.translationInfo && !reference.translationInfo->language.isEmpty();
    return ttsLocaleForContentLanguage(fromTranslation ? reference.translationInfo->language
                                                       : reference.contentLanguage);
}

QString ReferenceAudioPlayerController::inlineTtsLocale(const ReferenceAudio& reference) const {
    // Speech needs some language to pick a voice, so an empty one is taken as eng, just as in
    // inlineTextDirection.
    return ttsLocaleForContentLanguage(
        reference.contentLanguage.isEmpty() ? u"eng"_s : reference.contentLanguage);
}

// An empty result means that there is nothing to read. A step yields its text here even when it
// has an audio address, which is what lets fallBackAfterFailedStart read it after its audio
// failed.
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

bool ReferenceAudioPlayerController::isInlineTtsActiveFor(const ReferenceAudio& reference) const {
    return _inlineReading.isActiveFor(reference);
}

bool ReferenceAudioPlayerController::hasSpeakingInlineTtsSession() const {
    return _inlineReading.isSpeaking();
}

bool ReferenceAudioPlayerController::hasPausedInlineTtsSession() const {
    return _inlineReading.isPaused();
}

int ReferenceAudioPlayerController::currentInlineSentenceIndex() const {
    return _inlineReading.currentSentenceIndex();
}

InlineTtsViewState ReferenceAudioPlayerController::inlineTtsViewState(const QString& text) const {
    return _inlineReading.viewState(text);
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

// Worked out for the current speech speed at each call, so a timeline fetched before a speed
// change no longer fits after it. cycleScriptureTtsSpeed needs one from each side of the change.
ScriptureTtsTimeline ReferenceAudioPlayerController::scriptureTtsTimeline() const {
    const auto& passage = reference().passage;
    return passage ? passage->ttsTimeline(ttsSpeechRate()) : ScriptureTtsTimeline{};
}

QList<qint64> ReferenceAudioPlayerController::scripturePlaybackMarkerOffsets() const {
    return verseMarkerOffsets(scripturePlaybackVerseMarkers());
}

QList<VerseMarker> ReferenceAudioPlayerController::scripturePlaybackVerseMarkers() const {
    // This test and the one in scripturePlaybackTotalMs have to agree, because verse windows are
    // built from the markers and the total together. Markers of the reading with the length of the
    // recording would give a wrong end for the last verse.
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
    // Verse indexes count in order of time, whatever order the markers are stored in. Markers at
    // 4000, 0 and 2500 become 0, 2500 and 4000, so index 1 is the verse at 2500.
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

qint64 ReferenceAudioPlayerController::recordingTimelineMs() const {
    // Less than a millisecond counts as not known yet, and the length stored with the take is
    // used. Without a take the result is 0.
    if (_playhead.duration() >= 1ms) {
        return _playhead.duration().count();
    }
    const auto& take = reference().recording;
    return take ? take->durationMs : 0;
}

// Passages and takes carry their own length, which is known even before anything was loaded. For
// other audio there is only what the playhead has learned from the engine or a saved state.
milliseconds ReferenceAudioPlayerController::durationForReplay() const {
    const ReferenceAudio& current = reference();
    if (current.isScripture() && current.passage) {
        return current.passage->totalDuration();
    }
    if (current.isRecording() && current.recording) {
        return current.recording->duration();
    }
    return _playhead.duration();
}

// Engine

PlaybackAudioEngine& ReferenceAudioPlayerController::engine() {
    // Made on first use and then kept. An engine handed in by the config stays with whoever gave
    // it; otherwise one is created and owned here.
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

// Unlike engine(), this creates nothing: without an engine the answer is simply stopped.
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
    // When speech is the source, the engine's states say nothing about what is heard. A completion
    // is left to onEngineCompleted, which may go on to the next segment instead of ending.
    if (usesTtsOnlyForCurrentReference() || state == PlayerState::completed) {
        return;
    }
    // A segment switch stops the engine on the way to the next file; that is no pause, and the
    // claim on playback carries over.
    if (_isSwitchingSegment && state != PlayerState::playing) {
        return;
    }
    _playhead.setState(state);
    // Whether the engine was paused or stopped, others may play now. The claim is taken again
    // before each start or resume.
    if (state != PlayerState::playing) {
        _owner->releasePlaybackIfOwner();
    }
}

void ReferenceAudioPlayerController::onEngineDuration(milliseconds duration) {
    // For a passage the engine only knows the file it has open. With segments of 60 and 40 seconds
    // it would report 60000 where the passage lasts 100000, so the timeline's total is kept.
    if (!reference().isScripture() && duration != _playhead.duration()) {
        _playhead.setDuration(duration);
        notifyChanged();
    }
}

void ReferenceAudioPlayerController::onEnginePosition(milliseconds position) {
    // The first position above zero proves that the stream delivers sound; a report of 0 can come
    // from a stream that is still stalled.
    if (_streamStartWatchdog.isArmed() && position > 0ms) {
        _streamStartWatchdog.markStarted();
    }
    // A position that arrives late, after a stop, would move the playhead away from the start
    // again. During a preview positions still count, since the end of the range is recognised by
    // them.
    if (_playhead.state() == PlayerState::stopped && !_playhead.previewWindow()) {
        return;
    }
    const ReferenceAudio& current = reference();
    if (current.isScripture() && current.passage) {
        handleScripturePosition(position);
    } else if (current.isRecording() && current.recording) {
        handleRecordingPosition(position);
    } else if (_playhead.previewWindow() && position.count() >= _playhead.previewWindow()->endMs) {
        // Several positions past the end may each launch this before the pause takes effect.
        // finishVersePreview takes the window away, so only the first does anything.
        launch(finishVersePreview());
    } else {
        _playhead.setPosition(position);
    }
}

void ReferenceAudioPlayerController::handleRecordingPosition(milliseconds position) {
    if (_isStopping) {
        return;
    }
    if (_playhead.previewWindow() && position.count() >= _playhead.previewWindow()->endMs) {
        launch(finishVersePreview());
        return;
    }
    const qint64 below = (_playhead.position() - position).count();
    // Paused with 5000 shown, a report of 4999 is ignored, so the display does not twitch back
    // after a seek. A report of 4990 is 10 below and is taken, as is 5001.
    if (!_playhead.isPlaying() && below >= 0 && below <= settlingSlackMs) {
        return;
    }
    _playhead.setPosition(position);
}

void ReferenceAudioPlayerController::onEngineCompleted() {
    if (usesTtsOnlyForCurrentReference()) {
        return;
    }
    // A range that reaches to the end of the file may complete before a position at its end is
    // reported, so the completion has to finish the preview as well.
    if (_playhead.previewWindow()) {
        launch(finishVersePreview());
        return;
    }
    const ReferenceAudio& current = reference();
    if (current.isScripture() && current.passage) {
        // A switch is already under way, so this completion belongs to the file being left.
        // Advancing again would skip a segment.
        if (_isSwitchingSegment) {
            return;
        }
        if (_playhead.segment() + 1 < _timeline.segmentCount()) {
            launch(advanceSegment());
            return;
        }
    }
    // The last file has ended. State, place and segment go back to the beginning, so the next play
    // starts with the first segment.
    _playhead.holdState(PlayerState::stopped);
    _playhead.holdPosition(0ms);
    _playhead.setSegment(0);
    notifyChanged();
    emit positionChanged();
    _owner->releasePlaybackIfOwner();
}

// Play and pause

QCoro::Task<> ReferenceAudioPlayerController::runPlayAction() {
    // The wait comes first so that the request to expand concerns the new reference.
    // togglePlayPause waits once more, because it can be called on its own and a slot of the
    // signal may switch the reference again.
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
    // A copy, since the current reference can change during the waits below and the branches must
    // all judge the same one.
    const ReferenceAudio current = reference();
    if (_playhead.isPlaying()) {
        // The range's end no longer applies after a pause. A later play with the range still
        // selected goes through playRange, which sets the window again.
        _playhead.setPreviewWindow(std::nullopt);
        if (isScriptureTtsMode()) {
            co_await _readAloud.togglePlayPause();
        } else {
            // A stream paused before its first sound would otherwise look dead to the watchdog and
            // be replaced by reading aloud.
            _streamStartWatchdog.clear();
            co_await guarded(this, engine().pause());
        }
        co_return;
    }
    if (current.isScripture() && current.passage) {
        // Each play decides anew between recording and reading, and the answer then holds. It must
        // be fixed before the range is looked at, because picked verses lie at other times on the
        // other timeline and are moved to it first.
        _scriptureTtsOverride = scriptureShouldUseTts(current);
        refitScriptureVerseRange();
    }
    // Checked ahead of plain reading aloud, so that a selected range is respected in both modes;
    // playRange tells them apart itself.
    if (current.isScripture() && _scriptureSelection.range) {
        co_await playRange();
        co_return;
    }
    if (current.isScripture() && isScriptureTtsMode()) {
        co_await _readAloud.togglePlayPause();
        co_return;
    }
    if ((current.isRecording() && _recordingSelection.range) ||
        (!current.isScripture() && !current.isRecording() && _genericRange)) {
        co_await playRange();
        co_return;
    }

    const milliseconds start = replaySafeStartPosition(_playhead.position(), durationForReplay());
    // A start of 0 while the playhead stands further on, say at 9000, means beginning again, and
    // resuming the engine would go on from the old place instead. At position 0 nothing is lost by
    // resuming.
    const bool restarts = start == 0ms && _playhead.position() > 0ms;
    if (_playhead.state() == PlayerState::paused && !restarts) {
        // The playhead may say paused because a saved state was restored, while the engine has
        // loaded nothing. Only an engine that is itself paused can be resumed.
        if (engineState() == PlayerState::paused) {
            _owner->claimPlayback();
            _playhead.setPreviewWindow(std::nullopt);
            co_await guarded(this, engine().resume());
            co_return;
        }
        // Marks the source as not loaded, so that the start below opens it at the restored
        // position instead of seeking in an empty engine.
        _playhead.holdState(PlayerState::stopped);
    }
    // The failure is carried out of the handler in a flag because C++ allows no co_await inside a
    // catch block.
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
    // Set by hand, since the failed start may have left another state behind. If there is no text
    // or no voice for it, the player simply ends stopped.
    _playhead.setState(PlayerState::stopped);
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
        // Nothing to play is no failure: returning without an exception keeps the caller from
        // falling back to speech. A take whose file is gone is treated the same way below.
        if (!current.passage->hasAudio()) {
            co_return;
        }
        _playhead.setPreviewWindow(std::nullopt);
        _playhead.setDuration(current.passage->totalDuration());
        notifyChanged();
        co_await positionScripture(start.count(), true);
        co_return;
    }
    const QString url = current.audioUrl.value_or(QString());
    if (current.isRecording() && !url.isEmpty()) {
        if (!QFileInfo::exists(url)) {
            co_return;
        }
        _playhead.setPreviewWindow(std::nullopt);
        if (current.recording) {
            // Must come before positioning, because positionRecording limits the target to the
            // playhead's duration, which may still be that of an earlier load.
            _playhead.setDuration(current.recording->duration());
            notifyChanged();
        }
        co_await positionRecording(start.count(), true);
        co_return;
    }
    if (!url.isEmpty()) {
        _playhead.setPreviewWindow(std::nullopt);
        co_await positionGenericAudio(start.count(), true);
    }
}

QCoro::Task<> ReferenceAudioPlayerController::positionRecording(qint64 ms, bool play) {
    const ReferenceAudio current = reference();
    const QString path = current.audioUrl.value_or(QString());
    if (!current.isRecording() || path.isEmpty() || !QFileInfo::exists(path)) {
        co_return;
    }
    qint64 limit = _playhead.duration().count();
    if (_playhead.duration() < 1ms) {
        limit = current.recording ? current.recording->durationMs : 0;
    }
    // Without a known length the target goes through unchanged; otherwise it is kept within it.
    // With a length of 8000, a target of 9500 becomes 8000, and with a length of 0 it stays 9500.
    const qint64 target = limit < 1 ? ms : std::clamp<qint64>(ms, 0, limit);
    co_await positionLoadable(AudioSource::file(path), target, play);
    _playhead.setPosition(milliseconds(target));
    // The length stored with the take wins over what the engine reported while loading, so markers
    // and timeline keep to one scale.
    if (current.recording && current.recording->durationMs > 0 &&
        _playhead.duration() != current.recording->duration()) {
        _playhead.setDuration(current.recording->duration());
        notifyChanged();
    }
}

QCoro::Task<> ReferenceAudioPlayerController::positionGenericAudio(qint64 ms, bool play) {
    const QString address = reference().audioUrl.value_or(QString());
    if (address.isEmpty()) {
        co_return;
    }
    const qint64 limit = _playhead.duration().count();
    const qint64 target = limit < 1 ? ms : std::clamp<qint64>(ms, 0, limit);
    // Limited by the playhead's duration alone, since this kind of audio has no stored length.
    // Before the first load that is 0 and the target passes as it is.
    co_await positionLoadable(audioSource(address), target, play);
    _playhead.setPosition(milliseconds(target));
}

QCoro::Task<> ReferenceAudioPlayerController::positionLoadable(AudioSource source, qint64 target,
                                                               bool play) {
    // Both have to agree. After a restore only the playhead is paused, and a shared engine may be
    // busy while this playhead is stopped; in either case the source must be loaded.
    const bool loaded = isLoadedState(_playhead.state()) && isLoadedState(engineState());
    PlaybackAudioEngine& player = engine();
    if (!loaded) {
        if (play) {
            _owner->claimPlayback();
            co_await applyPlaybackRate();
            co_await guarded(this, player.play(std::move(source), milliseconds(target)));
        } else {
            // Loading without playing ends in a pause, so that the engine stands in the state from
            // which togglePlayPause can resume it.
            co_await guarded(this, player.setSource(std::move(source)));
            co_await guarded(this, player.seek(milliseconds(target)));
            co_await applyPlaybackRate();
            co_await guarded(this, player.pause());
        }
        co_return;
    }
    // Sought before resuming, so that nothing is heard from the old place.
    co_await guarded(this, player.seek(milliseconds(target)));
    if (play) {
        _owner->claimPlayback();
        co_await guarded(this, player.resume());
    } else {
        co_await guarded(this, player.pause());
    }
}

QCoro::Task<> ReferenceAudioPlayerController::stop() {
    // Each position past the end of the last segment may launch a stop, and only the first may
    // run. Until it is done, the flag also keeps late positions away from the playhead.
    if (_isStopping) {
        co_return;
    }
    _isStopping = true;
    _playhead.setPreviewWindow(std::nullopt);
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
    // Only the place is reset here. The playhead's state follows from the engine's own signal in
    // onEngineState, which also gives up the claim.
    _playhead.holdPosition(0ms);
    _playhead.setSegment(0);
    notifyChanged();
    emit positionChanged();
}

QCoro::Task<> ReferenceAudioPlayerController::stopIfPlaying() {
    if (!_playhead.isPlaying()) {
        co_return;
    }
    // The engine is silent while a passage is read aloud, so the reading has to be stopped
    // instead.
    if (isScriptureTtsMode()) {
        co_await _readAloud.stop();
    } else {
        co_await stop();
    }
}

QCoro::Task<> ReferenceAudioPlayerController::seekAbsolute(milliseconds position) {
    co_await seekTo(position.count(), false);
}

QCoro::Task<> ReferenceAudioPlayerController::seekRelative(int seconds) {
    // The sum can fall outside the audio and is therefore clamped in seekTo. At 3000, going back
    // 10 seconds gives -7000, which becomes 0.
    co_await seekTo(_playhead.position().count() + qint64{seconds} * 1000, true);
}

QCoro::Task<> ReferenceAudioPlayerController::seekTo(qint64 targetMs, bool clampTarget) {
    // A seek leaves the selected range. If the window stayed, playback would halt at its end or at
    // once when the target lies beyond it.
    _playhead.setPreviewWindow(std::nullopt);
    clearRangeOfReferenceKind();
    // Read before the first wait, so that playback goes on after the seek if it was running and
    // stays paused if it was not.
    const bool play = _playhead.isPlaying();
    const ReferenceAudio current = reference();
    if (isScriptureTtsMode()) {
        const qint64 total = scriptureTtsTimeline().duration.count();
        co_await _readAloud.positionAt(
            clampTarget ? std::clamp<qint64>(targetMs, 0, std::max<qint64>(total, 0)) : targetMs,
            play, std::nullopt);
    } else if (current.isScripture() && current.passage) {
        const qint64 total = _timeline.totalMs();
        co_await positionScripture(
            clampTarget ? std::clamp<qint64>(targetMs, 0, std::max<qint64>(total, 0)) : targetMs,
            play);
    } else {
        const qint64 target =
            clampTarget
                ? std::clamp<qint64>(targetMs, 0, std::max<qint64>(_playhead.duration().count(), 0))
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
    // Stored before the engine is told, because every later start and segment switch takes the
    // speed from the settings and not from the engine.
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
    // Has to be asked before the range is refitted below, because afterwards the selection no
    // longer equals the window that is playing.
    const bool previewsRange =
        _playhead.previewWindow() && _scriptureSelection.isRange(*_playhead.previewWindow());
    co_await cycleTtsSpeed();
    const ScriptureTtsTimeline after = scriptureTtsTimeline();
    refitScriptureVerseRange();
    // The same place in the text lies at another time once the speed has changed, so the position
    // is carried from the old timeline to the new one.
    qint64 position = remapScriptureTtsPosition(before, after, _playhead.position().count());
    if (_playhead.isPlaying()) {
        // Speech under way is started again at the carried position. The range is handed over only
        // if it was being played, so a selection made during normal playback does not cut it
        // short.
        co_await _readAloud.positionAt(position, true,
                                       previewsRange ? _scriptureSelection.range : std::nullopt);
        co_return;
    }
    if (_playhead.state() == PlayerState::paused) {
        // The carried position might land just across a verse boundary. Keeping it within the
        // verse that was being read stops the highlight from jumping while paused.
        position = clampHighlightMsToVerse(verseMarkerOffsets(after.markers), position,
                                           after.duration.count(), _playhead.ttsVerseIndex());
        _readAloud.setTickerBase(position);
    }
    _playhead.setDuration(after.duration);
    _playhead.setPosition(milliseconds(position));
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
        // Paused while the player still counts as expanded. The state is persisted afterwards,
        // with both the pause and the new expansion in it.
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
    // A reading that is already paused keeps its place; pausing it again would only write its
    // state over once more.
    if (isScriptureTtsMode() &&
        (_playhead.state() == PlayerState::paused || _services.tts.isPaused())) {
        return;
    }
    if (hasPausedInlineTtsSession()) {
        return;
    }
    if (!_playhead.isPlaying() && !hasSpeakingInlineTtsSession()) {
        return;
    }
    // The claim is left as it is here, whereas collapsing the player gives it up as well.
    launch(pauseForInterruption(false));
}

QCoro::Task<> ReferenceAudioPlayerController::pauseForInterruption(bool releaseFocus) {
    _playhead.setPreviewWindow(std::nullopt);
    const ReferenceAudio current = reference();
    if (!isScriptureTtsMode()) {
        // Whatever this player is reading aloud falls silent, also a step read aloud only
        // because its audio could not be had.
        if (isInlineTtsActiveFor(current)) {
            // Written before the pause, while the speech service still reports the sentence and
            // offset of the live session.
            writeSavedState(current.key(), currentSavedStateFor(current).pausedSnapshot());
            co_await guarded(this, _services.tts.pause());
        } else if (_playhead.isPlaying() && !usesTtsOnlyForCurrentReference()) {
            co_await guarded(this, engine().pause());
            _playhead.setState(PlayerState::paused);
            persistCurrentState();
        }
    } else if (_playhead.isPlaying()) {
        writeSavedState(current.key(), currentSavedStateFor(current).pausedSnapshot());
        // Set before speech is paused, so that the change this causes in the speech service finds
        // the playhead already paused.
        _playhead.setState(PlayerState::paused);
        co_await guarded(this, _services.tts.pause());
        _readAloud.pauseTicker();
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
    // The start and end are times within the segment's own file. The end is raised to the start if
    // it lies before it, because std::clamp requires ordered bounds. For a segment from 30000 to
    // 50000, no seek gives 30000 and a seek to 60000 gives 50000.
    const qint64 end = std::max(_timeline.segmentEndMs(index), start);
    const qint64 target = std::clamp(seekMs.value_or(start), start, end);
    const QString address = _timeline.audioUrl(index);
    // While this is set, the engine's stop, its completion and the positions of either file are
    // ignored. Otherwise the stop would pass for a pause and give up the claim.
    _isSwitchingSegment = true;
    _playhead.setSegment(index);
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
        // The next file opens while this one plays, so that the join is not heard. A stream is
        // asked for only when its turn comes.
        if (const int next = index + 1; next < _timeline.segmentCount()) {
            const QString nextAddress = _timeline.audioUrl(next);
            const auto remote = normalizedRemoteHttpUrl(nextAddress);
            // Local files and streams already in the cache can be opened ahead of their turn
            // without using the network.
            if (!remote || _services.sources.isCached(*remote)) {
                player.preload(audioSource(nextAddress),
                               milliseconds(_timeline.segmentStartMs(next)));
            }
        }
        // Awaited last, so that setting the speed delays nothing, yet a failure in it still
        // reaches the caller.
        co_await guarded(this, std::move(rate));
    } catch (const Cancelled&) {
        // The player is gone: nothing of it may be touched.
        throw;
    } catch (...) {
        // Must be taken back on failure, or every later position of this passage would be ignored.
        _isSwitchingSegment = false;
        throw;
    }
    _isSwitchingSegment = false;
}

QCoro::Task<> ReferenceAudioPlayerController::advanceSegment() {
    const int next = _playhead.segment() + 1;
    if (next >= _timeline.segmentCount()) {
        co_await stop();
        co_return;
    }
    // Sets the playhead's segment and the switching flag before its first wait, so further
    // positions past the old end do not advance a second time.
    co_await switchScriptureSegment(next, true, true, std::nullopt);
    _playhead.setDuration(milliseconds(_timeline.totalMs()));
    // The offset is passage time, not file time. After a first segment of 60000, the second begins
    // at 60000 on the playhead, wherever it starts in its own file.
    _playhead.setPosition(milliseconds(_timeline.segmentStartOffsetMs(next)));
    notifyChanged();
}

QCoro::Task<> ReferenceAudioPlayerController::positionScripture(qint64 ms, bool play) {
    if (!reference().passage || _timeline.isEmpty()) {
        co_return;
    }
    const qint64 target = std::clamp<qint64>(ms, 0, std::max<qint64>(_timeline.totalMs(), 0));
    // Turns passage time into a segment and a time in its file. With segments of 60000 and 40000
    // that start at 0 in their files, 75000 is segment 1 at 15000, and 120000 was first cut to
    // 100000.
    const auto place = _timeline.locate(target);
    const bool loaded = isLoadedState(_playhead.state()) && isLoadedState(engineState());
    // Only another segment or an empty engine needs a load; within the loaded file a seek is
    // enough.
    if (place->segment != _playhead.segment() || !loaded) {
        if (play) {
            // Claimed before the switch stops the engine, so playback is already this player's
            // while the new file opens.
            _owner->claimPlayback();
        }
        co_await switchScriptureSegment(place->segment, play, play, place->fileMs);
        if (!play) {
            co_await guarded(this, engine().pause());
        }
    } else {
        // Set for a plain seek too, since a position from before the seek would pull the playhead
        // back to the old place.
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
    _playhead.setDuration(milliseconds(_timeline.totalMs()));
    _playhead.setPosition(milliseconds(target));
    notifyChanged();
}

void ReferenceAudioPlayerController::handleScripturePosition(milliseconds position) {
    if (_timeline.isEmpty() || _isSwitchingSegment || _isStopping) {
        return;
    }
    const int segment = std::clamp(_playhead.segment(), 0, _timeline.segmentCount() - 1);
    const qint64 fileMs = position.count();
    const auto passageMs = _timeline.passageTimeAt(segment, fileMs);
    if (!passageMs) {
        return;
    }
    // The window is in passage time, so it is compared with the converted position and not with
    // the time in the file.
    if (_playhead.previewWindow() && *passageMs >= _playhead.previewWindow()->endMs) {
        launch(finishVersePreview());
        return;
    }
    // A segment may end before its file does, so its end is recognised by position and not only by
    // the engine's completion.
    if (fileMs < _timeline.segmentEndMs(segment)) {
        const qint64 below = _playhead.position().count() - *passageMs;
        if (!_playhead.isPlaying() && below >= 0 && below <= settlingSlackMs) {
            return;
        }
        if (_playhead.duration().count() != _timeline.totalMs()) {
            _playhead.setDuration(milliseconds(_timeline.totalMs()));
            notifyChanged();
        }
        _playhead.setPosition(milliseconds(*passageMs));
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
    // Only a stream that comes over the network can stall in this way; for files and cached audio
    // the watchdog stays off.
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
    const qint64 reachedMs = std::max<qint64>(_playhead.position().count(),
                                              _timeline.segmentStartOffsetMs(_playhead.segment()));
    // Taken before anything switches to reading aloud, because the position reached belongs to the
    // recording's markers. The verse index then carries over, while the time would not.
    const auto reached = verseWindowAtOffsets(verseMarkerOffsets(dead.passage->verseMarkers),
                                              reachedMs, _timeline.totalMs());
    try {
        co_await guarded(this, engine().release());
    } catch (const std::exception& error) {
        qCWarning(lcReferencePlayer) << "Could not release a dead stream:" << error.what();
    }
    // The reference may have changed while the engine was released, and the new one must not be
    // read aloud because the old stream died.
    if (!reference().isSameReference(dead)) {
        co_return;
    }
    const ScriptureTtsTimeline timeline = scriptureTtsTimeline();
    if (!timeline.markers.isEmpty() && _services.tts.hasVoiceForLocale(scriptureTtsLocale(dead))) {
        // Set before the two calls below: refitting the range looks at the mode to choose its
        // timeline, and speech signals are passed to the passage reading only in this mode.
        _scriptureTtsOverride = true;
        refitScriptureVerseRange();
        // The recording and the text may have different numbers of markers. Index 7 with 5 markers
        // becomes 4, and without a verse reached the reading starts at 0.
        const int verse =
            std::clamp(reached ? reached->index : 0, 0, int(timeline.markers.size()) - 1);
        co_await _readAloud.playVerse(verse);
        co_return;
    }
    // Neither the stream nor a voice is to be had. The language goes along with the signal, with
    // eng where the translation names none.
    _playhead.setState(PlayerState::stopped);
    const bool known = dead.translationInfo && !dead.translationInfo->language.isEmpty();
    emit audioUnavailable(known ? dead.translationInfo->language : u"eng"_s);
}

// Scripture read aloud

void ReferenceAudioPlayerController::handleTtsStateChanged() {
    // The speech service has one change signal for both kinds of reading, so the mode decides
    // which helper takes it.
    if (isScriptureTtsMode()) {
        _readAloud.handleSpeechState();
    } else {
        _inlineReading.handleSpeechState();
    }
}

// What reading the passage aloud needs of the player

bool ReferenceAudioPlayerController::isScriptureRange(const VerseWindow& window) const {
    return _scriptureSelection.isRange(window);
}

void ReferenceAudioPlayerController::claimPlayback() {
    _owner->claimPlayback();
}

void ReferenceAudioPlayerController::releasePlayback() {
    _owner->releasePlaybackIfOwner();
}

// Inline reading

QCoro::Task<> ReferenceAudioPlayerController::toggleInlineTts(InlineTtsRequest request) {
    co_await _inlineReading.toggle(std::move(request));
}

QCoro::Task<> ReferenceAudioPlayerController::speakInlineTtsFromSentence(InlineTtsRequest request,
                                                                         int sentenceIndex) {
    co_await _inlineReading.speakFromSentence(std::move(request), sentenceIndex);
}

std::optional<PreservedPlaybackState>
ReferenceAudioPlayerController::keptState(const QString& key) const {
    const PreservedPlaybackStates& states = savedRefStates();
    // Nothing kept is told apart from a kept state that happens to hold default values.
    return states.contains(key) ? std::optional(states.value(key)) : std::nullopt;
}

bool ReferenceAudioPlayerController::ownsPlayback() const {
    return _services.playback.coordinator().isOwner(playbackOwnerId());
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
    return adjacentVerseWindowAtOffsets(recordingMarkerOffsets(), _playhead.position().count(),
                                        recordingTimelineMs(), direction);
}

std::optional<VerseWindow>
ReferenceAudioPlayerController::adjacentScriptureVerseWindow(int direction) const {
    const auto& passage = reference().passage;
    if (!passage) {
        return std::nullopt;
    }
    // Works on the recording's own markers and total. For a passage read aloud,
    // seekToAdjacentVerse takes the reading's timeline instead.
    return adjacentVerseWindowAtOffsets(verseMarkerOffsets(passage->verseMarkers),
                                        _playhead.position().count(), _timeline.totalMs(),
                                        direction);
}

qint64 ReferenceAudioPlayerController::resumeStartMsForRange(const VerseWindow& range) const {
    // Resumes only from strictly inside the range. For 2000 to 5000, a pause at 3500 goes on
    // there, while a pause at 2000 or 5000, or any other state, starts at 2000.
    const qint64 position = _playhead.position().count();
    if (_playhead.state() == PlayerState::paused && position > range.startMs &&
        position < range.endMs) {
        return position;
    }
    return range.startMs;
}

QCoro::Task<> ReferenceAudioPlayerController::seekToAdjacentVerse(int direction) {
    _playhead.setPreviewWindow(std::nullopt);
    // Remembered so that the step keeps playing or stays paused as before. If there is no verse in
    // that direction, only the selection is cleared.
    const bool play = _playhead.isPlaying();
    const ReferenceAudio current = reference();
    if (isScriptureTtsMode()) {
        clearScriptureVerseRangeSelection();
        const ScriptureTtsTimeline timeline = scriptureTtsTimeline();
        if (const auto window = adjacentVerseWindowAtOffsets(
                verseMarkerOffsets(timeline.markers), _playhead.position().count(),
                timeline.duration.count(), direction)) {
            co_await _readAloud.positionAt(window->startMs, play, std::nullopt);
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
    // A tap on a verse within the selection just removes the selection and leaves the position
    // alone.
    if (_recordingSelection.holdsVerse(index)) {
        clearRecordingVerseRangeSelection();
        co_return;
    }
    // Looked up before anything is cleared, so an index without a verse leaves the selection as it
    // was.
    const auto window = recordingVerseWindowForIndex(index);
    if (!window) {
        co_return;
    }
    clearRecordingVerseRangeSelection();
    _playhead.setPreviewWindow(std::nullopt);
    co_await positionRecording(window->startMs, _playhead.isPlaying());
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
    _playhead.setPreviewWindow(std::nullopt);
    // The window came from the timeline of the current mode, so it has to be positioned in that
    // same mode.
    if (isScriptureTtsMode()) {
        co_await _readAloud.positionAt(window->startMs, _playhead.isPlaying(), std::nullopt);
    } else {
        co_await positionScripture(window->startMs, _playhead.isPlaying());
    }
}

void ReferenceAudioPlayerController::handleRecordingRangeVerseTap(int index) {
    // The first tap selects one verse and keeps it as anchor; the second spans from there and sets
    // no new anchor. Tapping 2 and then 5 selects 2 to 5.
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
    // If no selection comes of the two indexes, the former one stays and no signal is sent.
    if (const auto picked = VerseRangeSelection::ofVerseSpan(
            a, b, setAnchor, [this](int index) { return recordingVerseWindowForIndex(index); })) {
        _recordingSelection = *picked;
        notifyChanged();
    }
}

void ReferenceAudioPlayerController::selectScriptureVerseRange(int a, int b, bool setAnchor) {
    if (const auto picked = VerseRangeSelection::ofVerseSpan(
            a, b, setAnchor, [this](int index) { return scriptureVerseWindowForIndex(index); })) {
        _scriptureSelection = *picked;
        notifyChanged();
    }
}

void ReferenceAudioPlayerController::refitScriptureVerseRange() {
    // Verses picked on one timeline keep to the same verses on another: the reading's at another
    // speed, or the recording's once the passage is read aloud instead, and the reverse.
    const VerseRangeSelection picked = _scriptureSelection;
    // A range picked by time names no verses, so there is nothing to look up on the other
    // timeline.
    if (!picked.first || !picked.last) {
        return;
    }
    const auto first = scriptureVerseWindowForIndex(*picked.first);
    const auto last = scriptureVerseWindowForIndex(*picked.last);
    // The selection is dropped when either verse is missing on the new timeline. Otherwise it gets
    // new times but keeps its verses, and keeps its anchor if one was waiting for a second verse.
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
    // The reading's times shift with the speech speed, and a time range has no verses by which
    // refitScriptureVerseRange could move it along.
    if (isScriptureTtsMode()) {
        return;
    }
    if (const auto range = audioRangeWindow(startMs, endMs, scripturePlaybackTotalMs())) {
        _scriptureSelection = VerseRangeSelection::ofTime(*range);
        notifyChanged();
    }
}

void ReferenceAudioPlayerController::selectGenericAudioTimeRange(qint64 startMs, qint64 endMs) {
    if (const auto range = audioRangeWindow(startMs, endMs, _playhead.duration().count())) {
        _genericRange = range;
        notifyChanged();
    }
}

void ReferenceAudioPlayerController::clearRecordingVerseRangeSelection() {
    if (_recordingSelection.isEmpty()) {
        return;
    }
    // The window goes with the selection, so that playback under way runs on past the range's
    // former end. The other two clearing methods do the same.
    _playhead.setPreviewWindow(std::nullopt);
    _recordingSelection = {};
    notifyChanged();
}

void ReferenceAudioPlayerController::clearScriptureVerseRangeSelection() {
    if (_scriptureSelection.isEmpty()) {
        return;
    }
    _playhead.setPreviewWindow(std::nullopt);
    _scriptureSelection = {};
    notifyChanged();
}

void ReferenceAudioPlayerController::clearGenericAudioRangeSelection() {
    if (!_genericRange) {
        return;
    }
    _playhead.setPreviewWindow(std::nullopt);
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

// Sends no signal of its own; setConfig announces the change once the new reference is in place.
void ReferenceAudioPlayerController::clearAllRanges() {
    _scriptureSelection = {};
    _recordingSelection = {};
    _genericRange.reset();
}

QCoro::Task<> ReferenceAudioPlayerController::playRange() {
    const ReferenceAudio current = reference();
    if (current.isScripture() && _scriptureSelection.range) {
        const VerseWindow range = *_scriptureSelection.range;
        // Worked out first, from where the playhead was paused, because positioning moves it.
        const qint64 start = resumeStartMsForRange(range);
        // Set before the sound starts, so that even the first positions are checked against the
        // range's end. The position methods are called directly because startPlayback would clear
        // the window again.
        _playhead.setPreviewWindow(range);
        if (isScriptureTtsMode()) {
            co_await _readAloud.positionAt(start, true, range);
        } else if (current.passage) {
            _playhead.setDuration(current.passage->totalDuration());
            notifyChanged();
            co_await positionScripture(start, true);
        }
        co_return;
    }
    if (current.isRecording() && _recordingSelection.range) {
        const VerseWindow range = *_recordingSelection.range;
        const qint64 start = resumeStartMsForRange(range);
        if (current.recording) {
            // Comes first because positionRecording limits the start to this duration.
            _playhead.setDuration(current.recording->duration());
            notifyChanged();
        }
        _playhead.setPreviewWindow(range);
        co_await positionRecording(start, true);
        co_return;
    }
    if (_genericRange) {
        const VerseWindow range = *_genericRange;
        const qint64 start = resumeStartMsForRange(range);
        _playhead.setPreviewWindow(range);
        co_await positionGenericAudio(start, true);
    }
}

QCoro::Task<> ReferenceAudioPlayerController::finishVersePreview() {
    if (!_playhead.previewWindow()) {
        co_return;
    }
    // Taken before the first wait, which makes any further call for the same end return at the
    // check above.
    const VerseWindow finished = *_playhead.takePreviewWindow();
    co_await guarded(this, engine().pause());
    const ReferenceAudio current = reference();
    // Goes back to the start only if the finished window is still the selected range; otherwise
    // the player stays where it was paused. From the start, paused, the next play repeats the
    // range in full.
    if (current.isScripture() && _scriptureSelection.isRange(finished)) {
        if (isScriptureTtsMode()) {
            co_await _readAloud.positionAt(finished.startMs, false, std::nullopt);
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

void ReferenceAudioPlayerController::notifyChanged() {
    emit changed();
}

} // namespace orvel
