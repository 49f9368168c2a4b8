#pragma once

#include "screens/welcome/welcome_steps.h"

namespace orvel {

/// The step that brings an earlier install back, from a recovery package or a recovery code.
[[nodiscard]] WelcomeStepView* createRecoveryStep(const Ui& ui, WelcomeFlow& flow);

} // namespace orvel
