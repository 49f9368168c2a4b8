#pragma once

#include "models/assist/ai_requests.h"
#include "models/assist/brief_history.h"
#include "models/assist/compliance_report.h"
#include "models/assist/passage_explanation.h"
#include "models/assist/progress_summary.h"
#include "utils/json_fwd.h"
#include "utils/task.h"

#include <chrono>
#include <functional>
#include <memory>

namespace orvel {

class ManagedCloudBackupApiClient;

/// What the assistant does besides chatting: checking a back translation, translating the brief,
/// interviewing for a brief, summarising progress and explaining a passage. Failures of the
/// backend and of reading its answer reach the caller unchanged; the caller bounds the wait.
class AiService {
public:
    virtual ~AiService() = default;

    [[nodiscard]] virtual QCoro::Task<ComplianceReport>
    assessBackTranslation(AssessBackTranslationRequest request) = 0;
    [[nodiscard]] virtual QCoro::Task<TranslationBrief>
    translateBrief(TranslateBriefRequest request) = 0;
    [[nodiscard]] virtual QCoro::Task<BriefInterviewResult>
    conductBriefInterview(BriefInterviewRequest request) = 0;
    [[nodiscard]] virtual QCoro::Task<ProgressSummary>
    summarizeProgress(SummarizeProgressRequest request) = 0;
    [[nodiscard]] virtual QCoro::Task<ExplainPassageResult>
    explainPassage(ExplainPassageRequest request) = 0;
};

/// The longest silence of the backend that a call to the assistant survives. The assistant may
/// think for minutes before it answers, and every caller that bounds its wait does so below this,
/// so that the wait ends as the caller says and not as a cut connection.
inline constexpr std::chrono::milliseconds assistantIdleTimeout = std::chrono::minutes(5);

/// The most text that one answer of the assistant may hold, as JSON for "ai-assist" and as the
/// text that the chat shows. Far above any answer that it gives, and below what the window lays out
/// without a pause that people notice; a longer answer is refused as unreadable.
inline constexpr qsizetype assistantAnswerLimit = 64 * 1024;

/// Calls a backend function with a JSON object and gives the object it answered.
using BackendFunctionCaller = std::function<QCoro::Task<Json>(QString name, Json body)>;

/// The assistant through the backend's "ai-assist" function, which is told the operation by the
/// first key of the body.
class CloudAiClient final : public AiService {
public:
    explicit CloudAiClient(BackendFunctionCaller call);
    /// A client that owns the backend client it calls through.
    explicit CloudAiClient(std::unique_ptr<ManagedCloudBackupApiClient> api);
    ~CloudAiClient() override;

    [[nodiscard]] QCoro::Task<ComplianceReport>
    assessBackTranslation(AssessBackTranslationRequest request) override;
    [[nodiscard]] QCoro::Task<TranslationBrief>
    translateBrief(TranslateBriefRequest request) override;
    [[nodiscard]] QCoro::Task<BriefInterviewResult>
    conductBriefInterview(BriefInterviewRequest request) override;
    [[nodiscard]] QCoro::Task<ProgressSummary>
    summarizeProgress(SummarizeProgressRequest request) override;
    [[nodiscard]] QCoro::Task<ExplainPassageResult>
    explainPassage(ExplainPassageRequest request) override;

    /// The body of one operation: "operation" first, then the request's own keys.
    [[nodiscard]] static Json body(const char* operation, const Json& request);

private:
    /// Calls `operation` and reads its answer as a `Record`.
    template <typename Record>
    [[nodiscard]] QCoro::Task<Record> call(const char* operation, Json request);

    std::unique_ptr<ManagedCloudBackupApiClient> _api;
    BackendFunctionCaller _call;
};

/// The build has a complete backend configuration; without it every assistant feature is hidden.
[[nodiscard]] bool aiBackendConfigured();

} // namespace orvel
