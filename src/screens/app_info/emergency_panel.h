#pragma once

#include "screens/app_info/app_info_context.h"
#include "utils/task.h"
#include "views/kit/layout/surface.h"

namespace orvel {

class EmergencyRing;

/// Destroys everything that the application keeps, after a long hold and a confirmation that needs
/// no reading, and then ends the application.
class EmergencyPanel : public Surface {
    Q_OBJECT

public:
    explicit EmergencyPanel(const AppInfoContext& app);

signals:
    void deletingChanged(bool deleting);

private:
    [[nodiscard]] QCoro::Task<> confirmAndDestroy();
    [[nodiscard]] QCoro::Task<std::optional<bool>> showFinalConfirmation();

    const AppInfoContext& _app;
    EmergencyRing* _ring;
};

} // namespace orvel
