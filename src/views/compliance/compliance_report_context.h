#pragma once

#include "services/assist_reports/assistant_access.h"
#include "views/speech/read_aloud_context.h"

namespace orvel {

class BibleService;
class ConnectivityProvider;
class FiaContentService;

/// What the check of a back translation uses: reading aloud, the connection, the installed text
/// that may be sent with it, and the assistant.
struct ComplianceReportContext : ReadAloudContext {
    const ConnectivityProvider& connectivity;
    BibleService& bible;
    FiaContentService& guides;
    /// Empty when this build knows no backend.
    AssistantFactory assistant;
};

} // namespace orvel
