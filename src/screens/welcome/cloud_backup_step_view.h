#pragma once

#include "screens/welcome/welcome_steps.h"

namespace orvel {

/// The step that offers to back the first project up to the cloud.
[[nodiscard]] WelcomeStepView* createCloudBackupStep(const Ui& ui, WelcomeFlow& flow);

} // namespace orvel
