#pragma once

#include "utils/task.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

class QNetworkAccessManager;

// HTTPS for the application's own services. Certificates are always verified; there is no way to
// turn that off. A transfer may take as long as it needs, but ends when the peer falls silent, or
// sends no more than a trickle, for longer than the request's idle limit.

namespace orvel {

class HttpResponse;

/// Why a request or its body failed.
enum class HttpFailure {
    /// Nothing arrived within the idle limit.
    timeout,
    /// The caller cancelled it.
    cancelled,
    /// The server's certificate or the TLS handshake was refused.
    tls,
    /// The host could not be reached, or the connection broke.
    noConnection,
    /// Anything else, such as a malformed response.
    other,
};

class HttpError : public std::runtime_error {
public:
    HttpError(HttpFailure failure, const QString& message);

    [[nodiscard]] HttpFailure failure() const { return _failure; }

private:
    HttpFailure _failure;
};

struct HttpRequest {
    QUrl url;
    QByteArray method = "GET";
    QList<std::pair<QByteArray, QByteArray>> headers{};
    QByteArray body{};
    /// The longest silence that the transfer survives, before the headers and between chunks, or
    /// while the peer takes the body in. A trickle of less than a KiB in that time counts as
    /// silence.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(30);
    /// A file whose bytes are sent in the place of `body`, read as the upload goes.
    QString bodyFile{};
    /// A request that carries credentials follows no redirect: a redirect is then its answer.
    bool followRedirects = true;
};

/// Sends requests on the thread that made it.
class HttpClient {
public:
    struct Options {
        /// Authorities trusted besides the system's, such as a private network's own.
        QList<QSslCertificate> extraAuthorities{};
    };

    HttpClient();
    explicit HttpClient(Options options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Ends once the status and headers have arrived; the body is read from the response. Throws
    /// `HttpError`. Any status is a response, not a failure.
    [[nodiscard]] QCoro::Task<std::unique_ptr<HttpResponse>> send(HttpRequest request);
    /// As `send`, giving the response at once, before anything has arrived: its `cancel` then
    /// also ends the wait for the headers, which `awaitHeaders` makes. Throws `HttpError` for an
    /// address that is not a web address.
    [[nodiscard]] std::unique_ptr<HttpResponse> start(HttpRequest request);

    /// Ends every transfer that is under way, with `HttpFailure::cancelled`.
    void cancelAll();

    /// The transfers under way, so that they can all be ended.
    class Transfers;

private:
    Options _options;
    std::unique_ptr<QNetworkAccessManager> _network;
    std::shared_ptr<Transfers> _transfers;
};

/// The status, headers and streamed body of one response. Only as much of the body is held in
/// memory as the reader has not taken yet.
class HttpResponse {
public:
    class Reply;
    explicit HttpResponse(std::shared_ptr<Reply> reply);
    ~HttpResponse();
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;

    /// Ends once the status and headers have arrived, at once when they have. Throws `HttpError`.
    [[nodiscard]] QCoro::Task<> awaitHeaders();

    /// 0 until the headers have arrived.
    [[nodiscard]] int status() const;
    /// None when the header is missing or malformed.
    [[nodiscard]] std::optional<qint64> contentLength() const;
    /// Empty when the header is missing.
    [[nodiscard]] QByteArray header(const QByteArray& name) const;

    /// The next piece of the body, or none at its end. Throws `HttpError`, also when the peer
    /// closed the connection before the body was whole.
    [[nodiscard]] QCoro::Task<std::optional<QByteArray>> readChunk();
    /// Reads the body to its end and forgets it, so that the connection can be used again. A body
    /// longer than any refusal's page, or slower to arrive, ends the transfer instead.
    [[nodiscard]] QCoro::Task<> drain();
    /// The whole body, refused with `HttpFailure::other` when it exceeds `maxBytes`.
    [[nodiscard]] QCoro::Task<QByteArray> readAll(qint64 maxBytes);
    /// Stops the transfer; a waiting read ends with `HttpFailure::cancelled`.
    void cancel();

private:
    std::shared_ptr<Reply> _reply;
};

} // namespace orvel
