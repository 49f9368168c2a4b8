/*
 * Shows a strip with a message, an update button and a close button while the catalogue offers an
 * application release that has an address. The catalogue's change signal leads to refresh(), which
 * copies the offer into `_release` and shows or hides the strip, and both buttons act on that
 * copy. The texts follow the language on a separate path, through showTexts().
 */
#include "app/app_update_banner.h"

#include "app/app_scope.h"
#include "platform/desktop/desktop_shell.h"
#include "services/content/catalog/catalog_service.h"
#include "utils/literals.h"
#include "utils/remote_url.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

AppUpdateBanner::AppUpdateBanner(const AppScope& app)
    : Surface({.color = colors::primaryContainer}),
      _app(app),
      _message(label({}, type::titleSmall.colored(colors::onPrimaryContainer))),
      _update(new Button({.kind = ButtonKind::Text,
                          .contentColor = colors::onPrimaryContainer,
                          .height = 48,
                          .onTap =
                              [this] {
                                  // Only a web address goes to the system, whatever the
                                  // catalogue names.
                                  if (_release && isRemoteHttpUrl(_release->url)) {
                                      _app.desktop.openWebAddress(_release->url);
                                  }
                              }})),
      _dismiss(new IconButton({.icon = Icon::Close, .onTap = [this] {
                                   // The banner does not hide itself here. It goes when the
                                   // catalogue next signals a change and refresh() finds no
                                   // release on offer.
                                   if (_release) {
                                       _app.catalog.dismissAppUpdate(_release->latestVersion);
                                   }
                               }})) {
    setObjectName(u"appUpdateBanner"_s);
    _update->setObjectName(u"appUpdateBannerOpen"_s);
    _dismiss->setObjectName(u"appUpdateBannerDismiss"_s);
    setContentColor(*this, colors::onPrimaryContainer);
    // The message wraps rather than lose its end in a narrow window, clear of the edges.
    FlexLayout* message =
        row({.padding = {16, 4}, .spacing = 12},
            {iconView(Icon::SystemUpdate, 24, colors::onPrimaryContainer), expanded(_message)});
    setLayout(row({.padding = {0, 0, 4, 0}}, {expanded(message), _update, _dismiss}));
    app.ui.onLanguage(this, [this](const AppLocalizations&) { showTexts(); });
    connect(&app.catalog, &CatalogService::changed, this, &AppUpdateBanner::refresh);
    // The signal tells only of later changes, so what the catalogue already knows is read once
    // here.
    refresh();
}

void AppUpdateBanner::refresh() {
    _release = _app.catalog.availableAppUpdate();
    // Without an address the update button would have nothing to open, so such a release counts as
    // none and the banner stays hidden.
    if (_release && _release->url.isEmpty()) {
        _release.reset();
    }
    setShown(*this, _release.has_value());
}

void AppUpdateBanner::showTexts() {
    const AppLocalizations& l10n = _app.l10n();
    _message->setText(l10n.appUpdateBannerMessage());
    _update->setText(l10n.updateButton());
    _dismiss->setTooltip(l10n.appUpdateDismiss());
}

} // namespace orvel
