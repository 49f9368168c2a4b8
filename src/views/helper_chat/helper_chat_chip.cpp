#include "views/helper_chat/helper_chat_chip.h"

#include "views/kit/ui.h"

namespace orvel {

HelperChatChip::HelperChatChip(Callback onTap)
    : Chip({.icon = Icon::Forum,
            .color = colors::primary,
            .style = type::labelLarge.bold(),
            .onTap = std::move(onTap)}) {
    onLanguageOnceShown(this, [this](const AppLocalizations& l10n) {
        setText(l10n.helperChat());
        setTooltip(l10n.helperOpen());
        // Read out as what it does, not as its short label.
        setAccessibleName(l10n.helperOpen());
    });
}

} // namespace orvel
