#include "screens/brief/brief_reading.h"

#include "models/content_text/html_text.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "screens/brief/brief_context.h"
#include "services/speech/tts_service.h"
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
      _speech(app.tts, app.playback, app.state.settings()),
      _controls(new TtsControls(app.ui, app.tts, {})),
      _refresher(app.ui, _controls, [this] { refreshControls(); }) {
    _refresher.on(&app.tts, &TtsService::changed);
    _refresher.on(&app.tts, &TtsService::voicesChanged);
    _refresher.on(&_speech, &BriefReadAloud::controlsChanged);
    connect(&_speech, &BriefReadAloud::textChanged, this, &BriefReading::textChanged);
}

void BriefReading::setBrief(const TranslationBrief& brief) {
    const AppLocalizations& l10n = _app.l10n();
    _html = briefReadAloudHtml(brief, l10n);
    _speech.setText(
        htmlToPlainText(_html, {.contentLanguage = _app.state.settings().uiLanguage()}));
    _refresher.request();
}

OtnRichContentOptions BriefReading::textOptions() {
    OtnRichContentOptions options{.html = _html,
                                  .spokenText = _speech.text(),
                                  .spokenIndexOverride = _speech.resumeSentence(),
                                  .contentLanguage = _app.state.settings().uiLanguage(),
                                  .escapedMarkupIsText = true};
    if (!voiceMissing()) {
        options.onSentenceTap = [self = QPointer(this)](int sentence) {
            if (self) {
                self->_speech.readFrom(sentence);
            }
        };
    }
    return options;
}

OtnRichContent* BriefReading::makeText() {
    return textShown() ? new OtnRichContent(_app.ui, _app.tts, textOptions()) : nullptr;
}

void BriefReading::updateText(OtnRichContent& text) {
    text.setReading(textOptions());
}

void BriefReading::showVoicePicker() {
    showTtsVoicePicker(_app.ui, _app.tts, _app.state.settings(),
                       {.onChanged = [self = QPointer(this)] {
                           if (self) {
                               self->_speech.reSpeakIfPlaying();
                           }
                       }});
}

void BriefReading::refreshControls() {
    const SettingsStore& settings = _app.state.settings();
    const bool missing = voiceMissing();
    TtsControlsActions actions{.onCycleSpeed = [this] { _speech.cycleSpeed(); },
                               .onRestart = [this] { _speech.readFrom(0); },
                               .onTogglePlayPause = [this] { _speech.togglePlay(); }};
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
    _controls->setState({.text = _speech.text(),
                         .locale = _speech.locale(),
                         .speechRate = settings.ttsSpeechRate(),
                         .textVisible = textShown(),
                         .isOwner = _speech.isReading() && _speech.isOurText(),
                         .allowSpeedWhilePlaying = true});
}

} // namespace orvel
