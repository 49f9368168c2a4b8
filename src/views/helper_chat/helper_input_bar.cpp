/*
 * Couples a text field, a send button and a dictation button through refresh(), which derives what
 * shows from the field's text and the state of the voice typing. Typed and dictated words meet in
 * the same field, so both leave through send(), which hands over the trimmed text, empties the
 * field and ends the dictation.
 */
#include "views/helper_chat/helper_input_bar.h"

#include "utils/text.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"

#include <QEvent>

namespace orvel {
namespace {

constexpr int fieldMaxLines = 4;

} // namespace

HelperInputBar::HelperInputBar(const Ui& ui, SpeechServices& speech,
                               std::function<void(QString)> onSend)
    : _ui(ui),
      _onSend(std::move(onSend)),
      _voiceTyping(speech),
      _field(new TextField({.maxLines = fieldMaxLines,
                            .enterSubmits = true,
                            .rounded = true,
                            .autofocus = true,
                            .onSubmit = [this] { send(); }})),
      _send(new IconButton(
          {.icon = Icon::Send, .kind = ButtonKind::Filled, .onTap = [this] { send(); }})),
      _voice(new IconButton({.onTap = [this] { toggleListening(); }})) {
    // Aligned to the end, so that the buttons stay level with the last line as the field grows to
    // its four lines.
    setLayout(row({.padding = {12, 4}, .spacing = 8, .align = Align::End},
                  {expanded(_field), _send, _voice}));
    connect(_field, &TextField::textChanged, this, &HelperInputBar::refresh);
    connect(&_voiceTyping, &VoiceTyping::changed, this, &HelperInputBar::refresh);
    connect(&_voiceTyping, &VoiceTyping::textDictated, _field, &TextField::setText);
    // Besides the words, the language decides whether dictation is available, so the buttons are
    // worked out again too.
    ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        _field->setHint(l10n.helperInputHint());
        _send->setTooltip(l10n.sendTooltip());
        refresh();
    });
}

void HelperInputBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        refresh();
    }
}

// Reached from the Enter key and from the button. A field of spaces alone trims to nothing and is
// left as it is.
void HelperInputBar::send() {
    const QString text = trim(_field->text());
    if (text.isEmpty() || !isEnabled()) {
        return;
    }
    _onSend(text);
    _field->setText({});
    // Words still on their way belong to the question that has gone.
    _voiceTyping.cancel();
}

void HelperInputBar::toggleListening() {
    if (!isEnabled()) {
        return;
    }
    if (_voiceTyping.isListening()) {
        _voiceTyping.cancel();
    } else {
        // Dictation starts from what the field already holds.
        _voiceTyping.start(_field->text(), _ui.localization.language(), std::nullopt);
    }
}

void HelperInputBar::refresh() {
    const AppLocalizations& l10n = _ui.l10n();
    const bool hasText = !isBlank(_field->text());
    const bool listening = _voiceTyping.isListening();
    // Text takes precedence over listening: with words in the field the send button shows even
    // while dictation runs. In an empty field a running dictation keeps its stop button, whatever
    // isAvailable() says.
    _send->setVisible(hasText);
    _voice->setVisible(!hasText &&
                       (listening || _voiceTyping.isAvailable(_ui.localization.language())));
    _voice->setIcon(listening ? Icon::Stop : Icon::Mic);
    _voice->setPressedState(listening);
    _voice->setColor(listening ? colors::error : colors::onSurfaceVariant);
    _voice->setTooltip(listening ? l10n.briefStopTooltip() : l10n.helperVoiceAsk());
}

} // namespace orvel
