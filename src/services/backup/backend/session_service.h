#pragma once

#include <QObject>

#include "services/backup/backend/auth_session.h"
#include "utils/task.h"
#include "utils/turn_queue.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <stdexcept>

namespace orvel {

class Clock;
class HttpClient;
class SecureStore;

/// A refusal of the backend's authentication service, with the message that it gave.
class ManagedCloudBackupAuthError : public std::runtime_error {
public:
    ManagedCloudBackupAuthError(int statusCode, const QString& message)
        : std::runtime_error(message.toStdString()), _statusCode(statusCode), _message(message) {}

    [[nodiscard]] int statusCode() const { return _statusCode; }
    [[nodiscard]] const QString& message() const { return _message; }

private:
    int _statusCode;
    QString _message;
};

/// The two operations of the authentication service that a session needs. Each fails with
/// `ManagedCloudBackupAuthError` for a refusal and with the transport's error otherwise.
struct ManagedCloudBackupAuthOperations {
    std::function<QCoro::Task<ManagedCloudBackupAuthSession>()> signIn;
    std::function<QCoro::Task<ManagedCloudBackupAuthSession>(QString refreshToken)> refresh;
};

/// Anonymous sign-in and refresh at the backend's authentication service.
class SupabaseAnonymousAuth {
public:
    /// `baseUrl` must be allowed to receive credentials.
    SupabaseAnonymousAuth(HttpClient& http, QUrl baseUrl, QString anonKey);

    [[nodiscard]] QCoro::Task<ManagedCloudBackupAuthSession> signIn();
    [[nodiscard]] QCoro::Task<ManagedCloudBackupAuthSession> refresh(QString refreshToken);

    [[nodiscard]] ManagedCloudBackupAuthOperations operations();

private:
    QCoro::Task<ManagedCloudBackupAuthSession> post(QString path, QByteArray body);

    HttpClient& _http;
    QString _base;
    QString _anonKey;
    /// Ends the flows of a service that went away before they touch it again.
    QObject _alive;
};

/// The secure store's copy of the session, shared by every session service of the install.
class ManagedCloudBackupSessionStore {
public:
    explicit ManagedCloudBackupSessionStore(SecureStore& store) : _store(store) {}

    [[nodiscard]] QCoro::Task<std::optional<QString>> load();
    [[nodiscard]] QCoro::Task<> save(QString json);
    [[nodiscard]] QCoro::Task<> clear();

private:
    SecureStore& _store;
};

/// Gives an access token that lasts for more than five minutes: the cached session, the stored
/// one, a refreshed one, or a new anonymous sign-in, in that order. Calls that overlap take their
/// turns, so that a run-out session is renewed once.
class ManagedCloudBackupSessionService {
public:
    ManagedCloudBackupSessionService(SecureStore& store, ManagedCloudBackupAuthOperations auth,
                                     const Clock& clock);

    /// A service over the backend's own authentication service.
    [[nodiscard]] static std::unique_ptr<ManagedCloudBackupSessionService>
    fromSupabase(QString anonKey, QUrl baseUrl, HttpClient& http, SecureStore& store,
                 const Clock& clock);

    /// Throws `ManagedCloudBackupSessionException` when no session can be had.
    [[nodiscard]] QCoro::Task<QString> accessToken();
    /// Forgets the session here and in the secure store.
    [[nodiscard]] QCoro::Task<> clear();
    /// The backend refused `accessToken` before it ran out: the next token comes from a renewal
    /// of the same user's session, and from a new sign-in only when that cannot be renewed.
    void refuseAccessToken(const QString& accessToken);

private:
    QCoro::Task<ManagedCloudBackupAuthSession> refreshed(QString refreshToken);
    QCoro::Task<ManagedCloudBackupAuthSession> signedIn();
    QCoro::Task<std::optional<ManagedCloudBackupAuthSession>> loadStored();
    QCoro::Task<> save(ManagedCloudBackupAuthSession session);
    [[nodiscard]] bool isUsable(const ManagedCloudBackupAuthSession& session) const;

    ManagedCloudBackupSessionStore _store;
    ManagedCloudBackupAuthOperations _auth;
    const Clock& _clock;
    std::optional<ManagedCloudBackupAuthSession> _cached;
    /// The last token that the backend refused, which no session here is taken with again.
    QString _refusedToken;
    /// A second renewal would spend the first's new refresh token, and a second sign-in would make
    /// another user, to whom the backend refuses every project that the first enrolled.
    TurnQueue _turns;
    std::shared_ptr<SupabaseAnonymousAuth> _ownAuth;
    /// Ends the flows of a service that went away before they touch it again.
    QObject _alive;
};

} // namespace orvel
