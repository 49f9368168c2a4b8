#include "platform/network/http_client.h"
#include "services/backup/backend/session_service.h"
#include "services/backup/records/backup_errors.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/network/test_authority.h"
#include "support/platform/scripted_secure_store.h"
#include "support/waiting.h"
#include "utils/json.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

const QString sessionKey = "managed_cloud_backup_auth_session";

// The limit is strict: a token with exactly 300 seconds left is already stale, one with 301 is
// fresh. A token without an expiry counts as fresh, while a blank token never does, even with no
// expiry to fail.
TEST(AuthSession, IsFreshForMoreThanFiveMinutes) {
    const Timestamp now = Timestamp::fromMilliseconds(1'740'816'900'000);
    const std::tuple<QString, std::optional<Timestamp>, bool> cases[] = {
        {"token", now + 300s, false},
        {"token", now + 301s, true},
        {"token", std::nullopt, true},
        {"  ", std::nullopt, false},
    };
    for (const auto& [token, expiry, fresh] : cases) {
        const ManagedCloudBackupAuthSession session{.accessToken = token, .expiresAt = expiry};
        EXPECT_EQ(session.hasFreshAccessToken(now), fresh) << token.toStdString();
    }
}

// The expiry arrives in seconds and is kept in milliseconds, so 1740816900 becomes 1740816900000.
// A fraction is dropped, not rounded: 1740816900.5 gives the same time.
TEST(AuthSession, TakesOnlyAnExpiryThatIsATime) {
    const auto expiryOf = [](const char* expiresAt) {
        const std::string answer =
            std::string(R"({"access_token": "a", "expires_at": )") + expiresAt + "}";
        return ManagedCloudBackupAuthSession::fromSupabaseSession(parseJson(QByteArrayView(answer)))
            ->expiresAt;
    };
    EXPECT_EQ(expiryOf("1740816900"), Timestamp::fromMilliseconds(1'740'816'900'000));
    EXPECT_EQ(expiryOf("1740816900.5"), Timestamp::fromMilliseconds(1'740'816'900'000));
    // Times beyond any calendar, which the arithmetic of milliseconds cannot hold.
    for (const char* beyond : {"1e300", "9223372036854775807", "-1", "\"1740816900\""}) {
        // A bad expiry costs the session its expiry alone: the session itself still parses, or the
        // arrow in expiryOf would have nothing to reach. A number in quotes is refused like the
        // others.
        EXPECT_EQ(expiryOf(beyond), std::nullopt) << beyond;
    }
}

class SessionServiceTest : public ::testing::Test {
protected:
    // Each call makes a new service with nothing in memory, as after a restart, so what it knows
    // of earlier sessions must come from the shared _secrets.
    std::unique_ptr<ManagedCloudBackupSessionService> service() {
        return ManagedCloudBackupSessionService::fromSupabase(
            _backend.anonKey(), _backend.baseUrl(), _http, _secrets, _clock);
    }

    ManagedCloudBackupAuthSession stored() const {
        return ManagedCloudBackupAuthSession::fromJson(
            parseJson(_secrets.entries.value(sessionKey)));
    }

    // Gives an empty string when the task succeeds, so a comparison with an expected message fails
    // then too. An exception of another type is not caught here and fails the test by itself.
    static QString failureOf(QCoro::Task<QString> task) {
        try {
            test::await(std::move(task));
        } catch (const ManagedCloudBackupSessionException& error) {
            return error.message();
        }
        return {};
    }

    /// The text of the failure that the session failure wraps.
    static QString causeOf(QCoro::Task<QString> task) {
        try {
            test::await(std::move(task));
        } catch (const ManagedCloudBackupSessionException& error) {
            // The cause is held as an exception pointer, whose text can be had just by throwing it
            // again. The inner try keeps that second throw apart from the session failure being
            // handled.
            try {
                if (error.cause()) {
                    std::rethrow_exception(error.cause());
                }
            } catch (const std::exception& cause) {
                return QString::fromUtf8(cause.what());
            }
        }
        return {};
    }

    // Members are built in this order, and _backend takes _clock, so the clock has to stay above
    // it. Sharing one clock keeps the backend's expiry times and the service's freshness checks in
    // step.
    test::ManualClock _clock;
    test::StandInBackend _backend{_clock};
    test::ScriptedSecureStore _secrets;
    // The extra authority lets this client accept the certificate that the test backend presents
    // over TLS.
    HttpClient _http{{.extraAuthorities = {test::TestAuthority::shared().certificate()}}};
};

TEST_F(SessionServiceTest, SignsInThenRefreshesWhatIsAboutToRunOut) {
    const auto sessions = service();
    const QString first = test::await(sessions->accessToken());
    EXPECT_EQ(stored().accessToken, first);
    EXPECT_EQ(stored().expiresAt, _clock.nowUtc() + 3600s);
    const QString firstUser = stored().userId;
    EXPECT_FALSE(firstUser.isEmpty());

    EXPECT_EQ(test::await(sessions->accessToken()), first);
    // Leaves 299 seconds of the 3600, one second inside the limit at 300, so the next call must
    // refresh although the token has not yet run out.
    _clock.advance(3600s - 299s);
    _secrets.calls.clear();
    const QString second = test::await(sessions->accessToken());
    EXPECT_NE(second, first);
    // A service that already holds its session renews from memory and does not go back to the
    // secret store first.
    EXPECT_FALSE(_secrets.calls.contains("read " + sessionKey));
    EXPECT_EQ(_backend.requestsTo("signup").size(), 1);
    EXPECT_EQ(_backend.requestsTo("token").size(), 1);
    EXPECT_EQ(stored().accessToken, second);
    // A refresh must keep the user. A new sign-up would also yield a working token, so the user id
    // is what tells the two apart.
    EXPECT_EQ(stored().userId, firstUser);
}

// The stored session expires at this very moment and carries a refresh token the backend does not
// know. One refused refresh is followed by one sign-up, and the new session replaces the old in
// the store.
TEST_F(SessionServiceTest, SignsInAnewWhenTheRefreshTokenIsGone) {
    _secrets.entries.insert(sessionKey,
                            toJsonText(ManagedCloudBackupAuthSession{.accessToken = "old",
                                                                     .refreshToken = "unknown",
                                                                     .expiresAt = _clock.nowUtc()}
                                           .toJson()));
    const QString token = test::await(service()->accessToken());
    EXPECT_TRUE(token.startsWith("access-"));
    EXPECT_EQ(_backend.requestsTo("token").size(), 1);
    EXPECT_EQ(_backend.requestsTo("signup").size(), 1);
    EXPECT_EQ(stored().accessToken, token);
}

TEST_F(SessionServiceTest, TakesTheSessionThatAnotherServiceRenewedRatherThanANewUser) {
    const auto first = service();
    const auto second = service();
    (void)test::await(first->accessToken());
    (void)test::await(second->accessToken());
    const QString user = stored().userId;

    // The first renews the session and so spends the refresh token that the second holds.
    _clock.advance(3600s - 299s);
    const QString renewed = test::await(first->accessToken());
    // The second still holds the stale session, whose refresh token is spent. It must end with the
    // token that the first left in the store, not with a sign-up.
    EXPECT_EQ(test::await(second->accessToken()), renewed);
    EXPECT_EQ(stored().userId, user);

    // Renewed again by the first, and run out since: the second renews what the first left.
    _clock.advance(3600s - 299s);
    (void)test::await(first->accessToken());
    // The session last stored had 3600 seconds to live, so it runs out exactly now. Taking it from
    // the store is not enough here: the second has to refresh it with the refresh token stored
    // beside it.
    _clock.advance(3600s);
    const QString later = test::await(second->accessToken());
    EXPECT_EQ(stored().accessToken, later);
    EXPECT_EQ(stored().userId, user);
    EXPECT_EQ(_backend.requestsTo("signup").size(), 1);
}

// Two calls that meet the same run-out session, as a backup and a drain of one service at a
// start, renew it once: a second renewal would spend the first's new token, and the refusal
// would have the service sign in as another user, to whom the backend refuses every project.
TEST_F(SessionServiceTest, OverlappingCallsRenewOneSessionOnce) {
    const auto sessions = service();
    (void)test::await(sessions->accessToken());
    const QString user = stored().userId;
    _clock.advance(3600s);
    // Both calls are started before either is awaited, since a QCoro task runs at once up to its
    // first suspension. Awaiting the first before making the second would remove the overlap.
    QCoro::Task<QString> first = sessions->accessToken();
    QCoro::Task<QString> second = sessions->accessToken();
    const QString renewed = test::await(std::move(first));
    EXPECT_EQ(test::await(std::move(second)), renewed);
    EXPECT_EQ(stored().accessToken, renewed);
    EXPECT_EQ(stored().userId, user);
    EXPECT_EQ(_backend.requestsTo("token").size(), 1);
    EXPECT_EQ(_backend.requestsTo("signup").size(), 1);

    // Nor do two first calls make two users.
    test::await(sessions->clear());
    QCoro::Task<QString> third = sessions->accessToken();
    QCoro::Task<QString> fourth = sessions->accessToken();
    const QString signedIn = test::await(std::move(third));
    EXPECT_EQ(test::await(std::move(fourth)), signedIn);
    // The count covers the whole test: one sign-up at the start and one shared by the third and
    // fourth calls.
    EXPECT_EQ(_backend.requestsTo("signup").size(), 2);
}

// Covers JSON that is no object, an object whose token has the wrong type, and text that is no
// JSON. In each case the entry is removed and the call still succeeds with a new session.
TEST_F(SessionServiceTest, DropsADamagedStoredSession) {
    for (const QString& damaged :
         {QString("null"), QString("[1]"), QString("{\"accessToken\":1}"), QString("not json")}) {
        _secrets.entries.insert(sessionKey, damaged);
        _secrets.calls.clear();
        EXPECT_TRUE(test::await(service()->accessToken()).startsWith("access-"));
        EXPECT_TRUE(_secrets.calls.contains("remove " + sessionKey)) << damaged.toStdString();
    }
}

TEST_F(SessionServiceTest, SaysWhySignInOrRefreshFailed) {
    _backend.anonymousSignInDisabled = true;
    EXPECT_EQ(failureOf(service()->accessToken()),
              "Could not start cloud backup session. Check that new user signups and anonymous "
              "sign-ins are enabled for this Supabase project.");
    _backend.anonymousSignInDisabled = false;

    // An answer with status 200 still fails when its refresh token is blank, and nothing may be
    // stored from it. The message differs from the one for disabled sign-ins, so the two cases
    // must stay distinct.
    _backend.failNext("signup",
                      {.status = 200, .body = R"({"access_token":"a","refresh_token":" "})"});
    EXPECT_EQ(failureOf(service()->accessToken()),
              "Could not start cloud backup session. Check the Supabase project URL, anon key, "
              "and network connection.");
    EXPECT_FALSE(_secrets.entries.contains(sessionKey));
    _backend.failNext("signup",
                      {.status = 200, .body = R"({"access_token":"a","refresh_token":" "})"});
    EXPECT_EQ(causeOf(service()->accessToken()),
              "ManagedCloudBackupSessionException: Cloud backup session did not return a refresh "
              "token");

    const auto sessions = service();
    (void)test::await(sessions->accessToken());
    const ManagedCloudBackupAuthSession before = stored();
    // 4000 seconds is past the 3600 of the token, so the next call cannot do without a refresh.
    _clock.advance(4000s);
    // Shares the secret store, and so finds the same session, but points to a local port where no
    // server is expected to answer.
    const auto unreachable = ManagedCloudBackupSessionService::fromSupabase(
        _backend.anonKey(), QUrl("https://127.0.0.1:1"), _http, _secrets, _clock);
    EXPECT_EQ(failureOf(unreachable->accessToken()), "Could not refresh cloud backup session");
    // A refresh that fails on the network must leave the stored session untouched. Dropping it
    // would lose the refresh token, and with it the user, for a passing fault; the reachable
    // service then renews with that same token.
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(test::await(sessions->accessToken()).startsWith("access-"));
    EXPECT_EQ(_backend.requestsTo("token").size(), 1);
}

TEST_F(SessionServiceTest, ClearingForgetsTheStoredSession) {
    const auto sessions = service();
    const QString first = test::await(sessions->accessToken());
    test::await(sessions->clear());
    EXPECT_FALSE(_secrets.entries.contains(sessionKey));
    // Clearing has to empty the service's memory as well as the store; otherwise the token it
    // still held, fresh for an hour, would be returned here.
    EXPECT_NE(test::await(sessions->accessToken()), first);
    EXPECT_EQ(_backend.requestsTo("signup").size(), 2);
}

} // namespace
} // namespace orvel
