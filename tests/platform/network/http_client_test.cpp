/*
 * Drives HttpClient against small servers on this machine, whose handlers decide what to send, how
 * fast and where to stop. A request passes through two stages: send gives a response once the
 * headers are in, then readChunk, readAll or drain takes the body, and an HttpError can come out
 * of either stage. Several tests measure real time, so their bodies are sized to last longer than
 * the idle limit they set. The scripted servers are declared before the clients, so the clients
 * are destroyed first.
 */
#include "platform/network/http_client.h"
#include "support/network/scripted_https_server.h"
#include "support/network/test_authority.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::ScriptedHttpsServer;
using test::ScriptedResponse;

// The scripted servers show certificates of the tests' own authority, which a client without these
// options refuses with a TLS failure.
HttpClient::Options trustingTests() {
    return {.extraAuthorities = {test::TestAuthority::shared().certificate()}};
}

// Returns how a request failed, at whichever stage it did. The body is read to its end because a
// cut or stalled answer fails only after its headers have arrived. A request that succeeds marks
// the test as failed, since the value returned then is also a real kind of failure.
HttpFailure failureOf(HttpClient& http, HttpRequest request) {
    try {
        auto response = test::await(http.send(std::move(request)));
        while (test::await(response->readChunk())) {
        }
    } catch (const HttpError& error) {
        return error.failure();
    }
    ADD_FAILURE() << "The request succeeded";
    return HttpFailure::other;
}

TEST(HttpClient, StreamsTheBodyAndSendsTheHeaders) {
    // Three MiB is large enough that the body has to arrive in more than one chunk, which the
    // count below relies on.
    const QByteArray body(3 * 1024 * 1024, 'b');
    ScriptedHttpsServer server([&](const test::ReceivedRequest&) {
        // An error status with a body must come back as an ordinary response, its length and
        // content intact, and not as an exception.
        return ScriptedResponse{.status = 404, .body = body};
    });
    HttpClient http(trustingTests());
    const auto response = test::await(http.send(
        {.url = server.url(u"/x"_s), .headers = {{QByteArray("Range"), QByteArray("bytes=5-")}}}));
    EXPECT_EQ(response->status(), 404);
    EXPECT_EQ(response->contentLength(), body.size());
    qint64 received = 0;
    int chunks = 0;
    while (const auto chunk = test::await(response->readChunk())) {
        received += chunk->size();
        ++chunks;
    }
    EXPECT_EQ(received, body.size());
    EXPECT_GT(chunks, 1);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("range"), "bytes=5-");
}

TEST(HttpClient, GivesEveryStatusAsAnAnswer) {
    ScriptedHttpsServer target(
        [](const test::ReceivedRequest&) { return ScriptedResponse{.body = "moved here"}; });
    // Unless the path is "/bad" or "/same", the answer is a redirect to the other server, so that
    // server's list of requests tells whether the redirect was followed.
    ScriptedHttpsServer server([&](const test::ReceivedRequest& request) {
        if (request.path == "/bad") {
            return ScriptedResponse{.status = 400, .body = "refused"};
        }
        if (request.path == "/same") {
            return ScriptedResponse{.status = 304};
        }
        return ScriptedResponse{.status = 302,
                                .headers = {{"Location", target.url(u"/"_s).toString().toUtf8()}}};
    });
    HttpClient http(trustingTests());
    const auto refused = test::await(http.send({.url = server.url(u"/bad"_s)}));
    EXPECT_EQ(refused->status(), 400);
    EXPECT_EQ(test::await(refused->readAll(100)), "refused");
    const auto unchanged = test::await(http.send({.url = server.url(u"/same"_s)}));
    EXPECT_EQ(unchanged->status(), 304);
    // A 304 carries no body, so draining it has nothing to wait for and must end without an error.
    EXPECT_NO_THROW(test::await(unchanged->drain()));

    // With redirects off the 302 itself is the answer, and the other server sees no request at
    // all, so the authorization header does not reach it either.
    const auto kept = test::await(http.send({.url = server.url(u"/moved"_s),
                                             .headers = {{"authorization", "Bearer secret"}},
                                             .followRedirects = false}));
    EXPECT_EQ(kept->status(), 302);
    EXPECT_TRUE(target.requests().isEmpty());

    // A redirect that is followed is no answer: the answer is that of the place it leads to.
    const auto followed = test::await(http.send({.url = server.url(u"/moved"_s)}));
    EXPECT_EQ(followed->status(), 200);
    EXPECT_EQ(test::await(followed->readAll(100)), "moved here");
    EXPECT_EQ(target.requests().size(), 1);
}

TEST(HttpClient, GivesUpARedirectThatLoopsLeadsNowhereSafeOrStalls) {
    ScriptedHttpsServer stalling(
        [](const test::ReceivedRequest&) { return ScriptedResponse{.silent = true}; });
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    // Each path is one way for a redirect to go on. A path not named here, such as "/stall", leads
    // to the server that stays silent.
    ScriptedHttpsServer server([&](const test::ReceivedRequest& request) {
        const auto to = [](const QString& where) {
            return ScriptedResponse{.status = 302, .headers = {{"Location", where.toUtf8()}}};
        };
        if (request.path.startsWith("/hop/")) {
            // Skips the five characters of "/hop/" and reads the number. "/hop/5" leads to
            // "/hop/4" and so on, so the body comes after five redirects.
            const int left = request.path.mid(5).toInt();
            return left == 0 ? ScriptedResponse{.body = "arrived"}
                             : to(QString::fromLatin1("/hop/" + QByteArray::number(left - 1)));
        }
        if (request.path == "/loop") {
            return to(u"/loop"_s);
        }
        if (request.path == "/plain") {
            return to(u"http://127.0.0.1:%1/"_s.arg(plain.serverPort()));
        }
        if (request.path == "/file") {
            return to(u"file:///etc/passwd"_s);
        }
        if (request.path == "/nowhere") {
            return ScriptedResponse{.status = 302};
        }
        return to(stalling.url(u"/"_s).toString());
    });
    HttpClient http(trustingTests());

    const auto arrived = test::await(http.send({.url = server.url(u"/hop/5"_s)}));
    EXPECT_EQ(arrived->status(), 200);
    EXPECT_EQ(test::await(arrived->readAll(100)), "arrived");

    for (const QString& path : {u"/loop"_s, u"/plain"_s, u"/file"_s}) {
        // The limit tells a refusal from a hang: a client that kept waiting on one of these would
        // end as a timeout and not as the expected failure.
        EXPECT_EQ(failureOf(http, {.url = server.url(path), .idleTimeout = 5s}), HttpFailure::other)
            << path.toStdString();
    }
    // The redirect from HTTPS to plain HTTP was given up before a connection was made, not after
    // one was tried.
    EXPECT_FALSE(plain.hasPendingConnections());
    // A redirect that names no place is no answer either, though one that is not followed is.
    try {
        std::ignore = test::await(http.send({.url = server.url(u"/nowhere"_s)}));
        ADD_FAILURE() << "A redirect to nowhere was taken as an answer";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.failure(), HttpFailure::other);
        EXPECT_STREQ(error.what(), "The server redirected without saying where");
    }
    EXPECT_EQ(test::await(http.send({.url = server.url(u"/nowhere"_s), .followRedirects = false}))
                  ->status(),
              302);
    // The first server answers at once and only the place it leads to is silent, so the idle limit
    // must also hold after a redirect.
    EXPECT_EQ(failureOf(http, {.url = server.url(u"/stall"_s), .idleTimeout = 300ms}),
              HttpFailure::timeout);
}

TEST(HttpClient, DrainsAShortRefusalAndGivesUpALongOrSlowOne) {
    // Each long body stalls after what it sent: only a drain that stops at its bound returns.
    const QByteArray page(4 * 1024, 'p');
    // Eight MiB are announced, but the server stops after two, so reading on to the end could not
    // succeed.
    const QByteArray endless(8 * 1024 * 1024, 'e');
    ScriptedHttpsServer server([&](const test::ReceivedRequest& request) {
        if (request.path == "/slow") {
            // Never silent for long, and twenty seconds long.
            return ScriptedResponse{.status = 403, .body = page.first(200), .dripEvery = 100ms};
        }
        return request.path == "/short" ? ScriptedResponse{.status = 404, .body = page}
                                        : ScriptedResponse{.status = 416,
                                                           .body = endless,
                                                           .cutAfter = 2 * 1024 * 1024,
                                                           .stallAtCut = true};
    });
    HttpClient http(trustingTests());
    const auto refusal = test::await(http.send({.url = server.url(u"/short"_s)}));
    EXPECT_NO_THROW(test::await(refusal->drain()));
    const auto flood = test::await(http.send({.url = server.url(u"/long"_s), .idleTimeout = 2s}));
    EXPECT_NO_THROW(test::await(flood->drain()));
    // Its idle limit is longer than the drain's, which a trickle would reach first.
    const auto trickle = test::await(http.send({.url = server.url(u"/slow"_s), .idleTimeout = 8s}));
    QElapsedTimer drained;
    drained.start();
    EXPECT_NO_THROW(test::await(trickle->drain()));
    // The whole body would take twenty seconds. The lower bound shows that the drain gives a slow
    // body some time, the upper one that it leaves before the end without an error.
    EXPECT_GE(drained.elapsed(), 4'000);
    EXPECT_LT(drained.elapsed(), 10'000);
    // The stalled and the dripping answers are both unfinished here, so their connections are
    // closed before the server goes.
    server.dropConnections();
}

TEST(HttpClient, TellsItsFailuresApart) {
    ScriptedHttpsServer silent(
        [](const test::ReceivedRequest&) { return ScriptedResponse{.silent = true}; });
    ScriptedHttpsServer stalling([](const test::ReceivedRequest&) {
        // Four of ten bytes arrive and then nothing, with the connection left open. The next
        // server stops at the same byte but closes, which must be told as a lost connection and
        // not as a timeout.
        return ScriptedResponse{.body = "0123456789", .cutAfter = 4, .stallAtCut = true};
    });
    ScriptedHttpsServer cutting([](const test::ReceivedRequest&) {
        return ScriptedResponse{.body = "0123456789", .cutAfter = 4};
    });
    // A byte now and then is never silent for long, but would take a minute.
    ScriptedHttpsServer trickling([](const test::ReceivedRequest&) {
        return ScriptedResponse{.body = QByteArray(3000, 't'), .dripEvery = 20ms};
    });
    // Qt reports the failed decompression as it reports a refusal, but under the status 200.
    ScriptedHttpsServer garbled([](const test::ReceivedRequest&) {
        return ScriptedResponse{.body = "not compressed",
                                .headers = {{"Content-Encoding", "gzip"}}};
    });
    HttpClient trusting(trustingTests());
    // Has no extra authority, so it differs from the other client only in what it trusts.
    HttpClient untrusting;

    EXPECT_EQ(failureOf(trusting, {.url = garbled.url(u"/"_s)}), HttpFailure::other);
    EXPECT_EQ(failureOf(trusting, {.url = silent.url(u"/"_s), .idleTimeout = 300ms}),
              HttpFailure::timeout);
    // The silence here begins in the middle of the body, while the server before it stayed silent
    // before the headers. Both must end as the same failure.
    EXPECT_EQ(failureOf(trusting, {.url = stalling.url(u"/"_s), .idleTimeout = 300ms}),
              HttpFailure::timeout);
    try {
        std::ignore = test::await(trusting.send({.url = silent.url(u"/"_s), .idleTimeout = 300ms}));
        ADD_FAILURE() << "The silent server answered";
    } catch (const HttpError& error) {
        // The text names the limit that was set for this request, so a changed limit has to change
        // the message too.
        EXPECT_STREQ(error.what(), "HTTP idle timeout after 300ms");
    }
    // One byte every 20 ms makes about 25 bytes within the limit of 500 ms. The connection is not
    // silent, but so little does not count as progress.
    EXPECT_EQ(failureOf(trusting, {.url = trickling.url(u"/"_s), .idleTimeout = 500ms}),
              HttpFailure::timeout);
    trickling.dropConnections();
    EXPECT_EQ(failureOf(trusting, {.url = cutting.url(u"/"_s)}), HttpFailure::noConnection);
    // The same server gave the trusting client a lost connection. Here the handshake fails first,
    // so the cut body is not reached.
    EXPECT_EQ(failureOf(untrusting, {.url = cutting.url(u"/"_s)}), HttpFailure::tls);

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Read before closing, because a server that no longer listens reports port 0. Once it is
    // closed, the number belongs to a port where a connection should be refused.
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_EQ(failureOf(trusting, {.url = QUrl(u"https://127.0.0.1:%1/"_s.arg(port))}),
              HttpFailure::noConnection);
}

TEST(HttpClient, CancelsAWaitingRead) {
    ScriptedHttpsServer stalling([](const test::ReceivedRequest&) {
        return ScriptedResponse{.body = "0123456789", .cutAfter = 2, .stallAtCut = true};
    });
    HttpClient http(trustingTests());
    auto response = test::await(http.send({.url = stalling.url(u"/"_s)}));
    bool ended = false;
    std::optional<HttpFailure> failure;
    // Takes what it needs as parameters and captures nothing: a coroutine keeps its parameters in
    // its own frame, while captures live in the lambda object. The references name locals declared
    // before the task.
    const auto reading = [](HttpResponse& reply, bool& done,
                            std::optional<HttpFailure>& why) -> QCoro::Task<> {
        try {
            while (co_await reply.readChunk()) {
            }
        } catch (const HttpError& error) {
            why = error.failure();
        }
        done = true;
    };
    auto task = reading(*response, ended, failure);
    // Lets the reader take the two bytes that were sent and settle into waiting for more, so that
    // the cancel meets a read in progress.
    test::drainEvents();
    http.cancelAll();
    // The reader goes on through the event loop, so its end is waited for and not expected right
    // after the cancel.
    ASSERT_TRUE(test::waitUntil([&] { return ended; }));
    EXPECT_EQ(failure, HttpFailure::cancelled);
}

TEST(HttpClient, CancelsAWaitForTheHeaders) {
    ScriptedHttpsServer silent(
        [](const test::ReceivedRequest&) { return ScriptedResponse{.silent = true}; });
    HttpClient http(trustingTests());
    // Unlike send, this hands over the response before any headers are in, which gives the test
    // something to cancel during the wait.
    const std::unique_ptr<HttpResponse> response = http.start({.url = silent.url(u"/"_s)});
    // Waits until the server has the whole request, so that the cancel falls into the wait for the
    // answer and not into connecting.
    ASSERT_TRUE(test::waitUntil([&] { return !silent.requests().isEmpty(); }));
    // Runs only once the event loop turns, which happens inside the wait below. Cancelling
    // directly here would come before that wait had begun.
    QTimer::singleShot(0, [&response] { response->cancel(); });
    QElapsedTimer waited;
    waited.start();
    try {
        test::await(response->awaitHeaders());
        ADD_FAILURE() << "The silent server answered";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.failure(), HttpFailure::cancelled);
    }
    EXPECT_LT(waited.elapsed(), 1'000);
}

TEST(HttpClient, ASlowButSteadyServerOutlastsItsIdleLimitWhereATrickleDoesNot) {
    // 256 bytes every 20 ms is far more than a KiB within the limit, and takes twice as long.
    const QByteArray body(24 * 1024, 's');
    // The steady body goes out in 96 pieces of 256 bytes, about 1.9 seconds in all, with some 12
    // KiB in each second. The trickle brings about 50 bytes in the same second.
    ScriptedHttpsServer server([&](const test::ReceivedRequest& request) {
        if (request.path == "/moved") {
            // A redirect's own page counts bytes too, which the steady answer after it must not
            // have to make up before it counts as progress.
            return ScriptedResponse{.status = 302,
                                    .body = QByteArray(64 * 1024, 'r'),
                                    .headers = {{"Location", "/steady"}}};
        }
        if (request.path == "/trickle") {
            return ScriptedResponse{.body = QByteArray(4000, 't'), .dripEvery = 20ms};
        }
        return ScriptedResponse{.body = body, .dripEvery = 20ms, .dripBytes = 256};
    });
    HttpClient http(trustingTests());
    for (const QString& path : {u"/steady"_s, u"/moved"_s}) {
        QElapsedTimer took;
        took.start();
        const auto response = test::await(http.send({.url = server.url(path), .idleTimeout = 1s}));
        EXPECT_EQ(test::await(response->readAll(body.size())), body) << path.toStdString();
        // Proves that the transfer really outlasted its limit of one second; a faster one would
        // pass without testing anything.
        EXPECT_GT(took.elapsed(), 1'000) << path.toStdString();
    }
    EXPECT_EQ(failureOf(http, {.url = server.url(u"/trickle"_s), .idleTimeout = 1s}),
              HttpFailure::timeout);
    server.dropConnections();
}

TEST(HttpClient, AnUploadThatTheServerTakesSlowlyIsNoSilence) {
    // It reads 64 KiB every 10 ms, so that the upload lasts far beyond its idle limit, and answers
    // once it has the whole body.
    constexpr qint64 bodyBytes = 32 * 1024 * 1024;
    QTcpServer slow;
    ASSERT_TRUE(slow.listen(QHostAddress::LocalHost));
    qint64 received = 0;
    // Plays the server by hand on a plain socket, to control how fast the upload is taken. Nothing
    // is sent back until the body is in, so only bytes going out can show that the request is
    // alive.
    QObject::connect(&slow, &QTcpServer::newConnection, &slow, [&] {
        QTcpSocket* socket = slow.nextPendingConnection();
        // Without this bound Qt would take in whatever arrives, however slowly the timer reads,
        // and the upload would not be held back.
        socket->setReadBufferSize(64 * 1024);
        // Owned by the socket, so the timer cannot outlive the connection that it reads from.
        auto* reader = new QTimer(socket);
        QObject::connect(reader, &QTimer::timeout, socket, [&received, socket, reader] {
            received += socket->read(64 * 1024).size();
            // The head comes before the body, and is a few hundred bytes long.
            if (received > bodyBytes) {
                reader->stop();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
                socket->disconnectFromHost();
            }
        });
        reader->start(10);
    });
    const QTemporaryDir folder;
    QFile body(folder.filePath(u"body"_s));
    ASSERT_TRUE(body.open(QIODevice::WriteOnly));
    body.write(QByteArray(bodyBytes, 'u'));
    // Writes out what is still buffered. The request is given only the file's name, so the content
    // must be on disk by then.
    body.close();

    HttpClient http(trustingTests());
    QElapsedTimer took;
    took.start();
    const auto response =
        test::await(http.send({.url = QUrl(u"http://127.0.0.1:%1/"_s.arg(slow.serverPort())),
                               .method = "PUT",
                               .idleTimeout = 1500ms,
                               .bodyFile = body.fileName()}));
    // At 64 KiB every 10 ms the 32 MiB need 512 reads, or about five seconds, well beyond the
    // limit of 1.5 seconds.
    EXPECT_GT(took.elapsed(), 1'500);
    EXPECT_EQ(response->status(), 200);
    EXPECT_EQ(test::await(response->readAll(10)), "ok");
}

TEST(HttpClient, AnUploadOverTlsLastsWhileTheServerTakesItInSteadily) {
    constexpr qint64 bodyBytes = 16 * 1024 * 1024;
    // 64 KiB every 10 ms is steady and takes some seconds; 16 bytes every 20 ms only trickles.
    ScriptedHttpsServer server([](const test::ReceivedRequest& request) {
        // The path chooses the pace: 16 MiB at the steady one take 256 steps, about 2.6 seconds.
        // The other takes in some 800 bytes a second, too little to count as progress.
        const bool steady = request.path == "/steady";
        return ScriptedResponse{
            .body = "ok", .takeEvery = steady ? 10ms : 20ms, .takeBytes = steady ? 64 * 1024 : 16};
    });
    const QTemporaryDir folder;
    QFile body(folder.filePath(u"body"_s));
    ASSERT_TRUE(body.open(QIODevice::WriteOnly));
    body.write(QByteArray(bodyBytes, 'u'));
    body.close();
    // Both uploads share the body and the limit, so the server's pace alone decides between
    // success and timeout.
    const auto upload = [&](const QString& path) {
        return HttpRequest{.url = server.url(path),
                           .method = "PUT",
                           .idleTimeout = 1s,
                           .bodyFile = body.fileName()};
    };

    HttpClient http(trustingTests());
    QElapsedTimer took;
    took.start();
    const auto response = test::await(http.send(upload(u"/steady"_s)));
    EXPECT_GT(took.elapsed(), 1'000);
    EXPECT_EQ(response->status(), 200);
    EXPECT_EQ(test::await(response->readAll(10)), "ok");
    // The client may have handed much of the body to the system's buffers early on, but once these
    // are full only the server's slow intake is left, and the limit must end the upload.
    EXPECT_EQ(failureOf(http, upload(u"/trickle"_s)), HttpFailure::timeout);
    // The upload that was given up may still have a connection at the server, which would go on
    // reading it at the slow pace.
    server.dropConnections();
}

} // namespace
} // namespace orvel
