#include "services/assist/helper_chat_service.h"

#include "platform/network/http_client.h"
#include "services/backup/backend/api_client.h"
#include "services/backup/backend/cloud_config.h"
#include "services/backup/backend/session_service.h"
#include "services/backup/records/backup_errors.h"
#include "utils/async.h"

#include <algorithm>
#include <numeric>

namespace orvel {
namespace {

const QString functionName = QStringLiteral("assist-chat");
constexpr int attempts = 2;
constexpr int gatewayTimeout = 504;

/// A failure that may not happen again: a server error, a time limit or a broken transfer. A
/// refusal of the question itself would only be refused again.
bool mayPassOnRetry(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ManagedCloudBackupApiException& error) {
        return error.statusCode() >= 500;
    } catch (const TimeoutError&) {
        return true;
    } catch (const HelperChatTimedOutException&) {
        return true;
    } catch (const HttpError&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool meansTimedOut(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ManagedCloudBackupApiException& error) {
        return error.statusCode() == gatewayTimeout;
    } catch (const TimeoutError&) {
        return true;
    } catch (const HelperChatTimedOutException&) {
        return true;
    } catch (...) {
        return false;
    }
}

/// What one connection holds. Every call holds it too, also a call that a time limit gave up
/// on, so that nothing is taken away under a transfer or an attempt that is still running.
struct ConnectionState {
    explicit ConnectionState(HttpClient::Options options) : http(std::move(options)) {}

    HttpClient http;
    std::unique_ptr<ManagedCloudBackupApiClient> api;
    std::unique_ptr<CloudHelperChatClient> client;
    bool closed = false;
};

QCoro::Task<Json> callThrough(std::shared_ptr<ConnectionState> state, QString name, Json body) {
    if (!state || state->closed) {
        throw Cancelled();
    }
    co_return co_await state->api->postFunction(std::move(name), std::move(body),
                                                assistantIdleTimeout);
}

QCoro::Task<HelperChatResult> askThrough(std::shared_ptr<ConnectionState> state,
                                         HelperChatRequest request) {
    co_return co_await state->client->ask(std::move(request));
}

/// The session's token, unless the connection closed while it was being renewed: the renewal runs
/// on the install's session, beyond this connection's transfers.
QCoro::Task<QString> tokenThrough(std::weak_ptr<ConnectionState> state,
                                  ManagedCloudBackupSessionService* session) {
    QString token = co_await session->accessToken();
    if (const auto held = state.lock(); !held || held->closed) {
        throw Cancelled();
    }
    co_return token;
}

class HelperChatConnection final : public HelperChatService {
public:
    HelperChatConnection(const ManagedCloudBackupCloudConfig& config, HttpClient::Options http,
                         ManagedCloudBackupSessionService& session, const Clock& clock)
        : _state(std::make_shared<ConnectionState>(std::move(http))) {
        ManagedCloudBackupApiClient::Session tokens =
            ManagedCloudBackupApiClient::sessionOf(session);
        tokens.accessToken = [state = std::weak_ptr(_state), service = &session] {
            return tokenThrough(state, service);
        };
        _state->api = config.createApiClient(_state->http, std::move(tokens), clock);
        _state->client = std::make_unique<CloudHelperChatClient>(
            [state = std::weak_ptr(_state)](QString name, Json body) {
                return callThrough(state.lock(), std::move(name), std::move(body));
            });
    }

    ~HelperChatConnection() override {
        _state->closed = true;
        _state->http.cancelAll();
    }

    [[nodiscard]] QCoro::Task<HelperChatResult> ask(HelperChatRequest request) override {
        return askThrough(_state, std::move(request));
    }

private:
    std::shared_ptr<ConnectionState> _state;
};

HelperChatResult readAnswer(const Json& answer) {
    HelperChatResult result = HelperChatResult::fromJson(answer);
    // The spoken version may be long; what is shown may not, and a blank line stands between
    // every two responses.
    const qsizetype separators = 2 * std::max(result.responses.size() - 1, qsizetype(0));
    const qsizetype shown = std::accumulate(
        result.responses.cbegin(), result.responses.cend(), separators,
        [](qsizetype sum, const QString& response) { return sum + response.size(); });
    if (shown > assistantAnswerLimit) {
        throw JsonError("The helper's answer is too long to show");
    }
    return result;
}

} // namespace

CloudHelperChatClient::CloudHelperChatClient(BackendFunctionCaller call,
                                             std::chrono::milliseconds timeLimit)
    : _call(std::move(call)), _timeLimit(timeLimit) {}

CloudHelperChatClient::CloudHelperChatClient(std::unique_ptr<ManagedCloudBackupApiClient> api,
                                             std::chrono::milliseconds timeLimit)
    : _api(std::move(api)), _timeLimit(timeLimit) {
    ManagedCloudBackupApiClient* client = _api.get();
    _call = [client](QString name, Json body) {
        return client->postFunction(std::move(name), std::move(body), assistantIdleTimeout);
    };
}

CloudHelperChatClient::~CloudHelperChatClient() = default;

QCoro::Task<HelperChatResult> CloudHelperChatClient::ask(HelperChatRequest request) {
    std::exception_ptr failure;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        try {
            Json answer = co_await withTimeout(_call(functionName, request.toJson()), _timeLimit);
            // An answer may be megabytes long: it is read and freed away from the window's
            // thread, which gets back only what was read.
            co_return co_await offThread([answer = std::move(answer)]() mutable {
                const Json taken = std::move(answer);
                return readAnswer(taken);
            });
        } catch (const Cancelled&) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!mayPassOnRetry(failure)) {
            break;
        }
    }
    if (meansTimedOut(failure)) {
        throw HelperChatTimedOutException();
    }
    std::rethrow_exception(failure);
}

QCoro::Task<HelperChatResult> UnconfiguredHelperChatService::ask(HelperChatRequest) {
    throw std::logic_error("helper is not configured");
    co_return {};
}

std::unique_ptr<HelperChatService> connectHelperChat(const ManagedCloudBackupCloudConfig& config,
                                                     HttpClient::Options http,
                                                     ManagedCloudBackupSessionService& session,
                                                     const Clock& clock) {
    if (!config.isConfigured()) {
        return nullptr;
    }
    return std::make_unique<HelperChatConnection>(config, std::move(http), session, clock);
}

} // namespace orvel
