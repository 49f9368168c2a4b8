#pragma once

#include "services/assist_reports/progress_summary_controller.h"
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
    /// The longest the summary's waiting line sleeps before it looks at the clock again.
    std::chrono::milliseconds waitClockCheck = std::chrono::seconds(1);
};

} // namespace orvel
