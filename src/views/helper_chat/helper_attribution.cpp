/*
 * Builds the attribution as a muted label when there is no address, or as an underlined text
 * button that opens it; the choice is made once, in the constructor.
 */
#include "views/helper_chat/helper_attribution.h"

#include "platform/desktop/desktop_shell.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

HelperAttribution::HelperAttribution(const Ui& ui, DesktopShell& desktop, const QString& address) {
    if (address.isEmpty()) {
        auto* text = label({}, type::bodySmall.muted());
        setLayout(centered(text));
        ui.onLanguage(
            this, [text](const AppLocalizations& l10n) { text->setText(l10n.helperPoweredBy()); });
        // A widget takes one layout, so the button's must not be set on top of the label's.
        return;
    }
    // The tap handler copies the address but only refers to the desktop, which has to outlive this
    // button.
    auto* link = new Button({.kind = ButtonKind::Text,
                             .color = colors::onSurfaceVariant,
                             .height = 32,
                             .style = type::bodySmall.underlined(),
                             .onTap = [&desktop, address] { desktop.openWebAddress(address); }});
    setLayout(centered(link));
    ui.onLanguage(this,
                  [link](const AppLocalizations& l10n) { link->setText(l10n.helperPoweredBy()); });
}

} // namespace orvel
