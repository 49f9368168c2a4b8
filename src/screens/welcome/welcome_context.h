#pragma once

#include "services/welcome/welcome_services.h"
#include "views/context/view_context.h"

namespace orvel {

/// What the first run's welcome uses.
struct WelcomeContext : ViewContext {
    /// What the welcome's flows work with.
    WelcomeServices services;
};

} // namespace orvel
