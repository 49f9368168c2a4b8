/*
 * Lays out an icon, a bold heading, a text and a close button in one band, and set() fills and
 * shows it. The close button only runs the given callback; hiding is left to the owner's next
 * set().
 */
#include "screens/refine/context_chip.h"

#include "l10n/display_text.h"
#include "screens/refine/shown_text.h"
#include "utils/text.h"

#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"

namespace orvel {

ContextChip::ContextChip(const Ui& ui, const ContextChipOptions& options)
    : Surface({.color = faded(options.tint, 80 / 255.0)}),
      _heading(label({}, type::bodySmall.bold().colored(options.iconColor), 1)),
      _text(label({}, options.style, 2)) {
    auto* close =
        new IconButton({.icon = Icon::Close, .iconSize = 18, .size = 44, .onTap = options.onClose});
    setLayout(
        row({.padding = {24, 2, 10, 2}, .spacing = 8, .maxWidth = readingWidth},
            {iconView(options.icon, 14, options.iconColor), _heading, expanded(_text), close}));
    ui.onLanguage(this,
                  [close](const AppLocalizations& l10n) { close->setTooltip(l10n.closeButton()); });
    hide();
}

void ContextChip::set(const std::optional<QString>& text, const QString& heading) {
    // Cleaning comes before isolating, as it could otherwise strip the marks that the isolation
    // adds.
    _heading->setTextOrHide(withReferencesIsolated(printableName(heading)));
    _text->setText(printableName(shownText(text.value_or(QString()))));
    // Presence decides, not length: an empty string still shows the chip.
    setShown(*this, text.has_value());
}

} // namespace orvel
