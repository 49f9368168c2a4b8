#pragma once

#include "models/content/catalog.h"
#include "views/kit/layout/surface.h"

#include <optional>

namespace orvel {

class Button;
class IconButton;
class Label;
struct AppScope;

/// Says, above the tabs, that the catalogue names a newer release of the application. It opens
/// the release's page and can be dismissed for that version. It takes no space otherwise.
class AppUpdateBanner : public Surface {
    Q_OBJECT

public:
    explicit AppUpdateBanner(const AppScope& app);

private:
    void refresh();
    void showTexts();

    const AppScope& _app;
    std::optional<AppRelease> _release;
    Label* _message;
    Button* _update;
    IconButton* _dismiss;
};

} // namespace orvel
