#pragma once

#include "views/context/view_context.h"

namespace orvel {

class AppFolders;
class Clock;
class FileDelivery;
class FileDialogs;

/// What the brief's pages use.
struct BriefContext : ViewContext {
    const Clock& clock;
    const AppFolders& folders;
    FileDelivery& fileDelivery;
    FileDialogs& fileDialogs;
    /// Whether the build knows the assistant's backend. Without it nothing of the assistant shows.
    bool backendConfigured = false;

    [[nodiscard]] bool assistConfigured() const;
};

} // namespace orvel
