#pragma once

#include "services/backup/backend/cloud_config.h"
#include "services/security/crypto_keys.h"
#include "utils/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QSslServer;
class QSslSocket;

namespace orvel {
class Clock;
}

namespace orvel::test {

/// One request as the backend received it.
struct BackendRequest {
    QByteArray method;
    /// With its query.
    QByteArray target;
    QString path;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    [[nodiscard]] QByteArray header(const QByteArray& name) const {
        return headers.value(name.toLower());
    }
    /// The function's name for a function call, else empty.
    [[nodiscard]] QString functionName() const;
};

/// What the backend does in the place of its answer.
struct BackendFault {
    int status = 500;
    QByteArray body = R"({"error":"scripted failure"})";
    QList<std::pair<QByteArray, QByteArray>> headers{};
    /// Answers nothing and keeps the connection open.
    bool stall = false;
    /// Reads the request, then closes the connection without an answer.
    bool cut = false;
    /// The route does its work first, as when an answer is lost after the work was done: only
    /// what it answers is the fault.
    bool afterWork = false;
};

/// A checkpoint that the backend confirmed.
struct ConfirmedCheckpoint {
    QString id;
    QString backupProjectId;
    QString objectPath;
    QString sha256;
};

/// The hosted backend of cloud backup on 127.0.0.1 over TLS from `TestAuthority::shared()`:
/// anonymous sign-in and refresh with expiring tokens, the backup functions with their checks,
/// and signed storage uploads into a folder. It holds the support organisation's key pair, so
/// that a test can open what it received. Faults are scripted per route: "signup", "token",
/// a function's name, or "put".
class StandInBackend : public QObject {
public:
    explicit StandInBackend(const Clock& clock);
    ~StandInBackend() override;

    [[nodiscard]] QUrl baseUrl() const;
    [[nodiscard]] QString anonKey() const { return QStringLiteral("anon-key-for-tests"); }
    /// The settings that point the application at it.
    [[nodiscard]] ManagedCloudBackupCloudConfig config() const;

    [[nodiscard]] QString orgId() const { return QStringLiteral("org-support"); }
    [[nodiscard]] QString orgSlug() const { return QStringLiteral("support"); }
    [[nodiscard]] QString recoveryKeyId() const { return QStringLiteral("rk-1"); }
    /// "org:" slug ":" recovery key id.
    [[nodiscard]] QString orgFingerprint() const;
    [[nodiscard]] const ExchangeKeyPair& orgKeyPair() const { return _orgKeys; }

    /// The next answers of a route are these faults, one each.
    void failNext(const QString& route, BackendFault fault, int times = 1);
    /// Every answer of the route is this fault until it is healed.
    void failAlways(const QString& route, BackendFault fault);
    void heal();
    bool anonymousSignInDisabled = false;
    /// How long a new access token lasts.
    std::chrono::seconds tokenLifetime{3600};

    [[nodiscard]] const QList<BackendRequest>& requests() const { return _requests; }
    [[nodiscard]] QList<BackendRequest> requestsTo(const QString& route) const;
    [[nodiscard]] const QList<ConfirmedCheckpoint>& confirmedCheckpoints() const {
        return _checkpoints;
    }
    /// The object paths of confirmed progress inventories and other entities.
    [[nodiscard]] const QStringList& confirmedEntities() const { return _entities; }
    /// Where a stored object lies; empty when none was stored.
    [[nodiscard]] QString storedFile(const QString& objectPath) const;
    /// The identity recovery payloads that enrolments carried, decrypted.
    [[nodiscard]] const QList<QByteArray>& recoveredIdentityPayloads() const {
        return _identityPayloads;
    }
    /// The projects' wrapped recovery keys, unwrapped.
    [[nodiscard]] const QList<QByteArray>& projectRecoveryKeys() const { return _projectKeys; }
    /// A backup project that any signed-in user may upload to, as if enrolled before; its id.
    QString addProject(const QString& appProjectId);
    /// Makes every access token issued so far expire.
    void expireAccessTokens();

    /// The next answer of the assistant to `operation` of "ai-assist". A body that the function
    /// would not accept gets 400 with what is wrong with it; an operation without a scripted
    /// answer gets 500.
    void answerAi(const QString& operation, Json answer);
    /// The next answer of "assist-chat", under the same rules.
    void answerChat(Json answer);
    /// Keeps the answers of a route back, as a slow server would, until they are released.
    void holdAnswers(const QString& route);
    /// Sends the answers held back, in the order they were asked for, and holds no more.
    void releaseHeldAnswers();
    [[nodiscard]] qsizetype heldAnswers() const { return _held.size(); }

private:
    struct Session {
        QString userId;
        qint64 expiresAtMicroseconds = 0;
    };
    struct Project {
        QString orgId;
        QString appProjectId;
        QString creatorFingerprint;
        QString publicSigningKey;
        QString userId;
    };
    struct Upload {
        QString objectPath;
        QString projectId;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers{};
    };

    void serve(QSslSocket* socket);
    void send(QSslSocket* socket, const Reply& reply);
    void handle(QSslSocket* socket, BackendRequest request);
    [[nodiscard]] std::optional<BackendFault> faultFor(const QString& route);
    Reply route(const BackendRequest& request);
    Reply signUp(const BackendRequest& request);
    Reply refresh(const BackendRequest& request);
    Reply function(const BackendRequest& request);
    Reply put(const BackendRequest& request);
    Reply bootstrap();
    Reply enroll(const Json& body, const QString& userId);
    Reply createUploadUrl(const Json& body, const QString& userId);
    Reply completeUpload(const Json& body, const QString& userId);
    Reply assistant(const QString& route, const QString& problem);
    /// A new anonymous user, or a new session of `userId` when it is given.
    Reply newSession(const QString& userId = {});

    const Clock& _clock;
    std::unique_ptr<QSslServer> _server;
    QTemporaryDir _storage;
    ExchangeKeyPair _orgKeys;
    QHash<QString, QList<BackendFault>> _nextFaults;
    QHash<QString, BackendFault> _lastingFaults;
    QList<BackendRequest> _requests;
    QHash<QString, Session> _accessTokens;
    QHash<QString, QString> _refreshTokens;
    QHash<QString, Project> _projects;
    QHash<QString, Upload> _uploadTokens;
    QHash<QString, QString> _objectSha256;
    QList<ConfirmedCheckpoint> _checkpoints;
    QStringList _entities;
    QList<QByteArray> _identityPayloads;
    QList<QByteArray> _projectKeys;
    /// By "assist-chat", or by the operation of "ai-assist".
    QHash<QString, QList<Json>> _assistantAnswers;
    QSet<QString> _holding;
    QList<std::pair<QPointer<QSslSocket>, Reply>> _held;
    int _counter = 0;
};

} // namespace orvel::test
