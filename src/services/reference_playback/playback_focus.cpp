#include "services/reference_playback/playback_focus.h"

#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_coordinator.h"
#include "services/reference_playback/card_states.h"
#include "services/reference_playback/inline_reading.h"
#include "services/reference_playback/passage_read_aloud.h"
#include "services/reference_playback/shared_engine.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUnderstandPlayback)

namespace orvel {

PlaybackFocus::PlaybackFocus(PlaybackCoordinator& coordinator, QString ownerId, TtsService& tts,
                             ActiveCard& card, SharedEngine& engine, PassageReadAloud& readAloud,
                             InlineReading& reading, CardStates& states, QObject* parent)
    : QObject(parent),
      _coordinator(coordinator),
      _ownerId(std::move(ownerId)),
      _tts(tts),
      _card(card),
      _engine(engine),
      _readAloud(readAloud),
      _reading(reading),
      _states(states) {}

void PlaybackFocus::claim() {
    _coordinator.activate(_ownerId);
}

void PlaybackFocus::releaseIfOwned() {
    _coordinator.release(_ownerId);
}

bool PlaybackFocus::isOwned() const {
    return _coordinator.isOwner(_ownerId);
}

bool PlaybackFocus::isTakenByAnother() const {
    return _coordinator.isHeldByAnother(_ownerId);
}

void PlaybackFocus::handleCoordinatorChanged() {
    if (isOwned()) {
        return;
    }
    if (_card.readsScriptureAloud() && (_card.state() == PlayerState::paused || _tts.isPaused())) {
        return;
    }
    if (_card.state() != PlayerState::playing && !_reading.isSpeaking()) {
        return;
    }
    launch(pauseForInterruption(false));
}

QCoro::Task<> PlaybackFocus::pauseForInterruption(bool releaseFocus) {
    _card.setPreviewWindow(std::nullopt);
    if (_card.readsScriptureAloud()) {
        if (_card.state() == PlayerState::playing) {
            _states.saveActive({.pauseIfActive = true});
            _card.setState(PlayerState::paused);
            co_await guarded(this, _tts.pause());
            _readAloud.pauseTicker();
        }
    } else if (_card.state() == PlayerState::playing) {
        _states.saveActive({.pauseIfActive = true});
        _card.setState(PlayerState::paused);
        _engine.streamWatchdog().clear();
        co_await guarded(this, _engine.pause());
    }
    if (!_card.readsScriptureAloud() && !_reading.key().isEmpty()) {
        co_await _reading.pauseForSwitch();
    }
    if (releaseFocus) {
        releaseIfOwned();
    }
}

QCoro::Task<> PlaybackFocus::pauseForLeavingHostTab() {
    if (_card.state() == PlayerState::playing || _reading.isSpeaking()) {
        co_await pauseForInterruption(true);
    } else {
        releaseIfOwned();
        // A voice that has not begun yet would otherwise begin behind the tab shown now.
        if (_tts.awaitsStart()) {
            co_await guarded(this, _tts.stop());
        }
    }
}

void PlaybackFocus::stopForViewChange(const QString& previousScope, bool clearScope) {
    const bool loaded = ActiveCard::isLoaded(_card.state());
    // The speech service is shared: what another view is reading goes on.
    const bool speaksForTab =
        _card.readsScriptureAloud() || _reading.isActive() || _reading.isStarting();
    if ((!_card.stepKey().isEmpty() || _card.isScripture()) && loaded) {
        _states.saveActive({.pauseIfActive = true, .scope = previousScope});
    }
    _readAloud.clearStartWatchdog();
    _engine.streamWatchdog().clear();
    _engine.overtake();
    _card.setPreviewWindow(std::nullopt);
    if (speaksForTab && _tts.isActive()) {
        if (_card.readsScriptureAloud()) {
            _readAloud.expectStop();
        }
        _readAloud.stopTicker(true);
        launch(_tts.stop());
    }
    // Also while a card is still starting: what it started must not sound on the next passage.
    if (PlaybackAudioEngine* engine = _engine.ifMade()) {
        launch(engine->stop());
    }
    _reading.clear();
    _card.clear();
    releaseIfOwned();
    if (clearScope) {
        _states.clearScope(_states.scopeKey());
    }
}

QCoro::Task<bool> PlaybackFocus::pauseCurrentPlaybackForSwitch(bool stopInlineTts) {
    const quint64 switchId = ++_switches;
    co_await _reading.pauseForSwitch(stopInlineTts);
    // A card pressed while the reading was parked is the later press: what is active now is
    // its own, and is not this press's to park.
    if (!_card.key() || switchId != _switches) {
        co_return switchId == _switches;
    }
    const bool wasTts = _card.readsScriptureAloud();
    const bool engineLoaded =
        !wasTts && (ActiveCard::isLoaded(_card.state()) || ActiveCard::isLoaded(_engine.state()) ||
                    _engine.isPositioning() || _engine.streamWatchdog().isArmed());
    _states.saveActive({.pauseIfActive = true});
    _card.setPreviewWindow(std::nullopt);
    // A load under way belongs to the card being parked, and must not show on the next one.
    _engine.overtake();
    _engine.streamWatchdog().clear();
    _card.clear();
    if (wasTts) {
        _readAloud.clearStartWatchdog();
        _readAloud.expectStop();
        co_await guarded(this, _tts.stop());
        _readAloud.stopTicker(false);
    } else if (engineLoaded) {
        co_await guarded(this, _engine.engine().stop());
    }
    // A card that took over meanwhile holds playback now.
    if (switchId == _switches) {
        releaseIfOwned();
    }
    co_return switchId == _switches;
}

QCoro::Task<> PlaybackFocus::parkReadingForResume() {
    // The card going on is the later press: one still parking the card before gives way to it.
    ++_switches;
    co_await _reading.pauseForSwitch(false);
}

void PlaybackFocus::takeOverFromParking() {
    ++_switches;
}

QCoro::Task<> PlaybackFocus::stopAudio() {
    const auto key = _card.key();
    _states.saveActive({.resetPosition = true});
    _card.setPreviewWindow(std::nullopt);
    _engine.streamWatchdog().clear();
    if (_card.readsScriptureAloud()) {
        co_await _readAloud.stop(true);
    } else {
        _engine.overtake();
        // Forgotten first, so that the engine's own stop is no news to any card.
        _card.clear();
        if (PlaybackAudioEngine* engine = _engine.ifMade()) {
            co_await guarded(this, engine->stop());
        }
    }
    // A card started meanwhile is not this one's to stop.
    if (_card.key() && _card.key() != key) {
        co_return;
    }
    _card.clear();
    releaseIfOwned();
}

QCoro::Task<> PlaybackFocus::pauseAudioForTts() {
    if (_card.readsScriptureAloud()) {
        _states.saveActive({.pauseIfActive = true});
        _card.setPreviewWindow(std::nullopt);
        _card.setState(PlayerState::paused);
        _readAloud.expectStop();
        _readAloud.clearStartWatchdog();
        launch(_tts.stop());
        _readAloud.pauseTicker();
    } else if (_card.state() == PlayerState::playing) {
        _states.saveActive({.pauseIfActive = true});
        _card.setPreviewWindow(std::nullopt);
        _card.setState(PlayerState::paused);
        _engine.streamWatchdog().clear();
        launch(_engine.pause());
    } else {
        // A card whose start is still under way would begin to sound under the reading.
        if (_card.key()) {
            _engine.overtake();
            if (PlaybackAudioEngine* engine = _engine.ifMade()) {
                launch(engine->pause());
            }
        }
        co_return;
    }
    releaseIfOwned();
}

QCoro::Task<> PlaybackFocus::pausePlaybackForCollapse(QString key, QString ttsText) {
    if (!ttsText.isEmpty() && _tts.currentText() == ttsText && _tts.isPlaying()) {
        co_await guarded(this, _tts.pause());
    }
    if (_card.key() != key || _card.state() != PlayerState::playing) {
        co_return;
    }
    _states.saveActive({.pauseIfActive = true});
    _card.setPreviewWindow(std::nullopt);
    if (_card.readsScriptureAloud()) {
        co_await guarded(this, _tts.pause());
        if (_card.key() == key) {
            _readAloud.pauseTicker();
        }
    } else {
        _engine.streamWatchdog().clear();
        co_await guarded(this, _engine.pause());
    }
    // Another card may have started meanwhile; only the collapsed one shows paused.
    if (_card.key() == key) {
        _card.setState(PlayerState::paused);
    }
}

QCoro::Task<> PlaybackFocus::toggleExpanded(QString key, QString ttsText) {
    const bool expanded = _states.viewStateFor(key).isExpanded;
    if (expanded) {
        co_await pausePlaybackForCollapse(key, ttsText);
    }
    _states.setExpanded(key, !expanded);
}

QCoro::Task<> PlaybackFocus::prepareSharedTtsResourceSwitch() {
    co_await _reading.pauseForSwitch(true);
    co_await pauseAudioForTts();
}

QCoro::Task<> PlaybackFocus::giveWayIfOvertaken() {
    // Another player that claimed playback while the engine was starting found nothing playing
    // to pause; the card gives way now.
    if (isOwned() || !_card.key()) {
        co_return;
    }
    _card.setPreviewWindow(std::nullopt);
    _engine.streamWatchdog().clear();
    _card.setState(PlayerState::paused);
    try {
        co_await guarded(this, _engine.engine().pause());
    } catch (const std::exception& error) {
        // The start itself succeeded; a pause that fails is no reason to fall back.
        qCWarning(lcUnderstandPlayback) << "Could not give way to another player:" << error.what();
    }
}

} // namespace orvel
