#include "services/assist/brief_read_aloud.h"

#include "models/references/playback_speed.h"
#include "providers/settings/settings_store.h"
#include "services/speech/speech_locales.h"
#include "services/speech/spoken_prompt.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"

#include <algorithm>
#include <utility>

namespace orvel {

BriefReadAloud::BriefReadAloud(TtsService& tts, PlaybackCoordinator& playback,
                               SettingsStore& settings, QObject* parent)
    : QObject(parent),
      _tts(&tts),
      _settings(settings),
      _owner(playback, QString::fromLatin1(playbackOwnerId)),
      _voiceWasMissing(voiceMissing()) {
    connect(&tts, &TtsService::changed, this, &BriefReadAloud::onSpeechChanged);
    connect(&tts, &TtsService::voicesChanged, this, &BriefReadAloud::onSpeechChanged);
    connect(&_owner, &PlaybackOwner::playbackInterrupted, this, &BriefReadAloud::onInterrupted);
    // Whether a voice exists is known only once the service has been set up.
    sharedMegaphonePrimeTtsIfIdle(tts, settings.uiLanguage());
}

BriefReadAloud::~BriefReadAloud() {
    if (_tts && isOurText() && _tts->isActive()) {
        launch(_tts->stop());
    }
}

void BriefReadAloud::setText(QString text) {
    _text = std::move(text);
}

QString BriefReadAloud::locale() const {
    return ttsLocaleFor(_settings.uiLanguage());
}

bool BriefReadAloud::voiceMissing() const {
    return !_tts->canSpeak(locale());
}

bool BriefReadAloud::isOurText() const {
    return !_spokenText.isEmpty() && _tts->currentText() == _spokenText;
}

void BriefReadAloud::readFrom(int sentence) {
    launch(speakFrom(sentence));
}

QCoro::Task<> BriefReadAloud::speakFrom(int sentence) {
    TtsService& tts = *_tts;
    const QString text = _text;
    setResumeSentence(-1);
    _spokenText = text;
    _owner.claimPlayback();
    _reading = true;
    const quint64 start = ++_startGeneration;
    _starting = true;

    const QString speechLocale = locale();
    const bool ready = co_await guarded(this, tts.initialize(speechLocale));
    if (!ready || !_owner.ownsPlayback()) {
        endReading();
        co_return;
    }
    co_await guarded(this, tts.setLocale(speechLocale));
    co_await guarded(this, tts.setSpeechRate(_settings.ttsSpeechRate()));
    if (!_settings.ttsVoiceName().isEmpty()) {
        co_await guarded(this, tts.setVoiceNamed(_settings.ttsVoiceName()));
    }
    // Another player may have started while the service was being set up.
    if (!_owner.ownsPlayback()) {
        endReading();
        co_return;
    }
    const bool started = co_await guarded(
        this, sentence < 1 ? tts.speak(text) : tts.speak(text, {.fromSentence = sentence}));
    if (start != _startGeneration) {
        co_return;
    }
    _starting = false;
    if (!started || !tts.isActive()) {
        endReading();
    }
    emit controlsChanged();
}

void BriefReadAloud::togglePlay() {
    TtsService& tts = *_tts;
    if (tts.isPlaying() && isOurText()) {
        // Playback stays claimed, so that the next press carries on from here.
        setResumeSentence(std::max(tts.currentSentenceIndex(), 0));
        launch(tts.stop());
        return;
    }
    readFrom(std::max(_resumeSentence, 0));
}

void BriefReadAloud::cycleSpeed() {
    persistThenApplyRate(_settings.ttsSpeechRate(),
                         {.persist = [this](double rate) { _settings.setTtsSpeechRate(rate); },
                          .apply = [this](double rate) { launch(_tts->setSpeechRate(rate)); }});
    reSpeakIfPlaying();
    emit controlsChanged();
}

void BriefReadAloud::reSpeakIfPlaying() {
    if (_tts->isPlaying() && isOurText()) {
        readFrom(std::max(_tts->currentSentenceIndex(), 0));
    }
}

void BriefReadAloud::onSpeechChanged() {
    const TtsService& tts = *_tts;
    // Without a voice the text is always shown, and is not to be tapped.
    if (std::exchange(_voiceWasMissing, voiceMissing()) != voiceMissing()) {
        emit textChanged();
    }
    // While the service is being set up, it reports itself stopped.
    if (_reading && !_starting && _owner.ownsPlayback() && _resumeSentence < 0 && !tts.isActive()) {
        endReading();
    }
}

void BriefReadAloud::onInterrupted() {
    if (!_reading) {
        return;
    }
    _reading = false;
    setResumeSentence(-1);
    _starting = false;
    ++_startGeneration;
    if (isOurText()) {
        launch(_tts->stop());
    }
    emit controlsChanged();
}

void BriefReadAloud::stopForLeaving() {
    if (isOurText() && _tts->isActive()) {
        launch(_tts->stop());
    }
    setResumeSentence(-1);
    endReading();
}

void BriefReadAloud::endReading() {
    _reading = false;
    // A start still under way is abandoned.
    _starting = false;
    ++_startGeneration;
    _owner.releasePlaybackIfOwner();
    emit controlsChanged();
}

void BriefReadAloud::setResumeSentence(int sentence) {
    // Drawing a long brief's text again is what costs, and only the mark of this sentence is in it.
    if (std::exchange(_resumeSentence, sentence) != sentence) {
        emit textChanged();
    }
}

} // namespace orvel
