/*
 * Turns three outside events into a pause of the player: another owner taking playback, the
 * project being left, and the host tab being left. They meet in pauseForInterruption, which picks
 * the speech service or the audio engine by what the transport, the saved states and the playhead
 * say is running. A start is covered separately by giveWayIfOvertaken, since an interruption finds
 * nothing to pause until the playhead shows playing. The config and the collaborators are held by
 * reference and must outlive this object.
 */
#include "services/reference_playback/reference_focus.h"

#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_coordinator.h"
#include "services/playback/playback_owner.h"
#include "services/playback/playback_services.h"
#include "services/reference_playback/passage_read_aloud.h"
#include "services/reference_playback/reference_player_config.h"
#include "services/reference_playback/reference_playhead.h"
#include "services/reference_playback/reference_states.h"
#include "services/reference_playback/reference_transport.h"
#include "services/reference_playback/shared_engine.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcReferencePlayer)

namespace orvel {

// ownerId() already runs in the initialiser list and reads _config, which works because _config is
// declared before _owner in the class; keep that order.
ReferenceFocus::ReferenceFocus(const ReferencePlayerConfig& config,
                               const PlaybackCoreServices& services, Parts parts, QObject* parent)
    : QObject(parent),
      _config(config),
      _services(services),
      _playhead(parts.playhead),
      _engine(parts.engine),
      _readAloud(parts.readAloud),
      _states(parts.states),
      _transport(parts.transport),
      _owner(std::make_unique<PlaybackOwner>(services.playback.coordinator(), ownerId())) {
    connect(_owner.get(), &PlaybackOwner::playbackInterrupted, this,
            [this] { onPlaybackInterrupted(); });
    connect(&_services.state, &OrvelAppState::changed, this,
            [this](Topics topics) { onStateChanged(topics); });
    // Leaving a project silences whatever of it plays.
    connect(&_services.state, &OrvelAppState::playbackInterrupted, this, [this] {
        if (_playhead.isPlaying() || isSpeakingInline()) {
            launch(pauseForInterruption());
        }
    });
    // Seeded here so that the very first tab change can already be seen as leaving the host tab.
    _hostTabActive = _services.state.settings().currentTabIndex() == _config.hostTabIndex;
}

ReferenceFocus::~ReferenceFocus() = default;

// The id follows the current config: host tab 2, no namespace and key "k" give "reference:2:_:k".
QString ReferenceFocus::ownerId() const {
    const QString space = _config.savedStateNamespace.value_or(u"_"_s);
    return u"reference:"_s + QString::number(_config.hostTabIndex) + u':' + space + u':' +
           _config.reference.key();
}

void ReferenceFocus::followConfig() {
    _owner->setPlaybackOwnerId(ownerId());
}

void ReferenceFocus::claim() {
    _owner->claimPlayback();
}

void ReferenceFocus::releaseIfOwned() {
    _owner->releasePlaybackIfOwner();
}

bool ReferenceFocus::isOwned() const {
    return _services.playback.coordinator().isOwner(ownerId());
}

bool ReferenceFocus::isTakenByAnother() const {
    return _services.playback.coordinator().isHeldByAnother(ownerId());
}

void ReferenceFocus::releaseStale() {
    _owner->releaseStalePlayback(ownerId());
}

void ReferenceFocus::dispose() {
    _owner->disposePlaybackOwner(!_config.focused);
}

void ReferenceFocus::onStateChanged(Topics topics) {
    if (!(topics & Topic::tab)) {
        return;
    }
    const bool active = _services.state.settings().currentTabIndex() == _config.hostTabIndex;
    // Only the step away from the host tab counts. With host tab 1, going from 1 to 3 pauses,
    // while 3 to 4 does nothing because _hostTabActive is already false.
    if (_hostTabActive.value_or(false) && !active) {
        if (_playhead.isPlaying() || isSpeakingInline()) {
            launch(pauseForInterruption());
        } else {
            // A silent player, for instance a paused one, may still hold playback and gives it up
            // as well.
            releaseIfOwned();
        }
    }
    _hostTabActive = active;
}

void ReferenceFocus::onPlaybackInterrupted() {
    // Either sign of a pause is enough, so an interruption that arrives while a pause is still
    // being carried out does not start a second one.
    if (_transport.readsPassageAloud() &&
        (_playhead.state() == PlayerState::paused || _services.tts.isPaused())) {
        return;
    }
    if (isPausedInline()) {
        return;
    }
    if (!_playhead.isPlaying() && !isSpeakingInline()) {
        return;
    }
    // Playback is already with the other player, so this pause leaves the hold alone.
    launch(pauseForInterruption(false));
}

QCoro::Task<> ReferenceFocus::pauseForInterruption(bool releaseFocus) {
    _playhead.setPreviewWindow(std::nullopt);
    const ReferenceAudio current = _config.reference;
    if (!_transport.readsPassageAloud()) {
        // Whatever this player is reading aloud falls silent, also a step read aloud only
        // because its audio could not be had.
        if (_states.isReadingInline(current)) {
            // Written before the wait, so that the saved state reads as paused while the service
            // is still coming to rest.
            _states.write(current.key(), _states.live(current).pausedSnapshot());
            co_await guarded(this, _services.tts.pause());
        } else if (_playhead.isPlaying() && !_transport.speechOnly()) {
            // A stream still starting is paused, not dead: given up, it would be read aloud
            // behind the tab or the player that took the sound.
            _engine.streamWatchdog().clear();
            co_await guarded(this, _engine.pause());
            _playhead.setState(PlayerState::paused);
            _states.persist();
        }
    } else if (_playhead.isPlaying()) {
        // The live place is captured before the playhead changes, and the playhead shows paused
        // before the wait; an interruption during the wait then returns early in
        // onPlaybackInterrupted.
        _states.write(current.key(), _states.live(current).pausedSnapshot());
        _playhead.setState(PlayerState::paused);
        co_await guarded(this, _services.tts.pause());
        _readAloud.pauseTicker();
    }
    // Given up last, so that playback is not released while this player still sounds.
    if (releaseFocus) {
        releaseIfOwned();
    }
}

// Not owning playback is reason enough to pause: a tab change during the start also releases it,
// because the playhead did not show playing yet.
QCoro::Task<> ReferenceFocus::giveWayIfOvertaken() {
    // Another player that claimed playback while the engine was starting found nothing playing
    // to pause; the player gives way now.
    if (isOwned()) {
        co_return;
    }
    _playhead.setPreviewWindow(std::nullopt);
    _engine.streamWatchdog().clear();
    // Shown and saved before the engine is asked, so the player stays paused with its place kept
    // even when the engine's pause throws.
    _playhead.setState(PlayerState::paused);
    _states.persist();
    try {
        co_await guarded(this, _engine.engine().pause());
    } catch (const std::exception& error) {
        // The start itself succeeded; a pause that fails is no reason to fall back.
        qCWarning(lcReferencePlayer) << "Could not give way to another player:" << error.what();
    }
}

// The speech service is shared, so its playing alone proves nothing; the reading must also belong
// to this reference.
bool ReferenceFocus::isSpeakingInline() const {
    return _states.isReadingInline(_config.reference) && _services.tts.isPlaying();
}

bool ReferenceFocus::isPausedInline() const {
    return _states.isReadingInline(_config.reference) && _services.tts.isPaused();
}

} // namespace orvel
