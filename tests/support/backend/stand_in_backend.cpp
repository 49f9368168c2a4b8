/*
 * Plays the backend over HTTPS on a loopback port, reading one request per connection. A request
 * is recorded, matched with scripted faults, routed to a handler and answered, unless a fault or a
 * hold intervenes. Sign-up and refresh issue the access tokens that function calls must carry. An
 * upload takes three steps that share state: "create-upload-url" issues a token for one path, the
 * PUT with that token stores the bytes and their hash, and "complete-upload" compares the client's
 * claims with what was stored.
 */
#include "support/backend/stand_in_backend.h"

#include "services/security/crypto_service.h"
#include "support/backend/assistant_bodies.h"
#include "support/network/test_authority.h"
#include "utils/base64.h"
#include "utils/clock.h"
#include "utils/hash.h"
#include "utils/uuid.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSslServer>
#include <QSslSocket>
#include <QUrlQuery>

#include <algorithm>
#include <stdexcept>

namespace orvel::test {
namespace {

// Bounds what is gathered while the blank line that ends the head is still awaited; the body is
// not counted against it.
constexpr qsizetype maxHeadBytes = 64 * 1024;

QByteArray jsonBytes(const Json& json) {
    return toJsonBytes(json);
}

// A value that is not text reads as empty, so the handlers need to test only for emptiness.
QString textOf(const Json& object, const char* key) {
    const Json& value = jsonMember(object, key);
    return value.is_string() ? value.get<QString>() : QString();
}

// Without a stage the key is left out instead of being sent as null.
QByteArray errorBody(const QString& message, const char* stage = nullptr) {
    Json body = Json::object();
    body["error"] = message;
    if (stage != nullptr) {
        body["stage"] = stage;
    }
    return jsonBytes(body);
}

QByteArray authRefusal(const char* code, const QString& message) {
    Json body = Json::object();
    body["code"] = 400;
    body["error_code"] = code;
    body["msg"] = message;
    return jsonBytes(body);
}

QByteArray reasonOf(int status) {
    return status >= 200 && status < 300 ? "OK" : "Status";
}

} // namespace

// A POST to "/functions/v1/ai-assist" gives "ai-assist". Another method or path gives an empty
// text, which `route` takes to mean that this is no function call.
QString BackendRequest::functionName() const {
    const QString prefix = QStringLiteral("/functions/v1/");
    return method == "POST" && path.startsWith(prefix) ? path.mid(prefix.size()) : QString();
}

StandInBackend::StandInBackend(const Clock& clock)
    : _clock(clock),
      _server(std::make_unique<QSslServer>()),
      _orgKeys(CryptoService::generateExchangeKeyPair()) {
    _server->setSslConfiguration(TestAuthority::shared().serverConfiguration());
    connect(_server.get(), &QSslServer::pendingConnectionAvailable, this, [this] {
        // Several connections may be waiting by the time the signal is handled, so the queue is
        // emptied.
        while (_server->hasPendingConnections()) {
            serve(qobject_cast<QSslSocket*>(_server->nextPendingConnection()));
        }
    });
    // Port 0 lets the system pick a free port, which `baseUrl` then reads back, so several
    // backends can run side by side.
    if (!_server->listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("The stand-in backend cannot listen");
    }
}

StandInBackend::~StandInBackend() = default;

ManagedCloudBackupCloudConfig StandInBackend::config() const {
    return ManagedCloudBackupCloudConfig::fromSettings(baseUrl().toString(), {}, anonKey());
}

QUrl StandInBackend::baseUrl() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(_server->serverPort()));
}

QString StandInBackend::orgFingerprint() const {
    return QStringLiteral("org:%1:%2").arg(orgSlug(), recoveryKeyId());
}

// Faults for a route queue up behind those already waiting, and each request to the route uses up
// one.
void StandInBackend::failNext(const QString& route, BackendFault fault, int times) {
    for (int index = 0; index < times; ++index) {
        _nextFaults[route].append(fault);
    }
}

// Replaces an earlier lasting fault of the same route. Faults from `failNext` go first, and this
// one applies once they are used up.
void StandInBackend::failAlways(const QString& route, BackendFault fault) {
    _lastingFaults.insert(route, std::move(fault));
}

// Touches faults only: answers being held stay held until `releaseHeldAnswers`.
void StandInBackend::heal() {
    _nextFaults.clear();
    _lastingFaults.clear();
}

// Takes a function's name or one of the words "put", "signup" and "token", and gives copies in
// order of arrival. Requests that met a fault are included, since they are recorded before faults
// are looked up.
QList<BackendRequest> StandInBackend::requestsTo(const QString& route) const {
    QList<BackendRequest> found;
    for (const BackendRequest& request : _requests) {
        const bool matches = request.functionName() == route ||
                             (route == u"put" && request.method == "PUT") ||
                             (route == u"signup" && request.path == u"/auth/v1/signup") ||
                             (route == u"token" && request.path == u"/auth/v1/token");
        if (matches) {
            found.append(request);
        }
    }
    return found;
}

QString StandInBackend::storedFile(const QString& objectPath) const {
    const QString path = _storage.filePath(objectPath);
    return QFile::exists(path) ? path : QString();
}

// The project has no user, so uploads to it are accepted from whichever user is signed in. It also
// has no creator fingerprint, so `enroll` refuses to rebind it. The counter is shared with
// checkpoint and entity version ids, so numbers of one kind may have gaps.
QString StandInBackend::addProject(const QString& appProjectId) {
    const QString id = QStringLiteral("bp-%1").arg(++_counter);
    _projects.insert(id, {.orgId = orgId(), .appProjectId = appProjectId});
    return id;
}

// Moves the expiry to the epoch, so function calls with these tokens get 401. Refresh tokens are
// untouched, and a client can still obtain a new session.
void StandInBackend::expireAccessTokens() {
    for (Session& session : _accessTokens) {
        session.expiresAtMicroseconds = 0;
    }
}

void StandInBackend::serve(QSslSocket* socket) {
    if (socket == nullptr) {
        return;
    }
    // The socket now belongs to the backend and goes with it, if it has not been deleted on
    // disconnection before.
    socket->setParent(this);
    // One request may arrive over several `readyRead` signals, so the buffer and the flag are
    // shared with the handler and live as long as the connection to it.
    auto buffer = std::make_shared<QByteArray>();
    auto done = std::make_shared<bool>(false);
    connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer, done] {
        // After the one request has been taken, further bytes are read and dropped.
        if (*done) {
            socket->readAll();
            return;
        }
        *buffer += socket->readAll();
        // Until the blank line arrives the head is incomplete, and the bytes wait in the buffer
        // for the next signal.
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffer->size() > maxHeadBytes) {
                socket->disconnectFromHost();
            }
            return;
        }
        // Splitting at the line feed leaves a carriage return on the lines, which `trimmed`
        // removes.
        const QList<QByteArray> lines = buffer->first(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        if (first.size() < 2) {
            socket->disconnectFromHost();
            return;
        }
        BackendRequest request{.method = first[0], .target = first[1]};
        for (qsizetype index = 1; index < lines.size(); ++index) {
            const QByteArray line = lines[index].trimmed();
            // Lines without a colon, or with nothing before it, are passed over. Names are stored
            // in lower case, the form in which the handlers look them up.
            if (const qsizetype colon = line.indexOf(':'); colon > 0) {
                request.headers.insert(line.first(colon).trimmed().toLower(),
                                       line.sliced(colon + 1).trimmed());
            }
        }
        // Text that is not a number converts to 0, and the request then counts as having no body.
        const qint64 length = request.header("content-length").toLongLong();
        // The 4 is the length of the blank-line marker. With the marker at 100 and a body of 50
        // bytes, 154 bytes must be there; with fewer, the next signal parses the head again from
        // the start.
        if (buffer->size() - end - 4 < length) {
            return;
        }
        *done = true;
        request.body = buffer->mid(end + 4, length);
        // The path comes without its query, so that routes can be compared exactly. `put` reads
        // its token from `target`, which keeps the query.
        request.path = QUrl(QString::fromLatin1(request.target)).path();
        buffer->clear();
        handle(socket, std::move(request));
    });
    // Deleting the socket also clears the `QPointer` of an answer that is still held for it.
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
}

std::optional<BackendFault> StandInBackend::faultFor(const QString& route) {
    // An emptied queue stays in the map, hence the test for emptiness before the lasting fault is
    // tried.
    if (auto next = _nextFaults.find(route); next != _nextFaults.end() && !next->isEmpty()) {
        return next->takeFirst();
    }
    if (const auto lasting = _lastingFaults.find(route); lasting != _lastingFaults.end()) {
        return *lasting;
    }
    return std::nullopt;
}

void StandInBackend::handle(QSslSocket* socket, BackendRequest request) {
    // Recorded before anything can fail, so tests also see requests that were cut or left
    // unanswered.
    _requests.append(request);
    QString name = request.functionName();
    // The name is the key for faults and holds. Uploads and the two sign-in paths are not
    // functions, so they get fixed words, the same ones that `requestsTo` knows.
    if (request.method == "PUT") {
        name = QStringLiteral("put");
    } else if (request.path == u"/auth/v1/signup") {
        name = QStringLiteral("signup");
    } else if (request.path == u"/auth/v1/token") {
        name = QStringLiteral("token");
    }
    Reply reply;
    if (const auto fault = faultFor(name)) {
        // The work is done and its reply dropped, as when an answer is lost on the way. A refresh,
        // for instance, has then used up its token although the client never received the new one.
        if (fault->afterWork) {
            (void)route(request);
        }
        // The connection stays open without an answer, so the client has to give up by itself. A
        // fault with both `stall` and `cut` set stalls.
        if (fault->stall) {
            return;
        }
        if (fault->cut) {
            socket->disconnectFromHost();
            return;
        }
        reply = {.status = fault->status, .body = fault->body, .headers = fault->headers};
    } else {
        reply = route(request);
    }
    // By now the handler has run, so its effects are visible while the client still waits. Replies
    // made by a fault are held as well.
    if (_holding.contains(name)) {
        _held.append({QPointer(socket), reply});
        return;
    }
    send(socket, reply);
}

void StandInBackend::holdAnswers(const QString& route) {
    _holding.insert(route);
}

void StandInBackend::releaseHeldAnswers() {
    // Ends the holding first, so that later requests are answered at once.
    _holding.clear();
    // Takes the list out of the member before sending, so the loop does not depend on `_held`. A
    // client that has hung up in the meantime leaves a null pointer and is skipped.
    for (const auto& [socket, reply] : std::exchange(_held, {})) {
        if (socket) {
            send(socket, reply);
        }
    }
}

void StandInBackend::send(QSslSocket* socket, const Reply& reply) {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
    // A fault may bring its own content type, in whatever letter case; the JSON default is added
    // only when it does not, so the header is not sent twice.
    const bool typed = std::ranges::any_of(reply.headers, [](const auto& header) {
        return header.first.compare("content-type", Qt::CaseInsensitive) == 0;
    });
    if (!typed) {
        head += "Content-Type: application/json\r\n";
    }
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
    }
    // Computed from the body actually sent, so handlers and faults need not supply it.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + reply.body);
    // Qt closes the connection only after the written bytes have gone out, so the reply is not cut
    // short.
    socket->disconnectFromHost();
}

// The sign-in paths need the POST method here, although `handle` names them by path alone: a GET
// to "/auth/v1/signup" is held or failed as "signup", but otherwise gets 404.
StandInBackend::Reply StandInBackend::route(const BackendRequest& request) {
    if (request.path == u"/auth/v1/signup" && request.method == "POST") {
        return signUp(request);
    }
    if (request.path == u"/auth/v1/token" && request.method == "POST") {
        return refresh(request);
    }
    if (!request.functionName().isEmpty()) {
        return function(request);
    }
    if (request.method == "PUT") {
        return put(request);
    }
    return {.status = 404, .body = errorBody(QStringLiteral("not found"))};
}

// Without a user id it creates a new user; `refresh` passes the old id, so that the user keeps
// their projects. Access tokens issued earlier remain valid until they expire.
StandInBackend::Reply StandInBackend::newSession(const QString& existingUserId) {
    const QString userId = existingUserId.isEmpty() ? newUuid() : existingUserId;
    const QString access = QStringLiteral("access-") + newUuid();
    const QString refreshToken = QStringLiteral("refresh-") + newUuid();
    // Expiry is kept in microseconds: a lifetime of 60 seconds would add 60,000,000.
    const qint64 expires =
        _clock.nowUtc().microsecondsSinceEpoch() + qint64(tokenLifetime.count()) * 1'000'000;
    _accessTokens.insert(access, {.userId = userId, .expiresAtMicroseconds = expires});
    _refreshTokens.insert(refreshToken, userId);
    Json user = Json::object();
    user["id"] = userId;
    user["is_anonymous"] = true;
    Json body = Json::object();
    body["access_token"] = access;
    body["token_type"] = "bearer";
    body["expires_in"] = qint64(tokenLifetime.count());
    // Whole seconds, rounded down, so the client is told a moment no later than the one `function`
    // enforces.
    body["expires_at"] = expires / 1'000'000;
    body["refresh_token"] = refreshToken;
    body["user"] = user;
    return {.status = 200, .body = jsonBytes(body)};
}

StandInBackend::Reply StandInBackend::signUp(const BackendRequest& request) {
    const QByteArray key = anonKey().toUtf8();
    // The public key must be sent twice, as the API key and as the bearer token, because there is
    // no session yet.
    if (request.header("apikey") != key || request.header("authorization") != "Bearer " + key) {
        return {.status = 401, .body = authRefusal("no_authorization", "Invalid API key")};
    }
    if (anonymousSignInDisabled) {
        return {.status = 422,
                .body = authRefusal("anonymous_provider_disabled",
                                    QStringLiteral("Anonymous sign-ins are disabled"))};
    }
    return newSession();
}

StandInBackend::Reply StandInBackend::refresh(const BackendRequest& request) {
    if (request.header("apikey") != anonKey().toUtf8()) {
        return {.status = 401, .body = authRefusal("no_authorization", "Invalid API key")};
    }
    const QString token = textOf(parseJson(request.body), "refresh_token");
    const auto found = _refreshTokens.find(token);
    if (found == _refreshTokens.end()) {
        return {.status = 400,
                .body =
                    authRefusal("refresh_token_not_found",
                                QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"))};
    }
    // Copied before the erase, which invalidates `found`.
    const QString userId = *found;
    // A refresh token works once. Sending it again gives "refresh_token_not_found", and the client
    // must use the one from the new session.
    _refreshTokens.erase(found);
    return newSession(userId);
}

StandInBackend::Reply StandInBackend::function(const BackendRequest& request) {
    const QByteArray authorization = request.header("authorization");
    // Skips the 7 characters of "Bearer ". For a shorter header this is empty, and the test of the
    // prefix below refuses it in any case.
    const QString token = QString::fromUtf8(authorization.mid(7));
    const auto session = _accessTokens.constFind(token);
    // The lookup result must be tested before `session` is read. A token is already expired at the
    // exact microsecond of its expiry.
    if (!authorization.startsWith("Bearer ") || session == _accessTokens.cend() ||
        session->expiresAtMicroseconds <= _clock.nowUtc().microsecondsSinceEpoch()) {
        return {.status = 401, .body = errorBody(QStringLiteral("Invalid JWT"), "authenticate")};
    }
    if (request.header("x-orvel-request-id").isEmpty() ||
        request.header("content-type") != "application/json") {
        return {.status = 400, .body = errorBody(QStringLiteral("bad request headers"))};
    }
    // A body that does not parse gives no value, and one that parses to a list or a plain value is
    // refused with the same answer.
    const auto body = tryParseJson(request.body);
    if (!body || !body->is_object()) {
        return {.status = 400, .body = errorBody(QStringLiteral("body must be an object"))};
    }
    const QString name = request.functionName();
    if (name == u"support-org-bootstrap") {
        return bootstrap();
    }
    if (name == u"enroll-project") {
        return enroll(*body, session->userId);
    }
    if (name == u"create-upload-url") {
        return createUploadUrl(*body, session->userId);
    }
    if (name == u"complete-upload") {
        return completeUpload(*body, session->userId);
    }
    if (name == u"ai-assist") {
        // Scripted answers are filed under the operation, while faults and holds for this call go
        // by the function name "ai-assist".
        return assistant(textOf(*body, "operation"), problemWithAiAssistBody(*body));
    }
    if (name == u"assist-chat") {
        return assistant(name, problemWithAssistChatBody(*body));
    }
    return {.status = 404, .body = errorBody(QStringLiteral("no such function"))};
}

// Answers queue per operation, and a request that passes its checks takes the oldest.
void StandInBackend::answerAi(const QString& operation, Json answer) {
    _assistantAnswers[operation].append(std::move(answer));
}

void StandInBackend::answerChat(Json answer) {
    _assistantAnswers[QStringLiteral("assist-chat")].append(std::move(answer));
}

StandInBackend::Reply StandInBackend::assistant(const QString& route, const QString& problem) {
    // A malformed body is refused before the queue is touched, so the scripted answer remains for
    // the next request.
    if (!problem.isEmpty()) {
        return {.status = 400, .body = errorBody(problem)};
    }
    auto answers = _assistantAnswers.find(route);
    // A request nobody scripted fails with 500 instead of receiving a made-up answer.
    if (answers == _assistantAnswers.end() || answers->isEmpty()) {
        return {.status = 500, .body = errorBody(QStringLiteral("no scripted answer"))};
    }
    return {.status = 200, .body = jsonBytes(answers->takeFirst())};
}

StandInBackend::Reply StandInBackend::bootstrap() {
    Json org = Json::object();
    org["id"] = orgId();
    org["slug"] = orgSlug();
    org["name"] = "Support organisation";
    Json key = Json::object();
    key["id"] = recoveryKeyId();
    // Clients wrap their keys for this public half; `enroll` opens them with the pair kept in
    // `_orgKeys`.
    key["publicExchangeKey"] = encodeBase64(_orgKeys.publicKey.bytes);
    Json body = Json::object();
    body["org"] = org;
    body["recoveryKey"] = key;
    body["defaultNetworkPolicy"] = "wifi_and_mobile";
    return {.status = 200, .body = jsonBytes(body)};
}

// Opens the keys that the client wrapped for the organisation, then either hands an existing
// backup project to the caller or creates one. Both ways end in the same answer.
StandInBackend::Reply StandInBackend::enroll(const Json& body, const QString& userId) {
    const QString org = textOf(body, "orgId");
    const QString appProjectId = textOf(body, "appProjectId");
    const QString fingerprint = textOf(body, "creatorFingerprint");
    const QString signingKey = textOf(body, "publicSigningKey");
    const QString exchangeKey = textOf(body, "publicExchangeKey");
    if (org != orgId() || appProjectId.isEmpty() || fingerprint.isEmpty() ||
        textOf(body, "recoveryKeyId") != recoveryKeyId()) {
        return {.status = 400, .body = errorBody(QStringLiteral("enrolment is incomplete"))};
    }
    try {
        const auto exchange = decodeBase64(exchangeKey);
        if (!exchange || !decodeBase64(signingKey)) {
            // Caught below like failures of the crypto calls, so the client gets one and the same
            // 400 whichever key is bad.
            throw std::runtime_error("keys");
        }
        const ExchangePublicKey sender{*exchange};
        // Unwrapping with the organisation's pair shows that the project key can be recovered. The
        // opened key is kept.
        _projectKeys.append(
            CryptoService::unwrapDek(_orgKeys, sender, textOf(body, "orgRecoveryWrappedKey"))
                .bytes);
        const Json& envelope = jsonMember(body, "identityRecoveryEnvelope");
        // The envelope names its own sender key, which need not be the project's exchange key, and
        // carries a data key of its own.
        const auto envelopeSender = decodeBase64(textOf(envelope, "senderPublicExchangeKey"));
        const auto ciphertext = decodeBase64(textOf(envelope, "payloadCiphertext"));
        const auto nonce = decodeBase64(textOf(envelope, "payloadNonce"));
        if (!envelopeSender || !ciphertext || !nonce ||
            sha256Hex(*ciphertext) != textOf(envelope, "payloadSha256") ||
            textOf(envelope, "payloadCipher") != u"aes-256-gcm") {
            throw std::runtime_error("envelope");
        }
        const SecretKey dek = CryptoService::unwrapDek(_orgKeys, ExchangePublicKey{*envelopeSender},
                                                       textOf(envelope, "wrappedDek"));
        _identityPayloads.append(CryptoService::decrypt(*ciphertext, *nonce, dek));
    } catch (const std::exception&) {
        return {.status = 400, .body = errorBody(QStringLiteral("keys did not open"))};
    }

    // A recovered id means that a new session claims an existing project; an empty one means a
    // first enrolment.
    QString backupProjectId = textOf(body, "recoveredBackupProjectId");
    if (!backupProjectId.isEmpty()) {
        const auto project = _projects.find(backupProjectId);
        const QString message = textOf(body, "identityProofMessage");
        // The signed text is rebuilt from the request's own fields, one per line in this order,
        // and must match exactly. As it includes the backup project's id, a proof made for one
        // project does not serve for another.
        const QString expected = QStringList{QStringLiteral("orvel-managed-cloud-backup-rebind-v1"),
                                             org,
                                             appProjectId,
                                             fingerprint,
                                             signingKey,
                                             exchangeKey,
                                             backupProjectId}
                                     .join(u'\n');
        const auto signingBytes = decodeBase64(signingKey);
        // The order matters: the project must be found before its fields are read, and the key
        // decoded before `verify` uses it. The signing key must equal the one enrolled first, so
        // possession of that key is what proves ownership.
        if (project == _projects.end() || project->creatorFingerprint != fingerprint ||
            project->publicSigningKey != signingKey || message != expected || !signingBytes ||
            !CryptoService::verify(message.toUtf8(), textOf(body, "identityProofSignature"),
                                   SigningPublicKey{*signingBytes})) {
            return {.status = 403, .body = errorBody(QStringLiteral("rebind proof refused"))};
        }
        // Only the user changes. From now on the previous user gets 403 for uploads to this
        // project.
        project->userId = userId;
    } else {
        backupProjectId = QStringLiteral("bp-%1").arg(++_counter);
        _projects.insert(backupProjectId, {.orgId = org,
                                           .appProjectId = appProjectId,
                                           .creatorFingerprint = fingerprint,
                                           .publicSigningKey = signingKey,
                                           .userId = userId});
    }
    Json state = Json::object();
    state["version"] = 1;
    state["projectId"] = backupProjectId;
    state["orgId"] = org;
    state["creatorFingerprint"] = fingerprint;
    state["enabled"] = true;
    state["enrollmentStatus"] = "active";
    state["networkPolicy"] = textOf(body, "networkPolicy");
    state["lastEntityHlc"] = nullptr;
    state["pendingUploadCount"] = 0;
    Json identity = Json::object();
    identity["id"] = userId;
    identity["fingerprint"] = fingerprint;
    identity["fingerprintLanguage"] = textOf(body, "fingerprintLanguage");
    Json answer = Json::object();
    answer["identity"] = identity;
    answer["state"] = state;
    return {.status = 200, .body = jsonBytes(answer)};
}

// Checks the owner and the path, then issues a token bound to that one path, so that the upload
// itself needs no access token.
StandInBackend::Reply StandInBackend::createUploadUrl(const Json& body, const QString& userId) {
    const QString projectId = textOf(body, "backupProjectId");
    const QString objectPath = textOf(body, "objectPath");
    const auto project = _projects.constFind(projectId);
    // A project without a user, as `addProject` makes, is open to every session.
    if (project == _projects.cend() || (!project->userId.isEmpty() && project->userId != userId)) {
        return {.status = 403, .body = errorBody(QStringLiteral("not your project"))};
    }
    // The closing slash keeps similar ids apart: a path under "bp-10/" does not start with
    // "bp-1/". Paths with ".." are refused because the path is later joined to the storage folder.
    if (!objectPath.startsWith(project->orgId + u'/' + projectId + u'/') ||
        objectPath.contains(QStringLiteral(".."))) {
        return {.status = 400, .body = errorBody(QStringLiteral("object path outside project"))};
    }
    const QString token = QStringLiteral("upload-") + newUuid();
    _uploadTokens.insert(token, {.objectPath = objectPath, .projectId = projectId});
    QUrl signedUrl = baseUrl();
    signedUrl.setPath(QStringLiteral("/storage/v1/object/upload/sign/backups/") + objectPath);
    signedUrl.setQuery(QStringLiteral("token=") + token);
    Json answer = Json::object();
    answer["path"] = objectPath;
    answer["signedUrl"] = signedUrl.toString();
    answer["token"] = token;
    return {.status = 200, .body = jsonBytes(answer)};
}

StandInBackend::Reply StandInBackend::put(const BackendRequest& request) {
    const QString prefix = QStringLiteral("/storage/v1/object/upload/sign/backups/");
    const QString token = QUrlQuery(QUrl(QString::fromLatin1(request.target)))
                              .queryItemValue(QStringLiteral("token"));
    const auto upload = _uploadTokens.constFind(token);
    // The token fixes the path, so a valid token with another path is refused too. Uploading does
    // not use the token up, and a PUT that failed can be repeated with the same URL.
    if (upload == _uploadTokens.cend() || request.path != prefix + upload->objectPath) {
        return {.status = 400, .body = errorBody(QStringLiteral("invalid signature"))};
    }
    // "x-upsert: false" is required, which is the client's request not to replace an existing
    // object.
    if (request.header("x-upsert") != "false" ||
        request.header("content-type") != "application/octet-stream" ||
        request.header("apikey") != anonKey().toUtf8()) {
        return {.status = 400, .body = errorBody(QStringLiteral("bad upload headers"))};
    }
    // Storage that is told not to replace refuses any second upload of a path, even of the same
    // bytes, as after a confirmation that failed.
    if (_objectSha256.contains(upload->objectPath)) {
        return {.status = 409, .body = errorBody(QStringLiteral("The resource already exists"))};
    }
    const QString sha = sha256Hex(request.body);
    const QString path = _storage.filePath(upload->objectPath);
    // Object paths contain folders, which `QFile` does not create by itself.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(request.body) != request.body.size()) {
        return {.status = 500, .body = errorBody(QStringLiteral("storage failed"))};
    }
    // Recorded after the write has succeeded, so a failed one leaves the path free for another
    // attempt.
    _objectSha256.insert(upload->objectPath, sha);
    Json answer = Json::object();
    answer["Key"] = QStringLiteral("backups/") + upload->objectPath;
    return {.status = 200, .body = jsonBytes(answer)};
}

// Confirms an upload that `put` has stored. It may be called again for the same object, as when an
// earlier confirmation was lost.
StandInBackend::Reply StandInBackend::completeUpload(const Json& body, const QString& userId) {
    const QString projectId = textOf(body, "backupProjectId");
    const QString objectPath = textOf(body, "objectPath");
    const auto project = _projects.constFind(projectId);
    if (project == _projects.cend() || (!project->userId.isEmpty() && project->userId != userId)) {
        return {.status = 403, .body = errorBody(QStringLiteral("not your project"))};
    }
    const auto stored = _objectSha256.constFind(objectPath);
    const QString file = storedFile(objectPath);
    // The hash was computed from the bytes received and the size is read from the file, so a wrong
    // claim about either is refused like a missing object.
    if (stored == _objectSha256.cend() || *stored != textOf(body, "objectSha256") ||
        QFileInfo(file).size() != jsonMember(body, "objectSizeBytes").get<qint64>()) {
        Json refusal = Json::object();
        refusal["error"] = "object missing";
        refusal["stage"] = "storage";
        return {.status = 500, .body = jsonBytes(refusal)};
    }
    Json answer = Json::object();
    if (textOf(body, "kind") == u"checkpoint") {
        // Confirming a checkpoint again gives the id from the first time: if it was "cp-4", it
        // stays "cp-4", and the list keeps one entry for the path.
        for (const ConfirmedCheckpoint& checkpoint : _checkpoints) {
            if (checkpoint.objectPath == objectPath) {
                Json known = Json::object();
                known["id"] = checkpoint.id;
                answer["checkpoint"] = known;
                return {.status = 200, .body = jsonBytes(answer)};
            }
        }
        const ConfirmedCheckpoint checkpoint{.id = QStringLiteral("cp-%1").arg(++_counter),
                                             .backupProjectId = projectId,
                                             .objectPath = objectPath,
                                             .sha256 = *stored};
        _checkpoints.append(checkpoint);
        Json confirmed = Json::object();
        confirmed["id"] = checkpoint.id;
        answer["checkpoint"] = confirmed;
        return {.status = 200, .body = jsonBytes(answer)};
    }
    if (jsonMember(body, "hlcWallTime").is_null() || textOf(body, "entityType").isEmpty()) {
        return {.status = 400, .body = errorBody(QStringLiteral("entity needs a stamp"))};
    }
    // The path is listed once, but each confirmation gets a fresh version id, unlike a checkpoint.
    if (!_entities.contains(objectPath)) {
        _entities.append(objectPath);
    }
    Json version = Json::object();
    version["id"] = QStringLiteral("ev-%1").arg(++_counter);
    answer["entityVersion"] = version;
    return {.status = 200, .body = jsonBytes(answer)};
}

} // namespace orvel::test
