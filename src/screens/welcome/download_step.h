#pragma once

#include "screens/welcome/welcome_steps.h"

namespace orvel {

/// The step that offers the starter audio book by book, downloads it and tells how that went.
[[nodiscard]] WelcomeStepView* createDownloadStep(const Ui& ui, WelcomeFlow& flow);

} // namespace orvel
