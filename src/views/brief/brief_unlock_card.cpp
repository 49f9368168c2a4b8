/*
 * Holds the rule for when a brief should be asked for, and builds the card that asks. The card
 * does not apply the rule itself: it shows the caller's message and runs the caller's callbacks.
 */
#include "views/brief/brief_unlock_card.h"

#include "providers/assist/assist_store.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/ui.h"

namespace orvel {

bool shouldShowBriefUnlock(const AssistStore& assist, bool backendConfigured) {
    return assist.assistConfigured(backendConfigured) && !assist.hasMinimalBrief() &&
           assist.canEditActiveBrief();
}

BriefUnlockCard::BriefUnlockCard(BriefUnlockCardOptions options) : Surface(cardDecoration) {
    auto* message = label(options.message, type::titleSmall);
    auto* quickStart = new Button(
        {.icon = Icon::Bolt, .kind = ButtonKind::Tonal, .onTap = std::move(options.onQuickStart)});
    // Stays null when the options carry no dismiss action, which is why the language callback
    // below tests it before setting a tooltip.
    IconButton* dismiss = nullptr;
    if (options.onDismiss) {
        dismiss = new IconButton({.icon = Icon::Close,
                                  .color = colors::onSurfaceVariant,
                                  .iconSize = 20,
                                  .onTap = std::move(options.onDismiss)});
    }
    setLayout(column(
        {.padding = 16, .spacing = 12},
        {row({.spacing = 12}, {new IconView({.icon = Icon::AutoAwesome, .color = colors::primary}),
                               expanded(message), dismiss}),
         aligned(Align::Start, quickStart)}));
    // Neither button has words until this runs. The pointers are captured by value, as the locals
    // are gone by the time the language changes.
    onLanguageOnceShown(this, [quickStart, dismiss](const AppLocalizations& l10n) {
        quickStart->setText(l10n.briefQuickStartButton());
        if (dismiss) {
            dismiss->setTooltip(l10n.dismissTooltip());
        }
    });
}

} // namespace orvel
