#pragma once

#include "screens/app_info/app_info_context.h"
#include "services/system/phone_limits.h"
#include "views/kit/layout/surface.h"

namespace orvel {

class IconButton;
class Label;
class SpokenLimitsButton;

/// Warns, above the tabs, that storage is almost full or that the device may be slow. It takes no
/// space while there is nothing to say.
class PhoneLimitsBanner : public Surface {
    Q_OBJECT

public:
    explicit PhoneLimitsBanner(const AppInfoContext& app);

private:
    void measure();
    void showTexts();
    void dismiss();

    const AppInfoContext& _app;
    std::optional<PhoneLimitsBannerKind> _kind;
    Label* _message;
    SpokenLimitsButton* _listen;
    IconButton* _dismiss;
};

} // namespace orvel
