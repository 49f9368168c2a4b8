#include "platform/network/http_client.h"
#include "services/backup/backend/api_client.h"
#include "services/backup/backend/auth_session.h"
#include "services/backup/backend/cloud_config.h"
#include "services/backup/backend/session_service.h"
#include "services/backup/records/backup_errors.h"
#include "support/backend/backend_session.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/network/test_authority.h"
#include "support/platform/scripted_secure_store.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvel {
namespace {

using test::BackendFault;

class BackendClientTest : public ::testing::Test {
protected:
    // The slash added to the base address must not double up in the paths, which the tests expect
    // as "/functions/v1/...". The empty second argument leaves the functions address to be derived
    // from the base.
    ManagedCloudBackupCloudConfig config() const {
        return ManagedCloudBackupCloudConfig::fromSettings(_backend.baseUrl().toString() + "/", "",
                                                           _backend.anonKey());
    }

    /// A client over the install's session.
    std::unique_ptr<ManagedCloudBackupApiClient> client() {
        // The session is built on the first call and kept, so clients made later in a test work
        // over the same session, while the caller owns the client it gets.
        if (!_session) {
            _session.emplace(config(), _http, _secrets, _clock);
        }
        return _session->client();
    }

    // For tests that put several clients over one session service. The caller holds the service
    // and declares it before those clients, so that it is destroyed after them.
    std::unique_ptr<ManagedCloudBackupSessionService> sharedSession() {
        return config().createSessionService(_http, _secrets, _clock);
    }

    /// The user of the session that the clients share.
    QString storedUser() const {
        // Reads the store itself rather than asking a client, so the answer is the user that was
        // persisted and that a next start would load.
        return ManagedCloudBackupAuthSession::fromJson(
                   parseJson(_secrets.entries.value("managed_cloud_backup_auth_session")))
            .userId;
    }

    // The caller must name Exception, since it cannot be deduced. The task is taken by value and
    // moved into the await, so a call that is already under way can be passed as well. An
    // exception of another type is not caught here and fails the test.
    template <typename Exception>
    static Exception failure(QCoro::Task<Json> task) {
        try {
            test::await(std::move(task));
        } catch (const Exception& error) {
            return error;
        }
        // Reached when the call succeeds. It stands outside the try block, so the handler above
        // cannot mistake this error for the expected one, even if Exception is a base class of it.
        throw std::runtime_error("The call did not fail as expected");
    }

    // The order of these members matters: _backend is built from _clock, and _session, declared
    // last, is destroyed before the client, store and clock it was given.
    test::ManualClock _clock;
    test::StandInBackend _backend{_clock};
    test::ScriptedSecureStore _secrets;
    HttpClient _http{{.extraAuthorities = {test::TestAuthority::shared().certificate()}}};
    std::optional<test::BackendSession> _session;
};

TEST_F(BackendClientTest, CallsAFunctionWithItsSessionAndRequestId) {
    const auto api = client();
    const auto bootstrap = test::await(api->supportOrgBootstrap());
    EXPECT_EQ(bootstrap.orgId, _backend.orgId());
    EXPECT_EQ(bootstrap.slug, "support");

    // The store starts without a session, so the first call signs up by itself before it reaches
    // the function.
    ASSERT_EQ(_backend.requestsTo("signup").size(), 1);
    const auto calls = _backend.requestsTo("support-org-bootstrap");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].path, "/functions/v1/support-org-bootstrap");
    EXPECT_EQ(calls[0].body, "{}");
    EXPECT_EQ(calls[0].header("content-type"), "application/json");
    EXPECT_TRUE(calls[0].header("authorization").startsWith("Bearer access-"));
    // The function call identifies itself by the bearer token alone; the anon key is not among its
    // headers.
    EXPECT_TRUE(calls[0].header("apikey").isEmpty());
    // The id is the function name, the time in microseconds and a number. The manual clock stands
    // still during the call, so the whole id can be computed here.
    EXPECT_EQ(calls[0].header("x-orvel-request-id"),
              QStringLiteral("support-org-bootstrap-%1-0")
                  .arg(_clock.nowUtc().microsecondsSinceEpoch())
                  .toUtf8());
    EXPECT_TRUE(_secrets.entries.contains("managed_cloud_backup_auth_session"));

    // At the next start, the install reads the stored session instead of signing in again.
    test::BackendSession next(config(), _http, _secrets, _clock);
    test::await(next.client()->supportOrgBootstrap());
    EXPECT_EQ(_backend.requestsTo("signup").size(), 1);
}

TEST_F(BackendClientTest, RenewsTheSameUserOnceWhenTheSessionIsRefused) {
    const auto api = client();
    test::await(api->supportOrgBootstrap());
    const QString user = storedUser();
    // Refused before the client thought it ran out: a new user would own none of the projects
    // enrolled before.
    _backend.expireAccessTokens();
    test::await(api->supportOrgBootstrap());
    EXPECT_EQ(_backend.requestsTo("signup").size(), 1);
    EXPECT_EQ(_backend.requestsTo("token").size(), 1);
    EXPECT_EQ(storedUser(), user);
    const auto calls = _backend.requestsTo("support-org-bootstrap");
    // Request 0 is the first bootstrap, 1 the refused one and 2 its retry after the renewal. The
    // clock has not moved between them, so the ids must differ in more than their time.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_NE(calls[1].header("x-orvel-request-id"), calls[2].header("x-orvel-request-id"));

    // Two refusals are queued, one for the call and one for its retry, so the renewal in between
    // does not help.
    _backend.failNext("support-org-bootstrap",
                      {.status = 401, .body = R"({"stage":"authenticate"})"}, 2);
    const auto refused = failure<ManagedCloudBackupApiException>(
        api->postFunction("support-org-bootstrap", Json::object()));
    EXPECT_EQ(refused.statusCode(), 401);
    // The body has a stage but no error text, so the general message is used.
    EXPECT_EQ(refused.message(), "Managed backup request failed");
    // Three requests from before, the refused one and a single retry make five. A second 401 ends
    // the call instead of starting another round.
    EXPECT_EQ(_backend.requestsTo("support-org-bootstrap").size(), 5);

    // A 401 from a stage other than "authenticate" does not count as a refused session. The call
    // fails at once, without a retry, and adds one request: five become six.
    _backend.failNext("support-org-bootstrap", {.status = 401, .body = R"({"stage":"other"})"});
    (void)failure<ManagedCloudBackupApiException>(
        api->postFunction("support-org-bootstrap", Json::object()));
    EXPECT_EQ(_backend.requestsTo("support-org-bootstrap").size(), 6);
}

// The automatic backup, a backup by hand and the assistant each have a client of their own. When
// they meet a run-out session at once, the session is renewed once: a second renewal would spend
// the first's new refresh token, and the refusal would make the install another user, to whom the
// backend refuses every project that the first enrolled.
TEST_F(BackendClientTest, ClientsOfOneInstallRenewItsSessionOnce) {
    const auto sessions = sharedSession();
    const auto automatic = config().createApiClient(_http, *sessions, _clock);
    const auto byHand = config().createApiClient(_http, *sessions, _clock);
    (void)test::await(automatic->supportOrgBootstrap());
    const QString user = storedUser();
    // An hour is enough for the session to count as run out, so both calls below need a renewal.
    _clock.advance(std::chrono::hours(1));

    // A QCoro task starts running when it is called, so both calls are under way before the first
    // await. If the first were awaited before the second was made, the second would find a renewed
    // session and the test would prove nothing.
    QCoro::Task<ManagedCloudBackupSupportOrgBootstrap> first = automatic->supportOrgBootstrap();
    QCoro::Task<ManagedCloudBackupSupportOrgBootstrap> second = byHand->supportOrgBootstrap();
    (void)test::await(std::move(first));
    (void)test::await(std::move(second));
    EXPECT_EQ(_backend.requestsTo("token").size(), 1);
    EXPECT_EQ(_backend.requestsTo("signup").size(), 1);
    EXPECT_EQ(storedUser(), user);
}

TEST_F(BackendClientTest, SignsInAsANewUserOnlyWhereTheRefusedSessionCannotBeRenewed) {
    const auto api = client();
    test::await(api->supportOrgBootstrap());
    const QString user = storedUser();

    // A session whose refresh token the backend no longer knows is gone: the retry goes out as a
    // new user, once, under a new request id.
    _backend.expireAccessTokens();
    _backend.failNext("token",
                      {.status = 400,
                       .body = R"({"error_code":"refresh_token_not_found",)"
                               R"("msg":"Invalid Refresh Token: Refresh Token Not Found"})"});
    test::await(api->supportOrgBootstrap());
    // One signup from the first call and one for the new user.
    EXPECT_EQ(_backend.requestsTo("signup").size(), 2);
    const QString newUser = storedUser();
    EXPECT_NE(newUser, user);
    const auto calls = _backend.requestsTo("support-org-bootstrap");
    ASSERT_EQ(calls.size(), 3);
    // Request 1 was refused with the old user's token; request 2 is the retry and carries the new
    // user's.
    EXPECT_NE(calls[1].header("authorization"), calls[2].header("authorization"));
    EXPECT_NE(calls[1].header("x-orvel-request-id"), calls[2].header("x-orvel-request-id"));

    // A renewal that fails for another reason gives up the failure, and keeps the session for
    // the next call to renew as the same user.
    _backend.expireAccessTokens();
    _backend.failNext("token", {.status = 503, .body = R"({"msg":"try later"})"});
    // The failure comes as a session exception rather than an API exception, so a caller can tell
    // a failed renewal from a refusal by the function itself.
    const auto unrenewed = failure<ManagedCloudBackupSessionException>(
        api->postFunction("support-org-bootstrap", Json::object()));
    EXPECT_EQ(unrenewed.message(), "Could not refresh cloud backup session");
    // The queued 503 is used up, so this renewal gets through. The signup count stays at two and
    // the user is unchanged, which shows that the stored session outlived the failure.
    test::await(api->supportOrgBootstrap());
    EXPECT_EQ(_backend.requestsTo("signup").size(), 2);
    EXPECT_EQ(storedUser(), newUser);
}

TEST_F(BackendClientTest, TurnsEveryRefusalIntoOneErrorWithItsStatus) {
    const auto api = client();
    test::await(api->supportOrgBootstrap());

    // An empty 204 is a success without content and is read as an empty object, not as broken
    // JSON.
    _backend.failNext("create-upload-url", {.status = 204, .body = ""});
    EXPECT_EQ(test::await(api->postFunction("create-upload-url", Json::object())), Json::object());

    // One faulty answer with the status and message it must lead to. The status stays the one
    // received even if the trouble lies in the body: "[1]" with 200 is an error that reports 200.
    struct Case {
        BackendFault fault;
        int status;
        QString message;
    };
    // In the 4xx rows the backend's error text stands alone. A 5xx row with a JSON object puts the
    // function, stage and request id before it: "storage" and "req-7" give
    // "create-upload-url/storage failed (req-7): object missing". The stage "token=abc" shows that
    // redaction covers the stage as well as the error text.
    const Case cases[] = {
        {{.status = 502, .body = "<html>Bad gateway</html>"},
         502,
         "Managed backup response was not valid JSON"},
        {{.status = 200, .body = "[1]"}, 200, "Managed backup response was not a JSON object"},
        // Text that is not UTF-8 is no answer, even where the parser would take what is left.
        {{.status = 200, .body = "{\"signedUrl\":\"\xff\"}"},
         200,
         "Managed backup response was not valid JSON"},
        {{.status = 404, .body = R"({"error":"busy"})"}, 404, "busy"},
        // Read by the charset the answer names, Latin-1 where it names none and is not JSON.
        {{.status = 400,
          .body = "{\"error\":\"caf\xe9\"}",
          .headers = {{"Content-Type", "application/json; charset=iso-8859-1"}}},
         400,
         QStringLiteral("caf\u00e9")},
        {{.status = 400,
          .body = "{\"error\":\"caf\xe9\"}",
          .headers = {{"Content-Type", "text/plain"}}},
         400,
         QStringLiteral("caf\u00e9")},
        {{.status = 500,
          .body = R"({"error":"object missing","stage":"storage","requestId":"req-7"})"},
         500,
         "create-upload-url/storage failed (req-7): object missing"},
        {{.status = 502, .body = R"({"error":"x","stage":"token=abc","requestId":"r"})"},
         502,
         "create-upload-url/token=<redacted> failed (r): x"},
        {{.status = 400, .body = R"({"error":"bad token=abc&x=1 \"apikey\":\"k\""})"},
         400,
         R"(bad token=<redacted>&x=1 "apikey":"<redacted>")"},
    };
    // Each pass queues one fault and uses it up with one call, so nothing carries over to the next
    // row. The body is printed on failure to tell which row it was.
    for (const Case& item : cases) {
        _backend.failNext("create-upload-url", item.fault);
        const auto error = failure<ManagedCloudBackupApiException>(
            api->postFunction("create-upload-url", Json::object()));
        EXPECT_EQ(error.statusCode(), item.status) << item.fault.body.toStdString();
        EXPECT_EQ(error.message(), item.message) << item.fault.body.toStdString();
    }

    _backend.failNext("create-upload-url", {.status = 503, .body = R"({"error":"busy"})"});
    const auto busy = failure<ManagedCloudBackupApiException>(
        api->postFunction("create-upload-url", Json::object()));
    // The answer names no requestId, so the message falls back on the id that the client sent.
    // That request is the last one recorded, as nothing has been sent since.
    const QByteArray sentId =
        _backend.requestsTo("create-upload-url").last().header("x-orvel-request-id");
    EXPECT_EQ(busy.message(), QStringLiteral("create-upload-url failed (%1): busy").arg(sentId));
    // what() puts the type and status before the text that message() gives alone.
    EXPECT_EQ(std::string(busy.what()),
              "ManagedCloudBackupApiException(503): " + busy.message().toStdString());
}

TEST_F(BackendClientTest, NamesEachFailedRequestByItsOwnIdWhenCallsOverlap) {
    const auto api = client();
    test::await(api->supportOrgBootstrap());
    _backend.failNext("create-upload-url", {.status = 503, .body = R"({"error":"busy"})"}, 2);
    // Answers are held until both requests have arrived, so the calls truly overlap. Without this
    // the first could end before the second was sent, and an id kept in one shared place would
    // pass unnoticed.
    _backend.holdAnswers("create-upload-url");
    auto first = api->postFunction("create-upload-url", Json::object());
    auto second = api->postFunction("create-upload-url", Json::object());
    ASSERT_TRUE(test::waitUntil([&] { return _backend.heldAnswers() == 2; }));
    _backend.releaseHeldAnswers();

    // Tasks and requests are matched by order: the call started first is expected at index 0.
    const auto calls = _backend.requestsTo("create-upload-url");
    ASSERT_EQ(calls.size(), 2);
    const auto firstError = failure<ManagedCloudBackupApiException>(std::move(first));
    const auto secondError = failure<ManagedCloudBackupApiException>(std::move(second));
    EXPECT_EQ(firstError.message(), QStringLiteral("create-upload-url failed (%1): busy")
                                        .arg(calls[0].header("x-orvel-request-id")));
    EXPECT_EQ(secondError.message(), QStringLiteral("create-upload-url failed (%1): busy")
                                         .arg(calls[1].header("x-orvel-request-id")));
}

TEST_F(BackendClientTest, FollowsNoRedirectWithItsToken) {
    // A second backend listens at the redirect's target, so a followed redirect would leave a
    // request there. A 307 keeps method and body, which makes it the redirect that would repeat
    // the call in full.
    test::StandInBackend elsewhere(_clock);
    const auto api = client();
    test::await(api->supportOrgBootstrap());
    _backend.failNext("support-org-bootstrap",
                      {.status = 307,
                       .body = "{}",
                       .headers = {{"Location", elsewhere.baseUrl().toString().toUtf8() +
                                                    "/functions/v1/support-org-bootstrap"}}});
    const auto error = failure<ManagedCloudBackupApiException>(
        api->postFunction("support-org-bootstrap", Json::object()));
    // The body "{}" is a valid object, yet the redirect status alone makes the answer an error.
    EXPECT_EQ(error.statusCode(), 307);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(BackendClientTest, NamesRequestsAndFunctionAddressesSafely) {
    // Despite its name, failAlways serves as a canned success here, for a function name with a
    // space and a slash.
    _backend.failAlways("a b/c", {.status = 200, .body = "{}"});
    const auto api = client();
    test::await(api->postFunction("a b/c", Json::object()));
    // The sign-in comes before the function call in this list, so the call is the last entry.
    const auto request = _backend.requests().last();
    EXPECT_EQ(request.path, "/functions/v1/a b/c");
    // Space and slash both become hyphens in the id: "a b/c" starts it as "a-b-c-".
    EXPECT_TRUE(request.header("x-orvel-request-id").startsWith("a-b-c-"));
}

TEST(BackendConfig, TakesOnlyAddressesThatMayReceiveCredentials) {
    const auto derived =
        ManagedCloudBackupCloudConfig::fromSettings(" https://backend.example/base/ ", "", " key ");
    ASSERT_TRUE(derived.isConfigured());
    EXPECT_EQ(derived.functionsBaseUrl->toString(), "https://backend.example/base/functions/v1");
    EXPECT_EQ(derived.anonKey, "key");

    // Plain http is accepted for the loopback address, where nothing leaves the machine, and
    // refused for a remote host. A key of blanks counts as missing, and so does an address without
    // a scheme.
    EXPECT_TRUE(ManagedCloudBackupCloudConfig::fromSettings("http://127.0.0.1:8080", "", "k")
                    .isConfigured());
    EXPECT_FALSE(ManagedCloudBackupCloudConfig::fromSettings("http://backend.example", "", "k")
                     .isConfigured());
    EXPECT_FALSE(ManagedCloudBackupCloudConfig::fromSettings("https://backend.example", "", " ")
                     .isConfigured());
    EXPECT_FALSE(
        ManagedCloudBackupCloudConfig::fromSettings("backend.example", "", "k").isConfigured());
    // Holds as long as the test run's own environment configures no backend.
    EXPECT_FALSE(ManagedCloudBackupCloudConfig::fromEnvironment().isConfigured());

    test::ManualClock clock;
    test::ScriptedSecureStore secrets;
    HttpClient http;
    // Caught by hand rather than with EXPECT_THROW, so that the message can be compared too. The
    // refusal comes when the service is created, before a request could be made.
    try {
        (void)ManagedCloudBackupCloudConfig{}.createSessionService(http, secrets, clock);
        FAIL() << "An unconfigured backend made a session";
    } catch (const ManagedCloudBackupSessionException& error) {
        EXPECT_EQ(error.message(), "Cloud backup is not configured");
    }
}

TEST(BackendRequestBodies, FollowTheKindOfEntry) {
    // This count of milliseconds is 2025-03-01 08:15:00 UTC, the text expected for hlcWallTime
    // further down.
    const HlcTimestamp stamp{
        .wallTime = Timestamp::fromMilliseconds(1'740'816'900'000), .counter = 2, .nodeId = "node"};
    CloudBackupUploadQueueEntry entry{.id = "checkpoint-1",
                                      .projectId = "b1",
                                      .kind = CloudBackupUploadKind::checkpoint,
                                      .objectPath = "o1/b1/checkpoints/checkpoint-1.orvel",
                                      .objectSha256 = "ab",
                                      .objectSizeBytes = 3};
    // The whole text is compared, so the order of the keys is fixed as well. A checkpoint may go
    // without a stamp; its clock keys are then left out.
    EXPECT_EQ(
        toJsonText(ManagedCloudBackupApiClient::completeUploadBody(entry)),
        R"({"kind":"checkpoint","backupProjectId":"b1","objectPath":"o1/b1/checkpoints/checkpoint-1.orvel","objectSha256":"ab","objectSizeBytes":3,"checkpointType":"sync_bundle"})");
    entry.hlc = stamp;
    entry.metadata.insert("expectedBaseCheckpointId", "cp-0");
    // A checkpoint carries its stamp under "covers..." keys, while the inventory below uses
    // hlcWallTime.
    EXPECT_EQ(ManagedCloudBackupApiClient::completeUploadBody(entry)["coversHlcCounter"], 2);
    EXPECT_EQ(ManagedCloudBackupApiClient::completeUploadBody(entry)["expectedBaseCheckpointId"],
              "cp-0");

    CloudBackupUploadQueueEntry inventory = entry;
    inventory.kind = CloudBackupUploadKind::progressInventory;
    // Clears the metadata copied from the checkpoint, so the body must find its entity without it:
    // the type is fixed by the kind and the entity id falls back on the entry's id.
    inventory.metadata = {};
    const Json body = ManagedCloudBackupApiClient::completeUploadBody(inventory);
    EXPECT_EQ(body["entityType"], "progress_inventory");
    EXPECT_EQ(body["entityId"], "checkpoint-1");
    EXPECT_FALSE(body.contains("tombstone"));
    // Metadata values are text. "true" becomes a JSON true, while "yes" leaves the key out instead
    // of sending false.
    inventory.metadata.insert("tombstone", "true");
    EXPECT_EQ(ManagedCloudBackupApiClient::completeUploadBody(inventory)["tombstone"], true);
    inventory.metadata.insert("tombstone", "yes");
    EXPECT_FALSE(ManagedCloudBackupApiClient::completeUploadBody(inventory).contains("tombstone"));
    inventory.metadata = {};
    // This body was built before the metadata changed, so it still shows the plain inventory.
    EXPECT_EQ(body["hlcWallTime"], "2025-03-01T08:15:00.000Z");

    // Unlike a checkpoint, an inventory cannot be sent without its stamp.
    inventory.hlc.reset();
    EXPECT_THROW((void)ManagedCloudBackupApiClient::completeUploadBody(inventory),
                 std::invalid_argument);
    CloudBackupUploadQueueEntry entity = entry;
    // This entry has a stamp and an object path and is still refused: its metadata names no
    // entity, and the defaults that served the inventory do not apply to this kind.
    entity.kind = CloudBackupUploadKind::entityVersion;
    EXPECT_THROW((void)ManagedCloudBackupApiClient::completeUploadBody(entity),
                 std::invalid_argument);
    entity.objectPath.clear();
    EXPECT_THROW((void)ManagedCloudBackupApiClient::completeUploadBody(entity),
                 std::invalid_argument);

    // A recovered id of blanks counts as none and its key is left out; " b1 " is trimmed to "b1".
    ManagedCloudBackupEnrollRequest enrol{.orgId = "o", .recoveredBackupProjectId = "  "};
    EXPECT_FALSE(
        ManagedCloudBackupApiClient::enrollBody(enrol).contains("recoveredBackupProjectId"));
    enrol.recoveredBackupProjectId = " b1 ";
    const Json rebind = ManagedCloudBackupApiClient::enrollBody(enrol);
    EXPECT_EQ(rebind["recoveredBackupProjectId"], "b1");
    // The signature was never set on this request, yet a rebind carries its key.
    EXPECT_TRUE(rebind.contains("identityProofSignature"));
    EXPECT_EQ(rebind["networkPolicy"], "wifi_only");
}

} // namespace
} // namespace orvel
