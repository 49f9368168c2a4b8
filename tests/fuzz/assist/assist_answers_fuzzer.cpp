// The assistant's answers come from a server, and the chat's threads are read back from a project
// that another version or a damaged disk may have written. Each reader may refuse what it gets,
// but only with a `JsonError`, and a record that is also written must survive its own copy.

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

template <typename Record>
void checkRoundTrip(const Json& json) {
    std::optional<Record> record;
    try {
        record = Record::fromJson(json);
    } catch (const JsonError&) {
        return;
    }
    if (!(Record::fromJson(record->toJson()) == *record)) {
        std::abort();
    }
}

template <typename Record>
void checkReads(const Json& json) {
    try {
        (void)Record::fromJson(json);
    } catch (const JsonError&) {
    }
}

void checkValue(const Json& json) {
    checkRoundTrip<ComplianceReport>(json);
    checkRoundTrip<ExplainPassageResult>(json);
    checkRoundTrip<TranslationBrief>(json);
    checkRoundTrip<HelperChatThread>(json);
    checkReads<BriefInterviewResult>(json);
    checkReads<ProgressSummary>(json);
    try {
        (void)HelperChatResult::fromJson(json).text();
    } catch (const JsonError&) {
    }
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    const auto json =
        tryParseJson(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!json) {
        return 0;
    }
    checkValue(*json);
    if (json->is_object()) {
        for (const auto& [key, item] : json->items()) {
            checkValue(item);
        }
    }
    return 0;
}
