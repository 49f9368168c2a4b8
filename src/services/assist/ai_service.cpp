#include "services/assist/ai_service.h"

#include "services/backup/backend/api_client.h"
#include "services/backup/backend/cloud_config.h"
#include "utils/json.h"

namespace orvel {
namespace {

const QString functionName = QStringLiteral("ai-assist");

} // namespace

CloudAiClient::CloudAiClient(BackendFunctionCaller call) : _call(std::move(call)) {}

CloudAiClient::CloudAiClient(std::unique_ptr<ManagedCloudBackupApiClient> api)
    : _api(std::move(api)) {
    ManagedCloudBackupApiClient* client = _api.get();
    _call = [client](QString name, Json body) {
        return client->postFunction(std::move(name), std::move(body), assistantIdleTimeout);
    };
}

CloudAiClient::~CloudAiClient() = default;

Json CloudAiClient::body(const char* operation, const Json& request) {
    Json body = Json::object();
    body["operation"] = operation;
    for (const auto& [key, value] : request.items()) {
        body[key] = value;
    }
    return body;
}

QCoro::Task<Json> CloudAiClient::call(const char* operation, Json request) {
    Json answer = co_await _call(functionName, body(operation, request));
    if (toJsonBytes(answer).size() > assistantAnswerLimit) {
        throw JsonError("The assistant's answer is too long to show");
    }
    co_return answer;
}

QCoro::Task<ComplianceReport>
CloudAiClient::assessBackTranslation(AssessBackTranslationRequest request) {
    co_return ComplianceReport::fromJson(
        co_await call("assess_back_translation", request.toJson()));
}

QCoro::Task<TranslationBrief> CloudAiClient::translateBrief(TranslateBriefRequest request) {
    co_return TranslationBrief::fromJson(co_await call("translate_brief", request.toJson()));
}

QCoro::Task<BriefInterviewResult>
CloudAiClient::conductBriefInterview(BriefInterviewRequest request) {
    co_return BriefInterviewResult::fromJson(co_await call("brief_interview", request.toJson()));
}

QCoro::Task<ProgressSummary> CloudAiClient::summarizeProgress(SummarizeProgressRequest request) {
    co_return ProgressSummary::fromJson(co_await call("summarize_progress", request.toJson()));
}

QCoro::Task<ExplainPassageResult> CloudAiClient::explainPassage(ExplainPassageRequest request) {
    co_return ExplainPassageResult::fromJson(co_await call("explain_passage", request.toJson()));
}

bool aiBackendConfigured() {
    return ManagedCloudBackupCloudConfig::fromEnvironment().isConfigured();
}

std::unique_ptr<AiService> createCloudAiService(const ManagedCloudBackupCloudConfig& config,
                                                HttpClient& http, SecureStore& secrets,
                                                const Clock& clock) {
    if (!config.isConfigured()) {
        return nullptr;
    }
    return std::make_unique<CloudAiClient>(config.createApiClient(http, secrets, clock));
}

} // namespace orvel
