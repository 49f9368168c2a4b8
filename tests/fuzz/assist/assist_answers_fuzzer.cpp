// The assistant's answers come from a server, and the chat's threads are read back from a project
// that another version or a damaged disk may have written. Each reader may refuse what it gets,
// but only with a `JsonError`, and a record that is also written must survive its own copy.

#include "fuzz/fuzzing.h"
#include "models/assist/brief_history.h"
#include "models/assist/compliance_report.h"
#include "models/assist/helper_chat_request.h"
#include "models/assist/helper_chat_thread.h"
#include "models/assist/passage_explanation.h"
#include "models/assist/progress_summary.h"
#include "utils/json.h"

#include <cstdint>
#include <cstdlib>

namespace orvel {
namespace {

void checkValue(const Json& json) {
    fuzzing::checkRoundTrip<ComplianceReport>(json);
    fuzzing::checkRoundTrip<ExplainPassageResult>(json);
    fuzzing::checkRoundTrip<TranslationBrief>(json);
    fuzzing::checkRoundTrip<HelperChatThread>(json);
    fuzzing::checkReads<BriefInterviewResult>(json);
    fuzzing::checkReads<ProgressSummary>(json);
    try {
        (void)HelperChatResult::fromJson(json).text();
    } catch (const JsonError&) {
    }
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return orvel::fuzzing::checkJsonValues(data, size, orvel::checkValue);
}
