/*
 * Hands engine and speech events to the card that is active and joins the parts' signals into the
 * tab's own. Engine state and a step's duration go straight to the card, positions to the passage
 * or step part. While speech drives the card, state changes and ends of files from the engine are
 * dropped. When a file or a reading ends, the card is saved if need be, then cleared, and playback
 * is released last, because saving works on the active card.
 */
#include "services/reference_playback/understand_playback_controller.h"

#include "providers/orvel_app_state.h"
#include "services/playback/playback_coordinator.h"
#include "services/playback/playback_services.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUnderstandPlayback, "orvel.understand_playback")

namespace orvel {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

QString UnderstandPlaybackController::playbackOwnerIdForHostTab(int hostTab) {
    return u"understand:shared:"_s + QString::number(hostTab);
}

// Life cycle

UnderstandPlaybackController::UnderstandPlaybackController(UnderstandPlaybackServices services,
                                                           int hostTab, PlaybackTimings timings,
                                                           QObject* parent)
    : QObject(parent),
      _services(std::move(services)),
      _core(_services.core, *this, _card,
            {.timings = timings,
             .readingPolicy = {.startNeedsReadyService = true,
                               .keepsCardStates = true,
                               .ignoresNoticesWhileStarting = true}}),
      _focus(_services.core.playback.coordinator(), playbackOwnerIdForHostTab(hostTab),
             _services.core.tts, _card, _core.engine, _core.readAloud, _core.reading, _states) {
    // Connected in the body, once every member is built: the handlers use parts that are declared
    // after the focus, such as the step playback.
    connect(&_services.core.playback.coordinator(), &PlaybackCoordinator::changed, this,
            [this] { _focus.handleCoordinatorChanged(); });
    connect(&_services.core.tts, &TtsService::changed, this, [this] { handleTtsStateChanged(); });
    connect(&_services.core.tts, &TtsService::voicesChanged, this, [this] {
        if (_card.state() == PlayerState::stopped && !_core.reading.isActive()) {
            emit voicesChanged();
        }
    });
    connect(&_core.engine, &SharedEngine::stateChanged, this,
            [this](PlayerState state) { onEngineState(state); });
    connect(&_core.engine, &SharedEngine::durationChanged, this,
            [this](milliseconds duration) { onEngineDuration(duration); });
    connect(&_core.engine, &SharedEngine::positionChanged, this,
            [this](milliseconds position) { onEnginePosition(position); });
    connect(&_core.engine, &SharedEngine::completed, this, [this] { onEngineCompleted(); });
    connectParts();
}

void UnderstandPlaybackController::connectParts() {
    const auto relay = [this](const auto* part, auto signal) {
        connect(part, signal, this, &UnderstandPlaybackController::changed);
    };
    relay(&_card, &ActiveCard::changed);
    relay(&_states, &CardStates::changed);
    relay(&_core.speeds, &PlaybackSpeeds::changed);
    relay(&_core.shownText, &ShownText::changed);
    relay(&_passagePlayback, &PassagePlayback::changed);
    relay(&_core.readAloud, &PassageReadAloud::changed);
    relay(&_core.reading, &InlineReading::changed);
    // Only the end is relayed. Starts and progress come as downloadChanged from the downloads
    // themselves, so changed does not fire for each step forward.
    relay(&_stepDownloads, &StepAudioDownloads::downloadEnded);
    connect(&_scriptureSelection, &ScriptureRangeSelection::selectionChanged, this, [this] {
        emit scriptureSelectionChanged();
        emit changed();
    });
    connect(&_stepAudio, &StepAudioPlayback::rangeChanged, this, [this] {
        emit stepRangeChanged();
        emit changed();
    });
    connect(&_passagePlayback, &PassagePlayback::audioUnavailable, this,
            &UnderstandPlaybackController::audioUnavailable);
    connect(&_stepAudio, &StepAudioPlayback::audioUnavailable, this,
            &UnderstandPlaybackController::audioUnavailable);
}

UnderstandPlaybackController::~UnderstandPlaybackController() {
    // Cut off before playback is released below, so that the release cannot call back into the
    // focus of a tab being torn down.
    disconnect(&_services.core.playback.coordinator(), nullptr, this, nullptr);
    // Asked before the release and the leave below, which may change what the card and the reading
    // answer.
    const bool speaksForTab = _card.readsScriptureAloud() || _core.reading.isActive();
    _focus.releaseIfOwned();
    // The calls below may make the service signal a change, which must not reach
    // handleTtsStateChanged during destruction.
    disconnect(&_services.core.tts, nullptr, this, nullptr);
    _core.readAloud.leave();
    // No time-out may declare a stream dead once the tab is going away.
    _core.engine.streamWatchdog().clear();
    if (speaksForTab) {
        // The service outlives the tab; what the tab was reading must not go on without it.
        launch(_services.core.tts.stop());
    }
    _core.engine.dispose();
}

bool UnderstandPlaybackController::ignoreSharedAudioEvents() const {
    return _card.readsScriptureAloud() || _core.reading.isSpeaking();
}

// The engine's and the speech service's events

void UnderstandPlaybackController::onEngineState(PlayerState state) {
    // Completed is left to onEngineCompleted, which first offers the end to the passage and
    // otherwise saves and clears the card.
    if (ignoreSharedAudioEvents() || state == PlayerState::completed) {
        return;
    }
    // A reload stops the engine on its way to the next source: the card has not stopped.
    if (_core.engine.isPositioning() && state == PlayerState::stopped) {
        return;
    }
    // With no active card there is nothing to show the state on.
    if (!_card.key()) {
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
    // True means that the passage dealt with the end itself, so the card stays active and playback
    // is kept.
    if (_card.isScripture() && _card.passage() && _passagePlayback.handleEngineCompleted()) {
        return;
    }
    if (!_card.key()) {
        return;
    }
    // Saved with the position reset, so that the next press starts from the beginning, and before
    // clear, after which no card is active to save.
    _states.saveActive({.resetPosition = true});
    _card.clear();
    _focus.releaseIfOwned();
}

void UnderstandPlaybackController::handleTtsStateChanged() {
    // A stop that the tab caused while parking scripture read aloud reaches it only now.
    if (!_card.readsScriptureAloud() && _core.readAloud.isExpectingStop() &&
        !_services.core.tts.isActive()) {
        // Forgotten before the speech state is handled, so that the stop expected for the old card
        // is not counted against whatever speaks next.
        _core.readAloud.forgetExpectedStop();
    }
    _core.handleSpeechState();
}

// What reading asks of the tab

void UnderstandPlaybackController::readingEnded(ReadingEnd how) {
    // A start that never began has already been kept at its start.
    if (how != ReadingEnd::abandoned) {
        _states.saveActive({.resetPosition = true});
    }
    _card.clear();
    _focus.releaseIfOwned();
}

QCoro::Task<bool> UnderstandPlaybackController::parkForReading() {
    // Parking a passage can wait, and its answer is passed on. For a step, or with no card,
    // nothing waits and the answer is true.
    if (_card.isScripture()) {
        co_return co_await _focus.pauseCurrentPlaybackForSwitch();
    }
    _focus.takeOverFromParking();
    co_return true;
}

// Shown text

bool UnderstandPlaybackController::audioPossible(bool recordedAudio, const QString& locale) const {
    return recordedAudio || _services.core.tts.canSpeak(locale);
}

} // namespace orvel
