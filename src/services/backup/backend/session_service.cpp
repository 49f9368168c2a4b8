/*
 * Obtains, renews and stores the anonymous session whose access token goes with backend requests.
 * A call for a token takes a turn, then tries the cached session, the stored one, a refresh and at
 * last a sign-in, and a new session goes into the cache and the secure store before its token is
 * returned. The HTTP side is reached through two replaceable operations, and transport errors and
 * refusals from it become session exceptions with a message fit to show. Awaits run under a guard
 * tied to the object's life, because a flow may still be suspended when its owner is destroyed.
 */
#include "services/backup/backend/session_service.h"

#include "platform/network/http_client.h"
#include "platform/secrets/secure_store.h"
#include "services/backup/records/backup_errors.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/json.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logSession, "orvel.backup.session")

const QString sessionKey = QStringLiteral("managed_cloud_backup_auth_session");
/// An answer of the authentication service is a few kilobytes.
constexpr qint64 maxAuthAnswerBytes = 1024 * 1024;

// Decides from the wording whether the refresh token itself is spent, which allows a new sign-in,
// or the refusal had another cause. "Refresh token expired" matches; "Token expired" does not, as
// it lacks "refresh".
bool isInvalidRefreshToken(const QString& message) {
    const QString lower = message.toLower();
    return lower.contains(u"refresh") &&
           (lower.contains(u"invalid") || lower.contains(u"expired") ||
            lower.contains(u"not found") || lower.contains(u"revoked"));
}

// Any one of these words is enough, so "Signups not allowed" counts as disabled through "signup".
bool isDisabledSignIn(const QString& message) {
    const QString lower = message.toLower();
    return lower.contains(u"anonymous") || lower.contains(u"signup") ||
           lower.contains(u"sign up") || lower.contains(u"disabled");
}

// A session without a refresh token is refused although its access token might work now: once that
// ran out, only a new sign-in, and so another user, would be left.
void checkNewSession(const ManagedCloudBackupAuthSession& session) {
    if (session.accessToken.trimmed().isEmpty()) {
        throw ManagedCloudBackupSessionException(
            QStringLiteral("Cloud backup session did not return an access token"));
    }
    if (session.refreshToken.trimmed().isEmpty()) {
        throw ManagedCloudBackupSessionException(
            QStringLiteral("Cloud backup session did not return a refresh token"));
    }
}

// The first of these members that holds a string wins, so a "msg" that is a number is passed over
// in favour of a textual "message".
QString refusalMessage(const Json& answer) {
    for (const char* key : {"msg", "message", "error_description"}) {
        if (const Json& value = jsonMember(answer, key); value.is_string()) {
            return value.get<QString>();
        }
    }
    return QStringLiteral("Authentication failed");
}

} // namespace

SupabaseAnonymousAuth::SupabaseAnonymousAuth(HttpClient& http, QUrl baseUrl, QString anonKey)
    : _http(http), _base(baseUrl.toString()), _anonKey(std::move(anonKey)) {
    // The paths given to post begin with a slash, so one left here would be doubled.
    if (_base.endsWith(u'/')) {
        _base.chop(1);
    }
}

QCoro::Task<ManagedCloudBackupAuthSession> SupabaseAnonymousAuth::signIn() {
    return post(QStringLiteral("/auth/v1/signup"), "{}");
}

QCoro::Task<ManagedCloudBackupAuthSession> SupabaseAnonymousAuth::refresh(QString refreshToken) {
    Json body = Json::object();
    body["refresh_token"] = refreshToken;
    return post(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), toJsonBytes(body));
}

// The operations capture a plain pointer to this object, which must therefore outlive each copy of
// them. fromSupabase sees to that by keeping the object in the service.
ManagedCloudBackupAuthOperations SupabaseAnonymousAuth::operations() {
    return {.signIn = [this] { return signIn(); },
            .refresh = [this](QString token) { return refresh(std::move(token)); }};
}

QCoro::Task<ManagedCloudBackupAuthSession> SupabaseAnonymousAuth::post(QString path,
                                                                       QByteArray body) {
    // No user session exists yet at sign-in, so the anon key serves both as the API key and as the
    // bearer token. Redirects are not followed, which keeps the key and a refresh token in the
    // body from going to an address that was never checked.
    const QByteArray key = _anonKey.toUtf8();
    const auto response =
        co_await guarded(&_alive, _http.send({.url = QUrl(_base + path),
                                              .method = "POST",
                                              .headers = {{"apikey", key},
                                                          {"authorization", "Bearer " + key},
                                                          {"content-type", "application/json"}},
                                              .body = std::move(body),
                                              .followRedirects = false}));
    const QByteArray bytes = co_await guarded(&_alive, response->readAll(maxAuthAnswerBytes));
    // An unreadable body becomes a null value instead of an error, so that a refusal with, say, an
    // HTML page still ends as an auth error with its status.
    const Json answer = tryParseJson(bytes).value_or(Json());
    const int status = response->status();
    // Only a refusal raises ManagedCloudBackupAuthError. refreshed and signedIn rely on the type
    // to tell it from transport failures and from an empty session.
    if (status < 200 || status > 299) {
        throw ManagedCloudBackupAuthError(status, refusalMessage(answer));
    }
    auto session = ManagedCloudBackupAuthSession::fromSupabaseSession(answer);
    if (!session) {
        throw ManagedCloudBackupSessionException(QStringLiteral("Cloud backup session was empty"));
    }
    co_return std::move(*session);
}

QCoro::Task<std::optional<QString>> ManagedCloudBackupSessionStore::load() {
    return _store.read(sessionKey);
}

QCoro::Task<> ManagedCloudBackupSessionStore::save(QString json) {
    return _store.write(sessionKey, std::move(json));
}

QCoro::Task<> ManagedCloudBackupSessionStore::clear() {
    return _store.remove(sessionKey);
}

ManagedCloudBackupSessionService::ManagedCloudBackupSessionService(
    SecureStore& store, ManagedCloudBackupAuthOperations auth, const Clock& clock)
    : _store(store), _auth(std::move(auth)), _clock(clock) {}

std::unique_ptr<ManagedCloudBackupSessionService>
ManagedCloudBackupSessionService::fromSupabase(QString anonKey, QUrl baseUrl, HttpClient& http,
                                               SecureStore& store, const Clock& clock) {
    auto auth =
        std::make_shared<SupabaseAnonymousAuth>(http, std::move(baseUrl), std::move(anonKey));
    auto service =
        std::make_unique<ManagedCloudBackupSessionService>(store, auth->operations(), clock);
    // The service shares ownership of the object that its operations point to; without this it
    // would be destroyed on return and the operations would dangle.
    service->_ownAuth = std::move(auth);
    return service;
}

// Freshness alone is not enough: a token that the backend refused may have time left by the clock.
// The empty check means that nothing has been refused yet.
bool ManagedCloudBackupSessionService::isUsable(
    const ManagedCloudBackupAuthSession& session) const {
    return session.hasFreshAccessToken(_clock.nowUtc()) &&
           (_refusedToken.isEmpty() || session.accessToken != _refusedToken);
}

QCoro::Task<QString> ManagedCloudBackupSessionService::accessToken() {
    // The turn is held until this coroutine ends, through the refresh or sign-in and the save. A
    // call that waited here then finds the new session in the cache and sends no request of its
    // own.
    const TurnQueue::Turn turn = co_await guarded(&_alive, _turns.next());
    if (_cached && isUsable(*_cached)) {
        co_return _cached->accessToken;
    }
    // A cached session that is no longer usable is still kept at hand for its refresh token. The
    // store is read only when nothing is cached.
    std::optional<ManagedCloudBackupAuthSession> atHand = _cached;
    if (!atHand) {
        atHand = co_await guarded(&_alive, loadStored());
        if (atHand && isUsable(*atHand)) {
            _cached = atHand;
            co_return atHand->accessToken;
        }
    }
    // An unusable session that was loaded from the store is renewed as well. A sign-in is made
    // only when there is no session or it has no refresh token.
    if (atHand && !atHand->refreshToken.trimmed().isEmpty()) {
        co_return (co_await guarded(&_alive, refreshed(atHand->refreshToken))).accessToken;
    }
    co_return (co_await guarded(&_alive, signedIn())).accessToken;
}

// Takes no turn, because refreshed calls it while accessToken holds one and would wait for itself.
// The cache is emptied before the first suspension, so no later call gets the old token while the
// store is still at work.
QCoro::Task<> ManagedCloudBackupSessionService::clear() {
    _cached.reset();
    co_await guarded(&_alive, _store.clear());
}

// The cached session stays in place, since its refresh token is what the next accessToken call
// needs to renew the same user's session.
void ManagedCloudBackupSessionService::refuseAccessToken(const QString& accessToken) {
    _refusedToken = accessToken;
}

// Renews with the given token and saves the result. Only a refusal of the token itself leads on to
// another session; a network failure or any other refusal throws and leaves the stored session as
// it was, so a later call can try the same token again.
QCoro::Task<ManagedCloudBackupAuthSession>
ManagedCloudBackupSessionService::refreshed(QString refreshToken) {
    // A coroutine cannot await inside a catch handler, so the handler only sets this and the work
    // follows after it.
    bool signInInstead = false;
    try {
        ManagedCloudBackupAuthSession session =
            co_await guarded(&_alive, _auth.refresh(refreshToken));
        checkNewSession(session);
        co_await guarded(&_alive, save(session));
        co_return session;
    } catch (const ManagedCloudBackupAuthError& error) {
        if (!isInvalidRefreshToken(error.message())) {
            throw ManagedCloudBackupSessionException(
                QStringLiteral("Could not refresh cloud backup session"), std::current_exception());
        }
        signInInstead = true;
    } catch (const std::exception& error) {
        qCWarning(logSession) << "Refreshing the session failed:" << error.what();
        throw ManagedCloudBackupSessionException(
            QStringLiteral("Could not refresh cloud backup session"), std::current_exception());
    }
    if (signInInstead) {
        // Another service of this install may have renewed the session meanwhile, spending the
        // token that this one held: its session is still the install's user, where a new sign-in
        // would be another user, to whom the backend refuses every project enrolled before. Its
        // token is renewed in turn when it too has run out since.
        if (auto renewed = co_await guarded(&_alive, loadStored());
            renewed && renewed->refreshToken != refreshToken) {
            if (isUsable(*renewed)) {
                _cached = renewed;
                co_return std::move(*renewed);
            }
            if (!renewed->refreshToken.trimmed().isEmpty()) {
                // The stored token differs from the one just refused, so each round tries another
                // token. When the store still holds the refused token, the flow falls through to
                // clear and a new sign-in.
                co_return co_await guarded(&_alive, refreshed(renewed->refreshToken));
            }
        }
        co_await guarded(&_alive, clear());
    }
    co_return co_await guarded(&_alive, signedIn());
}

// Each failure ends in a session exception that carries its cause. Disabled sign-ups get their own
// message, because the remedy lies in the project's settings and not in its address, key or
// network.
QCoro::Task<ManagedCloudBackupAuthSession> ManagedCloudBackupSessionService::signedIn() {
    std::exception_ptr cause;
    try {
        ManagedCloudBackupAuthSession session = co_await guarded(&_alive, _auth.signIn());
        checkNewSession(session);
        co_await guarded(&_alive, save(session));
        co_return session;
    } catch (const ManagedCloudBackupAuthError& error) {
        if (isDisabledSignIn(error.message())) {
            throw ManagedCloudBackupSessionException(
                QStringLiteral("Could not start cloud backup session. Check that new user signups "
                               "and anonymous sign-ins are enabled for this Supabase project."),
                std::current_exception());
        }
        cause = std::current_exception();
    } catch (const std::exception& error) {
        qCWarning(logSession) << "Signing in failed:" << error.what();
        cause = std::current_exception();
    }
    throw ManagedCloudBackupSessionException(
        QStringLiteral("Could not start cloud backup session. Check the Supabase project URL, "
                       "anon key, and network connection."),
        cause);
}

// Returns nothing both for an absent session and for a damaged one. The damaged text is removed,
// so that it is not parsed and reported again at each start.
QCoro::Task<std::optional<ManagedCloudBackupAuthSession>>
ManagedCloudBackupSessionService::loadStored() {
    const std::optional<QString> text = co_await guarded(&_alive, _store.load());
    if (!text || text->isEmpty()) {
        co_return std::nullopt;
    }
    std::optional<ManagedCloudBackupAuthSession> session;
    if (const auto json = tryParseJson(*text); json && json->is_object()) {
        try {
            session = ManagedCloudBackupAuthSession::fromJson(*json);
        } catch (const JsonError& error) {
            qCWarning(logSession) << "The stored session is damaged:" << error.what();
        }
    }
    if (!session) {
        co_await guarded(&_alive, _store.clear());
    }
    co_return session;
}

QCoro::Task<> ManagedCloudBackupSessionService::save(ManagedCloudBackupAuthSession session) {
    // The cache is set before the write. If the store then fails, this call fails too, but the
    // renewed session with its new refresh token is still in memory for the next one.
    _cached = session;
    co_await guarded(&_alive, _store.save(toJsonText(session.toJson())));
}

} // namespace orvel
