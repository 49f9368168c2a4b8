#include "screens/brief/brief_reading.h"

#include "models/content_text/html_text.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "screens/brief/brief_context.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/html_build.h"
#include "views/content_views/otn_rich_content.h"
#include "views/speech/tts_controls.h"
#include "views/speech/voice_picker.h"

namespace orvel {

/// The headings of the brief's sections, in the interface language, read apart from the
/// catalogue so that a worker can write the brief's HTML.
struct BriefSectionLabels {
    QString stakeholders;
    QString audience;
    QString approach;
    QString style;
    QString keyTerms;
    QString culturalAdaptations;
};

namespace {

/// Up to this many characters in all, a brief's text is made at once, for its first picture to
/// show it; a longer one is made on a worker, as turning it into the text read aloud takes a frame
/// or more.
constexpr qsizetype mostCharactersMadeInPlace = 20'000;

BriefSectionLabels sectionLabels(const AppLocalizations& l10n) {
    return {.stakeholders = l10n.briefSectionStakeholders(),
            .audience = l10n.briefSectionAudience(),
            .approach = l10n.briefSectionApproach(),
            .style = l10n.briefSectionStyle(),
            .keyTerms = l10n.briefSectionKeyTerms(),
            .culturalAdaptations = l10n.briefSectionCulturalAdaptations()};
}

qsizetype charactersOf(const QStringList& items) {
    qsizetype characters = 0;
    for (const QString& item : items) {
        characters += item.size();
    }
    return characters;
}

/// What the brief's fields hold, counted without reading them.
qsizetype charactersOf(const TranslationBrief& brief) {
    return charactersOf(brief.stakeholders) + charactersOf(brief.keyTerms) +
           charactersOf(brief.culturalAdaptations) + brief.targetAudience.size() +
           brief.translationPhilosophy.size() + brief.styleRegister.size();
}

void writeTextSection(QString& html, const QString& label, const QString& text) {
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        html +=
            u"<h3>"_s + escapeHtmlText(label) + u"</h3><p>"_s + escapeHtmlText(trimmed) + u"</p>"_s;
    }
}

QString briefHtml(const TranslationBrief& brief, const BriefSectionLabels& labels) {
    QString html;
    writeHtmlListSection(html, labels.stakeholders, brief.stakeholders);
    writeTextSection(html, labels.audience, brief.targetAudience);
    writeTextSection(html, labels.approach, brief.translationPhilosophy);
    writeTextSection(html, labels.style, brief.styleRegister);
    writeHtmlListSection(html, labels.keyTerms, brief.keyTerms);
    writeHtmlListSection(html, labels.culturalAdaptations, brief.culturalAdaptations);
    return html;
}

/// The brief's HTML and the plain text that is read aloud from it.
std::pair<QString, QString> briefTexts(const TranslationBrief& brief,
                                       const BriefSectionLabels& labels, const QString& language) {
    QString html = briefHtml(brief, labels);
    QString spoken = htmlToPlainText(html, {.contentLanguage = language});
    return {std::move(html), std::move(spoken)};
}

} // namespace

QString briefReadAloudHtml(const TranslationBrief& brief, const AppLocalizations& l10n) {
    return briefHtml(brief, sectionLabels(l10n));
}

QCoro::Task<QString> briefCopiedText(TranslationBrief brief, const AppLocalizations& l10n) {
    return offThread([brief = std::move(brief), labels = sectionLabels(l10n)] {
        return htmlToPlainText(briefHtml(brief, labels), {.forSpeech = false});
    });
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
    const QString language = _app.state.settings().uiLanguage();
    // The page is drawn again for news of the connection and the like: a long brief's text, made
    // or on its way, stays as it is.
    if (_brief == brief && _language == language) {
        return;
    }
    _brief = brief;
    _language = language;
    const BriefSectionLabels labels = sectionLabels(_app.l10n());
    const quint64 generation = ++_briefGeneration;
    if (charactersOf(brief) <= mostCharactersMadeInPlace) {
        auto [html, spoken] = briefTexts(brief, labels, language);
        takeTexts(std::move(html), std::move(spoken));
        return;
    }
    // Until it comes, the page shows no text and there is nothing to read.
    takeTexts({}, {});
    _making = true;
    launch(makeTexts(brief, labels, language, generation));
}

QCoro::Task<> BriefReading::makeTexts(TranslationBrief brief, BriefSectionLabels labels,
                                      QString language, quint64 generation) {
    auto [html, spoken] =
        co_await guarded(this, offThread([brief = std::move(brief), labels = std::move(labels),
                                          language = std::move(language)] {
                             return briefTexts(brief, labels, language);
                         }));
    if (generation != _briefGeneration) {
        co_return;
    }
    takeTexts(std::move(html), std::move(spoken));
    emit textChanged();
}

void BriefReading::takeTexts(QString html, QString spoken) {
    _making = false;
    _html = std::move(html);
    // A reading of the words that go, as when a translation takes their place, ends with them:
    // its sentences are not those of the words that come.
    if (spoken != _speech.text()) {
        _speech.stopForLeaving();
    }
    _speech.setText(std::move(spoken));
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
    return textShown() && !_making ? new OtnRichContent(_app.ui, _app.tts, textOptions()) : nullptr;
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
