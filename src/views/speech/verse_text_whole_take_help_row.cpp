/*
 * Shows a help line beside a button that speaks a longer text through `SpokenPrompt`. The button
 * is shown only while there is a voice for the interface language, which is checked again when the
 * service's voices change.
 */
#include "views/speech/verse_text_whole_take_help_row.h"

#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/playback/playback_services.h"
#include "services/speech/speech_services.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/speech/read_aloud_context.h"

namespace orvel {

// Keeps references to the context and the service, so both must outlive the row. `_prompt` is
// built from `_tts`, which must stay declared before it.
VerseTextWholeTakeHelpRow::VerseTextWholeTakeHelpRow(const ReadAloudContext& app,
                                                     const QString& helpText, QString spokenText)
    : _app(app),
      _tts(app.speech.sharedRuntimeInstance()),
      _spokenText(std::move(spokenText)),
      _prompt(_tts, app.playback.coordinator(), u"verseTextWholeTakeHelp"_s),
      _listen(new IconButton(
          {.icon = Icon::Campaign, .color = colors::primary, .onTap = [this] { speak(); }})),
      _help(label(helpText, type::bodyMedium.sized(13).muted())),
      _refresher(app.ui, this, [this] { refresh(); }) {
    setLayout(row({_listen, expanded(_help)}));
    _refresher.on(&_tts, &TtsService::voicesChanged);
    sharedMegaphonePrimeTtsIfIdle(_tts, app.state.settings().uiLanguage());
}

void VerseTextWholeTakeHelpRow::setTexts(const QString& helpText, QString spokenText) {
    _help->setText(helpText);
    // Needs no refresh, since the spoken text is read only on a tap.
    _spokenText = std::move(spokenText);
}

void VerseTextWholeTakeHelpRow::speak() {
    // Settings are read at each tap, so a changed language, voice or rate applies to the next one.
    const SettingsStore& settings = _app.state.settings();
    _prompt.speak(_spokenText,
                  {settings.uiLanguage(), settings.ttsVoiceName(), settings.ttsSpeechRate()});
}

void VerseTextWholeTakeHelpRow::refresh() {
    setShown(*_listen, phoneLimitsHasVoiceFor(_tts, _app.state.settings().uiLanguage()));
    _listen->setTooltip(_app.l10n().welcomeHearAgain());
}

} // namespace orvel
