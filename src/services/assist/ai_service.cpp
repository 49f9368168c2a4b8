/*
 * Turns each assistant request into a JSON call to one backend function and reads the answer as a
 * typed record. The public operations only choose an operation name and a record type; the shared
 * `call` builds the body, awaits the backend, then checks the size and parses on another thread.
 * The backend is reached through a function that is either handed in or wraps an owned API client.
 */
#include "services/assist/ai_service.h"

#include "services/backup/backend/api_client.h"
#include "services/backup/backend/cloud_config.h"
#include "utils/async.h"
#include "utils/json.h"

namespace orvel {
namespace {

const QString functionName = QStringLiteral("ai-assist");

} // namespace

CloudAiClient::CloudAiClient(BackendFunctionCaller call) : _call(std::move(call)) {}

CloudAiClient::CloudAiClient(std::unique_ptr<ManagedCloudBackupApiClient> api)
    : _api(std::move(api)) {
    // The function keeps a plain pointer, valid because `_api` owns the client for as long as this
    // object lives.
    ManagedCloudBackupApiClient* client = _api.get();
    _call = [client](QString name, Json body) {
        return client->postFunction(std::move(name), std::move(body), assistantIdleTimeout);
    };
}

// Defined here because the header only declares the API client, and deleting it through
// `unique_ptr` needs the whole type.
CloudAiClient::~CloudAiClient() = default;

Json CloudAiClient::body(const char* operation, const Json& request) {
    Json body = Json::object();
    body["operation"] = operation;
    // Copied after the operation is set, so a request must not have an "operation" key of its own:
    // it would replace the name.
    for (const auto& [key, value] : request.items()) {
        body[key] = value;
    }
    return body;
}

template <typename Record>
QCoro::Task<Record> CloudAiClient::call(const char* operation, Json request) {
    Json answer = co_await _call(functionName, body(operation, request));
    // An answer may be megabytes long: it is measured, read and freed away from the window's
    // thread, which gets back only what was read.
    co_return co_await offThread([answer = std::move(answer)]() mutable {
        // Moved into a local so that it is freed when this function returns, on the worker, and
        // not whenever the lambda is destroyed.
        const Json taken = std::move(answer);
        if (toJsonBytes(taken).size() > assistantAnswerLimit) {
            throw JsonError("The assistant's answer is too long to show");
        }
        return Record::fromJson(taken);
    });
}

QCoro::Task<ComplianceReport>
CloudAiClient::assessBackTranslation(AssessBackTranslationRequest request) {
    return call<ComplianceReport>("assess_back_translation", request.toJson());
}

QCoro::Task<TranslationBrief> CloudAiClient::translateBrief(TranslateBriefRequest request) {
    return call<TranslationBrief>("translate_brief", request.toJson());
}

QCoro::Task<BriefInterviewResult>
CloudAiClient::conductBriefInterview(BriefInterviewRequest request) {
    return call<BriefInterviewResult>("brief_interview", request.toJson());
}

QCoro::Task<ProgressSummary> CloudAiClient::summarizeProgress(SummarizeProgressRequest request) {
    return call<ProgressSummary>("summarize_progress", request.toJson());
}

QCoro::Task<ExplainPassageResult> CloudAiClient::explainPassage(ExplainPassageRequest request) {
    return call<ExplainPassageResult>("explain_passage", request.toJson());
}

bool aiBackendConfigured() {
    return ManagedCloudBackupCloudConfig::fromEnvironment().isConfigured();
}

} // namespace orvel
