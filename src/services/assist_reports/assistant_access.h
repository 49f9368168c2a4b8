#pragma once

#include <functional>
#include <memory>

namespace orvel {

class AiService;

/// Makes a client of the assistant for one request. Empty, or giving none, when this build knows
/// no backend.
using AssistantFactory = std::function<std::unique_ptr<AiService>()>;

} // namespace orvel
