/*
 * Runs one dictation at a time over a shared recogniser and emits the field's text as words come
 * in. start() launches listen(), which moves the phase from preparing through opening to open,
 * while onStatus() and onError() bring it back. Because listen() suspends in between, the
 * generation number tells it whether a later start or end() has replaced it.
 */
#include "services/speech/voice_typing.h"

#include "services/speech/dictation.h"
#include "services/speech/speech_services.h"
#include "services/system/screen_wake_service.h"
#include "utils/async.h"

namespace orvel {

VoiceTyping::VoiceTyping(SpeechServices& speech)
    : _recognizer(&speech.recognizer()), _screenWake(speech.screenWake()) {
    connect(_recognizer, &SpeechRecognizer::statusChanged, this, &VoiceTyping::onStatus);
    connect(_recognizer, &SpeechRecognizer::errorOccurred, this, &VoiceTyping::onError);
    launch(initialize());
}

VoiceTyping::~VoiceTyping() {
    if (_phase != Phase::idle && _recognizer) {
        launch(_recognizer->cancel());
    }
}

QCoro::Task<> VoiceTyping::initialize() {
    _available = co_await guarded(this, _recognizer->initialize());
    emit changed();
}

bool VoiceTyping::isAvailable(const QString& uiLanguage) const {
    return _available && _recognizer->supportsLocale(ttsLocaleFor(uiLanguage));
}

void VoiceTyping::start(const QString& fieldText, const QString& uiLanguage,
                        std::optional<std::chrono::milliseconds> pauseFor) {
    if (isAvailable(uiLanguage)) {
        const bool needsBlank = !fieldText.isEmpty() && !fieldText.endsWith(u' ');
        launch(listen(needsBlank ? QString(fieldText + u' ') : fieldText, uiLanguage, pauseFor));
    }
}

QCoro::Task<> VoiceTyping::listen(QString prefix, QString uiLanguage,
                                  std::optional<std::chrono::milliseconds> pauseFor) {
    // Holds a QPointer because results may arrive after this object is gone. If this call makes
    // the generation 5, a second start makes it 6, and the first call then sees 6 != 5 and stops
    // without touching the phase.
    const auto superseded = [self = QPointer(this), generation = ++_generation] {
        return !self || self->_generation != generation;
    };
    _phase = Phase::preparing;
    setListening(true);
    // The pause also lets the last statuses of an earlier dictation go by.
    const bool cancelled = co_await guarded(this, cancelDictationBestEffort(*_recognizer));
    if (superseded()) {
        co_return;
    }
    if (!cancelled) {
        end();
        co_return;
    }

    const auto onResult = [this, prefix, superseded](const SpeechRecognitionResult& result) {
        if (!superseded()) {
            emit textDictated(prefix + result.recognizedWords);
        }
        // Asked again, since a slot of textDictated may have cancelled or destroyed this object.
        if (result.isFinal && !superseded()) {
            setListening(false);
        }
    };
    _phase = Phase::opening;
    try {
        co_await guarded(
            this, listenForDictation(*_recognizer, onResult, uiLanguage, {pauseFor, superseded}));
        if (!superseded()) {
            _phase = Phase::open;
        }
    } catch (const std::exception&) {
        if (!superseded()) {
            end();
        }
    }
}

QCoro::Task<> VoiceTyping::stop() {
    if (_phase != Phase::open) {
        cancel();
        return readyTask();
    }
    // Phase and generation stay as they are, so the final result still gets through the check in
    // listen().
    setListening(false);
    return _recognizer->stop();
}

void VoiceTyping::cancel() {
    if (_phase != Phase::idle) {
        launch(_recognizer->cancel());
        end();
    }
}

void VoiceTyping::onStatus(SpeechRecognizerStatus status) {
    if (_phase != Phase::open || status == SpeechRecognizerStatus::listening) {
        return;
    }
    if (status == SpeechRecognizerStatus::done) {
        _phase = Phase::idle;
    }
    setListening(false);
}

void VoiceTyping::onError(const SpeechRecognitionError& error) {
    // While opening, a recoverable error is left alone so that the attempt can go on.
    if (_phase == Phase::open ||
        (_phase == Phase::opening && !isRecoverableDictationListenError(error))) {
        end();
    }
}

void VoiceTyping::end() {
    // Invalidates the running listen() and its result callback. setListening() comes last because
    // a slot of changed() may call start(), whose new phase must not be overwritten.
    ++_generation;
    _phase = Phase::idle;
    setListening(false);
}

void VoiceTyping::setListening(bool listening) {
    if (std::exchange(_listening, listening) != listening) {
        _screenWake.hold(this, listening);
        emit changed();
    }
}

} // namespace orvel
