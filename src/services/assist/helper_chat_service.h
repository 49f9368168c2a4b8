#pragma once

#include "models/assist/helper_chat_request.h"
#include "platform/network/http_client.h"
#include "services/assist/ai_service.h"
#include "utils/task.h"

#include <chrono>
#include <memory>
#include <stdexcept>

namespace orvel {

class Clock;
class ManagedCloudBackupSessionService;
struct ManagedCloudBackupCloudConfig;

/// The helper did not answer in time, on either attempt.
class HelperChatTimedOutException : public std::runtime_error {
public:
    HelperChatTimedOutException() : std::runtime_error("HelperChatTimedOutException") {}
};

/// The two ways a question to the helper fails, as the chat shows them.
enum class HelperChatErrorKind { timedOut, unreachable };

/// The conversation with the helper about a take or a passage.
class HelperChatService {
public:
    virtual ~HelperChatService() = default;

    [[nodiscard]] virtual QCoro::Task<HelperChatResult> ask(HelperChatRequest request) = 0;
};

/// The helper through the backend's "assist-chat" function. A question that fails in a way that
/// may pass (a server error, no answer in time, a broken connection) is asked once more at once.
class CloudHelperChatClient final : public HelperChatService {
public:
    static constexpr std::chrono::milliseconds attemptTimeLimit = std::chrono::seconds(120);
    // An attempt that the backend leaves unanswered must end by this limit, as a time-out, and
    // not by the connection's silence first.
    static_assert(attemptTimeLimit < assistantIdleTimeout);

    explicit CloudHelperChatClient(BackendFunctionCaller call,
                                   std::chrono::milliseconds timeLimit = attemptTimeLimit);
    /// A client that owns the backend client it calls through.
    explicit CloudHelperChatClient(std::unique_ptr<ManagedCloudBackupApiClient> api,
                                   std::chrono::milliseconds timeLimit = attemptTimeLimit);
    ~CloudHelperChatClient() override;

    /// Throws `HelperChatTimedOutException` when the last attempt ran out of time or the backend
    /// said so; every other failure as it came.
    [[nodiscard]] QCoro::Task<HelperChatResult> ask(HelperChatRequest request) override;

private:
    std::unique_ptr<ManagedCloudBackupApiClient> _api;
    BackendFunctionCaller _call;
    std::chrono::milliseconds _timeLimit;
};

/// The helper of a build without a backend: every question fails at once.
class UnconfiguredHelperChatService final : public HelperChatService {
public:
    [[nodiscard]] QCoro::Task<HelperChatResult> ask(HelperChatRequest request) override;
};

/// A client over a connection of its own, which ends with it: what is under way is then cancelled
/// and nothing more is sent. Its token comes from the install's `session`, which must outlive it.
/// None when `config` is incomplete.
[[nodiscard]] std::unique_ptr<HelperChatService>
connectHelperChat(const ManagedCloudBackupCloudConfig& config, HttpClient::Options http,
                  ManagedCloudBackupSessionService& session, const Clock& clock);

} // namespace orvel
