#include "platform/network/http_client.h"

#include "utils/promise.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QSslConfiguration>
#include <QTimer>

namespace orvel {
namespace {

/// As much as one read hands over, and as much as the reply holds before the peer must wait.
constexpr qint64 chunkBytes = 256 * 1024;
constexpr qint64 readBufferBytes = 1024 * 1024;
/// More than any page that explains a refusal: a longer one is not read to its end, nor one that
/// takes longer to arrive.
constexpr qint64 maxDrainedBytes = 256 * 1024;
constexpr std::chrono::seconds maxDrainTime{5};
/// Less than this within the idle limit is no progress: a peer that trickles a byte now and then
/// would otherwise hold the transfer for as long as it likes. Even a poor mobile link brings this
/// much in a second.
constexpr qint64 leastProgressBytes = 1024;

/// Statuses such as 400, 404 or 500 set an error too, but they are answers, not failures. Qt
/// reports a body that it could not decompress by one of the same errors, under the status that
/// came with it: under a status below 400, the error is the body's, and the body is not whole.
bool isRefusalStatusError(QNetworkReply::NetworkError error, int status) {
    constexpr int leastRefusalStatus = 400;
    const bool statusError =
        error == QNetworkReply::ProtocolInvalidOperationError ||
        (error >= QNetworkReply::ContentAccessDenied &&
         error <= QNetworkReply::UnknownContentError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    return statusError && status >= leastRefusalStatus;
}

HttpFailure failureOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return HttpFailure::tls;
    case QNetworkReply::TimeoutError:
        return HttpFailure::timeout;
    case QNetworkReply::OperationCanceledError:
        return HttpFailure::cancelled;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpFailure::noConnection;
    default:
        return HttpFailure::other;
    }
}

} // namespace

HttpError::HttpError(HttpFailure failure, const QString& message)
    : std::runtime_error(message.toStdString()), _failure(failure) {}

class HttpClient::Transfers {
public:
    QSet<HttpResponse::Reply*> replies;
};

/// One reply and the silence that it is allowed. Lives on the client's thread.
class HttpResponse::Reply final : public QObject {
public:
    Reply(QNetworkReply* reply, std::chrono::milliseconds idleTimeout,
          std::weak_ptr<HttpClient::Transfers> transfers)
        : _reply(reply), _transfers(std::move(transfers)) {
        _reply->setReadBufferSize(readBufferBytes);
        _idle.setSingleShot(true);
        _idle.setInterval(idleTimeout);
        connect(&_idle, &QTimer::timeout, this, [this] { end(HttpFailure::timeout); });
        connect(_reply, &QNetworkReply::metaDataChanged, this, [this] {
            const int status = statusCode();
            if (status != 0 && (status < 300 || status >= 400 || !isRedirectFollowed())) {
                _headersArrived = true;
            }
            activity();
        });
        connect(_reply, &QNetworkReply::readyRead, this, &Reply::wake);
        connect(_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
            if (received - _receivedAtProgress >= leastProgressBytes) {
                _receivedAtProgress = received;
                activity();
            }
            wake();
        });
        // A peer that takes a long upload in is not silent either, though it answers only at the
        // end.
        connect(_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            if (sent - _sentAtProgress >= leastProgressBytes) {
                _sentAtProgress = sent;
                activity();
            }
        });
        connect(_reply, &QNetworkReply::sslErrors, this,
                [this](const QList<QSslError>&) { _tlsRefused = true; });
        connect(_reply, &QNetworkReply::finished, this, [this] {
            // A status that nothing followed, such as 304 or a redirect that is not followed, is
            // the answer of a reply that ends well; one that a failure ended gives the failure.
            _headersArrived = _headersArrived || (statusCode() != 0 && !_ending &&
                                                  _reply->error() == QNetworkReply::NoError);
            _finished = true;
            _idle.stop();
            wake();
        });
        connect(_reply, &QObject::destroyed, this, [this] {
            if (!_finished) {
                _ending = HttpFailure::cancelled;
                _finished = true;
            }
            _idle.stop();
            wake();
        });
        if (auto shared = _transfers.lock()) {
            shared->replies.insert(this);
        }
        _idle.start();
    }

    ~Reply() override {
        if (auto shared = _transfers.lock()) {
            shared->replies.remove(this);
        }
        if (!_reply) {
            return;
        }
        disconnect(_reply, nullptr, this, nullptr);
        if (!_finished) {
            _reply->abort();
        }
        _reply->deleteLater();
    }

    [[nodiscard]] int statusCode() const {
        return _reply ? _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    }

    [[nodiscard]] QByteArray rawHeader(const QByteArray& name) const {
        return _reply ? _reply->rawHeader(name) : QByteArray();
    }

    void end(HttpFailure failure) {
        if (_finished || !_reply) {
            return;
        }
        _ending = failure;
        _reply->abort();
        wake();
    }

    QCoro::Task<> awaitHeaders() {
        // A cancel ends the wait at once, also where the reply reports its end only later.
        while (!_headersArrived && !_finished && !_ending) {
            co_await nextEvent();
        }
        if (!_headersArrived) {
            throwFailure();
            throw HttpError(HttpFailure::other, QStringLiteral("The response had no status"));
        }
    }

    QCoro::Task<std::optional<QByteArray>> readChunk() {
        while (true) {
            // An aborted reply is closed, yet may still count bytes that it will never give.
            if (_reply && !_ending && _reply->isReadable() && _reply->bytesAvailable() > 0) {
                QByteArray bytes = _reply->read(chunkBytes);
                // A slow reader is not a silent peer: while the reply is full, nothing more
                // arrives until it has read.
                if (!_finished && bytes.size() >= leastProgressBytes) {
                    _idle.start();
                }
                co_return bytes;
            }
            if (_finished || _ending) {
                throwFailure();
                co_return std::nullopt;
            }
            co_await nextEvent();
        }
    }

private:
    [[nodiscard]] bool isRedirectFollowed() const {
        return _reply &&
               _reply->request().attribute(QNetworkRequest::RedirectPolicyAttribute).toInt() !=
                   QNetworkRequest::ManualRedirectPolicy;
    }

    void activity() {
        if (!_finished) {
            _idle.start();
        }
        wake();
    }

    void wake() {
        if (_waiter) {
            std::exchange(_waiter, std::nullopt)->resolve();
        }
    }

    QCoro::Task<> nextEvent() {
        if (!_waiter) {
            _waiter.emplace();
        }
        co_await _waiter->task();
    }

    void throwFailure() const {
        if (_ending || !_reply) {
            const HttpFailure failure = _ending.value_or(HttpFailure::cancelled);
            throw HttpError(failure, failure == HttpFailure::timeout
                                         ? QStringLiteral("HTTP idle timeout after %1ms")
                                               .arg(_idle.intervalAsDuration().count())
                                         : QStringLiteral("The transfer was cancelled"));
        }
        const QNetworkReply::NetworkError error = _reply->error();
        if (error == QNetworkReply::NoError || isRefusalStatusError(error, statusCode())) {
            return;
        }
        // Followed, it would lead to an empty address, whose failure says nothing of the server.
        if (isRedirectFollowed() && statusCode() >= 300 && statusCode() < 400 &&
            _reply->rawHeader("Location").trimmed().isEmpty()) {
            throw HttpError(HttpFailure::other,
                            QStringLiteral("The server redirected without saying where"));
        }
        throw HttpError(_tlsRefused ? HttpFailure::tls : failureOf(error), _reply->errorString());
    }

    /// Its client deletes it when it goes first.
    QPointer<QNetworkReply> _reply;
    std::weak_ptr<HttpClient::Transfers> _transfers;
    QTimer _idle;
    std::optional<Promise<>> _waiter;
    std::optional<HttpFailure> _ending;
    qint64 _receivedAtProgress = 0;
    qint64 _sentAtProgress = 0;
    bool _headersArrived = false;
    bool _finished = false;
    bool _tlsRefused = false;
};

HttpClient::HttpClient() : HttpClient(Options{}) {}

HttpClient::HttpClient(Options options)
    : _options(std::move(options)),
      _network(std::make_unique<QNetworkAccessManager>()),
      _transfers(std::make_shared<Transfers>()) {}

HttpClient::~HttpClient() {
    cancelAll();
}

QCoro::Task<std::unique_ptr<HttpResponse>> HttpClient::send(HttpRequest request) {
    std::unique_ptr<HttpResponse> response = start(std::move(request));
    co_await response->awaitHeaders();
    co_return response;
}

std::unique_ptr<HttpResponse> HttpClient::start(HttpRequest request) {
    if (!request.url.isValid() ||
        (request.url.scheme() != u"https" && request.url.scheme() != u"http")) {
        throw HttpError(HttpFailure::other, QStringLiteral("Not a web address"));
    }
    QNetworkRequest message(request.url);
    for (const auto& [name, value] : request.headers) {
        message.setRawHeader(name, value);
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!_options.extraAuthorities.isEmpty()) {
        tls.addCaCertificates(_options.extraAuthorities);
    }
    message.setSslConfiguration(tls);
    message.setTransferTimeout(0);

    // Named on every request, as the reply reads it there to tell a redirect that it follows
    // from an answer.
    message.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                 : QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply* reply = nullptr;
    if (!request.bodyFile.isEmpty()) {
        auto file = std::make_unique<QFile>(request.bodyFile);
        if (!file->open(QIODevice::ReadOnly)) {
            throw HttpError(HttpFailure::other, QStringLiteral("The file to send cannot be read"));
        }
        message.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
        reply = _network->sendCustomRequest(message, request.method, file.get());
        file.release()->setParent(reply);
    } else if (request.body.isEmpty() && request.method == "GET") {
        reply = _network->get(message);
    } else {
        reply = _network->sendCustomRequest(message, request.method, request.body);
    }
    return std::make_unique<HttpResponse>(
        std::make_shared<HttpResponse::Reply>(reply, request.idleTimeout, _transfers));
}

void HttpClient::cancelAll() {
    for (HttpResponse::Reply* reply : QSet(_transfers->replies)) {
        reply->end(HttpFailure::cancelled);
    }
}

HttpResponse::HttpResponse(std::shared_ptr<Reply> reply) : _reply(std::move(reply)) {}

HttpResponse::~HttpResponse() = default;

QCoro::Task<> HttpResponse::awaitHeaders() {
    return _reply->awaitHeaders();
}

int HttpResponse::status() const {
    return _reply->statusCode();
}

std::optional<qint64> HttpResponse::contentLength() const {
    const QByteArray value = _reply->rawHeader("Content-Length").trimmed();
    bool ok = false;
    const qint64 length = value.toLongLong(&ok);
    return ok && length >= 0 ? std::make_optional(length) : std::nullopt;
}

QByteArray HttpResponse::header(const QByteArray& name) const {
    return _reply->rawHeader(name);
}

QCoro::Task<std::optional<QByteArray>> HttpResponse::readChunk() {
    return _reply->readChunk();
}

QCoro::Task<> HttpResponse::drain() {
    // A peer that keeps sending, or that sends a byte now and then, would hold the transfer for
    // as long as it likes: its connection is given up rather than kept for the next request.
    QTimer deadline;
    deadline.setSingleShot(true);
    bool late = false;
    QObject::connect(&deadline, &QTimer::timeout, _reply.get(), [reply = _reply.get(), &late] {
        late = true;
        reply->end(HttpFailure::cancelled);
    });
    deadline.start(maxDrainTime);
    qint64 read = 0;
    try {
        while (const auto chunk = co_await _reply->readChunk()) {
            read += chunk->size();
            if (read > maxDrainedBytes) {
                cancel();
                co_return;
            }
        }
    } catch (const HttpError&) {
        if (!late) {
            throw;
        }
    }
}

QCoro::Task<QByteArray> HttpResponse::readAll(qint64 maxBytes) {
    QByteArray body;
    while (const auto chunk = co_await _reply->readChunk()) {
        if (body.size() + chunk->size() > maxBytes) {
            cancel();
            throw HttpError(HttpFailure::other, QStringLiteral("The response is too large"));
        }
        body += *chunk;
    }
    co_return body;
}

void HttpResponse::cancel() {
    _reply->end(HttpFailure::cancelled);
}

} // namespace orvel
