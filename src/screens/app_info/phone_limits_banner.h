#pragma once

#include "services/system/phone_limits.h"
#include "views/kit/layout/surface.h"

namespace orvel {

class IconButton;
class Label;
class SpokenLimitsButton;
struct AppContext;

/// Warns, above the tabs, that storage is almost full or that the device may be slow. It takes no
/// space while there is nothing to say.
class PhoneLimitsBanner : public Surface {
    Q_OBJECT

public:
    explicit PhoneLimitsBanner(const AppContext& app);

private:
    void measure();
    void showTexts();
    void dismiss();

    const AppContext& _app;
    std::optional<PhoneLimitsBannerKind> _kind;
    Label* _message;
    SpokenLimitsButton* _listen;
    IconButton* _dismiss;
};

} // namespace orvel
