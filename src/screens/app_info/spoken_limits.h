#pragma once

#include "screens/app_info/app_info_context.h"
#include "services/system/phone_limits.h"
#include "views/kit/controls/button.h"

#include <memory>

namespace orvel {

class AppLocalizations;
class SpokenPrompt;

/// What holds the device back, in whole sentences. Empty when nothing does.
[[nodiscard]] QString phoneLimitsSpokenText(const AppLocalizations& l10n,
                                            const DeviceProfile& profile);

/// Reads the device's limits aloud. It shows only while there are some, and a voice for them.
class SpokenLimitsButton : public IconButton {
    Q_OBJECT

public:
    SpokenLimitsButton(const AppInfoContext& app, Icon icon, const QString& playbackOwnerId);
    ~SpokenLimitsButton() override;

    void setProfile(const DeviceProfile& profile);

private:
    void refresh();
    void speak();

    const AppInfoContext& _app;
    DeviceProfile _profile;
    std::unique_ptr<SpokenPrompt> _prompt;
};

} // namespace orvel
