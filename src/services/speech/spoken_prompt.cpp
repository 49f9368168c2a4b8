/*
 * Reads interface texts aloud for one owner of playback. A reading claims playback, sets up the
 * speech service and speaks, and checks between these waits whether it is still wanted. Stopping,
 * losing playback or starting a newer reading makes the older one give up.
 */
#include "services/speech/spoken_prompt.h"

#include "services/speech/tts_service.h"
#include "utils/async.h"

namespace orvel {

bool phoneLimitsHasVoiceFor(const TtsService& tts, const QString& uiLanguage) {
    return tts.canSpeak(ttsLocaleFor(uiLanguage));
}

void sharedMegaphonePrimeTtsIfIdle(TtsService& tts, const QString& uiLanguage) {
    if (!tts.isActive()) {
        launch(tts.initialize(ttsLocaleFor(uiLanguage)));
    }
}

QCoro::Task<bool> phoneLimitsSpeakText(TtsService& tts, QString text, SpeechPreferences preferences,
                                       std::function<bool()> stillWanted) {
    // An empty text counts as speech that did not begin, so read() gives its claim back.
    if (text.isEmpty()) {
        co_return false;
    }
    co_await guarded(&tts, tts.initialize(ttsLocaleFor(preferences.uiLanguage)));
    // Asked again after each wait, so that an outdated reading does not change the rate or voice
    // for a newer one.
    if (stillWanted()) {
        co_await guarded(&tts, tts.setSpeechRate(preferences.rate));
    }
    if (stillWanted()) {
        co_await guarded(&tts, tts.setVoiceNamed(preferences.voiceName));
    }
    co_return stillWanted() && co_await tts.speak(text);
}

SpokenPrompt::SpokenPrompt(TtsService& tts, PlaybackCoordinator& coordinator,
                           QString playbackOwnerId)
    : _tts(&tts), _owner(coordinator, std::move(playbackOwnerId)) {
    connect(&_owner, &PlaybackOwner::playbackInterrupted, this, [this] {
        // Must be asked before the text is reset, as it compares that text with what the service
        // is speaking.
        if (isOurSpeech()) {
            launch(_tts->stop());
        }
        _spokenText.reset();
    });
}

SpokenPrompt::~SpokenPrompt() {
    stop();
}

void SpokenPrompt::speak(const QString& text, const SpeechPreferences& preferences) {
    launch(read(text, preferences));
}

void SpokenPrompt::stop() {
    if (_tts && _owner.ownsPlayback()) {
        launch(_tts->stop());
    }
    _spokenText.reset();
    _owner.releasePlaybackIfOwner();
}

bool SpokenPrompt::isOurSpeech() const {
    return _tts && _tts->isActive() && _spokenText == _tts->currentText();
}

QCoro::Task<> SpokenPrompt::read(QString text, SpeechPreferences preferences) {
    _owner.claimPlayback();
    _spokenText = text;
    // Each reading takes the next number: once reading 2 starts, reading 1 no longer matches. The
    // QPointer covers the prompt being destroyed during a wait.
    const auto stillWanted = [self = QPointer(this), generation = ++_generation] {
        return self && self->_generation == generation && self->_owner.ownsPlayback();
    };
    // The second check guards the members: a reading that was overtaken must not clear the newer
    // text or release its claim.
    if (!co_await phoneLimitsSpeakText(*_tts, text, preferences, stillWanted) && stillWanted()) {
        _spokenText.reset();
        _owner.releasePlaybackIfOwner();
    }
}

} // namespace orvel
