/*
 * Draws a pill whose icon, border and tooltip follow one flag and one accent colour. A tap does
 * not change the flag: it only runs the callback, and the owner answers with `setShowingText`. The
 * setters and language changes all end in `refresh`, which sets the whole look again from the
 * stored state.
 */
#include "views/speech/playback_text_toggle.h"

#include "views/kit/controls/pills.h"

namespace orvel {
namespace {

constexpr int leastSide = 44;

} // namespace

PlaybackTextToggle::PlaybackTextToggle(const Ui& ui, const QColor& color, Callback onToggle)
    : Tappable({.minHeight = leastSide, .onTap = std::move(onToggle)}),
      _ui(ui),
      _color(color),
      _icon(iconView(Icon::Subtitles, 20)),
      _label(label({}, type::labelLarge.sized(13).semiBold(), 1)) {
    setLayout(row({.padding = {12, 0}, .justify = Align::Center},
                  {new HeaderPill(new HeaderPillLine({_icon, gap(6), _label}))}));
    ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        // A transport row keeps its controls' places in every language, but the toggle's own word
        // reads in the language's direction, led by its icon.
        setLayoutDirection(l10n.layoutDirection());
        refresh();
    });
}

void PlaybackTextToggle::setShowingText(bool showing) {
    if (std::exchange(_showingText, showing) != showing) {
        refresh();
    }
}

void PlaybackTextToggle::setAccent(const QColor& color) {
    if (std::exchange(_color, color) != color) {
        refresh();
    }
}

void PlaybackTextToggle::refresh() {
    const AppLocalizations& l10n = _ui.l10n();
    _icon->setIcon(_showingText ? Icon::Subtitles : Icon::SubtitlesOffOutlined);
    _icon->setColor(_color);
    _label->setText(l10n.textLabel());
    _label->setColor(_color);
    // The tooltip names what a tap will do, while the icon shows how things are now: with the text
    // showing, it offers to hide it.
    setTooltip(_showingText ? l10n.hideText() : l10n.showText());
    setDecoration({.radius = 16, .border = _showingText ? _color : QColor(), .borderWidth = 1.5});
}

} // namespace orvel
