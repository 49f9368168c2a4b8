/*
 * Makes a button that explains the missing voice when pressed, and a row that holds only that
 * button.
 */
#include "views/speech/no_voice_button.h"

#include "utils/literals.h"
#include "views/speech/playback_notices.h"

namespace orvel {

NoVoiceButton::NoVoiceButton(const Ui& ui, const QColor& color)
    : IconButton({.icon = Icon::VoiceOverOff, .kind = ButtonKind::Filled, .onTap = [ui] {
                      showVoiceMissingMessage(ui);
                  }}) {
    setObjectName(u"noVoiceButton"_s);
    setAccent(color);
    ui.onLanguage(this,
                  [this](const AppLocalizations& l10n) { setTooltip(l10n.ttsVoiceUnavailable()); });
}

void NoVoiceButton::setAccent(const QColor& color) {
    setColor(faded(color, 0.15), color);
}

// The base class is built before `_button`, so the button is made by the public constructor and
// its one pointer handed to both.
NoVoiceRow::NoVoiceRow(NoVoiceButton* button)
    : AdaptiveControlRow({.pack = AdaptiveRowPack::Center}, {{.view = button}}), _button(button) {}

} // namespace orvel
