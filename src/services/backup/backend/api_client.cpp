/*
 * Turns backup requests into authenticated JSON posts to the backend's functions, and the answers
 * back into records. The typed calls build a body and hand it to `postFunction`, which lets
 * `sendOnce` fetch a token, send and parse, and then decides between success, one repeat with
 * another token and a refusal thrown as an exception. Decoding, parsing and the wording of
 * refusals run away from the window's thread. Awaits are guarded by `_alive`, so a flow that
 * resumes after the client is gone does not touch its members.
 */
#include "services/backup/backend/api_client.h"

#include "platform/network/http_client.h"
#include "services/backup/backend/safe_text.h"
#include "services/backup/backend/session_service.h"
#include "services/backup/records/backup_errors.h"
#include "services/backup/records/backup_json.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/pattern.h"

#include <QStringDecoder>

namespace orvel {
namespace {

/// Function answers are small; the assistant's are the largest.
constexpr qint64 maxAnswerBytes = 16 * 1024 * 1024;

/// The body's text by the charset of its content type: UTF-8 for JSON that names none, Latin-1
/// for anything else that names none. None for bytes that the charset does not allow.
std::optional<QString> decodeBody(const QByteArray& bytes, const QByteArray& contentType) {
    const QByteArray lower = contentType.toLower();
    QByteArray charset = "UTF-8";
    // The name is searched in the lowercase copy but cut from the original, as lowering bytes
    // keeps their positions. From `text/plain; charset="utf-8"; x=1` the steps leave `"utf-8";
    // x=1`, then `"utf-8"`, then `utf-8`.
    if (const qsizetype at = lower.indexOf("charset="); at >= 0) {
        charset = contentType.mid(at + 8);
        if (const qsizetype end = charset.indexOf(';'); end >= 0) {
            charset.truncate(end);
        }
        charset = charset.trimmed();
        if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2) {
            charset = charset.mid(1, charset.size() - 2);
        }
    } else if (!lower.trimmed().startsWith("application/json")) {
        return QString::fromLatin1(bytes);
    }
    // A charset that Qt does not know is read as UTF-8 instead of failing the answer. Stateless
    // decoding makes a character cut off at the end of the body an error, as no further bytes will
    // follow.
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) {
        decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    }
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? std::nullopt : std::make_optional(std::move(text));
}

// An absent stage or one that is no string reads as empty, so callers can compare or test it
// without checking the type first.
QString stageOf(const Json& object) {
    const Json& stage = jsonMember(object, "stage");
    return stage.is_string() ? stage.get<QString>() : QString();
}

/// What a refusal says. The backend's words are stored with the project's state and shown as they
/// are, but an answer may be megabytes long: only their start is kept.
QString refusalMessage(const QString& name, int status, const QString& requestId,
                       const Json& answer) {
    // Secrets are redacted before the text is shortened: a cut through the middle of one could
    // leave a piece that the redaction no longer recognizes.
    const auto backendText = [](const QString& text) {
        return shortBackendText(redactSecrets(text));
    };
    const Json& error = jsonMember(answer, "error");
    QString message = error.is_string() ? backendText(error.get<QString>())
                                        : QStringLiteral("Managed backup request failed");
    // Server errors also name the function, the stage and a request id, preferring the backend's
    // own id to ours: `enroll-project/store failed (abc): text`. The values go into one `arg`
    // call, so a `%1` inside the backend's words is not taken for a placeholder. Other refusals
    // keep the bare text.
    if (status >= 500) {
        const QString stage = stageOf(answer);
        const Json& givenId = jsonMember(answer, "requestId");
        message = QStringLiteral("%1%2 failed (%3): %4")
                      .arg(name, stage.isEmpty() ? QString() : u'/' + backendText(stage),
                           givenId.is_string() ? backendText(givenId.get<QString>()) : requestId,
                           message);
    }
    return message;
}

// Throws for the first field that fails, in the order below, so that an upload which cannot be
// named is not reported as complete. A size of zero passes; only a negative one is refused.
void refuseIncompleteUpload(const CloudBackupUploadQueueEntry& entry) {
    const auto refuse = [](const char* field, const QString& value) {
        throw CloudBackupArgumentError(QString::fromLatin1(field),
                                       QStringLiteral("must not be empty"), value);
    };
    if (entry.projectId.isEmpty()) {
        refuse("entry.projectId", entry.projectId);
    }
    if (entry.objectPath.isEmpty()) {
        refuse("entry.objectPath", entry.objectPath);
    }
    if (entry.objectSha256.isEmpty()) {
        refuse("entry.objectSha256", entry.objectSha256);
    }
    if (entry.objectSizeBytes < 0) {
        throw CloudBackupArgumentError(QStringLiteral("entry.objectSizeBytes"),
                                       QStringLiteral("must not be negative"),
                                       QString::number(entry.objectSizeBytes));
    }
}

/// The keys that name the uploaded object, which open either kind of body.
Json uploadedObjectBody(const char* kind, const CloudBackupUploadQueueEntry& entry) {
    Json body = Json::object();
    body["kind"] = kind;
    body["backupProjectId"] = entry.projectId;
    body["objectPath"] = entry.objectPath;
    body["objectSha256"] = entry.objectSha256;
    body["objectSizeBytes"] = entry.objectSizeBytes;
    return body;
}

Json checkpointUploadBody(const CloudBackupUploadQueueEntry& entry) {
    Json body = uploadedObjectBody("checkpoint", entry);
    // The default applies when the entry carries no type at all.
    body["checkpointType"] =
        entry.metadata.value(QStringLiteral("checkpointType"), QStringLiteral("sync_bundle"));
    // A checkpoint may come without a clock stamp, and then the three keys are left out together.
    // An entity version must have one.
    if (entry.hlc) {
        body["coversHlcWallTime"] = entry.hlc->wallTime.toUtc().toIso8601();
        body["coversHlcCounter"] = entry.hlc->counter;
        body["coversHlcNodeId"] = entry.hlc->nodeId;
    }
    // An absent and an empty base are treated alike: the key is left out rather than sent empty.
    if (const QString base = entry.metadata.value(QStringLiteral("expectedBaseCheckpointId"));
        !base.isEmpty()) {
        body["expectedBaseCheckpointId"] = base;
    }
    return body;
}

Json entityUploadBody(const CloudBackupUploadQueueEntry& entry) {
    if (!entry.hlc) {
        throw CloudBackupArgumentError(QStringLiteral("entry.id"),
                                       QStringLiteral("entity upload needs HLC"), entry.id);
    }
    // Only a progress inventory has a type to fall back on. Any other kind without the metadata
    // gets an empty type and is refused just below.
    const QString entityType = entry.metadata.value(
        QStringLiteral("entityType"), entry.kind == CloudBackupUploadKind::progressInventory
                                          ? QStringLiteral("progress_inventory")
                                          : QString());
    if (entityType.isEmpty()) {
        throw CloudBackupArgumentError(QStringLiteral("entry.id"),
                                       QStringLiteral("entity upload needs metadata[entityType]"),
                                       entry.id);
    }
    Json body = uploadedObjectBody("entity_version", entry);
    body["entityType"] = entityType;
    // Without an entity id of its own, the upload is recorded under the queue entry's id.
    body["entityId"] = entry.metadata.value(QStringLiteral("entityId"), entry.id);
    body["hlcWallTime"] = entry.hlc->wallTime.toUtc().toIso8601();
    body["hlcCounter"] = entry.hlc->counter;
    body["hlcNodeId"] = entry.hlc->nodeId;
    // Only the exact text "true" marks a deletion; "True" or "1" sends an ordinary version without
    // the key.
    if (entry.metadata.value(QStringLiteral("tombstone")) == u"true") {
        body["tombstone"] = true;
    }
    return body;
}

} // namespace

ManagedCloudBackupApiClient::ManagedCloudBackupApiClient(Options options, Session session)
    : _options(std::move(options)), _session(std::move(session)) {}

// Both closures hold a reference to the service and ask it anew on every call, so the client keeps
// no token between requests.
ManagedCloudBackupApiClient::Session
ManagedCloudBackupApiClient::sessionOf(ManagedCloudBackupSessionService& service) {
    return {.accessToken = [&service] { return service.accessToken(); },
            .refuse = [&service](const QString& token) { service.refuseAccessToken(token); }};
}

// `_alive` is the last member and therefore destroyed first, while the options and the session
// still exist.
ManagedCloudBackupApiClient::~ManagedCloudBackupApiClient() = default;

// Appends the name to the base path, whose empty segments are dropped, so a trailing slash makes
// no difference: `/functions/v1` and `/functions/v1/` both give `/functions/v1/enroll-project`.
QUrl ManagedCloudBackupApiClient::functionUrl(const QString& name) const {
    QUrl url = _options.functionsBaseUrl;
    QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
    segments.append(name);
    url.setPath(u'/' + segments.join(u'/'));
    return url;
}

// The counter keeps two ids apart that are made within the same microsecond. With the clock five
// seconds after 1970, the first id for `complete-upload` is `complete-upload-5000000-0`. Replacing
// unsafe characters also removes any `%` from the name, which the later `arg` calls could
// otherwise take for a placeholder.
QString ManagedCloudBackupApiClient::nextRequestId(const QString& name) {
    static const Pattern unsafe(u"[^A-Za-z0-9_-]");
    return QStringLiteral("%1-%2-%3")
        .arg(unsafe.replaceAll(name, u"-"))
        .arg(_options.clock.nowUtc().microsecondsSinceEpoch())
        .arg(_requestCounter++);
}

// Makes a single attempt and returns the answer whatever its status, as long as the body is a JSON
// object; judging the status is left to `postFunction`. The token travels back with the answer, so
// that a refusal can be tied to the token that caused it.
QCoro::Task<ManagedCloudBackupApiClient::Answer>
ManagedCloudBackupApiClient::sendOnce(QString name, QByteArray body,
                                      std::chrono::milliseconds idleTimeout) {
    const QString token = co_await guarded(&_alive, _session.accessToken());
    // This 401 is thrown and not returned, so it bypasses the repeat in `postFunction`, and
    // nothing has been sent.
    if (token.isEmpty()) {
        throw ManagedCloudBackupApiException(401, QStringLiteral("Missing auth token"));
    }
    const QString requestId = nextRequestId(name);
    // Redirects are not followed, so the bearer token goes to the function's own address and a 3xx
    // status is judged like any other refusal.
    const auto response = co_await guarded(
        &_alive, _options.http.send({.url = functionUrl(name),
                                     .method = "POST",
                                     .headers = {{"authorization", "Bearer " + token.toUtf8()},
                                                 {"content-type", "application/json"},
                                                 {"x-orvel-request-id", requestId.toUtf8()}},
                                     .body = std::move(body),
                                     .idleTimeout = idleTimeout,
                                     .followRedirects = false}));
    const QByteArray bytes = co_await guarded(&_alive, response->readAll(maxAnswerBytes));
    const int status = response->status();
    // An answer may be megabytes long, which would take the window's thread for many frames.
    std::optional<Json> json = co_await guarded(
        &_alive,
        offThread([bytes, contentType = response->header("Content-Type")]() -> std::optional<Json> {
            const std::optional<QString> text = decodeBody(bytes, contentType);
            if (!text) {
                return std::nullopt;
            }
            // An empty body counts as an empty object, so a function may answer with a status
            // alone.
            return text->isEmpty() ? std::optional(Json::object()) : tryParseJson(*text);
        }));
    // The status is kept even when the body cannot be read: an HTML error page sent with 502
    // becomes an exception with status 502 and this message.
    if (!json) {
        throw ManagedCloudBackupApiException(
            status, QStringLiteral("Managed backup response was not valid JSON"));
    }
    if (!json->is_object()) {
        throw ManagedCloudBackupApiException(
            status, QStringLiteral("Managed backup response was not a JSON object"));
    }
    co_return Answer{
        .status = status, .object = std::move(*json), .requestId = requestId, .accessToken = token};
}

// Serializes the body once, because the same bytes may be sent twice. The second attempt has its
// own request id and asks the session for a token again.
QCoro::Task<Json> ManagedCloudBackupApiClient::postFunction(QString name, Json body,
                                                            std::chrono::milliseconds idleTimeout) {
    const QByteArray bytes = toJsonBytes(body);
    Answer answer = co_await guarded(&_alive, sendOnce(name, bytes, idleTimeout));
    // The stage tells a rejected token from a 401 that the function gives for other reasons, which
    // a new token would not cure. The token must be refused before the second attempt asks for
    // one. A second 401 is not repeated but ends as a refusal.
    if (answer.status == 401 && stageOf(answer.object) == u"authenticate") {
        // The session is renewed as the same user where it can be: a new one would be another
        // user, to whom the backend refuses every project enrolled before.
        _session.refuse(answer.accessToken);
        answer = co_await guarded(&_alive, sendOnce(name, bytes, idleTimeout));
    }
    if (answer.status >= 200 && answer.status <= 299) {
        co_return std::move(answer.object);
    }
    // A refusal may be megabytes long: its words are found, redacted and cut away from the
    // window's thread, which gets back only the message.
    const QString message = co_await guarded(
        &_alive, offThread([name, status = answer.status, requestId = answer.requestId,
                            object = std::move(answer.object)]() mutable {
            // Moved out of the closure so that a large answer is freed here, at the end of the
            // work, and not on the thread that destroys the closure.
            const Json taken = std::move(object);
            return refusalMessage(name, status, requestId, taken);
        }));
    throw ManagedCloudBackupApiException(answer.status, message);
}

QCoro::Task<ManagedCloudBackupSupportOrgBootstrap>
ManagedCloudBackupApiClient::supportOrgBootstrap() {
    const Json answer = co_await guarded(
        &_alive, postFunction(QStringLiteral("support-org-bootstrap"), Json::object()));
    co_return ManagedCloudBackupSupportOrgBootstrap::fromJson(answer);
}

Json ManagedCloudBackupApiClient::enrollBody(const ManagedCloudBackupEnrollRequest& request) {
    Json body = Json::object();
    body["orgId"] = request.orgId;
    body["appProjectId"] = request.appProjectId;
    body["creatorFingerprint"] = request.creatorFingerprint;
    body["publicSigningKey"] = request.publicSigningKey;
    body["publicExchangeKey"] = request.publicExchangeKey;
    body["recoveryKeyId"] = request.recoveryKeyId;
    body["orgRecoveryWrappedKey"] = request.orgRecoveryWrappedKey;
    body["identityRecoveryEnvelope"] = request.identityRecoveryEnvelope.toJson();
    // The proof of identity is sent only along with a recovered project id. An id of nothing but
    // spaces counts as none, which makes this a plain enrolment.
    if (const QString recovered = request.recoveredBackupProjectId.trimmed();
        !recovered.isEmpty()) {
        body["recoveredBackupProjectId"] = recovered;
        body["identityProofMessage"] = request.identityProofMessage;
        body["identityProofSignature"] = request.identityProofSignature;
    }
    body["displayName"] = request.displayName;
    body["fingerprintLanguage"] = request.fingerprintLanguage;
    body["networkPolicy"] = codeOf(request.networkPolicy);
    return body;
}

QCoro::Task<ManagedCloudBackupEnrollmentResult>
ManagedCloudBackupApiClient::enrollProject(ManagedCloudBackupEnrollRequest request) {
    const Json answer = co_await guarded(
        &_alive, postFunction(QStringLiteral("enroll-project"), enrollBody(request)));
    co_return ManagedCloudBackupEnrollmentResult::fromJson(answer);
}

QCoro::Task<ManagedCloudBackupUploadUrl>
ManagedCloudBackupApiClient::createUploadUrl(QString backupProjectId, QString objectPath) {
    Json body = Json::object();
    body["backupProjectId"] = backupProjectId;
    body["objectPath"] = objectPath;
    // The answer's token is read only to have its form checked; the caller gets just the path and
    // the signed address.
    const Json answer =
        co_await guarded(&_alive, postFunction(QStringLiteral("create-upload-url"), body));
    (void)backup_json::text(answer, "token");
    co_return ManagedCloudBackupUploadUrl{.path = backup_json::text(answer, "path"),
                                          .signedUrl = backup_json::text(answer, "signedUrl")};
}

// The fields common to both kinds are checked first, so the builders can rely on them and add only
// the checks of their own kind.
Json ManagedCloudBackupApiClient::completeUploadBody(const CloudBackupUploadQueueEntry& entry) {
    refuseIncompleteUpload(entry);
    return entry.kind == CloudBackupUploadKind::checkpoint ? checkpointUploadBody(entry)
                                                           : entityUploadBody(entry);
}

// The body is built before the first await, so a bad entry stops here without a request. As this
// is a coroutine, the argument error reaches the caller when the task is awaited.
QCoro::Task<Json> ManagedCloudBackupApiClient::completeUpload(CloudBackupUploadQueueEntry entry) {
    Json body = completeUploadBody(entry);
    co_return co_await guarded(&_alive,
                               postFunction(QStringLiteral("complete-upload"), std::move(body)));
}

// Unlike a function call, a missing token is no error here: its header is left out, as is that of
// a blank key, and the list may be empty.
QCoro::Task<QList<std::pair<QByteArray, QByteArray>>>
ManagedCloudBackupApiClient::signedUploadHeaders() {
    const QString token = co_await guarded(&_alive, _session.accessToken());
    QList<std::pair<QByteArray, QByteArray>> headers;
    if (const QString key = _options.anonKey.trimmed(); !key.isEmpty()) {
        headers.append({"apikey", key.toUtf8()});
    }
    if (!token.isEmpty()) {
        headers.append({"authorization", "Bearer " + token.toUtf8()});
    }
    co_return headers;
}

} // namespace orvel
