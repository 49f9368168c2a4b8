/*
 * Measures the device and shows or hides itself by the result. Everything passes through
 * measure(), which runs at construction, whenever the application resumes, and after a dismissal;
 * it refreshes the profile of the listen button, then _kind, then the texts. _kind alone decides
 * which message stands here, whether the banner is visible and which notice a dismissal is
 * recorded for.
 */
#include "screens/app_info/phone_limits_banner.h"

#include "platform/preferences/preference_exception.h"
#include "screens/app_info/app_info_context.h"
#include "screens/app_info/spoken_limits.h"
#include "services/system/device_capability_service.h"
#include "utils/literals.h"
#include "views/context/app_lifecycle.h"
#include "views/context/navigator.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

PhoneLimitsBanner::PhoneLimitsBanner(const AppInfoContext& app)
    : Surface({.color = colors::primaryContainer}),
      _app(app),
      _message(label({}, type::titleSmall.colored(colors::onPrimaryContainer), 2)),
      _listen(new SpokenLimitsButton(app, Icon::VolumeUp, u"phoneLimitsBanner"_s)),
      _dismiss(new IconButton({.icon = Icon::Close, .onTap = [this] { dismiss(); }})) {
    setObjectName(u"phoneLimitsBanner"_s);
    _listen->setObjectName(u"phoneLimitsBannerSpeak"_s);
    _dismiss->setObjectName(u"phoneLimitsBannerDismiss"_s);
    setContentColor(*this, colors::onPrimaryContainer);
    // Only the message area opens the sheet; the two buttons stand beside it, not inside it, so
    // that they keep their own taps.
    auto* message = new Tappable(
        {.minHeight = 48, .onTap = [&app] { app.navigator.showAppInfoSheet(); }},
        row({.padding = {16, 4}, .spacing = 12},
            {iconView(Icon::Smartphone, 24, colors::onPrimaryContainer), expanded(_message)}));
    setLayout(row({.padding = {0, 0, 4, 0}}, {expanded(message), _listen, _dismiss}));

    app.ui.onLanguage(this, [this](const AppLocalizations&) { showTexts(); });
    connect(&app.lifecycle, &AppLifecycle::resumed, this, &PhoneLimitsBanner::measure);
    measure();
}

void PhoneLimitsBanner::measure() {
    DeviceCapabilityService& device = _app.deviceCapability;
    // Free space can change while the application is away, so the cache is dropped before both
    // reads below.
    device.invalidateCache();
    _listen->setProfile(device.loadProfile());
    try {
        _kind = device.evaluate().kind;
    } catch (const PreferenceException& error) {
        // _kind keeps its former value here: a failure at the first measurement leaves the banner
        // hidden, a later one leaves it as it was.
        qWarning() << "The dismissed notices cannot be read:" << error.what();
    }
    showTexts();
    setShown(*this, _kind.has_value());
}

void PhoneLimitsBanner::showTexts() {
    const AppLocalizations& l10n = _app.l10n();
    // With no kind at all the slow text is set too, which nobody sees because measure() hides the
    // banner then.
    _message->setText(_kind == PhoneLimitsBannerKind::storage ? l10n.phoneLimitsBannerStorage()
                                                              : l10n.phoneLimitsBannerSlow());
    _dismiss->setTooltip(l10n.appUpdateDismiss());
}

void PhoneLimitsBanner::dismiss() {
    if (_kind == PhoneLimitsBannerKind::storage) {
        _app.deviceCapability.dismissStorage();
    } else if (_kind == PhoneLimitsBannerKind::slow) {
        _app.deviceCapability.dismissSlow();
    }
    // The banner is not hidden directly: evaluating again lets it show whatever kind is still
    // reported after this dismissal, or vanish if there is none.
    measure();
}

} // namespace orvel
