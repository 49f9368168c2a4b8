#pragma once

#include "services/assist_reports/progress_summary_controller.h"
#include "views/context/view_context.h"

#include <chrono>
#include <functional>
#include <memory>

namespace orvel {

class Clock;
class DivisionPassageService;
class FileDelivery;
class TrackingExportService;

/// What the progress screen and the button that opens it use.
struct ProgressContext : ViewContext {
    const Clock& clock;
    /// Makes the writer of the screen's workbooks.
    std::function<std::unique_ptr<TrackingExportService>()> makeWorkbooks;
    FileDelivery& fileDelivery;
    DivisionPassageService& divisionPassages;
    AssistantFactory makeAssistant;
    /// The longest the summary's waiting line sleeps before it looks at the clock again.
    std::chrono::milliseconds waitClockCheck = std::chrono::seconds(1);
};

} // namespace orvel
