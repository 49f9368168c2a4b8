#pragma once

#include "views/context/view_context.h"

namespace orvel {

class Clock;

/// What the sheets that choose, make and group projects use.
struct ProjectsContext : ViewContext {
    const Clock& clock;
};

} // namespace orvel
