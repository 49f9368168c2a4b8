/*
 * Lays out an icon, a line of text and a close button on a coloured surface. The note doesn't take
 * itself away: a tap on the button only runs the callback from the constructor, and its owner does
 * the rest.
 */
#include "views/helper_chat/helper_work_arrived_note.h"

#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/ui.h"

namespace orvel {

HelperWorkArrivedNote::HelperWorkArrivedNote(Callback onDismiss)
    : Surface({.color = colors::secondaryContainer, .radius = 12}) {
    auto* text = label({}, type::bodyMedium.colored(colors::onSecondaryContainer));
    auto* dismiss = new IconButton({.icon = Icon::Close,
                                    .color = colors::onSecondaryContainer,
                                    .iconSize = 20,
                                    .size = 40,
                                    .onTap = std::move(onDismiss)});
    // The right padding is smaller because the 40 wide button already leaves (40 - 20) / 2 = 10
    // around its icon.
    setLayout(row(
        {.padding = {12, 0, 4, 0}, .spacing = 8},
        {new IconView(
             {.icon = Icon::MarkUnreadChatAlt, .size = 20, .color = colors::onSecondaryContainer}),
         expanded(text), dismiss}));
    onLanguageOnceShown(this, [text, dismiss](const AppLocalizations& l10n) {
        text->setText(l10n.helperWorkArrived());
        dismiss->setTooltip(l10n.dismissTooltip());
    });
}

} // namespace orvel
