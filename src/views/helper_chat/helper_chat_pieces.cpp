/*
 * Builds small widgets of the chat, each put together wholly in its constructor. None keeps
 * members for its children: the language callbacks capture the pointers and set the words on them.
 * The callbacks are tied to the widget that owns those children.
 */
#include "views/helper_chat/helper_chat_pieces.h"

#include "platform/desktop/desktop_shell.h"
#include "views/assist/ai_wait_indicator.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {
namespace {

constexpr int connectingMarkSize = 48;

} // namespace

HelperConnecting::HelperConnecting(const Ui& ui) {
    auto* mark = new PulsingFade(new IconView(
        {.icon = Icon::ChatBubbleOutline, .size = connectingMarkSize, .color = colors::primary}));
    auto* wait = new AiWaitIndicator(ui, {.indicator = mark,
                                          .label = ui.l10n().helperConnecting(),
                                          .axis = Qt::Vertical,
                                          .gap = 16});
    setLayout(centered(wait));
    ui.onLanguage(this, [wait](const AppLocalizations& l10n) {
        // The second and third labels stay empty, as when the indicator was made: this wait gets
        // no words for being slow and no cancel.
        wait->setLabels(l10n.helperConnecting(), {}, {});
    });
}

HelperAttribution::HelperAttribution(const Ui& ui, DesktopShell& desktop, const QString& address) {
    if (address.isEmpty()) {
        auto* text = label({}, type::bodySmall.muted());
        setLayout(centered(text));
        ui.onLanguage(
            this, [text](const AppLocalizations& l10n) { text->setText(l10n.helperPoweredBy()); });
        // The label already fills the widget's one layout, so the button is made only when there
        // is an address.
        return;
    }
    // Keeps its own copy of the address, since the constructor's argument may be gone by the time
    // of a tap.
    auto* link = new Button({.kind = ButtonKind::Text,
                             .color = colors::onSurfaceVariant,
                             .height = 32,
                             .style = type::bodySmall.underlined(),
                             .onTap = [&desktop, address] { desktop.openWebAddress(address); }});
    setLayout(centered(link));
    ui.onLanguage(this,
                  [link](const AppLocalizations& l10n) { link->setText(l10n.helperPoweredBy()); });
}

// The close button only runs `onDismiss`: nothing here hides the note, so whoever shows it has to
// take it away.
HelperWorkArrivedNote::HelperWorkArrivedNote(Callback onDismiss)
    : Surface({.color = colors::secondaryContainer, .radius = 12}) {
    auto* text = label({}, type::bodyMedium.colored(colors::onSecondaryContainer));
    auto* dismiss = new IconButton({.icon = Icon::Close,
                                    .color = colors::onSecondaryContainer,
                                    .iconSize = 20,
                                    .size = 40,
                                    .onTap = std::move(onDismiss)});
    setLayout(row(
        {.padding = {12, 0, 4, 0}, .spacing = 8},
        {new IconView(
             {.icon = Icon::MarkUnreadChatAlt, .size = 20, .color = colors::onSecondaryContainer}),
         expanded(text), dismiss}));
    // The constructor is given no Ui, so the words come through the hook that needs only the
    // widget; until it runs, the text is empty and the button has no tooltip.
    onLanguageOnceShown(this, [text, dismiss](const AppLocalizations& l10n) {
        text->setText(l10n.helperWorkArrived());
        dismiss->setTooltip(l10n.dismissTooltip());
    });
}

} // namespace orvel
