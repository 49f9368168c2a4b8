/*
 * Runs one open chat: questions go out through the chat service, and answers come back as turns
 * that are persisted and can be read aloud. `_sending` lets one request in at a time, and
 * `_requestSeq` tells a current answer from one whose question was cancelled. Reading aloud uses
 * either the answer's own audio in `_player` or the speech service, and both play under one
 * ownership of the shared playback coordinator. That ownership is given back through
 * releaseIfIdle() once neither is audible.
 */
#include "services/assist/helper_chat_controller.h"

#include "services/playback/playback_services.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/base64.h"
#include "utils/text.h"
#include "utils/uuid.h"

namespace orvel {
namespace {

// Blank text becomes none, so start() can test the passage for presence alone: "  " gives no
// passage, " a " gives "a".
std::optional<QString> trimmedOrNone(const std::optional<QString>& text) {
    if (!text || isBlank(*text)) {
        return std::nullopt;
    }
    return trim(*text);
}

} // namespace

HelperChatController::HelperChatController(HelperChatDevices devices, HelperChatSetup setup)
    : _devices(devices), _setup(std::move(setup)) {
    _setup.passageReference = trimmedOrNone(_setup.passageReference);
    _turns = _setup.turns;
    // A stored thread with any turn counts as started, so start() sends no greeting into it.
    _started = !_turns.isEmpty();
    _lastSentBriefRevision = _setup.lastSentBriefRevision;
    connect(&_devices.playback.coordinator(), &PlaybackCoordinator::changed, this,
            &HelperChatController::onCoordinatorChanged);
    connect(&_devices.tts, &TtsService::changed, this, &HelperChatController::releaseIfIdle);
}

HelperChatController::~HelperChatController() {
    // Signals are cut first, so that stopping and releasing below cannot call back into an object
    // that is being destroyed.
    disconnect(&_devices.playback.coordinator(), nullptr, this, nullptr);
    disconnect(&_devices.tts, nullptr, this, nullptr);
    if (_player) {
        disconnect(_player.get(), nullptr, this, nullptr);
        _player.reset();
    }
    // The speech service is shared, so it is stopped here only while this chat still owns
    // playback.
    if (_devices.playback.coordinator().isOwner(playbackOwnerId)) {
        if (_devices.tts.isActive()) {
            launch(_devices.tts.stop());
        }
        _devices.playback.coordinator().release(playbackOwnerId);
    }
}

// An empty last revision differs from any number, so a first question carries the brief. With
// revision 3 and 2 last sent the brief goes along; once answered() has stored 3 it stays out until
// a chat is set up with another revision.
bool HelperChatController::needsBriefContext() const {
    return _setup.brief && _lastSentBriefRevision != _setup.briefRevision;
}

HelperChatRequest HelperChatController::request(QString message, bool opening) const {
    return {
        .conversationId = _setup.conversationId,
        .message = std::move(message),
        .includeBriefContext = needsBriefContext(),
        .brief = _setup.brief,
        .passageReference = opening || !_started ? _setup.passageReference : std::nullopt,
        .opening = opening,
        .language = _setup.language,
    };
}

QCoro::Task<> HelperChatController::start() {
    if (_started || _sending || (!_setup.passageReference && !_setup.brief)) {
        co_return;
    }
    _sending = true;
    _errorText.reset();
    _errorKind.reset();
    emit changed();
    const HelperChatRequest opening = request(QString(), true);
    try {
        const HelperChatResult result = co_await guarded(this, _devices.service.ask(opening));
        // Must come before appendAnswer(), whose persist() writes the revision recorded here.
        answered(opening.includeBriefContext);
        appendAnswer(result);
    } catch (const std::exception& error) {
        failed(error);
    }
    _sending = false;
    emit changed();
}

QCoro::Task<> HelperChatController::ask(QString message, QString displayText) {
    const QString trimmed = trim(message);
    if (trimmed.isEmpty() || _sending) {
        co_return;
    }
    // A `displayText` of spaces is not empty but trims to nothing, and the question is then not
    // sent.
    const QString shown = displayText.isEmpty() ? trimmed : trim(displayText);
    if (shown.isEmpty()) {
        co_return;
    }
    // Added and persisted before sending, so the question stays in the thread when the request
    // fails or is cancelled.
    _turns.append({.id = newUuid(), .role = HelperTurnRole::user, .text = shown});
    persist();
    _sending = true;
    // The first question gets 1; cancelAsk() raises the counter to 2, so the late answer finds 1
    // != 2 and is dropped, and the next question gets 3.
    const quint64 seq = ++_requestSeq;
    _errorText.reset();
    _errorKind.reset();
    emit changed();

    const HelperChatRequest question = request(trimmed, false);
    try {
        const HelperChatResult result = co_await guarded(this, _devices.service.ask(question));
        // Recorded even for a cancelled question: the helper answered it, so the brief has reached
        // the conversation and need not be sent again.
        answered(question.includeBriefContext);
        if (seq != _requestSeq) {
            // `_sending` is left alone, because cancelAsk() already cleared it and a newer
            // question may have set it again.
            co_return;
        }
        appendAnswer(result);
    } catch (const std::exception& error) {
        if (seq != _requestSeq) {
            co_return;
        }
        failed(error);
    }
    _sending = false;
    emit changed();
}

void HelperChatController::answered(bool briefWentAlong) {
    _started = true;
    if (briefWentAlong) {
        _lastSentBriefRevision = _setup.briefRevision;
    }
}

void HelperChatController::appendAnswer(const HelperChatResult& result) {
    _turns.append({.id = newUuid(),
                   .role = HelperTurnRole::assistant,
                   .text = result.text(),
                   .voiceAudioBase64 = result.voiceAudioBase64});
    persist();
}

void HelperChatController::failed(const std::exception& error) {
    _errorText = QString::fromUtf8(error.what());
    // The error arrives as its base class, so the cast on its actual type is what tells a time-out
    // from other failures.
    _errorKind = dynamic_cast<const HelperChatTimedOutException*>(&error) != nullptr
                     ? HelperChatErrorKind::timedOut
                     : HelperChatErrorKind::unreachable;
}

void HelperChatController::cancelAsk() {
    if (!_sending) {
        return;
    }
    ++_requestSeq;
    _sending = false;
    emit changed();
}

void HelperChatController::deleteTurn(const QString& id) {
    if (_turns.removeIf([&id](const HelperTurn& turn) { return turn.id == id; }) == 0) {
        return;
    }
    persist();
    emit changed();
    // An answer read aloud has no stop button once it is gone.
    if (_playingTurnId == id) {
        launch(stopReading());
    }
}

QCoro::Task<> HelperChatController::stopReading() {
    co_await silence();
    releaseIfIdle();
}

void HelperChatController::togglePin(const QString& id) {
    const auto found = std::ranges::find(_turns, id, &HelperTurn::id);
    if (found == _turns.end()) {
        return;
    }
    found->pinned = !found->pinned;
    persist();
    emit changed();
}

void HelperChatController::persist() {
    if (_setup.onPersist) {
        _setup.onPersist(_turns, _lastSentBriefRevision);
    }
}

bool HelperChatController::isAudible() const {
    return (_player && _player->isPlaying()) || _devices.tts.isActive();
}

// Stops the sound but keeps the ownership and `_playingTurnId`, so playAnswer() can use it between
// two answers.
QCoro::Task<> HelperChatController::silence() {
    if (_player) {
        co_await guarded(this, _player->stop());
    }
    if (_devices.tts.isActive()) {
        co_await guarded(this, _devices.tts.stop());
    }
}

QCoro::Task<> HelperChatController::playAnswer(HelperTurn turn) {
    if (turn.role != HelperTurnRole::assistant) {
        co_return;
    }
    if (_playingTurnId == turn.id && isAudible()) {
        co_await stopReading();
        co_return;
    }
    // Holds off releaseIfIdle() while the old sound has stopped and the new one has not begun;
    // without it, a signal in that gap would give playback away.
    _playbackStarting = true;
    try {
        _devices.playback.coordinator().activate(playbackOwnerId);
        co_await silence();
        _playingTurnId = turn.id;
        emit changed();
        // The answer's own audio comes before the speech service. A turn with neither plays
        // nothing, and releaseIfIdle() below clears it again.
        if (turn.voiceAudioBase64 && !turn.voiceAudioBase64->isEmpty()) {
            co_await playSpokenAudio(*turn.voiceAudioBase64);
        } else if (!turn.text.isEmpty()) {
            co_await speakAloud(turn.text);
        }
    } catch (const std::exception&) {
        _playingTurnId.reset();
        emit changed();
    }
    // Must be cleared before releaseIfIdle(), which otherwise returns at once. That call also
    // catches a sound that ended while the flag was set and its signal was ignored.
    _playbackStarting = false;
    releaseIfIdle();
}

QCoro::Task<> HelperChatController::playSpokenAudio(QString base64) {
    // Decoded before the player is made; a failure here ends in playAnswer(), which clears the
    // playing turn.
    const auto bytes = decodeBase64(base64);
    if (!bytes) {
        throw std::runtime_error("The spoken answer is not base64");
    }
    // One player serves the whole chat, so its signals are connected a single time.
    if (!_player) {
        _player = _devices.playback.createEngine();
        connect(_player.get(), &AudioPlayer::playerCompleted, this,
                &HelperChatController::releaseIfIdle);
        connect(_player.get(), &AudioPlayer::playerFailed, this,
                &HelperChatController::releaseIfIdle);
    }
    // From memory: the answer is nobody's file, and nothing of it is left behind.
    co_await guarded(this, _player->play(AudioSource::bytes(*bytes)));
}

QCoro::Task<> HelperChatController::speakAloud(QString text) {
    // Set up once a chat, but only once it worked: a voice that failed to start is tried again at
    // the next tap.
    if (!_ttsReady) {
        if (!co_await guarded(this, _devices.tts.initialize(_setup.ttsLocale))) {
            throw std::runtime_error("The voice could not be set up");
        }
        co_await guarded(this, _devices.tts.setSpeechRate(_setup.speechRate));
        _ttsReady = true;
    }
    co_await guarded(this, _devices.tts.speak(std::move(text)));
}

// Called from several signals and after each start or stop, so it must do no harm when repeated:
// without ownership, or while something sounds, it returns.
void HelperChatController::releaseIfIdle() {
    PlaybackCoordinator& coordinator = _devices.playback.coordinator();
    if (_playbackStarting || !coordinator.isOwner(playbackOwnerId) || isAudible()) {
        return;
    }
    clearPlaying();
    coordinator.release(playbackOwnerId);
}

// Another owner took playback, or it was released. The stops are launched because a slot cannot
// await them, and the playing mark goes without waiting for them.
void HelperChatController::onCoordinatorChanged() {
    if (_devices.playback.coordinator().isOwner(playbackOwnerId)) {
        return;
    }
    if (_player) {
        launch(_player->stop());
    }
    if (_devices.tts.isActive()) {
        launch(_devices.tts.stop());
    }
    clearPlaying();
}

void HelperChatController::clearPlaying() {
    if (_playingTurnId) {
        _playingTurnId.reset();
        emit changed();
    }
}

} // namespace orvel
