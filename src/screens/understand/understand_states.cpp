/*
 * Builds what the study tab shows when it has nothing to list: a prompt with a tile for
 * downloading and one for translating, and a button that leads to the tab where items are pinned.
 * A tile takes all it shows from one options value, so the prompt sets both tiles anew when the
 * language or the connection changes. Whether a tile can be pressed follows from whether it was
 * given a callback.
 */
#include "screens/understand/understand_states.h"

#include "providers/settings/settings_store.h"
#include "views/context/navigator.h"
#include "views/context/view_context.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/flow_layout.h"

namespace orvel {
namespace {

constexpr int tileWidth = 132;
constexpr int tileIconSize = 40;
constexpr double tileFill = 0.10;
constexpr double tileBorder = 0.35;
// Replaces the asked colour on a tile without onTap, for its icon, word, fill and border alike.
constexpr QColor inactive = colors::outline;

} // namespace

ResourceActionButton::ResourceActionButton(const Options& options)
    : Tappable({}),
      _icon(iconView(options.icon, tileIconSize, options.color)),
      _label(new Label({.style = type::labelLarge.semiBold(), .align = TextAlign::Center})) {
    setLayout(column({.padding = {12, 20}, .spacing = 8, .align = Align::Center}, {_icon, _label}));
    setFixedWidth(tileWidth);
    set(options);
}

// Replaces everything at once: a field left out of the options falls back to its default instead
// of keeping its former value.
void ResourceActionButton::set(const Options& options) {
    const QColor color = options.onTap ? options.color : inactive;
    _icon->setIcon(options.icon);
    _icon->setColor(color);
    _label->setText(options.label);
    _label->setColor(color);
    setDecoration({.color = faded(color, tileFill),
                   .radius = 16,
                   .border = faded(color, tileBorder),
                   .borderWidth = 1.5});
    setOnTap(options.onTap);
    // A tile without a way to go is a button that cannot be used now, as a reader hears it,
    // rather than a frame around its word.
    setAvailable(bool(options.onTap));
    setAccessibleName(options.label);
}

// Both tiles start without options, and refresh() gives them their icon, word and press. The
// context is kept by reference and must outlive the prompt.
NoResourcesPrompt::NoResourcesPrompt(const ViewContext& app, Actions actions)
    : _app(app),
      _actions(std::move(actions)),
      _title(new Label({.style = type::titleMedium, .align = TextAlign::Center})),
      _download(new ResourceActionButton({})),
      _translate(new ResourceActionButton({})) {
    auto* tiles = new FlowLayout({.spacing = 16, .runSpacing = 16, .justify = Align::Center});
    tiles->addWidget(_download);
    tiles->addWidget(_translate);
    setLayout(column({.padding = {16, 32}, .spacing = 20}, {_title, tiles}));
    app.ui.onLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

void NoResourcesPrompt::setOnline(bool online) {
    if (online != _online) {
        _online = online;
        refresh();
    }
}

// Visibility is apart from what refresh() sets, so a hidden tile stays hidden when the language or
// the connection changes.
void NoResourcesPrompt::setOffersTranslate(bool offers) {
    _translate->setVisible(offers);
}

void NoResourcesPrompt::refresh() {
    const AppLocalizations& l10n = _app.l10n();
    _title->setText(l10n.noResourcesTitle());
    // Offline, the empty Callback makes set() ignore the primary colour passed here and turn the
    // tile grey.
    _download->set({.icon = _online ? Icon::CloudDownload : Icon::CloudOff,
                    .label = l10n.noResourcesDownload(),
                    .color = colors::primary,
                    .onTap = _online ? _actions.download : Callback()});
    _translate->set({.icon = Icon::Mic,
                     .label = l10n.navTranslate(),
                     .color = colors::tertiary,
                     .onTap = _actions.translate});
}

NoPinnedItemsHint::NoPinnedItemsHint(const ViewContext& app) {
    auto* button =
        new Button({.icon = Icon::PushPinOutlined, .kind = ButtonKind::Text, .onTap = [&app] {
                        app.navigator.showTab(tabIndex::understand);
                    }});
    app.ui.onLanguage(
        button, [button](const AppLocalizations& l10n) { button->setText(l10n.navUnderstand()); });
    setLayout(column({.padding = {16, 24}, .align = Align::Center}, {button}));
}

} // namespace orvel
