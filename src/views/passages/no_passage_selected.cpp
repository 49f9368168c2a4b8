/*
 * Builds one centred column, an icon in a tinted circle, a heading, a message and a full-width
 * button, and keeps hold of the message label alone. The heading and the button have no text until
 * the language callback fills them in. The message is the caller's own text, which that callback
 * leaves as it is, so after a change of language the caller has to pass a new one to `setMessage`.
 */
#include "views/passages/no_passage_selected.h"

#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "views/context/navigator.h"
#include "views/context/view_context.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/scroll_column.h"

namespace orvel {

NoPassageSelected::NoPassageSelected(const ViewContext& app, Icon icon, const QString& message)
    : _message(new Label(
          {.text = message, .style = type::bodyMedium.muted(), .align = TextAlign::Center})) {
    auto* picture =
        new IconView({.icon = icon,
                      .size = 64,
                      .color = colors::primary,
                      .boxSize = 112,
                      .box = {.color = faded(colors::primary, 0.1), .radius = fullyRound}});
    auto* heading =
        new Label({.style = type::titleMedium.sized(18).semiBold(), .align = TextAlign::Center});
    // The tap keeps a reference to the navigator, which therefore has to outlive this widget.
    auto* choose = new Button({
        .icon = Icon::MenuBook,
        .height = 56,
        .fullWidth = true,
        .onTap = [&navigator = app.navigator] { navigator.showTab(tabIndex::choose); },
    });
    setLayout(column({new ScrollColumn(
        {.padding = 32, .justify = Align::Center, .maxWidth = 420},
        {aligned(Align::Center, picture), gap(16), heading, gap(8), _message, gap(32), choose})}));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    app.ui.onLanguage(this, [heading, choose](const AppLocalizations& l10n) {
        heading->setText(l10n.choosePassageFirst());
        choose->setText(l10n.choosePassageButton());
    });
}

void NoPassageSelected::setMessage(const QString& message) {
    _message->setText(message);
}

} // namespace orvel
