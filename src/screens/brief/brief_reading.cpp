#include "screens/brief/brief_reading.h"

#include "models/content_text/html_text.h"
#include "models/references/playback_speed.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "screens/brief/brief_context.h"
#include "services/speech/spoken_prompt.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/html_build.h"
#include "views/content_views/otn_rich_content.h"
#include "views/speech/tts_controls.h"
#include "views/speech/voice_picker.h"

namespace orvel {
namespace {

void writeTextSection(QString& html, const QString& label, const QString& text) {
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        html +=
            u"<h3>"_s + escapeHtmlText(label) + u"</h3><p>"_s + escapeHtmlText(trimmed) + u"</p>"_s;
    }
}

} // namespace

QString briefReadAloudHtml(const TranslationBrief& brief, const AppLocalizations& l10n) {
    QString html;
    writeHtmlListSection(html, l10n.briefSectionStakeholders(), brief.stakeholders);
    writeTextSection(html, l10n.briefSectionAudience(), brief.targetAudience);
    writeTextSection(html, l10n.briefSectionApproach(), brief.translationPhilosophy);
    writeTextSection(html, l10n.briefSectionStyle(), brief.styleRegister);
    writeHtmlListSection(html, l10n.briefSectionKeyTerms(), brief.keyTerms);
    writeHtmlListSection(html, l10n.briefSectionCulturalAdaptations(), brief.culturalAdaptations);
    return html;
}

BriefReading::BriefReading(const BriefContext& app, QWidget* page)
    : QObject(page),
      _app(app),
      _tts(&app.tts),
      _owner(app.playback, QString::fromLatin1(playbackOwnerId)),
      _voiceWasMissing(voiceMissing()),
      _controls(new TtsControls(app.ui, app.tts, {})),
      _refresher(app.ui, _controls, [this] { refreshControls(); }) {
    _refresher.on(&app.tts, &TtsService::changed);
    _refresher.on(&app.tts, &TtsService::voicesChanged);
    connect(&app.tts, &TtsService::changed, this, &BriefReading::onSpeechChanged);
    connect(&app.tts, &TtsService::voicesChanged, this, &BriefReading::onSpeechChanged);
    connect(&_owner, &PlaybackOwner::playbackInterrupted, this, &BriefReading::onInterrupted);
    // Whether a voice exists is known only once the service has been set up.
    sharedMegaphonePrimeTtsIfIdle(app.tts, app.state.settings().uiLanguage());
}

BriefReading::~BriefReading() {
    if (_tts && isOurText() && _tts->isActive()) {
        launch(_tts->stop());
    }
}

void BriefReading::setBrief(const TranslationBrief& brief) {
    const AppLocalizations& l10n = _app.l10n();
    _html = briefReadAloudHtml(brief, l10n);
    _text = htmlToPlainText(_html, {.contentLanguage = _app.state.settings().uiLanguage()});
    _refresher.request();
}

OtnRichContent* BriefReading::makeText() {
    if (!textShown()) {
        return nullptr;
    }
    OtnRichContentOptions options{.html = _html,
                                  .spokenText = _text,
                                  .spokenIndexOverride = _resumeSentence,
                                  .contentLanguage = _app.state.settings().uiLanguage()};
    if (!voiceMissing()) {
        options.onSentenceTap = [self = QPointer(this)](int sentence) {
            if (self) {
                launch(self->speakFrom(sentence));
            }
        };
    }
    return new OtnRichContent(_app.ui, _app.tts, std::move(options));
}

QString BriefReading::locale() const {
    return ttsLocaleFor(_app.state.settings().uiLanguage());
}

bool BriefReading::voiceMissing() const {
    return !_app.tts.canSpeak(locale());
}

bool BriefReading::isOurText() const {
    return !_spokenText.isEmpty() && _tts->currentText() == _spokenText;
}

QCoro::Task<> BriefReading::speakFrom(int sentence) {
    TtsService& tts = _app.tts;
    const SettingsStore& settings = _app.state.settings();
    const QString text = _text;
    _resumeSentence = -1;
    _spokenText = text;
    _owner.claimPlayback();
    _reading = true;
    const quint64 start = ++_startGeneration;
    _starting = true;
    emit textChanged();

    const QString speechLocale = locale();
    const bool ready = co_await guarded(this, tts.initialize(speechLocale));
    if (!ready || !_owner.ownsPlayback()) {
        endReading();
        co_return;
    }
    co_await guarded(this, tts.setLocale(speechLocale));
    co_await guarded(this, tts.setSpeechRate(settings.ttsSpeechRate()));
    if (!settings.ttsVoiceName().isEmpty()) {
        co_await guarded(this, tts.setVoiceNamed(settings.ttsVoiceName()));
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
    _refresher.request();
}

void BriefReading::togglePlay() {
    TtsService& tts = _app.tts;
    if (tts.isPlaying() && isOurText()) {
        // Playback stays claimed, so that the next press carries on from here.
        _resumeSentence = std::max(tts.currentSentenceIndex(), 0);
        launch(tts.stop());
        emit textChanged();
        return;
    }
    launch(speakFrom(std::max(_resumeSentence, 0)));
}

void BriefReading::cycleSpeed() {
    SettingsStore& settings = _app.state.settings();
    persistThenApplyRate(settings.ttsSpeechRate(),
                         {.persist = [&settings](double rate) { settings.setTtsSpeechRate(rate); },
                          .apply = [this](double rate) { launch(_app.tts.setSpeechRate(rate)); }});
    reSpeakIfPlaying();
    _refresher.request();
}

void BriefReading::reSpeakIfPlaying() {
    if (_app.tts.isPlaying() && isOurText()) {
        launch(speakFrom(std::max(_app.tts.currentSentenceIndex(), 0)));
    }
}

void BriefReading::showVoicePicker() {
    showTtsVoicePicker(_app.ui, _app.tts, _app.state.settings(),
                       {.onChanged = [self = QPointer(this)] {
                           if (self) {
                               self->reSpeakIfPlaying();
                           }
                       }});
}

void BriefReading::onSpeechChanged() {
    const TtsService& tts = _app.tts;
    // Without a voice the text is always shown, and is not to be tapped.
    if (std::exchange(_voiceWasMissing, voiceMissing()) != voiceMissing()) {
        emit textChanged();
    }
    // While the service is being set up, it reports itself stopped.
    if (_reading && !_starting && _owner.ownsPlayback() && _resumeSentence < 0 && !tts.isActive()) {
        endReading();
    }
}

void BriefReading::onInterrupted() {
    if (!_reading) {
        return;
    }
    _reading = false;
    _resumeSentence = -1;
    _starting = false;
    ++_startGeneration;
    if (isOurText()) {
        launch(_app.tts.stop());
    }
    emit textChanged();
}

void BriefReading::stopForLeaving() {
    if (isOurText() && _app.tts.isActive()) {
        launch(_app.tts.stop());
    }
    _resumeSentence = -1;
    endReading();
}

void BriefReading::endReading() {
    _reading = false;
    // A start still under way is abandoned.
    _starting = false;
    ++_startGeneration;
    _owner.releasePlaybackIfOwner();
    emit textChanged();
}

void BriefReading::refreshControls() {
    const SettingsStore& settings = _app.state.settings();
    const bool missing = voiceMissing();
    TtsControlsActions actions{.onCycleSpeed = [this] { cycleSpeed(); },
                               .onRestart = [this] { launch(speakFrom(0)); },
                               .onTogglePlayPause = [this] { togglePlay(); }};
    if (!_app.tts.voices().isEmpty()) {
        actions.onChangeVoice = [this] { showVoicePicker(); };
    }
    if (!missing) {
        actions.onToggleText = [this] {
            _textShown = !_textShown;
            _refresher.request();
            emit textChanged();
        };
    }
    _controls->setActions(std::move(actions));
    _controls->setState({.text = _text,
                         .locale = locale(),
                         .speechRate = settings.ttsSpeechRate(),
                         .textVisible = textShown(),
                         .isOwner = _reading && isOurText(),
                         .allowSpeedWhilePlaying = true});
}

} // namespace orvel
