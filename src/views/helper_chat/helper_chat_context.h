#pragma once

#include "views/context/view_context.h"

#include <functional>
#include <memory>

namespace orvel {

class ConnectivityProvider;
class DesktopShell;
class HelperChatService;
class PlaybackServices;
class SpeechServices;

/// What the helper chat uses.
struct HelperChatContext : ViewContext {
    const ConnectivityProvider& connectivity;
    PlaybackServices& playback;
    SpeechServices& speech;
    DesktopShell& desktop;
    /// Whether the build knows the assistant's backend. Without it nothing of the helper shows.
    bool backendConfigured = false;
    /// The helper of one open chat, over a connection of its own; none without a backend.
    std::function<std::unique_ptr<HelperChatService>()> connect;
    /// The helper service's web page, which the chat's attribution opens. Empty when not set.
    QString serviceAddress;

    /// Whether the assistant is offered for the active project.
    [[nodiscard]] bool assistConfigured() const;
};

} // namespace orvel
