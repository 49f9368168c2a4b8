#pragma once

#include "screens/progress/progress_summary_controller.h"
#include "views/context/view_context.h"

#include <chrono>

namespace orvel {

class AppFolders;
class Clock;
class DivisionPassageService;
class FileDelivery;

/// What the progress screen and the button that opens it use.
struct ProgressContext : ViewContext {
    const Clock& clock;
    const AppFolders& folders;
    FileDelivery& fileDelivery;
    DivisionPassageService& divisionPassages;
    AssistantFactory makeAssistant;
    /// How long a second of the summary's waiting line lasts.
    std::chrono::milliseconds waitSecond = std::chrono::seconds(1);
};

} // namespace orvel
